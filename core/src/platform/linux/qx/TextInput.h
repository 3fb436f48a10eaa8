#pragma once
// The native one-line text field of our Linux layer, drawn over the game
// view with the system's fonts: text or, while empty, its placeholder, in
// the field's colour, a caret while it is edited and the input method's
// composition underlined after the text. Its bridge (TextInputViewBridge)
// owns it and sends it the engine's settings; the host's keyboard (SDL2
// text input with the window's input method) or script types into it while
// it is the window's first responder.
//
// Threads. The field's text, look and editing live on the host's main
// thread: every message below runs there, handed over by the bridge
// through the main thread's queue (or at once when no host runs). Only
// its rectangle and turn (SetQXBounds, SetQXOrientation) are given from the
// calling thread; they are kept under a lock and the repositioning that
// follows is handed to the main thread. Construction, initialisation and
// destruction run on the thread that makes and drops the bridge (the game
// thread), and so do the safe-mode requests they make; the bridge detaches
// the field on the main thread first (Detach).
//
// Events. Each change of the text sends a qx::TextInputEvent with the
// whole text, each end of editing a qx::TextDismissEvent, both naming the
// bridge. They go to the application's input queue, addressed to the
// listener given at creation, and so reach it on the game thread in the
// order they happened; with no application queue (no game thread), they
// go straight to the listener on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/DrawnNativeView.h"
#include "platform/linux/qx/PlatformTypes.h"
#include "platform/linux/qx/TextInputDelegate.h"
#include "qx/IEventListener.h"
#include "qx/QXString.h"

namespace qx {

class BufferedEventListener;
class Event;
class FontUIFont;
class HostWindow;
class ITextInputView;
class MainThreadQueue;
class Orientation;
struct ViewPicture;

class TextInput : public DrawnNativeView {
public:
    // The most text a field holds, in UTF-8 bytes; longer text is cut at
    // the last whole character that fits.
    static constexpr size_t kMaxTextBytes = 1024;
    // The field's turn before any orientation is set, in degrees.
    static constexpr int32_t kInitialOrientationAngle = 90;
    // Degrees to radians as the positioning rule turns them.
    static constexpr double kRadiansPerDegree = 0.017453294;
    // The platform's keyboard values the style table and the switches
    // select (kept for the host; a desktop keyboard has one layout).
    static constexpr int kKeyboardDefault = 0;
    static constexpr int kKeyboardNumbersAndPunctuation = 2;
    static constexpr int kKeyboardURL = 3;
    static constexpr int kKeyboardEmailAddress = 7;
    static constexpr int kReturnKeyDone = 9;
    static constexpr int kAutocorrectionDefault = 0;
    static constexpr int kAutocorrectionNo = 1;
    static constexpr int kAutocorrectionYes = 2;
    static constexpr int kAutocapitalizationNone = 0;
    static constexpr int kAutocapitalizationSentences = 2;
    // Drawing: the placeholder's grey and the caret's width, in points.
    static constexpr uint8_t kPlaceholderGray = 0xB3;
    static constexpr float kCaretWidthPoints = 2.0f;
    // What a masked (password) field shows for each character: a bullet.
    static constexpr wchar_t kMaskCharacter = 0x2022;

    // The main thread's queue (null: no host, messages run where they are
    // sent) and the application's input queue (null: events go straight to
    // the listener). Neither is owned; both must outlive the field.
    TextInput(MainThreadQueue* mainThread, BufferedEventListener* inputQueue);
    // Withdraws the field's safe-mode request; drops events still queued
    // for its listener.
    ~TextInput() override;

    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // initWithListener:bounds: the listener (not owned, not null) and the
    // rectangle in the engine's oriented screen points. Asks for safe mode.
    // False, with a log line, for no listener or a rectangle whose size is
    // not a finite number of at least 0; the field then asks for nothing.
    bool InitWithListener(IEventListener* listener, const PlatformRect& bounds);
    // The bridge that owns the field, named as the source of its events.
    void SetTextInputView(ITextInputView* view);
    // The bridge's side of Detach: runs it on the main thread and waits
    // (at once without a host, or once the host has stopped taking work).
    void Close();
    IEventListener* GetListener() const { return m_Listener; }
    bool IsInitialised() const { return m_Initialised; }

    // Any thread: the rectangle and the turn; each hands the repositioning
    // to the main thread. SetQXOrientation answers false: the orientation
    // goes on to the views below.
    void SetQXBounds(const PlatformRect& bounds);
    PlatformRect GetQXBounds() const;
    bool SetQXOrientation(const Orientation* orientation);
    int32_t GetOrientationAngle() const;
    // The field's own size (its bounds), points.
    float GetBoundsWidth() const;
    float GetBoundsHeight() const;

