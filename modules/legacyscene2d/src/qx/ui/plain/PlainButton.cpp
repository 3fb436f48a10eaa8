#include "qx/ui/plain/PlainButton.h"

#include "qx/IFont.h"
#include "qx/SpriteGraphics.h"
#include "qx/TextAlignment.h"
#include "qx/log/Guard.h"
#include "qx/ui/UILog.h"
#include "qx/ui/plain/PlainSkin.h"

namespace qx::ui::plain {

PlainButton::PlainButton(PlainSkin* skin, const String& widgetName)
    : ui::Button(widgetName), m_Skin(skin), m_Label(widgetName)
{
}

PlainButton::~PlainButton() {}

void PlainButton::UpdateSizeConstraints()
{
    QX_FAIL_COND(!m_Skin, ui::warn, "a plain button made without its skin keeps its size");
    // Without a font the label measures nothing (the skin said so once).
    const BaseRectangle<int> label =
        m_Skin->font ? m_Skin->font->MeasureStringBoundingBox(m_Label) : BaseRectangle<int>(0, 0, 0, 0);
    // The constraint fields are 16 bits wide; sizes past that wrap, as every
    // constraint sum does. The stretch fields stay the owner's.
    widthConstraint.base = static_cast<uint16_t>(m_Skin->labelSpace + label.width);
    heightConstraint.base = static_cast<uint16_t>(m_Skin->labelSpace + label.height);
}

void PlainButton::OnDraw(SpriteGraphics& graphics)
{
    QX_FAIL_COND(!m_Skin, ui::warn, "a plain button made without its skin draws nothing");
    // Set in the current appearance, not a pushed one: the font stays set
    // for whatever is drawn next.
    graphics.SetFont(m_Skin->font);

    // Only a finger held inside shows the pressed look; a click (Released)
    // and a finger held outside look like an untouched button.
    const bool pressed = GetState() == Pressed;
    graphics.SetColor(pressed ? m_Skin->pressedFillColor : m_Skin->fillColor);
    graphics.FillRect(bounds);
    graphics.SetColor(pressed ? m_Skin->pressedBorderColor : m_Skin->borderColor);
    graphics.DrawRect(bounds);
    graphics.SetColor(pressed ? m_Skin->pressedTextColor : m_Skin->textColor);

    if (!m_Skin->font)
        return;
    // The centre by integer halves, which truncate toward zero.
    const float x = static_cast<float>(bounds.x + bounds.width / 2);
    const float y = static_cast<float>(bounds.y + bounds.height / 2);
    graphics.DrawString(m_Label, x, y, TextAlignment(TextAlignment::CENTER, TextAlignment::VCENTER));
}

}  // namespace qx::ui::plain
