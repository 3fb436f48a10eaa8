#pragma once
// How a panel sizes and places its children.

#include "qx/BaseRectangle.h"

namespace qx::ui {

class Widget;

class ILayoutAlgorithm {
public:
    virtual ~ILayoutAlgorithm() {}
    virtual void UpdateSizeConstraints(Widget& widget) = 0;
    virtual void Repack(Widget& widget, const BaseRectangle<int>& bounds) = 0;
};

}  // namespace qx::ui
