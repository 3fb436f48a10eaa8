/*
 * Turns JSON text into a tree of JsonValue nodes and back. Parse checks the size cap, then runs a
 * Reader, a recursive-descent parser that moves one position forward through the text and stops at
 * the first error. The caller's value is assigned after the whole document has been read, so a
 * failed parse leaves it as it was. Write walks the finished tree recursively, while GetInteger
 * and GetString look up members leniently, giving a fallback or an empty string instead of an
 * error. IsValidUTF8 is the last check on every string the Reader accepts.
 */
#include "qx/pelio/ServiceJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

// Holds the text by reference, so the text must outlive the Reader. One Reader serves one
// document, as the position and the error are not reset. Except for ReadDocument, which skips
// leading blanks itself, the Read functions expect m_Pos on the first character of their construct
// and leave it just past the last one on success.
class Reader {
public:
    explicit Reader(const std::string& text) : m_Text(text) {}

    bool ReadDocument(JsonValue& out)
    {
        SkipSpace();
        if (!ReadValue(out, 0))
            return false;
        SkipSpace();
        // Without this check a text such as "1 2" would pass as the number 1.
        if (m_Pos != m_Text.size())
            return Fail("text after the value");
        return true;
    }

    const char* Error() const { return m_Error; }
    size_t Position() const { return m_Pos; }

private:
    // Keeps the first error, the one nearest the cause, and returns false so that a caller can
    // report and leave in one statement.
    bool Fail(const char* error)
    {
        if (!m_Error)
            m_Error = error;
        return false;
    }

