#include "microedition/XMLParser.h"

#include <libxml/parser.h>
#include <libxml/dict.h>
#include <libxml/globals.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace midp {

namespace {

qx::log::LogBuffer g_XmlWarn("Web/XMLParser/warn", &qx::log::warn, true, false);

}  // namespace

// What the library's callbacks report to: the parser object, what the
// parse has seen so far, and the parse's names as toolkit strings. The
// library hands every element and attribute name out of its dictionary, one
// pointer for each distinct name during a parse, so each name is made once.
struct XMLParserDelegate {
    XMLParser* m_ParserObject = nullptr;
    xmlParserCtxtPtr m_Context = nullptr;
    // The first error was reported; nothing is passed on after it.
    bool m_Failed = false;
    bool m_SawDocumentType = false;
    bool m_Ended = false;
    std::unordered_map<const xmlChar*, SafeReferenceCountedPointer<String>> m_Names;

    SafeReferenceCountedPointer<String> Name(const xmlChar* name)
    {
        // A name from elsewhere than the dictionary is made afresh.
        if (!name || !m_Context || !m_Context->dict || xmlDictOwns(m_Context->dict, name) != 1)
            return XMLParser::InternalMakeString(reinterpret_cast<const char*>(name ? name : BAD_CAST ""),
                                                 name ? std::strlen(reinterpret_cast<const char*>(name)) : 0);
        SafeReferenceCountedPointer<String>& made = m_Names[name];
        if (!made)
            made = XMLParser::InternalMakeString(reinterpret_cast<const char*>(name),
                                                 name ? std::strlen(reinterpret_cast<const char*>(name)) : 0);
        return made;
    }

    void StartElement(const xmlChar* name, const xmlChar* const* attributes)
    {
        XMLParser::AttributeMap map;
        if (attributes) {
            for (const xmlChar* const* pair = attributes; pair[0]; pair += 2)
                map[Name(pair[0])] = XMLParser::InternalAttributeValue(reinterpret_cast<const char*>(pair[1]));
        }
        m_ParserObject->OnElementStarted(Name(name), map);
    }
};

namespace {

XMLParserDelegate& XmlDelegateOf(void* context)
{
    return *static_cast<XMLParserDelegate*>(context);
}

// Reports the first error and stops the library, which may otherwise go
// on reporting events after a recoverable error.
void XmlFail(XMLParserDelegate& delegate)
{
    if (delegate.m_Failed)
        return;
    delegate.m_Failed = true;
    xmlStopParser(delegate.m_Context);
    delegate.m_ParserObject->DidFailWithError();
}

void XmlStartDocument(void* context)
{
    XMLParserDelegate& delegate = XmlDelegateOf(context);
    if (!delegate.m_Failed)
        delegate.m_ParserObject->DidStartDocument();
}

void XmlEndDocument(void* context)
{
    // Passed on once the parse has returned and its result is known: the
    // library may report the end after an error.
    XmlDelegateOf(context).m_Ended = true;
}

void XmlStartElement(void* context, const xmlChar* name, const xmlChar** attributes)
{
    XMLParserDelegate& delegate = XmlDelegateOf(context);
    if (!delegate.m_Failed)
        delegate.StartElement(name, attributes);
}

void XmlEndElement(void* context, const xmlChar* name)
{
    XMLParserDelegate& delegate = XmlDelegateOf(context);
    if (!delegate.m_Failed)
        delegate.m_ParserObject->OnElementEnded(delegate.Name(name));
}

// Text and CDATA sections alike: both are the element's character data.
void XmlCharacters(void* context, const xmlChar* text, int length)
{
    XMLParserDelegate& delegate = XmlDelegateOf(context);
    if (!delegate.m_Failed)
        delegate.m_ParserObject->DidFindCharacters(reinterpret_cast<const char*>(text), length);
}

// Any document type declaration ends the parse: without one no entity can
// be declared, so none is expanded (no "billion laughs") and none names a
// file or an address to read.
void XmlInternalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    XMLParserDelegate& delegate = XmlDelegateOf(context);
    delegate.m_SawDocumentType = true;
    XmlFail(delegate);
}

