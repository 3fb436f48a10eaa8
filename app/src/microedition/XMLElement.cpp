#include "microedition/XMLElement.h"

#include <cstring>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace midp {

namespace {

qx::log::LogBuffer g_XmlElementWarn("Web/XMLElement/warn", &qx::log::warn, true, false);

const std::u16string& ElementTextOf(const SafeReferenceCountedPointer<String>& s)
{
    static const std::u16string kNone;
    return s ? s->GetText() : kNone;
}

bool ElementSameText(const SafeReferenceCountedPointer<String>& s, const char16_t* text, size_t length)
{
    const std::u16string& units = ElementTextOf(s);
    return units.size() == length && units.compare(0, length, text, length) == 0;
}

// A C-string name or path read as ASCII; a byte above 0x7F can match no
// name, so it becomes a unit no name holds alone.
std::u16string ElementAsciiUnits(const char* ascii)
{
    std::u16string units;
    if (!ascii)
        return units;
    const size_t length = std::strlen(ascii);
    units.resize(length);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(ascii[i]);
        units[i] = c < 0x80 ? static_cast<char16_t>(c) : char16_t(0xFFFF);
    }
    return units;
}

// The units of a held string, or null for none.
const std::u16string* ElementUnitsOf(const SafeReferenceCountedPointer<String>& text)
{
    return text ? &text->GetText() : nullptr;
}

// The units of a C string read as ASCII, kept in `storage`; null for none.
const std::u16string* ElementUnitsOf(const char* ascii, std::u16string& storage)
{
    if (!ascii)
        return nullptr;
    storage = ElementAsciiUnits(ascii);
    return &storage;
}

SafeReferenceCountedPointer<XMLElement> ElementHeld(const SafeReferenceCountedPointer<XMLElement>* child)
{
    return child ? *child : nullptr;
}

size_t ElementFindSlash(const char16_t* path, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (path[i] == u'/')
            return i;
    }
    return length;
}

}  // namespace

XMLElement::XMLElement(const SafeReferenceCountedPointer<String>& name, const AttributeMap& attributes)
    : m_Name(name), m_Attributes(attributes)
{
}

XMLElement::~XMLElement() {}

SafeReferenceCountedPointer<XMLElement> XMLElement::GetChild(unsigned index) const
{
    QX_FAIL_COND_V(index >= m_Children.size(), g_XmlElementWarn, nullptr,
                   "index " << index << " of " << m_Children.size());
    return m_Children[index];
}

void XMLElement::AddChild(const SafeReferenceCountedPointer<XMLElement>& child)
{
    QX_FAIL_COND(!child || child.get() == this, g_XmlElementWarn);
    m_Children.push_back(child);
}

void XMLElement::AppendText(const SafeReferenceCountedPointer<String>& text)
{
    if (!text || text->Length() == 0)
        return;
    // Most elements get their text in one piece: that string (immutable)
    // is the text itself; a second piece starts the buffer.
    if (m_TextPieces == 0) {
        m_Text = text;
    } else {
        if (m_TextPieces == 1)
            m_TextBuffer.Append(m_Text);
        m_TextBuffer.Append(text);
        m_Text.reset();
    }
    ++m_TextPieces;
}

const SafeReferenceCountedPointer<String>& XMLElement::GetText() const
{
    if (!m_Text)
        m_Text = m_TextBuffer.ToString();
    return m_Text;
}

SafeReferenceCountedPointer<String> XMLElement::InternalGetAttribute(const char16_t* name, size_t length) const
{
    for (const auto& attribute : m_Attributes) {
        if (ElementSameText(attribute.first, name, length))
            return attribute.second;
    }
    return nullptr;
}

SafeReferenceCountedPointer<String> XMLElement::GetAttribute(const SafeReferenceCountedPointer<String>& name) const
{
    const std::u16string* units = ElementUnitsOf(name);
    return units ? InternalGetAttribute(units->data(), units->size()) : nullptr;
}

