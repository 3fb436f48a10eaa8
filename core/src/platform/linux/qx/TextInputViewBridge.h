#pragma once
// The engine's hold on a native text field (qx::ITextInputView): the only
// owner of the field. Setters hand the field its message on the main
// thread and keep the value, so getters answer at once from what was last
// set; SetBounds gives the field its rectangle from the calling thread
// (the field keeps it under a lock) and GetBounds reads it back.
//
// Destroying the bridge detaches the field on the main thread first, and
// waits for that: from then on no event names the bridge, the window and
// the keyboard hold nothing of the field, and events of the field still
// queued for the game thread are dropped with it.

#include <memory>

#include "platform/linux/qx/TextInput.h"
#include "platform/linux/qx/ViewUIViewBridge.h"
#include "qx/ITextInputView.h"

namespace qx {

class TextInputViewBridge : public ViewUIViewBridge<TextInput, ITextInputView> {
public:
    explicit TextInputViewBridge(std::unique_ptr<TextInput> field);
    ~TextInputViewBridge() override;

    void SetBounds(const BaseRectangle<int>& bounds) override;
    BaseRectangle<int> GetBounds() override;
    void SetPrompt(const String& prompt) override;
    String GetPrompt() override { return m_Prompt; }
    // Text past the field's limit is cut at the last whole character that
    // fits (logged); the cut text is what GetText answers.
    void SetText(const String& text) override;
    String GetText() override { return m_Text; }
    void SetTextColor(const Color& color) override;
    Color GetTextColor() override { return m_TextColor; }
    void SetFont(const boost::shared_ptr<IFont>& font) override;
    const boost::shared_ptr<IFont>& GetFont() override { return m_Font; }
    void SetStyle(TextInputStyle style) override;
    TextInputStyle GetStyle() override { return m_Style; }
    void EnableAutoCorrect(bool enable) override;
    void EnableAutoCapitalization(bool enable) override;
    void Focus() override;
    void Unfocus() override;

private:
    String m_Text;
    String m_Prompt;
    Color m_TextColor = Color::BLACK;
    boost::shared_ptr<IFont> m_Font;
    TextInputStyle m_Style = kTextInputStyleDefault;
};

}  // namespace qx
