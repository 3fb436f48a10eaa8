/*
 * Runs the common part of a race along a list of check lines: it loads the player's car and the
 * states, works out which way the course runs and follows the car's distance along the main path.
 * Initialize finds the start line, which SetCheckLineList needs to measure the course. In the
 * race, each fixed update shifts the current distance into the previous one and measures again;
 * line crossings and the wrong-way test compare that pair, while progress reads the current
 * distance. Control passes from the intro through the race and an optional queued outro to the
 * result, by queueing a state and then advancing.
 */
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"

#include <algorithm>
#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/CheckpointRaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const CheckpointRaceComponent::kIntroStateKey = L"IntroState";
const wchar_t* const CheckpointRaceComponent::kPlayerWinOutroStateKey = L"PlayerWinOutroState";
const wchar_t* const CheckpointRaceComponent::kPlayerLoseOutroStateKey = L"PlayerLoseOutroState";
const wchar_t* const CheckpointRaceComponent::kCheckpointPrefab = L"/published/objects/checkpoint.prefabs.sb";
const wchar_t* const CheckpointRaceComponent::kFinishLinePrefab = L"/published/objects/finishline.prefabs.sb";
const wchar_t* const CheckpointRaceComponent::kCopDriverName = L"Cop";
const wchar_t* const CheckpointRaceComponent::kRacerDriverName = L"Racer";

namespace {

typedef RaceCompletionEvent<kWinCheckpointEventId, &_WinCheckpointEventName> WinCheckpointEvent;

// The distance is read from the tweaks on each call, so a changed tweak takes effect at the next
// check; 30 applies only when there are no tweaks.
float ResetDistanceBehindStartLine()
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    return tweaks ? tweaks->m_TrackResetDistanceBehindStartLine : 30.0f;
}

// The paint the progression keeps for the car; white without a progression.
qx::Color ProgressionCarColour(const IRaceHost* host, const RaceComponent::CarDescriptionPtr& car)
{
    if (!car || !host || !host->GetProgressionManager())
        return qx::Color::WHITE;
    return host->GetProgressionManager()->GetCarColor(car->m_ID);
}

// Length of the main path the line's path leads to; 0 without one.
float MainPathLengthOf(const CheckpointRaceComponent::CheckLinePtr& line)
{
    if (!line || !line->position || !line->position->path)
        return 0.0f;
    const cs::component_ptr<track::PathComponent> main = line->position->path->GetMainPath();
    return main ? main->GetTotalTrackDistance() : 0.0f;
}

}  // namespace

CheckpointRaceComponent::CheckpointRaceComponent()
    : m_StartDistance(0.0f),
      m_PathLength(0.0f),
      m_RaceDistance(0.0f),
      m_StartPoint(track::TrackSplinePointInfo::Zero()),
      m_PathBackwards(false),
      // Progress reads 0 until the first rule check has measured the car.
      m_FirstUpdate(true),
      m_BehindStartLine(false),
      m_PreviousDistance(0.0f),
      m_CurrentDistance(0.0f),
      m_LoopLength(0.0f)
{
}

CheckpointRaceComponent::~CheckpointRaceComponent() = default;

const cs::ComponentType* CheckpointRaceComponent::Type()
{
    return cs::DefineComponentType<CheckpointRaceComponent>(L"CheckpointRaceComponent", RaceComponent::Type(),
                                                            &Create, &Deserialize);
}

const cs::ComponentType* CheckpointRaceComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CheckpointRaceComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CheckpointRaceComponent());
}

void CheckpointRaceComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                          const qx::serialization::Object& record,
                                          cs::SceneDeserializer& deserializer)
{
    RaceComponent::Deserialize(component, record, deserializer);
    const cs::component_ptr<CheckpointRaceComponent> race = cs::component_ptr_cast<CheckpointRaceComponent>(component);
    QX_FAIL_COND(!race, g_EventWarn, "not a checkpoint race");
    race->LoadData(deserializer, record);
}

