// Font files' character maps (the "cmap" table of TrueType and OpenType
// fonts): the font is read and characters across the planes looked up.

#include "fuzz/support/FuzzTarget.h"
#include "platform/linux/qx/TTFInfo.h"
#include "qx/MemoryInputStream.h"
#include "support/SfntBuilder.h"

namespace {

using namespace qx::testsupport;

// Platform and encoding ids of the encoding records.
constexpr uint16_t kUnicode = 0;
constexpr uint16_t kUnicodeBmp = 3;
constexpr uint16_t kUnicodeFull = 4;
constexpr uint16_t kWindows = 3;
constexpr uint16_t kWindowsBmp = 1;

// A table before the cmap and one after it, as real fonts have.
qx::fuzz::Seed Font(const CMapBuilder& cmap)
{
    SfntBuilder font;
    font.AddTable("OS/2", SfntBytes(78, 0x11));
    font.AddTable("cmap", cmap.Build());
    font.AddTable("name", SfntBytes(30, 0x22));
    return font.Build();
}

qx::fuzz::Seeds FontSeeds()
{
    const Format4Segment last{0xFFFF, 0xFFFF, 1, {}};
    return {
        Font(CMapBuilder().Add(kWindows, kWindowsBmp,
                               Format4Subtable::FromSegments({{0x20, 0x7E, -29, {}}, {0x7FF0, 0x800F, 0x100, {}}, last})
                                   .Build())),
        Font(CMapBuilder().Add(kUnicode, kUnicodeBmp,
                               Format4Subtable::FromSegments({{0x41, 0x44, 0, {5, 0, 7, 8}}, last}).Build())),
        // Format 6 and 12 subtables beside the format 4 one are passed over.
        Font(CMapBuilder()
                 .Add(1, 0, Format6Subtable(0x30, {1, 2, 3, 4}))
                 .Add(kUnicode, kUnicodeFull, Format12Subtable({{0x20, 0x7E, 3}, {0x1F600, 0x1F64F, 200}}))
                 .Add(kWindows, kWindowsBmp, Format4Subtable::FromSegments({{0x30, 0x39, 7, {}}, last}).Build())),
    };
}

bool ReadInput(const uint8_t* data, size_t size)
{
    qx::MemoryInputStream stream(data, static_cast<unsigned long>(size));
    const boost::shared_ptr<qx::TTFInfo> info = qx::TTFInfo::CreateFromStream(stream);
    if (!info)
        return false;
    for (const wchar_t c : {L'\0', L' ', L'A', L'~', L'\x7FFF', L'\x8000', L'\xFFFE', L'\xFFFF'})
        info->HasGlyph(c);
    info->HasGlyph(static_cast<wchar_t>(0x1F600));
    info->HasGlyphsInString(L"Race 1 \x00E9");
    return true;
}

}  // namespace

QX_FUZZ_TARGET("ttfinfo", ReadInput, FontSeeds);
