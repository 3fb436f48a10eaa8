#include "qx/SymbolPath.h"

#include <cstdint>
#include <vector>

#include "qx/ThreadLock.h"

namespace qx {

SymbolPathDataMap* s_DataMap = nullptr;
const SymbolPathData* g_EmptyPathData = nullptr;
const SymbolPathData* g_RootPathData = nullptr;

const SymbolPathData* SymbolPath::s_EmptyPathData = nullptr;
const SymbolPathData* SymbolPath::s_RootPathData = nullptr;
const SymbolPath* SymbolPath::s_Empty = nullptr;
const SymbolPath* SymbolPath::s_Root = nullptr;
const Symbol* SymbolPath::s_Dot = nullptr;
const Symbol* SymbolPath::s_DoubleDot = nullptr;

namespace {

// Never destroyed, like the symbol table's lock: paths are still built from
// static destructors of other files.
ThreadLock& PathTableLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

// The permanent values are made once and re-pointed by every Init, so a
// pointer taken from s_Empty, s_Root, s_Dot or s_DoubleDot stays valid
// across a Shutdown and a later Init.
SymbolPath* g_PermanentEmpty = nullptr;
SymbolPath* g_PermanentRoot = nullptr;
Symbol* g_PermanentDot = nullptr;
Symbol* g_PermanentDoubleDot = nullptr;

bool IsSentinel(const SymbolPathData* data)
{
    return data == SymbolPath::s_EmptyPathData || data == SymbolPath::s_RootPathData;
}

uint32_t SymbolIdentity(const Symbol& symbol)
{
    // Only the low 32 bits of the address take part: the hash is 32-bit.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(symbol.GetName()));
}

// Caller holds the lock.
void InternalInit()
{
    if (!s_DataMap) {
        s_DataMap = new SymbolPathDataMap(1, SymbolPathDataHash(), SymbolPathDataEquals(),
                                          SymbolPathDataMap::allocator_type(static_cast<const char*>("symbolpath")));
        s_DataMap->max_load_factor(1.0f);
    }
    if (SymbolPath::s_EmptyPathData)
        return;  // already set up: a second pair of sentinels would split the paths

    SymbolPathData* empty = new SymbolPathData{nullptr, Symbol(), 1};
    SymbolPathData* root = new SymbolPathData{nullptr, Symbol(), 0};
    SymbolPath::s_EmptyPathData = g_EmptyPathData = empty;
    SymbolPath::s_RootPathData = g_RootPathData = root;
    // Both hash to the starting value but compare by identity, so neither
    // finds the other.
    s_DataMap->emplace(empty, -1);
    s_DataMap->emplace(root, -1);

    if (!g_PermanentRoot) {
        g_PermanentRoot = new SymbolPath(root);
        g_PermanentEmpty = new SymbolPath(empty);
        g_PermanentDot = new Symbol(".");
        g_PermanentDoubleDot = new Symbol("..");
    } else {
        *g_PermanentRoot = SymbolPath(root);
        *g_PermanentEmpty = SymbolPath(empty);
        // The symbol table may have been emptied since.
        *g_PermanentDot = Symbol(".");
        *g_PermanentDoubleDot = Symbol("..");
    }
    SymbolPath::s_Root = g_PermanentRoot;
    SymbolPath::s_Empty = g_PermanentEmpty;
    SymbolPath::s_Dot = g_PermanentDot;
    SymbolPath::s_DoubleDot = g_PermanentDoubleDot;
}

}  // namespace

uint32_t SymbolPathDataHash::operator()(const SymbolPathData* data) const
{
    // Folded from the top down, the parents' part first, as FNV-1 folds
    // bytes left to right. Paths are a few names deep, so recursion is fine.
    if (!data || IsSentinel(data) || !data->m_Parent)
        return kFnv1Offset;
    return ((*this)(data->m_Parent) * kFnv1Prime) ^ SymbolIdentity(data->m_Name);
}

bool SymbolPathDataEquals::operator()(const SymbolPathData* a, const SymbolPathData* b) const
{
    if (a == b)
        return true;
    if (!a || !b || IsSentinel(a) || IsSentinel(b))
        return false;
    return a->m_Parent == b->m_Parent && a->m_Name == b->m_Name;
}

void SymbolPath::Init()
{
    ThreadLockGuard guard(PathTableLock());
    InternalInit();
}

void SymbolPath::Shutdown()
{
    ThreadLockGuard guard(PathTableLock());
    if (!s_DataMap)
        return;
    // Gather first: the table's hash and equality look at the records.
    std::vector<const SymbolPathData*> records;
    records.reserve(s_DataMap->size());
    for (const SymbolPathDataMap::value_type& entry : *s_DataMap)
        records.push_back(entry.first);
    s_DataMap->clear();
    s_DataMap->rehash(1);
    for (const SymbolPathData* record : records)
        delete record;
    s_EmptyPathData = g_EmptyPathData = nullptr;
    s_RootPathData = g_RootPathData = nullptr;
}

SymbolPath::SymbolPath()
{
    ThreadLockGuard guard(PathTableLock());
    InternalInit();
    m_Data = s_EmptyPathData;
}

SymbolPath::SymbolPath(const SymbolPath& parent, Symbol name)
{
    ThreadLockGuard guard(PathTableLock());
    InternalInit();
    const SymbolPathData* from = parent.m_Data ? parent.m_Data : s_EmptyPathData;
    const SymbolPathData* top = from;
    while (top->m_Parent)
        top = top->m_Parent;
    const SymbolPathData probe{from, name, top->m_Flag};
    SymbolPathDataMap::const_iterator found = s_DataMap->find(&probe);
    if (found != s_DataMap->end()) {
        m_Data = found->first;
        return;
    }
    SymbolPathData* record = new SymbolPathData(probe);
    s_DataMap->emplace(record, -1);
    m_Data = record;
}

SymbolPath SymbolPath::GetParent() const
{
    return m_Data->m_Parent ? SymbolPath(m_Data->m_Parent) : *this;
}

int SymbolPath::GetDepth() const
{
    int depth = 0;
    for (const SymbolPathData* d = m_Data; d->m_Parent; d = d->m_Parent)
        ++depth;
    return depth;
}

}  // namespace qx
