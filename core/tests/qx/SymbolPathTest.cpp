/*
 * Checks that a path is a light handle on a record interned once in the shared table s_DataMap,
 * each record naming its parent, its last name and a flag. The fixture sets up symbols and then
 * paths, and the tests grow paths name by name from one of two sentinels, root or empty, comparing
 * record pointers, hashes and table sizes. The fixture tears nothing down, so table sizes are
 * mostly compared with one read earlier in the same test.
 */
#include "qx/SymbolPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t Identity(const qx::Symbol& s)
{
    // Keeps only the low 32 bits of the interned text's address. The value can change from run to
    // run, so expected hashes are computed from it rather than written down.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s.GetName()));
}

qx::SymbolPath Under(const qx::SymbolPath& top, std::initializer_list<const char*> names)
{
    qx::SymbolPath p = top;
    // Each round makes the path so far the parent of the next one, so {"a", "b"} builds top/a and
    // then top/a/b. An empty list gives back top itself.
    for (const char* n : names)
        p = qx::SymbolPath(p, qx::Symbol(n));
    return p;
}

class SymbolPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Symbols come first because the path side keeps "." and ".." as symbols. Both calls run
        // before each test and must be harmless when already set up.
        qx::Symbol::Init();
        qx::SymbolPath::Init();
    }
    const qx::SymbolPath& Root() const { return *qx::SymbolPath::s_Root; }
    const qx::SymbolPath& Empty() const { return *qx::SymbolPath::s_Empty; }
};

TEST_F(SymbolPathTest, SentinelsHashAlikeButAreTwoDistinctRecords)
{
    const qx::SymbolPathData* empty = qx::SymbolPath::s_EmptyPathData;
    const qx::SymbolPathData* root = qx::SymbolPath::s_RootPathData;
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(qx::g_EmptyPathData, empty);
    EXPECT_EQ(qx::g_RootPathData, root);

    struct Case {
        const qx::SymbolPathData* record;
        // Tells which sentinel a path hangs from: 1 for the empty path, 0 for the root.
        int32_t flag;
        const qx::SymbolPath* permanent;
    };
    for (const Case& c : {Case{empty, 1, qx::SymbolPath::s_Empty}, Case{root, 0, qx::SymbolPath::s_Root}}) {
        EXPECT_EQ(c.record->m_Parent, nullptr);
        EXPECT_TRUE(c.record->m_Name.IsEmpty());
        EXPECT_EQ(c.record->m_Flag, c.flag);
        // A sentinel hashes to the bare FNV offset basis: its empty name is not folded in, which
        // would have multiplied the seed first.
        EXPECT_EQ(qx::SymbolPathDataHash()(c.record), 2166136261u);
        EXPECT_EQ(c.permanent->GetData(), c.record);
        EXPECT_EQ(qx::s_DataMap->count(c.record), 1u);
    }
    // Parent, name and hash all match here, so the flag alone tells these two records apart.
    EXPECT_FALSE(qx::SymbolPathDataEquals()(empty, root));
    EXPECT_TRUE(qx::SymbolPathDataEquals()(root, root));
    EXPECT_NE(Empty(), Root());
    EXPECT_EQ(qx::SymbolPath(), Empty());
    EXPECT_TRUE(Empty().IsEmpty());
    EXPECT_TRUE(Root().IsRoot());
    EXPECT_STREQ(qx::SymbolPath::s_Dot->GetName(), ".");
    EXPECT_STREQ(qx::SymbolPath::s_DoubleDot->GetName(), "..");
    EXPECT_STREQ(qx::s_DataMap->get_allocator().m_Group, "symbolpath");
}

TEST_F(SymbolPathTest, EqualPathsShareOneRecord)
{
    const std::size_t before = qx::s_DataMap->size();
    const qx::SymbolPath a = Under(Root(), {"scene", "car", "wheel"});
    const std::size_t after = qx::s_DataMap->size();
    const qx::SymbolPath b = Under(Root(), {"scene", "car", "wheel"});

    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetData(), b.GetData());
    // One record per prefix: scene, scene/car and scene/car/wheel. The count needs names that no
    // earlier test has left in the table.
    EXPECT_EQ(after, before + 3);
    EXPECT_EQ(qx::s_DataMap->size(), after) << "building the same path again adds no record";

    struct Case {
        qx::SymbolPath other;
        const char* why;
    };
    // Built only after the size checks, since these paths add records of their own.
    const Case different[] = {
        {Under(Empty(), {"scene", "car", "wheel"}), "hangs from the empty path, not the root"},
        {Under(Root(), {"scene", "car", "wheem"}), "last name differs"},
        {Under(Root(), {"scene", "cab", "wheel"}), "a parent's name differs"},
        {Under(Root(), {"scene", "car"}), "shorter"},
        {Under(Root(), {"scene", "car", "wheel", ""}), "extended by the empty name"},
    };
    for (const Case& c : different)
        EXPECT_NE(a, c.other) << c.why;
}

