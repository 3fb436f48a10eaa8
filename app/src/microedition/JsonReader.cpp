/*
 * Checks JSON text against the grammar and, when given a document, builds its node tree in the
 * same pass. Open containers sit on an explicit stack instead of in recursive calls: Run handles
 * one entry per turn, ReadValue picks the reader by the first character, and Open and Close push
 * and pop frames. Entries wait in m_Pending until their container closes and then move to the
 * document. Check and Parse share this parser and so accept the same texts; the first error ends
 * the pass with a logged reason.
 */
#include "microedition/JsonReader.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace midp {

namespace {

qx::log::LogBuffer g_JsonWarn("Web/JsonReader/warn", &qx::log::warn, true, false);

constexpr wchar_t kJsonReplacement = 0xFFFD;

// JSON's own four white space characters; the library's iswspace would take more and depends on
// the locale.
bool IsJsonSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

bool JsonIsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Returns -1 for anything but a hexadecimal digit, so the caller must test the sign before using
// the result.
int JsonHexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The single-precision value of a number literal that the grammar has
// already accepted (so it is ASCII and at most kMaxNumberLength long).
// Out of the float range it is an infinity of its sign (as an IEEE
// conversion rounds), below it the nearest denormal or a zero.
float JsonNumberValue(const char* first, const char* last)
{
    // from_chars ignores the locale, so the point is read as a decimal point everywhere. On a
    // range error it does not store a result or tell overflow from underflow, so the code below
    // works that out from the digits.
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(first, last, value);
    if (read.ec == std::errc())
        return value;
    // Out of range: overflow or underflow. The value is 0.d... x 10^m for
    // its first non-zero digit d; m > 0 means at least 0.1, so an overflow.
    const bool negative = *first == '-';
    const char* p = first + (negative ? 1 : 0);
    long integerDigits = 0;
    long digitIndex = 0;
    long magnitude = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            seenPoint = true;
            continue;
        }
        if (!seenPoint)
            ++integerDigits;
        // For 0.001e50 the first non-zero digit has index 3, giving -3; the one integer digit
        // makes it -2 and the exponent 48, which is above 0 and so an overflow. For 1e-50 the sum
        // is 0 + 1 - 50 = -49, an underflow.
        if (!seenNonZero && *p != '0') {
            seenNonZero = true;
            magnitude = -digitIndex;
        }
        ++digitIndex;
    }
    magnitude += integerDigits;
    long exponent = 0;
    if (p != last) {
        // The exponent, clamped: its size only has to tell the two sides.
        ++p;
        bool negativeExponent = false;
        if (p != last && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        for (; p != last; ++p) {
            // The last step starts from at most 99999, so the exponent stays at or below 999999
            // and cannot overflow however many digits follow.
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (magnitude + exponent > 0)
        return negative ? -HUGE_VALF : HUGE_VALF;
    // A value too small for a float may still fit a double, and the cast then rounds it to a
    // denormal or zero. If it is too small for a double as well, only a zero of the right sign is
    // left.
    double tiny = 0.0;
    if (std::from_chars(first, last, tiny).ec == std::errc())
        return static_cast<float>(tiny);
    return negative ? -0.0f : 0.0f;
}

}  // namespace

// One pass over a text. With a document it builds the tree; without one it
// only checks, keeping nothing but the stack of open containers.
class JsonParser {
public:
    // The parser keeps pointers into the text and does not copy it, so the text must outlive the
    // parser. A null document selects checking only.
    JsonParser(const wchar_t* text, size_t length, JsonDocument* document)
        : m_Text(text), m_End(text + length), m_At(text), m_Document(document)
    {
    }

    bool Run();

private:
    // One open container. The count is kept while only checking too, because Run needs it to know
    // whether a comma is due.
    struct Frame {
        uint32_t node;         // the container's node (building only)
        uint32_t firstPending; // its entries' start in m_Pending
        uint32_t count;
        bool object;
    };

    // Logs the refusal with the position and reason; always false.
    bool Fail(const char* reason)
    {
        // The position logged is that of m_At, so callers that have read ahead step back to the
        // faulty token first.
        QX_LOG(g_JsonWarn) << "JSON text refused at character " << (m_At - m_Text) << " of " << (m_End - m_Text)
                           << ": " << reason << "\n";
        return false;
    }

    bool SkipIgnored();
    bool ReadString(qx::String& out);
    bool ReadNumber(uint32_t node);
    bool ReadLiteral(const wchar_t* word, size_t length);
    bool ReadValue(uint32_t name);
    bool Open(bool object, uint32_t name);
    void Close();
    uint32_t NewNode(JsonKind kind, uint32_t name);
    // The index of a member name in the document's table (building only).
    uint32_t InternName(const qx::String& name);

    const wchar_t* m_Text;
    const wchar_t* m_End;
    const wchar_t* m_At;
    JsonDocument* m_Document;
    std::vector<Frame> m_Stack;
    // Entries of the open containers, innermost last (building only).
    std::vector<uint32_t> m_Pending;
    // Member names and strings while only checking.
    qx::String m_Scratch;
    // A number's literal narrowed for its conversion.
    std::string m_Narrow;
    // The document's member names by text: an answer repeats a few names
    // in every row, and each is kept once.
    std::unordered_map<qx::String, uint32_t, qx::StringHash> m_NameIndices;
};

// Skips white space and comments in any mix and fails only on a malformed comment. Reaching the
// end of the text counts as success, so callers must compare m_At with m_End before they read on.
bool JsonParser::SkipIgnored()
{
    while (m_At != m_End) {
        const wchar_t c = *m_At;
        if (IsJsonSpace(c)) {
            ++m_At;
        } else if (c == L'#' || (c == L'/' && m_At + 1 != m_End && m_At[1] == L'/')) {
            // The line end is left for the next turn, which skips it as white space; a comment
            // that runs to the end of the text needs none.
            while (m_At != m_End && *m_At != L'\n' && *m_At != L'\r')
                ++m_At;
        } else if (c == L'/' && m_At + 1 != m_End && m_At[1] == L'*') {
            const wchar_t* start = m_At;
            // Stepping past both opening characters keeps the opening star from also counting as
            // the first half of the closing pair.
            m_At += 2;
            while (m_At != m_End && !(*m_At == L'*' && m_At + 1 != m_End && m_At[1] == L'/'))
                ++m_At;
            if (m_At == m_End) {
                // Back to the opening, so the log shows where the comment began and not the end of
                // the text.
                m_At = start;
                return Fail("a comment is never closed");
            }
            m_At += 2;
        } else if (c == L'/') {
            return Fail("a slash outside a string starts no comment");
        } else {
            break;
        }
    }
    return true;
}

// Decodes the string into out and leaves m_At just after the closing quote. After a failure out
// may hold part of the text, so it must not be used.
bool JsonParser::ReadString(qx::String& out)
{
    // At the opening quote.
    ++m_At;
    out.clear();
    while (true) {
        if (m_At == m_End)
            return Fail("a string is never closed");
        const wchar_t c = *m_At;
        if (c == L'"') {
            ++m_At;
            return true;
        }
        // Where wchar_t is signed, the cast turns a negative character into a huge number: it is
        // not refused here but becomes the replacement character below.
        if (static_cast<uint32_t>(c) < 0x20)
            return Fail("a control character inside a string");
        if (c != L'\\') {
            // A run of plain characters goes in at once.
            const wchar_t* run = m_At;
            // The run also stops at a control character, which the next turn of the outer loop
            // refuses.
            while (m_At != m_End && *m_At != L'"' && *m_At != L'\\' && static_cast<uint32_t>(*m_At) >= 0x20 &&
                   (static_cast<uint32_t>(*m_At) < 0xD800 ||
                    (static_cast<uint32_t>(*m_At) > 0xDFFF && static_cast<uint32_t>(*m_At) <= 0x10FFFF)))
                ++m_At;
            // An empty run means the current character is itself outside the accepted ranges; it
            // is replaced and stepped over, or the loop would stand still.
            if (m_At != run) {
                out.append(run, static_cast<size_t>(m_At - run));
                continue;
            }
            // A surrogate or no character at all, as a wide text may hold.
            out.push_back(kJsonReplacement);
            ++m_At;
            continue;
        }
        // A backslash as the last character is caught before the one after it is read.
        if (m_At + 1 == m_End)
            return Fail("a string is never closed");
        const wchar_t e = m_At[1];
        // Both characters of the escape are consumed here, so the failing cases step back by 2 to
        // log the position of the backslash.
        m_At += 2;
        switch (e) {
        case L'"': out.push_back(L'"'); break;
        case L'\\': out.push_back(L'\\'); break;
        case L'/': out.push_back(L'/'); break;
        case L'b': out.push_back(L'\b'); break;
        case L'f': out.push_back(L'\f'); break;
        case L'n': out.push_back(L'\n'); break;
        case L'r': out.push_back(L'\r'); break;
        case L't': out.push_back(L'\t'); break;
        case L'u': {
            auto readHex = [this](const wchar_t* at, uint32_t& unit) {
                if (m_End - at < 4)
                    return false;
                unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = JsonHexValue(at[i]);
                    if (digit < 0)
                        return false;
                    // For the digits 00e9 the unit grows 0, 0, 14 and then 14 * 16 + 9 = 233.
                    unit = unit * 16 + static_cast<uint32_t>(digit);
                }
                return true;
            };
            uint32_t unit = 0;
            if (!readHex(m_At, unit)) {
                m_At -= 2;
                return Fail("a \\u escape without four hexadecimal digits");
            }
            m_At += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                uint32_t low = 0;
                // A low half needs six more characters: backslash, u and four digits. If the next
                // escape is no low surrogate it is left unread, and the outer loop decodes it on
                // its own.
                if (m_End - m_At >= 6 && m_At[0] == L'\\' && m_At[1] == L'u' && readHex(m_At + 2, low) &&
                    low >= 0xDC00 && low <= 0xDFFF) {
                    m_At += 6;
                    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
                    // pair becomes a single character, which needs a wchar_t wider than 16 bits.
                    out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                } else {
                    // A high surrogate with no low one after it.
                    out.push_back(kJsonReplacement);
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                out.push_back(kJsonReplacement);
            } else {
                out.push_back(static_cast<wchar_t>(unit));
            }
            break;
        }
        default:
            m_At -= 2;
            return Fail("an unknown escape inside a string");
        }
    }
}

