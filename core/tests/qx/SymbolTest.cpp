#include "qx/Symbol.h"

#include "qx/SymbolPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SymbolTest, Fnv1HashOfKnownTexts)
{
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0x811C9DC5u},
        {"a", 0x050C5D7Eu},
        {"foobar", 0x31F0B262u},
        // Bytes are taken unsigned: a signed 0xFF would flip every high bit.
        {"\xFF", 0x050C5DE0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::Fnv1Hash(c.text), c.hash) << '"' << c.text << '"';
    EXPECT_EQ(qx::Fnv1Hash(nullptr), qx::kFnv1Offset);
}

TEST(SymbolTest, SameTextGivesTheSameInternedCopyOnce)
{
    qx::Symbol::Init();
    char first[] = "Symbol/Identity/Car";
    char second[] = "Symbol/Identity/Car";

    const qx::Symbol a(first);
    const std::size_t sizeAfterFirst = qx::s_StringMap->size();
    const qx::Symbol b(second);

    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(qx::s_StringMap->size(), sizeAfterFirst) << "the second lookup must add nothing";
    // The table keeps its own copy: the caller's buffer may change or go.
    EXPECT_NE(a.GetName(), static_cast<const char*>(first));
    first[0] = 'X';
    EXPECT_STREQ(a.GetName(), "Symbol/Identity/Car");
}

TEST(SymbolTest, TextsThatDifferAnywhereGiveDifferentSymbols)
{
    const char* const texts[] = {"wheel", "wheem", "whee", "wheels", "Wheel", "wheel\xC3\xA9"};
    for (const char* x : texts) {
        for (const char* y : texts) {
            const bool same = std::strcmp(x, y) == 0;
            EXPECT_EQ(qx::Symbol(x) == qx::Symbol(y), same) << x << " / " << y;
        }
        EXPECT_STREQ(qx::Symbol(x).GetName(), x);
    }
}

// Names are hashed a word at a time with the last word overlapping the one
// before: a change at any position of any length must still tell names apart,
// and finding a name again must give its first copy.
TEST(SymbolTest, NamesOfEveryLengthDifferingAtAnyByteStayApart)
{
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string base = "Len" + std::to_string(length) + "/" + std::string(40, 'k');
        const std::string text = base.substr(0, length);
        const char* const first = qx::Symbol(text.c_str()).GetName();
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] = static_cast<char>(changed[at] ^ 0x20);
            const qx::Symbol other(changed.c_str());
            EXPECT_NE(other.GetName(), first) << "length " << length << " byte " << at;
            EXPECT_STREQ(other.GetName(), changed.c_str());
        }
        // A prefix of the name is another name.
        EXPECT_NE(qx::Symbol(text.substr(0, length - 1).c_str()).GetName(), first) << "length " << length;
        EXPECT_EQ(qx::Symbol(std::string(text).c_str()).GetName(), first) << "length " << length;
    }
}

TEST(SymbolTest, NullAndEmptyAreTheSharedEmptyName)
{
    qx::Symbol::Init();
    const qx::Symbol fromNull(nullptr);
    const qx::Symbol fromEmpty("");
    const qx::Symbol byDefault;

    for (const qx::Symbol& s : {fromNull, fromEmpty, byDefault}) {
        EXPECT_EQ(s.GetName(), qx::Symbol::s_EmptyName);
        EXPECT_TRUE(s.IsEmpty());
    }
    EXPECT_EQ(qx::Symbol::Lookup(nullptr), qx::Symbol::s_EmptyName);
    // Its entry is the shared text itself: no block was taken for it.
    const qx::SymbolStringMap::const_iterator entry = qx::s_StringMap->find("");
    ASSERT_NE(entry, qx::s_StringMap->end());
    EXPECT_EQ(entry->first, qx::Symbol::s_EmptyName);
    EXPECT_EQ(entry->second, -1);
    EXPECT_FALSE(qx::Symbol("x").IsEmpty());
}

TEST(SymbolTest, TableCarriesTheSymbolGroupLabel)
{
    qx::Symbol::Init();
    ASSERT_NE(qx::s_StringMap, nullptr);
    qx::SymbolStringMap* const table = qx::s_StringMap;
    qx::Symbol::Init();
    EXPECT_EQ(qx::s_StringMap, table) << "a second Init makes no new table";
    EXPECT_STREQ(table->get_allocator().m_Group, "symbol");
}

TEST(SymbolTest, ShutdownEmptiesTheTableAndLaterLookupsInternAfresh)
{
    qx::SymbolPath::Shutdown();  // its "." and ".." live in the symbol table
    qx::Symbol::Init();
    qx::Symbol("Shutdown/Before");
    qx::Symbol::Shutdown();
    EXPECT_EQ(qx::s_StringMap->size(), 0u);

    const qx::Symbol again("Shutdown/Before");
    EXPECT_STREQ(again.GetName(), "Shutdown/Before");
    EXPECT_EQ(qx::s_StringMap->size(), 1u);
    EXPECT_EQ(qx::Symbol("Shutdown/Before"), again);
    // The shared empty text was never released.
    EXPECT_STREQ(qx::Symbol::s_EmptyName, "");
    EXPECT_EQ(qx::Symbol("").GetName(), qx::Symbol::s_EmptyName);

    qx::SymbolPath::Init();
    EXPECT_STREQ(qx::SymbolPath::s_Dot->GetName(), ".");
}

// Loader tasks intern while the game thread does: every thread must get the
// one copy of each text and the table must hold each text once.
TEST(SymbolTest, ConcurrentInterningAgreesOnEveryCopy)
{
    constexpr int kThreads = 6;
    constexpr int kNames = 400;
    qx::Symbol::Init();
    const std::size_t sizeBefore = qx::s_StringMap->size();

    std::vector<std::vector<const char*>> seen(kThreads, std::vector<const char*>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            // Each thread walks the names in its own order.
            for (int k = 0; k < kNames; ++k) {
                const int i = (k * 7 + t * 53) % kNames;
                const std::string text = "Concurrent/" + std::to_string(i);
                seen[t][i] = qx::Symbol(text.c_str()).GetName();
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    for (int i = 0; i < kNames; ++i) {
        EXPECT_STREQ(seen[0][i], ("Concurrent/" + std::to_string(i)).c_str());
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]) << "name " << i << " thread " << t;
    }
    EXPECT_EQ(qx::s_StringMap->size(), sizeBefore + kNames);
}

}  // namespace
