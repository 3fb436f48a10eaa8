#pragma once
// The sample program the engine runs until the game's own application takes
// its place: a background colour and a few rectangles, one of which runs along the bottom
// with the game's time, and a small component scene turning at the top right.

#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/opengles/qx/M3GApplication.h"
#include "zarn/DemoLayers.h"
#include "zarn/SceneLayer.h"

namespace zarn {

class DemoApplication : public qx::M3GApplication {
public:
    // Red, as a 0xAARRGGBB colour.
    static constexpr uint32_t kBackground = 0xFFFF0000u;
    static constexpr uint32_t kRectangle = 0xFF0000FFu;

    DemoApplication();
    ~DemoApplication() override;

    void OnCreate() override;

    const boost::shared_ptr<ColourLayer>& GetBackgroundLayer() const { return m_Background; }
    const boost::shared_ptr<RectangleLayer>& GetRectangleLayer() const { return m_Rectangles; }
    const boost::shared_ptr<SceneLayer>& GetSceneLayer() const { return m_SceneLayer; }

    qx::m3g::ObjectCache& GetObjectCache() { return m_ObjectCache; }

private:
    // Every model the program loads is shared through it.
    qx::m3g::ObjectCache m_ObjectCache;
    boost::shared_ptr<ColourLayer> m_Background;
    boost::shared_ptr<RectangleLayer> m_Rectangles;
    boost::shared_ptr<RectangleLayer> m_Mover;
    boost::shared_ptr<SceneLayer> m_SceneLayer;
};

}  // namespace zarn
