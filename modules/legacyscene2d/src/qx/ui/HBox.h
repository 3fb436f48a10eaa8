#pragma once
// The horizontal box: children side by side, spare room shared by stretch.
// One stateless instance, shared by every panel.

#include <boost/shared_ptr.hpp>

#include "qx/ui/ILayoutAlgorithm.h"

namespace qx::ui {

class HBox : public ILayoutAlgorithm {
public:
    void UpdateSizeConstraints(Widget& widget) override;
    void Repack(Widget& widget, const BaseRectangle<int>& bounds) override;
};

// The shared instance; its deleter does nothing.
boost::shared_ptr<ILayoutAlgorithm> Hbox();

}  // namespace qx::ui
