/*
 * Passes the engine's text-field calls on to the native field the bridge owns. Text, prompt,
 * colour, font and style are kept here for the getters and sent to the field through its Perform,
 * already in the platform's form; bounds go straight to the field and are read back from it.
 * CreateTextInputView makes the field, gives it its listener and rectangle, wraps it in a bridge
 * and only then tells the field which bridge that is.
 */
#include "platform/linux/qx/TextInputViewBridge.h"

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/PlatformConversion.h"
#include "platform/linux/qx/Utf8Text.h"
#include "qx/BufferedEventListener.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The engine's text in the platform's form, cut like the field cuts it.
std::string PlatformText(const String& text, const char* what)
{
    const std::string bytes = StringToStdString(text);
    // 1023 ASCII bytes followed by a two-byte character make 1025, over the limit of 1024; the cut
    // falls at 1023, so the character is dropped whole.
    const size_t fit = utf8::FitLength(bytes, TextInput::kMaxTextBytes);
    if (fit < bytes.size())
        QX_LOG(log::info) << "TextInputViewBridge: " << what << " of " << bytes.size() << " bytes cut to " << fit
                          << " (a field holds " << TextInput::kMaxTextBytes << ")\n";
    return bytes.substr(0, fit);
}

}  // namespace

TextInputViewBridge::TextInputViewBridge(std::unique_ptr<TextInput> field) : ViewUIViewBridge(std::move(field)) {}

TextInputViewBridge::~TextInputViewBridge()
{
    // The base class still holds the field here, so Close can detach it on the main thread before
    // it is destroyed.
    if (TextInput* field = GetNativeView())
        field->Close();
}

void TextInputViewBridge::SetBounds(const BaseRectangle<int>& bounds)
{
    if (TextInput* field = GetNativeView())
        field->SetQXBounds(RectangleToCGRect(bounds));
}

BaseRectangle<int> TextInputViewBridge::GetBounds()
{
    TextInput* field = GetNativeView();
    return field ? RectangleFromCGRect(field->GetQXBounds()) : BaseRectangle<int>();
}

void TextInputViewBridge::SetPrompt(const String& prompt)
{
    const std::string bytes = PlatformText(prompt, "prompt");
    m_Prompt = StringFromStdString(bytes);
    // The message holds its own copy of the bytes, which outlives this call.
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::SetPlaceholder, field, bytes));
}

void TextInputViewBridge::SetText(const String& text)
{
    const std::string bytes = PlatformText(text, "text");
    // Kept from the cut bytes, so the getter matches what the field is sent; text typed later
    // doesn't change m_Text.
    m_Text = StringFromStdString(bytes);
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::SetText, field, bytes));
}

void TextInputViewBridge::SetTextColor(const Color& color)
{
    m_TextColor = color;
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::SetTextColor, field, ColorToUIColor(color)));
}

void TextInputViewBridge::SetFont(const boost::shared_ptr<IFont>& font)
{
    m_Font = font;
    // The font is converted on the calling thread, so the message carries a PlatformFont and not
    // the engine's shared font.
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::SetFont, field, FontToUIFont(font)));
}

void TextInputViewBridge::SetStyle(TextInputStyle style)
{
    m_Style = style;
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::SetTextInputStyle, field, static_cast<int>(style)));
}

void TextInputViewBridge::EnableAutoCorrect(bool enable)
{
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::EnableAutoCorrect, field, enable));
}

void TextInputViewBridge::EnableAutoCapitalization(bool enable)
{
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::EnableAutoCapitalization, field, enable));
}

void TextInputViewBridge::Focus()
{
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::Focus, field));
}

void TextInputViewBridge::Unfocus()
{
    if (TextInput* field = GetNativeView())
        field->Perform(boost::bind(&TextInput::Unfocus, field));
}

boost::shared_ptr<ITextInputView> ITextInputView::CreateTextInputView(IEventListener& listener,
                                                                      const BaseRectangle<int>& bounds)
{
    // The host's main thread, where the field lives; without a host the
    // field's messages run where they are sent.
    NativeViewStack* stack = Platform::GetPlatform().GetViewStack();
    std::unique_ptr<TextInput> field(
        new TextInput(stack ? &stack->GetMainThreadQueue() : nullptr, BufferedEventListener::GetApplicationQueue()));
    if (!field->InitWithListener(&listener, RectangleToCGRect(bounds))) {
        QX_LOG(log::error) << "TextInputViewBridge: no text field for the rectangle (" << bounds.x << ", " << bounds.y
                           << ", " << bounds.width << ", " << bounds.height << ")\n";
        // The unique_ptr destroys the refused field on return, and the caller gets null.
        return boost::shared_ptr<ITextInputView>();
    }
    // The raw pointer is taken before the move empties field; the bridge's address exists only
    // after it.
    TextInput* native = field.get();
    boost::shared_ptr<TextInputViewBridge> bridge(new TextInputViewBridge(std::move(field)));
    native->SetTextInputView(bridge.get());
    return bridge;
}

}  // namespace qx
