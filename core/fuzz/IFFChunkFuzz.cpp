// IFF chunk trees: a stream is read into chunks, every group walked and
// every data chunk's bytes read through its own stream.

#include <memory>

#include "fuzz/support/FuzzTarget.h"
#include "qx/IFFChunk.h"
#include "qx/IFFCodec.h"
#include "qx/MemoryInputStream.h"
#include "support/IffWriter.h"

namespace {

using qx::testsupport::IffWriter;
using Bytes = IffWriter::Bytes_t;

// Loads a chunk tree from memory and visits it depth first, draining each chunk's data stream
// before descending into its children. The recursion goes as deep as the tree that the input
// produced. The seeds supply nested groups, chunks of odd length and one empty chunk.
void Walk(const qx::IFFChunk& chunk)
{
    if (std::unique_ptr<qx::MemoryInputStream> data = chunk.GetDataStream()) {
        uint8_t scratch[64];
        // The body is empty because only the reading matters: a 150-byte chunk takes reads of 64,
        // 64 and 22 bytes if each fills the buffer, and a result of zero or less ends the loop.
        while (data->Read(scratch, sizeof scratch) > 0) {
        }
    }
    for (const auto& child : chunk.GetChildren())
        Walk(*child);
}

qx::fuzz::Seeds IffSeeds()
{
    IffWriter nested;
    nested.BeginGroup("FORM").Data("ABCD", Bytes{1, 2, 3}).BeginGroup("LIST").BeginProp("TYPE");
    nested.Data("IJKL", Bytes{8}).EndGroup().Data("EFGH", Bytes{4, 5, 6, 7}).EndGroup().EndGroup();
    IffWriter flat;
    flat.BeginGroup("FORM").Data("AAAA", Bytes{1, 2, 3, 4, 5}).BeginGroup("CAT ").Data("BBBB", Bytes{6, 7, 8});
    flat.EndGroup().Data("CCCC", Bytes{9}).EndGroup();
    IffWriter cat;
    cat.BeginGroup("CAT ").BeginGroup("FORM").Data("MNOP", Bytes{}).EndGroup().EndGroup();
    return {nested.Bytes(), flat.Bytes(), cat.Bytes()};
}

}  // namespace

namespace {

bool ReadInput(const uint8_t* data, size_t size)
{
    const qx::IFFChunk::Ptr top =
        qx::IFFCodec::Load(qx::InputStreamPtr(new qx::MemoryInputStream(data, static_cast<unsigned long>(size))));
    // A null result means the input was refused, so there is nothing to walk.
    if (top)
        Walk(*top);
    return top != nullptr;
}

}  // namespace

QX_FUZZ_TARGET("iffchunk", ReadInput, IffSeeds);
