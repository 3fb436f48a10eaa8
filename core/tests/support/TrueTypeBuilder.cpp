#include "support/TrueTypeBuilder.h"

#include <algorithm>
#include <string>

namespace qx {
namespace testsupport {

namespace {

// Big-endian, as every sfnt table is.
class Writer {
public:
    Writer& U8(unsigned v)
    {
        m_Bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Writer& U16(unsigned v) { return U8(v >> 8).U8(v & 0xFF); }
    Writer& I16(int v) { return U16(static_cast<unsigned>(v) & 0xFFFF); }
    Writer& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
    Writer& U64(uint64_t v) { return U32(static_cast<uint32_t>(v >> 32)).U32(static_cast<uint32_t>(v)); }
    Writer& PadTo4()
    {
        while (m_Bytes.size() % 4 != 0)
            U8(0);
        return *this;
    }
    TrueTypeBuilder::Bytes& Bytes() { return m_Bytes; }

private:
    TrueTypeBuilder::Bytes m_Bytes;
};

bool HasOutline(const TrueTypeBuilder::Box& box)
{
    return box.width != 0 && box.height != 0;
}

}  // namespace

TrueTypeBuilder& TrueTypeBuilder::UnitsPerEm(int unitsPerEm)
{
    m_UnitsPerEm = unitsPerEm;
    return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Metrics(int ascender, int descender, int lineGap)
{
    m_Ascender = ascender;
    m_Descender = descender;
    m_LineGap = lineGap;
    return *this;
}

TrueTypeBuilder& TrueTypeBuilder::MissingGlyph(int advance, const Box& box)
{
    m_Glyphs[0].advance = advance;
    m_Glyphs[0].box = box;
    return *this;
}

TrueTypeBuilder& TrueTypeBuilder::Glyph(wchar_t c, int advance, const Box& box)
{
    GlyphData glyph;
    glyph.advance = advance;
    glyph.box = box;
    m_Glyphs.push_back(glyph);
    return Map(c, static_cast<int>(m_Glyphs.size() - 1));
}

TrueTypeBuilder& TrueTypeBuilder::Map(wchar_t c, int glyph)
{
    m_CharacterMap[static_cast<uint16_t>(c)] = static_cast<uint16_t>(glyph);
    return *this;
}

TrueTypeBuilder::Bytes TrueTypeBuilder::InternalHead() const
{
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (const GlyphData& g : m_Glyphs) {
        if (!HasOutline(g.box))
            continue;
        xMin = std::min(xMin, g.box.x);
        yMin = std::min(yMin, g.box.y);
        xMax = std::max(xMax, g.box.x + g.box.width);
        yMax = std::max(yMax, g.box.y + g.box.height);
    }
    Writer w;
    w.U32(0x00010000).U32(0x00010000);  // version, font revision
    w.U32(0).U32(0x5F0F3CF5);           // checksum adjustment, magic number
    w.U16(0x000B);                      // flags: baseline at 0, lsb at 0, integer ppem
    w.U16(static_cast<unsigned>(m_UnitsPerEm));
    w.U64(0).U64(0);  // created, modified
    w.I16(xMin).I16(yMin).I16(xMax).I16(yMax);
    w.U16(0).U16(8).I16(2);  // mac style, lowest readable size, direction hint
    w.I16(1).I16(0);         // long loca offsets, glyph data format
    return w.Bytes();
}

TrueTypeBuilder::Bytes TrueTypeBuilder::InternalHhea() const
{
    int advanceMax = 0;
    for (const GlyphData& g : m_Glyphs)
        advanceMax = std::max(advanceMax, g.advance);
    Writer w;
    w.U32(0x00010000);
    w.I16(m_Ascender).I16(m_Descender).I16(m_LineGap);
    w.U16(static_cast<unsigned>(advanceMax)).I16(0).I16(0).I16(advanceMax);
    w.I16(1).I16(0).I16(0);  // caret slope rise, run, offset
    w.I16(0).I16(0).I16(0).I16(0).I16(0);  // reserved, metric data format
    w.U16(static_cast<unsigned>(m_Glyphs.size()));  // every glyph has its own advance
    return w.Bytes();
}

TrueTypeBuilder::Bytes TrueTypeBuilder::InternalMaxp() const
{
    Writer w;
    w.U32(0x00010000).U16(static_cast<unsigned>(m_Glyphs.size()));
    w.U16(4).U16(1);       // points and contours of the largest glyph
    w.U16(0).U16(0);       // composites
    w.U16(2).U16(0);       // zones, twilight points
    w.U16(0).U16(0).U16(0);  // storage, function and instruction definitions
    w.U16(0).U16(0);       // stack elements, size of instructions
    w.U16(0).U16(0);       // component elements, depth
    return w.Bytes();
}

TrueTypeBuilder::Bytes TrueTypeBuilder::InternalHmtx() const
{
    Writer w;
    for (const GlyphData& g : m_Glyphs)
        w.U16(static_cast<unsigned>(g.advance)).I16(HasOutline(g.box) ? g.box.x : 0);
    return w.Bytes();
}

void TrueTypeBuilder::InternalGlyfLoca(Bytes& glyf, Bytes& loca) const
{
    Writer data;
    Writer offsets;
    for (const GlyphData& g : m_Glyphs) {
        offsets.U32(static_cast<uint32_t>(data.Bytes().size()));
        if (!HasOutline(g.box))
            continue;  // an empty entry: no outline
        const Box& b = g.box;
        data.I16(1);  // one contour
        data.I16(b.x).I16(b.y).I16(b.x + b.width).I16(b.y + b.height);
        data.U16(3);  // the contour ends at point 3
        data.U16(0);  // no instructions
        for (int i = 0; i < 4; ++i)
            data.U8(0x01);  // on the curve; coordinates as 16-bit deltas
        // Clockwise from the bottom-left corner, as TrueType outlines run.
        const int xs[4] = {b.x, b.x, b.x + b.width, b.x + b.width};
        const int ys[4] = {b.y, b.y + b.height, b.y + b.height, b.y};
        int previous = 0;
        for (int x : xs) {
            data.I16(x - previous);
            previous = x;
        }
        previous = 0;
        for (int y : ys) {
            data.I16(y - previous);
            previous = y;
        }
        data.PadTo4();
    }
    offsets.U32(static_cast<uint32_t>(data.Bytes().size()));
    glyf = data.Bytes();
    loca = offsets.Bytes();
}

TrueTypeBuilder::Bytes TrueTypeBuilder::InternalCmap() const
{
    // One segment per character, mapped through its delta, and the closing
    // segment at 0xFFFF that every format-4 subtable ends with.
    std::vector<Format4Segment> segments;
    for (const auto& entry : m_CharacterMap) {
        if (entry.first == 0xFFFF)
            continue;
        Format4Segment segment;
        segment.startCode = entry.first;
        segment.endCode = entry.first;
        segment.idDelta = static_cast<int16_t>(static_cast<uint16_t>(entry.second - entry.first));
        segments.push_back(segment);
    }
    Format4Segment last;
    last.startCode = 0xFFFF;
    last.endCode = 0xFFFF;
    last.idDelta = 1;
    segments.push_back(last);
    CMapBuilder cmap;
    cmap.Add(3, 1, Format4Subtable::FromSegments(segments).Build());  // Windows, Unicode BMP
    return cmap.Build();
}

TrueTypeBuilder::Bytes TrueTypeBuilder::Build() const
{
    // In tag order, as the format asks of the table records.
    std::map<std::string, Bytes> tables;
    tables["head"] = InternalHead();
    tables["hhea"] = InternalHhea();
    tables["maxp"] = InternalMaxp();
    tables["hmtx"] = InternalHmtx();
    InternalGlyfLoca(tables["glyf"], tables["loca"]);
    tables["cmap"] = InternalCmap();
    SfntBuilder font;
    for (const auto& table : tables)
        font.AddTable(table.first, table.second);
    return font.Build();
}

}  // namespace testsupport
}  // namespace qx