TEST_F(SymbolPathTest, PathKnowsItsParentNameDepthAndTop)
{
    const qx::SymbolPath p = Under(Root(), {"track", "piece"});
    EXPECT_EQ(p.GetName(), qx::Symbol("piece"));
    EXPECT_EQ(p.GetParent(), Under(Root(), {"track"}));
    EXPECT_EQ(p.GetParent().GetParent(), Root());
    // The root is its own parent although its record's m_Parent is null, so a loop climbing with
    // GetParent must stop on IsRoot.
    EXPECT_EQ(Root().GetParent(), Root());
    EXPECT_EQ(p.GetDepth(), 2);
    EXPECT_EQ(Root().GetDepth(), 0);
    EXPECT_EQ(p.GetData()->m_Flag, 0);
    // The flag passes down from the sentinel to its descendants, here through two levels.
    EXPECT_EQ(Under(Empty(), {"track", "piece"}).GetData()->m_Flag, 1);
}

TEST_F(SymbolPathTest, HashFoldsNameIdentitiesFromTheTopDown)
{
    const uint32_t a = Identity(qx::Symbol("a"));
    const uint32_t b = Identity(qx::Symbol("b"));
    // FNV-1 order, multiply and then xor, with a whole 32-bit identity folded per step instead of
    // a byte. Unsigned arithmetic wraps, and ha then serves as the seed for the child's name.
    const uint32_t ha = (2166136261u * 16777619u) ^ a;
    const uint32_t hab = (ha * 16777619u) ^ b;
    const qx::SymbolPathDataHash hash;

    EXPECT_EQ(hash(Under(Root(), {"a"}).GetData()), ha);
    EXPECT_EQ(hash(Under(Root(), {"a", "b"}).GetData()), hab);
    // The top is not hashed in: the same names under either sentinel
    // collide, and equality alone keeps them apart.
    EXPECT_EQ(hash(Under(Empty(), {"a", "b"}).GetData()), hab);
    EXPECT_FALSE(qx::SymbolPathDataEquals()(Under(Empty(), {"a", "b"}).GetData(), Under(Root(), {"a", "b"}).GetData()));
}

TEST_F(SymbolPathTest, ShutdownReleasesEveryRecordAndInitStartsOver)
{
    const qx::SymbolPath* permanentRoot = qx::SymbolPath::s_Root;
    const qx::Symbol* permanentDot = qx::SymbolPath::s_Dot;
    const qx::SymbolPathData* firstRoot = qx::SymbolPath::s_RootPathData;
    Under(Root(), {"x", "y"});

    // A second Init while set up must not make a second pair of sentinels.
    const std::size_t size = qx::s_DataMap->size();
    qx::SymbolPath::Init();
    EXPECT_EQ(qx::SymbolPath::s_RootPathData, firstRoot);
    EXPECT_EQ(qx::s_DataMap->size(), size);

    // Paths go before symbols, because the path side still holds names that live in the symbol
    // table.
    qx::SymbolPath::Shutdown();
    EXPECT_EQ(qx::s_DataMap->size(), 0u);
    qx::Symbol::Shutdown();

    // Symbol::Init is not called again, so this call alone must bring back a usable "." as well as
    // the sentinels.
    qx::SymbolPath::Init();
    ASSERT_EQ(qx::s_DataMap->size(), 2u) << "only the two new sentinels";
    // The permanent values are the same objects, pointing at the new records.
    EXPECT_EQ(qx::SymbolPath::s_Root, permanentRoot);
    EXPECT_EQ(qx::SymbolPath::s_Dot, permanentDot);
    EXPECT_EQ(Root().GetData(), qx::SymbolPath::s_RootPathData);
    EXPECT_EQ(Empty().GetData(), qx::SymbolPath::s_EmptyPathData);
    EXPECT_EQ(*qx::SymbolPath::s_Dot, qx::Symbol("."));
    EXPECT_EQ(Under(Root(), {"x", "y"}).GetParent().GetParent(), Root());
}

TEST_F(SymbolPathTest, ConcurrentBuildsShareRecords)
{
    constexpr int kThreads = 6;
    constexpr int kPaths = 200;
    const std::size_t before = qx::s_DataMap->size();

    std::vector<std::vector<const qx::SymbolPathData*>> seen(kThreads, std::vector<const qx::SymbolPathData*>(kPaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int k = 0; k < kPaths; ++k) {
                // 11 shares no factor with 200, so each thread visits every index once. Thread 0
                // goes 0, 11, 22 and thread 1 goes 37, 48, 59, which mixes first builds with
                // repeats.
                const int i = (k * 11 + t * 37) % kPaths;
                const std::string leaf = "leaf" + std::to_string(i);
                const qx::SymbolPath group(*qx::SymbolPath::s_Root, qx::Symbol(i % 2 ? "odd" : "even"));
                // Rows are sized beforehand and each thread writes only its own, so no lock is
                // needed; the joins come before any reading.
                seen[t][i] = qx::SymbolPath(group, qx::Symbol(leaf.c_str())).GetData();
            }
        });
    }
    for (std::thread& th : threads)
        th.join();

    for (int i = 0; i < kPaths; ++i)
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]) << "path " << i << " thread " << t;
    EXPECT_EQ(qx::s_DataMap->size(), before + 2 + kPaths) << "two groups and one record per leaf";
}

}  // namespace
