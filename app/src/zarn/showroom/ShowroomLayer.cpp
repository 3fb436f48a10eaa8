/*
 * Takes over the room a loader task has built and runs it as a layer: it steps the cameras,
 * animations and components, and draws the scene through the composite camera. The constructor
 * only copies the task's objects; the first event or update claims the layout factory, and the
 * insert event pushes the new-car screen. The cameras, scene and update manager may each be
 * absent, and the methods test for them before use. The destructor gives the factory back only if
 * the layer had claimed it.
 */
#include "zarn/showroom/ShowroomLayer.h"

#include "general/components/ComponentUpdateManager.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ShowroomCameraController.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace showroom {

namespace {

namespace cs = qx::componentsold;

qx::log::LogBuffer g_Warn("Showroom/warn", &qx::log::warn, true, false);

// Gives null when the camera or its actor is absent, so OnDraw needs one test before it uses both
// the camera and its transform.
cs::transforms::TransformComponent* CameraTransform(const cs::component_ptr<cs::cameras::CameraComponent>& camera)
{
    cs::Actor* actor = camera ? camera->GetActorPointer() : nullptr;
    return actor ? actor->GetTransformComponent() : nullptr;
}

}  // namespace

ShowroomLayer::Services ShowroomLayer::GetApplicationServices()
{
    Services services;
    services.factory = ui::LayoutLayerFactory::GetInstance();
    // The factory and the stack are looked up when the screen is pushed, not captured here: these
    // services are made before the layer exists, so it has no stack yet. A false result leaves
    // m_ScreenPushed unset, and a later insert event tries again.
    services.pushNewCarScreen = [](qx::Layer& below) {
        ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance();
        qx::LayerStack* stack = below.GetLayerStack();
        const boost::shared_ptr<ui::LayoutLayer> screen =
            factory ? factory->CreateLayoutLayer(ui::kShowroomScreen) : boost::shared_ptr<ui::LayoutLayer>();
        if (!stack || !screen)
            return false;
        stack->Push(screen);
        return true;
    };
    return services;
}

ShowroomLayer::ShowroomLayer(const ShowroomLoaderTask* task, int passThrough)
    : ShowroomLayer(task, passThrough, GetApplicationServices())
{
}

ShowroomLayer::ShowroomLayer(const ShowroomLoaderTask* task, int passThrough, const Services& services)
    : qx::Layer("Layer"), m_Services(services), m_PassThrough(passThrough)
{
    // The task pointer is not kept. The room's objects are held by the layer's own pointers and
    // can outlive the task, while the task holds this layer without the layer holding it in
    // return.
    if (task) {
        m_Camera = task->GetShowroomCamera();
        m_Cameras = task->GetCameraManager();
        m_SceneReader = task->GetSceneReader();
        m_Scene = task->GetScene();
        m_Car = task->GetCar();
        m_CarBody = task->GetCarBody();
        m_Updates = task->GetUpdateManager();
        m_Description = task->GetCarDescription();
        m_Animators = task->GetAnimators();
    }
    // Only depth is cleared, so pixels the room does not cover keep the colour drawn before it.
    m_Background.SetDepthClearEnable(true);
    m_Background.SetColorClearEnable(false);
}

ShowroomLayer::~ShowroomLayer()
{
    // A layer that never received an event or update has not touched the factory, so its
    // destruction must not reset a UI camera that others may be using.
    ui::LayoutLayerFactory* factory = m_Registered ? m_Services.factory : nullptr;
    if (factory) {
        factory->RemoveEventListener(this);
        factory->SetUICamera(boost::shared_ptr<rendering::CutscenePlayer>());
    }
}

void ShowroomLayer::InternalRegister()
{
    // Made on the loader's worker while the game thread still serves the
    // loading screen through the factory: the layer takes the factory over
    // once it runs on the game thread.
    if (m_Registered)
        return;
    // Set even without a factory, so the takeover is tried once. A second run would clear
    // listeners that were added after the first, such as those of a screen pushed above.
    m_Registered = true;
    if (ui::LayoutLayerFactory* factory = m_Services.factory) {
        factory->ClearEventListeners();
        factory->AddEventListener(this);
    }
}

bool ShowroomLayer::OnEvent(const qx::Event& event)
{
    // Comes before the push below, because registering clears the factory's listeners and would
    // drop one that the new screen adds while it is created.
    InternalRegister();
    if (event.GetEventId() == qx::kLayerInsertEventId && !m_ScreenPushed) {
        // The new-car screen decides what follows (take the car, or not).
        m_ScreenPushed = m_Services.pushNewCarScreen && m_Services.pushNewCarScreen(*this);
        if (!m_ScreenPushed)
            QX_LOG(g_Warn) << "the showroom could not push its new-car screen " << ui::kShowroomScreen << "\n";
        if (m_Camera && GetLayerStack())
            m_Camera->SetShowroomLayer(*this);
    }
    if (m_Cameras)
        m_Cameras->OnEvent(event);
    return false;
}

bool ShowroomLayer::OnUpdate(const qx::Timestep& step)
{
    InternalRegister();
    // Controllers run first and the composite camera last, after the animators and components have
    // moved things, so the drawn view belongs to the same step as the room.
    if (m_Cameras)
        m_Cameras->UpdateControllers(step);
    for (const ShowroomLoaderTask::AnimatorPtr& animator : m_Animators) {
        if (animator)
            animator->Animate(step);
    }
    if (m_Updates) {
        m_Updates->FixedUpdate(step);
        m_Updates->FrameUpdate(step);
    }
    if (m_Cameras)
        m_Cameras->UpdateCompositeCamera(step);
    return false;
}

void ShowroomLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    if (!renderer || !m_Scene || !m_Cameras)
        return;
    const cs::component_ptr<cs::cameras::CameraComponent> camera = m_Cameras->GetCameraComponent();
    cs::transforms::TransformComponent* transform = CameraTransform(camera);
    if (!transform)
        return;
    // Cleared only once the scene and a camera transform are known to exist; the early returns
    // above leave the target as it was.
    renderer->Clear(&m_Background);
    const Vectormath::Aos::Matrix4 cameraToWorld = transform->GetWorldTransform();
    // The view matrix undoes the camera's placement: an unrotated camera at (0, 2, 5) gives a view
    // that shifts the world by (0, -2, -5).
    const Vectormath::Aos::Matrix4 view = Vectormath::Aos::inverse(cameraToWorld);
    cs::m3g::SetCamera(*renderer, camera, camera->GetProjectionTransform(), cameraToWorld, view);
    cs::m3g::Render(*renderer, m_Scene);
}

void ShowroomLayer::SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation)
{
    qx::Layer::SetOrientation(orientation);
    const cs::component_ptr<cs::cameras::CameraComponent> camera =
        m_Cameras ? m_Cameras->GetCameraComponent() : cs::component_ptr<cs::cameras::CameraComponent>();
    // The size is read after the base class has taken the orientation. A height of 0 would divide
    // by zero, and the casts keep the fraction: 1024 by 768 gives about 1.33, where integer
    // division would give 1.
    if (camera && camera->GetCamera() && GetHeight() > 0)
        camera->GetCamera()->SetAspectRatio(static_cast<float>(GetWidth()) / static_cast<float>(GetHeight()));
}

}  // namespace showroom
}  // namespace zarn
