/*
 * Writes JSON text straight to a stream as the calls come in, placing the commas itself. A stack
 * holds one flag for each open object or array, telling whether it already has an entry. Closing
 * the outermost one ends the line, so successive top-level objects stand one to a line. Callers
 * must match each begin with its own end and follow each key with one value, as neither is
 * checked.
 */
#include "JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace racerunner {

// Runs before each key and value. In {"a":1,"b":2} the key a finds the flag false and sets it, the
// 1 just clears m_AfterKey, and the key b finds the flag true and writes the comma.
void JsonWriter::InternalBeforeValue()
{
    if (m_AfterKey) {
        m_AfterKey = false;
        return;
    }
    if (!m_Open.empty()) {
        if (m_Open.back())
            m_Out << ',';
        m_Open.back() = true;
    }
}

void JsonWriter::BeginObject()
{
    InternalBeforeValue();
    m_Out << '{';
    // Pushed after the call above, so that the comma is decided by the enclosing container's flag
    // and not by the new one.
    m_Open.push_back(false);
}

void JsonWriter::EndObject()
{
    // An end with nothing open is ignored.
    if (m_Open.empty())
        return;
    m_Open.pop_back();
    m_Out << '}';
    if (m_Open.empty())
        m_Out << '\n';
}

void JsonWriter::BeginArray()
{
    InternalBeforeValue();
    m_Out << '[';
    m_Open.push_back(false);
}

void JsonWriter::EndArray()
{
    if (m_Open.empty())
        return;
    m_Open.pop_back();
    m_Out << ']';
    if (m_Open.empty())
        m_Out << '\n';
}

JsonWriter& JsonWriter::Key(const char* key)
{
    InternalBeforeValue();
    m_Out << '"' << Escape(key) << "\":";
    m_AfterKey = true;
    return *this;
}

void JsonWriter::String(const std::string& utf8)
{
    InternalBeforeValue();
    m_Out << '"' << Escape(utf8) << '"';
}

void JsonWriter::String(const qx::String& text)
{
    String(ToUTF8(text));
}

void JsonWriter::Int(int64_t value)
{
    InternalBeforeValue();
    m_Out << value;
}

void JsonWriter::Real(double value)
{
    InternalBeforeValue();
    // JSON has no form for NaN or the infinities.
    if (!std::isfinite(value)) {
        m_Out << "null";
        return;
    }
    // Enough digits that a real reads back as the same double.
    char text[32];
    // The longest such text, as in -1.2345678901234567e-308, has 24 characters and fits. A float
    // 0.8 widened to double comes out as 0.80000001192092896.
    std::snprintf(text, sizeof(text), "%.17g", value);
    m_Out << text;
}

void JsonWriter::Bool(bool value)
{
    InternalBeforeValue();
    m_Out << (value ? "true" : "false");
}

void JsonWriter::Null()
{
    InternalBeforeValue();
    m_Out << "null";
}

std::string JsonWriter::Escape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        // Bytes of multi-byte UTF-8 characters are negative where char is signed; taken as
        // unsigned they are 0x80 or more and pass through unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", u);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string JsonWriter::ToUTF8(const qx::String& text)
{
    std::string out;
    qx::WcharToUTF8(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

}  // namespace racerunner
