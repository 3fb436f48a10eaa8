// The native text field on its own: no host, so its messages run where
// they are sent (this thread plays the main thread), and no application
// queue, so its events go straight to the listener. A window of the test
// keeps the views and the keyboard's first responder.

#include "platform/linux/qx/TextInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/qx/PlatformConversion.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/Color.h"
#include "qx/Event.h"
#include "qx/IRunLoop.h"
#include "qx/ITextInputView.h"
#include "qx/Orientation.h"
#include "qx/TextInputEvent.h"

#include "ViewFixtures.h"

namespace {

using viewfixtures::TestWindow;

qx::ViewHandle HandleOf(qx::TextInput& field)
{
    qx::ViewHandle handle;
    handle.view = static_cast<qx::NativeView*>(&field);
    return handle;
}

qx::PlatformRect Rect(float x, float y, float width, float height)
{
    qx::PlatformRect rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

qx::ITextInputView* const kBridge = reinterpret_cast<qx::ITextInputView*>(0x2000);

class TextInputTest : public ::testing::Test {
protected:
    // A field on the window (768 x 1024 points, one pixel a point) at
    // 100, 200, 300, 40; the fixture keeps it and detaches it at the end,
    // as its bridge would.
    qx::TextInput* MakeField(bool onWindow = true)
    {
        m_Fields.emplace_back(new qx::TextInput(nullptr, nullptr));
        qx::TextInput* field = m_Fields.back().get();
        EXPECT_TRUE(field->InitWithListener(&listener, Rect(100, 200, 300, 40)));
        field->SetTextInputView(kBridge);
        if (onWindow)
            window.ShowView(HandleOf(*field));
        return field;
    }
    void TearDown() override
    {
        for (const auto& field : m_Fields)
            field->Detach();
        m_Fields.clear();
    }

    viewfixtures::TextEventRecorder listener;
    TestWindow window;

private:
    std::vector<std::unique_ptr<qx::TextInput>> m_Fields;
};

TEST_F(TextInputTest, TheFieldIsPlacedByTheOrientationsAngle)
{
    const struct {
        bool setAngle;
        int32_t angle;
        float cx, cy, degrees;
    } cases[] = {
        {false, 0, 548, 250, 90},  // before any orientation: laid out for 90
        {true, 90, 548, 250, 90},
        {true, -90, 220, 774, -90},
        {true, 0, 250, 220, 0},
        {true, 180, 250, 220, 180},  // any other angle: the centre as it is
    };
    for (const auto& c : cases) {
        qx::TextInput* field = MakeField();
        if (c.setAngle) {
            const qx::Orientation orientation(1024, 768, c.angle);
            EXPECT_FALSE(field->SetQXOrientation(&orientation));  // the views below get it too
        }
        EXPECT_FLOAT_EQ(field->GetCenterX(), c.cx) << c.angle;
        EXPECT_FLOAT_EQ(field->GetCenterY(), c.cy) << c.angle;
        EXPECT_FLOAT_EQ(field->GetTransformDegrees(), c.degrees) << c.angle;
        EXPECT_FLOAT_EQ(field->GetBoundsWidth(), 300);
        EXPECT_FLOAT_EQ(field->GetBoundsHeight(), 40);
        const boost::shared_ptr<const qx::ViewPicture> picture =
            window.GetCompositor().GetPicture(static_cast<qx::NativeView*>(field));
        ASSERT_TRUE(picture) << c.angle;
        EXPECT_FLOAT_EQ(picture->centerX, c.cx);
        EXPECT_FLOAT_EQ(picture->degrees, c.degrees);
        window.HideView(HandleOf(*field));
    }
}

TEST_F(TextInputTest, TheStyleSelectsTheKeyboardAndTheMasking)
{
    const struct {
        int style, keyboard;
        bool secure;
    } cases[] = {{0, 0, false}, {1, 7, false}, {2, 2, false}, {3, 0, true}, {4, 3, false}, {5, 0, false}, {-1, 0, false}};
    qx::TextInput* field = MakeField(false);
    for (const auto& c : cases) {
        field->SetTextInputStyle(c.style);
        EXPECT_EQ(field->GetKeyboardType(), c.keyboard) << c.style;
        EXPECT_EQ(field->IsSecureTextEntry(), c.secure) << c.style;
    }
    field->EnableAutoCorrect(true);
    EXPECT_EQ(field->GetAutocorrectionType(), 2);
    field->EnableAutoCorrect(false);
    EXPECT_EQ(field->GetAutocorrectionType(), 1);
    field->EnableAutoCapitalization(true);
    EXPECT_EQ(field->GetAutocapitalizationType(), 2);
    field->EnableAutoCapitalization(false);
    EXPECT_EQ(field->GetAutocapitalizationType(), 0);
    EXPECT_EQ(field->GetReturnKeyType(), 9);
}

TEST_F(TextInputTest, EveryKeystrokeDeletionAndPasteSendsTheWholeText)
{
    qx::TextInput* field = MakeField();
    field->Focus();
    ASSERT_TRUE(field->IsFirstResponder());
    EXPECT_EQ(window.GetFirstResponder(), field);
    EXPECT_TRUE(field->InsertText("h"));
    EXPECT_TRUE(field->InsertText("\xC3\xA9"));
    EXPECT_TRUE(field->InsertText("llo"));  // a paste: one change
    EXPECT_TRUE(field->DeleteBackward());   // the whole last character
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"change h", "change h\xC3\xA9", "change h\xC3\xA9llo", "change h\xC3\xA9ll"}));
    for (qx::ITextInputView* source : listener.sources)
        EXPECT_EQ(source, kBridge);
    // Setting the text is no change the user made.
    field->SetText("");
    EXPECT_TRUE(field->DeleteBackward());  // nothing to delete: no change
    EXPECT_EQ(listener.events.size(), 4u);
}