// Walks the literal by the grammar before converting it, because from_chars alone would take forms
// that JSON forbids, such as ".5".
bool JsonParser::ReadNumber(uint32_t node)
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    const wchar_t* start = m_At;
    if (m_At != m_End && *m_At == L'-')
        ++m_At;
    if (m_At == m_End || !JsonIsDigit(*m_At))
        return Fail("a number without digits");
    // A leading zero ends the integer part: in [012] the number read is 0, and Run then refuses
    // the 1 because no comma precedes it.
    if (*m_At == L'0') {
        ++m_At;
    } else {
        while (m_At != m_End && JsonIsDigit(*m_At))
            ++m_At;
    }
    if (m_At != m_End && *m_At == L'.') {
        ++m_At;
        if (m_At == m_End || !JsonIsDigit(*m_At))
            return Fail("a number without digits after its point");
        while (m_At != m_End && JsonIsDigit(*m_At))
            ++m_At;
    }
    if (m_At != m_End && (*m_At == L'e' || *m_At == L'E')) {
        ++m_At;
        if (m_At != m_End && (*m_At == L'+' || *m_At == L'-'))
            ++m_At;
        if (m_At == m_End || !JsonIsDigit(*m_At))
            return Fail("a number without digits in its exponent");
        while (m_At != m_End && JsonIsDigit(*m_At))
            ++m_At;
    }
    // While only checking, the grammar is all that counts, and node is just the 0 that NewNode
    // returns without a document.
    if (!m_Document)
        return true;
    const size_t length = static_cast<size_t>(m_At - start);
    JsonNode& number = m_Document->m_Nodes[node];
    number.m_Text.assign(start, length);
    // The literal is ASCII; narrowed for the conversion.
    m_Narrow.resize(length);
    for (size_t i = 0; i < length; ++i)
        m_Narrow[i] = static_cast<char>(start[i]);
    number.m_Number = JsonNumberValue(m_Narrow.data(), m_Narrow.data() + length);
    return true;
}

