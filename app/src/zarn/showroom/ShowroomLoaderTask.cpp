/*
 * Builds the showroom in one pass on the loading thread: it chooses a car, loads the career's
 * scene, places the camera, hangs the car and its mirror image on the scene's locator, and wraps
 * the result in a ShowroomLayer. Its inputs come through a Sources value, either handed in or read
 * from the application when loading starts. A missing source or car ends the load as failed with
 * no layer, while a missing scene or locator is only logged. Progress reaches 1 last on each path,
 * since that is what tells the owner that the result can be read.
 */
#include "zarn/showroom/ShowroomLoaderTask.h"

#include <boost/make_shared.hpp>

#include "general/components/ComponentUpdateManager.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Layer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ShowroomCameraController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/effects/HemisphereMapDatabase.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/showroom/ShowroomLayer.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/layers/scene/FrontEndBuild.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace showroom {

namespace {

namespace cs = qx::componentsold;
using general::components::ComponentUpdateManager;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("Showroom/Loader/warn", &qx::log::warn, true, false);

// Adds to the local position, so the offset is relative to whatever parent the actor gets, and a
// negative value lowers it. A null actor or one without a transform is left alone.
void MoveUp(const ShowroomLoaderTask::ActorPtr& actor, float metres)
{
    cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (transform)
        transform->SetLocalPosition(transform->GetLocalPosition() + Vector3(0.0f, metres, 0.0f));
}

}  // namespace

const wchar_t* const ShowroomLoaderTask::kCopScenePath = L"/published/scenes/showroom_cop.scene.sb";
const wchar_t* const ShowroomLoaderTask::kRacerScenePath = L"/published/scenes/showroom_racer.scene.sb";
const wchar_t* const ShowroomLoaderTask::kCarLocator = L"car_locator";
const wchar_t* const ShowroomLoaderTask::kInGameTexturePack = L"/published/texturepacks_ui/in_game.m3g";

ShowroomLoaderTask::Sources ShowroomLoaderTask::GetApplicationSources()
{
    Sources sources;
    qx::app::Application* application = qx::app::Application::GetApplication();
    // The empty sources are caught later by LoadShowroom, which finds no cache and ends the load
    // as failed.
    if (!application)
        return sources;
    sources.cache = &application->GetObjectCache();
    sources.progression = application->GetProgressionManager();
    // The game description and the cache are plain pointers into the application, so they must
    // stay valid until the load has ended; the progression is held by a shared pointer.
    sources.game = application->GetGameDescription().get();
    sources.factory = ui::LayoutLayerFactory::GetInstance();
    sources.resumeLogging = [] { qx::pelio::PELIO::GetPELIO().ResumeLogging(); };
    // Reading the request also clears it, so it counts for one showroom only. The next load
    // without a new request shows the car unlocked last.
    sources.takeSelectedCarRequest = [application] {
        const bool requested = application->IsShowroomRequested();
        application->SetShowroomRequested(false);
        return requested;
    };
    return sources;
}

ShowroomLoaderTask::ShowroomLoaderTask(int passThrough) : ShowroomLoaderTask(passThrough, Sources())
{
    // The sources stay empty until LoadShowroom fills them, so the load sees the application as it
    // is when the task runs, not when it was made.
    m_ApplicationSources = true;
}

ShowroomLoaderTask::ShowroomLoaderTask(int passThrough, const Sources& sources)
    : m_Sources(sources),
      m_ApplicationSources(false),
      m_Cameras(boost::make_shared<cameras::CameraControllerManager>()),
      m_Updates(boost::make_shared<ComponentUpdateManager>()),
      m_PassThrough(passThrough)
{
}

ShowroomLoaderTask::~ShowroomLoaderTask() {}

void ShowroomLoaderTask::Run()
{
    // The owner may let the task go as soon as the progress reads 1, while
    // this thread still has the rest of Run to leave: it holds the task
    // until then (a task not owned by a shared pointer has no such owner).
    const boost::shared_ptr<ShowroomLoaderTask> self = weak_from_this().lock();
    // Each way out of LoadShowroom sets the progress to 1, so the body runs once. A new early
    // return that left the progress lower would make this loop load again without end.
    while (GetProgress() < 1.0f)
        LoadShowroom();
}

// Null until the room is complete, and still null after a failed load.
boost::shared_ptr<qx::Layer> ShowroomLoaderTask::GetGameLayer() const
{
    return m_Layer;
}

