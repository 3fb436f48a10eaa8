#include "zarn/ControlsLayer.h"

#include <boost/make_shared.hpp>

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

namespace {

const qx::Color kBarPalette[] = {qx::Color::GREEN, qx::Color::CYAN, qx::Color::MAGENTA, qx::Color::YELLOW};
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
    m_Slider->SetValueChangeHandler([this](float value) { InternalOnValueChange(value); });

    m_Bar = boost::make_shared<LevelBar>(L"Bar", kBarWidth, kControlHeight);
    m_Bar->leftMargin = qx::ui::Constraint(kGapPoints, 0);
    m_Bar->topMargin = qx::ui::Constraint(margin, 0);
    m_Bar->bottomMargin = qx::ui::Constraint(margin, 0);
    m_Bar->SetFillColor(GetBarColor(0));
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

qx::Color ControlsLayer::GetBarColor(int clicks)
{
    const int index = clicks % kPaletteSize;
    return kBarPalette[index < 0 ? index + kPaletteSize : index];
}

void ControlsLayer::InternalOnClick()
{
    ++m_Clicks;
    m_Bar->SetFillColor(GetBarColor(m_Clicks));
}

void ControlsLayer::InternalOnValueChange(float value)
{
    m_Bar->SetLevel((value - kMinimum) / (kMaximum - kMinimum));
}

}  // namespace zarn
