/*
 * Keeps the state of a text field drawn over the game's frame: its text, the composition in
 * progress, its place on the window and whether it is being edited. InitWithListener comes first;
 * DidMoveToWindow then ties the field to a window, and only there can Focus start editing. While
 * editing, InsertText, DeleteBackward and SetMarkedText change the state, redraw through
 * InternalRefresh and, when the text itself changed, send it to the listener. Bounds and angle are
 * set under m_GeometryLock and applied by UpdatePosition. After Detach no event is sent and no
 * redraw is made.
 */
#include "platform/linux/qx/TextInput.h"

#include <cmath>

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/PlatformConversion.h"
#include "platform/linux/qx/Utf8Text.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/BufferedEventListener.h"
#include "qx/Color.h"
#include "qx/IRunLoop.h"
#include "qx/ITextInputView.h"
#include "qx/Orientation.h"
#include "qx/TextInputEvent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

bool UsableRect(const PlatformRect& rect)
{
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height) && rect.width >= 0.0f && rect.height >= 0.0f;
}

}  // namespace

TextInput::TextInput(MainThreadQueue* mainThread, BufferedEventListener* inputQueue)
    : DrawnNativeView(mainThread, "TextInput"),
      m_InputQueue(inputQueue),
      m_TextColor(ColorToUIColor(Color::BLACK)),
      m_Font(FontToUIFont(boost::shared_ptr<IFont>()))
{
}

TextInput::~TextInput()
{
    if (m_Window && !m_Detached)
        QX_LOG(log::warn) << "TextInput: destroyed while on a window without being detached\n";
    // Nothing queued may name this field's relay once it is gone; a queue
    // whose application has gone took its events with it.
    BufferedEventListener::DropFromApplicationQueue(m_InputQueue, m_Relay);
    // Gives back the request made by InitWithListener, and only if that call succeeded; a refused
    // one made none.
    if (m_Initialised)
        IRunLoop::RequireSafeMode(false);
}

bool TextInput::InitWithListener(IEventListener* listener, const PlatformRect& bounds)
{
    QX_FAIL_COND_V(m_Initialised, log::warn, false, "the field is set up already");
    QX_FAIL_COND_V(!listener, log::warn, false, "a text field needs a listener");
    QX_FAIL_COND_V(!UsableRect(bounds), log::warn, false,
                   "rectangle (" << bounds.x << ", " << bounds.y << ", " << bounds.width << ", " << bounds.height
                                 << ")");
    // While a field exists, finished frames are shown from the main thread.
    IRunLoop::RequireSafeMode(true);
    m_Initialised = true;
    m_Listener = listener;
    // Events are queued under the relay, not the listener, so the destructor can drop those of
    // this field by naming it.
    m_Relay.m_Target = listener;
    {
        std::lock_guard<std::mutex> guard(m_GeometryLock);
        m_QXBounds = bounds;
        m_OrientationAngle = kInitialOrientationAngle;
    }
    return true;
}

void TextInput::SetTextInputView(ITextInputView* view)
{
    m_TextInputView = view;
}

void TextInput::Close()
{
    InternalPerformAndWait(boost::bind(&TextInput::Detach, this));
}

void TextInput::SetQXBounds(const PlatformRect& bounds)
{
    QX_FAIL_COND(!UsableRect(bounds), log::warn,
                 "rectangle (" << bounds.x << ", " << bounds.y << ", " << bounds.width << ", " << bounds.height
                               << ")");
    {
        std::lock_guard<std::mutex> guard(m_GeometryLock);
        m_QXBounds = bounds;
    }
    // Posted after the lock's block has closed, since UpdatePosition takes the same non-recursive
    // mutex.
    Perform(boost::bind(&TextInput::UpdatePosition, this));
}

PlatformRect TextInput::GetQXBounds() const
{
    std::lock_guard<std::mutex> guard(m_GeometryLock);
    return m_QXBounds;
}

