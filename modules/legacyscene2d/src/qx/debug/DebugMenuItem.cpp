/*
 * Draws and sizes the three kinds of button and turns a tap on a row into an event. They share
 * PaintButton(), which fills the bounds and leaves the graphics ready for the caption drawn next.
 * Sizes come from the debug font's measurements; without a font the buttons still paint their
 * background but no text. A row does not run its action itself: it hands name and action to
 * whoever receives the event.
 */
#include "qx/debug/DebugMenuItem.h"

#include <algorithm>

#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextAlignment.h"
#include "qx/debug/DebugMenuItemClickEvent.h"
#include "qx/debug/DebugMenuUI.h"
#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

namespace {

constexpr Color COLOR_BACKGROUND = ArgbColor(0xc8323232u);
constexpr Color COLOR_TEXT = ArgbColor(0xffffffffu);
constexpr Color COLOR_PRESSED_BACKGROUND = ArgbColor(0xff32c8c8u);
constexpr Color COLOR_PRESSED_TEXT = ArgbColor(0xff646464u);

// Sizes in whole points, kept within what a constraint holds.
uint16_t Points(float size)
{
    // The clamp has to come before the cast, since converting a float outside the range of
    // uint16_t is undefined. The fraction is cut off: 64.7 gives 64, and -3 gives 0.
    return static_cast<uint16_t>(std::min(65535.0f, std::max(0.0f, size)));
}

// Zero without a font, which leaves the side buttons sized by the padding alone.
float LineHeight()
{
    const boost::shared_ptr<IFont>& font = DebugMenuUI::GetFont();
    return font ? font->GetLineHeight() : 0.0f;
}

BaseRectangle<int> Measure(const String& text)
{
    const boost::shared_ptr<IFont>& font = DebugMenuUI::GetFont();
    return font ? font->MeasureStringBoundingBox(text) : BaseRectangle<int>(0, 0, 0, 0);
}

// Fills the bounds in the rest or pressed colour and leaves the text colour
// and the debug font set.
void PaintButton(const ui::Button& button, SpriteGraphics& graphics)
{
    const bool pressed = button.GetState() == ui::Button::Pressed;
    graphics.SetFont(DebugMenuUI::GetFont());
    graphics.SetColor(pressed ? COLOR_PRESSED_BACKGROUND : COLOR_BACKGROUND);
    graphics.FillRect(button.bounds);
    graphics.SetColor(pressed ? COLOR_PRESSED_TEXT : COLOR_TEXT);
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const pointer at
// namespace scope would otherwise be private to this source file.
const wchar_t* const MENU_ANNOTATION = L"\u25BA";

DebugMenuItem::DebugMenuItem(const String& name_, const String& label, const boost::shared_ptr<IAction>& action)
    : ui::Button(name_), m_Label(label), m_Action(action)
{
}

DebugMenuItem::DebugMenuItem(const String& name_, const String& label) : ui::Button(name_), m_Label(label) {}

DebugMenuItem::~DebugMenuItem() = default;

String DebugMenuItem::GetAnnotation() const
{
    return m_Action ? m_Action->GetAnnotation() : String(MENU_ANNOTATION);
}

void DebugMenuItem::OnDraw(SpriteGraphics& graphics)
{
    PaintButton(*this, graphics);
    if (!DebugMenuUI::GetFont())
        return;
    // Halved in float, so a row at y 100 with height 51 has its middle at 125.5.
    const float middle = static_cast<float>(bounds.y) + static_cast<float>(bounds.height) / 2.0f;
    graphics.DrawString(m_Label, static_cast<float>(bounds.x + 5), middle,
                        TextAlignment(TextAlignment::LEFT, TextAlignment::VCENTER));
    const String annotation = GetAnnotation();
    if (!annotation.empty())
        graphics.DrawString(annotation, static_cast<float>(bounds.x + bounds.width - 5), middle,
                            TextAlignment(TextAlignment::RIGHT, TextAlignment::VCENTER));
}

void DebugMenuItem::UpdateSizeConstraints()
{
    const BaseRectangle<int> label = Measure(m_Label);
    // The 20 covers the 5-point inset at each end and leaves 10 between the texts: a label of 80
    // and an annotation of 12 give 112.
    float width = static_cast<float>(label.width) + 20.0f;
    const String annotation = GetAnnotation();
    if (!annotation.empty())
        width += static_cast<float>(Measure(annotation).width);
    widthConstraint = ui::Constraint(Points(width), 1);
    heightConstraint = ui::Constraint(Points(static_cast<float>(label.height) + DebugMenuUI::Padding), 0);
}

void DebugMenuItem::OnClick()
{
    PostEvent(DebugMenuItemClickEvent(name, m_Action));
}

DebugBackButton::DebugBackButton() : ui::Button(L"DebugBackButton") {}

DebugBackButton::~DebugBackButton() = default;

void DebugBackButton::OnDraw(SpriteGraphics& graphics)
{
    PaintButton(*this, graphics);
    if (!DebugMenuUI::GetFont())
        return;
    // The path runs down the tall button, ending at its top.
    graphics.Push();
    // The origin moves before the turn, so that the quarter turn (pi / 2) is about the text's
    // anchor. RIGHT alignment pins the end of the path there, and a longer path grows away from
    // it.
    graphics.Translate(static_cast<float>(bounds.x) + static_cast<float>(bounds.width) / 2.0f,
                       static_cast<float>(bounds.y + 5), 0.0f);
    graphics.Rotate(1.5707964f);
    graphics.DrawString(label, 0.0f, 0.0f, TextAlignment(TextAlignment::RIGHT, TextAlignment::VCENTER));
    graphics.Pop();
}

void DebugBackButton::UpdateSizeConstraints()
{
    // The text lies on its side, so the width needs room for one line whatever the length of the
    // path.
    widthConstraint = ui::Constraint(Points(LineHeight() + DebugMenuUI::Padding), 0);
    heightConstraint = ui::Constraint(0, 1);
}

DebugCloseButton::DebugCloseButton() : ui::Button(L"DebugCloseButton"), label(L"X") {}

DebugCloseButton::~DebugCloseButton() = default;

void DebugCloseButton::OnDraw(SpriteGraphics& graphics)
{
    PaintButton(*this, graphics);
    if (DebugMenuUI::GetFont())
        graphics.DrawString(label, bounds, TextAlignment(TextAlignment::CENTER, TextAlignment::VCENTER));
}

void DebugCloseButton::UpdateSizeConstraints()
{
    // The same sum as the back button's width, so the two match: a line height of 18 with a
    // padding of 50 gives 68.
    const uint16_t side = Points(LineHeight() + DebugMenuUI::Padding);
    widthConstraint = ui::Constraint(side, 0);
    heightConstraint = ui::Constraint(side, 0);
}

}  // namespace debug
}  // namespace qx
