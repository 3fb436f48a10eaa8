/*
 * Checks the name and group labels that allocators carry, and that blocks can pass between
 * allocators with different labels. The labels are followed from the constructors through
 * containers made by default to copies and rebound allocators, which must hand on the very same
 * pointers. The last test frees blocks through allocators that did not make them and moves storage
 * from one vector to another.
 */
#include "qx/OrvoSTLAllocator.h"

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Quotes a text but leaves null bare, so a null label and the text "null" compare as different. It
// also keeps null away from the std::string constructor, which must not be given one.
std::string Label(const char* text)
{
    return text ? std::string("\"") + text + "\"" : "null";
}

TEST(OrvoSTLAllocatorTest, LabelsAsConstructed)
{
    struct Case {
        const char* how;
        // Each case is held as a plain OrvoSTLAllocator, so the labels of a string allocator must
        // come through that conversion.
        qx::OrvoSTLAllocator allocator;
        const char* name;
        const char* group;
    };
    const Case cases[] = {
        {"no label", qx::OrvoSTLAllocator(), nullptr, nullptr},
        {"a single label is the group", qx::OrvoSTLAllocator("debug"), nullptr, "debug"},
        {"name then group", qx::OrvoSTLAllocator("VFS::Node", "vfs"), "VFS::Node", "vfs"},
        {"string allocator ignores its label", qx::StringOrvoSTLAllocator("debug"), "String", "string"},
        {"string allocator without a label", qx::StringOrvoSTLAllocator(nullptr), "String", "string"},
        {"string allocator by default", qx::StringOrvoSTLAllocator(), "String", "string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Label(c.allocator.m_Name), Label(c.name)) << c.how;
        EXPECT_EQ(Label(c.allocator.m_Group), Label(c.group)) << c.how;
    }
}

TEST(OrvoSTLAllocatorTest, ContainersMadeWithoutAnAllocatorCarryTheLibraryDefaultGroup)
{
    struct Case {
        const char* container;
        qx::OrvoSTLAllocator allocator;
    };
    // The containers are temporaries; what stays is the allocator, whose group must name the
    // container while its name is null.
    const Case cases[] = {
        {"OrvoSTL vector", orvostl::vector<int>().get_allocator()},
        {"OrvoSTL deque", orvostl::deque<int>().get_allocator()},
        {"OrvoSTL list", orvostl::list<int>().get_allocator()},
        {"OrvoSTL map", orvostl::map<int, int>().get_allocator()},
        {"OrvoSTL set", orvostl::set<int>().get_allocator()},
        {"OrvoSTL hash_map", orvostl::hash_map<int, int>().get_allocator()},
        {"OrvoSTL basic_string", orvostl::string().get_allocator()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Label(c.allocator.m_Group), Label(c.container));
        EXPECT_EQ(c.allocator.m_Name, nullptr) << c.container;
    }
    // The engine's wide string is always "String" / "string".
    const qx::String text;
    EXPECT_EQ(Label(text.get_allocator().m_Name), Label("String"));
    EXPECT_EQ(Label(text.get_allocator().m_Group), Label("string"));
}

TEST(OrvoSTLAllocatorTest, LabelsAreTheSameStaticTextThroughCopiesAndNodeRebinding)
{
    // Static arrays give the labels an address to compare and a lifetime longer than the
    // containers that point to them.
    static const char kName[] = "VFS::Node";
    static const char kGroup[] = "vfs";
    // A list and a map allocate nodes through rebound copies of the allocator.
    orvostl::list<int> nodes{qx::StdAllocator<int, qx::labels::List>(kName, kGroup)};
    nodes.push_back(1);
    orvostl::map<int, int> byId{qx::StdAllocator<std::pair<const int, int>, qx::labels::Map>(kName, kGroup)};
    byId[1] = 2;

    const qx::StdAllocator<int, qx::labels::List> fromList = nodes.get_allocator();
    // Converting from int to double must carry both pointers over, as a container does when it
    // allocates nodes instead of elements.
    const qx::StdAllocator<double, qx::labels::List> rebound(fromList);
    // The braced list holds copies of type OrvoSTLAllocator, so the temporary from
    // byId.get_allocator() needs to live only until its copy is made.
    for (const qx::OrvoSTLAllocator& a : {static_cast<const qx::OrvoSTLAllocator&>(fromList),
                                          static_cast<const qx::OrvoSTLAllocator&>(rebound),
                                          static_cast<const qx::OrvoSTLAllocator&>(byId.get_allocator())}) {
        EXPECT_EQ(a.m_Name, kName) << "the pointer itself, not a copy of the text";
        EXPECT_EQ(a.m_Group, kGroup);
    }
}

TEST(OrvoSTLAllocatorTest, AnyAllocatorReleasesAnotherOnesBlocks)
{
    qx::OrvoSTLAllocator named("VFS::Node", "vfs");
    qx::StringOrvoSTLAllocator text;
    qx::MallocOrvoSTLAllocator plain;

    void* a = named.allocate(32);
    void* b = text.allocate(32, 16, 0);
    void* c = plain.allocate(32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    // Each block goes back through another allocator than its own: named to text, text to plain,
    // plain to named, with the size that was requested.
    text.deallocate(a, 32);
    plain.deallocate(b, 32);
    named.deallocate(c, 32);
    // Equality despite different labels tells a container that it may take over the other's
    // storage.
    EXPECT_TRUE(named == text);

    // Containers with different labels still exchange storage on a move.
    orvostl::vector<int> left{qx::StdAllocator<int>("left")};
    orvostl::vector<int> right{qx::StdAllocator<int>("right")};
    right.assign({1, 2, 3});
    // Taken before the move. If left ends up with this pointer, the elements were handed over and
    // not moved one by one into new storage.
    const int* storage = right.data();
    left = std::move(right);
    EXPECT_EQ(left.data(), storage);
}

}  // namespace
