#pragma once
// Bytes of TrueType (sfnt) fonts for tests, written from the format tables
// and nothing else: the offset table, the table records (tag, checksum,
// offset, length), the cmap table with its encoding records, and cmap
// subtables of formats 4 (segment mapping to delta values), 6 (trimmed
// table) and 12 (segmented coverage). Every field is big-endian.
//
//     CMapBuilder cmap;
//     cmap.Add(3, 1, Format4Subtable::FromSegments({{0x20, 0x7E, -29}, {0xFFFF, 0xFFFF, 1}}).Build());
//     SfntBuilder font;
//     font.AddTable("head", SfntBytes(54, 0));
//     font.AddTable("cmap", cmap.Build());
//     const SfntBytes bytes = font.Build();
//
// Corrupt variants come from the fields themselves: a format-4 subtable's
// raw arrays, length and segCountX2 can be set at will, encoding records
// can point anywhere, table records can declare any offset and length, and
// both directories can declare a count other than the one written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {
namespace testsupport {

using SfntBytes = std::vector<uint8_t>;

// One segment of a format-4 subtable as its author thinks of it.
struct Format4Segment {
    uint16_t startCode = 0;
    uint16_t endCode = 0;
    int16_t idDelta = 0;
    // Empty: the segment maps by delta alone (idRangeOffset 0). Otherwise
    // its entries of the glyph-id array, one per character from startCode
    // on, which idRangeOffset is made to point at.
    std::vector<uint16_t> glyphIds;
};

// A format-4 subtable field by field, as written.
struct Format4Subtable {
    std::vector<uint16_t> endCode;
    std::vector<uint16_t> startCode;
    std::vector<int16_t> idDelta;
    std::vector<uint16_t> idRangeOffset;
    std::vector<uint16_t> glyphIdArray;
    uint16_t language = 0;
    // -1: the measured value (16 + 8 × segments + 2 × glyph ids).
    int32_t length = -1;
    // -1: twice the number of segments written.
    int32_t segCountX2 = -1;

    // The fields of the segments in order, glyph ids appended to the
    // glyph-id array segment by segment.
    static Format4Subtable FromSegments(const std::vector<Format4Segment>& segments);
    SfntBytes Build() const;
};

// Format 6: entryCount glyph ids for the codes from firstCode on.
SfntBytes Format6Subtable(uint16_t firstCode, const std::vector<uint16_t>& glyphIds);

// Format 12: groups of consecutive characters mapped to consecutive glyphs.
struct Format12Group {
    uint32_t startCharCode;
    uint32_t endCharCode;
    uint32_t startGlyphID;
};
SfntBytes Format12Subtable(const std::vector<Format12Group>& groups);

// The cmap table: version 0, the encoding records, then the subtables in
// the order they were added, each record's offset counted from the cmap's
// start.
class CMapBuilder {
public:
    // Adds a subtable (any bytes) without a record; returns its index.
    int AddSubtable(const SfntBytes& subtable);
    // A record for the subtable of that index (several records may share
    // one subtable).
    CMapBuilder& AddEncoding(uint16_t platformID, uint16_t encodingID, int subtable);
    // A record with the offset given outright.
    CMapBuilder& AddEncodingAt(uint16_t platformID, uint16_t encodingID, uint32_t offset);
    // A new subtable and a record for it.
    CMapBuilder& Add(uint16_t platformID, uint16_t encodingID, const SfntBytes& subtable);
    // numTables as written, in place of the number of records.
    CMapBuilder& SetDeclaredEncodingCount(uint16_t count);

    SfntBytes Build() const;

private:
    struct Record {
        uint16_t platformID;
        uint16_t encodingID;
        int subtable;     // -1: offset holds the offset
        uint32_t offset;
    };

    std::vector<Record> m_Records;
    std::vector<SfntBytes> m_Subtables;
    int32_t m_DeclaredCount = -1;
};

// The font file: offset table (version 0x00010000), table records in the
// order added, then the tables, each starting on a 4-byte boundary (zero
// padding between tables, none after the last).
class SfntBuilder {
public:
    static constexpr uint32_t kVersionTrueType = 0x00010000u;

    // tag: four characters.
    SfntBuilder& AddTable(const std::string& tag, const SfntBytes& data);
    // A table whose record declares another offset or length (-1: the
    // true one) than where and how long the table is.
    SfntBuilder& AddTableWithRecord(const std::string& tag, const SfntBytes& data, int64_t declaredOffset,
                                    int64_t declaredLength);
    // numTables as written, in place of the number of records.
    SfntBuilder& SetDeclaredTableCount(uint16_t count);

    SfntBytes Build() const;

    // The table checksum: the sum of the table's big-endian 32-bit words,
    // the last one padded with zero bytes.
    static uint32_t CheckSum(const SfntBytes& table);

private:
    struct Table {
        uint32_t tag;
        SfntBytes data;
        int64_t declaredOffset;
        int64_t declaredLength;
    };

    std::vector<Table> m_Tables;
    int32_t m_DeclaredCount = -1;
};

}  // namespace testsupport
}  // namespace qx