    void SkipSpace()
    {
        while (m_Pos < m_Text.size()) {
            const char c = m_Text[m_Pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_Pos;
        }
    }

    // Moves the position after a full match, so an error in a word is reported at the word's
    // start. What follows the word is left to the caller: "nullx" passes here and then fails on
    // the "x".
    bool Literal(const char* word)
    {
        size_t i = 0;
        for (; word[i]; ++i) {
            if (m_Pos + i >= m_Text.size() || m_Text[m_Pos + i] != word[i])
                return Fail("unknown word");
        }
        m_Pos += i;
        return true;
    }

    // Picks the reader by the first character. Depth counts the containers already open around
    // this value, starting at 0.
    bool ReadValue(JsonValue& out, int depth)
    {
        if (m_Pos >= m_Text.size())
            return Fail("value missing");
        const char c = m_Text[m_Pos];
        if (c == '{' || c == '[') {
            // The recursion uses the call stack, so this bounds it for hostile input. With a cap
            // of 32, containers opened at depths 0 to 31 are read and a 33rd level is refused.
            if (depth >= JsonValue::kMaxDepth)
                return Fail("nested too deep");
            return c == '{' ? ReadObject(out, depth + 1) : ReadArray(out, depth + 1);
        }
        if (c == '"') {
            std::string text;
            if (!ReadString(text))
                return false;
            out = JsonValue::Text(text);
            return true;
        }
        if (c == 't') {
            out = JsonValue::Bool(true);
            return Literal("true");
        }
        if (c == 'f') {
            out = JsonValue::Bool(false);
            return Literal("false");
        }
        if (c == 'n') {
            out = JsonValue();
            return Literal("null");
        }
        // Everything else is tried as a number, so a stray character such as "]" or "x" ends there
        // as "unexpected character".
        return ReadNumber(out);
    }

    bool ReadObject(JsonValue& out, int depth)
    {
        out = JsonValue::Object();
        ++m_Pos;
        SkipSpace();
        // The empty object is handled before the loop because the loop insists on a name. That
        // also refuses a trailing comma: after the "," in {"a":1,} a quote is required.
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '}') {
            ++m_Pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '"')
                return Fail("member name missing");
            std::string name;
            if (!ReadString(name))
                return false;
            SkipSpace();
            if (m_Pos >= m_Text.size() || m_Text[m_Pos] != ':')
                return Fail("':' missing");
            ++m_Pos;
            SkipSpace();
            JsonValue value;
            if (!ReadValue(value, depth))
                return false;
            // A repeated name overwrites the earlier value: {"a":1,"a":2} gives a = 2.
            out.Set(name, value);
            SkipSpace();
            if (m_Pos >= m_Text.size())
                return Fail("object not closed");
            if (m_Text[m_Pos] == ',') {
                ++m_Pos;
                continue;
            }
            if (m_Text[m_Pos] == '}') {
                ++m_Pos;
                return true;
            }
            return Fail("',' or '}' missing");
        }
    }

    bool ReadArray(JsonValue& out, int depth)
    {
        out = JsonValue::Array();
        ++m_Pos;
        SkipSpace();
        // As with objects, only an array with nothing in it may close here. In [1,] the loop asks
        // for a value after the comma, and "]" is not one.
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == ']') {
            ++m_Pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            JsonValue value;
            if (!ReadValue(value, depth))
                return false;
            out.Append(value);
            SkipSpace();
            if (m_Pos >= m_Text.size())
                return Fail("array not closed");
            if (m_Text[m_Pos] == ',') {
                ++m_Pos;
                continue;
            }
            if (m_Text[m_Pos] == ']') {
                ++m_Pos;
                return true;
            }
            return Fail("',' or ']' missing");
        }
    }

    // Reads exactly four hex digits, either case, highest first: "00e9" gives 0xE9. The length is
    // checked up front, so the loop can index without testing the end.
    bool ReadHex4(uint32_t& value)
    {
        if (m_Pos + 4 > m_Text.size())
            return Fail("short \\u escape");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_Text[m_Pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    // Encodes one code point in one to four bytes, six bits to each trailing byte. For example,
    // 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. Surrogates must be combined or refused
    // before the call, since they are not checked here.
    static void AppendUTF8(std::string& out, uint32_t code)
    {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // Appends the decoded text to out, which the callers pass in empty. The first step skips the
    // opening quote that the caller has already seen.
    bool ReadString(std::string& out)
    {
        ++m_Pos;
        for (;;) {
            if (m_Pos >= m_Text.size())
                return Fail("string not closed");
            // Where char is signed, bytes from 0x80 up would be negative and would fail the
            // control character test below; the unsigned copy prevents that.
            const unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
            if (c == '"') {
                ++m_Pos;
                break;
            }
            if (c < 0x20)
                return Fail("control character in a string");
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                ++m_Pos;
                continue;
            }
            ++m_Pos;
            if (m_Pos >= m_Text.size())
                return Fail("string not closed");
            const char e = m_Text[m_Pos++];
            switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                uint32_t code = 0;
                if (!ReadHex4(code))
                    return false;
                // Characters above U+FFFF come as two escapes, a high surrogate and then a low
                // one, and half a pair has no UTF-8 form.
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint32_t low = 0;
                    if (m_Pos + 2 > m_Text.size() || m_Text[m_Pos] != '\\' || m_Text[m_Pos + 1] != 'u')
                        return Fail("lone surrogate");
                    m_Pos += 2;
                    if (!ReadHex4(low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return Fail("lone surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    return Fail("lone surrogate");
                }
                AppendUTF8(out, code);
                break;
            }
            default: return Fail("bad escape");
            }
        }
        // Raw bytes were copied unchecked above, so the finished string is checked once as a
        // whole. On failure the reported position is therefore just past the closing quote.
        if (!IsValidUTF8(out))
            return Fail("string not UTF-8");
        return true;
    }

    // Scans the number's extent by hand before converting, because strtod alone would also take
    // forms such as "inf", "nan" and hexadecimal. A point or an exponent mark must be followed by
    // at least one digit, so "1." and "1e" are refused.
    bool ReadNumber(JsonValue& out)
    {
        const size_t start = m_Pos;
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '-')
            ++m_Pos;
        size_t digits = 0;
        while (m_Pos < m_Text.size() && m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9') {
            ++m_Pos;
            ++digits;
        }
        if (digits == 0)
            return Fail("unexpected character");
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '.') {
            ++m_Pos;
            size_t fraction = 0;
            while (m_Pos < m_Text.size() && m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9') {
                ++m_Pos;
                ++fraction;
            }
            if (fraction == 0)
                return Fail("bad number");
        }
        if (m_Pos < m_Text.size() && (m_Text[m_Pos] == 'e' || m_Text[m_Pos] == 'E')) {
            ++m_Pos;
            if (m_Pos < m_Text.size() && (m_Text[m_Pos] == '+' || m_Text[m_Pos] == '-'))
                ++m_Pos;
            size_t exponent = 0;
            while (m_Pos < m_Text.size() && m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9') {
                ++m_Pos;
                ++exponent;
            }
            if (exponent == 0)
                return Fail("bad number");
        }
        const std::string number = m_Text.substr(start, m_Pos - start);
        const double value = std::strtod(number.c_str(), nullptr);
        // A number too large for a double, such as 1e999, comes back from strtod as infinity.
        if (!std::isfinite(value))
            return Fail("number out of range");
        out = JsonValue::Number(value);
        return true;
    }

    const std::string& m_Text;
    size_t m_Pos = 0;
    const char* m_Error = nullptr;
};

// Drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2. On failure out is left untouched.
bool NumberToInteger(double number, int64_t& out)
{
    // Converting a double outside the int64_t range is undefined behaviour. The limits sit
    // slightly inside that range, whose end is about 9.223e18, so a few representable values are
    // refused too.
    if (!std::isfinite(number) || number >= 9.2e18 || number <= -9.2e18)
        return false;
    out = static_cast<int64_t>(number);
    return true;
}

}  // namespace

JsonValue JsonValue::Bool(bool value)
{
    JsonValue v;
    v.m_Kind = Kind::Bool;
    v.m_Bool = value;
    return v;
}

JsonValue JsonValue::Number(double value)
{
    JsonValue v;
    v.m_Kind = Kind::Number;
    v.m_Number = value;
    return v;
}

JsonValue JsonValue::Text(const std::string& value)
{
    JsonValue v;
    v.m_Kind = Kind::String;
    v.m_Text = value;
    return v;
}

JsonValue JsonValue::Array()
{
    JsonValue v;
    v.m_Kind = Kind::Array;
    return v;
}

