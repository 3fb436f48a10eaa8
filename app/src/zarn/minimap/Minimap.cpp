/*
 * Draws the race map in two passes: a small 3D world of a road mesh and icon meshes is rendered
 * into a texture, and OnDraw puts that texture on the screen through a circular mask, with arrows
 * around it for icons that ask for one. Create has to run first, as it makes the texture, the road
 * and the icons. Each OnUpdate places the camera over the player's car, then measures the other
 * cars with the resulting matrix and sets the zoom from the farthest, which reaches the matrix one
 * update later. RenderMinimapTexture redraws the texture.
 */
#include "zarn/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "general/rendering/RenderToImage.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/IView.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/SpriteGraphics.h"
#include "qx/Task.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/math/math.h"
#include "vectormath/Quat.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/minimap/CarIcon.h"
#include "zarn/minimap/CheckLineIcon.h"
#include "zarn/minimap/MinimapLog.h"
#include "zarn/minimap/MinimapRoadLine.h"
#include "zarn/minimap/MinimapTextures.h"
#include "zarn/minimap/PowerUpIcon.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace minimap {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

const wchar_t* const Minimap::kCircleMaskFile = L"/published/ui/texture_hud_minimap_circle_mask.m3g";
const wchar_t* const Minimap::kRoadLineFile = L"/published/ui/texture_hud_minimap_road_line.m3g";

namespace {

const wchar_t* const kArrowFile = L"/published/ui/texture_hud_minimap_arrow.m3g";
const wchar_t* const kRoadblockFile = L"/published/ui/texture_hud_minimap_roadblock.m3g";
const wchar_t* const kRingFile = L"/published/ui/texture_hud_minimap_ring.m3g";
const wchar_t* const kOilSlickFile = L"/published/ui/texture_hud_minimap_icon_oilslick.m3g";
const wchar_t* const kSpikeStripFile = L"/published/ui/texture_hud_minimap_icon_spikestrip.m3g";
const wchar_t* const kCheckpointFile = L"/published/ui/texture_hud_minimap_icon_checkpoint.m3g";
const qx::Color kLineYellow(255, 255, 0, 255);

qx::Color LayoutColour(const wchar_t* id)
{
    const qx::layout::LayoutData* data = qx::layout::LayoutData::GetInstance();
    return data ? data->GetColorByID(id) : qx::Color::WHITE;
}

CarIcon::TransformPtr CarTransform(const boost::shared_ptr<car::Driver>& driver)
{
    // The conditional makes a temporary shared pointer; binding it to a const reference keeps it,
    // and so the actor, alive to the end of the function.
    const boost::shared_ptr<cs::Actor>& actor = driver ? driver->GetVehicle() : boost::shared_ptr<cs::Actor>();
    cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    return transform ? CarIcon::TransformPtr(transform, actor) : CarIcon::TransformPtr();
}

}  // namespace

Minimap::Minimap(const boost::shared_ptr<layers::ZARNScene>& scene)
    : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"),
      m_Created(false),
      m_World(new m3g::World()),
      m_Scene(scene),
      m_AlphaFactor(1.0f),
      m_DisabledLayerState(0),
      m_DisabledLayerTime(0.0f),
      m_DisabledLayer(kIconsLayer),
      m_Diameter(0.0f),
      m_ViewProjection(Matrix4::identity()),
      m_ContentScale(static_cast<float>(qx::Platform::GetPlatform().GetDefaultContentScale()))
{
    // Written as a negation so that a NaN is caught as well as zero or less; the indicator size is
    // divided by this value.
    if (!(m_ContentScale > 0.0f))
        m_ContentScale = 1.0f;
    m_Camera = new m3g::Camera();
    // In a parallel projection the first value is the height of the view in world units, not an
    // angle. It starts at the smallest zoom and is replaced after every icon update.
    m_Camera->SetParallel(debug::Tweaks::GetInstance()->m_MinimapMinFovy, 1.0f, 0.01f, 10000.0f);
    m_World->AddChild(m_Camera.get());
    m_World->SetActiveCamera(m_Camera.get());
    midp::ReferenceCountedPointer<m3g::Background> background(new m3g::Background());
    background->SetColorClearEnable(true);
    background->SetDepthClearEnable(true);
    background->SetColor(static_cast<int>(qx::Color::INVISIBLE.GetARGB()));
    m_World->SetBackground(background.get());

    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        scene ? scene->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    const cs::component_ptr<cs::cameras::CameraComponent> camera =
        cameras ? cameras->GetCameraComponent() : cs::component_ptr<cs::cameras::CameraComponent>();
    cs::Actor* actor = camera ? camera->GetActorPointer() : nullptr;
    // Taken once, here. Without it the map still follows the player's car but keeps a fixed
    // heading.
    if (actor && actor->GetTransformComponent())
        m_RaceCameraTransform = cs::component_ptr<cs::transforms::TransformComponent>(actor->GetTransformComponent(),
                                                                                     camera->GetActor());
    else
        QX_LOG(g_MinimapWarn) << "Minimap: the race has no camera; the map does not turn\n";
}

