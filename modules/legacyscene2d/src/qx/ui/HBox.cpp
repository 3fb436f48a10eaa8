#include "qx/ui/HBox.h"

#include <boost/core/null_deleter.hpp>

#include "qx/ui/BoxLayout.h"

namespace qx::ui {

namespace {
using Layout = detail::BoxLayout<detail::HorizontalOrientation>;
}

void HBox::UpdateSizeConstraints(Widget& widget)
{
    Layout::UpdateSizeConstraints(widget);
}

void HBox::Repack(Widget& widget, const BaseRectangle<int>& bounds)
{
    Layout::Repack(widget, bounds);
}

boost::shared_ptr<ILayoutAlgorithm> Hbox()
{
    // Stateless, so one instance serves every panel; it is never deleted.
    static HBox box;
    static const boost::shared_ptr<ILayoutAlgorithm> shared(&box, boost::null_deleter());
    return shared;
}

}  // namespace qx::ui
