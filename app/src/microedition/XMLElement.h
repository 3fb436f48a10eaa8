#pragma once
// One element of a read XML document: its name as written (prefix kept),
// its attributes, its child elements in document order and its own
// character data (all of it, joined, untrimmed; text between children
// belongs to the parent too).
//
// Lookups follow paths of names separated by "/", relative to this element:
// only the first child of each name is ever followed, with no backtracking
// to a later sibling of the same name. In FindValue an empty path is the
// element's own text ("" for an element without character data), "@id" an
// attribute of this element, and the last step may be empty ('a/', the text
// of the first a) or an attribute ('a/b/@id'). Comparisons are exact and
// case-sensitive; a lookup that finds nothing gives none (or false), with
// no log line.
//
// C-string names and paths are read as ASCII. Thread: one at a time (the
// query's, then its owner's once the query's result is final).

#include <cstddef>
#include <string>
#include <vector>

#include "microedition/ReferenceCounted.h"
#include "microedition/SafeReferenceCountedPointer.h"
#include "microedition/String.h"
#include "microedition/StringBuffer.h"
#include "microedition/StringRefLessThan.h"

namespace midp {

class XMLElement : public ReferenceCounted {
public:
    using AttributeMap = StringMap;
    using ElementList = std::vector<SafeReferenceCountedPointer<XMLElement>>;

    XMLElement(const SafeReferenceCountedPointer<String>& name, const AttributeMap& attributes);
    ~XMLElement() override;

    const SafeReferenceCountedPointer<String>& GetName() const { return m_Name; }
    const AttributeMap& GetAttributes() const { return m_Attributes; }
    const ElementList& GetChildren() const { return m_Children; }
    unsigned GetChildCount() const { return static_cast<unsigned>(m_Children.size()); }
    // The child at an index below GetChildCount; none (with a log line)
    // for any other index.
    SafeReferenceCountedPointer<XMLElement> GetChild(unsigned index) const;

    void AddChild(const SafeReferenceCountedPointer<XMLElement>& child);
    void AppendText(const SafeReferenceCountedPointer<String>& text);
    // The element's own character data, made on the first request and kept.
    const SafeReferenceCountedPointer<String>& GetText() const;

    // The attribute's value, or none.
    SafeReferenceCountedPointer<String> GetAttribute(const SafeReferenceCountedPointer<String>& name) const;
    SafeReferenceCountedPointer<String> GetAttribute(const char* name) const;
    bool HasAttribute(const char* name) const;

    // The first direct child of exactly this name, or none.
    SafeReferenceCountedPointer<XMLElement> GetFirstChild(const SafeReferenceCountedPointer<String>& name) const;
    SafeReferenceCountedPointer<XMLElement> GetFirstChild(const char* name) const;

    // The element a path of child names leads to, or none.
    SafeReferenceCountedPointer<XMLElement> FindChild(const SafeReferenceCountedPointer<String>& path) const;
    SafeReferenceCountedPointer<XMLElement> FindChild(const char* path) const;

    // The text or attribute value a path leads to, or none. A null or empty
    // path gives this element's own text.
    SafeReferenceCountedPointer<String> FindValue(const SafeReferenceCountedPointer<String>& path) const;
    // Stores the result (none included); true when there was one.
    bool FindValue(const char* path, SafeReferenceCountedPointer<String>& out) const;
    // True when a value was found and parsed as a decimal integer of the
    // type (String::ToInt32, ToInt64); `out` is written only by the parse.
    bool FindValue(const char* path, int& out) const;
    bool FindValue(const char* path, long long& out) const;

private:
    // Pointers into the children list, null for none.
    const SafeReferenceCountedPointer<XMLElement>* InternalGetFirstChild(const char16_t* name, size_t length) const;
    const SafeReferenceCountedPointer<XMLElement>* InternalFindChild(const char16_t* path, size_t length) const;
    SafeReferenceCountedPointer<String> InternalFindValue(const char16_t* path, size_t length) const;
    SafeReferenceCountedPointer<String> InternalGetAttribute(const char16_t* name, size_t length) const;

    SafeReferenceCountedPointer<String> m_Name;
    AttributeMap m_Attributes;
    ElementList m_Children;
    // The pieces of character data so far; from the second on they are
    // joined in the buffer.
    unsigned m_TextPieces = 0;
    StringBuffer m_TextBuffer;
    mutable SafeReferenceCountedPointer<String> m_Text;
};

}  // namespace midp
