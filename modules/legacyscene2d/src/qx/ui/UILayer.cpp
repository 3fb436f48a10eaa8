#include "qx/ui/UILayer.h"

#include <boost/pointer_cast.hpp>

#include "qx/ui/Panel.h"
#include "qx/ui/VBox.h"
#include "qx/ui/Widget.h"
#include "qx/ui/plain/PlainSkin.h"

namespace qx::ui {

UILayer::UILayer(const char* name) : scene2d::Scene2DLayer(scene2d::NodePtr(), name), m_Skin(new plain::PlainSkin)
{
    // The layer is still 0 by 0 here, so the root panel is laid out at that
    // size now and at the screen's once the stack orients the layer.
    SetRoot(m_Skin->Panel(Vbox(), String()));
}

UILayer::~UILayer() {}

boost::shared_ptr<Widget> UILayer::GetRootWidget() const
{
    return boost::dynamic_pointer_cast<Widget>(GetRoot());
}

}  // namespace qx::ui
