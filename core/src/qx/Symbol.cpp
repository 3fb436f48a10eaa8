#include "qx/Symbol.h"

#include <cstring>

#include "qx/ThreadLock.h"

namespace qx {

SymbolStringMap* s_StringMap = nullptr;

// Constant-initialised, so symbols made during other files' static
// initialisation already see it.
const char* const Symbol::s_EmptyName = "";

namespace {

// Never destroyed: symbols are still interned from static destructors, after
// function-local statics of this file could already be gone.
ThreadLock& TableLock()
{
    static ThreadLock* lock = new ThreadLock;
    return *lock;
}

void InternalCreateTable()
{
    if (s_StringMap)
        return;
    // Kept for the life of the process for the same reason as the lock; one
    // bucket to begin with, growing by the container's own rule.
    s_StringMap = new SymbolStringMap(1, SymbolTextHash(), SymbolTextEquals(),
                                      SymbolStringMap::allocator_type(static_cast<const char*>("symbol")));
    s_StringMap->max_load_factor(1.0f);
}

}  // namespace

uint32_t Fnv1Hash(const char* text)
{
    uint32_t h = kFnv1Offset;
    if (!text)
        return h;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        h = (h * kFnv1Prime) ^ *p;
    return h;
}

bool SymbolTextEquals::operator()(const char* a, const char* b) const
{
    return a == b || std::strcmp(a, b) == 0;
}

void Symbol::Init()
{
    ThreadLockGuard guard(TableLock());
    InternalCreateTable();
}

const char* Symbol::Lookup(const char* text)
{
    if (!text)
        text = s_EmptyName;

    ThreadLockGuard guard(TableLock());
    InternalCreateTable();
    SymbolStringMap::const_iterator found = s_StringMap->find(text);
    if (found != s_StringMap->end())
        return found->first;

    // The empty text is entered as the shared empty name itself, so no
    // block is ever taken for it.
    const char* copy = s_EmptyName;
    if (*text) {
        const std::size_t length = std::strlen(text);
        char* block = new char[length + 1];
        std::memcpy(block, text, length + 1);
        copy = block;
    }
    s_StringMap->emplace(copy, -1);
    return copy;
}

void Symbol::Shutdown()
{
    ThreadLockGuard guard(TableLock());
    if (!s_StringMap)
        return;
    for (SymbolStringMap::value_type& entry : *s_StringMap) {
        if (entry.first != s_EmptyName)
            delete[] entry.first;
    }
    s_StringMap->clear();
    s_StringMap->rehash(1);
}

std::ostream& operator<<(std::ostream& os, const Symbol& symbol)
{
    return os << symbol.GetName();
}

}  // namespace qx
