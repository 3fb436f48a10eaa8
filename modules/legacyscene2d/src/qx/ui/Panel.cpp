/*
 * Forwards measuring and placing to a shared layout algorithm, which receives the panel itself to
 * work on.
 */
#include "qx/ui/Panel.h"

#include "qx/log/Guard.h"
#include "qx/ui/UILog.h"

namespace qx::ui {

// A null layout is accepted here, so both passes must check before dereferencing.
Panel::Panel(const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& name_) : Widget(name_), m_Layout(layout) {}

Panel::~Panel() = default;

void Panel::UpdateSizeConstraints()
{
    QX_FAIL_COND(!m_Layout, warn, "a panel without a layout sizes nothing");
    m_Layout->UpdateSizeConstraints(*this);
}

void Panel::OnRepack(const BaseRectangle<int>& r)
{
    // On failure the children keep their previous bounds.
    QX_FAIL_COND(!m_Layout, warn, "a panel without a layout places nothing");
    m_Layout->Repack(*this, r);
}

}  // namespace qx::ui