// The in-race and result states are plain placeholders, while the intro and the two outros come
// from the record if it yields them. Only placeholder outros are given a target here; a loaded one
// keeps its own.
void CheckpointRaceComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    SetInRaceState(CreatePlaceholderState<state::InRaceStateComponent>());

    CinematicPtr intro =
        GetRaceStateFromDatabase<state::CinematicStateComponent>(record.Get<qx::serialization::Object>(kIntroStateKey),
                                                                 lookup);
    if (!intro)
        intro = CreatePlaceholderState<state::CinematicStateComponent>();
    SetIntroState(intro);
    SetupIntroToShowEventDescription();

    m_PlayerWinOutro = GetRaceStateFromDatabase<state::CinematicStateComponent>(
        record.Get<qx::serialization::Object>(kPlayerWinOutroStateKey), lookup);
    if (!m_PlayerWinOutro) {
        m_PlayerWinOutro = CreatePlaceholderState<state::CinematicStateComponent>();
        if (m_PlayerWinOutro)
            m_PlayerWinOutro->SetTarget(state::kCinematicTargetRacer);
    }
    m_PlayerLoseOutro = GetRaceStateFromDatabase<state::CinematicStateComponent>(
        record.Get<qx::serialization::Object>(kPlayerLoseOutroStateKey), lookup);
    if (!m_PlayerLoseOutro) {
        m_PlayerLoseOutro = CreatePlaceholderState<state::CinematicStateComponent>();
        if (m_PlayerLoseOutro)
            m_PlayerLoseOutro->SetTarget(state::kCinematicTargetRacer);
    }
    m_ResultState = CreatePlaceholderState<state::ResultStateComponent>();
}

// The order matters: the car is loaded first and the start line is found before the cinematics are
// set up, because InitializeCinematic hands both to them. The callbacks hold a plain this, so the
// component has to outlive them.
void CheckpointRaceComponent::Initialize(EventLoaderTask& task)
{
    LoadDrivers(task);
    RaceComponent::Initialize(task);

    // Bound through the virtual operations, so a subclass's override runs.
    if (GetIntroState())
        GetIntroState()->SetOnCompleteCallback(boost::bind(&CheckpointRaceComponent::OnIntroComplete, this));
    if (m_PlayerWinOutro)
        m_PlayerWinOutro->SetOnCompleteCallback(boost::bind(&CheckpointRaceComponent::OnOutroComplete, this));
    if (m_PlayerLoseOutro)
        m_PlayerLoseOutro->SetOnCompleteCallback(boost::bind(&CheckpointRaceComponent::OnOutroComplete, this));
    if (GetInRaceState())
        GetInRaceState()->SetOnFixedUpdateCallback(
            boost::bind(&CheckpointRaceComponent::InRaceCallback, this, boost::placeholders::_1));
    if (m_ResultState)
        m_ResultState->SetOnCompleteCallback(boost::bind(&CheckpointRaceComponent::OnResultStateComplete, this));
    // The intro is only queued here; nothing is advanced until a later call.
    SetNextState(GetIntroState());

    const DescriptionPtr& race = GetRaceDescription();
    const cs::Actor* descriptionActor = race ? race->GetActorPointer() : nullptr;
    // The checkpoint settings are a second component on the actor that carries the general race
    // description, so a missing race description also means no checkpoint description.
    const cs::component_ptr<description::CheckpointRaceDescriptionComponent> description =
        descriptionActor ? descriptionActor->FindComponent<description::CheckpointRaceDescriptionComponent>()
                         : cs::component_ptr<description::CheckpointRaceDescriptionComponent>();
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    if (!description)
        QX_LOG(g_EventWarn) << "CheckpointRaceComponent::Initialize: the event has no checkpoint race description\n";
    else if (scene)
        m_StartLine = scene->GetCheckLine(description->GetStartLineName());
    if (description && !m_StartLine)
        QX_LOG(g_EventWarn) << "CheckpointRaceComponent::Initialize: no start line \""
                            << description->GetStartLineName() << "\"\n";
    // A course without its start line cannot be raced: the loader refuses
    // the event.
    if (!description || !m_StartLine)
        RefuseInitialize();

    InitializeCinematic(cs::component_ptr_cast<state::CinematicStateComponent>(GetIntroState()));
    InitializeCinematic(m_PlayerWinOutro);
    InitializeCinematic(m_PlayerLoseOutro);
    // SetCheckLineList only ever turns this flag on, so it has to be cleared here, before a course
    // is set. Otherwise a backwards course would leave the next one running backwards too.
    m_PathBackwards = false;
}

