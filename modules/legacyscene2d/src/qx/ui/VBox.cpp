#include "qx/ui/VBox.h"

#include <boost/core/null_deleter.hpp>

#include "qx/ui/BoxLayout.h"

namespace qx::ui {

namespace {
using Layout = detail::BoxLayout<detail::VerticalOrientation>;
}

void VBox::UpdateSizeConstraints(Widget& widget)
{
    Layout::UpdateSizeConstraints(widget);
}

void VBox::Repack(Widget& widget, const BaseRectangle<int>& bounds)
{
    Layout::Repack(widget, bounds);
}

boost::shared_ptr<ILayoutAlgorithm> Vbox()
{
    // Stateless, so one instance serves every panel; it is never deleted.
    static VBox box;
    static const boost::shared_ptr<ILayoutAlgorithm> shared(&box, boost::null_deleter());
    return shared;
}

}  // namespace qx::ui
