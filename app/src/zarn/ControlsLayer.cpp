/*
 * Ties three widgets together through handlers: a slider change becomes a level on the bar, and a
 * click moves the bar to its next palette colour. The name field's life is spread over three
 * overrides that share m_NameFieldOpened, m_NameField and m_NameEntered. OnUpdate opens the field,
 * OnEvent stores its text and notes the end of editing, a later OnUpdate pops the view, and from
 * then on OnDraw writes the greeting.
 */
#include "zarn/ControlsLayer.h"

#include <boost/make_shared.hpp>

#include "qx/ITextInputView.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextAlignment.h"
#include "qx/TextInputEvent.h"
#include "qx/ui/Button.h"
#include "qx/ui/HBox.h"
#include "qx/ui/Panel.h"
#include "qx/ui/Slider.h"
#include "qx/ui/VBox.h"
#include "qx/ui/plain/PlainSkin.h"
#include "zarn/LevelBar.h"

namespace zarn {

const wchar_t* const ControlsLayer::kButtonName = L"Colour";
const wchar_t* const ControlsLayer::kSliderName = L"Level";
const wchar_t* const ControlsLayer::kFieldPrompt = L"Your name";
const wchar_t* const ControlsLayer::kGreeting = L"Hello, ";

namespace {

const qx::Color kBarPalette[] = {qx::Color::GREEN, qx::Color::CYAN, qx::Color::MAGENTA, qx::Color::YELLOW};
// Taken from the array, so a colour added to the palette joins the cycle in GetBarColor without
// another change.
constexpr int kPaletteSize = static_cast<int>(sizeof kBarPalette / sizeof kBarPalette[0]);

// Room between the controls and around them inside the panel.
constexpr uint16_t kEdgePoints = 16;
constexpr uint16_t kGapPoints = 24;

}  // namespace

ControlsLayer::ControlsLayer() : qx::ui::UILayer("Controls")
{
    qx::ui::plain::PlainSkin& skin = *GetSkin();
    const uint16_t margin = static_cast<uint16_t>(kControlMargin);

    // The slider and the bar share the panel's height; the button sits in
    // the middle of it (equal stretch above and below).
    m_Slider = boost::make_shared<qx::ui::Slider>(kSliderName, kMinimum, kMaximum);
    m_Slider->SetValue(kInitialValue);
    m_Slider->leftMargin = qx::ui::Constraint(kEdgePoints, 0);
    m_Slider->topMargin = qx::ui::Constraint(margin, 0);
    m_Slider->bottomMargin = qx::ui::Constraint(margin, 0);
    // Set only after SetValue above, because InternalOnValueChange uses m_Bar, which does not
    // exist yet at this point. The handler holds a bare this, so it must not be called once the
    // layer is gone.
    m_Slider->SetValueChangeHandler([this](float value) { InternalOnValueChange(value); });

    m_Bar = boost::make_shared<LevelBar>(L"Bar", kBarWidth, kControlHeight);
    m_Bar->leftMargin = qx::ui::Constraint(kGapPoints, 0);
    m_Bar->topMargin = qx::ui::Constraint(margin, 0);
    m_Bar->bottomMargin = qx::ui::Constraint(margin, 0);
    m_Bar->SetFillColor(GetBarColor(0));
    // Gives the bar its first level by hand, since the slider got its value before it had a
    // handler: (0.5 - 0) / (1 - 0) = 0.5.
    InternalOnValueChange(kInitialValue);

    m_Button = skin.Button(kButtonName);
    m_Button->leftMargin = qx::ui::Constraint(kGapPoints, 0);
    m_Button->rightMargin = qx::ui::Constraint(kEdgePoints, 0);
    m_Button->topMargin = qx::ui::Constraint(0, 1);
    m_Button->bottomMargin = qx::ui::Constraint(0, 1);
    m_Button->SetClickHandler([this] { InternalOnClick(); });

    // The slider and the bar come first, so their places do not depend on
    // how wide the font makes the button's label.
    m_Panel = skin.Panel(qx::ui::Hbox(), L"Panel");
    m_Panel->leftMargin = qx::ui::Constraint(static_cast<uint16_t>(kPanelLeft), 0);
    m_Panel->topMargin = qx::ui::Constraint(static_cast<uint16_t>(kPanelTop), 0);
    m_Panel->AppendChild(m_Slider);
    m_Panel->AppendChild(m_Bar);
    m_Panel->AppendChild(m_Button);

    const boost::shared_ptr<qx::ui::Panel> root = boost::make_shared<qx::ui::Panel>(qx::ui::Vbox(), qx::String());
    root->AppendChild(m_Panel);
    SetRoot(root);
}

ControlsLayer::~ControlsLayer() {}

bool ControlsLayer::OnUpdate(const qx::Timestep& step)
{
    if (!m_NameFieldOpened) {
        // Set before the attempt, so there is one try only: if creating or pushing the field
        // fails, later updates do not repeat it.
        m_NameFieldOpened = true;
        m_NameField = qx::ITextInputView::CreateTextInputView(
            *this, qx::BaseRectangle<int>(kFieldLeft, kFieldTop, kFieldWidth, kFieldHeight));
        if (m_NameField) {
            m_NameField->SetPrompt(kFieldPrompt);
            m_NameField->SetTextColor(qx::Color::WHITE);
            m_NameField->SetFont(GetSkin()->font);
            // A field that could not be pushed is dropped, so the branch below cannot pop a view
            // that was never put up.
            if (qx::Platform::GetPlatform().PushView(m_NameField))
                m_NameField->Focus();
            else
                m_NameField.reset();
        }
    } else if (m_NameEntered && m_NameField) {
        // Closed from the game thread once its last event has arrived, so
        // no event of the field is left behind for a listener that is gone.
        qx::Platform::GetPlatform().PopView();
        // Emptying the pointer stops the next update from popping again and lets OnDraw show the
        // greeting.
        m_NameField.reset();
    }
    return qx::ui::UILayer::OnUpdate(step);
}

bool ControlsLayer::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == qx::kTextInputEventId) {
        // The id is matched first and the class confirmed after; an event with this id but another
        // class is still consumed and leaves m_Name as it was.
        if (const auto* change = dynamic_cast<const qx::TextInputEvent*>(&event))
            m_Name = change->GetText();
        return true;
    }
    if (event.GetEventId() == qx::kTextDismissEventId) {
        // Only a flag changes here. Until the next OnUpdate m_NameField is still set, so OnDraw
        // holds the greeting back.
        m_NameEntered = true;
        return true;
    }
    return qx::ui::UILayer::OnEvent(event);
}

void ControlsLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    qx::ui::UILayer::OnDraw(graphics);
    // An empty m_Name does not stop the greeting; it is then drawn as the bare prefix.
    if (!m_NameEntered || m_NameField || !GetSkin()->font)
        return;
    graphics.SetFont(GetSkin()->font);
    graphics.SetColor(qx::Color::WHITE);
    graphics.DrawString(qx::String(kGreeting) + m_Name,
                        qx::BaseRectangle<int>(kFieldLeft, kFieldTop, kFieldWidth, kFieldHeight),
                        qx::TextAlignment(qx::TextAlignment::LEFT, qx::TextAlignment::VCENTER));
}

qx::Color ControlsLayer::GetBarColor(int clicks)
{
    const int index = clicks % kPaletteSize;
    // The remainder takes the sign of clicks, so a negative one is moved up into the array. With
    // four colours, 5 clicks give index 1, cyan, and -1 gives -1 + 4 = 3, yellow.
    return kBarPalette[index < 0 ? index + kPaletteSize : index];
}

void ControlsLayer::InternalOnClick()
{
    ++m_Clicks;
    m_Bar->SetFillColor(GetBarColor(m_Clicks));
}

void ControlsLayer::InternalOnValueChange(float value)
{
    // Scales the slider's range to 0 to 1 without clamping; kMinimum and kMaximum must differ, or
    // this divides by zero.
    m_Bar->SetLevel((value - kMinimum) / (kMaximum - kMinimum));
}

}  // namespace zarn
