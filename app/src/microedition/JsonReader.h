#pragma once
// The JSON reader (RFC 8259) of the friends-comparison queries, over the
// engine's wide strings.
//
// Beyond the RFC it reads comments the way the service's answers may carry
// them: outside strings, "#" or "//" runs to the end of the line and "/*"
// to the next "*/"; they count as white space. A text passes the check
// when what remains is exactly one object or one array with nothing after
// its closing bracket: a bare string, number, boolean or null at the root
// fails, as does anything after the root.
//
// Values: strings with their escapes decoded (a "\u" surrogate pair is
// joined into one character, a lone surrogate becomes U+FFFD); numbers in
// single precision, each keeping its literal as written as the node's text;
// members of an object in text order, a repeated name included.
//
// Safety limits of ours, each refused with a log line: containers nested
// deeper than kMaxDepth (the reader keeps its own stack, so depth never
// reaches the thread's) and texts longer than kMaxTextLength characters
// (the largest answer the web queries take). The log names the position
// and the reason, never the text, which may carry a session.
//
// Thread: any; the reader keeps no state between calls.

#include <cstddef>
#include <cstdint>

#include "microedition/JsonDocument.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "qx/QXString.h"

namespace midp {

class JsonReader {
public:
    static constexpr size_t kMaxDepth = 128;
    static constexpr size_t kMaxTextLength = 4u << 20;

    // The text of an answer's body as the comparison queries read it: each
    // byte one character of the same value (no UTF-8 decoding), up to the
    // first zero byte if the body holds one.
    static qx::String TextFromBytes(const uint8_t* data, size_t size);

    // Whether the text is one well-formed object or array (as above).
    static bool Check(const qx::String& text);
    static bool Check(const wchar_t* text, size_t length);

    // The tree of a text that passes the check; null (with a log line) for
    // any other text.
    static SafeReferenceCountedPointer<JsonDocument> Parse(const qx::String& text);
    static SafeReferenceCountedPointer<JsonDocument> Parse(const wchar_t* text, size_t length);
};

}  // namespace midp