void CheckpointRaceComponent::InitializeMultiplayer(EventLoaderTask& task)
{
    RaceComponent::InitializeMultiplayer(task);
}

// The career picks the driver's name and paint: a cop car is white, and a racer takes the
// progression's colour. Without the career service the player is a racer.
void CheckpointRaceComponent::LoadDrivers(EventLoaderTask& task)
{
    const boost::shared_ptr<car::Controller> controller = boost::make_shared<car::PlayerCarController>();
    // The car the player chose: the quick-race screen's in a quick race.
    const CarDescriptionPtr car = GetPlayerCarDescription();
    const RaceEndServices& services = GetRaceEndServices();
    const gamedata::CareerType::CareerType career =
        services.m_GetSelectedCareer ? services.m_GetSelectedCareer() : gamedata::CareerType::Racer;
    boost::shared_ptr<car::RaycastDriver> driver;
    if (career == gamedata::CareerType::Cop)
        driver = LoadRaycastDriver(task, kCopDriverName, car, controller, true, true, qx::Color::WHITE);
    else
        driver = LoadRaycastDriver(task, kRacerDriverName, car, controller, true, false, ProgressionCarColour(GetRaceHost(), car));
    if (driver)
        driver->SetFlipResponse(kPlayerFlipResponse);
}

// There is one car in this race, so it is given as both racer and cop, and a cinematic aimed at
// either role finds it. Call this once the local driver and the start line are known.
void CheckpointRaceComponent::InitializeCinematic(const CinematicPtr& cinematic)
{
    if (!cinematic)
        return;
    const boost::shared_ptr<car::RaycastDriver> local = boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    cinematic->SetRacer(local);
    cinematic->SetCop(local);
    if (m_StartLine)
        cinematic->SetStartLinePosition(m_StartLine->position);
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    if (scene)
        cinematic->SetTrackComponent(scene->GetTrackComponent());
}

// Turns a line's distance on its own path into one on the main path, so that lines on different
// paths can be compared. Read distance only after a true result: a false one may leave it
// unchanged or not finite.
bool CheckpointRaceComponent::MainPathDistanceOf(const CheckLinePtr& line, float& distance)
{
    if (!line || !line->position || !line->position->path)
        return false;
    distance = line->position->path->MapCurrentPathToMainPath(line->position->GetDistance());
    return std::isfinite(distance);
}

bool CheckpointRaceComponent::InternalIsLooped(const boost::shared_ptr<layers::ZARNScene>& scene) const
{
    return scene && scene->GetTrackComponent() && scene->GetTrackComponent()->looped;
}

