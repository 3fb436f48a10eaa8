/*
 * Checks a record with fixed numbers of text and number fields. Writes outside the counts are
 * refused and reads outside them give an empty text or zero, so neither reaches past the fields.
 * Clone must give a separate record with the same counts and values.
 */
#include "multiplayer/data/SessionInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace multiplayer {
namespace data {
namespace {

TEST(SessionInfoTest, FieldsAreBoundByTheirCounts)
{
    // With two fields, 2 is the first index too high. The setters take a signed index, so negative
    // ones need refusing as well.
    const struct {
        int index;
        bool taken;
    } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}, {INT32_MIN, false}};
    for (const auto& c : cases) {
        SessionInfo info(2, 2);
        EXPECT_EQ(c.taken, info.SetNumberField(c.index, 77)) << c.index;
        EXPECT_EQ(c.taken, info.SetStringField(c.index, L"text")) << c.index;
        for (unsigned int i = 0; i < 2; ++i) {
            // The cast is reached only for a taken index, which is never negative. For a refused
            // index both fields must still hold their defaults.
            const bool here = c.taken && static_cast<unsigned int>(c.index) == i;
            EXPECT_EQ(here ? 77u : 0u, info.GetNumberField(i)) << c.index;
            EXPECT_EQ(here ? qx::String(L"text") : qx::String(), info.GetStringField(i)) << c.index;
        }
        // Reads past the counts are bound too.
        EXPECT_EQ(0u, info.GetNumberField(2));
        EXPECT_EQ(qx::String(), info.GetStringField(0xFFFFFFFFu));
    }
}

TEST(SessionInfoTest, TheStringCountComesFirstAndClonesAreIndependent)
{
    // The two counts differ, so swapping them in the constructor or in Clone would be noticed.
    SessionInfo info(1, 3);
    EXPECT_EQ(1u, info.GetStringFieldCount());
    EXPECT_EQ(3u, info.GetNumberFieldCount());
    ASSERT_TRUE(info.SetNumberField(0, 1200));
    ASSERT_TRUE(info.SetNumberField(2, 0xFFFFFFFFu));
    ASSERT_TRUE(info.SetStringField(0, L"host"));
    const boost::shared_ptr<SessionInfo> clone = info.Clone();
    ASSERT_TRUE(clone);
    EXPECT_NE(&info, clone.get());
    EXPECT_EQ(1u, clone->GetStringFieldCount());
    EXPECT_EQ(3u, clone->GetNumberFieldCount());
    EXPECT_EQ(1200u, clone->GetNumberField(0));
    EXPECT_EQ(0xFFFFFFFFu, clone->GetNumberField(2));
    EXPECT_EQ(qx::String(L"host"), clone->GetStringField(0));
    // Writing to the clone and reading the original shows that they share no fields.
    clone->SetNumberField(0, 5);
    clone->SetStringField(0, L"other");
    EXPECT_EQ(1200u, info.GetNumberField(0));
    EXPECT_EQ(qx::String(L"host"), info.GetStringField(0));

    SessionInfo empty(0, 0);
    const boost::shared_ptr<SessionInfo> emptyClone = empty.Clone();
    EXPECT_EQ(0u, emptyClone->GetStringFieldCount());
    EXPECT_EQ(0u, emptyClone->GetNumberFieldCount());
    EXPECT_FALSE(emptyClone->SetNumberField(0, 1));
    // Converted straight to unsigned, -1 would become a huge count; the expected result is 0.
    EXPECT_EQ(0u, SessionInfo(-4, -1).GetNumberFieldCount()) << "a negative count makes no fields";
}

}  // namespace
}  // namespace data
}  // namespace multiplayer