// Null leaves the angle as it is. The result is false in either case and does not tell whether an
// angle was taken.
bool TextInput::SetQXOrientation(const Orientation* orientation)
{
    if (orientation) {
        {
            std::lock_guard<std::mutex> guard(m_GeometryLock);
            m_OrientationAngle = orientation->GetAngle();
        }
        Perform(boost::bind(&TextInput::UpdatePosition, this));
    }
    return false;
}

int32_t TextInput::GetOrientationAngle() const
{
    std::lock_guard<std::mutex> guard(m_GeometryLock);
    return m_OrientationAngle;
}

float TextInput::GetBoundsWidth() const
{
    std::lock_guard<std::mutex> guard(m_GeometryLock);
    return m_QXBounds.width;
}

float TextInput::GetBoundsHeight() const
{
    std::lock_guard<std::mutex> guard(m_GeometryLock);
    return m_QXBounds.height;
}

// The cut keeps m_Text within kMaxTextBytes, which the unsigned subtraction in InsertText relies
// on.
std::string TextInput::InternalFit(const std::string& text, const char* what) const
{
    const size_t fit = utf8::FitLength(text, kMaxTextBytes);
    if (fit < text.size())
        QX_LOG(log::info) << "TextInput: " << what << " of " << text.size() << " bytes cut to " << fit
                          << " (the field holds " << kMaxTextBytes << ")\n";
    return text.substr(0, fit);
}

// Text that is not UTF-8 is refused whole and the old text stays. The listener gets no event: a
// text set by the program is not reported, only what is typed or deleted in the field.
void TextInput::SetText(const std::string& text)
{
    QX_FAIL_COND(!utf8::IsValid(text), log::warn, "the text is not UTF-8");
    m_Text = InternalFit(utf8::WithoutControlCharacters(text), "text");
    InternalRefresh();
}

void TextInput::SetPlaceholder(const std::string& placeholder)
{
    QX_FAIL_COND(!utf8::IsValid(placeholder), log::warn, "the placeholder is not UTF-8");
    m_Placeholder = InternalFit(utf8::WithoutControlCharacters(placeholder), "placeholder");
    InternalRefresh();
}

void TextInput::SetTextColor(const PlatformColor& color)
{
    m_TextColor = color;
    InternalRefresh();
}

void TextInput::SetFont(const PlatformFont& font)
{
    m_Font = font;
    m_DrawingFont.reset();
    InternalRefresh();
}

void TextInput::SetTextInputStyle(int style)
{
    // Cleared before the switch so that a change from the password style to another turns it off
    // again; a style not listed gets the default keyboard.
    m_Secure = false;
    switch (style) {
    case kTextInputStyleEmail: m_KeyboardType = kKeyboardEmailAddress; break;
    case kTextInputStyleNumbers: m_KeyboardType = kKeyboardNumbersAndPunctuation; break;
    case kTextInputStylePassword:
        m_KeyboardType = kKeyboardDefault;
        m_Secure = true;
        break;
    case kTextInputStyleURL: m_KeyboardType = kKeyboardURL; break;
    default: m_KeyboardType = kKeyboardDefault; break;
    }
    InternalRefresh();
}

void TextInput::EnableAutoCorrect(bool enable)
{
    m_Autocorrection = enable ? kAutocorrectionYes : kAutocorrectionNo;
}

void TextInput::EnableAutoCapitalization(bool enable)
{
    m_Autocapitalization = enable ? kAutocapitalizationSentences : kAutocapitalizationNone;
}

void TextInput::Focus()
{
    if (m_Detached || m_Editing)
        return;
    if (!m_Window) {
        QX_LOG(log::warn) << "TextInput: a field on no window cannot be edited; push it first\n";
        return;
    }
    // One field is edited at a time: the one editing gives way (and says
    // so), while the keyboard stays up for this one.
    TextInput* other = m_Window->GetFirstResponder();
    m_Editing = true;
    // The order matters: this field is first responder before the other one resigns.
    // InternalResign clears the window's first responder only if it is still the resigning field,
    // so the other finds the place taken and leaves it alone.
    m_Window->SetFirstResponder(this);
    if (other)
        other->Unfocus();
    UpdatePosition();
}

