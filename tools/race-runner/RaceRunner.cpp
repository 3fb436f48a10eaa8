#include "RaceRunner.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <map>
#include <thread>

#include <boost/make_shared.hpp>

#include "HUDGadgetTrace.h"
#include "HUDModeTextTrace.h"
#include "RaceDigest.h"
#include "TwoPlayerSession.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "platform/linux/qx/gles/EGLHeadlessContext.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/ContextBinder.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/EngineClock.h"
#include "qx/EngineEvents.h"
#include "qx/IEventListener.h"
#include "qx/IRunLoop.h"
#include "qx/Platform.h"
#include "qx/Timestep.h"
#include "qx/VFS.h"
#include "qx/audio/AudioSystem.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/Application.h"
#include "zarn/ComponentTypes.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/ai/InterceptorCopAIController.h"
#include "zarn/car/ai/InterceptorRacerAIController.h"
#include "zarn/car/control/DriveKeys.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/control/KeyDriver.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/race/RaceWorld.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/ContentPrefab.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/physics/RaycastResult.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficDriver.h"
#include "zarn/traffic/TrafficManager.h"
#include "zarn/ui/LocaleUtilities.h"

namespace racerunner {

qx::log::LogBuffer g_RunnerWarn("racerunner/warn", &qx::log::warn, true, false);

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

namespace {

// A race's end, as the game's own leaving of a race: the debug editors hold
// the race's drivers, so they go before the race layer, or each race's cars
// (and their sounds) would stay for the rest of the run.
void EndRace(qx::app::Application& application)
{
    zarn::debug::DebugMenuManager::GetDebugMenuManager()->Clear();
    application.SetRaceLayer(boost::shared_ptr<zarn::layers::RaceLayer>());
}

// One frame at the game's 30 frames a second.
constexpr int32_t kFrameMilliseconds = 33;
// Where the virtual clock starts: any fixed time will do, so long as every
// run starts at the same one.
constexpr int64_t kClockStartMilliseconds = 1000000;
// The loader's stages; more calls than this is a fault of the loader.
constexpr int kMaxLoaderCalls = 16;
// A check line crossed, as the check-line manager posts it.
constexpr int32_t kCheckLineEvent = 1113;

std::atomic<int64_t> g_ClockMilliseconds(kClockStartMilliseconds);

int64_t ReadVirtualClock()
{
    return g_ClockMilliseconds.load();
}

// The renderer on the headless context, drawing into a frame buffer of its
// own, inside a frame as the run loop brackets drawing: the loader's
// uploads need it, nothing is drawn.
class HeadlessRenderer {
public:
    bool Create()
    {
        m_Context = qx::EGLHeadlessContext::Create();
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        m_Renderer.reset(new m3g::OpenGLES11Renderer(&m_Binder));
        m_Target = m_Renderer->CreateFrameBuffer();
        m_Target->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kSize, kSize, 0));
        m_Target->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kSize, kSize, 16, 0));
        if (!m_Target->IsValid())
            return false;
        qx::allowRender = true;
        m_Renderer->Bind(m_Target);
        m_Bound = true;
        return true;
    }
    ~HeadlessRenderer()
    {
        if (m_Bound) {
            m_Renderer->Release();
            qx::allowRender = false;
        }
        m_Target.reset();
        m_Renderer.reset();
    }
    const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& Get() const { return m_Renderer; }

private:
    static constexpr int kSize = 64;
    // The context is current already: binding has nothing to do.
    class CurrentContextBinder : public qx::gles::ContextBinder {
    public:
        void Bind() override {}
    };

    std::unique_ptr<qx::EGLHeadlessContext> m_Context;
    CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLES11Renderer> m_Renderer;
    boost::shared_ptr<qx::m3g::IFrameBuffer> m_Target;
    bool m_Bound = false;
};

// Hears what the race's drivers are told and the check lines crossed, with
// the frame, in the order it happened.
class EventRecorder : public qx::IEventListener {
public:
    struct Record {
        int frame;
        int driver;  // load order; -1 for none of the race's
        int32_t id;
        std::string line;  // a check line's actor name
        int32_t direction;
    };

    EventRecorder(const zarn::layers::ZARNScene::DriverList& drivers, const int& frame)
        : m_Drivers(drivers), m_Frame(frame)
    {
    }
    // A listener of one driver's events.
    class DriverListener : public qx::IEventListener {
    public:
        DriverListener(EventRecorder& recorder, int driver) : m_Recorder(recorder), m_Driver(driver) {}
        bool OnEvent(const qx::Event& event) override
        {
            m_Recorder.m_Records.push_back(Record{m_Recorder.m_Frame, m_Driver, event.GetEventId(), std::string(), 0});
            return false;
        }

    private:
        EventRecorder& m_Recorder;
        int m_Driver;
    };

    // Check-line crossings.
    bool OnEvent(const qx::Event& event) override
    {
        Record record{m_Frame, -1, event.GetEventId(), std::string(), 0};
        if (const zarn::track::CrossedCheckLineEvent* crossed =
                dynamic_cast<const zarn::track::CrossedCheckLineEvent*>(&event)) {
            record.driver = IndexOf(crossed->driver.get());
            record.direction = crossed->direction;
            if (crossed->checkLine && crossed->checkLine->GetActorPointer())
                record.line = JsonWriter::ToUTF8(crossed->checkLine->GetActorPointer()->GetName());
            ++m_Crossings[record.driver];
        }
        m_Records.push_back(record);
        return false;
    }

    int IndexOf(const zarn::car::Driver* driver) const
    {
        for (size_t i = 0; i < m_Drivers.size(); ++i)
            if (m_Drivers[i].get() == driver)
                return static_cast<int>(i);
        return -1;
    }

    const std::vector<Record>& GetRecords() const { return m_Records; }
    int GetCrossings(int driver) const
    {
        const auto found = m_Crossings.find(driver);
        return found == m_Crossings.end() ? 0 : found->second;
    }

    std::vector<std::unique_ptr<DriverListener>> listeners;

private:
    zarn::layers::ZARNScene::DriverList m_Drivers;
    const int& m_Frame;
    std::vector<Record> m_Records;
    std::map<int, int> m_Crossings;
};