// The library's messages may quote the document; only its error code and
// line are logged, once the parse has returned.
void XmlError(void* context, const char*, ...)
{
    XmlFail(XmlDelegateOf(context));
}

void XmlWarning(void*, const char*, ...) {}

// The library's own printer for what it cannot tie to a parse (a failed
// conversion of the input's encoding, with bytes of the input in it): the
// parse's result says enough, and nothing of a body reaches the log.
void XmlGenericSilence(void*, const char*, ...) {}

// Puts the thread's printer of library messages back when the parse ends
// (the printer is one per thread).
class XmlGenericErrorsSilenced {
public:
    XmlGenericErrorsSilenced() : m_Handler(xmlGenericError), m_Context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, XmlGenericSilence);
    }
    ~XmlGenericErrorsSilenced() { xmlSetGenericErrorFunc(m_Context, m_Handler); }
    XmlGenericErrorsSilenced(const XmlGenericErrorsSilenced&) = delete;
    XmlGenericErrorsSilenced& operator=(const XmlGenericErrorsSilenced&) = delete;

private:
    xmlGenericErrorFunc m_Handler;
    void* m_Context;
};

// Entities are never resolved: with no declaration allowed, a reference
// other than the five predefined ones is an error of the library's own.
xmlParserInputPtr XmlRefuseExternalEntity(void* context, const xmlChar*, const xmlChar*)
{
    XmlFail(XmlDelegateOf(context));
    return nullptr;
}

xmlSAXHandler MakeXmlHandler()
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.internalSubset = XmlInternalSubset;
    handler.resolveEntity = XmlRefuseExternalEntity;
    handler.startDocument = XmlStartDocument;
    handler.endDocument = XmlEndDocument;
    // The first interface's element callbacks: qualified names as written,
    // attributes as name and value pairs, no namespace processing.
    handler.startElement = XmlStartElement;
    handler.endElement = XmlEndElement;
    handler.characters = XmlCharacters;
    handler.ignorableWhitespace = XmlCharacters;
    handler.cdataBlock = XmlCharacters;
    handler.warning = XmlWarning;
    handler.error = XmlError;
    handler.fatalError = XmlError;
    // Not the second interface's magic number: the library keeps to the
    // callbacks above.
    handler.initialized = 1;
    return handler;
}

std::once_flag g_LibraryOnce;

}  // namespace

XMLParser::~XMLParser() {}

// The library's text is well-formed UTF-8 (it refuses any other): made
// into UTF-16 units directly. Anything malformed still becomes U+FFFD.
SafeReferenceCountedPointer<String> XMLParser::InternalMakeString(const char* utf8, size_t size)
{
    std::u16string units;
    units.reserve(size);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + size;
    while (p != end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            units.push_back(static_cast<char16_t>(b));
            ++p;
            continue;
        }
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || end - p <= extra || b > 0xF4) {
            // Not the library's output: left to the general decoder.
            return String::FromUTF8(utf8, size);
        }
        uint32_t code = b & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return String::FromUTF8(utf8, size);
            code = (code << 6) | (p[i] & 0x3F);
        }
        p += extra + 1;
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return String::FromUTF8(utf8, size);
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return SafeReferenceCountedPointer<String>(new String(std::move(units)));
}

// An attribute value as the library hands it to the first interface's
// callbacks without entity substitution: every "&" of the value (written
// "&amp;", "&#38;" or "&#x26;") comes as the text "&#38;", left for a tree
// builder to read again. No other "&" can reach a value here (any other
// reference needs a declaration, and those are refused), so turning each
// "&#38;" back into "&" gives the value exactly.
SafeReferenceCountedPointer<String> XMLParser::InternalAttributeValue(const char* value)
{
    if (!value)
        return InternalMakeString("", 0);
    const size_t length = std::strlen(value);
    if (!std::memchr(value, '&', length))
        return InternalMakeString(value, length);
    std::string decoded;
    decoded.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        decoded.push_back(value[i]);
        if (value[i] == '&' && std::strncmp(value + i, "&#38;", 5) == 0)
            i += 4;
    }
    return InternalMakeString(decoded.data(), decoded.size());
}


