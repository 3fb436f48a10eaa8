// The layout database: colours, layouts with their entities and vertices,
// fonts and font styles read from one file, and the seeds' layouts built.

#include <string>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "support/LayoutDatabaseBuilder.h"
#include "support/MemoryFileSystem.h"

namespace {

using support::LayoutDatabaseBuilder;

// Serves the input as a layout database from an in-memory file system, loads it and asks for two
// layouts by name. HUD and PANEL in the first seed match the names ReadAsItCame requests, and HUD
// refers to PANEL through a sublayout entity. The second seed holds a HUD with missing entries.
qx::fuzz::Seeds LayoutSeeds()
{
    return {
        qx::fuzz::ToSeed(LayoutDatabaseBuilder()
                             .Colour("UI_RED", 0xFFFF0000u)
                             .Colour("UI_GREEN", 0xFF00FF00u)
                             .Layout("HUD")
                             .Entity("FILLRECT", "back", {{"colorId", "UI_RED"}})
                             .Vertex(0, 0)
                             .Vertex(0, 0, 1, 1)
                             .Entity("IMAGE", "icon", {{"image", "star"}, {"width", 8.0f}, {"height", 6.0f}})
                             .Vertex(4, 4)
                             .Entity("SUBLAYOUT", "panel", {{"layout", "PANEL"}})
                             .Layout("PANEL")
                             .Entity("FILLRECT", "fill", {{"colorId", "UI_GREEN"}})
                             .Vertex(1, 1)
                             .Build()),
        qx::fuzz::ToSeed(LayoutDatabaseBuilder().Layout("HUD").MissingEntity().MissingLayout().Build()),
    };
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    // Declared before the LayoutData, so the mounted files are still there when the layouts are
    // destroyed.
    qx::testsupport::MountedMemoryFileSystem published(L"/published");
    // The path here is relative to the mount point, so Load below finds the file under /published.
    published.Files().AddFile(L"/layoutdata/layouts.xml.sb", qx::fuzz::ToText(data, size));
    qx::layout::LayoutData layouts;
    if (!layouts.Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts"))
        return false;
    // PANEL is built for its own sake and may be absent; HUD alone decides whether the input
    // counts as read.
    layouts.GetLayout(L"PANEL");
    return layouts.GetLayout(L"HUD") != nullptr;
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithSbChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("layoutdata", ReadInput, LayoutSeeds);