// Every check comes before the first member is written, so a refused list leaves the earlier
// course as it was. The start line must already have been found.
bool CheckpointRaceComponent::SetCheckLineList(const boost::shared_ptr<layers::ZARNScene>& scene,
                                               const CheckLineListPtr& list)
{
    QX_FAIL_COND_V(!list, g_EventWarn, false, "no check-line list");
    QX_FAIL_COND_V(list->checkLines.empty(), g_EventWarn, false, "the check-line list has no lines");
    for (size_t i = 0; i < list->checkLines.size(); ++i) {
        float distance = 0.0f;
        QX_FAIL_COND_V(!MainPathDistanceOf(list->checkLines[i], distance), g_EventWarn, false,
                       "check line " << i << " lies on no path");
    }
    float S = 0.0f;
    QX_FAIL_COND_V(!MainPathDistanceOf(m_StartLine, S), g_EventWarn, false, "no start line on a path");
    const float P = MainPathLengthOf(m_StartLine);
    // Two lengths are kept: P, from the start line's path, serves distances from the start, and
    // loop, from the first check line's path, serves the wrap-around tests on the car's movement.
    const float loop = MainPathLengthOf(list->checkLines.front());
    QX_FAIL_COND_V(!(std::isfinite(P) && P > 0.0f && std::isfinite(loop) && loop > 0.0f), g_EventWarn, false,
                   "main path of length " << P << " from the start line, " << loop << " from the first line");

    m_CheckLineList = list;
    m_LoopLength = loop;
    float F = 0.0f;
    MainPathDistanceOf(list->checkLines.front(), F);
    m_StartDistance = S;
    m_PathLength = P;

    // On a loop the course runs whichever way reaches the first line sooner. With P 1000, S 900
    // and F 100, the forward gap is 1000 - 900 + 100 = 200 and the backward gap 800, so it runs
    // forwards. With F 700 the gaps are 800 and 200, and it runs backwards.
    if (InternalIsLooped(scene)) {
        const float forwardGap = F > S ? F - S : P - S + F;
        const float backwardGap = F > S ? S + P - F : S - F;
        // Equal gaps run forwards.
        if (forwardGap > backwardGap)
            m_PathBackwards = true;
    } else if (S > F) {
        // An open track cannot wrap, so a first line that lies before the start line is enough to
        // show that the course runs backwards.
        m_PathBackwards = true;
    }

    float last = 0.0f;
    MainPathDistanceOf(list->checkLines.back(), last);
    // The direction must be settled by now, because DistanceFromStart reads it. The last line is
    // the finish, and its distance is the whole that progress is a fraction of.
    m_RaceDistance = DistanceFromStart(last);
    // On a backwards course S and S + P both measure 0 from the start. The value stands in only
    // until the first update measures the car.
    m_CurrentDistance = m_PathBackwards && last > S ? S + P : S;
    if (!(m_RaceDistance > 0.0f))
        QX_LOG(g_EventWarn) << "CheckpointRaceComponent::SetCheckLineList: the finish lies on the start line; "
                               "progress reads 0\n";
    CreateCheckpointMeshes(scene);
    return true;
}

// Distance from the start line in racing direction, wrapping at the end of the path. With S 900
// and P 1000, forwards, 950 gives 50 and 100 gives 1000 - 900 + 100 = 200; backwards, 700 gives
// 200 and 950 gives 900 + 1000 - 950 = 950. Exactly at S the result is P forwards and 0 backwards.
float CheckpointRaceComponent::DistanceFromStart(float d) const
{
    const float S = m_StartDistance;
    const float P = m_PathLength;
    if (!m_PathBackwards)
        return d > S ? d - S : P - S + d;
    return d > S ? S + P - d : S - d;
}

// The meshes are keyed by the line's address, so lookups need the same line object that is in the
// list. A null line gets no mesh but still counts towards the position that decides which line is
// last.
void CheckpointRaceComponent::CreateCheckpointMeshes(const boost::shared_ptr<layers::ZARNScene>& scene)
{
    if (!m_CheckLineList || m_CheckLineList->checkLines.empty())
        return;
    const size_t count = m_CheckLineList->checkLines.size();
    for (size_t i = 0; i < count; ++i) {
        const CheckLinePtr& line = m_CheckLineList->checkLines[i];
        if (!line)
            continue;
        // The last line gets the finish prefab, so a list with a single line has a finish and no
        // checkpoints.
        const qx::String prefab(i + 1 == count ? kFinishLinePrefab : kCheckpointPrefab);
        m_CheckpointMeshes[line.get()] = CreateCrossableLine(scene, prefab, line->position);
    }
}

// Puts the car on the start line at rest. The tangent follows the path's direction, so it is
// negated on a backwards course to face the car the way it has to race. The measured distances are
// not changed here.
void CheckpointRaceComponent::ResetDriver(const boost::shared_ptr<car::RaycastDriver>& driver)
{
    QX_FAIL_COND(!driver, g_EventWarn, "no driver");
    QX_FAIL_COND(!m_StartLine || !m_StartLine->position, g_EventWarn, "no start line");
    m_StartPoint = m_StartLine->position->GetSplinePointInfo();
    driver->SetCarToFaceDown(m_PathBackwards ? -m_StartPoint.tangent : m_StartPoint.tangent);
    driver->SetCarPosition(m_StartPoint.position);
    driver->SetCarVelocity(Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f));
}

