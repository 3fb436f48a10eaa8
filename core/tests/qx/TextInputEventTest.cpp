#include "qx/TextInputEvent.h"

#include <gtest/gtest.h>

#include "qx/BufferedEventListener.h"
#include "qx/IEventListener.h"

namespace {

// Stands in for a field: events only compare its address.
qx::ITextInputView* const kField = reinterpret_cast<qx::ITextInputView*>(0x1000);

TEST(TextInputEventTest, ChangeAndDismissCarryTheirIdsSourceAndTextWithAnEmptyName)
{
    const qx::TextInputEvent change(kField, L"h\u00e9");
    const qx::TextDismissEvent dismiss(kField);
    EXPECT_EQ(change.GetEventId(), 15);
    EXPECT_EQ(dismiss.GetEventId(), 16);
    EXPECT_EQ(change.GetSource(), kField);
    EXPECT_EQ(dismiss.GetSource(), kField);
    EXPECT_EQ(change.GetText(), qx::String(L"h\u00e9"));
    EXPECT_TRUE(change.ToString().empty());
    EXPECT_TRUE(dismiss.ToString().empty());
}

// The events cross to the game thread as copies of their own, which is
// what lets the input queue take them at all.
TEST(TextInputEventTest, CopiesKeepSourceAndTextAndOutliveTheOriginal)
{
    boost::shared_ptr<qx::Event> changeCopy, dismissCopy;
    {
        const qx::TextInputEvent change(kField, L"abc");
        const qx::TextDismissEvent dismiss(kField);
        changeCopy = change.Clone();
        dismissCopy = dismiss.Clone();
    }
    const auto* change = dynamic_cast<const qx::TextInputEvent*>(changeCopy.get());
    const auto* dismiss = dynamic_cast<const qx::TextDismissEvent*>(dismissCopy.get());
    ASSERT_NE(change, nullptr);
    ASSERT_NE(dismiss, nullptr);
    EXPECT_EQ(change->GetSource(), kField);
    EXPECT_EQ(change->GetText(), qx::String(L"abc"));
    EXPECT_EQ(dismiss->GetSource(), kField);
}

}  // namespace
