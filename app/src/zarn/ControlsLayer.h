#pragma once
// The sample program's interface layer: a light-grey panel near the top of
// the screen with a slider, a level bar that follows the slider's value and
// a button whose clicks change the bar's colour. The layer's own root is a
// panel that paints nothing (the plain root panel would cover the whole
// screen in grey), so the layers below show around the controls.
//
// Beside the panel the layer opens a one-line name field (a native view
// over the game) on its first update and focuses it. The typed name comes
// back as text events; when editing ends the field is closed and the layer
// writes a greeting with the name in its place.
//
// Game thread only, like every layer.

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/ui/UILayer.h"

namespace qx {
class ITextInputView;
}

namespace qx::ui {
class Button;
class Panel;
class Slider;
}  // namespace qx::ui

namespace zarn {

class LevelBar;

class ControlsLayer : public qx::ui::UILayer {
public:
    static const wchar_t* const kButtonName;
    static const wchar_t* const kSliderName;
    static constexpr float kMinimum = 0.0f;
    static constexpr float kMaximum = 1.0f;
    static constexpr float kInitialValue = 0.5f;

    // Where the panel sits on the 1024 x 768 screen: its top-left corner,
    // and the height its slider and bar take (the panel's own height is
    // that plus the margins above and below them).
    static constexpr int kPanelLeft = 320;
    static constexpr int kPanelTop = 16;
    static constexpr int kControlHeight = 136;
    static constexpr int kControlMargin = 12;
    static constexpr int kBarWidth = 96;

    // The name field, in the screen's points, and its placeholder; the
    // greeting that takes its place starts with kGreeting.
    static constexpr int kFieldLeft = 780;
    static constexpr int kFieldTop = 220;
    static constexpr int kFieldWidth = 230;
    static constexpr int kFieldHeight = 40;
    static const wchar_t* const kFieldPrompt;
    static const wchar_t* const kGreeting;

    ControlsLayer();
    ~ControlsLayer() override;

    // Opens the name field on the first update; closes it the update after
    // its editing ended.
    bool OnUpdate(const qx::Timestep& step) override;
    // Text events of the name field; everything else goes to the widgets.
    bool OnEvent(const qx::Event& event) override;
    using qx::ui::UILayer::OnDraw;
    // The widgets, then the greeting once the name field has closed.
    void OnDraw(qx::SpriteGraphics& graphics) override;

    const boost::shared_ptr<qx::ui::Panel>& GetPanel() const { return m_Panel; }
    const boost::shared_ptr<qx::ui::Slider>& GetSlider() const { return m_Slider; }
    const boost::shared_ptr<LevelBar>& GetBar() const { return m_Bar; }
    const boost::shared_ptr<qx::ui::Button>& GetButton() const { return m_Button; }
    // Clicks of the button so far.
    int GetClickCount() const { return m_Clicks; }
    // The name field while it is open, else empty.
    const boost::shared_ptr<qx::ITextInputView>& GetNameField() const { return m_NameField; }
    // The field's whole text as last reported, and whether editing ended.
    const qx::String& GetName() const { return m_Name; }
    bool IsNameEntered() const { return m_NameEntered; }

    // The bar's colour after the given number of clicks: the palette in
    // turn, from its first colour.
    static qx::Color GetBarColor(int clicks);

private:
    void InternalOnClick();
    void InternalOnValueChange(float value);

    boost::shared_ptr<qx::ui::Panel> m_Panel;
    boost::shared_ptr<qx::ui::Slider> m_Slider;
    boost::shared_ptr<LevelBar> m_Bar;
    boost::shared_ptr<qx::ui::Button> m_Button;
    int m_Clicks = 0;
    boost::shared_ptr<qx::ITextInputView> m_NameField;
    bool m_NameFieldOpened = false;
    qx::String m_Name;
    bool m_NameEntered = false;
};

}  // namespace zarn