Minimap::~Minimap()
{
    m_Icons.clear();
    m_RenderTarget.reset();
}

void Minimap::Place(float width, float height)
{
    const boost::shared_ptr<qx::layout::Layout> layout =
        qx::layout::LayoutData::GetInstance()->GetLayout(L"HUD_MINIMAP");
    // m_Diameter then stays 0, which gives the map's rectangle no area and makes GetEdgeDirection
    // refuse every arrow.
    if (!layout) {
        QX_LOG(g_MinimapWarn) << "Minimap: no layout \"HUD_MINIMAP\"; the map is not drawn\n";
        return;
    }
    const qx::layout::Layout::Point c = layout->GetEntityPosition(L"HUD_MINIMAP_CENTRE", 0.0f, 0.0f, width, height);
    const qx::layout::Layout::Point e = layout->GetEntityPosition(L"HUD_MINIMAP_EDGE", 0.0f, 0.0f, width, height);
    m_Centre = Vector2(c.getX(), c.getY());
    const float dx = e.getX() - c.getX();
    const float dy = e.getY() - c.getY();
    // The edge point may lie in any direction from the centre, as only the distance counts: centre
    // (100, 100) and edge (130, 140) give a radius of 50 and a diameter of 100.
    m_Diameter = 2.0f * std::sqrt(dx * dx + dy * dy);
}

