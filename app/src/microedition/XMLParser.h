#pragma once
// The bridge to the event-driven XML parser (libxml2's SAX interface). A
// subclass receives the document's events in order, on the calling thread,
// during Parse.
//
// The parser is set up for answers from a web service, which are never
// trusted:
// - names arrive as written, prefixes kept (no namespace processing);
// - a document type declaration of any kind stops the parse as an error,
//   so no entity is ever declared, expanded or fetched, and no DTD is read;
// - no network access, and none of the options that lift the parser's own
//   limits (its nesting limit of 256 stays);
// - inputs larger than kMaxDocumentBytes (the web queries' body cap) are
//   refused before parsing.
// A parse succeeds only when the parser returned success, no error came and
// the document ended; then, and only then, OnDocumentEnded is called.
// Otherwise OnError is called once, and no event follows it.
//
// Thread: any one at a time; the library is set up once by
// InitializeLibrary on the main thread at start-up.

#include <cstddef>
#include <cstdint>

#include "microedition/ReferenceCounted.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"
#include "microedition/StringRefLessThan.h"

namespace midp {

class XMLParser : public ReferenceCounted {
public:
    static constexpr size_t kMaxDocumentBytes = 4u << 20;

    using AttributeMap = StringMap;

    ~XMLParser() override;

    // Sets up the XML library once (later calls do nothing). Call on the
    // main thread before any query thread parses.
    static void InitializeLibrary();

    virtual void OnDocumentStarted() = 0;
    virtual void OnElementStarted(const SafeReferenceCountedPointer<String>& name, const AttributeMap& attributes) = 0;
    virtual void OnElementEnded(const SafeReferenceCountedPointer<String>& name) = 0;
    virtual void OnCharactersFound(const SafeReferenceCountedPointer<String>& text) = 0;
    virtual void OnError() = 0;
    virtual void OnDocumentEnded() = 0;

    // Runs the parser over the bytes (not copied, read during the call
    // only) and returns whether the document was read whole without error.
    bool Parse(const void* data, size_t size);

    // The entry points of the parser's callbacks, with the library's UTF-8
    // text: each makes toolkit values and calls the matching operation.
    // `attributes` is the library's list of name and value pairs, ended by
    // a null name.
    void DidStartDocument();
    void DidStartElement(const char* name, const char* const* attributes);
    void DidEndElement(const char* name);
    void DidFindCharacters(const char* text, int length);
    void DidFailWithError();
    void DidEndDocument();

protected:
    XMLParser() = default;

private:
    friend struct XMLParserDelegate;

    // UTF-8 from the library as a toolkit string.
    static SafeReferenceCountedPointer<String> InternalMakeString(const char* utf8, size_t size);
    // An attribute value as the library hands it, decoded (see the source).
    static SafeReferenceCountedPointer<String> InternalAttributeValue(const char* value);
};

}  // namespace midp
