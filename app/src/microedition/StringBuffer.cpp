#include "microedition/StringBuffer.h"

namespace midp {

void StringBuffer::Append(const SafeReferenceCountedPointer<String>& text)
{
    if (text)
        m_Text += text->GetText();
}

void StringBuffer::Append(String* text)
{
    const SafeReferenceCountedPointer<String> hold(text);
    Append(hold);
}

void StringBuffer::Append(const char* ascii)
{
    if (ascii == nullptr)
        return;
    const SafeReferenceCountedPointer<String> text(new String(ascii));
    Append(text);
}

SafeReferenceCountedPointer<String> StringBuffer::ToString() const
{
    return SafeReferenceCountedPointer<String>(new String(m_Text));
}

}  // namespace midp