void Minimap::Create(qx::Task& task, const cs::component_ptr<event::RaceComponent>& race, bool tutorial)
{
    if (m_Created) {
        QX_LOG(g_MinimapWarn) << "Minimap: built already\n";
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    qx::app::Application* application = qx::app::Application::GetApplication();
    if (application && application->GetView()) {
        const boost::shared_ptr<qx::Orientation>& orientation = application->GetView()->GetOrientation();
        if (orientation) {
            width = static_cast<float>(orientation->GetWidth());
            height = static_cast<float>(orientation->GetHeight());
            // The edge arrows measure the race's view at this size.
            SetOrientation(orientation);
        }
    }
    Place(width, height);

    m_CircleMaskTexture = LoadMinimapTexture(kCircleMaskFile, true);
    m_RoadLineTexture = LoadMinimapTexture(kRoadLineFile, false);

    if (m_CircleMaskTexture)
        task.RunWithRenderer(boost::bind(&Minimap::CreateRenderToImage, this, boost::placeholders::_1));
    if (m_RenderTarget && m_RenderTarget->GetWidth() > 0 && m_RenderTarget->GetHeight() > 0) {
        // The texture can be larger than the area rendered into. With 100 pixels used of 128, the
        // mask's coordinates are scaled by 1.28 while OnDraw reads only up to 100/128 = 0.78125;
        // the product is 1, so the mask spans the used area once. The mask is not null here, as
        // the target is made only from its image.
        m_CircleMaskTexture->SetScale(
            static_cast<float>(m_RenderTarget->GetTextureWidth()) / static_cast<float>(m_RenderTarget->GetWidth()),
            static_cast<float>(m_RenderTarget->GetTextureHeight()) / static_cast<float>(m_RenderTarget->GetHeight()),
            1.0f);
    }

    CreateRoadLine();
    InternalCreateIcons(race, tutorial);
    m_Created = true;
}

void Minimap::CreateRenderToImage(const boost::intrusive_ptr<m3g::Renderer>& renderer)
{
    m3g::Image2D* image = m_CircleMaskTexture ? m_CircleMaskTexture->GetImage() : nullptr;
    if (!image)
        return;
    // The target has the mask image's size in device pixels: a 100 pixel mask at a content scale
    // of 1.5 gives 150, with fractions cut off.
    const int width = static_cast<int>(static_cast<float>(image->GetWidth()) * m_ContentScale);
    const int height = static_cast<int>(static_cast<float>(image->GetHeight()) * m_ContentScale);
    m_RenderTarget = boost::make_shared<general::rendering::RenderToImage>(width, height, false, renderer, false);
}

void Minimap::CreateRoadLine()
{
    const boost::shared_ptr<layers::ZARNScene> scene = m_Scene.lock();
    const cs::component_ptr<track::TrackComponent> track =
        scene ? scene->GetTrackComponent() : cs::component_ptr<track::TrackComponent>();
    if (!track) {
        QX_LOG(g_MinimapWarn) << "Minimap: the race has no track; no road line\n";
        return;
    }
    const float halfWidth = debug::Tweaks::GetInstance()->m_MinimapTrackMeshScale;
    MinimapRoadLine line;
    for (const cs::component_ptr<track::TrackPieceComponent>& piece : track->pieces) {
        if (!piece)
            continue;
        for (const cs::component_ptr<track::TrackSplineComponent>& spline : piece->splines)
            if (spline)
                line.AppendSpline(*spline, halfWidth);
    }
    m_RoadMesh = line.MakeMesh(m_RoadLineTexture.get(), LayoutColour(L"HUD_GREY1"));
    if (m_RoadMesh)
        m_World->AddChild(m_RoadMesh.get());
}

// An icon has to be in both places: the list drives its updates and edge arrow, the world draws
// its mesh. The order of calls is the order of updates.
void Minimap::AddIcon(const boost::shared_ptr<MinimapIcon>& icon)
{
    if (!icon)
        return;
    m_Icons.push_back(icon);
    m_World->AddChild(icon->GetIconMesh());
}

void Minimap::InternalCreateIcons(const cs::component_ptr<event::RaceComponent>& race, bool tutorial)
{
    const qx::Color racer = LayoutColour(L"RACER_ORANGE");
    const qx::Color cop = LayoutColour(L"COP_BLUE");
    const boost::shared_ptr<layers::ZARNScene> scene = m_Scene.lock();
    const boost::shared_ptr<car::RaycastDriver> player =
        scene ? scene->GetPlayer() : boost::shared_ptr<car::RaycastDriver>();
    const bool twoPlayer = race && race->IsMultiplayer();
    const auto ring = [this, twoPlayer](const boost::shared_ptr<car::Driver>& driver) {
        boost::shared_ptr<CarIcon> icon =
            boost::make_shared<CarIcon>(kMinimapIconCarRing, kRingFile, qx::Color::BLUE, kRingsLayer, false,
                                        CarTransform(driver));
        icon->SetTwoPlayerRace(twoPlayer);
        AddIcon(icon);
    };
    const auto line = [this](const track::TrackSplinePointInfo& point, const qx::Color& colour, MinimapLayer layer) {
        AddIcon(boost::make_shared<CheckLineIcon>(kMinimapIconCheckLine, kCheckpointFile, colour, layer, false,
                                                  point.splinePosition, point.tangent));
    };

    if (race) {
        for (const boost::shared_ptr<car::Driver>& driver : race->GetDrivers()) {
            const boost::shared_ptr<car::RaycastDriver> raycast = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
            if (!raycast)
                continue;
            const qx::Color colour = raycast->IsPlayer() ? (raycast->IsCop() ? cop : racer) : LayoutColour(L"UI_RED");
            // Ownership goes by the vehicle. The own car gets no edge arrow and, through its type,
            // is left out of the distances that set the zoom.
            const bool own = player && raycast->GetVehicle() == player->GetVehicle();
            AddIcon(boost::make_shared<CarIcon>(own ? kMinimapIconOwnCar : kMinimapIconOtherCar, kArrowFile, colour,
                                                own ? kOwnCarLayer : kIconsLayer, !own, CarTransform(raycast)));
        }
    }
    AddIcon(boost::make_shared<PowerUpIcon>(kMinimapIconRoadblock, kRoadblockFile, qx::Color::WHITE, kIconsLayer,
                                            false, track::SpecialObjectManager::kRoadblock));
    // Has to be added after the roadblock's icon: InternalUpdateIcons walks the list in order and
    // hands the roadblock's position and state to the ring in the same pass. With the ring first
    // it would be sent to the origin and disabled on every update.
    AddIcon(boost::make_shared<CarIcon>(kMinimapIconRoadblockRing, kRingFile, qx::Color::BLUE, kRingsLayer, false));
    AddIcon(boost::make_shared<PowerUpIcon>(kMinimapIconOilSlick, kOilSlickFile, qx::Color::WHITE, kIconsLayer,
                                            false, track::SpecialObjectManager::kOilSlick));
    AddIcon(boost::make_shared<PowerUpIcon>(kMinimapIconSpikeStrip, kSpikeStripFile, qx::Color::WHITE, kIconsLayer,
                                            false, track::SpecialObjectManager::kSpikeStrip));
    if (!race)
        return;

    if (const event::CheckpointRaceComponent* checkpoints =
            dynamic_cast<const event::CheckpointRaceComponent*>(race.get())) {
        const int32_t n = checkpoints->GetNumCheckpoints();
        if (n >= 0) {
            const qx::Color green = LayoutColour(L"UI_GREEN");
            line(checkpoints->GetStartPoint(), qx::Color::WHITE, kIconsLayer);
            // The last checkpoint is the finish and shares the start line's white: with n = 3,
            // entries 0 and 1 are green and 2 is white. With n = 0 only the start line is drawn.
            for (int32_t i = 0; i < n; ++i)
                line(checkpoints->GetCheckpointSplinePointInfo(i), i == n - 1 ? qx::Color::WHITE : green, kIconsLayer);
        }
        // Tested inside the checkpoint branch, so a speed trap race gets this ring around the
        // police car on top of its checkpoint lines.
        if (const event::SpeedTrapComponent* trap = dynamic_cast<const event::SpeedTrapComponent*>(race.get()))
            if (trap->GetCopDriver())
                ring(trap->GetCopDriver());
    } else if (const event::RoadRaceComponent* road = dynamic_cast<const event::RoadRaceComponent*>(race.get())) {
        line(road->GetStartLineInfo(), kLineYellow, kLinesLayer);
        line(road->GetFinishLineInfo(), kLineYellow, kLinesLayer);
    }

    if (const event::InterceptorComponent* chase = dynamic_cast<const event::InterceptorComponent*>(race.get())) {
        if (!tutorial && chase->GetCop())
            ring(chase->GetCop());
    } else if (const event::SirenrunComponent* run = dynamic_cast<const event::SirenrunComponent*>(race.get())) {
        if (run->GetCop())
            ring(run->GetCop());
        if (run->GetFinishLinePosition())
            line(run->GetFinishLinePosition()->GetSplinePointInfo(), kLineYellow, kLinesLayer);
        else
            QX_LOG(g_MinimapWarn) << "Minimap: the chase has no finish line position\n";
    }
}

float Minimap::GetViewHeight(float largestSquaredDistance)
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    // The floor of 900 keeps the root at 30 or more, so nearby cars do not zoom the map in
    // further. A squared distance of 1600 with a scale of 2 gives 40 * 2 = 80, which is then held
    // between the two tuning limits.
    const float height = std::sqrt(std::max(largestSquaredDistance, 900.0f)) * tweaks->m_MinimapDistanceCheckScale;
    if (height < tweaks->m_MinimapMinFovy)
        return tweaks->m_MinimapMinFovy;
    if (height > tweaks->m_MinimapMaxFovy)
        return tweaks->m_MinimapMaxFovy;
    return height;
}

