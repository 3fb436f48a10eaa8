#pragma once
// A lock-guarded table of text buffers, made at the system's static start
// and released at its end. It keeps each buffer it is given until Shutdown;
// the engine itself adds none.

#include <cstdint>

#include "qx/OrvoSTL.h"
#include "qx/ThreadLock.h"

namespace qx {
namespace debug {

class StringTable {
public:
    typedef orvostl::hash_map<uint32_t, char*> Entries;

    static void Init();
    // Frees every entry's buffer, the entries and the table.
    static void Shutdown();
    static StringTable* GetStringTable();

    // Keeps a copy of text under key, replacing an earlier one. False when
    // there is no text.
    bool Add(uint32_t key, const char* text);
    // The text under key, or null. Valid until the entry is replaced or the
    // table goes.
    const char* Find(uint32_t key);
    int GetCount();

private:
    StringTable();
    ~StringTable();

    Entries m_Entries;
    ThreadLock m_Lock;
};

extern StringTable* s_StringTable;

}  // namespace debug
}  // namespace qx