SafeReferenceCountedPointer<String> XMLElement::GetAttribute(const char* name) const
{
    std::u16string storage;
    const std::u16string* units = ElementUnitsOf(name, storage);
    return units ? InternalGetAttribute(units->data(), units->size()) : nullptr;
}

bool XMLElement::HasAttribute(const char* name) const
{
    return static_cast<bool>(GetAttribute(name));
}

const SafeReferenceCountedPointer<XMLElement>* XMLElement::InternalGetFirstChild(const char16_t* name,
                                                                                 size_t length) const
{
    for (const auto& child : m_Children) {
        if (ElementSameText(child->m_Name, name, length))
            return &child;
    }
    return nullptr;
}

SafeReferenceCountedPointer<XMLElement> XMLElement::GetFirstChild(const SafeReferenceCountedPointer<String>& name) const
{
    const std::u16string* units = ElementUnitsOf(name);
    return ElementHeld(units ? InternalGetFirstChild(units->data(), units->size()) : nullptr);
}

SafeReferenceCountedPointer<XMLElement> XMLElement::GetFirstChild(const char* name) const
{
    std::u16string storage;
    const std::u16string* units = ElementUnitsOf(name, storage);
    return ElementHeld(units ? InternalGetFirstChild(units->data(), units->size()) : nullptr);
}

// A path without "/" is the first child of that name; otherwise the first
// child named by the part before the first "/" continues with the rest,
// and a missing one ends the search.
const SafeReferenceCountedPointer<XMLElement>* XMLElement::InternalFindChild(const char16_t* path,
                                                                             size_t length) const
{
    const XMLElement* element = this;
    while (true) {
        const size_t slash = ElementFindSlash(path, length);
        const SafeReferenceCountedPointer<XMLElement>* child = element->InternalGetFirstChild(path, slash);
        if (!child || slash == length)
            return child;
        element = child->get();
        path += slash + 1;
        length -= slash + 1;
    }
}

SafeReferenceCountedPointer<XMLElement> XMLElement::FindChild(const SafeReferenceCountedPointer<String>& path) const
{
    const std::u16string* units = ElementUnitsOf(path);
    return ElementHeld(units ? InternalFindChild(units->data(), units->size()) : nullptr);
}

SafeReferenceCountedPointer<XMLElement> XMLElement::FindChild(const char* path) const
{
    std::u16string storage;
    const std::u16string* units = ElementUnitsOf(path, storage);
    return ElementHeld(units ? InternalFindChild(units->data(), units->size()) : nullptr);
}

SafeReferenceCountedPointer<String> XMLElement::InternalFindValue(const char16_t* path, size_t length) const
{
    const XMLElement* element = this;
    while (true) {
        if (length == 0)
            return element->GetText();
        if (path[0] == u'@')
            return element->InternalGetAttribute(path + 1, length - 1);
        const size_t slash = ElementFindSlash(path, length);
        const SafeReferenceCountedPointer<XMLElement>* child = element->InternalGetFirstChild(path, slash);
        if (!child)
            return nullptr;
        element = child->get();
        if (slash == length)
            return element->GetText();
        path += slash + 1;
        length -= slash + 1;
    }
}

SafeReferenceCountedPointer<String> XMLElement::FindValue(const SafeReferenceCountedPointer<String>& path) const
{
    if (!path)
        return GetText();
    const std::u16string& units = path->GetText();
    return InternalFindValue(units.data(), units.size());
}

bool XMLElement::FindValue(const char* path, SafeReferenceCountedPointer<String>& out) const
{
    const std::u16string units = ElementAsciiUnits(path);
    out = InternalFindValue(units.data(), units.size());
    return static_cast<bool>(out);
}

bool XMLElement::FindValue(const char* path, int& out) const
{
    SafeReferenceCountedPointer<String> value;
    return FindValue(path, value) && value->ToInt32(out);
}

bool XMLElement::FindValue(const char* path, long long& out) const
{
    SafeReferenceCountedPointer<String> value;
    return FindValue(path, value) && value->ToInt64(out);
}

}  // namespace midp
