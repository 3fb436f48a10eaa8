/*
 * Turns the cmap tables of a TrueType font into a table from 16-bit character code to glyph
 * number, with a bitmap telling which codes are mapped. ReadHeader descends from the table
 * directory to the cmap, its encoding records and their format-4 subtables, whose segments
 * InternalMap enters one character at a time. The directory and encoding loops remember where the
 * next record begins, follow an offset away and seek back. m_Refused is shared by all levels: a
 * refusal stops the walk and empties the map, while a plain false only means that nothing usable
 * was found.
 */
#include "platform/linux/qx/TTFInfo.h"

#include <boost/make_shared.hpp>

#include "qx/DataInputStreamSwapEndian.h"
#include "qx/IInputStream.h"
#include "qx/StreamUtils.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

log::LogBuffer g_Warn("font/TTFInfo/warn", &log::warn, true, false);

// The four letters "cmap" as the big-endian tag of a table record.
constexpr uint32_t kCMapTag = 0x636D6170u;

constexpr int kOffsetTableBytes = 12;
constexpr int kTableRecordBytes = 16;
constexpr int kCMapHeaderBytes = 4;
constexpr int kEncodingRecordBytes = 8;
constexpr int kFormatBytes = 2;
// format, length, language, segCountX2, searchRange, entrySelector,
// rangeShift.
constexpr int kFormat4HeaderBytes = 14;
// The header and the reservedPad between endCode and startCode.
constexpr int kFormat4FixedBytes = 16;
// endCode, startCode, idDelta and idRangeOffset: 2 bytes each per segment.
constexpr int kFormat4SegmentBytes = 8;

// A real font maps the Basic Multilingual Plane once per format-4 subtable
// and has a handful of those; overlapping segments or thousands of encoding
// records could otherwise make one small file cost minutes of hashing.
constexpr int64_t kMaxCharactersVisited = 16 * 0x10000;

}  // namespace

boost::shared_ptr<TTFInfo> TTFInfo::CreateFromStream(IInputStream& stream)
{
    boost::shared_ptr<TTFInfo> info = boost::make_shared<TTFInfo>();
    if (!info->ReadHeader(stream))
        return boost::shared_ptr<TTFInfo>();
    return info;
}

TTFInfo::TTFInfo() {}

// CreateFromStream calls this on a new object, so the map starts empty. An earlier subtable may
// have filled it before a later one is refused, hence the clearing here, where the whole walk
// returns to.
bool TTFInfo::ReadHeader(IInputStream& source)
{
    m_Refused = false;
    m_CharactersVisited = 0;
    DataInputStreamSwapEndian stream(source);
    const bool found = InternalReadDirectory(stream);
    if (m_Refused) {
        InternalClearMap();
        return false;
    }
    return found;
}

bool TTFInfo::InternalReadDirectory(DataInputStreamSwapEndian& stream)
{
    const int base = stream.GetPosition();
    if (base < 0 || stream.GetSize() < 0) {
        // Every offset in the font is checked against the stream's size.
        QX_LOG(g_Warn) << "TTFInfo: the stream cannot tell its size or position\n";
        m_Refused = true;
        return false;
    }
    if (!InternalFits(stream, base, kOffsetTableBytes, "the offset table"))
        return false;
    uint32_t version = 0;
    uint16_t numTables = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    if (!(stream.ReadUInt32(version) && stream.ReadUInt16(numTables) && stream.ReadUInt16(searchRange) &&
          stream.ReadUInt16(entrySelector) && stream.ReadUInt16(rangeShift)))
        return InternalCutShort(stream, "the offset table");
    if (numTables == 0)
        return false;
    if (!InternalCheckCount(stream, numTables, kTableRecordBytes, "table records"))
        return false;
    bool found = false;
    for (int i = 0; i < numTables; ++i) {
        TableRecord table;
        if (!(stream.ReadUInt32(table.tag) && stream.ReadUInt32(table.checkSum) && stream.ReadUInt32(table.offset) &&
              stream.ReadUInt32(table.length)))
            return InternalCutShort(stream, "a table record");
        if (table.tag != kCMapTag)
            continue;
        const int next = stream.GetPosition();
        // Table offsets count from where the font begins in the stream: base 100 and offset 300
        // give byte 400. The sum is 64 bits wide because the offset may use all 32 bits; the cast
        // to int below comes after InternalFits has bounded it by the stream's size.
        const int64_t start = static_cast<int64_t>(base) + table.offset;
        if (!InternalFits(stream, start, table.length, "the cmap table"))
            return false;
        if (!stream.SetPosition(static_cast<int>(start), DataInputStreamSwapEndian::SeekStart))
            return InternalCutShort(stream, "the cmap table");
        // The call stands left of || so that a further cmap is still read once found is true; the
        // other way round it would be skipped.
        found = ReadCMapTable(stream, table) || found;
        if (m_Refused)
            return false;
        if (!stream.SetPosition(next, DataInputStreamSwapEndian::SeekStart))
            return InternalCutShort(stream, "the table directory");
    }
    return found;
}

