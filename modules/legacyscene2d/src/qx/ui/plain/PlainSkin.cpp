#include "qx/ui/plain/PlainSkin.h"

#include <boost/make_shared.hpp>

#include "qx/IFont.h"
#include "qx/ui/UILog.h"
#include "qx/ui/plain/PlainButton.h"
#include "qx/ui/plain/PlainPanel.h"

namespace qx::ui::plain {

namespace {

constexpr float kFontPoints = 18.0f;
constexpr int kLabelSpacePoints = 32;

}  // namespace

PlainSkin::PlainSkin()
    : font(IFont::CreateDefaultFont(kFontPoints)),
      labelSpace(kLabelSpacePoints),
      textColor(Color::WHITE),
      fillColor(Color::DARK_GRAY),
      borderColor(Color::BLACK),
      pressedTextColor(Color::BLACK),
      pressedFillColor(255, 255, 200, 255),
      pressedBorderColor(Color::BLACK),
      panelColor(230, 230, 230, 255)
{
    // Buttons then measure their labels as empty and draw none; the font
    // factory has said why it made no font.
    if (!font)
        QX_LOG(ui::warn) << "PlainSkin: no default font: button labels are neither measured nor drawn\n";
}

PlainSkin::~PlainSkin() {}

boost::shared_ptr<ui::Button> PlainSkin::Button(const String& name)
{
    return boost::make_shared<PlainButton>(this, name);
}

boost::shared_ptr<ui::Panel> PlainSkin::Panel(const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& name)
{
    return boost::make_shared<PlainPanel>(this, layout, name);
}

}  // namespace qx::ui::plain
