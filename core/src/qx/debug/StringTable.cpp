/*
 * Maps numeric keys to private copies of text in one global table. Init must run before use and
 * Shutdown after the last use; outside that span GetStringTable returns null. The table owns its
 * copies and frees them on replacement or destruction.
 */
#include "qx/debug/StringTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace qx {
namespace debug {

StringTable* s_StringTable = nullptr;

StringTable::StringTable()
    : m_Entries(0, Entries::hasher(), Entries::key_equal(), Entries::allocator_type("StringTable", "debug"))
{
}

StringTable::~StringTable()
{
    for (auto& entry : m_Entries)
        std::free(entry.second);
}

void StringTable::Init()
{
    if (s_StringTable)
        return;
    // Outside the engine's allocation entry points: the table exists before
    // anything else and must not show in the statistics.
    void* storage = std::malloc(sizeof(StringTable));
    if (!storage)
        return;
    s_StringTable = new (storage) StringTable;
}

void StringTable::Shutdown()
{
    StringTable* table = s_StringTable;
    // Cleared first, so a repeated call finds null and frees nothing twice.
    s_StringTable = nullptr;
    if (!table)
        return;
    // Placement new on malloc storage needs an explicit destructor call and free, not delete.
    table->~StringTable();
    std::free(table);
}

StringTable* StringTable::GetStringTable()
{
    return s_StringTable;
}

bool StringTable::Add(uint32_t key, const char* text)
{
    if (!text)
        return false;
    // Copied before locking, so a failed copy leaves the earlier entry untouched.
    char* copy = strdup(text);
    if (!copy)
        return false;
    ThreadLockGuard guard(m_Lock);
    char*& slot = m_Entries[key];
    // A new key starts with a null slot, which free accepts.
    std::free(slot);
    slot = copy;
    return true;
}

const char* StringTable::Find(uint32_t key)
{
    ThreadLockGuard guard(m_Lock);
    Entries::const_iterator it = m_Entries.find(key);
    return it == m_Entries.end() ? nullptr : it->second;
}

int StringTable::GetCount()
{
    ThreadLockGuard guard(m_Lock);
    return static_cast<int>(m_Entries.size());
}

}  // namespace debug
}  // namespace qx