// Expects the stream at the cmap's first byte, because the encoding records count their offsets
// from there and not from the font's start.
bool TTFInfo::ReadCMapTable(DataInputStreamSwapEndian& stream, TableRecord& table)
{
    const int cmapStart = stream.GetPosition();
    if (!InternalFits(stream, cmapStart, kCMapHeaderBytes, "the cmap header"))
        return false;
    uint16_t version = 0, numTables = 0;
    if (!(stream.ReadUInt16(version) && stream.ReadUInt16(numTables)))
        return InternalCutShort(stream, "the cmap header");
    if (numTables == 0)
        return false;
    if (!InternalCheckCount(stream, numTables, kEncodingRecordBytes, "encoding records"))
        return false;
    bool found = false;
    for (int i = 0; i < numTables; ++i) {
        EncodingRecord encoding;
        if (!(stream.ReadUInt16(encoding.platformID) && stream.ReadUInt16(encoding.encodingID) &&
              stream.ReadUInt32(encoding.offset)))
            return InternalCutShort(stream, "an encoding record");
        const int next = stream.GetPosition();
        const int64_t start = static_cast<int64_t>(cmapStart) + encoding.offset;
        if (!InternalFits(stream, start, kFormatBytes, "a cmap subtable"))
            return false;
        if (!stream.SetPosition(static_cast<int>(start), DataInputStreamSwapEndian::SeekStart))
            return InternalCutShort(stream, "a cmap subtable");
        // Every record counts, whatever its platform: all format-4
        // subtables feed the one map, the later ones winning.
        found = ReadEncodingRecord(stream, encoding, table) || found;
        if (m_Refused)
            return false;
        if (!stream.SetPosition(next, DataInputStreamSwapEndian::SeekStart))
            return InternalCutShort(stream, "the encoding records");
    }
    return found;
}

bool TTFInfo::ReadEncodingRecord(DataInputStreamSwapEndian& stream, EncodingRecord& /*encoding*/,
                                 TableRecord& /*table*/)
{
    const int start = stream.GetPosition();
    uint16_t format = 0;
    if (!stream.ReadUInt16(format))
        return InternalCutShort(stream, "a cmap subtable");
    // Only the two format bytes have been checked and read so far, since a subtable of another
    // format need not have a 14-byte header. Such a subtable is passed over without a refusal and
    // the walk goes on to the next record.
    if (format != 4)
        return false;
    if (!InternalFits(stream, start, kFormat4HeaderBytes, "a format-4 subtable header"))
        return false;
    uint16_t length = 0, language = 0, segCountX2 = 0, searchRange = 0, entrySelector = 0, rangeShift = 0;
    if (!(stream.ReadUInt16(length) && stream.ReadUInt16(language) && stream.ReadUInt16(segCountX2) &&
          stream.ReadUInt16(searchRange) && stream.ReadUInt16(entrySelector) && stream.ReadUInt16(rangeShift)))
        return InternalCutShort(stream, "a format-4 subtable header");
    if (!InternalFits(stream, start, length, "a format-4 subtable"))
        return false;
    const int segCount = segCountX2 / 2;
    // Two segments need 16 + 8 * 2 = 32 bytes. A subtable of 40 bytes passes, leaving a body of 40
    // - 14 = 26 bytes and (40 - 32) / 2 = 4 glyph ids. Passing also means a length of at least 16,
    // so bodyBytes below cannot be negative.
    if (kFormat4FixedBytes + kFormat4SegmentBytes * segCount > length) {
        QX_LOG(g_Warn) << "TTFInfo: " << segCount << " segments of the format-4 subtable at byte " << start
                       << " do not fit in its length of " << length << " bytes\n";
        m_Refused = true;
        return false;
    }
    // The four segment arrays and the glyph-id array, in one read: the
    // length was checked against the bytes left just above.
    const int bodyBytes = length - kFormat4HeaderBytes;
    std::vector<uint8_t> body(static_cast<size_t>(bodyBytes));
    if (!ReadExact(stream.GetStream(), body.data(), bodyBytes))
        return InternalCutShort(stream, "a format-4 subtable");
    const int glyphCount = (length - kFormat4FixedBytes - kFormat4SegmentBytes * segCount) / 2;
    return InternalMapFormat4(body.data(), segCount, glyphCount, start);
}