    // Main thread: the messages the bridge sends. Text and placeholder are
    // UTF-8; text that is not is refused with a log line.
    void SetText(const std::string& text);
    void SetPlaceholder(const std::string& placeholder);
    void SetTextColor(const PlatformColor& color);
    void SetFont(const PlatformFont& font);
    // By the style table; any other value is the default style.
    void SetTextInputStyle(int style);
    void EnableAutoCorrect(bool enable);
    void EnableAutoCapitalization(bool enable);
    // Become the first responder (the window's keyboard types here) and
    // resign it. A field on no window cannot become it (logged).
    void Focus();
    void Unfocus();
    // Centre, size and turn on the window from the rectangle and the angle.
    void UpdatePosition();
    void DidMoveToWindow(HostWindow* window) override;

    // Main thread: the keyboard. False, with a log line, while the field is
    // not being edited (and for text that is not UTF-8). Each change sends
    // one text event with the whole text; text past the field's limit is
    // cut at the last whole character that fits.
    bool InsertText(const std::string& text);
    bool DeleteBackward();
    // The return key: only while there is text. Asks the delegate, which
    // ends editing.
    bool PressReturn();
    // The input method's composition, shown after the text until it is
    // committed (InsertText) or cleared; it is no part of the text.
    bool SetMarkedText(const std::string& text);

    // Main thread: the bridge's goodbye. The field forgets the bridge and
    // its listener (no event names the bridge any more), leaves its window
    // and the first responder without a word, and takes nothing from the
    // keyboard again.
    void Detach();

    // Main thread: a tap on the field begins editing.
    bool HitTest(float x, float y) override;
    void OnTouchBegan(float x, float y) override;
    TextInput* GetTextInput() override { return this; }

    // Main thread: the field as it stands.
    const std::string& GetText() const { return m_Text; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }
    const std::string& GetMarkedText() const { return m_MarkedText; }
    const PlatformColor& GetTextColor() const { return m_TextColor; }
    const PlatformFont& GetFont() const { return m_Font; }
    int GetKeyboardType() const { return m_KeyboardType; }
    bool IsSecureTextEntry() const { return m_Secure; }
    int GetAutocorrectionType() const { return m_Autocorrection; }
    int GetAutocapitalizationType() const { return m_Autocapitalization; }
    int GetReturnKeyType() const { return kReturnKeyDone; }
    bool IsReturnKeyEnabled() const { return !m_Text.empty(); }
    bool IsFirstResponder() const { return m_Editing; }
    HostWindow* GetWindow() const { return m_Window; }
    // From the last UpdatePosition on a window: the centre on the window
    // (points), the size and the turn in degrees.
    float GetCenterX() const { return m_CenterX; }
    float GetCenterY() const { return m_CenterY; }
    float GetTransformDegrees() const { return m_TransformDegrees; }
    const TextInputDelegate& GetDelegate() const { return m_Delegate; }

    // The field drawn at the pixels per point, upright, with its placement
    // from the last UpdatePosition; null for a field too small or too large
    // to draw.
    boost::shared_ptr<ViewPicture> Draw(float pixelsPerPoint) const override;

    // The text field change handlers.
    void TextFieldDidChange();
    void TextFieldDidEndEditing();

private:
    // Forwards an event queued for the listener; queued events name this
    // relay, so dropping a field's events never touches another field's.
    class Relay : public IEventListener {
    public:
        bool OnEvent(const Event& event) override { return m_Target ? m_Target->OnEvent(event) : false; }
        IEventListener* m_Target = nullptr;
    };

    void InternalSend(const Event& event);
    bool InternalCanEdit(const char* what) const;
    // Main thread: hands the field's new look to the window.
    void InternalRefresh();
    void InternalResign(bool report);
    std::string InternalFit(const std::string& text, const char* what) const;
    String InternalShownText() const;

    BufferedEventListener* m_InputQueue;
    Relay m_Relay;
    ITextInputView* m_TextInputView = nullptr;
    IEventListener* m_Listener = nullptr;
    TextInputDelegate m_Delegate;
    bool m_Initialised = false;

    // Given from any thread.
    mutable std::mutex m_GeometryLock;
    PlatformRect m_QXBounds;
    int32_t m_OrientationAngle = kInitialOrientationAngle;

    // Main thread.
    HostWindow* m_Window = nullptr;
    bool m_Detached = false;
    bool m_Editing = false;
    std::string m_Text;
    std::string m_Placeholder;
    std::string m_MarkedText;
    PlatformColor m_TextColor;
    PlatformFont m_Font;
    mutable boost::shared_ptr<FontUIFont> m_DrawingFont;
    int m_KeyboardType = kKeyboardDefault;
    bool m_Secure = false;
    int m_Autocorrection = kAutocorrectionDefault;
    int m_Autocapitalization = kAutocapitalizationSentences;
    float m_CenterX = 0.0f;
    float m_CenterY = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_TransformDegrees = 0.0f;
};

}  // namespace qx