TEST_F(TextInputTest, ReturnEndsEditingOnceAndOnlyWhenThereIsText)
{
    qx::TextInput* field = MakeField();
    field->Focus();
    EXPECT_FALSE(field->IsReturnKeyEnabled());
    EXPECT_FALSE(field->PressReturn());
    EXPECT_TRUE(field->IsFirstResponder());
    EXPECT_TRUE(listener.events.empty());

    field->InsertText("a");
    EXPECT_TRUE(field->IsReturnKeyEnabled());
    EXPECT_TRUE(field->PressReturn());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"change a", "dismiss"}));
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_EQ(window.GetFirstResponder(), nullptr);
    EXPECT_EQ(window.inputMethod, (std::vector<std::string>{"start", "stop"}));
    // The keyboard is gone: nothing more is typed or ended.
    EXPECT_FALSE(field->PressReturn());
    EXPECT_FALSE(field->InsertText("b"));
    field->Unfocus();
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST_F(TextInputTest, OneFieldIsEditedAtATime)
{
    qx::TextInput* first = MakeField();
    qx::TextInput* second = MakeField();
    first->Focus();
    second->Focus();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dismiss"}));
    EXPECT_FALSE(first->IsFirstResponder());
    EXPECT_EQ(window.GetFirstResponder(), second);
    // One start for the keyboard: it went from one field to the other.
    EXPECT_EQ(window.inputMethod, (std::vector<std::string>{"start"}));
}

TEST_F(TextInputTest, TextPastTheLimitIsCutAtACharacterBoundary)
{
    const size_t limit = qx::TextInput::kMaxTextBytes;
    qx::TextInput* field = MakeField();
    // "é" takes two bytes: one byte short of room, it is left out whole.
    field->SetText(std::string(limit - 1, 'a') + "\xC3\xA9");
    EXPECT_EQ(field->GetText(), std::string(limit - 1, 'a'));

    field->SetText(std::string(limit - 2, 'a'));
    field->Focus();
    EXPECT_TRUE(field->InsertText("\xE2\x82\xAC"));  // three bytes: no room
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(field->InsertText("\xC3\xA9\xC3\xA9"));  // room for the first only
    EXPECT_EQ(field->GetText(), std::string(limit - 2, 'a') + "\xC3\xA9");
    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_EQ(listener.events[0], "change " + field->GetText());
}

TEST_F(TextInputTest, BytesThatAreNotTextAndEditingOffTheWindowAreRefused)
{
    qx::TextInput* away = MakeField(false);
    away->Focus();  // a field on no window cannot be edited
    EXPECT_FALSE(away->IsFirstResponder());
    EXPECT_FALSE(away->InsertText("a"));

    qx::TextInput* field = MakeField();
    field->SetText("ok");
    field->SetText("bad \xFF");
    EXPECT_EQ(field->GetText(), "ok");
    field->Focus();
    EXPECT_FALSE(field->InsertText("\xC3"));
    EXPECT_TRUE(field->InsertText("\ttab"));  // no control characters in one line
    EXPECT_EQ(field->GetText(), "oktab");

    qx::TextInput unset(nullptr, nullptr);
    EXPECT_FALSE(unset.InitWithListener(nullptr, Rect(0, 0, 10, 10)));
    EXPECT_FALSE(unset.InitWithListener(&listener, Rect(0, 0, -1, 10)));
    EXPECT_FALSE(unset.IsInitialised());
}

TEST_F(TextInputTest, TakenOffTheWindowWhileEditedItEndsEditingOnce)
{
    qx::TextInput* field = MakeField();
    field->Focus();
    window.HideView(HandleOf(*field));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"dismiss"}));
    EXPECT_EQ(window.GetFirstResponder(), nullptr);
    EXPECT_TRUE(window.GetCompositor().IsEmpty());
}