// Runs over the segments twice: first to add up how many characters they span, then to map them,
// so a subtable over the limit is refused before any of it is mapped. ReadEncodingRecord has made
// sure that body holds the four arrays and glyphCount ids.
bool TTFInfo::InternalMapFormat4(const uint8_t* body, int segCount, int glyphCount, int start)
{
    // Offsets into body, which begins with endCode.
    const uint8_t* endCode = body;
    // The extra 2 skips reservedPad. With two segments the arrays begin at 0 (endCode), 6
    // (startCode), 10 (idDelta), 14 (idRangeOffset) and 18 (glyph ids).
    const uint8_t* startCode = body + 2 * segCount + 2;
    const uint8_t* idDelta = startCode + 2 * segCount;
    const uint8_t* idRangeOffset = idDelta + 2 * segCount;
    const uint8_t* glyphIdArray = idRangeOffset + 2 * segCount;

    int64_t span = 0;
    for (int i = 0; i < segCount; ++i) {
        const uint32_t first = stream::LoadU16BE(startCode + 2 * i);
        const uint32_t last = stream::LoadU16BE(endCode + 2 * i);
        // A segment whose end lies before its start spans nothing, and the mapping loop below does
        // not enter it either. 0x41 to 0x5A counts 26.
        if (last >= first)
            span += last - first + 1;
    }
    if (m_CharactersVisited + span > kMaxCharactersVisited) {
        QX_LOG(g_Warn) << "TTFInfo: the format-4 subtable at byte " << start << " brings the characters to map to "
                       << (m_CharactersVisited + span) << ", more than " << kMaxCharactersVisited << "\n";
        m_Refused = true;
        return false;
    }
    m_CharactersVisited += span;

    for (int i = 0; i < segCount; ++i) {
        // Codes are unsigned: a segment at or above 0x8000 maps like any
        // other, and the counter is wider than 16 bits so that a segment
        // ending at 0xFFFF ends.
        const uint32_t first = stream::LoadU16BE(startCode + 2 * i);
        const uint32_t last = stream::LoadU16BE(endCode + 2 * i);
        const int delta = stream::LoadI16BE(idDelta + 2 * i);
        const uint32_t rangeOffset = stream::LoadU16BE(idRangeOffset + 2 * i);
        for (uint32_t c = first; c <= last; ++c) {
            if (rangeOffset == 0) {
                // The mask takes the sum modulo 65536, which negative deltas rely on: code 0x41
                // with delta -29 gives glyph 36. A result of 0 is still entered as mapped, for
                // example code 0xFFFF with delta 1.
                InternalMap(c, (c + delta) & 0xFFFFu);
                continue;
            }
            // The format counts the offset from the idRangeOffset entry
            // itself; as an index into the glyph-id array that is this.
            const int64_t index = static_cast<int64_t>(rangeOffset / 2) + (c - first) + i - segCount;
            // With two segments, an offset of 2 in the second gives 1 + 0 + 1 - 2 = 0 for its
            // first character, the first glyph id. The same offset in the first segment gives -1,
            // which still lies among the range offsets, so this segment does not map the
            // character.
            if (index < 0 || index >= glyphCount)
                continue;
            const uint32_t glyph = stream::LoadU16BE(glyphIdArray + 2 * index);
            // 0 in the array means no glyph. It is tested before delta is added; otherwise a delta
            // of 5 would turn the gap into glyph 5.
            if (glyph == 0)
                continue;
            InternalMap(c, (glyph + delta) & 0xFFFFu);
        }
    }
    return true;
}