// Tests whether the last step passed main-path distance x. The result says that it was crossed,
// and wrongWay whether that was against the course; wrongWay is overwritten on every call and is
// false when nothing was crossed.
bool CheckpointRaceComponent::CheckRacerCrossedLine(float x, bool& wrongWay) const
{
    float p = m_PreviousDistance;
    float c = m_CurrentDistance;
    const float L = m_LoopLength;
    if (InternalIsLooped(GetZARNScene())) {
        // A step counts as a wrap when going over the end is the shorter way. With L 1000, from
        // 990 to 10 is 980 directly but 20 over the end, so c becomes 1010. A line at 5 moves to
        // 1005 and is crossed; one at 995 stays and is crossed too.
        if (p > c && p - c > L + c - p) {
            // Forwards over the end of the path.
            c += L;
            if (p > x)
                x += L;
        } else if (p <= c && c - p > L + p - c) {
            // Backwards over the end of the path.
            p += L;
            if (c > x)
                x += L;
        }
    }
    wrongWay = false;
    // Each test includes the previous position and leaves out the current one. A car that stops
    // exactly on the line has not crossed it yet; the step that leaves the line counts. A car that
    // has not moved crosses nothing.
    if (p <= x && x < c) {
        wrongWay = m_PathBackwards;
        return true;
    }
    if (c < x && x <= p) {
        wrongWay = !m_PathBackwards;
        return true;
    }
    return false;
}

// Gives false while the car has no track or no current piece under it. The distance is meaningful
// only with a true result.
bool CheckpointRaceComponent::InternalLocalDistance(float& distance) const
{
    const DriverPtr local = GetLocalDriver();
    if (!local)
        return false;
    const car::Driver::TrackPositionPtr& position = local->GetTrackPositionComponent();
    if (!position || !position->track || !position->currentPiece)
        return false;
    distance = position->GetMainPathDistance();
    return std::isfinite(distance);
}

// Measures the car once per fixed update and then applies the start-line rules. The measuring goes
// on even without a course.
void CheckpointRaceComponent::InRaceCallback(const qx::Timestep&)
{
    // The shift comes before the measuring, so if the car cannot be measured both values are equal
    // and no line counts as crossed in this step.
    m_PreviousDistance = m_CurrentDistance;
    float measured = 0.0f;
    if (InternalLocalDistance(measured)) {
        m_CurrentDistance = measured;
        // The first measurement fills both values. Otherwise the jump from the stored start value
        // to the car's real place would look like movement and could cross lines.
        if (m_FirstUpdate) {
            m_FirstUpdate = false;
            m_PreviousDistance = m_CurrentDistance;
        }
    }
    // Without a course there is no start line to measure against.
    if (!m_CheckLineList)
        return;
    bool wrongWay = false;
    // The flag changes only when the start line itself is crossed: backwards sets it, forwards
    // clears it. It must be stored before the next test, which overwrites wrongWay.
    if (CheckRacerCrossedLine(m_StartDistance, wrongWay))
        m_BehindStartLine = wrongWay;

    // The reset mark lies behind the start line as the course runs. With a start at 100 and 30
    // metres it is 70 on a forward course and 130 on a backwards one.
    const float reset = m_StartDistance + (m_PathBackwards ? 1.0f : -1.0f) * ResetDistanceBehindStartLine();
    // Only passing the mark the wrong way brings the car back; driving over it in the right
    // direction does nothing.
    if (CheckRacerCrossedLine(reset, wrongWay) && wrongWay) {
        const boost::shared_ptr<car::RaycastDriver> local =
            boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
        if (m_StartLine && m_StartLine->position)
            RespawnDriver(local, m_StartLine->position->GetSplinePointInfo());
        // The car is on the start line again; the next check measures from
        // there.
        m_PreviousDistance = m_StartDistance;
        // With the car placed exactly on the line, its next move forwards counts as crossing it,
        // which clears m_BehindStartLine and lets progress run again.
        m_CurrentDistance = m_StartDistance;
    }
}

// Lines without a mesh are ignored, so callers need not know which lines got one.
void CheckpointRaceComponent::InternalSetMeshEnabled(const CheckLinePtr& line, bool enabled)
{
    if (!line)
        return;
    const CheckpointMeshes::const_iterator found = m_CheckpointMeshes.find(line.get());
    if (found != m_CheckpointMeshes.end() && found->second)
        found->second->SetEnabled(enabled);
}

void CheckpointRaceComponent::EnableChecklineMesh(const CheckLinePtr& line)
{
    InternalSetMeshEnabled(line, true);
}