void Minimap::InternalUpdateCamera()
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    float theta = 0.0f;
    if (m_RaceCameraTransform) {
        const Vector4 z = m_RaceCameraTransform->GetWorldTransform().getCol(2);
        // Only x and z are used, so the race camera's tilt is ignored: a z axis of (1, 0, 0) gives
        // a quarter turn, (0, 0, 1) gives none.
        theta = std::atan2(z.getX(), z.getZ());
    }
    // Builds the quaternion for a turn of theta about y applied after a tilt of -p about x,
    // written out from half angles. With theta 0 it reduces to (sp, 0, 0, cp), the tilt alone.
    const float p = tweaks->m_MinimapCameraPitch * 3.14159265358979f / 180.0f;
    const float sp = std::sin(-p / 2.0f);
    const float cp = std::cos(-p / 2.0f);
    const float st = std::sin(theta / 2.0f);
    const float ct = std::cos(theta / 2.0f);
    const float x = sp * ct;
    const float y = cp * st;
    const float z = -sp * st;
    const float w = cp * ct;

    Vector3 followed(0.0f, 0.0f, 0.0f);
    const boost::shared_ptr<layers::ZARNScene> scene = m_Scene.lock();
    const boost::shared_ptr<car::RaycastDriver> player =
        scene ? scene->GetPlayer() : boost::shared_ptr<car::RaycastDriver>();
    const boost::shared_ptr<cs::Actor> car = player ? player->GetVehicle() : boost::shared_ptr<cs::Actor>();
    if (car && car->GetTransformComponent())
        followed = car->GetTransformComponent()->GetWorldPosition();

    const float d = tweaks->m_MinimapCameraDistance;
    // The camera's own z axis in world space, taken from the quaternion. A camera looks along its
    // negative z, so moving back by d along this axis keeps the car in the middle. With a pitch of
    // 90 degrees and theta 0, x is -0.7071 and w 0.7071, the axis is (0, 1, 0) and the camera
    // hangs straight above at height d.
    const Vector3 axis(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), w * w - x * x - y * y + z * z);
    const Vector3 position(followed.getX() + d * axis.getX(), d * axis.getY(), followed.getZ() + d * axis.getZ());
    m_Camera->SetTranslation(position.getX(), position.getY(), position.getZ());
    m_Camera->SetOrientationQuat(x, y, z, w);

    // Has to use the same position and turn as the camera node, or arrows and distances would not
    // agree with the rendered map.
    const Matrix4 view =
        Vectormath::Aos::inverse(Matrix4::translation(position) * Matrix4::rotation(Vectormath::Aos::Quat(x, y, z, w)));
    m3g::Transform projection;
    m_Camera->GetProjection(&projection);
    m_ViewProjection = projection.GetMatrix4() * view;
}