zarn::car::RaycastDriver* AsRaycast(const zarn::layers::ZARNScene::DriverPtr& driver)
{
    return dynamic_cast<zarn::car::RaycastDriver*>(driver.get());
}

Vector3 PositionOf(const zarn::car::Driver& driver)
{
    const cs::Actor* actor = driver.GetActor().get();
    const cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    return transform ? transform->GetWorldPosition() : Vector3(0.0f);
}

Vector3 VelocityOf(const zarn::car::Driver& driver)
{
    return driver.GetRigidBody() ? driver.GetRigidBody()->GetLinearVelocity() : Vector3(0.0f);
}

float HealthOf(const zarn::car::RaycastDriver& driver)
{
    const zarn::car::HealthComponent* health =
        dynamic_cast<const zarn::car::HealthComponent*>(driver.GetHealthComponent().get());
    return health ? health->GetHealth() : -1.0f;
}

float DistanceOf(const zarn::car::Driver& driver)
{
    const zarn::car::Driver::TrackPositionPtr& position = driver.GetTrackPositionComponent();
    return position ? position->pathCoordinate.distance : 0.0f;
}

// Every slot's flags and charge, the gadgets' whole visible state.
void AddGadgets(RaceDigest& digest, const zarn::car::Driver& driver)
{
    const boost::shared_ptr<zarn::powerups::PowerUpManager>& gadgets = driver.GetPowerUpManager();
    digest.AddBool(static_cast<bool>(gadgets));
    if (!gadgets)
        return;
    for (int slot = 0; slot < zarn::powerups::PowerUpManager::kSlotCount; ++slot) {
        const zarn::powerups::PowerUpID id = static_cast<zarn::powerups::PowerUpID>(slot);
        digest.AddBool(gadgets->IsPowerUpAvailable(id));
        digest.AddBool(gadgets->IsPowerUpReady(id));
        digest.AddBool(gadgets->IsPowerUpActive(id));
        digest.AddBool(gadgets->IsPowerUpDischarging(id));
        const zarn::powerups::PowerUpState* state = gadgets->GetPowerUpState(id);
        digest.AddQuantised(state ? state->GetDisplayLevel() : -1.0);
    }
}

void AddVector(RaceDigest& digest, const Vector3& v)
{
    digest.AddQuantised(v.getX());
    digest.AddQuantised(v.getY());
    digest.AddQuantised(v.getZ());
}

void WriteVector(JsonWriter& trace, const Vector3& v)
{
    trace.BeginArray();
    trace.Real(v.getX());
    trace.Real(v.getY());
    trace.Real(v.getZ());
    trace.EndArray();
}

// A car is below the road when the ground under a point this far above its
// centre lies above the centre by more than the tolerance, or when there is
// no ground under that point at all (it fell through, or off the world).
// The point stays under a bridge's deck over a car on the road below it.
constexpr float kProbeAboveMetres = 1.0f;
constexpr float kProbeLengthMetres = 500.0f;
constexpr float kBelowToleranceMetres = 0.3f;

// Whether the car of the driver is below the ground of the track.
bool IsBelowRoad(const zarn::physics::GroundColliderComponent& ground, const Vector3& centre)
{
    zarn::physics::RaycastResult hit;
    if (!ground.RayTest(centre + Vector3(0.0f, kProbeAboveMetres, 0.0f), Vector3(0.0f, -1.0f, 0.0f),
                        kProbeLengthMetres, hit))
        return true;
    return hit.hitPoint.getY() > centre.getY() + kBelowToleranceMetres;
}

// How far ahead along the track the tutorial's driver aims, metres.
constexpr float kSteeringLookAhead = 14.0f;
constexpr float kDegreesPerRadian = 57.29578f;
// The stretch over which the track's bend ahead is measured, metres.
constexpr float kBendLookAhead = 20.0f;

// Where the car points: the car actor's -Z axis; zero without one.
Vector3 ForwardOf(const zarn::car::RaycastDriver& driver)
{
    const cs::Actor* actor = driver.GetCarActor().get();
    cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    return transform ? Vector3(-transform->GetWorldTransform().getCol(2).getXYZ()) : Vector3(0.0f);
}

// The turn (degrees, the steering sign) from one horizontal direction to
// another; 0 when either is none.
float YawBetween(const Vector3& from, const Vector3& to)
{
    const float cross = from.getZ() * to.getX() - from.getX() * to.getZ();
    const float dot = from.getX() * to.getX() + from.getZ() * to.getZ();
    const float yaw = std::atan2(cross, dot) * kDegreesPerRadian;
    return std::isfinite(yaw) ? yaw : 0.0f;
}

// The steering (degrees, the steering event's sign) that points the car at
// the track ahead of it, that far from the centre line; 0 off the track.
float SteeringToTrack(const zarn::car::RaycastDriver& driver, float offset)
{
    const zarn::car::Driver::TrackPositionPtr& position = driver.GetTrackPositionComponent();
    if (!position || !position->currentPath || !driver.GetCarActor())
        return 0.0f;
    const zarn::track::TrackSplineCoordinate ahead(position->pathCoordinate.distance + kSteeringLookAhead, offset);
    const Vector3 target = position->currentPath->GetSplinePointInfo(ahead).position;
    return YawBetween(ForwardOf(driver), target - driver.GetCarPosition());
}

// The car's heading about the vertical, degrees.
float HeadingOf(const zarn::car::RaycastDriver& driver)
{
    const Vector3 forward = ForwardOf(driver);
    const float heading = std::atan2(forward.getX(), forward.getZ()) * kDegreesPerRadian;
    return std::isfinite(heading) ? heading : 0.0f;
}

// The horizontal speed along the car's heading, metres a second.
float ForwardSpeedOf(const zarn::car::RaycastDriver& driver)
{
    const Vector3 forward = ForwardOf(driver);
    const Vector3 velocity = VelocityOf(driver);
    const float speed = forward.getX() * velocity.getX() + forward.getZ() * velocity.getZ();
    return std::isfinite(speed) ? speed : 0.0f;
}

