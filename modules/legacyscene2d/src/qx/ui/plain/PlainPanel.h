#pragma once
// A panel drawn in the plain skin: its background, then its children.

#include "qx/ui/Panel.h"

namespace qx::ui::plain {

class PlainSkin;

class PlainPanel : public ui::Panel {
public:
    PlainPanel(PlainSkin* skin, const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& name);
    ~PlainPanel() override;

    // The background always; the children only while visible.
    void OnDraw(SpriteGraphics& graphics) override;

private:
    PlainSkin* m_Skin;
};

}  // namespace qx::ui::plain
