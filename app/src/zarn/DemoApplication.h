#pragma once
// The sample program the engine runs until the game's own application takes
// its place: a background colour, a 2D layer of rectangles, images of the
// sample texture pack and a line of text, a block running along the bottom
// with the game's time, a small component scene turning at the top right
// with an animated model in the middle that cross-fades between two clips,
// a screen layout at the bottom right whose texts change from English to
// French at a set time, and over everything an interface layer with a
// button and a slider. Half a second after the first three seconds the
// sample track, seen from behind its start, takes the picture's place
// under the layout and the interface.

#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/BackgroundLayer.h"
#include "qx/M3GApplication.h"
#include "zarn/ControlsLayer.h"
#include "zarn/DemoLayers.h"
#include "zarn/LayoutOverlayLayer.h"
#include "zarn/SceneLayer.h"
#include "zarn/TrackLayer.h"

namespace zarn {

class DemoApplication : public qx::M3GApplication {
public:
    // Red, as a 0xAARRGGBB colour.
    static constexpr uint32_t kBackground = 0xFFFF0000u;
    static constexpr uint32_t kRectangle = 0xFF0000FFu;
    // The texture pack the images come from, made by make-sample-content.
    static const wchar_t* const kTexturePackPath;
    // The line of text and where its pen starts on the baseline.
    static const wchar_t* const kCaption;
    static constexpr float kCaptionX = 40.0f;
    static constexpr float kCaptionY = 660.0f;
    static constexpr float kCaptionPoints = 28.0f;

    DemoApplication();
    ~DemoApplication() override;

    void OnCreate() override;
    // The engine's mounts, then the bundle's published data at "/published".
    void CreateInitialMounts() override;

    const boost::shared_ptr<qx::BackgroundLayer>& GetBackgroundLayer() const { return m_Background; }
    const boost::shared_ptr<ShapeLayer>& GetShapeLayer() const { return m_Shapes; }
    const boost::shared_ptr<SceneLayer>& GetSceneLayer() const { return m_SceneLayer; }
    const boost::shared_ptr<LayoutOverlayLayer>& GetOverlayLayer() const { return m_Overlay; }
    const boost::shared_ptr<TrackLayer>& GetTrackLayer() const { return m_TrackLayer; }
    const boost::shared_ptr<ControlsLayer>& GetControlsLayer() const { return m_Controls; }

    qx::m3g::ObjectCache& GetObjectCache() { return m_ObjectCache; }

private:
    // Every model the program loads is shared through it.
    qx::m3g::ObjectCache m_ObjectCache;
    boost::shared_ptr<qx::BackgroundLayer> m_Background;
    boost::shared_ptr<ShapeLayer> m_Shapes;
    boost::shared_ptr<ShapeLayer> m_Mover;
    boost::shared_ptr<SceneLayer> m_SceneLayer;
    boost::shared_ptr<LayoutOverlayLayer> m_Overlay;
    boost::shared_ptr<TrackLayer> m_TrackLayer;
    boost::shared_ptr<ControlsLayer> m_Controls;
};

}  // namespace zarn