// How far the track turns (degrees, the steering sign) over the stretch
// ahead of the driver; 0 off the track.
float TrackBendAhead(const zarn::car::RaycastDriver& driver)
{
    const zarn::car::Driver::TrackPositionPtr& position = driver.GetTrackPositionComponent();
    if (!position || !position->currentPath)
        return 0.0f;
    const float d = position->pathCoordinate.distance;
    const auto at = [&position](float distance) {
        return position->currentPath->GetSplinePointInfo(zarn::track::TrackSplineCoordinate(distance, 0.0f)).position;
    };
    return YawBetween(at(d + 1.0f) - at(d), at(d + kBendLookAhead + 1.0f) - at(d + kBendLookAhead));
}

// Wall contacts closer together than this are one scrape.
constexpr int kWallContactGapFrames = 15;

}  // namespace

const char* GetOutcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::kResult:
        return "result";
    case RunOutcome::kFrameLimit:
        return "frame_limit";
    case RunOutcome::kLoadFailed:
        return "failed";
    }
    return "failed";
}

struct RaceRunner::Impl {
    Impl(const RunOptions& runOptions, JsonWriter& json) : options(runOptions), trace(json) {}

    RunOptions options;
    JsonWriter& trace;
    HeadlessRenderer renderer;
    std::unique_ptr<qx::app::Application> application;
    qx::EngineClock::Clock previousClock = nullptr;
    int64_t previousSeed = 0;
    bool started = false;
    std::string documents;
    // The two-player session of the race under way, if any: its work each
    // frame and its result record at the end.
    TwoPlayerSession* session = nullptr;

    void ResetRandomStreams(zarn::event::RepeatableRaceSeedSource& seeds)
    {
        g_ClockMilliseconds = kClockStartMilliseconds;
        qx::EngineClock::SetSeed(static_cast<int64_t>(options.seed));
        application->SetRaceSeedSource(&seeds);
        // The AI's draws of the application's races.
        zarn::car::GetAIDecisionRandom(application->GetSimulationHost().get()).Reseed(options.seed);
        qx::app::Application::GetRandomFast()->Seed(options.seed);
        Orvo::StdC::RandomLinearCongruential::ResetClockSeeds();
    }

    // The stages on one worker while this thread serves their render jobs.
    std::unique_ptr<zarn::event::EventLoaderTask> Load(const zarn::event::EventLoaderTask::RacePointer& race)
    {
        zarn::event::EventLoaderTask::Services services = zarn::event::EventLoaderTask::GetApplicationServices();
        // No usage records leave a headless run.
        services.m_LogUsage.clear();
        const bool tutorial = options.tutorial;
        services.m_RunTutorial = [tutorial] { return tutorial; };
        std::unique_ptr<zarn::event::EventLoaderTask> task(
            new zarn::event::EventLoaderTask(*application, race, services));
        zarn::event::EventLoaderTask* loading = task.get();
        std::atomic<bool> done(false);
        qx::m3g::ObjectCache& cache = application->GetObjectCache();
        std::thread worker([&] {
            cache.SetLoaderTask(loading);
            for (int call = 0; call < kMaxLoaderCalls && loading->GetProgress() < 1.0f; ++call)
                loading->LoadNext();
            cache.SetLoaderTask(nullptr);
            done = true;
        });
        while (!done) {
            task->UpdateRender(renderer.Get());
            // The session stays alive while the race loads.
            if (session)
                session->KeepAlive();
            std::this_thread::yield();
        }
        worker.join();
        task->UpdateRender(renderer.Get());
        return task;
    }