ShowroomLoaderTask::DescriptionPtr ShowroomLoaderTask::InternalChooseCar(int career)
{
    const auto type = static_cast<gamedata::CareerType::CareerType>(career);
    gamedata::ProgressionManager& progression = *m_Sources.progression;
    // The request is used up even when the selected car has no description. There is no fall-back
    // to the last unlocked car then: the null result makes the load fail.
    if (m_Sources.takeSelectedCarRequest && m_Sources.takeSelectedCarRequest()) {
        const qx::String id = progression.GetSelectedCar(type);
        DescriptionPtr selected = m_Sources.game->GetCarDescription(id, type);
        if (!selected)
            QX_LOG(g_Warn) << "the showroom has no description of the selected car \"" << id << "\"\n";
        return selected;
    }
    // The default test captures its own shared pointer to the progression, not this task, so it
    // stays valid wherever the function object is copied. A test supplied in the sources takes
    // precedence.
    const boost::shared_ptr<gamedata::ProgressionManager> owner = m_Sources.progression;
    const boost::function<bool(const qx::String&)> unlocked =
        m_Sources.isCarUnlocked ? m_Sources.isCarUnlocked
                                : boost::function<bool(const qx::String&)>(
                                      [owner](const qx::String& id) { return owner->IsCarUnlocked(id); });
    const DescriptionPtr shown = ChooseLastUnlockedCar(m_Sources.game->GetCarDescriptions(career), unlocked);
    if (!shown)
        QX_LOG(g_Warn) << "the showroom has no unlocked car of career " << career << " to show\n";
    return shown;
}

// Needs m_Description to be set. LoadShowroom calls it twice, for the car and for its mirror
// image, because the two need separate transforms. The result may be null, which the caller tests.
ShowroomLoaderTask::ActorPtr ShowroomLoaderTask::InternalLoadCar(int career) const
{
    // The police car is always white; the racer car wears the paint chosen
    // for it.
    const qx::Color colour = career == gamedata::CareerType::Cop
                                 ? qx::Color::WHITE
                                 : m_Sources.progression->GetCarColor(m_Description->m_ID);
    return car::CarLoader().LoadFrontendPrefab(m_Description->m_PrefabFilename, *m_Sources.cache, false, colour);
}

void ShowroomLoaderTask::InternalCollectAnimators(const ActorPtr& actor)
{
    orvostl::vector<AnimatorPtr> found;
    actor->GetComponentsInChildren<cs::m3g::M3GAnimatorComponent>(actor, found);
    // Appends, so the animators of several root actors gather in one list.
    m_Animators.insert(m_Animators.end(), found.begin(), found.end());
}

