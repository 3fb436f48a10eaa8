// The engine's hold on a text field, made by the platform's factory. No
// host runs, so the field's messages run where they are sent; an input
// queue of the test stands in for the application's.

#include "platform/linux/qx/TextInputViewBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/BufferedEventListener.h"
#include "qx/Event.h"
#include "qx/IFont.h"
#include "qx/TextInputEvent.h"
#include "support/Captured.h"

#include "ViewFixtures.h"

namespace {

qx::TextInput* FieldOf(const boost::shared_ptr<qx::ITextInputView>& view)
{
    return static_cast<qx::NativeView*>(view->GetViewHandle().view)->GetTextInput();
}

class TextInputViewBridgeTest : public ::testing::Test {
protected:
    TextInputViewBridgeTest() : queue(layers) { qx::BufferedEventListener::SetApplicationQueue(&queue); }
    ~TextInputViewBridgeTest() override { qx::BufferedEventListener::SetApplicationQueue(nullptr); }

    viewfixtures::TextEventRecorder layers;  // what the queue's own target (the layer stack) gets
    viewfixtures::TextEventRecorder screen;  // the listener the field is made with
    qx::BufferedEventListener queue;
    viewfixtures::TestWindow window;
};

TEST_F(TextInputViewBridgeTest, GettersAnswerWhatWasLastSetNotWhatWasTyped)
{
    boost::shared_ptr<qx::ITextInputView> view =
        qx::ITextInputView::CreateTextInputView(screen, qx::BaseRectangle<int>(100, 200, 300, 40));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->GetText().empty());
    EXPECT_TRUE(view->GetPrompt().empty());
    EXPECT_EQ(view->GetTextColor(), qx::Color::BLACK);
    EXPECT_FALSE(view->GetFont());
    EXPECT_EQ(view->GetStyle(), qx::kTextInputStyleDefault);
    EXPECT_EQ(view->GetBounds(), qx::BaseRectangle<int>(100, 200, 300, 40));
    EXPECT_EQ(view->GetViewHandle().flags, 0);

    const boost::shared_ptr<qx::IFont> font = qx::IFont::CreatePlatformFont(L"Helvetica", 18.0f);
    view->SetText(L"start");
    view->SetPrompt(L"e-mail");
    view->SetTextColor(qx::Color::BLUE);
    view->SetFont(font);
    view->SetStyle(qx::kTextInputStyleEmail);
    view->SetBounds(qx::BaseRectangle<int>(10, 20, 30, 40));
    qx::TextInput* field = FieldOf(view);
    EXPECT_EQ(field->GetText(), "start");
    EXPECT_EQ(field->GetPlaceholder(), "e-mail");
    EXPECT_EQ(field->GetKeyboardType(), 7);
    EXPECT_EQ(field->GetFont().pointSize, 18.0f);
    EXPECT_EQ(field->GetTextColor().blue, 1.0f);

    window.ShowView(view->GetViewHandle());
    view->Focus();
    field->InsertText("ed");
    EXPECT_EQ(view->GetText(), qx::String(L"start"));
    EXPECT_EQ(view->GetPrompt(), qx::String(L"e-mail"));
    EXPECT_EQ(view->GetTextColor(), qx::Color::BLUE);
    EXPECT_EQ(view->GetFont(), font);
    EXPECT_EQ(view->GetStyle(), qx::kTextInputStyleEmail);
    EXPECT_EQ(view->GetBounds(), qx::BaseRectangle<int>(10, 20, 30, 40));
    view->Unfocus();
    window.HideView(view->GetViewHandle());
}

TEST_F(TextInputViewBridgeTest, TextPastTheFieldsLimitIsCutWhereACharacterEnds)
{
    boost::shared_ptr<qx::ITextInputView> view =
        qx::ITextInputView::CreateTextInputView(screen, qx::BaseRectangle<int>(0, 0, 100, 30));
    ASSERT_TRUE(view);
    // "€" is three bytes: the limit falls inside the last one.
    qx::String text(qx::TextInput::kMaxTextBytes / 3, L'\u20AC');
    text.push_back(L'\u20AC');
    view->SetText(text);
    EXPECT_EQ(view->GetText(), qx::String(qx::TextInput::kMaxTextBytes / 3, L'\u20AC'));
    EXPECT_EQ(FieldOf(view)->GetText().size(), qx::TextInput::kMaxTextBytes / 3 * 3);
}

TEST_F(TextInputViewBridgeTest, ARectangleWithoutASizeGetsNoFieldAndALogLine)
{
    boost::shared_ptr<qx::ITextInputView> view;
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { view = qx::ITextInputView::CreateTextInputView(screen, qx::BaseRectangle<int>(0, 0, -5, 30)); });
    EXPECT_FALSE(view);
    EXPECT_NE(log.find("no text field"), std::string::npos) << log;
}

// The events cross to the game thread in the input queue, addressed to the
// listener the field was made with and naming the bridge.
TEST_F(TextInputViewBridgeTest, EventsWaitInTheInputQueueForTheListenerAndNameTheBridge)
{
    boost::shared_ptr<qx::ITextInputView> view =
        qx::ITextInputView::CreateTextInputView(screen, qx::BaseRectangle<int>(0, 0, 100, 30));
    ASSERT_TRUE(view);
    window.ShowView(view->GetViewHandle());
    view->Focus();
    qx::TextInput* field = FieldOf(view);
    field->InsertText("a");
    field->PressReturn();
    EXPECT_TRUE(screen.ids.empty());
    EXPECT_EQ(queue.GetQueuedCount(), 2);
    queue.Flush();
    EXPECT_EQ(screen.ids, (std::vector<int32_t>{15, 16}));
    EXPECT_EQ(screen.events, (std::vector<std::string>{"change a", "dismiss"}));
    EXPECT_EQ(screen.sources, (std::vector<qx::ITextInputView*>{view.get(), view.get()}));
    EXPECT_TRUE(layers.ids.empty());
    window.HideView(view->GetViewHandle());
}

// A bridge dropped while its field is still on the window and its events
// still queued: the window forgets the field and the queue its events, so
// nothing is left that points at either.
TEST_F(TextInputViewBridgeTest, ADestroyedBridgeDetachesItsFieldAndDropsItsQueuedEvents)
{
    boost::shared_ptr<qx::ITextInputView> kept =
        qx::ITextInputView::CreateTextInputView(screen, qx::BaseRectangle<int>(0, 0, 100, 30));
    boost::shared_ptr<qx::ITextInputView> view =
        qx::ITextInputView::CreateTextInputView(screen, qx::BaseRectangle<int>(0, 50, 100, 30));
    ASSERT_TRUE(view && kept);
    window.ShowView(kept->GetViewHandle());
    window.ShowView(view->GetViewHandle());
    kept->Focus();
    FieldOf(kept)->InsertText("k");
    view->Focus();  // the kept field's editing ends
    FieldOf(view)->InsertText("x");
    EXPECT_EQ(queue.GetQueuedCount(), 3);

    view.reset();
    EXPECT_EQ(window.GetViews().size(), 1u);
    EXPECT_EQ(window.GetFirstResponder(), nullptr);
    EXPECT_EQ(queue.GetQueuedCount(), 2);
    queue.Flush();
    EXPECT_EQ(screen.ids, (std::vector<int32_t>{15, 16}));
    EXPECT_EQ(screen.sources, (std::vector<qx::ITextInputView*>{kept.get(), kept.get()}));
    window.HideView(kept->GetViewHandle());
}

}  // namespace
