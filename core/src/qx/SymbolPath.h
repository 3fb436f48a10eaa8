#pragma once
// Interned chains of symbols: a path is its parent path plus a last name,
// and equal paths share one record in a process-wide table, so paths compare
// as pointers just as symbols do.
//
// Two records are permanent sentinels told apart by identity only: the
// empty path and the root path. Both hang from nothing and carry the empty
// name; every other record hangs, through its parents, from one of them.
//
// The table is guarded by a lock for the same reason as the symbol table:
// loader tasks build paths on worker threads while the game thread does too.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "qx/OrvoSTL.h"
#include "qx/Symbol.h"

namespace qx {

struct SymbolPathData {
    // The path without its last name; null only in the two sentinels.
    const SymbolPathData* m_Parent;
    // The last name.
    Symbol m_Name;
    // 1 in the empty path, 0 in the root path. Every other record carries
    // the flag of the sentinel it hangs from, so a record tells a path
    // relative to nothing from one under the root without walking up.
    int32_t m_Flag;
};

// The sentinels hash to the FNV-1 starting value; any other record folds
// its name's identity (the interned text's address as a 32-bit word) into
// its parent's hash, one symbol per step, as FNV-1 folds bytes.
struct SymbolPathDataHash {
    uint32_t operator()(const SymbolPathData* data) const;
};

// A sentinel equals only itself; other records are equal when they share
// the parent record and the name symbol.
struct SymbolPathDataEquals {
    bool operator()(const SymbolPathData* a, const SymbolPathData* b) const;
};

using SymbolPathDataMap = orvostl::hash_map<const SymbolPathData*, int, SymbolPathDataHash, SymbolPathDataEquals>;

// The path table, made by SymbolPath::Init (or by the first path built).
extern SymbolPathDataMap* s_DataMap;
extern const SymbolPathData* g_EmptyPathData;
extern const SymbolPathData* g_RootPathData;

class SymbolPath {
public:
    // The empty path.
    SymbolPath();
    // The path of an existing record (one from the table, or a sentinel).
    explicit SymbolPath(const SymbolPathData* data) : m_Data(data) {}
    // The parent path extended by one name; equal paths share one record.
    SymbolPath(const SymbolPath& parent, Symbol name);

    // Creates the table, the two sentinels and the permanent values below.
    // Calling it again while the table holds its sentinels does nothing.
    static void Init();
    // Releases every record, the sentinels included, and empties the table.
    // Paths made before point at released records and must not be used
    // until Init has run again.
    static void Shutdown();

    const SymbolPathData* GetData() const { return m_Data; }
    // The path without its last name; a sentinel is its own parent.
    SymbolPath GetParent() const;
    Symbol GetName() const { return m_Data->m_Name; }
    bool IsEmpty() const { return m_Data == s_EmptyPathData; }
    bool IsRoot() const { return m_Data == s_RootPathData; }
    // Number of names below the sentinel the path hangs from.
    int GetDepth() const;

    bool operator==(const SymbolPath& other) const { return m_Data == other.m_Data; }
    bool operator!=(const SymbolPath& other) const { return m_Data != other.m_Data; }

    static const SymbolPathData* s_EmptyPathData;
    static const SymbolPathData* s_RootPathData;
    static const SymbolPath* s_Empty;
    static const SymbolPath* s_Root;
    static const Symbol* s_Dot;
    static const Symbol* s_DoubleDot;

private:
    const SymbolPathData* m_Data;
};

inline std::size_t hash_value(const SymbolPath& path)
{
    return std::hash<const SymbolPathData*>()(path.GetData());
}

}  // namespace qx

namespace std {
template <>
struct hash<qx::SymbolPath> {
    std::size_t operator()(const qx::SymbolPath& path) const { return qx::hash_value(path); }
};
}  // namespace std
