#pragma once
// A read-only XML document built in one go from the parser's events: the
// constructor parses the bytes at once (they are not copied and need to
// stay valid during the constructor only). The document is valid only when
// the parser read it whole without an error; an empty, truncated,
// malformed or refused input (any document type declaration, more than
// XMLParser::kMaxDocumentBytes) leaves it invalid with no root, even when
// elements had been built before the error.
//
// Thread: built and read by one thread at a time (the query's thread, then
// its owner once the query's result is final).

#include <cstddef>
#include <vector>

#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/XMLElement.h"
#include "microedition/XMLParser.h"

namespace midp {

class XMLDocument : public XMLParser {
public:
    XMLDocument(const void* data, size_t size);
    ~XMLDocument() override;

    bool IsValidXml() const { return m_Valid; }
    const SafeReferenceCountedPointer<XMLElement>& GetRootElement() const { return m_Root; }

    void OnDocumentStarted() override;
    void OnElementStarted(const SafeReferenceCountedPointer<String>& name, const AttributeMap& attributes) override;
    void OnElementEnded(const SafeReferenceCountedPointer<String>& name) override;
    void OnCharactersFound(const SafeReferenceCountedPointer<String>& text) override;
    void OnError() override;
    void OnDocumentEnded() override;

private:
    bool m_Valid;
    SafeReferenceCountedPointer<XMLElement> m_Root;
    // The open elements, innermost last; each is held by the root or a parent.
    std::vector<XMLElement*> m_ElementStack;
};

}  // namespace midp
