/*
 * Serializes font structures from the inside out: a cmap subtable becomes bytes, CMapBuilder
 * places those behind its encoding records, and SfntBuilder places whole tables behind its table
 * records. In both builders the records precede the data they point at, so offsets are worked out
 * from the sizes before the data is appended. Declared counts, lengths and offsets replace only
 * the number written; the layout itself follows the real sizes. The Build methods change no state
 * and can be called again after more is added.
 */
#include "support/SfntBuilder.h"

namespace qx {
namespace testsupport {

namespace {

// Only the low 16 bits are written, high byte first: 0x12345 comes out as 23 45. Larger counts and
// lengths therefore wrap.
void PutU16(SfntBytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void PutU32(SfntBytes& out, uint32_t value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

// The cast keeps the two's complement bits of signed values, so an idDelta of -29 is written as FF
// E3.
template <class T>
void PutU16s(SfntBytes& out, const std::vector<T>& values)
{
    for (T v : values)
        PutU16(out, static_cast<uint16_t>(v));
}

// The binary-search fields both directories carry: for n entries of
// entryBytes, searchRange is entryBytes times the largest power of two not
// above n, entrySelector that power's exponent, rangeShift the rest.
struct SearchFields {
    uint32_t searchRange = 0;
    uint32_t entrySelector = 0;
    uint32_t rangeShift = 0;
};

// For 5 entries of 16 bytes the power is 4, giving searchRange 64, entrySelector 2 and rangeShift
// 16. Zero entries leave all three at 0; without the early return the power would stay 1 and
// rangeShift would wrap below zero.
SearchFields Search(uint32_t n, uint32_t entryBytes)
{
    SearchFields f;
    if (n == 0)
        return f;
    uint32_t power = 1;
    while (power * 2 <= n) {
        power *= 2;
        ++f.entrySelector;
    }
    f.searchRange = power * entryBytes;
    f.rangeShift = n * entryBytes - f.searchRange;
    return f;
}

}  // namespace

Format4Subtable Format4Subtable::FromSegments(const std::vector<Format4Segment>& segments)
{
    Format4Subtable t;
    const size_t s = segments.size();
    for (size_t i = 0; i < s; ++i) {
        const Format4Segment& segment = segments[i];
        t.endCode.push_back(segment.endCode);
        t.startCode.push_back(segment.startCode);
        t.idDelta.push_back(segment.idDelta);
        // With a range offset of 0 the glyph is the code plus the delta: code 0x20 with delta -29
        // gives glyph 3.
        if (segment.glyphIds.empty()) {
            t.idRangeOffset.push_back(0);
            continue;
        }
        // The offset counts in bytes from this idRangeOffset entry: past
        // the s - i entries left in idRangeOffset, then into the glyph-id
        // array.
        const size_t words = (s - i) + t.glyphIdArray.size();
        // With two segments and no glyph ids yet, segment 0 gets 2 * (2 + 0) = 4, just past both
        // entries. If it then adds three ids, segment 1 gets 2 * (1 + 3) = 8. The size must be
        // read before this segment's own ids are appended.
        t.idRangeOffset.push_back(static_cast<uint16_t>(2 * words));
        t.glyphIdArray.insert(t.glyphIdArray.end(), segment.glyphIds.begin(), segment.glyphIds.end());
    }
    return t;
}

SfntBytes Format4Subtable::Build() const
{
    const uint32_t s = static_cast<uint32_t>(endCode.size());
    // Seven 16-bit header fields and the pad make 16 bytes, and each segment adds one entry to
    // four arrays: 2 segments and 3 glyph ids give 38. The segment count is taken from endCode
    // alone, while the other arrays are written at whatever length they have.
    const uint32_t measured = 16 + 8 * s + 2 * static_cast<uint32_t>(glyphIdArray.size());
    // Taken from the real segment count, even when segCountX2 is overridden.
    const SearchFields search = Search(s, 2);
    SfntBytes out;
    PutU16(out, 4);
    PutU16(out, length < 0 ? measured : static_cast<uint32_t>(length));
    PutU16(out, language);
    PutU16(out, segCountX2 < 0 ? 2 * s : static_cast<uint32_t>(segCountX2));
    PutU16(out, search.searchRange);
    PutU16(out, search.entrySelector);
    PutU16(out, search.rangeShift);
    PutU16s(out, endCode);
    PutU16(out, 0);  // reservedPad
    PutU16s(out, startCode);
    PutU16s(out, idDelta);
    PutU16s(out, idRangeOffset);
    PutU16s(out, glyphIdArray);
    return out;
}

SfntBytes Format6Subtable(uint16_t firstCode, const std::vector<uint16_t>& glyphIds)
{
    SfntBytes out;
    PutU16(out, 6);
    // Five 16-bit header fields come before the ids, so 3 glyph ids give 16.
    PutU16(out, 10 + 2 * static_cast<uint32_t>(glyphIds.size()));
    PutU16(out, 0);  // language
    PutU16(out, firstCode);
    PutU16(out, static_cast<uint32_t>(glyphIds.size()));
    PutU16s(out, glyphIds);
    return out;
}

SfntBytes Format12Subtable(const std::vector<Format12Group>& groups)
{
    SfntBytes out;
    PutU16(out, 12);
    PutU16(out, 0);  // reserved
    // Length is 32 bits wide in this format: a 16-byte header and 12 bytes per group, so 2 groups
    // give 40.
    PutU32(out, 16 + 12 * static_cast<uint32_t>(groups.size()));
    PutU32(out, 0);  // language
    PutU32(out, static_cast<uint32_t>(groups.size()));
    for (const Format12Group& g : groups) {
        PutU32(out, g.startCharCode);
        PutU32(out, g.endCharCode);
        PutU32(out, g.startGlyphID);
    }
    return out;
}

int CMapBuilder::AddSubtable(const SfntBytes& subtable)
{
    m_Subtables.push_back(subtable);
    return static_cast<int>(m_Subtables.size()) - 1;
}

CMapBuilder& CMapBuilder::AddEncoding(uint16_t platformID, uint16_t encodingID, int subtable)
{
    m_Records.push_back(Record{platformID, encodingID, subtable, 0});
    return *this;
}

CMapBuilder& CMapBuilder::AddEncodingAt(uint16_t platformID, uint16_t encodingID, uint32_t offset)
{
    m_Records.push_back(Record{platformID, encodingID, -1, offset});
    return *this;
}

CMapBuilder& CMapBuilder::Add(uint16_t platformID, uint16_t encodingID, const SfntBytes& subtable)
{
    return AddEncoding(platformID, encodingID, AddSubtable(subtable));
}

CMapBuilder& CMapBuilder::SetDeclaredEncodingCount(uint16_t count)
{
    m_DeclaredCount = count;
    return *this;
}

SfntBytes CMapBuilder::Build() const
{
    std::vector<uint32_t> subtableOffsets;
    // The first subtable follows the 4-byte header and 8 bytes per record. With two records it
    // starts at 20, and if it is 38 bytes long the next starts at 58; no padding goes between
    // them.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(m_Records.size());
    for (const SfntBytes& subtable : m_Subtables) {
        subtableOffsets.push_back(offset);
        offset += static_cast<uint32_t>(subtable.size());
    }
    SfntBytes out;
    PutU16(out, 0);  // version
    PutU16(out, m_DeclaredCount < 0 ? static_cast<uint32_t>(m_Records.size()) : static_cast<uint32_t>(m_DeclaredCount));
    for (const Record& r : m_Records) {
        PutU16(out, r.platformID);
        PutU16(out, r.encodingID);
        // Records sharing an index get the same offset. An index past the last subtable makes at()
        // throw std::out_of_range.
        PutU32(out, r.subtable < 0 ? r.offset : subtableOffsets.at(static_cast<size_t>(r.subtable)));
    }
    for (const SfntBytes& subtable : m_Subtables)
        out.insert(out.end(), subtable.begin(), subtable.end());
    return out;
}

SfntBuilder& SfntBuilder::AddTable(const std::string& tag, const SfntBytes& data)
{
    return AddTableWithRecord(tag, data, -1, -1);
}

SfntBuilder& SfntBuilder::AddTableWithRecord(const std::string& tag, const SfntBytes& data, int64_t declaredOffset,
                                             int64_t declaredLength)
{
    // The first character ends up in the highest byte. Short tags are filled with spaces, so "cvt"
    // becomes 0x63767420, and characters after the fourth are ignored. The cast to uint8_t keeps a
    // negative char from setting the higher bytes.
    uint32_t t = 0;
    for (size_t i = 0; i < 4; ++i)
        t = (t << 8) | static_cast<uint8_t>(i < tag.size() ? tag[i] : ' ');
    m_Tables.push_back(Table{t, data, declaredOffset, declaredLength});
    return *this;
}

SfntBuilder& SfntBuilder::SetDeclaredTableCount(uint16_t count)
{
    m_DeclaredCount = count;
    return *this;
}

SfntBytes SfntBuilder::Build() const
{
    const uint32_t n = static_cast<uint32_t>(m_Tables.size());
    const SearchFields search = Search(n, 16);
    SfntBytes out;
    PutU32(out, kVersionTrueType);
    PutU16(out, m_DeclaredCount < 0 ? n : static_cast<uint32_t>(m_DeclaredCount));
    PutU16(out, search.searchRange);
    PutU16(out, search.entrySelector);
    PutU16(out, search.rangeShift);

    // Table data is gathered apart while the records go straight to the output, then appended
    // after the last record.
    SfntBytes body;
    uint32_t offset = 12 + 16 * n;
    for (size_t i = 0; i < m_Tables.size(); ++i) {
        const Table& table = m_Tables[i];
        PutU32(out, table.tag);
        PutU32(out, CheckSum(table.data));
        PutU32(out, table.declaredOffset < 0 ? offset : static_cast<uint32_t>(table.declaredOffset));
        PutU32(out, table.declaredLength < 0 ? static_cast<uint32_t>(table.data.size())
                                             : static_cast<uint32_t>(table.declaredLength));
        body.insert(body.end(), table.data.begin(), table.data.end());
        offset += static_cast<uint32_t>(table.data.size());
        if (i + 1 < m_Tables.size()) {
            // With two tables the first starts at 12 + 32 = 44; if it holds 54 bytes it ends at
            // 98, and two zeros move the next to 100. The padding counts in neither the length nor
            // the checksum.
            while (offset % 4 != 0) {
                body.push_back(0);
                ++offset;
            }
        }
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

uint32_t SfntBuilder::CheckSum(const SfntBytes& table)
{
    uint32_t sum = 0;
    // The bytes 00 00 00 01 02 make the words 0x00000001 and 0x02000000, summing to 0x02000001.
    // The sum wraps modulo 2^32, and an empty table gives 0.
    for (size_t i = 0; i < table.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < table.size() ? table[i + k] : 0u);
        sum += word;
    }
    return sum;
}

}  // namespace testsupport
}  // namespace qx