void TTFInfo::InternalMap(uint32_t code, uint32_t glyph)
{
    if (code >= kCodeCount)
        return;
    // Both vectors get their size together, so a non-empty m_Mapped means that m_Glyphs may be
    // indexed too, which HasGlyph and GetGlyph depend on.
    if (m_Glyphs.empty()) {
        m_Glyphs.assign(kCodeCount, 0);
        m_Mapped.assign(kCodeCount / 64, 0);
    }
    m_Glyphs[code] = static_cast<uint16_t>(glyph);
    // Code 0x41 is 65: word 1, bit 1. The 1 must be 64 bits wide, as shifts go up to 63.
    m_Mapped[code / 64] |= uint64_t(1) << (code % 64);
}

void TTFInfo::InternalClearMap()
{
    std::vector<uint16_t>().swap(m_Glyphs);
    std::vector<uint64_t>().swap(m_Mapped);
}

bool TTFInfo::HasGlyph(wchar_t c) const
{
    // wchar_t has 32 bits on Linux, so a code above 0xFFFF, or a negative value made large by the
    // cast, fails the range test before it can be used as an index.
    const uint32_t code = static_cast<uint32_t>(c);
    return code < kCodeCount && !m_Mapped.empty() && (m_Mapped[code / 64] >> (code % 64) & 1u) != 0;
}

int TTFInfo::GetGlyph(wchar_t c) const
{
    return HasGlyph(c) ? m_Glyphs[static_cast<uint32_t>(c)] : 0;
}

bool TTFInfo::HasGlyphsInString(const String& s) const
{
    for (wchar_t c : s) {
        if (!HasGlyph(c))
            return false;
    }
    return true;
}

void TTFInfo::GetGlyphsInString(const String& s, std::vector<uint16_t>& glyphs) const
{
    for (wchar_t c : s)
        glyphs.push_back(static_cast<uint16_t>(GetGlyph(c)));
}

bool TTFInfo::InternalFits(const DataInputStreamSwapEndian& stream, int64_t position, int64_t bytes,
                           const char* what)
{
    const int64_t size = stream.GetSize();
    // Compares bytes with what is left instead of adding it to position, so no sum can overflow. A
    // range of 0 bytes exactly at the end passes.
    if (position >= 0 && bytes >= 0 && position <= size && bytes <= size - position)
        return true;
    QX_LOG(g_Warn) << "TTFInfo: " << what << " at byte " << position << " (" << bytes
                   << " bytes) runs past the end of the font (" << size << " bytes)\n";
    m_Refused = true;
    return false;
}

// With 100 bytes left and 16-byte entries, 100 / 16 = 6 fit and a count of 7 is refused. A stream
// that cannot tell its position counts as having nothing left.
bool TTFInfo::InternalCheckCount(const DataInputStreamSwapEndian& stream, int64_t count, int64_t entryBytes,
                                 const char* what)
{
    const int64_t position = stream.GetPosition();
    const int64_t left = position < 0 ? 0 : stream.GetSize() - position;
    // Divided rather than multiplied, as everywhere a count comes from a
    // file.
    if (count >= 0 && left >= 0 && count <= left / entryBytes)
        return true;
    QX_LOG(g_Warn) << "TTFInfo: " << count << " " << what << " at byte " << position
                   << " do not fit in the rest of the font (" << stream.GetSize() << " bytes)\n";
    m_Refused = true;
    return false;
}

bool TTFInfo::InternalCutShort(const DataInputStreamSwapEndian& stream, const char* what)
{
    QX_LOG(g_Warn) << "TTFInfo: the font ends inside " << what << " at byte " << stream.GetPosition() << "\n";
    m_Refused = true;
    return false;
}

}  // namespace qx
