/*
 * Keeps key and value pairs as given and encodes them only when they are written out, so a
 * separator added here stays distinct from the same character inside a key or value. The number
 * overloads turn their value into text and go through the string overload.
 */
#include "microedition/HTTPQueryBuilder.h"

namespace midp {

HTTPQueryBuilder::HTTPQueryBuilder() : m_Equals(new String("=")), m_And(new String("&")) {}

void HTTPQueryBuilder::AddValue(const SafeReferenceCountedPointer<String>& key,
                                const SafeReferenceCountedPointer<String>& value)
{
    // AppendTo calls UrlEncode on both sides without a test, so a null is stored as an empty
    // string: key "a" with a null value goes out as "a=".
    m_Pairs.emplace_back(key ? key : SafeReferenceCountedPointer<String>(new String()),
                         value ? value : SafeReferenceCountedPointer<String>(new String()));
}

void HTTPQueryBuilder::AddValue(const SafeReferenceCountedPointer<String>& key, int value)
{
    AddValue(key, String::ValueOf(value));
}

void HTTPQueryBuilder::AddValue(const SafeReferenceCountedPointer<String>& key, long long value)
{
    AddValue(key, String::ValueOf(value));
}

void HTTPQueryBuilder::AppendTo(StringBuffer& buffer) const
{
    bool first = true;
    for (const auto& pair : m_Pairs) {
        if (!first)
            buffer.Append(m_And);
        first = false;
        buffer.Append(pair.first->UrlEncode());
        buffer.Append(m_Equals);
        buffer.Append(pair.second->UrlEncode());
    }
}

SafeReferenceCountedPointer<String> HTTPQueryBuilder::ToString() const
{
    StringBuffer buffer;
    AppendTo(buffer);
    return buffer.ToString();
}

}  // namespace midp