void TextInput::Unfocus()
{
    if (m_Editing)
        InternalResign(true);
}

// The state is settled before the report, because without an input queue the listener runs inside
// it and may call back into the field. An unfinished composition is thrown away, not added to the
// text.
void TextInput::InternalResign(bool report)
{
    m_Editing = false;
    m_MarkedText.clear();
    if (m_Window && m_Window->GetFirstResponder() == this)
        m_Window->SetFirstResponder(nullptr);
    InternalRefresh();
    if (report)
        TextFieldDidEndEditing();
}

void TextInput::UpdatePosition()
{
    if (!m_Window || m_Detached)
        return;
    PlatformRect bounds;
    int32_t angle;
    {
        // Copied out so that the lock is not held while the window is called.
        std::lock_guard<std::mutex> guard(m_GeometryLock);
        bounds = m_QXBounds;
        angle = m_OrientationAngle;
    }
    const float superWidth = m_Window->GetScreenWidthPoints();
    const float superHeight = m_Window->GetScreenHeightPoints();
    const float cx = bounds.x + bounds.width * 0.5f;
    const float cy = bounds.y + bounds.height * 0.5f;
    // The bounds are given in the turned layout, the centre in the window's own. On a window of
    // 320 by 480 points, bounds (100, 20, 200, 40) have their centre at (200, 40); at 90 degrees
    // it becomes (320 - 40, 200) = (280, 200), at -90 degrees (40, 480 - 200) = (40, 280).
    if (angle == -90) {
        m_CenterX = cy;
        m_CenterY = superHeight - cx;
    } else if (angle == 90) {
        m_CenterX = superWidth - cy;
        m_CenterY = cx;
    } else {
        m_CenterX = cx;
        m_CenterY = cy;
    }
    m_Width = bounds.width;
    m_Height = bounds.height;
    m_TransformDegrees = static_cast<float>(angle);
    // The desktop's input method follows the field without the resign and
    // re-focus a handset's keyboard needs to turn: no end of editing is
    // reported for a turn.
    if (m_Editing) {
        // The input area is an upright box, so a quarter turn swaps its sides: the 200 by 40 field
        // above, at 90 degrees, gives a box of 40 by 200 at (260, 100).
        const bool quarter = angle == 90 || angle == -90;
        const float boxWidth = quarter ? m_Height : m_Width;
        const float boxHeight = quarter ? m_Width : m_Height;
        m_Window->MoveTextInputArea(m_CenterX - boxWidth * 0.5f, m_CenterY - boxHeight * 0.5f, boxWidth, boxHeight);
    }
    InternalRefresh();
}

void TextInput::DidMoveToWindow(HostWindow* window)
{
    if (!window && m_Window) {
        // Taken off the window while edited: editing ends.
        if (m_Editing)
            InternalResign(!m_Detached);
        // Comes after InternalResign, which refreshes the field and could show it again. Both need
        // m_Window to name the old window still, so it is replaced only afterwards.
        m_Window->GetCompositor().Hide(static_cast<NativeView*>(this));
    }
    m_Window = window;
    if (m_Window)
        UpdatePosition();
}

bool TextInput::InternalCanEdit(const char* what) const
{
    if (m_Editing && !m_Detached)
        return true;
    QX_LOG(log::warn) << "TextInput: " << what << " while the field is not being edited; dropped\n";
    return false;
}

// True means the input was taken, even if none of it fitted; false means the field is not being
// edited or the text is not UTF-8. Input goes at the end of the text.
bool TextInput::InsertText(const std::string& text)
{
    if (!InternalCanEdit("typed text"))
        return false;
    QX_FAIL_COND_V(!utf8::IsValid(text), log::warn, false, "typed text is not UTF-8");
    const std::string clean = utf8::WithoutControlCharacters(text);
    // A commit replaces the composition it ends.
    m_MarkedText.clear();
    const size_t room = kMaxTextBytes - m_Text.size();
    const size_t fit = utf8::FitLength(clean, room);
    if (fit < clean.size())
        QX_LOG(log::info) << "TextInput: typed text of " << clean.size() << " bytes cut to " << fit
                          << " (the field holds " << kMaxTextBytes << ")\n";
    // The composition was cleared above, so the field is redrawn, but m_Text is unchanged and no
    // change is reported.
    if (fit == 0) {
        InternalRefresh();
        return true;
    }
    m_Text.append(clean, 0, fit);
    InternalRefresh();
    TextFieldDidChange();
    return true;
}