void ShowroomLoaderTask::LoadShowroom()
{
    if (m_ApplicationSources)
        m_Sources = GetApplicationSources();
    // Comes before the checks, so logging is resumed even when the load fails.
    if (m_Sources.resumeLogging)
        m_Sources.resumeLogging();
    if (!m_Sources.cache || !m_Sources.progression || !m_Sources.game) {
        QX_LOG(g_Warn) << "the showroom has no object cache, progression or game description to build from\n";
        // The failure is recorded before the progress reaches 1; in the other order the owner
        // could see a finished task that does not yet say it failed.
        m_Failed = true;
        SetProgress(1.0f);
        return;
    }
    // A selected career other than Cop counts as Racer, so the code below deals with two values
    // only.
    const int career = m_Sources.progression->GetSelectedCareer() == gamedata::CareerType::Cop
                           ? gamedata::CareerType::Cop
                           : gamedata::CareerType::Racer;
    // Without a car to show there is no room to build: the loading screen
    // goes back to the menu.
    m_Description = InternalChooseCar(career);
    if (!m_Description) {
        m_Failed = true;
        SetProgress(1.0f);
        return;
    }
    qx::m3g::ObjectCache& cache = *m_Sources.cache;
    {
        // The inner block ends this scope, which was given the task, before the final progress is
        // reported and the owner may let the task go.
        const layers::CacheLoadingTaskScope uploads(m_Sources.uploadThroughTask ? &cache : nullptr, this);
        if (ui::LayoutLayerFactory* factory = m_Sources.factory)
            factory->ClearTexturePack(kInGameTexturePack);
        layers::AddFrontEndUpdateLayers(*m_Updates);

        const bool cop = career == gamedata::CareerType::Cop;
        m_SceneReader.reset(cs::SceneDeserializer::NewInstance(cop ? kCopScenePath : kRacerScenePath, cache));
        if (m_SceneReader)
            m_Scene = track::TrackLoaderSB().LoadFrontEndScene(*m_SceneReader).scene;
        // Covers both a reader that could not be made and a scene that did not load. This is not a
        // failed load: the layer is still made, skips its drawing, and can still push the new-car
        // screen.
        if (!m_Scene)
            QX_LOG(g_Warn) << "the showroom's scene did not load; the showroom shows nothing\n";

        m_Camera = boost::make_shared<cameras::ShowroomCameraController>();
        if (m_Scene) {
            if (const ActorPtr camera = m_Scene->GetActor(L"camera"))
                m_Cameras->SetCameraComponent(camera->FindComponent<cs::cameras::CameraComponent>());
        }
        m_Cameras->SnapTo(m_Camera);
        m_Cameras->DisableHorizonTilt(0.0f);

        m_Car = InternalLoadCar(career);
        // The camera stands in place before the first frame.
        m_Camera->SetCarActor(m_Car);
        // A step of 0 works out the pose without advancing time. The controller goes first because
        // the composite camera is formed from the controllers' state.
        m_Camera->OnUpdate(qx::Timestep(0));
        m_Cameras->UpdateCompositeCamera(qx::Timestep(0));

        const ActorPtr locator = m_Scene ? m_Scene->GetActor(kCarLocator) : ActorPtr();
        if (m_Scene && !locator)
            QX_LOG(g_Warn) << "the showroom's scene has no \"car_locator\"; the car is not shown\n";
        if (m_Car) {
            car::CarLoader::AddHemisphereMap(m_Car, car::HemisphereMapDatabase::GetShowroomTexture(cop).get(),
                                             m_Cameras);
            m_CarBody = m_Car->FindComponent<car::RaycastCarComponent>();
            MoveUp(m_Car, kCarRaise);
            // Joining the locator is what puts the car into the scene, so that the walk over the
            // root actors below reaches it. Without a locator the car stays loaded but is not
            // drawn.
            if (locator)
                locator->AddChild(m_Car);
            // The mirror image: upside down and lowered by twice the rest
            // height of the chassis. Its scale is set before it enters the
            // scene, where the meshes read their winding from the mirrored
            // world transform.
            m_MirrorCar = InternalLoadCar(career);
            if (m_MirrorCar) {
                car::CarLoader::AddHemisphereMap(m_MirrorCar,
                                                 car::HemisphereMapDatabase::GetShowroomTexture(cop).get(), m_Cameras);
                // Only the height changes sign: a point 1.2 above the car's origin lands 1.2 below
                // it. One negative axis also reverses the winding of the triangles.
                if (cs::transforms::TransformComponent* transform = m_MirrorCar->GetTransformComponent())
                    transform->SetLocalScale(Vector3(1.0f, -1.0f, 1.0f));
                // A rest height of 0.3 gives an offset of -0.6. Without a car body the offset is 0
                // and the mirror image is only flipped.
                MoveUp(m_MirrorCar, (m_CarBody ? m_CarBody->GetChassisRestHeight() : 0.0f) * -2.0f);
                // The mirror image hangs from the locator through an actor of its own; the flip
                // and the offset stay on the mirror's transform, not on the holder's.
                const ActorPtr holder = boost::make_shared<cs::Actor>();
                holder->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
                holder->AddChild(m_MirrorCar);
                if (locator)
                    locator->AddChild(holder);
            }
        }

        if (m_Scene) {
            // The loop runs over a copy of the root list, so a change to the scene's own list
            // while actors are being added cannot invalidate the iteration. It comes after both
            // cars are attached, so that they are included.
            const std::vector<ActorPtr> roots(m_Scene->GetRootActors().begin(), m_Scene->GetRootActors().end());
            for (const ActorPtr& root : roots) {
                m_Updates->AddActor(root);
                InternalCollectAnimators(root);
            }
        }
        // Activated once the update layers and the root actors are all in.
        m_Updates->Activate();
        // The layer's constructor copies what this task holds at this moment, so whatever the
        // layer needs must be set above; later changes to the task's members would not reach it.
        m_Layer = boost::make_shared<ShowroomLayer>(this, m_PassThrough);
    }
    // Must stay the last step: from here the owner may take the layer and drop the task.
    SetProgress(1.0f);
}

}  // namespace showroom
}  // namespace zarn
