// Height-map collection files: every track piece's grid is read and its
// heights sampled across and just outside the grid.

#include <string>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "support/MemoryFileSystem.h"
#include "vectormath/Vector3.h"
#include "zarn/track/HeightMapFileBuilder.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/HeightMapResource.h"

namespace {

using zarn::track::testing::HeightMapFileBuilder;

qx::fuzz::Seeds HeightMapSeeds()
{
    HeightMapFileBuilder two;
    // Two of the four cells of this 2 by 2 grid are listed, (0, 0) and (1, 1), so sampling also
    // meets cells without an entry.
    two.Add({"piece_a", 2, 2, 0.0f, 0.0f, {{0, 0, {1, 2, 3, 4}}, {1, 1, {7, 7, 7, 7}}}});
    two.Add({"piece_b", 1, 1, 3.0f, 6.0f, {{0, 0, {-1, 2, -3, 4}}}});
    HeightMapFileBuilder gridless;
    // piece_b lists no cells here. Should it yield no grid, piece_a alone still makes the input
    // count as read.
    gridless.Add({"piece_a", 3, 1, 0.0f, 0.0f, {{2, 0, {5, 5, 5, 5}}}}).Add({"piece_b", 1, 1, 0.0f, 0.0f, {}, false});
    return {two.Build(), gridless.Build()};
}

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    qx::testsupport::MountedMemoryFileSystem files(L"/fuzz");
    files.Files().AddFile(L"/heights.sb", qx::fuzz::ToText(data, size));
    bool read = false;
    // Only these two names are looked up, so seeds must use them.
    for (const wchar_t* piece : {L"piece_a", L"piece_b"}) {
        zarn::track::HeightMapLoader loader;
        const boost::shared_ptr<zarn::track::HeightMapResource> grid = loader.Load(L"/fuzz/heights.sb", piece);
        if (!grid)
            continue;
        read = true;
        float height = 0.0f;
        // For a width of 2, x runs from -1.5 to 3.0, ten steps.
        for (float x = -1.5f; x < grid->GetWidth() + 1.5f; x += 0.5f) {
            // The limit of 64 bounds the work when a file claims a huge grid.
            for (float z = -1.5f; z < grid->GetHeight() + 1.5f && z < 64.0f; z += 0.5f)
                grid->get(Vectormath::Aos::Vector3(x, 0.0f, z), height);
            // Tested after the column is sampled, so x = 64.5 is the last one.
            if (x > 64.0f)
                break;
        }
    }
    return read;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("heightmaploader", ReadInput, HeightMapSeeds);