bool JsonParser::ReadLiteral(const wchar_t* word, size_t length)
{
    // The remaining length is tested first, so wmemcmp does not read past the end. What follows
    // the word is not looked at here: in [truex] Run refuses the x for want of a comma.
    if (static_cast<size_t>(m_End - m_At) < length || std::wmemcmp(m_At, word, length) != 0)
        return Fail("a value that is no string, number, literal, object or array");
    m_At += length;
    return true;
}

// Gives equal names one index: a, b, a yield 1, 2, 1. Index 0 is the empty name, which the
// document's table holds from the start, so it never enters the map.
uint32_t JsonParser::InternName(const qx::String& name)
{
    if (name.empty())
        return 0;
    const auto found = m_NameIndices.find(name);
    if (found != m_NameIndices.end())
        return found->second;
    const uint32_t index = static_cast<uint32_t>(m_Document->m_Names.size());
    m_Document->m_Names.push_back(name);
    m_NameIndices.emplace(name, index);
    return index;
}

// Returns an index and not a pointer, since a growing m_Nodes may move its nodes. The root is the
// one node made while the stack is empty, so it alone gets no entry in m_Pending.
uint32_t JsonParser::NewNode(JsonKind kind, uint32_t name)
{
    if (!m_Document)
        return 0;
    const uint32_t index = static_cast<uint32_t>(m_Document->m_Nodes.size());
    m_Document->m_Nodes.emplace_back();
    JsonNode& node = m_Document->m_Nodes.back();
    node.m_Document = m_Document;
    node.m_Kind = kind;
    node.m_NameIndex = name;
    if (!m_Stack.empty())
        m_Pending.push_back(index);
    return index;
}

