#pragma once
// Which characters a TrueType font can draw, and with which glyph: the font's
// table directory and its character map (cmap, format-4 subtables), read
// once when the font is loaded. The rasteriser draws glyph numbers, not
// characters, and a string the font cannot fully draw goes to a fallback
// font, so every string is first tested here character by character.
//
// Built by whichever thread loads the font; afterwards it is only read, so
// the queries may come from any thread without a lock.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace qx {

class DataInputStreamSwapEndian;
class IInputStream;

class TTFInfo {
public:
    // One entry of the table directory, as read.
    struct TableRecord {
        uint32_t tag = 0;
        uint32_t checkSum = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // One entry of the cmap's encoding list, as read.
    struct EncodingRecord {
        uint16_t platformID = 0;
        uint16_t encodingID = 0;
        uint32_t offset = 0;
    };

    // Reads the font from the stream's current position; null when the font
    // has no format-4 character map (or the tables are cut short or point
    // outside the file). Leaves the stream just after the table directory.
    static boost::shared_ptr<TTFInfo> CreateFromStream(IInputStream& stream);

    TTFInfo();

    // Reads the font from the stream's position; true when a cmap held a
    // format-4 subtable. A font cut short or pointing outside the stream is
    // refused with one log line and leaves the map empty.
    bool ReadHeader(IInputStream& stream);
    bool ReadCMapTable(DataInputStreamSwapEndian& stream, TableRecord& table);
    // False for a subtable of any format but 4.
    bool ReadEncodingRecord(DataInputStreamSwapEndian& stream, EncodingRecord& encoding, TableRecord& table);

    bool HasGlyph(wchar_t c) const;
    // The glyph of a character HasGlyph accepts; glyph 0 (the font's
    // missing-glyph box) for any other, so a caller that skipped HasGlyph
    // draws a box instead of ending the program.
    int GetGlyph(wchar_t c) const;
    // True when no character of the string is missing (also for "").
    bool HasGlyphsInString(const String& s) const;
    // Appends the glyph of each character; the caller clears the vector.
    void GetGlyphsInString(const String& s, std::vector<uint16_t>& glyphs) const;

private:
    // The three checks of the walk. Each that fails logs one line naming
    // what and where, marks the read refused and returns false.
    // [position, position + bytes) lies inside the stream:
    bool InternalFits(const DataInputStreamSwapEndian& stream, int64_t position, int64_t bytes, const char* what);
    // count entries of entryBytes each fit between the stream's position
    // and its end (checked before anything is allocated or walked):
    bool InternalCheckCount(const DataInputStreamSwapEndian& stream, int64_t count, int64_t entryBytes,
                            const char* what);
    // and a read that came up short (always fails):
    bool InternalCutShort(const DataInputStreamSwapEndian& stream, const char* what);
    // ReadHeader's walk; the caller empties the map when it was refused.
    bool InternalReadDirectory(DataInputStreamSwapEndian& stream);
    // Maps the segments of one format-4 subtable whose bytes after the
    // header are body; start is where the subtable begins, for the log.
    bool InternalMapFormat4(const uint8_t* body, int segCount, int glyphCount, int start);

    // Format-4 codes are 16-bit: the map is a glyph for every such code,
    // with a bit that says whether the font maps it (glyph 0 may be mapped
    // as well). Both are empty until a segment maps a character. A font
    // maps thousands of characters, which a table of one entry each took
    // most of the font's load to build.
    static constexpr size_t kCodeCount = 0x10000;
    void InternalMap(uint32_t code, uint32_t glyph);
    void InternalClearMap();
    std::vector<uint16_t> m_Glyphs;
    std::vector<uint64_t> m_Mapped;
    // State of one ReadHeader walk. Once a field points outside the font or
    // a read comes up short the walk stops where it is, without a second
    // log line, and the map is emptied: a font is read whole or not at all.
    bool m_Refused = false;
    // Characters that the format-4 segments read so far span, overlaps and
    // repeats counted again: bounds the work a hostile cmap can ask for.
    int64_t m_CharactersVisited = 0;
};

}  // namespace qx
