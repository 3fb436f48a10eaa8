#pragma once
// The buttons of the debug menu's screens: a row of one level of the menu
// (its label at the left, the entry's annotation or the branch mark "►" at
// the right), the back button (the current path written along its height)
// and the close button ("X"). Each paints itself in the menu's colours,
// grey at rest and cyan while pressed, with the debug font
// (DebugMenuUI::GetFont). Game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/ui/Button.h"

namespace qx {
namespace debug {

class IAction;

// A colour written 0xAARRGGBB.
constexpr Color ArgbColor(uint32_t argb)
{
    return Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                 static_cast<uint8_t>(argb >> 24));
}

// The right-hand mark of a branch row.
extern const wchar_t* const MENU_ANNOTATION;

// A row: named by the entry's full path, labelled with its own name. A
// tap posts a DebugMenuItemClickEvent upward with the name and action.
class DebugMenuItem : public ui::Button {
public:
    DebugMenuItem(const String& name, const String& label, const boost::shared_ptr<IAction>& action);
    // A branch: no action.
    DebugMenuItem(const String& name, const String& label);
    ~DebugMenuItem() override;

    void OnDraw(SpriteGraphics& graphics) override;
    void UpdateSizeConstraints() override;
    void OnClick() override;

    const String& GetLabel() const { return m_Label; }
    const boost::shared_ptr<IAction>& GetAction() const { return m_Action; }
    // The entry's annotation, or MENU_ANNOTATION for a branch.
    String GetAnnotation() const;

private:
    String m_Label;
    boost::shared_ptr<IAction> m_Action;
};

// Widget name "DebugBackButton"; its label is the current path.
class DebugBackButton : public ui::Button {
public:
    DebugBackButton();
    ~DebugBackButton() override;
    void OnDraw(SpriteGraphics& graphics) override;
    void UpdateSizeConstraints() override;

    String label;
};

// Widget name "DebugCloseButton", label "X".
class DebugCloseButton : public ui::Button {
public:
    DebugCloseButton();
    ~DebugCloseButton() override;
    void OnDraw(SpriteGraphics& graphics) override;
    void UpdateSizeConstraints() override;

    const String label;
};

}  // namespace debug
}  // namespace qx