void XMLParser::InitializeLibrary()
{
    std::call_once(g_LibraryOnce, [] { xmlInitParser(); });
}

bool XMLParser::Parse(const void* data, size_t size)
{
    QX_FAIL_COND_V(!data && size > 0, g_XmlWarn, false);
    XMLParserDelegate delegate;
    delegate.m_ParserObject = this;
    if (size == 0) {
        // The library fails an empty input without an error callback.
        QX_LOG(g_XmlWarn) << "XML document refused: empty\n";
        DidFailWithError();
        return false;
    }
    if (size > kMaxDocumentBytes) {
        QX_LOG(g_XmlWarn) << "XML document refused: " << size << " bytes, more than " << kMaxDocumentBytes << "\n";
        DidFailWithError();
        return false;
    }
    InitializeLibrary();
    const XmlGenericErrorsSilenced silenced;
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(static_cast<const char*>(data), static_cast<int>(size));
    if (!context) {
        QX_LOG(g_XmlWarn) << "XML document refused: no parser context\n";
        DidFailWithError();
        return false;
    }
    // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE. The
    // fields they set are set again by hand, so that none of the library's
    // process-wide defaults (which other code could change) reaches here.
    xmlCtxtUseOptions(context, XML_PARSE_NONET);
    context->replaceEntities = 0;
    context->loadsubset = 0;
    context->validate = 0;
    context->pedantic = 0;
    // The options are set first: they may change the handler, which is
    // then replaced whole.
    const xmlSAXHandler handler = MakeXmlHandler();
    std::memcpy(context->sax, &handler, sizeof handler);
    context->userData = &delegate;
    delegate.m_Context = context;

    const int result = xmlParseDocument(context);
    const bool wellFormed = context->wellFormed != 0;
    const bool whole = result == 0 && wellFormed && !delegate.m_Failed && delegate.m_Ended;
    if (!whole) {
        const xmlError* error = xmlCtxtGetLastError(context);
        QX_LOG(g_XmlWarn) << "XML document refused: "
                          << (delegate.m_SawDocumentType ? "it declares a document type" : "not well-formed")
                          << ", library error " << (error ? error->code : 0) << " at line "
                          << (error ? error->line : 0) << "\n";
        if (!delegate.m_Failed) {
            delegate.m_Failed = true;
            DidFailWithError();
        }
    }
    xmlFreeParserCtxt(context);
    if (whole)
        DidEndDocument();
    return whole;
}

void XMLParser::DidStartDocument()
{
    OnDocumentStarted();
}

void XMLParser::DidStartElement(const char* name, const char* const* attributes)
{
    AttributeMap map;
    if (attributes) {
        for (const char* const* pair = attributes; pair[0]; pair += 2) {
            const char* value = pair[1] ? pair[1] : "";
            map[InternalMakeString(pair[0], std::strlen(pair[0]))] = InternalAttributeValue(value);
        }
    }
    OnElementStarted(InternalMakeString(name ? name : "", name ? std::strlen(name) : 0), map);
}

void XMLParser::DidEndElement(const char* name)
{
    OnElementEnded(InternalMakeString(name ? name : "", name ? std::strlen(name) : 0));
}

void XMLParser::DidFindCharacters(const char* text, int length)
{
    if (!text || length <= 0)
        return;
    OnCharactersFound(InternalMakeString(text, static_cast<size_t>(length)));
}

void XMLParser::DidFailWithError()
{
    OnError();
}

void XMLParser::DidEndDocument()
{
    OnDocumentEnded();
}

}  // namespace midp