    // The player's side driven by its AI: a cop's chases the first racer.
    static void PutAIInPlaceOfPlayer(const zarn::event::EventLoaderTask& task, zarn::car::RaycastDriver& player)
    {
        const boost::shared_ptr<zarn::layers::ZARNScene>& scene = task.GetRaceScene();
        const boost::shared_ptr<zarn::traffic::TrafficManager> traffic =
            scene ? scene->GetTrafficManager() : boost::shared_ptr<zarn::traffic::TrafficManager>();
        boost::shared_ptr<zarn::car::Controller> ai;
        const zarn::event::EventLoaderTask::RaceComponentPointer& mode = task.GetRaceModeComponent();
        const bool modeless = !mode;
        // A race driven back along the track (a reversed road race or
        // chase) is driven so by the player's AI too.
        const zarn::event::SirenrunComponent* sirenrun = dynamic_cast<const zarn::event::SirenrunComponent*>(mode.get());
        const bool backwards = mode && (mode->IsPathBackwards() || (sirenrun && sirenrun->IsReverse()));
        const zarn::car::SteeringAssistController::TrackDirection direction =
            backwards ? zarn::car::SteeringAssistController::kAgainstSpline
                      : zarn::car::SteeringAssistController::kAlongSpline;
        if (player.IsCop() && !modeless) {
            const boost::shared_ptr<zarn::car::InterceptorCopAIController> cop =
                boost::make_shared<zarn::car::InterceptorCopAIController>(
                    traffic, direction,
                    zarn::car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
            for (const zarn::layers::ZARNScene::DriverPtr& driver : scene->GetDrivers()) {
                zarn::car::RaycastDriver* racer = AsRaycast(driver);
                if (racer && !racer->IsCop()) {
                    cop->SetTarget(boost::static_pointer_cast<zarn::car::RaycastDriver>(driver));
                    break;
                }
            }
            ai = cop;
        } else {
            const boost::shared_ptr<zarn::car::AICarController> racer = boost::make_shared<zarn::car::AICarController>(
                traffic, direction, false,
                zarn::car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
            // Alone on the road the AI has no one to band against and keeps
            // the throttle it has: it sets off at full.
            if (modeless)
                racer->SetAccelerationPosition(1.0f);
            ai = racer;
        }
        const bool ownIsCurrent =
            modeless || !player.GetController() || player.GetController() == player.GetRaceController();
        player.SetRaceController(ai);
        player.SetAIController(ai);
        // The race makes its own controller current at the start; a race
        // without a mode has made the player's controller current already.
        if (ownIsCurrent)
            player.SetController(ai);

    }

    // A generated event is raced as the career event it is, in a career of
    // its side of its own when no tier lists it (the game loads tiers with
    // the game description, which a single event's run does not).
    struct CareerTier {
        explicit CareerTier(bool cop)
        {
            career.m_IsCopCareer = cop;
            tier.m_IsCopTier = cop;
            tier.m_Career = cs::component_ptr<zarn::gamedata::CareerDescriptionComponent>(&career);
        }
        zarn::gamedata::CareerDescriptionComponent career;
        zarn::gamedata::TierDescriptionComponent tier;
    };

    RunSummary Run(const qx::String& eventId);

    // What the tutorial's script reads before a frame.
    static TutorialView ViewTutorial(const zarn::event::RaceComponent& mode, const zarn::layers::RaceLayer& race,
                                     const zarn::car::RaycastDriver& player)
    {
        TutorialView view;
        const zarn::event::state::TutorialStateComponent* tutorial =
            dynamic_cast<const zarn::event::state::TutorialStateComponent*>(mode.GetCurrentState().get());
        if (tutorial) {
            view.subState = tutorial->GetCurrentSubState();
            view.nitroEnabled = tutorial->IsNitroEnabled();
            view.nitroFired = tutorial->HasNitroFired();
            view.handbrakeTurnDone = tutorial->IsHandbrakeTurnDone();
        }
        if (const zarn::layers::HUDLayer* hud = dynamic_cast<const zarn::layers::HUDLayer*>(race.GetHUD().get()))
            view.promptAnimating = hud->GetTutorialHUD().IsTutorialTextAnimating();
        view.forwardSpeed = ForwardSpeedOf(player);
        view.steeringToTrack = SteeringToTrack(player, 0.0f);
        view.steeringToTurnLine = SteeringToTrack(player, ScriptedInput::kTurnLineOffset);
        if (const zarn::car::Driver::TrackPositionPtr& position = player.GetTrackPositionComponent())
            view.offset = position->pathCoordinate.offset;
        view.bendAhead = TrackBendAhead(player);
        view.headingDegrees = HeadingOf(player);
        const Vector3 velocity = VelocityOf(player);
        view.travelDegrees = std::atan2(velocity.getX(), velocity.getZ()) * kDegreesPerRadian;
        if (!std::isfinite(view.travelDegrees))
            view.travelDegrees = view.headingDegrees;
        return view;
    }

    std::string GetSavePath() const { return documents + "/var/zarn_save.sb"; }
    // The save the race wrote, by size and digest, then gone, so that the
    // next run starts without one.
    void WriteSaveFile()
    {
        std::ifstream file(GetSavePath(), std::ios::binary);
        trace.Key("written").Bool(static_cast<bool>(file));
        if (!file)
            return;
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        RaceDigest digest;
        for (const char c : bytes)
            digest.AddByte(static_cast<uint8_t>(c));
        trace.Key("file_bytes").Int(static_cast<int64_t>(bytes.size()));
        trace.Key("file_digest").String(digest.GetHex());
        file.close();
        std::remove(GetSavePath().c_str());
    }
    // How long a finished race waits for the result to be exchanged,
    // wall-clock milliseconds.
    static constexpr int64_t kResultWaitMs = 20000;
    // The session's result record as this device counted it: the host's
    // and the client's result types (0 won, 1 lost, 3 none).
    bool WriteTwoPlayerResult(bool finished)
    {
        const bool exchanged = finished && session->WaitForResult(kResultWaitMs);
        trace.Key("two_player").BeginObject();
        trace.Key("role").String(options.twoPlayer);
        trace.Key("result_exchanged").Bool(exchanged);
        trace.Key("host_result").Int(session->GetHostResultType());
        trace.Key("client_result").Int(session->GetClientResultType());
        trace.EndObject();
        return exchanged;
    }
    void WriteFailed(RunSummary& summary, const std::string& why)
    {
        QX_LOG(g_RunnerWarn) << "race runner: " << summary.event.c_str() << ": " << why.c_str() << "\n";
        trace.BeginObject();
        trace.Key("event").String(summary.event);
        trace.Key("seed").Int(options.seed);
        trace.Key("outcome").String(GetOutcomeName(RunOutcome::kLoadFailed));
        trace.Key("reason").String(why);
        trace.Key("frame_count").Int(0);
        trace.Key("digests").BeginArray();
        trace.EndArray();
        trace.EndObject();
    }
};

RaceRunner::RaceRunner(const RunOptions& options, JsonWriter& trace) : m_Impl(new Impl(options, trace)) {}

RaceRunner::~RaceRunner()
{
    if (!m_Impl->started)
        return;
    if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
        sound->Shutdown();
    zarn::sound::SoundManager::DestroySoundManager();
    m_Impl->application.reset();
    qx::VFS::GetVFS()->Clear();
    qx::EngineClock::SetSeed(m_Impl->previousSeed);
    qx::EngineClock::SetClock(m_Impl->previousClock);
}

bool RaceRunner::Start(const std::string& contentFolder, const std::string& documentsFolder)
{
    QX_FAIL_COND_V(m_Impl->started, g_RunnerWarn, false, "race runner: started twice");
    // The sound banks are read from the bundle's folder, the save written
    // to the documents': both before anything asks the platform.
    qx::PlatformConfig platform = qx::PlatformConfig::Defaults();
    platform.resourcePath = contentFolder;
    platform.documentPath = documentsFolder;
    const std::vector<std::string> unknown = platform.ApplyArguments(m_Impl->options.machineSettings);
    QX_FAIL_COND_V(!unknown.empty(), g_RunnerWarn, false, "race runner: a machine setting was refused");
    QX_FAIL_COND_V(!qx::Platform::Configure(platform), g_RunnerWarn, false,
                   "race runner: the platform was set up before the runner");
    m_Impl->documents = documentsFolder;
    m_Impl->previousClock = qx::EngineClock::GetClock();
    m_Impl->previousSeed = qx::EngineClock::GetSeed();
    qx::EngineClock::SetClock(&ReadVirtualClock);
    m_Impl->started = true;
    zarn::RegisterComponentTypes();
    qx::VFS::GetVFS()->Clear();
    const std::string published = contentFolder + "/published";
    const std::string saves = documentsFolder + "/var";
    std::error_code error;
    std::filesystem::create_directories(saves, error);
    QX_FAIL_COND_V(error, g_RunnerWarn, false, "race runner: cannot make " << saves.c_str());
    const boost::shared_ptr<qx::PosixFileSystem> files = boost::make_shared<qx::PosixFileSystem>();
    qx::VFS::GetVFS()->Mount(files, qx::String(published.begin(), published.end()), L"/published", qx::VFS::ReadOnly);
    qx::VFS::GetVFS()->Mount(files, qx::String(saves.begin(), saves.end()), L"/var", qx::VFS::ReadWrite);
    QX_FAIL_COND_V(!m_Impl->renderer.Create(), g_RunnerWarn, false, "race runner: no headless GL context");
    m_Impl->application.reset(new qx::app::Application(&ReadVirtualClock));
    // The save and the options as a first start finds them (the documents
    // folder is new), then the game description and the progression: the
    // player's car of each career comes from there.
    m_Impl->application->PreInit();
    m_Impl->application->Init();
    // The English texts, so that the trace shows what the HUD would.
    const std::string strings =
        contentFolder + qx::StringToStdString(qx::String(zarn::ui::LocaleUtilities::kBundleStringFolder)) +
        qx::StringToStdString(zarn::ui::LocaleUtilities::GetLocalePath(zarn::ui::LocaleUtilities::kEnglish));
    qx::VFS::GetVFS()->Mount(files, qx::String(strings.begin(), strings.end()),
                             zarn::ui::LocaleUtilities::kStringFolder, qx::VFS::ReadOnly);
    if (qx::TextManager* texts = qx::TextManager::GetInstance())
        texts->LoadStringTable(zarn::ui::LocaleUtilities::kStringTablePath);
    else
        QX_LOG(g_RunnerWarn) << "race runner: no text manager; messages show their string ids\n";
    // The HUD's layouts, so that its countdown runs as it would on screen.
    if (!qx::layout::LayoutData::GetInstance()->Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts"))
        QX_LOG(g_RunnerWarn) << "race runner: no layout database; the HUD shows no countdown\n";
    zarn::sound::SoundManager::InitSettings audio;
    audio.m_Output = qx::audio::AudioOutputKind::Null;
    if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
        sound->Init(audio);
    return true;
}

RunSummary RaceRunner::RunEvent(const qx::String& eventId)
{
    return m_Impl->Run(eventId);
}

RunSummary RaceRunner::RunTwoPlayer()
{
    Impl& impl = *m_Impl;
    RunSummary summary;
    summary.event = TwoPlayerSession::kRaceId;
    if (!impl.started) {
        impl.WriteFailed(summary, "the runner has not started");
        return summary;
    }
    TwoPlayerSession session(*impl.application, impl.options.twoPlayer == "host", impl.options.pace);
    if (!session.SetUp()) {
        impl.WriteFailed(summary, session.GetFailure());
        return summary;
    }
    struct Installed {
        Impl& impl;
        ~Installed() { impl.session = nullptr; }
    } const installed{impl};
    impl.session = &session;
    summary = impl.Run(qx::StringFromStdString(TwoPlayerSession::kRaceId));
    impl.session = nullptr;
    session.End();
    return summary;
}

RunSummary RaceRunner::Impl::Run(const qx::String& eventId)
{
    RunSummary summary;
    summary.event = JsonWriter::ToUTF8(eventId);
    if (!started) {
        WriteFailed(summary, "the runner has not started");
        return summary;
    }
    zarn::event::RepeatableRaceSeedSource seeds(options.seed);
    ResetRandomStreams(seeds);
    // The application's races draw from this run's seeds until it returns,
    // on every path.
    struct SeedsInstalled {
        qx::app::Application& game;
        ~SeedsInstalled() { game.SetRaceSeedSource(nullptr); }
    } const installed{*application};
    std::remove(GetSavePath().c_str());

    // A two-player race is the session's race, from the two-player list.
    zarn::gamedata::ContentItem<zarn::event::description::RaceDescriptionComponent> event;
    if (session)
        event.description = session->GetRace();
    else
        event = zarn::gamedata::LoadEventContent(eventId);
    if (!event) {
        WriteFailed(summary, "the event's prefab does not load as a race description");
        return summary;
    }
    // An event no tier lists has no side of its own: the generated events
    // name it ("police", "crackdown"); every other one is a racer's.
    if (!event.description->GetTierDescription()) {
        const std::string id = JsonWriter::ToUTF8(eventId);
        event.description->SetIsCopEvent(id.find("police") != std::string::npos ||
                                         id.find("crackdown") != std::string::npos);
    }
    if (application->GetProgressionManager())
        application->GetProgressionManager()->SetSelectedCareer(
            event.description->IsCopEvent() ? zarn::gamedata::CareerType::Cop : zarn::gamedata::CareerType::Racer);
    std::unique_ptr<CareerTier> career;
    if (!event.description->GetTierDescription()) {
        career.reset(new CareerTier(event.description->IsCopEvent()));
        event.description->SetTierDescription(cs::component_ptr<zarn::gamedata::TierDescriptionComponent>(&career->tier));
    }
    // Pending as on the first start from a fresh save, or done.
    if (application->GetOptions())
        application->GetOptions()->m_RunTutorial = options.tutorial;
    std::unique_ptr<zarn::event::EventLoaderTask> task =
        Load(zarn::event::EventLoaderTask::RacePointer(event.description));
    const boost::shared_ptr<zarn::layers::RaceLayer> race = task->GetRaceLayer();
    const boost::shared_ptr<zarn::event::RaceWorld> world = task->GetRaceWorld();
    const boost::shared_ptr<zarn::layers::ZARNScene> scene = task->GetRaceScene();
    if (task->HasFailed() || !race || !world || !scene) {
        EndRace(*application);
        WriteFailed(summary, "the event does not load as a race (the log says why)");
        return summary;
    }
    const zarn::event::EventLoaderTask::RaceComponentPointer& mode = task->GetRaceModeComponent();
    zarn::car::RaycastDriver* player = nullptr;
    if (mode && mode->GetLocalDriver())
        player = dynamic_cast<zarn::car::RaycastDriver*>(mode->GetLocalDriver().get());
    else if (scene->GetPlayer())
        player = scene->GetPlayer().get();
    // The tutorial reads the player's own controller, so that stays, and
    // the script answers the tutorial's prompts through it.
    zarn::car::PlayerCarController* playerController = nullptr;
    if (player && mode && mode->HasTutorialState()) {
        playerController = dynamic_cast<zarn::car::PlayerCarController*>(player->GetRaceController().get());
        if (!playerController)
            QX_LOG(g_RunnerWarn) << "race runner: " << summary.event.c_str()
                                 << ": the tutorial's player has no car controller of its own; the AI drives\n";
    }
    // A person at the keys drives the player's own controller.
    zarn::car::PlayerCarController* keysController = nullptr;
    if (player && !playerController && options.keyDriver) {
        keysController = dynamic_cast<zarn::car::PlayerCarController*>(player->GetRaceController().get());
        if (!keysController)
            QX_LOG(g_RunnerWarn) << "race runner: " << summary.event.c_str()
                                 << ": the player has no car controller of its own; the AI drives\n";
    }
    if (player && !playerController && !keysController)
        PutAIInPlaceOfPlayer(*task, *player);
    const zarn::event::SirenrunComponent* reversed = dynamic_cast<const zarn::event::SirenrunComponent*>(mode.get());
    const bool keysBackwards = mode && (mode->IsPathBackwards() || (reversed && reversed->IsReverse()));
    zarn::car::KeyDriver keys(qx::PlatformConfig::InUse().keyLean);
    bool keysBraking = false;
    int keysBrakeFrames = 0;
    int wallContacts = 0;
    int lastWallCount = player ? player->GetWallContactCount() : 0;
    int lastWallFrame = -kWallContactGapFrames;

    const zarn::event::SirenrunComponent* sirenrun = dynamic_cast<const zarn::event::SirenrunComponent*>(mode.get());

    int frame = 0;
    // The race's drivers in load order; the traffic is digested apart.
    zarn::layers::ZARNScene::DriverList drivers;
    if (mode)
        drivers.assign(mode->GetDrivers().begin(), mode->GetDrivers().end());
    else if (scene->GetPlayer())
        drivers.push_back(scene->GetPlayer());
    EventRecorder recorder(drivers, frame);
    for (size_t i = 0; i < drivers.size(); ++i) {
        recorder.listeners.emplace_back(new EventRecorder::DriverListener(recorder, static_cast<int>(i)));
        drivers[i]->AddEventListener(recorder.listeners.back().get());
    }
    if (scene->GetCheckLineManager())
        scene->GetCheckLineManager()->RegisterEventListener(&recorder);
    ScriptedInput input = playerController ? ScriptedInput::TutorialInput() : ScriptedInput();

    trace.BeginObject();
    trace.Key("event").String(summary.event);
    trace.Key("seed").Int(options.seed);
    trace.Key("mode").String(mode ? JsonWriter::ToUTF8(mode->GetType()->GetName()) : std::string());
    trace.Key("drivers").BeginArray();
    for (const zarn::layers::ZARNScene::DriverPtr& driver : drivers) {
        const zarn::car::RaycastDriver* raycast = AsRaycast(driver);
        trace.BeginObject();
        trace.Key("name").String(raycast ? raycast->GetName() : qx::String());
        trace.Key("cop").Bool(raycast && raycast->IsCop());
        trace.Key("player").Bool(raycast && raycast == player);
        trace.EndObject();
    }
    trace.EndArray();

    // The race runs without its layer: nothing is shown, so the world is
    // started and stepped as the layer would, without the overlays.
    world->Start();
    if (session)
        session->OnRaceStarted();
    // The HUD's own update is the one step of the presentation kept: the
    // tutorial's prompts animate there, and the script waits for them. The
    // layer stack updated it before the race below it, so it goes first.
    const boost::shared_ptr<qx::Layer> hud = race->GetHUD();
    // It hears its insertion as the layer stack would tell it, and binds
    // its mode's race there.
    if (hud)
        hud->OnEvent(qx::LayerInsertEvent());

    cs::Component* lastState = nullptr;
    int32_t lastTutorialStep = 0;
    int lastCopSpawnerState = -1;
    // The front message of each banner last traced.
    struct BannerSeen {
        bool shown = false;
        float startTime = 0.0f;
        qx::String text;
    };
    BannerSeen profileSeen;
    BannerSeen eventSeen;
    // The warning line at the last frame: drawn, and its text.
    struct WarningSeen {
        bool shown = false;
        qx::String text;
    };
    WarningSeen warningSeen;
    HUDGadgetTrace gadgetsSeen;
    HUDModeTextTrace modeTextsSeen;
    // The countdown's number last traced.
    std::string countdownSeen;
    std::map<std::pair<uint32_t, uint32_t>, bool> soundsSeen;
    // Each driver's last frame below the road, or 0.
    std::vector<int> belowSince(drivers.size(), 0);
    const zarn::physics::GroundColliderComponent* ground =
        scene->GetTrackComponent() ? scene->GetTrackComponent()->groundCollider.get() : nullptr;
    const qx::Timestep step(kFrameMilliseconds);
    RunOutcome outcome = RunOutcome::kFrameLimit;
    trace.Key("timeline").BeginArray();
    while (frame < options.maxFrames) {
        ++frame;
        g_ClockMilliseconds += kFrameMilliseconds;
        if (session)
            session->Frame(kFrameMilliseconds);
        if (playerController)
            input.Post(ViewTutorial(*mode, *race, *player), *playerController);
        if (keysController) {
            // The thumb on the accelerator from the start, as the window's
            // player holds it (the automatic acceleration makes it moot).
            if (frame == 1)
                keysController->OnEvent(zarn::car::StartAcceleratingEvent(0.0f));
            keys.Update(zarn::car::DriveKeys::View(*player, keysBackwards), kFrameMilliseconds);
            keysController->OnEvent(zarn::car::SteeringEvent(keys.GetSteeringDegrees()));
            keysBrakeFrames += keys.IsBraking() ? 1 : 0;
            if (keys.IsBraking() != keysBraking) {
                keysBraking = keys.IsBraking();
                if (keysBraking)
                    keysController->OnEvent(zarn::car::StartBrakingEvent(0.0f));
                else
                    keysController->OnEvent(zarn::car::StopBrakingEvent(0.0f));
            }
        }
        if (hud && hud->IsVisible())
            hud->OnUpdate(step);
        world->Update(step);
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager()) {
            sound->OnUpdate(step);
            sound->UpdateInterpolatedUserProperties(false);
        }

        if (mode) {
            cs::Component* state = mode->GetCurrentState().get();
            if (state != lastState) {
                lastState = state;
                trace.BeginObject();
                trace.Key("frame").Int(frame);
                trace.Key("state").String(state ? JsonWriter::ToUTF8(state->GetType()->GetName()) : std::string());
                trace.Key("actor").String(state && state->GetActorPointer()
                                              ? JsonWriter::ToUTF8(state->GetActorPointer()->GetName())
                                              : std::string());
                trace.EndObject();
            }
            const zarn::event::state::TutorialStateComponent* tutorial =
                dynamic_cast<const zarn::event::state::TutorialStateComponent*>(state);
            const int32_t tutorialStep = tutorial ? tutorial->GetCurrentSubState() : 0;
            if (tutorial && tutorialStep != lastTutorialStep) {
                trace.BeginObject();
                trace.Key("frame").Int(frame);
                trace.Key("tutorial_step").Int(tutorialStep);
                trace.EndObject();
            }
            lastTutorialStep = tutorialStep;
        }
        // The cop spawner's state as it changes: whether it ever brought
        // the cop in.
        if (sirenrun && sirenrun->GetCopSpawner() && sirenrun->GetCopSpawner()->GetState() != lastCopSpawnerState) {
            lastCopSpawnerState = sirenrun->GetCopSpawner()->GetState();
            trace.BeginObject();
            trace.Key("frame").Int(frame);
            trace.Key("cop_spawner").Int(lastCopSpawnerState);
            trace.EndObject();
        }
        if (const zarn::layers::HUDLayer* hudLayer = dynamic_cast<const zarn::layers::HUDLayer*>(race->GetHUD().get())) {
            // A message as the banner shows it: once, when it comes to the
            // front of its queue (a message dropped under a higher one
            // never shows).
            const struct {
                const zarn::layers::HUDMessageQueue& queue;
                const char* banner;
                BannerSeen& seen;
            } banners[] = {{hudLayer->GetProfileActionQueue(), "profile", profileSeen},
                           {hudLayer->GetEventMessageQueue(), "event", eventSeen}};
            for (const auto& banner : banners) {
                if (banner.queue.IsEmpty()) {
                    banner.seen = BannerSeen();
                    continue;
                }
                const zarn::layers::HUDMessage& front = banner.queue.GetMessages().front();
                if (banner.seen.shown && banner.seen.startTime == front.m_StartTime && banner.seen.text == front.m_Text)
                    continue;
                banner.seen.shown = true;
                banner.seen.startTime = front.m_StartTime;
                banner.seen.text = front.m_Text;
                trace.BeginObject();
                trace.Key("frame").Int(frame);
                trace.Key("hud_message").String(front.m_Text);
                trace.Key("type").Int(front.m_MessageType);
                trace.Key("banner").String(banner.banner);
                trace.EndObject();
            }
            // The warning line as it is drawn: each text once as it comes
            // up or changes (a warning under its delay is not drawn yet).
            const bool warningDrawn = hudLayer->IsWarningMessageDrawn();
            const qx::String& warning = hudLayer->GetWarningMessage();
            if (warningDrawn && (!warningSeen.shown || warningSeen.text != warning)) {
                trace.BeginObject();
                trace.Key("frame").Int(frame);
                trace.Key("hud_warning").String(warning);
                trace.EndObject();
            }
            warningSeen.shown = warningDrawn;
            warningSeen.text = warning;
            gadgetsSeen.Write(trace, frame, *hudLayer);
            modeTextsSeen.Write(trace, frame, *hudLayer);
            // The start countdown as it shows 3, 2, 1 and GO, once each.
            const std::string shown = JsonWriter::ToUTF8(qx::String(hudLayer->GetCountdownShown()));
            if (shown != countdownSeen) {
                countdownSeen = shown;
                if (!shown.empty()) {
                    trace.BeginObject();
                    trace.Key("frame").Int(frame);
                    trace.Key("hud").String("countdown");
                    trace.Key("value").String(shown);
                    trace.EndObject();
                }
            }
        }
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager()) {
            if (const qx::audio::AudioSystem* audio = sound->GetEventSystem()) {
                for (const qx::audio::InstanceInspection& instance : audio->Inspect().m_Instances) {
                    const std::pair<uint32_t, uint32_t> key(instance.m_Slot, instance.m_Generation);
                    if (instance.m_State == 0 || soundsSeen.count(key))
                        continue;
                    soundsSeen[key] = true;
                    trace.BeginObject();
                    trace.Key("frame").Int(frame);
                    trace.Key("sound").String(instance.m_Path);
                    trace.EndObject();
                }
            }
        }
        // The player's contacts with the walls, a scrape counted once.
        if (player && player->GetWallContactCount() != lastWallCount) {
            lastWallCount = player->GetWallContactCount();
            if (frame - lastWallFrame >= kWallContactGapFrames) {
                ++wallContacts;
                trace.BeginObject();
                trace.Key("frame").Int(frame);
                trace.Key("wall_contact").Int(wallContacts);
                trace.EndObject();
            }
            lastWallFrame = frame;
        }
        // Every car of the race on the road or above it, never below.
        for (size_t i = 0; ground && i < drivers.size(); ++i) {
            const zarn::car::RaycastDriver* raycast = AsRaycast(drivers[i]);
            const cs::Actor* actor = raycast ? raycast->GetCarActor().get() : nullptr;
            const bool watched = actor && raycast->IsEnabled() && !raycast->IsTraffic() && actor->IsEnabled();
            if (!watched || !IsBelowRoad(*ground, PositionOf(*raycast))) {
                belowSince[i] = 0;
                continue;
            }
            ++summary.belowRoadFrames;
            if (!belowSince[i]) {
                trace.BeginObject();
                trace.Key("frame").Int(frame);
                trace.Key("below_road").Int(static_cast<int64_t>(i));
                trace.Key("position");
                WriteVector(trace, PositionOf(*raycast));
                trace.EndObject();
            }
            belowSince[i] = frame;
        }
        const bool completed = world->IsCompleted() || (mode && mode->Completed());
        if (frame % options.digestInterval == 0 || completed) {
            RaceDigest digest;
            digest.AddInt(frame);
            trace.BeginObject();
            trace.Key("frame").Int(frame);
            trace.Key("positions").BeginArray();
            for (size_t i = 0; i < drivers.size(); ++i) {
                const zarn::car::Driver& driver = *drivers[i];
                const zarn::car::RaycastDriver* raycast = AsRaycast(drivers[i]);
                const Vector3 position = PositionOf(driver);
                const Vector3 velocity = VelocityOf(driver);
                const float health = raycast ? HealthOf(*raycast) : -1.0f;
                AddVector(digest, position);
                AddVector(digest, velocity);
                digest.AddQuantised(health);
                AddGadgets(digest, driver);
                trace.BeginObject();
                trace.Key("driver").Int(static_cast<int64_t>(i));
                trace.Key("position");
                WriteVector(trace, position);
                trace.Key("speed").Real(driver.GetSpeed());
                trace.Key("distance").Real(DistanceOf(driver));
                trace.Key("crossings").Int(recorder.GetCrossings(static_cast<int>(i)));
                trace.Key("health").Real(health);
                if (mode)
                    trace.Key("ranking").Int(mode->GetRanking(drivers[i]));
                trace.EndObject();
            }
            trace.EndArray();
            const int32_t bounty = task->GetDriverActionManager() ? task->GetDriverActionManager()->GetBountyTotal() : 0;
            digest.AddInt(bounty);
            const boost::shared_ptr<zarn::traffic::TrafficManager>& traffic = scene->GetTrafficManager();
            trace.Key("traffic").Int(traffic ? static_cast<int64_t>(traffic->GetCars().size()) : 0);
            // The helicopter's target by load order, -1 for none.
            const zarn::event::InterceptorBaseComponent* pursuit =
                dynamic_cast<const zarn::event::InterceptorBaseComponent*>(mode.get());
            if (pursuit && pursuit->GetChopper())
                trace.Key("chopper_target").Int(recorder.IndexOf(pursuit->GetChopper()->GetTargetDriver().get()));
            if (traffic) {
                digest.AddInt(static_cast<int64_t>(traffic->GetCars().size()));
                for (const zarn::traffic::TrafficManager::CarPtr& car : traffic->GetCars()) {
                    digest.AddInt(car->GetState());
                    AddVector(digest, PositionOf(*car));
                    digest.AddQuantised(car->GetSpeed());
                }
            }
            digest.AddInt(static_cast<int64_t>(recorder.GetRecords().size()));
            summary.digests.push_back(digest.GetHex());
            trace.Key("bounty").Int(bounty);
            trace.Key("events").Int(static_cast<int64_t>(recorder.GetRecords().size()));
            trace.Key("digest").String(digest.GetHex());
            trace.EndObject();
        }
        if (completed) {
            outcome = RunOutcome::kResult;
            break;
        }
    }
    trace.EndArray();

    trace.Key("game_events").BeginArray();
    for (const EventRecorder::Record& record : recorder.GetRecords()) {
        trace.BeginObject();
        trace.Key("frame").Int(record.frame);
        trace.Key("driver").Int(record.driver);
        trace.Key("id").Int(record.id);
        if (record.id == kCheckLineEvent && !record.line.empty()) {
            trace.Key("line").String(record.line);
            trace.Key("direction").Int(record.direction);
        }
        trace.EndObject();
    }
    trace.EndArray();

    trace.Key("results").BeginArray();
    if (mode) {
        for (size_t i = 0; i < drivers.size(); ++i) {
            const boost::shared_ptr<zarn::event::EventResult> result = mode->GetEventResult(drivers[i]);
            trace.BeginObject();
            trace.Key("driver").Int(static_cast<int64_t>(i));
            if (result) {
                trace.Key("type").Int(result->GetResultType());
                if (const zarn::event::RatedEventResult* rated =
                        dynamic_cast<const zarn::event::RatedEventResult*>(result.get()))
                    trace.Key("rating").Int(rated->GetRating());
            }
            trace.EndObject();
        }
    }
    trace.EndArray();
    trace.Key("save").BeginObject();
    WriteSaveFile();
    if (mode) {
        trace.Key("reward").Int(mode->GetEventReward());
        trace.Key("bounty").Int(mode->GetBountyEarned());
        trace.Key("career_points").Int(mode->GetCareerPointsGained());
    }
    trace.EndObject();
    if (session)
        summary.resultExchanged = WriteTwoPlayerResult(outcome == RunOutcome::kResult);
    trace.Key("outcome").String(GetOutcomeName(outcome));
    trace.Key("frame_count").Int(frame);
    trace.Key("below_road_frames").Int(summary.belowRoadFrames);
    trace.Key("driver").String(keysController ? "keys" : playerController ? "script" : "ai");
    trace.Key("wall_contacts").Int(wallContacts);
    const zarn::event::RoadRaceComponent* roadRace = dynamic_cast<const zarn::event::RoadRaceComponent*>(mode.get());
    trace.Key("laps").Int(roadRace ? std::max<int32_t>(roadRace->GetNumLapsRequired(), 1) : 1);
    trace.Key("seconds").Real(frame * kFrameMilliseconds * 0.001);
    if (keysController) {
        trace.Key("key_presses").Int(keys.GetPresses());
        trace.Key("brake_frames").Int(keysBrakeFrames);
    }
    trace.Key("digests").BeginArray();
    for (const std::string& digest : summary.digests)
        trace.String(digest);
    trace.EndArray();
    trace.EndObject();

    for (size_t i = 0; i < drivers.size(); ++i)
        drivers[i]->RemoveEventListener(recorder.listeners[i].get());
    EndRace(*application);
    summary.outcome = outcome;
    summary.frames = frame;
    return summary;
}

}  // namespace racerunner