void Minimap::InternalUpdateIcons(const qx::Timestep& step)
{
    float largest = 0.0f;
    Vector3 roadblockPosition(0.0f, 0.0f, 0.0f);
    bool roadblockEnabled = false;
    for (const boost::shared_ptr<MinimapIcon>& icon : m_Icons) {
        if (icon->GetType() == kMinimapIconOtherCar) {
            const Vector3 p = icon->GetWorldPosition();
            const Vector4 c = m_ViewProjection * Vector4(p.getX(), 0.0f, p.getZ(), 1.0f);
            float squared = 0.0f;
            if (c.getW() != 0.0f) {
                // Dividing by w puts the map's sides at -1 and 1, so the squared distance is 1 at
                // the rim of the circle: 0.6 and 0.8 give 0.36 + 0.64.
                const float nx = c.getX() / c.getW();
                const float ny = c.getY() / c.getW();
                squared = nx * nx + ny * ny;
            }
            // Stored before OnUpdate is called below, so the icon's update sees this pass's
            // distance and not the last one's.
            icon->SetSquaredMapDistance(squared);
            largest = std::max(largest, squared);
        } else if (icon->GetType() == kMinimapIconRoadblockRing) {
            icon->SetWorldPosition(roadblockPosition);
            icon->SetEnabled(roadblockEnabled);
        }
        icon->OnUpdate(step);
        if (icon->GetType() == kMinimapIconRoadblock) {
            roadblockPosition = icon->GetWorldPosition();
            roadblockEnabled = icon->IsEnabled();
        }
    }
    m_Camera->SetFovy(GetViewHeight(largest));
}