bool JsonParser::Open(bool object, uint32_t name)
{
    if (m_Stack.size() >= JsonReader::kMaxDepth)
        return Fail("containers nested deeper than the reader allows");
    // The node is made while its parent is still on top, so that it is listed among the parent's
    // entries. The frame pushed afterwards then starts its own entries just behind that one.
    const uint32_t node = NewNode(object ? JsonKind::Object : JsonKind::Array, name);
    if (!m_Stack.empty())
        ++m_Stack.back().count;
    m_Stack.push_back(Frame{node, static_cast<uint32_t>(m_Pending.size()), 0, object});
    ++m_At;
    return true;
}

// Inner containers have already moved their entries out, so m_Pending from firstPending on holds
// exactly this container's direct entries. In [1,[2,3],4] the nodes are numbered 0 to 5 in text
// order: the inner array stores 3, 4 first, and the root then adds 1, 2, 5, with m_First 2 and
// m_Count 3.
void JsonParser::Close()
{
    const Frame frame = m_Stack.back();
    m_Stack.pop_back();
    ++m_At;
    if (!m_Document)
        return;
    JsonNode& node = m_Document->m_Nodes[frame.node];
    node.m_First = static_cast<uint32_t>(m_Document->m_Children.size());
    node.m_Count = frame.count;
    m_Document->m_Children.insert(m_Document->m_Children.end(), m_Pending.begin() + frame.firstPending,
                                  m_Pending.end());
    m_Pending.resize(frame.firstPending);
}

// Reads a string, number or literal whole, but only the opening bracket of a container, whose
// entries are left to the loop in Run.
bool JsonParser::ReadValue(uint32_t name)
{
    if (m_At == m_End)
        return Fail("the text ends where a value belongs");
    const wchar_t c = *m_At;
    if (c == L'{' || c == L'[')
        return Open(c == L'{', name);
    // Open raises the parent's count for containers, so only the other kinds are counted here. The
    // stack cannot be empty, since Run opens the root before its first call.
    ++m_Stack.back().count;
    if (c == L'"') {
        if (!m_Document)
            return ReadString(m_Scratch);
        // The node is made before its text is read, and swapped in only once the whole string has
        // been accepted.
        const uint32_t node = NewNode(JsonKind::String, name);
        qx::String text;
        if (!ReadString(text))
            return false;
        m_Document->m_Nodes[node].m_Text.swap(text);
        return true;
    }
    if (c == L'-' || JsonIsDigit(c))
        return ReadNumber(NewNode(JsonKind::Number, name));
    struct Literal {
        const wchar_t* word;
        size_t length;
        JsonKind kind;
        bool value;
    };
    static const Literal kLiterals[] = {
        {L"true", 4, JsonKind::Boolean, true},
        {L"false", 5, JsonKind::Boolean, false},
        {L"null", 4, JsonKind::Null, false},
    };
    for (const Literal& literal : kLiterals) {
        // The three words begin with different letters, so once the first letter matches, a
        // failure in ReadLiteral is final.
        if (c != literal.word[0])
            continue;
        if (!ReadLiteral(literal.word, literal.length))
            return false;
        if (m_Document) {
            // Their texts are the document's constants (GetText).
            JsonNode& node = m_Document->m_Nodes[NewNode(literal.kind, name)];
            node.m_Boolean = literal.value;
        }
        return true;
    }
    return Fail("a value that is no string, number, literal, object or array");
}

