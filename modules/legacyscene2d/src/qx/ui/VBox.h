#pragma once
// The vertical box: children one below the other, spare room shared by
// stretch. One stateless instance, shared by every panel.

#include <boost/shared_ptr.hpp>

#include "qx/ui/ILayoutAlgorithm.h"

namespace qx::ui {

class VBox : public ILayoutAlgorithm {
public:
    void UpdateSizeConstraints(Widget& widget) override;
    void Repack(Widget& widget, const BaseRectangle<int>& bounds) override;
};

// The shared instance; its deleter does nothing.
boost::shared_ptr<ILayoutAlgorithm> Vbox();

}  // namespace qx::ui