bool Minimap::OnUpdate(const qx::Timestep& step)
{
    // First, because the icons are measured with the matrix it leaves in m_ViewProjection.
    InternalUpdateCamera();
    InternalUpdateIcons(step);
    // A time of 0 or less is not counted down, so such a layer is not brought back here. Counting
    // 0.05 s in steps of 16 ms gives 0.034, 0.018, 0.002 and -0.014, so the fourth update ends it.
    if (m_DisabledLayerState == 1 && m_DisabledLayerTime > 0.0f) {
        m_DisabledLayerTime -= static_cast<float>(step.GetMilliseconds()) * 0.001f;
        if (m_DisabledLayerTime <= 0.0f) {
            m_DisabledLayerTime = 0.0f;
            m_DisabledLayerState = 0;
            for (const boost::shared_ptr<MinimapIcon>& icon : m_Icons)
                if (icon->GetLayer() == m_DisabledLayer)
                    icon->SetEnabled(true);
        }
    }
    return false;
}

// Only one layer is remembered: a second call replaces the layer and the time, and the countdown
// then brings back the newer layer alone.
void Minimap::DisableLayer(MinimapLayer layer, float seconds)
{
    m_DisabledLayerState = 1;
    m_DisabledLayerTime = seconds;
    m_DisabledLayer = layer;
    for (const boost::shared_ptr<MinimapIcon>& icon : m_Icons)
        if (icon->GetLayer() == layer)
            icon->SetEnabled(false);
}

void Minimap::RenderMinimapTexture()
{
    if (!m_RenderTarget || !m_RenderTarget->GetRenderer())
        return;
    const boost::intrusive_ptr<m3g::Renderer>& renderer = m_RenderTarget->GetRenderer();
    int x = 0, y = 0, width = 0, height = 0;
    renderer->GetViewport(x, y, width, height);
    if (m_RenderTarget->BeginRender()) {
        renderer->Render(m_World.get());
        m_RenderTarget->EndRender();
    }
    renderer->SetViewport(x, y, width, height);
    qx::app::Application* application = qx::app::Application::GetApplication();
    if (application && application->GetRenderer()) {
        // The target may have left its own frame buffer bound, so the application's is bound
        // again, and its orientation set, before anything else draws.
        application->GetRenderer()->Bind(application->GetRenderFrameBuffer());
        if (application->GetView())
            application->GetRenderer()->SetOrientation(application->GetView()->GetOrientation());
    }
}

uint8_t Minimap::GetDrawAlpha(float alpha)
{
    // With 0.0f as the first argument of max a NaN comes out as 0. The cast cuts fractions: 0.5
    // gives 127.5 and so 127.
    const float clamped = std::min(1.0f, std::max(0.0f, alpha));
    return static_cast<uint8_t>(clamped * 255.0f);
}

bool Minimap::GetEdgeDirection(const Vector3& s, float width, float height, float diameter, Vector2& direction)
{
    // The negated tests also refuse NaN. On each false return the direction is left as it was.
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    // Maps the screen range 0 to width onto -diameter/2 to diameter/2, so each axis is measured
    // against its own size. With a diameter of 100, a point at the right edge and half height
    // gives (50, 0) and a direction of (1, 0).
    const float vx = -diameter / 2.0f + diameter * s.getX() / width;
    const float vy = -diameter / 2.0f + diameter * s.getY() / height;
    const float length = std::sqrt(vx * vx + vy * vy);
    // An icon on the centre has no direction to point in.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    direction = Vector2(vx / length, vy / length);
    return true;
}