// The bridge's goodbye: from then on nothing names the bridge and nothing
// on the window points at the field, even one never taken off it.
TEST_F(TextInputTest, ADetachedFieldSendsNothingAndLeavesNothingOnTheWindow)
{
    qx::TextInput* field = MakeField();
    field->Focus();
    field->Detach();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(window.GetViews().empty());
    EXPECT_TRUE(window.GetCompositor().IsEmpty());
    EXPECT_EQ(window.GetFirstResponder(), nullptr);
    EXPECT_FALSE(field->InsertText("a"));
    field->Focus();
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(TextInputTest, EachFieldAsksForSafeModeWhileItExists)
{
    const int before = qx::s_SafeMode;
    std::unique_ptr<qx::TextInput> first(new qx::TextInput(nullptr, nullptr));
    std::unique_ptr<qx::TextInput> second(new qx::TextInput(nullptr, nullptr));
    EXPECT_EQ(qx::s_SafeMode, before);
    ASSERT_TRUE(first->InitWithListener(&listener, Rect(0, 0, 10, 10)));
    ASSERT_TRUE(second->InitWithListener(&listener, Rect(0, 0, 10, 10)));
    EXPECT_EQ(qx::s_SafeMode, before + 2);
    first.reset();
    EXPECT_EQ(qx::s_SafeMode, before + 1);
    second.reset();
    EXPECT_EQ(qx::s_SafeMode, before);
    // A field that was never set up asks for nothing and withdraws nothing.
    { qx::TextInput unset(nullptr, nullptr); }
    EXPECT_EQ(qx::s_SafeMode, before);
}

TEST_F(TextInputTest, ATapOnTheTurnedFieldBeginsEditing)
{
    qx::TextInput* field = MakeField();  // angle 90: 40 wide, 300 tall at (548, 250)
    EXPECT_TRUE(field->HitTest(548, 250));
    EXPECT_TRUE(field->HitTest(530, 110));
    EXPECT_FALSE(field->HitTest(500, 250));
    EXPECT_FALSE(field->HitTest(548, 90));
    field->OnTouchBegan(548, 250);
    EXPECT_TRUE(field->IsFirstResponder());
}

// Counts the pixels of a picture by what they hold.
struct Inks {
    int empty = 0, gray = 0, red = 0, other = 0;
};

Inks CountInks(const qx::ViewPicture& picture)
{
    Inks inks;
    const std::vector<uint8_t>& p = picture.rgbaBottomUp;
    for (size_t i = 0; i < p.size(); i += 4) {
        if (p[i + 3] == 0)
            ++inks.empty;
        else if (p[i] > 0 && p[i + 1] == 0 && p[i + 2] == 0)
            ++inks.red;
        else if (p[i] == p[i + 1] && p[i + 1] == p[i + 2])
            ++inks.gray;
        else
            ++inks.other;
    }
    return inks;
}

TEST_F(TextInputTest, TheTextIsDrawnInItsColourAndThePlaceholderInGrey)
{
    qx::TextInput* field = MakeField();
    field->SetTextColor(qx::ColorToUIColor(qx::Color::RED));
    field->SetPlaceholder("e-mail");
    const boost::shared_ptr<qx::ViewPicture> placeholder = field->Draw(1.0f);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->pixelWidth, 300);
    EXPECT_EQ(placeholder->pixelHeight, 40);
    const Inks empty = CountInks(*placeholder);
    EXPECT_GT(empty.gray, 20);
    EXPECT_EQ(empty.red, 0);

    field->SetText("Hello");
    const Inks text = CountInks(*field->Draw(1.0f));
    EXPECT_GT(text.red, 20);
    EXPECT_EQ(text.gray, 0);
    EXPECT_EQ(text.other, 0);
    // Twice the pixels a point: the same field, twice as fine.
    const boost::shared_ptr<qx::ViewPicture> fine = field->Draw(2.0f);
    EXPECT_EQ(fine->pixelWidth, 600);
    EXPECT_EQ(fine->pixelHeight, 80);
    EXPECT_GT(CountInks(*fine).red, 2 * text.red);
}

TEST_F(TextInputTest, AMaskedFieldShowsABulletForEachCharacterAndNeverTheCharacters)
{
    qx::TextInput* masked = MakeField();
    masked->SetTextInputStyle(qx::kTextInputStylePassword);
    masked->SetText("abc");
    qx::TextInput* bullets = MakeField();
    bullets->SetText("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    qx::TextInput* plain = MakeField();
    plain->SetText("abc");
    const boost::shared_ptr<qx::ViewPicture> maskedPicture = masked->Draw(1.0f);
    ASSERT_TRUE(maskedPicture);
    EXPECT_EQ(maskedPicture->rgbaBottomUp, bullets->Draw(1.0f)->rgbaBottomUp);
    EXPECT_NE(maskedPicture->rgbaBottomUp, plain->Draw(1.0f)->rgbaBottomUp);
}

}  // namespace