void CheckpointRaceComponent::DisableChecklineMesh(const CheckLinePtr& line)
{
    InternalSetMeshEnabled(line, false);
}

void CheckpointRaceComponent::DisableChecklineMeshes()
{
    for (const CheckpointMeshes::value_type& entry : m_CheckpointMeshes)
        if (entry.second)
            entry.second->SetEnabled(false);
}

// The flash and the sound are independent: a missing flash service does not stop the sound, and
// without a sound manager the flash still shows.
void CheckpointRaceComponent::PlayCheckpointEffects(float flashSeconds, const wchar_t* sound) const
{
    if (GetServices().m_PlayWhiteFlash)
        GetServices().m_PlayWhiteFlash(flashSeconds);
    if (!sound::SoundManager::GetSoundManager())
        return;
    // A fire-and-forget sound frees itself once it has finished.
    sound::Sound* played = new sound::Sound(sound, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
    played->Start();
    // A sound that will not free itself still belongs to this method and is deleted here; any
    // other must not be touched again.
    if (!played->WillFreeItself())
        delete played;
}

void CheckpointRaceComponent::PostCompletionEvent(Rating::Rating rating)
{
    const DriverPtr local = GetLocalDriver();
    if (local)
        local->PostEvent(WinCheckpointEvent(rating));
}

void CheckpointRaceComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) {}

void CheckpointRaceComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) {}

bool CheckpointRaceComponent::OnEvent(const qx::Event&)
{
    return false;
}

void CheckpointRaceComponent::OnStateChanged() {}

// Counts the meshes, so the finish line is included and lines that were null are not. Before a
// course is set it is 0.
int32_t CheckpointRaceComponent::GetNumCheckpoints() const
{
    return static_cast<int32_t>(m_CheckpointMeshes.size());
}

// A bad index or a line without a position gives the zero point and a warning, so a caller cannot
// tell that result from the value alone.
track::TrackSplinePointInfo CheckpointRaceComponent::GetCheckpointSplinePointInfo(int32_t index) const
{
    const int32_t count = m_CheckLineList ? static_cast<int32_t>(m_CheckLineList->checkLines.size()) : 0;
    QX_FAIL_COND_V(index < 0 || index >= count, g_EventWarn, track::TrackSplinePointInfo::Zero(),
                   "check line " << index << " of " << count);
    const CheckLinePtr& line = m_CheckLineList->checkLines[static_cast<size_t>(index)];
    QX_FAIL_COND_V(!line || !line->position, g_EventWarn, track::TrackSplinePointInfo::Zero(),
                   "check line " << index << " has no position");
    return line->position->GetSplinePointInfo();
}

float CheckpointRaceComponent::GetCheckpointLocation(int32_t index) const
{
    // No course, or a finish on the start line, has no fractions to give.
    if (!m_CheckLineList || !(m_RaceDistance > 0.0f))
        return 0.0f;
    const int32_t count = static_cast<int32_t>(m_CheckLineList->checkLines.size());
    if (index >= count - 1)
        return 1.0f;
    if (index < 0)
        return 0.0f;
    float distance = 0.0f;
    if (!MainPathDistanceOf(m_CheckLineList->checkLines[static_cast<size_t>(index)], distance))
        return 0.0f;
    return DistanceFromStart(distance) / m_RaceDistance;
}

// A fraction from 0 to 1, not a percentage. It is held at 0 behind the start line, where the
// wrapped distance would otherwise read as nearly a whole lap, and until the first update has
// measured the car.
float CheckpointRaceComponent::GetLocalDriverPercentComplete() const
{
    if (m_BehindStartLine || m_FirstUpdate || !m_CheckLineList || !(m_RaceDistance > 0.0f))
        return 0.0f;
    return std::min(1.0f, std::max(0.0f, DistanceFromStart(m_CurrentDistance) / m_RaceDistance));
}

int32_t CheckpointRaceComponent::GetRanking(const DriverPtr&) const
{
    return 0;
}