void Minimap::InternalDrawIndicator(qx::SpriteGraphics& graphics, const MinimapIcon& icon, uint8_t alpha)
{
    m3g::Texture2D* texture = icon.GetIndicatorIconTextureImage();
    m3g::Image2D* image = texture ? texture->GetImage() : nullptr;
    if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const Vector3 p = icon.GetWorldPosition();
    const float width = static_cast<float>(GetWidth());
    const float height = static_cast<float>(GetHeight());
    // Projected at height 0 with the map's own matrix, as in InternalUpdateIcons, so the arrow
    // points where the icon lies on the map.
    const Vector3 s = qx::math::worldToScreen(Vector3(p.getX(), 0.0f, p.getZ()), GetWidth(), GetHeight(),
                                              m_ViewProjection);
    Vector2 dir;
    if (!GetEdgeDirection(s, width, height, m_Diameter, dir))
        return;
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    unsigned char a, red, green, blue;
    icon.GetColourInterpolator().GetValue().GetARGB(a, red, green, blue);
    const qx::Color colour(red, green, blue, alpha);
    graphics.Push();
    graphics.PushAppearance();
    graphics.SetColor(colour);
    graphics.SetBlending(64);
    const float r = tweaks->m_MinimapIndicatorIconDistance * 1.4f;
    // The move comes before the turn, so the arrow spins about its own middle and not about the
    // map's centre.
    graphics.Translate(m_Centre.getX() + dir.getX() * r, m_Centre.getY() + dir.getY() * r, 0.0f);
    // A direction of (0, -1) gives 0, so the picture is drawn as stored; (1, 0) gives minus a
    // quarter turn.
    graphics.Rotate(std::atan2(-dir.getX(), -dir.getY()));
    // w and h are half sizes, since the rectangle runs from -w to w. A 32 pixel image at an icon
    // scale of 1 and a content scale of 2 gives k = 0.375 and w = 12, so it is drawn 24 wide.
    const float k = 0.75f * tweaks->m_MinimapIndicatorIconScale / m_ContentScale;
    const float w = static_cast<float>(image->GetWidth()) * k;
    const float h = static_cast<float>(image->GetHeight()) * k;
    graphics.DrawTexture(-w, -h, w, h, texture);
    graphics.PopAppearance();
    graphics.Pop();
}

void Minimap::OnDraw(qx::SpriteGraphics& graphics)
{
    graphics.PushAppearance();
    const uint8_t alpha = GetDrawAlpha(m_AlphaFactor);
    graphics.SetColor(qx::Color(255, 255, 255, alpha));
    graphics.SetBlending(64);
    if (m_RenderTarget && m_RenderTarget->GetTexture() && m_CircleMaskTexture && m_RenderTarget->GetTextureWidth() > 0 &&
        m_RenderTarget->GetTextureHeight() > 0) {
        const float half = m_Diameter / 2.0f;
        graphics.DrawTextureRegion(
            m_Centre.getX() - half, m_Centre.getY() - half, m_Centre.getX() + half, m_Centre.getY() + half,
            m_RenderTarget->GetTexture().get(), m_CircleMaskTexture.get(), 0.0f, 0.0f,
            static_cast<float>(m_RenderTarget->GetWidth()) / static_cast<float>(m_RenderTarget->GetTextureWidth()),
            static_cast<float>(m_RenderTarget->GetHeight()) / static_cast<float>(m_RenderTarget->GetTextureHeight()));
    }
    for (const boost::shared_ptr<MinimapIcon>& icon : m_Icons) {
        // A duration of 0 with equal ends replaces any fade under way, so the icon's alpha follows
        // m_AlphaFactor at once.
        Interpolator<float>& fade = icon->GetAlphaInterpolator();
        fade.type = kLinear;
        fade.elapsed = 0;
        fade.duration = 0;
        fade.from = fade.to = m_AlphaFactor;
        if (icon->DrawIndicator())
            InternalDrawIndicator(graphics, *icon, alpha);
    }
    graphics.PopAppearance();
}

}  // namespace minimap
}  // namespace zarn
