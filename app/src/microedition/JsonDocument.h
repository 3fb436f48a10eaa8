#pragma once
// A parsed JSON text: a read-only tree of nodes made by midp::JsonReader.
// The members of an object and the elements of an array keep the order of
// the text; an object may hold one name twice, and both members are kept
// (a lookup by name finds the first).
//
// The document owns every node. Nodes are reached through the document's
// root and stay valid as long as a holder of the document does; the
// document itself is shared by reference count (midp::SafeReferenceCountedPointer).
//
// Thread: a document is read by one thread at a time (the query's thread,
// then its owner once the query's result is final); nothing in it changes
// after the reader returns it.

#include <cstdint>
#include <vector>

#include "microedition/ReferenceCounted.h"
#include "qx/QXString.h"

namespace midp {

class JsonDocument;

enum class JsonKind : uint8_t { Null, String, Number, Boolean, Array, Object };

class JsonNode {
public:
    JsonKind GetKind() const { return m_Kind; }
    // Arrays and objects, which the queries treat alike.
    bool IsContainer() const { return m_Kind == JsonKind::Array || m_Kind == JsonKind::Object; }
    // The number of members or elements of a container; 0 for any other kind.
    uint32_t GetSize() const { return m_Count; }
    // The member or element at a zero-based position in text order, or null
    // when the position is not below the size.
    const JsonNode* GetElement(uint32_t position) const;
    // The first member of an object whose name equals the given name
    // exactly, or null when no member has it (and for every other kind).
    const JsonNode* GetMember(const qx::String& name) const;
    const JsonNode* GetMember(const wchar_t* name) const;

    // The node's name in its object; empty for an array's element and the root.
    const qx::String& GetName() const;
    // A string's decoded text; a number's or a boolean's literal as written;
    // "null" for null; empty for a container.
    const qx::String& GetText() const;
    // A number in single precision (integers exact up to 16777216; beyond
    // the float range, an infinity of the number's sign); 0 for other kinds.
    float GetNumber() const { return m_Number; }
    // A boolean's value; false for other kinds.
    bool GetBoolean() const { return m_Boolean; }

private:
    friend class JsonDocument;
    friend class JsonParser;

    const JsonDocument* m_Document = nullptr;
    // A string's text or a number's literal (the other kinds' texts are
    // constants).
    qx::String m_Text;
    float m_Number = 0.0f;
    // A container's first entry in the document's list of children.
    uint32_t m_First = 0;
    uint32_t m_Count = 0;
    // The name's entry in the document's table of member names; 0, the
    // empty name, outside objects.
    uint32_t m_NameIndex = 0;
    JsonKind m_Kind = JsonKind::Null;
    bool m_Boolean = false;
};

class JsonDocument : public ReferenceCounted {
public:
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // The root: always an object or an array.
    JsonNode& GetRoot() { return m_Nodes.front(); }
    const JsonNode& GetRoot() const { return m_Nodes.front(); }
    // Every node of the tree, the root included.
    size_t GetNodeCount() const { return m_Nodes.size(); }

private:
    friend class JsonNode;
    friend class JsonParser;
    friend class JsonReader;

    // Made only by the reader (its JsonParser), which always gives it a root.
    JsonDocument() = default;

    // The nodes in the order their text begins; the root first.
    std::vector<JsonNode> m_Nodes;
    // Node indices of each container's entries, one run per container.
    std::vector<uint32_t> m_Children;
    // Every distinct member name once, the empty name first.
    std::vector<qx::String> m_Names = std::vector<qx::String>(1);
    // The literals' texts, once for all the document's literals.
    const qx::String m_True = L"true";
    const qx::String m_False = L"false";
    const qx::String m_Null = L"null";
};

}  // namespace midp
