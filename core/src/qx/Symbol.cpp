#include "qx/Symbol.h"

#include <atomic>
#include <cstring>
#include <new>

#include "qx/ThreadLock.h"

namespace qx {

SymbolStringMap* s_StringMap = nullptr;

// Constant-initialised, so symbols made during other files' static
// initialisation already see it.
const char* const Symbol::s_EmptyName = "";

namespace {

// One interned text: its length and lookup hash sit just before its bytes,
// so a probe that lands on it compares all three in one cache line and the
// text a Symbol points at is the block's own tail.
struct SymbolBlock {
    uint32_t hash;
    uint32_t length;

    const char* GetText() const { return reinterpret_cast<const char*>(this + 1); }
    static const SymbolBlock* FromText(const char* text) { return reinterpret_cast<const SymbolBlock*>(text) - 1; }
};
static_assert(sizeof(SymbolBlock) == 8, "the text follows the header directly");

// The table lookups read without the lock: open addressing over blocks,
// never more than half full, so a probe always ends on an empty slot. A
// slot is written once (empty -> block, under the lock, after the block is
// complete) and a full table is replaced by a larger copy rather than
// rehashed in place, so a reader holding an older table still sees a
// consistent one; what it misses there it finds under the lock. Replaced
// tables are kept until Shutdown for those readers.
struct FastTable {
    std::size_t mask;
    std::size_t used;
    FastTable* replaced;
    std::atomic<const SymbolBlock*>* slots;
};

constexpr std::size_t kFirstFastSlots = 64;

std::atomic<FastTable*> g_FastTable(nullptr);
// Set once the empty text is in s_StringMap, so later empty lookups skip the lock.
std::atomic<bool> g_EmptyEntered(false);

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

inline uint64_t LoadWord(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof(w));
    return w;
}

inline uint64_t LoadHalfWord(const char* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof(w));
    return w;
}

inline uint64_t RotateLeft(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }

inline uint64_t Mix(uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// The lookup table's own hash, sixteen bytes a step in two independent
// lanes over a known length; the last bytes are read as one word that may
// overlap the ones before (the length is hashed too, and matches compare the
// text). It is never stored or shown (Fnv1Hash is the hash of record), so it
// may change.
uint32_t WordHash(const char* text, std::size_t length)
{
    constexpr uint64_t kLaneA = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t kLaneB = 0xC2B2AE3D27D4EB4Full;
    uint64_t a = kLaneA ^ length;
    uint64_t b = kLaneB;
    if (length >= 8) {
        std::size_t i = 0;
        for (; i + 16 <= length; i += 16) {
            a = RotateLeft((a ^ LoadWord(text + i)) * kLaneB, 29);
            b = RotateLeft((b ^ LoadWord(text + i + 8)) * kLaneA, 31);
        }
        if (i + 8 < length)
            a = RotateLeft((a ^ LoadWord(text + i)) * kLaneB, 29);
        b ^= LoadWord(text + length - 8);
    } else if (length >= 4) {
        b ^= (LoadHalfWord(text) << 32) | LoadHalfWord(text + length - 4);
    } else if (length > 0) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
        b ^= (uint64_t(u[0]) << 16) | (uint64_t(u[length >> 1]) << 8) | u[length - 1];
    }
    return static_cast<uint32_t>(Mix(a * kLaneA ^ Mix(b)));
}

FastTable* NewFastTable(std::size_t slotCount)
{
    FastTable* table = new FastTable;
    table->mask = slotCount - 1;
    table->used = 0;
    table->replaced = nullptr;
    table->slots = new std::atomic<const SymbolBlock*>[slotCount];
    for (std::size_t i = 0; i < slotCount; ++i)
        table->slots[i].store(nullptr, std::memory_order_relaxed);
    return table;
}

void DeleteFastTables(FastTable* table)
{
    while (table) {
        FastTable* older = table->replaced;
        delete[] table->slots;
        delete table;
        table = older;
    }
}

const char* FindInFastTable(const FastTable* table, const char* text, std::size_t length, uint32_t hash)
{
    for (std::size_t i = hash & table->mask;; i = (i + 1) & table->mask) {
        const SymbolBlock* block = table->slots[i].load(std::memory_order_acquire);
        if (!block)
            return nullptr;
        if (block->hash == hash && block->length == length && std::memcmp(block->GetText(), text, length) == 0)
            return block->GetText();
    }
}

// Caller holds the lock.
void PlaceInFastTable(FastTable* table, const SymbolBlock* block)
{
    std::size_t i = block->hash & table->mask;
    while (table->slots[i].load(std::memory_order_relaxed))
        i = (i + 1) & table->mask;
    table->slots[i].store(block, std::memory_order_release);
    ++table->used;
}

// Caller holds the lock.
void AddToFastTable(const SymbolBlock* block)
{
    FastTable* table = g_FastTable.load(std::memory_order_relaxed);
    if (!table) {
        table = NewFastTable(kFirstFastSlots);
        g_FastTable.store(table, std::memory_order_release);
    }
    if ((table->used + 1) * 2 > table->mask + 1) {
        FastTable* larger = NewFastTable((table->mask + 1) * 2);
        for (std::size_t i = 0; i <= table->mask; ++i) {
            if (const SymbolBlock* b = table->slots[i].load(std::memory_order_relaxed))
                PlaceInFastTable(larger, b);
        }
        larger->replaced = table;
        g_FastTable.store(larger, std::memory_order_release);
        table = larger;
    }
    PlaceInFastTable(table, block);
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
    const std::size_t length = std::strlen(text);
    if (length == 0 && g_EmptyEntered.load(std::memory_order_acquire))
        return s_EmptyName;
    const uint32_t hash = WordHash(text, length);
    if (length != 0) {
        if (const FastTable* table = g_FastTable.load(std::memory_order_acquire)) {
            if (const char* found = FindInFastTable(table, text, length, hash))
                return found;
        }
    }

    ThreadLockGuard guard(TableLock());
    InternalCreateTable();
    if (length == 0) {
        // The empty text is entered as the shared empty name itself, so no
        // block is ever taken for it.
        s_StringMap->emplace(s_EmptyName, -1);
        g_EmptyEntered.store(true, std::memory_order_release);
        return s_EmptyName;
    }
    // Another thread may have entered it since the look above.
    if (const FastTable* table = g_FastTable.load(std::memory_order_relaxed)) {
        if (const char* found = FindInFastTable(table, text, length, hash))
            return found;
    }

    void* storage = ::operator new(sizeof(SymbolBlock) + length + 1);
    SymbolBlock* block = new (storage) SymbolBlock;
    block->hash = hash;
    block->length = static_cast<uint32_t>(length);
    char* copy = reinterpret_cast<char*>(block + 1);
    std::memcpy(copy, text, length + 1);
    s_StringMap->emplace(copy, -1);
    AddToFastTable(block);
    return copy;
}

void Symbol::Shutdown()
{
    ThreadLockGuard guard(TableLock());
    g_EmptyEntered.store(false, std::memory_order_release);
    DeleteFastTables(g_FastTable.exchange(nullptr, std::memory_order_acq_rel));
    if (!s_StringMap)
        return;
    for (SymbolStringMap::value_type& entry : *s_StringMap) {
        if (entry.first != s_EmptyName)
            ::operator delete(const_cast<SymbolBlock*>(SymbolBlock::FromText(entry.first)));
    }
    s_StringMap->clear();
    s_StringMap->rehash(1);
}

std::ostream& operator<<(std::ostream& os, const Symbol& symbol)
{
    return os << symbol.GetName();
}

}  // namespace qx
