#pragma once
// Builds string-table files from their key table, over SbObjectBuilder and
// independent of the database's writer:
//     root."stringdata" -> record, its "stringpairs" -> array of records,
//     each with "stringid" and "string" (texts as UTF-8).
// Elements can be left incomplete or broken to match each rule of the
// reader.
//
//   const std::string file = StringTableBuilder().Pair("MENU_PLAY", "Play").Build();

#include <cstdint>
#include <string>
#include <vector>

namespace support {

class StringTableBuilder {
public:
    StringTableBuilder& Pair(const std::string& id, const std::string& text);
    // An element without "stringid".
    StringTableBuilder& TextOnly(const std::string& text);
    // An element without "string".
    StringTableBuilder& IdOnly(const std::string& id);
    // An element whose "stringid" holds a number instead of a text.
    StringTableBuilder& NumericId(int32_t id, const std::string& text);
    // An array element that refers to no object.
    StringTableBuilder& MissingElement();

    // The root without "stringdata", or "stringdata" without "stringpairs".
    StringTableBuilder& WithoutStringData();
    StringTableBuilder& WithoutStringPairs();

    // The whole file, as the in-memory file system stores it.
    std::string Build() const;

private:
    enum Kind { kPair, kTextOnly, kIdOnly, kNumericId, kMissing };
    struct Element {
        Kind kind;
        std::string id;
        std::string text;
        int32_t number;
    };
    std::vector<Element> m_Elements;
    bool m_StringData = true;
    bool m_StringPairs = true;
};

}  // namespace support