// Accepts one object or array with nothing but white space and comments around it. Each turn of
// the loop either closes the innermost container or reads one entry into it. A false result can
// leave a partly built tree in the document, which the caller has to drop.
bool JsonParser::Run()
{
    uint32_t name = 0;
    if (!SkipIgnored())
        return false;
    if (m_At == m_End)
        return Fail("the text holds no object or array");
    if (*m_At != L'{' && *m_At != L'[')
        return Fail("the root is not an object or an array");
    // The depth test cannot refuse the root while the stack is empty, provided kMaxDepth is above
    // 0, so the result is not looked at.
    Open(*m_At == L'{', name);
    while (!m_Stack.empty()) {
        if (!SkipIgnored())
            return false;
        if (m_At == m_End)
            return Fail("the text ends inside a container");
        // This reference points into m_Stack. ReadValue may push a frame and move the stack's
        // storage, so top must not be used after that call.
        Frame& top = m_Stack.back();
        const wchar_t close = top.object ? L'}' : L']';
        if (*m_At == close) {
            Close();
            continue;
        }
        // A comma is due before each entry but the first. The closing bracket is tested only ahead
        // of the comma, so in [1,] the bracket reaches ReadValue and is refused there.
        if (top.count > 0) {
            if (*m_At != L',')
                return Fail(top.object ? "members not separated by a comma" : "elements not separated by a comma");
            ++m_At;
            if (!SkipIgnored())
                return false;
            if (m_At == m_End)
                return Fail("the text ends inside a container");
        }
        if (top.object) {
            if (*m_At != L'"')
                return Fail("a member without a quoted name");
            if (!ReadString(m_Scratch))
                return false;
            if (m_Document)
                name = InternName(m_Scratch);
            if (!SkipIgnored())
                return false;
            if (m_At == m_End || *m_At != L':')
                return Fail("a member name without a colon");
            ++m_At;
            if (!SkipIgnored())
                return false;
        }
        if (!ReadValue(name))
            return false;
        // Without the reset, the element in {"a":[1]} would take over the name of the array that
        // holds it.
        name = 0;
    }
    if (!SkipIgnored())
        return false;
    if (m_At != m_End)
        return Fail("text after the root's closing bracket");
    return true;
}

// Widens each byte to the character of the same number, as Latin-1 does, and stops at the first
// zero byte. UTF-8 is not decoded: the bytes C3 A9 become two characters.
qx::String JsonReader::TextFromBytes(const uint8_t* data, size_t size)
{
    qx::String text;
    if (!data)
        return text;
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    text.resize(length);
    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<wchar_t>(data[i]);
    return text;
}

bool JsonReader::Check(const qx::String& text)
{
    return Check(text.data(), text.size());
}

bool JsonReader::Check(const wchar_t* text, size_t length)
{
    // A null text is refused only with a length above 0. An empty text passes both tests, and Run
    // then refuses it because it holds no root.
    QX_FAIL_COND_V(!text && length > 0, g_JsonWarn, false);
    QX_FAIL_COND_V(length > kMaxTextLength, g_JsonWarn, false, length << " characters");
    JsonParser parser(text, length, nullptr);
    return parser.Run();
}

SafeReferenceCountedPointer<JsonDocument> JsonReader::Parse(const qx::String& text)
{
    return Parse(text.data(), text.size());
}

SafeReferenceCountedPointer<JsonDocument> JsonReader::Parse(const wchar_t* text, size_t length)
{
    QX_FAIL_COND_V(!text && length > 0, g_JsonWarn, nullptr);
    QX_FAIL_COND_V(length > kMaxTextLength, g_JsonWarn, nullptr, length << " characters");
    SafeReferenceCountedPointer<JsonDocument> document(new JsonDocument);
    // About one node for every dozen characters of an answer.
    document->m_Nodes.reserve(length / 12 + 1);
    // The parser holds only a raw pointer to the document, so the counted pointer above must stay
    // alive until Run has returned.
    JsonParser parser(text, length, document.get());
    // A refused text yields null, so a caller never sees a partial tree.
    if (!parser.Run())
        return nullptr;
    return document;
}

}  // namespace midp
