#pragma once
// The race HUD's circular minimap: a small scene of its own (the road line
// from the track's centre-line splines, an icon per car, gadget and check
// line, a parallel camera looking down) rendered into a texture every frame
// and drawn through a circular mask, with arrows at the edge for the other
// cars far off the map. The HUD owns it, builds it once while it loads
// (Create) and calls SetAlphaFactor, DisableLayer, OnUpdate,
// RenderMinimapTexture and OnDraw each frame.
//
// Create runs on the loading task's thread (the render target is made on
// the renderer's thread meanwhile); everything else on the game thread.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/World.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/componentsold/ComponentPtr.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector2.h"
#include "zarn/minimap/MinimapIcon.h"

namespace m3g {
class Renderer;
}  // namespace m3g

namespace qx {
class Task;
}  // namespace qx

namespace general {
namespace rendering {
class RenderToImage;
}  // namespace rendering
}  // namespace general

namespace zarn {
namespace event {
class RaceComponent;
}  // namespace event
namespace layers {
class ZARNScene;
}  // namespace layers

namespace minimap {

class Minimap : public qx::SpriteGraphicsLayer {
public:
    // The icon groups, which are also the icons' drawing layers (the road
    // line draws in 0).
    enum MinimapLayer : int32_t {
        kRingsLayer = 1,
        kLinesLayer = 2,
        kOwnCarLayer = 3,
        kIconsLayer = 4,
    };

    static const wchar_t* const kCircleMaskFile;  // "/published/ui/texture_hud_minimap_circle_mask.m3g"
    static const wchar_t* const kRoadLineFile;    // "/published/ui/texture_hud_minimap_road_line.m3g"

    // The empty world with its camera and background; the race camera's
    // transform from the scene (none, with a log line, without a scene).
    explicit Minimap(const boost::shared_ptr<layers::ZARNScene>& scene);
    ~Minimap() override;

    // Builds the map for the race; once (the created flag guards it).
    void Create(qx::Task& task, const qx::componentsold::component_ptr<event::RaceComponent>& race, bool tutorial);
    void CreateRenderToImage(const boost::intrusive_ptr<m3g::Renderer>& renderer);
    bool IsCreated() const { return m_Created; }

    // Where the map sits on a screen of width x height (layout "HUD_MINIMAP"
    // helper points "HUD_MINIMAP_CENTRE" and "HUD_MINIMAP_EDGE").
    void Place(float width, float height);
    // Adds an icon to the list and its mesh to the world.
    void AddIcon(const boost::shared_ptr<MinimapIcon>& icon);
    // The road line of the scene's track.
    void CreateRoadLine();

    // False: the HUD's update walk goes on.
    bool OnUpdate(const qx::Timestep& step) override;
    void RenderMinimapTexture();
    void OnDraw(qx::SpriteGraphics& graphics) override;
    void SetAlphaFactor(float alpha) { m_AlphaFactor = alpha; }
    void DisableLayer(MinimapLayer layer, float seconds);

    // The view height for the largest squared map distance of the other
    // cars, between the tuning's bounds.
    static float GetViewHeight(float largestSquaredDistance);
    // The byte of alpha an alpha factor draws with (clamped to 0..1).
    static uint8_t GetDrawAlpha(float alpha);
    // Where an edge arrow goes for an icon at screen position s (pixels of
    // a layer of width x height): the offset's unit direction from the
    // map's centre, or false for an icon right on it.
    static bool GetEdgeDirection(const Vectormath::Aos::Vector3& s, float width, float height, float diameter,
                                 Vectormath::Aos::Vector2& direction);

    const std::vector<boost::shared_ptr<MinimapIcon>>& GetIcons() const { return m_Icons; }
    float GetAlphaFactor() const { return m_AlphaFactor; }
    bool IsLayerDisabled() const { return m_DisabledLayerState == 1; }
    float GetDisabledLayerTime() const { return m_DisabledLayerTime; }
    MinimapLayer GetDisabledLayer() const { return m_DisabledLayer; }
    m3g::World* GetWorld() const { return m_World.get(); }
    m3g::Camera* GetCamera() const { return m_Camera.get(); }
    m3g::Mesh* GetRoadMesh() const { return m_RoadMesh.get(); }
    const boost::shared_ptr<general::rendering::RenderToImage>& GetRenderTarget() const { return m_RenderTarget; }
    const Vectormath::Aos::Matrix4& GetViewProjection() const { return m_ViewProjection; }
    float GetCentreX() const { return m_Centre.getX(); }
    float GetCentreY() const { return m_Centre.getY(); }
    float GetDiameter() const { return m_Diameter; }

private:
    void InternalCreateIcons(const qx::componentsold::component_ptr<event::RaceComponent>& race, bool tutorial);
    void InternalUpdateCamera();
    void InternalUpdateIcons(const qx::Timestep& step);
    void InternalDrawIndicator(qx::SpriteGraphics& graphics, const MinimapIcon& icon, uint8_t alpha);

    bool m_Created;
    midp::ReferenceCountedPointer<m3g::World> m_World;
    midp::ReferenceCountedPointer<m3g::Camera> m_Camera;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_RaceCameraTransform;
    boost::weak_ptr<layers::ZARNScene> m_Scene;
    midp::ReferenceCountedPointer<m3g::Mesh> m_RoadMesh;
    midp::ReferenceCountedPointer<m3g::Texture2D> m_RoadLineTexture;
    midp::ReferenceCountedPointer<m3g::Texture2D> m_CircleMaskTexture;
    std::vector<boost::shared_ptr<MinimapIcon>> m_Icons;
    float m_AlphaFactor;
    int m_DisabledLayerState;
    float m_DisabledLayerTime;
    MinimapLayer m_DisabledLayer;
    boost::shared_ptr<general::rendering::RenderToImage> m_RenderTarget;
    Vectormath::Aos::Vector2 m_Centre;
    float m_Diameter;
    Vectormath::Aos::Matrix4 m_ViewProjection;
    float m_ContentScale;
};

}  // namespace minimap
}  // namespace zarn