bool TextInput::DeleteBackward()
{
    if (!InternalCanEdit("a deletion"))
        return false;
    if (m_Text.empty())
        return true;
    // Removes the last character with all its bytes: in "aé", 3 bytes long, the last character
    // starts at byte 1 and erase(1) leaves "a".
    m_Text.erase(utf8::PreviousCharacterStart(m_Text, m_Text.size()));
    InternalRefresh();
    TextFieldDidChange();
    return true;
}

bool TextInput::PressReturn()
{
    if (!InternalCanEdit("the return key"))
        return false;
    if (!IsReturnKeyEnabled()) {
        QX_LOG(log::trace) << "TextInput: the return key is off while the field is empty\n";
        return false;
    }
    return m_Delegate.TextFieldShouldReturn(*this);
}

bool TextInput::SetMarkedText(const std::string& text)
{
    if (!InternalCanEdit("a composition"))
        return false;
    QX_FAIL_COND_V(!utf8::IsValid(text), log::warn, false, "the composition is not UTF-8");
    // Kept apart from m_Text and not reported as a change; an empty string clears it. Characters
    // reach the text when InsertText commits them.
    m_MarkedText = InternalFit(utf8::WithoutControlCharacters(text), "composition");
    InternalRefresh();
    return true;
}

void TextInput::Detach()
{
    if (m_Detached)
        return;
    // Set before the rest, because it silences InternalSend and InternalRefresh while the field is
    // taken apart. m_Window is cleared last, since InternalResign and InternalLeave both need it.
    m_Detached = true;
    m_TextInputView = nullptr;
    if (m_Editing)
        InternalResign(false);
    // Still on a window: the caller never popped it. The window forgets it,
    // so nothing there points at it once it is gone.
    InternalLeave(m_Window);
    m_Window = nullptr;
}

bool TextInput::HitTest(float x, float y)
{
    if (!m_Window || m_Detached)
        return false;
    // Only the placement of this picture is filled in, to let ToViewPoint undo the field's turn;
    // the computed point is not used, just the answer.
    ViewPicture placement;
    placement.centerX = m_CenterX;
    placement.centerY = m_CenterY;
    placement.widthPoints = m_Width;
    placement.heightPoints = m_Height;
    placement.degrees = m_TransformDegrees;
    float viewX = 0, viewY = 0;
    return placement.ToViewPoint(x, y, viewX, viewY);
}

void TextInput::OnTouchBegan(float, float)
{
    Focus();
}

void TextInput::TextFieldDidChange()
{
    InternalSend(TextInputEvent(m_TextInputView, StringFromUTF8(m_Text.data(), static_cast<int32_t>(m_Text.size()))));
}

void TextInput::TextFieldDidEndEditing()
{
    InternalSend(TextDismissEvent(m_TextInputView));
}

void TextInput::InternalSend(const Event& event)
{
    if (m_Detached || !m_Listener)
        return;
    if (!m_InputQueue) {
        m_Listener->OnEvent(event);
        return;
    }
    // The listener lives with the application whose queue this is: once
    // that has gone, so has the listener.
    if (!BufferedEventListener::OfferToApplicationQueue(m_InputQueue, m_Relay, event))
        QX_LOG(log::warn) << "TextInput: the application's input queue has gone; the event is dropped\n";
}

void TextInput::InternalRefresh()
{
    // Detach sets the flag before it resigns, so the refresh in InternalResign does not put the
    // field back on the window.
    if (!m_Detached)
        InternalShowOn(m_Window);
}

}  // namespace qx
