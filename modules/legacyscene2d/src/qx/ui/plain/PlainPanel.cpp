#include "qx/ui/plain/PlainPanel.h"

#include "qx/SpriteGraphics.h"
#include "qx/log/Guard.h"
#include "qx/ui/UILog.h"
#include "qx/ui/plain/PlainSkin.h"

namespace qx::ui::plain {

PlainPanel::PlainPanel(PlainSkin* skin, const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& widgetName)
    : ui::Panel(layout, widgetName), m_Skin(skin)
{
}

PlainPanel::~PlainPanel() {}

void PlainPanel::OnDraw(SpriteGraphics& graphics)
{
    QX_FAIL_COND(!m_Skin, ui::warn, "a plain panel made without its skin draws nothing");
    // The background does not ask the visible flag: a hidden panel still
    // covers its area, and only its children disappear (the group's walk
    // below checks the flag).
    graphics.SetColor(m_Skin->panelColor);
    graphics.FillRect(bounds);
    ui::Panel::OnDraw(graphics);
}

}  // namespace qx::ui::plain
