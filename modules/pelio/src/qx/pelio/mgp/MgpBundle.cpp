/*
 * Reads the page's configuration and string tables and provides the file and text helpers they
 * need. A strings file goes from UTF-16 to UTF-8, then through the JSON parser, and the table of
 * one language is copied out. The property list is walked as an XML tree, pairing each key with
 * the element after it. The functions share no state, and the readers clear their output first, so
 * an earlier result does not survive a failure.
 */
#include "qx/pelio/mgp/MgpBundle.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdint>
#include <fstream>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/ServiceJson.h"

namespace qx {
namespace pelio {

namespace {

std::string Text(xmlNode* node)
{
    // libxml2 returns an allocated copy here, which the caller must release with xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    if (content)
        xmlFree(content);
    return text;
}

bool Named(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Appends one code point as one to four bytes; 0x20AC, for example, becomes E2 82 AC. The caller
// must pass no surrogates and nothing above 0x10FFFF, as there is no check here.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The first item that has the language decides: if its value has the wrong shape, the result is
// null and later items are not tried. The pointer leads into `list`, so it is valid only as long
// as that is.
const JsonValue* TableOf(const JsonValue& list, const std::string& langCode)
{
    for (const JsonValue& item : list.GetItems()) {
        const JsonValue* entry = item.Find(langCode);
        if (!entry)
            continue;
        if (entry->IsArray() && !entry->GetItems().empty() && entry->GetItems().front().IsObject())
            return &entry->GetItems().front();
        return nullptr;
    }
    return nullptr;
}

}  // namespace

bool ReadPlistTexts(const std::string& bytes, std::map<std::string, std::string>& out)
{
    out.clear();
    // The size limit also keeps the cast to int below from overflowing.
    if (bytes.empty() || bytes.size() > 1024 * 1024)
        return false;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "mgpconfig.plist", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    xmlNode* dict = nullptr;
    if (root && Named(root, "plist")) {
        for (xmlNode* child = root->children; child && !dict; child = child->next)
            dict = Named(child, "dict") ? child : nullptr;
    }
    if (dict) {
        std::string key;
        bool haveKey = false;
        for (xmlNode* child = dict->children; child; child = child->next) {
            // The white space between elements shows up as text nodes, which must not come between
            // a key and its value.
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (Named(child, "key")) {
                key = Text(child);
                haveKey = true;
            } else if (haveKey) {
                if (Named(child, "string"))
                    out[key] = Text(child);
                // A value of another type uses up its key too; otherwise the next string would be
                // stored under the wrong key.
                haveKey = false;
            }
        }
    }
    if (doc)
        xmlFreeDoc(doc);
    // An empty dictionary counts as success; malformed XML or a missing dictionary does not.
    return dict != nullptr;
}

bool Utf16ToUtf8(const std::string& bytes, std::string& out)
{
    out.clear();
    if (bytes.size() % 2 != 0)
        return false;
    size_t at = 0;
    bool bigEndian = false;
    if (bytes.size() >= 2) {
        const uint8_t a = uint8_t(bytes[0]);
        const uint8_t b = uint8_t(bytes[1]);
        if (a == 0xFE && b == 0xFF) {
            bigEndian = true;
            at = 2;
        } else if (a == 0xFF && b == 0xFE) {
            at = 2;
        }
    }
    // Takes the byte order by value, so it has to be made after the mark is read. Reading i + 1
    // stays in bounds because the length is even and the position moves in twos.
    auto unit = [&bytes, bigEndian](size_t i) {
        const uint32_t a = uint8_t(bytes[i]);
        const uint32_t b = uint8_t(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    while (at < bytes.size()) {
        uint32_t code = unit(at);
        at += 2;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at >= bytes.size())
                return false;
            const uint32_t low = unit(at);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            at += 2;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            // A low surrogate with no high one before it is refused. `out` keeps what was
            // converted up to that point.
            return false;
        }
        AppendUtf8(out, code);
    }
    return true;
}

bool ReadMgpStrings(const std::string& bytes, const std::string& key, const std::string& langCode, MgpStrings& out)
{
    out.clear();
    std::string text;
    JsonValue root;
    if (!Utf16ToUtf8(bytes, text) || !JsonValue::Parse(text, root, "more-games strings"))
        return false;
    const JsonValue* list = root.Find(key);
    if (!list || !list->IsArray())
        return false;
    const JsonValue* table = TableOf(*list, langCode);
    // English also steps in when the wanted language is listed but its entry is malformed.
    if (!table)
        table = TableOf(*list, "en");
    if (!table)
        return false;
    // The table lies inside `root`, so its texts are copied before that goes out of scope. Members
    // that are not strings are skipped.
    for (const auto& member : table->GetMembers()) {
        if (member.second.GetKind() == JsonValue::Kind::String)
            out[member.first] = member.second.GetText();
    }
    return true;
}

bool ReadMgpFile(const std::string& path, std::string& out, size_t maxBytes)
{
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buffer[8192];
    // The last block is usually short, which makes read() fail although bytes arrived, so gcount()
    // is checked as well. A file of 10000 bytes comes as 8192 and then 1808.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        out.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, so a huge file is given up at most one buffer past the limit;
        // exactly maxBytes is still accepted.
        if (out.size() > maxBytes) {
            QX_LOG(g_PELIOWarn) << "MGP: " << path << " is larger than " << maxBytes << " bytes; not read\n";
            out.clear();
            return false;
        }
    }
    return true;
}

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned for the shift to give a table index from 0 to 15. A space becomes
    // %20, and a two-byte UTF-8 letter becomes two groups.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool WriteMgpFile(const std::string& path, const std::string& bytes)
{
    // The temporary file is in the same folder, so the rename stays within one file system and
    // readers of `path` do not meet a half-written file.
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write. The file is closed even when the write fell short.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        QX_LOG(g_PELIOWarn) << "MGP: " << path << " cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace pelio
}  // namespace qx
