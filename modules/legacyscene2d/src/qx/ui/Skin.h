#pragma once
// A factory of buttons and panels in one look.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace qx::ui {

class Button;
class ILayoutAlgorithm;
class Panel;

class Skin {
public:
    virtual ~Skin() {}
    virtual boost::shared_ptr<ui::Button> Button(const String& name) = 0;
    virtual boost::shared_ptr<ui::Panel> Panel(const boost::shared_ptr<ILayoutAlgorithm>& layout, const String& name) = 0;
};

}  // namespace qx::ui
