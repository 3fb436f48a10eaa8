#pragma once
// The more-games page's bundle files: the configuration "mgpconfig.plist"
// (an XML property list holding one dictionary of texts) and the strings
// file it names (JSON in UTF-16, key "strings": an array of objects, each
// mapping a language code to an array whose first element is the string
// table of that language). Bad files give false or an empty result with a
// log line.

#include <map>
#include <string>

namespace qx {
namespace pelio {

typedef std::map<std::string, std::string> MgpStrings;

// The text entries (<key>…</key><string>…</string>) of a property list's
// top dictionary. Entity and DTD loading stay off.
bool ReadPlistTexts(const std::string& bytes, std::map<std::string, std::string>& out);
// UTF-16 text (a byte-order mark chooses the order; little-endian without
// one) as UTF-8; false for an odd length or a broken surrogate pair.
bool Utf16ToUtf8(const std::string& bytes, std::string& out);
// The string table of `langCode` from a strings file's bytes, else of "en";
// false when neither is there.
bool ReadMgpStrings(const std::string& bytes, const std::string& key, const std::string& langCode, MgpStrings& out);
// A whole file, at most `maxBytes`; false when missing or larger.
bool ReadMgpFile(const std::string& path, std::string& out, size_t maxBytes = 4u * 1024u * 1024u);
// Bytes outside A-Z a-z 0-9 - _ . ~ as %XX (query values, form bodies).
std::string PercentEncode(const std::string& text);
// Writes a file whole (a temporary beside it, then renamed).
bool WriteMgpFile(const std::string& path, const std::string& bytes);

}  // namespace pelio
}  // namespace qx