JsonValue JsonValue::Object()
{
    JsonValue v;
    v.m_Kind = Kind::Object;
    return v;
}

// The pointer refers into this object's own map, so it must not be kept after this value is
// destroyed or assigned over.
const JsonValue* JsonValue::Find(const std::string& name) const
{
    if (m_Kind != Kind::Object)
        return nullptr;
    const auto it = m_Members.find(name);
    return it == m_Members.end() ? nullptr : &it->second;
}

// A call on a value that is not an array does nothing and reports nothing; Set treats values that
// are not objects the same way.
void JsonValue::Append(const JsonValue& value)
{
    if (m_Kind == Kind::Array)
        m_Items.push_back(value);
}

void JsonValue::Set(const std::string& name, const JsonValue& value)
{
    if (m_Kind == Kind::Object)
        m_Members[name] = value;
}

int64_t JsonValue::GetInteger(const std::string& name, int64_t fallback) const
{
    const JsonValue* member = Find(name);
    if (!member)
        return fallback;
    int64_t value = 0;
    if (member->m_Kind == Kind::Number)
        return NumberToInteger(member->m_Number, value) ? value : fallback;
    // An empty text needs its own test: strtod would return 0 with end already at the terminator,
    // and the result would be 0 instead of the fallback.
    if (member->m_Kind == Kind::String && !member->m_Text.empty()) {
        char* end = nullptr;
        const double number = std::strtod(member->m_Text.c_str(), &end);
        // The whole text must be used up, so "12.9" gives 12 while "12abc" gives the fallback.
        if (end && *end == '\0' && NumberToInteger(number, value))
            return value;
    }
    return fallback;
}

std::string JsonValue::GetString(const std::string& name) const
{
    const JsonValue* member = Find(name);
    if (!member)
        return std::string();
    if (member->m_Kind == Kind::String)
        return member->m_Text;
    int64_t value = 0;
    // Converting back and comparing shows whether a fraction was lost: 3.0 gives "3", while 2.5
    // gives an empty string.
    if (member->m_Kind == Kind::Number && NumberToInteger(member->m_Number, value) &&
        static_cast<double>(value) == member->m_Number)
        return std::to_string(value);
    return std::string();
}

bool JsonValue::Parse(const std::string& text, JsonValue& out, const char* what)
{
    // Checked before any reading, so an oversized text costs no parsing time or tree memory.
    if (text.size() > kMaxTextBytes) {
        QX_LOG(g_PELIOWarn) << "JSON of " << what << ": " << static_cast<int>(text.size())
                            << " bytes, above the cap; not read\n";
        return false;
    }
    Reader reader(text);
    JsonValue value;
    if (!reader.ReadDocument(value)) {
        QX_LOG(g_PELIOWarn) << "JSON of " << what << ": " << reader.Error() << " at byte "
                            << static_cast<int>(reader.Position()) << "\n";
        return false;
    }
    out = value;
    return true;
}

std::string JsonValue::Write() const
{
    std::string out;
    InternalWrite(out);
    return out;
}

// Appends to one shared buffer, so nested values need no strings of their own to be joined.
void JsonValue::InternalWrite(std::string& out) const
{
    switch (m_Kind) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += m_Bool ? "true" : "false"; return;
    case Kind::Number: {
        int64_t whole = 0;
        // Whole numbers are written without a point or exponent, so ids and counts stay plain
        // integers: 5.0 becomes "5".
        if (NumberToInteger(m_Number, whole) && static_cast<double>(whole) == m_Number) {
            out += std::to_string(whole);
        } else {
            char buffer[32];
            // Seventeen significant digits are enough to read the same double back; 0.1 is written
            // as 0.10000000000000001.
            std::snprintf(buffer, sizeof buffer, "%.17g", m_Number);
            out += buffer;
        }
        return;
    }
    case Kind::String: {
        out.push_back('"');
        for (const char ch : m_Text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                out.push_back('\\');
                out.push_back(ch);
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out.push_back(ch);
            }
        }
        out.push_back('"');
        return;
    }
    case Kind::Array: {
        out.push_back('[');
        for (size_t i = 0; i < m_Items.size(); ++i) {
            if (i)
                out.push_back(',');
            m_Items[i].InternalWrite(out);
        }
        out.push_back(']');
        return;
    }
    case Kind::Object: {
        out.push_back('{');
        bool first = true;
        // The map is sorted by name, so the output order does not depend on the order in which
        // members were set or read.
        for (const auto& member : m_Members) {
            if (!first)
                out.push_back(',');
            first = false;
            // Wrapping the name in a temporary text value gives it the same quotes and escapes as
            // any other string.
            Text(member.first).InternalWrite(out);
            out.push_back(':');
            member.second.InternalWrite(out);
        }
        out.push_back('}');
        return;
    }
    }
}

// Decodes each sequence and checks the resulting code point, not just the bit patterns. An empty
// string is valid.
bool IsValidUTF8(const std::string& bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        uint32_t code = 0;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        uint32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        // The last byte of the sequence is at i + extra and must lie inside the text: E2 82 alone
        // gives 0 + 2 >= 2 and fails.
        if (i + static_cast<size_t>(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace pelio
}  // namespace qx