// Judges by the last step of the local car alone, and only during the race; for any other driver
// the answer is false. A car that did not move is not going the wrong way.
bool CheckpointRaceComponent::DriverGoingWrongWay(car::Driver* driver) const
{
    if (!driver || !IsInRaceState() || driver != GetLocalDriver().get())
        return false;
    const car::Driver::TrackPositionPtr& position = driver->GetTrackPositionComponent();
    if (!position || !position->track || !position->currentPiece)
        return false;
    const float base = m_CurrentDistance - m_PreviousDistance;
    // The step is tried as it is and with a loop length added or taken away, and the smallest in
    // size is kept. With a loop of 1000, from 990 to 10 gives -980, 20 and -1980, so 20 is used
    // and the car counts as moving forwards.
    const float candidates[] = {base, base + m_LoopLength, base - m_LoopLength};
    float change = candidates[0];
    // Compared by whole metres, so that a change within a metre of another
    // keeps the earlier candidate.
    for (size_t i = 1; i < 3; ++i)
        if (std::fabs(std::trunc(candidates[i])) < std::fabs(std::trunc(change)))
            change = candidates[i];
    return m_PathBackwards ? change > 0.0f : change < 0.0f;
}

// Power-ups are loaded for the local car only; other drivers get just the base handling.
void CheckpointRaceComponent::OnDriverAdded(const DriverPtr& driver)
{
    RaceComponent::OnDriverAdded(driver);
    if (driver && driver == GetLocalDriver())
        LoadPowerUps(boost::dynamic_pointer_cast<car::RaycastDriver>(driver), true);
}

// Puts the car back on the start line and queues the intro without advancing. The outros and the
// result are reset so that they can be played again.
void CheckpointRaceComponent::OnReset()
{
    ResetDriver(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
    SetNextState(GetIntroState());
    if (m_PlayerWinOutro)
        m_PlayerWinOutro->Reset();
    if (m_PlayerLoseOutro)
        m_PlayerLoseOutro->Reset();
    if (m_ResultState)
        m_ResultState->Reset();
}

void CheckpointRaceComponent::OnStartRace()
{
    StartSounds();
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    if (local && local->IsCop() && local->GetSoundComponent())
        local->GetSoundComponent()->StartSirenSound();
    // Each start makes the next update measure afresh, so a distance left from an earlier run is
    // not compared with the car's new place, and progress reads 0 until then.
    m_FirstUpdate = true;
    AdvanceState(false);
}

// The base handling runs first; then the in-race state is queued and entered, and from there its
// fixed updates call InRaceCallback.
void CheckpointRaceComponent::OnIntroComplete()
{
    RaceComponent::OnIntroComplete();
    SetNextState(GetInRaceState());
    AdvanceState(false);
}

void CheckpointRaceComponent::OnOutroComplete()
{
    RaceComponent::OnOutroComplete();
    AdvanceState(false);
}

void CheckpointRaceComponent::OnResultStateComplete()
{
    AdvanceState(false);
}

// Ends power-ups and sounds before any state changes. A subclass that wants an outro must have
// queued it by the time the queue is tested below.
void CheckpointRaceComponent::OnRaceEnded()
{
    RaceComponent::OnRaceEnded();
    for (const DriverPtr& driver : GetDrivers()) {
        if (!driver || !driver->GetPowerUpManager())
            continue;
        // The request to keep the graphic has to come before the cancelling it applies to.
        driver->GetPowerUpManager()->KeepGraphicAfterDeactivatedAllPowerUps();
        driver->GetPowerUpManager()->CancelAllPowerUps();
    }
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    if (local && local->GetSoundComponent()) {
        local->GetSoundComponent()->StopEngineSound();
        // The engine sound stops for either side; beyond that a cop car has a siren to stop and a
        // racer an overdrive sound.
        if (local->IsCop())
            local->GetSoundComponent()->StopSirenSound();
        else
            local->GetSoundComponent()->StopOverdriveSound();
    }
    // The outro the subclass chose plays first, then the result state.
    if (GetNextState()) {
        // Advancing enters the queued outro, and the result then waits behind it for
        // OnOutroComplete to advance again. Queueing the result first would replace the outro.
        AdvanceState(false);
        SetNextState(m_ResultState);
    } else {
        // With no outro queued, the result has to be queued before advancing, so that there is a
        // state to enter.
        SetNextState(m_ResultState);
        AdvanceState(false);
    }
}

}  // namespace event
}  // namespace zarn
