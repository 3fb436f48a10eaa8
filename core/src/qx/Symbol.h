#pragma once
// Interned 8-bit names. Every distinct text is stored once in a process-wide
// table and a Symbol is a pointer to that one copy, so symbols compare, hash
// and copy as pointers. The ".sb" databases keep their symbol fields this way
// and animation clips are keyed by them.
//
// Loader tasks intern symbols on worker threads while the game thread does
// too: entering a new text takes the table's lock, finding a known one reads
// without it, so lookups on many threads do not queue. Once made, a symbol is
// a plain pointer and may be read and compared from any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include "qx/OrvoSTL.h"

namespace qx {

// 32-bit FNV-1 over the bytes of a zero-terminated text, the terminator
// excluded: h starts at 2166136261 and each byte b (unsigned) makes
// h = (h * 16777619) ^ b, modulo 2^32.
constexpr uint32_t kFnv1Offset = 2166136261u;
constexpr uint32_t kFnv1Prime = 16777619u;
uint32_t Fnv1Hash(const char* text);

// Hash and equality of the table's keys: FNV-1 of the text, and byte-wise
// comparison up to the terminator.
struct SymbolTextHash {
    std::size_t operator()(const char* text) const { return Fnv1Hash(text); }
};
struct SymbolTextEquals {
    bool operator()(const char* a, const char* b) const;
};

// Interned text -> -1 (the value carries nothing; the table is a set).
using SymbolStringMap = orvostl::hash_map<const char*, int, SymbolTextHash, SymbolTextEquals>;

// The symbol table, made by Symbol::Init (or by the first Lookup).
extern SymbolStringMap* s_StringMap;

class Symbol {
public:
    // The empty symbol.
    Symbol() : m_Name(s_EmptyName) {}
    // The symbol of the text; null and "" both give the empty symbol.
    Symbol(const char* text) : m_Name(Lookup(text)) {}  // NOLINT: symbols are made from literals everywhere

    // The table's copy of the text, added when new. Null is the empty text.
    static const char* Lookup(const char* text);

    // Creates the table once; later calls do nothing.
    static void Init();
    // Releases every interned copy and empties the table. Symbols made
    // before point at released text afterwards and must not be used; later
    // lookups intern afresh.
    static void Shutdown();

    // The interned text; never null.
    const char* GetName() const { return m_Name; }
    bool IsEmpty() const { return m_Name == s_EmptyName; }

    bool operator==(const Symbol& other) const { return m_Name == other.m_Name; }
    bool operator!=(const Symbol& other) const { return m_Name != other.m_Name; }
    // By address: a stable order for sorted containers within one run, not
    // an alphabetical one.
    bool operator<(const Symbol& other) const { return std::less<const char*>()(m_Name, other.m_Name); }

    // The shared empty text held by every empty symbol; never copied.
    static const char* const s_EmptyName;

private:
    const char* m_Name;
};

std::ostream& operator<<(std::ostream& os, const Symbol& symbol);

// Lets symbols key boost::unordered_map.
inline std::size_t hash_value(const Symbol& symbol)
{
    return std::hash<const char*>()(symbol.GetName());
}

}  // namespace qx

namespace std {
template <>
struct hash<qx::Symbol> {
    std::size_t operator()(const qx::Symbol& symbol) const { return qx::hash_value(symbol); }
};
}  // namespace std
