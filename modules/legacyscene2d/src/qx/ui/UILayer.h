#pragma once
// The 2D scene layer of the widget kit: it owns a plain skin and starts
// with a root panel laid out as a vertical box, which takes the whole layer
// whenever the layer is resized. Subclasses add widgets to the root panel
// or set a widget of their own as root.

#include <boost/shared_ptr.hpp>

#include "qx/scene2d/Scene2DLayer.h"

namespace qx::ui {

class Widget;
namespace plain {
class PlainSkin;
}

class UILayer : public scene2d::Scene2DLayer {
public:
    explicit UILayer(const char* name);
    ~UILayer() override;

    // The root as a widget; empty when the root is not one.
    boost::shared_ptr<Widget> GetRootWidget() const;

    const boost::shared_ptr<plain::PlainSkin>& GetSkin() const { return m_Skin; }

private:
    boost::shared_ptr<plain::PlainSkin> m_Skin;
};

}  // namespace qx::ui
