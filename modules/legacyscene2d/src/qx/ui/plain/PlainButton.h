#pragma once
// A button drawn in the plain skin.

#include "qx/ui/Button.h"

namespace qx::ui::plain {

class PlainSkin;

class PlainButton : public ui::Button {
public:
    // The label is a copy of the name. The skin is not owned.
    PlainButton(PlainSkin* skin, const String& name);
    ~PlainButton() override;

    // Fill, outline and the centred label in the colours of the shown state
    // (Pressed, or the normal colours for every other state).
    void OnDraw(SpriteGraphics& graphics) override;
    // The label's measured size plus the skin's labelSpace.
    void UpdateSizeConstraints() override;

    const String& GetLabel() const { return m_Label; }

private:
    PlainSkin* m_Skin;
    String m_Label;
};

}  // namespace qx::ui::plain
