#include "microedition/XMLDocument.h"

namespace midp {

XMLDocument::XMLDocument(const void* data, size_t size) : m_Valid(false)
{
    // The result is the valid flag, which the events have set.
    Parse(data, size);
}

XMLDocument::~XMLDocument() {}

void XMLDocument::OnDocumentStarted() {}

void XMLDocument::OnElementStarted(const SafeReferenceCountedPointer<String>& name, const AttributeMap& attributes)
{
    SafeReferenceCountedPointer<XMLElement> element(new XMLElement(name, attributes));
    if (m_ElementStack.empty())
        m_Root = element;
    else
        m_ElementStack.back()->AddChild(element);
    m_ElementStack.push_back(element.get());
}

void XMLDocument::OnElementEnded(const SafeReferenceCountedPointer<String>&)
{
    // The parser has matched the names already.
    if (!m_ElementStack.empty())
        m_ElementStack.pop_back();
}

void XMLDocument::OnCharactersFound(const SafeReferenceCountedPointer<String>& text)
{
    if (!m_ElementStack.empty())
        m_ElementStack.back()->AppendText(text);
}

void XMLDocument::OnError()
{
    m_Valid = false;
    m_ElementStack.clear();
    m_Root.reset();
}

void XMLDocument::OnDocumentEnded()
{
    m_Valid = true;
}

}  // namespace midp
