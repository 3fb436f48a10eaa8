/*
 * Sets up a road race from its event data and moves it through its states. LoadData supplies the
 * states; Initialize then finds the lines, settles the driving direction, loads the cars, places
 * them on the grid and binds the state callbacks, in an order where later steps read what earlier
 * ones stored. OnStartRace enters the intro, whose completion starts the clock and the in-race
 * state; outro and result completions advance further. m_Racers and m_PathBackwards tie the steps
 * together: the first lists cars in the order they were added, the second turns grid, cars and AI
 * controllers the same way.
 */
#include "zarn/event/roadrace/RoadRaceComponent.h"

#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/DrivingStyleActions.h"
#include "zarn/event/description/FinishLineNameComponent.h"
#include "zarn/event/description/OpponentsComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/RoadRaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/StartingGridComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/EscapeCarCinematicComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const RoadRaceComponent::kFinishLinePrefab = L"/published/objects/finishline.prefabs.sb";
const wchar_t* const RoadRaceComponent::kBlueFinishLinePrefab = L"/published/objects/finishline_blue.prefabs.sb";
const wchar_t* const RoadRaceComponent::kLapLinePrefab = L"/published/objects/checkpoint.prefabs.sb";
// Looked for anywhere inside the event id, so an id that merely contains this text also gets the
// blue finish line.
const wchar_t* const RoadRaceComponent::kBlueFinishEventTag = L"cop_06";
const wchar_t* const RoadRaceComponent::kExplosionEffect = L"/published/particles/explosion.bin";
const wchar_t* const RoadRaceComponent::kCarFolder = L"/published/cars/";

namespace {

// Callers treat an empty result as "the data has no such state" and make a placeholder instead.
RoadRaceComponent::CinematicPtr ReadCinematic(const qx::serialization::Object& record, const wchar_t* key,
                                              cs::ISceneLookup& lookup)
{
    return RaceComponent::GetRaceStateFromDatabase<state::CinematicStateComponent>(
        record.Get<qx::serialization::Object>(qx::String(key)), lookup);
}

}  // namespace

// Values to start from: LoadData sets the time limit, Initialize the course and the player's
// health, and the distance unit stays 0 until the intro completes.
RoadRaceComponent::RoadRaceComponent()
    : m_DistanceUnit(0.0f),
      m_TimeLimit(0.0f),
      m_LapsRequired(0),
      m_FinishedCount(0),
      m_StartLineDistance(0.0f),
      m_FinishLineDistance(0.0f),
      m_PathLength(0.0f),
      m_RankingCountdown(0.0f),
      m_LineCheckHold(0),
      m_PlayerMaxHealth(kDefaultPlayerHealth),
      m_LastRemainingDistance(0.0f),
      m_PathBackwards(false),
      m_FinishLineMeshState(0),
      m_Looped(false)
{
}

RoadRaceComponent::~RoadRaceComponent() = default;

const cs::ComponentType* RoadRaceComponent::Type()
{
    return cs::DefineComponentType<RoadRaceComponent>(L"RoadRaceComponent", RaceComponent::Type(), &Create,
                                                      &Deserialize);
}

const cs::ComponentType* RoadRaceComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> RoadRaceComponent::Create()
{
    return cs::component_ptr<cs::Component>(new RoadRaceComponent());
}

void RoadRaceComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                    const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    // The base reads its share of the record first; a component that is no road race gets that
    // part alone.
    RaceComponent::Deserialize(component, record, deserializer);
    if (RoadRaceComponent* race = dynamic_cast<RoadRaceComponent*>(component.get()))
        race->LoadData(deserializer, record);
}

// Gives the race a full set of states whatever the record holds: a cinematic it lacks is replaced
// by a placeholder. The callbacks are bound later, in Initialize, so these states must not be run
// before then.
void RoadRaceComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    CinematicPtr intro = ReadCinematic(record, L"IntroState", lookup);
    if (!intro)
        intro = CreatePlaceholderState<state::CinematicStateComponent>();
    SetIntroState(intro);
    SetupIntroToShowEventDescription();

    SetInRaceState(CreatePlaceholderState<state::InRaceStateComponent>());

    // A missing outro is a car driving off the racer's way.
    const auto outro = [this, &record, &lookup](const wchar_t* key, bool escapeCar) {
        CinematicPtr state = ReadCinematic(record, key, lookup);
        if (state)
            return state;
        state = CreatePlaceholderState<state::CinematicStateComponent>();
        if (!state)
            return state;
        // Win and lose placeholders get the escaping car, added to the same actor as the state;
        // the crash placeholder does without it. A state read from data keeps its own set-up and
        // skips this and the target below.
        if (escapeCar)
            CreatePlaceholderState<state::EscapeCarCinematicComponent>(state->GetActorPointer());
        state->SetTarget(state::kCinematicTargetRacer);
        return state;
    };
    m_WinOutroState = outro(L"PlayerWinOutroState", true);
    m_LoseOutroState = outro(L"PlayerLoseOutroState", true);
    m_CrashOutroState = outro(L"PlayerCrashOutroState", false);
    m_ResultState = CreatePlaceholderState<state::ResultStateComponent>();

    // Read last, because a non-finite value leaves the function at the check: the states are
    // already in place and m_TimeLimit keeps the constructor's 0.
    const float minutes = record.Get<float>(qx::String(L"MaxRaceTimeMinutes"), 0.0f);
    // A limit that is no number would end every race at once or never.
    QX_FAIL_NOT_FINITE(g_EventWarn, minutes);
    m_TimeLimit = minutes * kSecondsPerMinute;
}

// The order of the steps matters. The lines give the distances from which the direction is worked
// out, and AI controllers need that direction. The player's health must be read before the cars
// are added, since OnDriverAdded applies it. The grid needs the complete racer list, and the
// cinematics need the local driver and the start line.
void RoadRaceComponent::Initialize(EventLoaderTask& task)
{
    SetRaceDescription(task.GetRaceDescription());
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    SetZARNScene(scene);
    // Without usable lines there is no course, so the event is refused before a car is loaded.
    if (!InitialiseStartFinishLine(scene)) {
        RefuseInitialize();
        return;
    }
    m_Looped = scene && scene->GetTrackComponent() && scene->GetTrackComponent()->looped;
    ReadRoadRaceDescription(m_Looped);

    // The description can be used unchecked here: InitialiseStartFinishLine has returned false if
    // it or its actor was missing.
    const cs::Actor* data = GetRaceDescription()->GetActorPointer();
    const cs::component_ptr<OpponentsComponent> opponents =
        data ? data->FindComponent<OpponentsComponent>() : cs::component_ptr<OpponentsComponent>();

    // The returned record serves just to learn the player's side; the list the race works with is
    // filled by OnDriverAdded. A car that failed to load counts as no cop.
    const RacerInformation player = IsMultiplayer() ? LoadTwoPlayerCars(task) : LoadPlayerCarDescription(task);
    const bool playerIsCop = player.carDescription && player.carDescription->m_IsCop;
    // Opponents named in the data are left out of a two-player race, where the other player takes
    // their place.
    if (opponents && !IsMultiplayer()) {
        for (size_t i = 0; i < opponents->opponents.size(); ++i)
            LoadOpponentCarDescription(static_cast<int32_t>(i), task, opponents->opponents[i], playerIsCop);
    }

    LoadStartPositions(scene);
    InitialiseRaceActions(task);
    CreateFinishLineMesh(scene);
    if (scene && scene->GetEffectsManager())
        scene->GetEffectsManager()->AllocateEffect(qx::String(kExplosionEffect), kExplosionInstances);

    const DriverPtr local = GetLocalDriver();
    // The intro is held as a plain race state, so it is cast back; a state of another kind becomes
    // empty and SetupCinematicLocators skips it.
    SetupCinematicLocators(cs::component_ptr_cast<state::CinematicStateComponent>(GetIntroState()), local);
    SetupCinematicLocators(m_WinOutroState, local);
    SetupCinematicLocators(m_LoseOutroState, local);
    SetupCinematicLocators(m_CrashOutroState, local);
    BindStateCallbacks();

    RaceComponent::Initialize(task);
    UpdateRanking();
}

// Connects the end of each cinematic and of the result screen, and the in-race fixed update, to
// this component. boost::bind stores a bare this and does not keep the component alive, so the
// states must not call back after it is destroyed.
void RoadRaceComponent::BindStateCallbacks()
{
    // Through the virtual hooks, so that a subclass's override runs.
    const RaceStateComponent::CompleteCallback outro = boost::bind(&RoadRaceComponent::OnOutroComplete, this);
    for (const CinematicPtr& state : {m_CrashOutroState, m_WinOutroState, m_LoseOutroState})
        if (state)
            state->SetOnCompleteCallback(outro);
    if (GetIntroState())
        GetIntroState()->SetOnCompleteCallback(boost::bind(&RoadRaceComponent::OnIntroComplete, this));
    if (GetInRaceState())
        GetInRaceState()->SetOnFixedUpdateCallback(
            boost::bind(&RoadRaceComponent::InRaceCallback, this, boost::placeholders::_1));
    if (m_ResultState)
        m_ResultState->SetOnCompleteCallback(boost::bind(&RoadRaceComponent::OnResultStateComplete, this));
}

// Looks up both lines by the names in the event data and stores the course they define. The checks
// come before the first assignment, so a false return leaves the members as they were.
bool RoadRaceComponent::InitialiseStartFinishLine(const boost::shared_ptr<layers::ZARNScene>& scene)
{
    const DescriptionPtr& description = GetRaceDescription();
    const cs::Actor* data = description ? description->GetActorPointer() : nullptr;
    QX_FAIL_COND_V(!data, g_EventWarn, false, "RoadRaceComponent: the race description has no actor");
    const cs::component_ptr<description::StartLineNameComponent> startName =
        data->FindComponent<description::StartLineNameComponent>();
    const cs::component_ptr<description::FinishLineNameComponent> finishName =
        data->FindComponent<description::FinishLineNameComponent>();
    QX_FAIL_COND_V(!startName || !finishName, g_EventWarn, false,
                   "RoadRaceComponent: the event names no " << (startName ? "finish" : "start") << " line");
    const TrackPositionPtr start = GetPositionOfLine(startName->GetStartLineName(), scene);
    const TrackPositionPtr finish = GetPositionOfLine(finishName->GetFinishLineName(), scene);
    QX_FAIL_COND_V(!start || !start->path, g_EventWarn, false,
                   "RoadRaceComponent: the start line " << startName->GetStartLineName() << " is on no path");
    QX_FAIL_COND_V(!finish || !finish->path, g_EventWarn, false,
                   "RoadRaceComponent: the finish line " << finishName->GetFinishLineName() << " is on no path");
    const cs::component_ptr<track::PathComponent> main = finish->path->GetMainPath();
    QX_FAIL_COND_V(!main, g_EventWarn, false, "RoadRaceComponent: the finish line's path has no main path");

    m_StartLine = boost::make_shared<track::CrossableLine>(start, track::CrossableLine::Default);
    m_FinishLine = boost::make_shared<track::CrossableLine>(finish, track::CrossableLine::Default);
    m_LapsRequired = finishName->GetLapCount();
    m_FinishLineMeshState = kFinishLineShown;
    // Distances along a branch are not comparable with those of the main path, so both lines are
    // converted to main-path distances, the scale that m_PathLength uses too. ResolvePathBackwards
    // compares the three with each other.
    m_StartLineDistance = start->path->MapCurrentPathToMainPath(start->GetDistance());
    m_FinishLineDistance = finish->path->MapCurrentPathToMainPath(finish->GetDistance());
    m_StartLinePosition = start;
    m_FinishLinePosition = finish;
    m_PathLength = main->GetTotalTrackDistance();
    return true;
}

// Needs the line distances from InitialiseStartFinishLine. An event without a road race
// description is run unreversed and with the default player health.
void RoadRaceComponent::ReadRoadRaceDescription(bool looped)
{
    const DescriptionPtr& description = GetRaceDescription();
    const cs::Actor* data = description ? description->GetActorPointer() : nullptr;
    const cs::component_ptr<description::RoadRaceDescriptionComponent> road =
        data ? data->FindComponent<description::RoadRaceDescriptionComponent>()
             : cs::component_ptr<description::RoadRaceDescriptionComponent>();
    const bool reverse = road ? road->m_ReverseTrack : false;
    m_PlayerMaxHealth = road ? road->m_PlayerHealth : kDefaultPlayerHealth;
    m_PathBackwards = ResolvePathBackwards(reverse, m_StartLineDistance, m_FinishLineDistance, m_PathLength, looped);
}

// Decides whether cars drive toward lower path distances. On an open path the order of the lines
// settles it and reverseTrack is ignored, unless both lines share one distance. On a loop the
// shorter way from start to finish is taken, and reverseTrack picks the other way.
bool RoadRaceComponent::ResolvePathBackwards(bool reverseTrack, float start, float finish, float pathLength,
                                             bool looped)
{
    if (start == finish)
        return reverseTrack;
    if (start < finish) {
        if (!looped)
            return false;
        // With length 1000, start 100 and finish 900, forwards is 800 and backwards over the seam
        // is 200, so an unreversed race goes backwards. Equal ways, 500 each, count as forwards.
        return (finish - start > start + pathLength - finish) ? !reverseTrack : reverseTrack;
    }
    if (!looped)
        return true;
    // The mirrored case. Start 900 and finish 100 are 800 apart backwards but 200 forwards over
    // the seam, so an unreversed race goes forwards; start 600 and finish 400 give 200 against
    // 800, so it goes backwards.
    return (start - finish < finish + pathLength - start) ? !reverseTrack : reverseTrack;
}

// Sets the course values as given, without deriving the direction. The caller must pass distances
// on one common path and a direction that agrees with them; the line objects and their positions
// are not touched.
void RoadRaceComponent::SetCourse(float start, float finish, float pathLength, bool backwards, bool looped)
{
    m_Looped = looped;
    m_StartLineDistance = start;
    m_FinishLineDistance = finish;
    m_PathLength = pathLength;
    m_PathBackwards = backwards;
}

// Returns, for each grid slot from the front, the index of the racer that stands there. Index 0
// goes to the player's slot and the others fill the remaining slots in order: four racers with the
// player at position 2 give 1, 2, 0, 3. No racers give an empty list.
orvostl::vector<int32_t> RoadRaceComponent::AssignGridSlots(int32_t racerCount, int32_t playerPosition)
{
    orvostl::vector<int32_t> slots;
    if (racerCount <= 0)
        return slots;
    // Out of range means last: every racer gets exactly one slot whatever
    // the data says.
    const int32_t player = (playerPosition < 0 || playerPosition >= racerCount) ? racerCount - 1 : playerPosition;
    int32_t opponent = 1;
    for (int32_t slot = 0; slot < racerCount; ++slot)
        slots.push_back(slot == player ? 0 : opponent++);
    return slots;
}

// Turns a slot number into a distance behind the line and a sideways place. Slots are taken in
// pairs, one rank per pair. With the default grid, slots 0 and 1 stand at the line, sideways -3
// and 2, and slots 2 and 3 stand 5 behind it at the same sideways places.
RoadRaceComponent::GridSpot RoadRaceComponent::ComputeGridSpot(const StartingGridComponent& grid, int32_t slot,
                                                               bool backwards)
{
    // Fractions are cut toward zero: 2.9 counts as 2 and -3.7 as -3. The rank spacing is cut
    // before it is multiplied, so a spacing of 5.5 puts row 2 at 10, not 11.
    const float leftFront = std::trunc(grid.m_LeftFrontOffset);
    const float rightFront = std::trunc(grid.m_RightFrontOffset);
    const float leftFile = std::trunc(grid.m_LeftFileOffset);
    const float rightFile = std::trunc(grid.m_RightFileOffset);
    // The swap below puts the file with the smaller sideways value first, so the choice made here
    // counts only when both files have the same value. Front offset and sideways place stay
    // together as a pair.
    GridSpot a = backwards ? GridSpot{leftFront, leftFile} : GridSpot{rightFront, rightFile};
    GridSpot b = backwards ? GridSpot{rightFront, rightFile} : GridSpot{leftFront, leftFile};
    if (a.sideways > b.sideways)
        std::swap(a, b);
    const GridSpot& pair = (slot % 2 == 0) ? a : b;
    const float row = static_cast<float>(slot / 2);
    float behind = row * std::trunc(grid.m_RankOffset) + pair.behind;
    // StartPositionComponent subtracts this value from the line's distance. Cars driving toward
    // lower distances wait on the higher side, so the sign turns: 5 behind a line at 100 is 105,
    // not 95. The sideways place is not mirrored.
    if (backwards)
        behind = -behind;
    return GridSpot{behind, pair.sideways};
}

// Gives each raycast car a start position and puts it there at once. The position is kept in the
// racer's record, which is what ResetDriverPosition uses at a restart. It must run after the last
// car is added, since the number of racers decides the slots.
void RoadRaceComponent::LoadStartPositions(const boost::shared_ptr<layers::ZARNScene>& scene)
{
    const DescriptionPtr& description = GetRaceDescription();
    const cs::Actor* data = description ? description->GetActorPointer() : nullptr;
    const cs::component_ptr<StartingGridComponent> found =
        data ? data->FindComponent<StartingGridComponent>() : cs::component_ptr<StartingGridComponent>();
    // Stands in for a grid the event lacks. Its player position of -1 is out of range, which
    // AssignGridSlots turns into the last slot.
    const StartingGridComponent defaults;
    const StartingGridComponent& grid = found ? *found : defaults;

    const CinematicPtr intro = cs::component_ptr_cast<state::CinematicStateComponent>(GetIntroState());
    const cs::component_ptr<state::AnimatedCutsceneComponent> cutscene =
        intro ? intro->FindCutsceneComponent() : cs::component_ptr<state::AnimatedCutsceneComponent>();
    const cs::component_ptr<track::TrackComponent> track =
        scene ? scene->GetTrackComponent() : cs::component_ptr<track::TrackComponent>();

    const orvostl::vector<int32_t> slots =
        AssignGridSlots(static_cast<int32_t>(m_Racers.size()), grid.m_PlayerPosition);
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        RacerInformation& racer = m_Racers[static_cast<size_t>(slots[slot])];
        const boost::shared_ptr<car::RaycastDriver> car =
            boost::dynamic_pointer_cast<car::RaycastDriver>(racer.driver);
        // The slot stays empty; the cars behind do not move up.
        if (!car)
            continue;
        const GridSpot spot = ComputeGridSpot(grid, static_cast<int32_t>(slot), m_PathBackwards);
        // Slots count from 0 in the layout but from 1 in the start position.
        racer.startPosition = boost::make_shared<StartPositionComponent>(
            car, track, m_StartLinePosition, static_cast<int32_t>(slot) + 1, spot.behind, spot.sideways);
        racer.startPosition->SetDriverToStartPosition(m_PathBackwards);
        // The cutscene gets the same offsets as the start position, so both describe one grid.
        if (cutscene)
            cutscene->AddSplineOffsetCar(car, spot.behind, spot.sideways);
    }
}

// Both meshes are made at the finish line's position, and InternalShowFinishLineMesh then leaves
// one of them enabled. It therefore has to come after both are created.
void RoadRaceComponent::CreateFinishLineMesh(const boost::shared_ptr<layers::ZARNScene>& scene)
{
    const DescriptionPtr& description = GetRaceDescription();
    const bool blue = description && description->GetEventID().find(kBlueFinishEventTag) != qx::String::npos;
    m_FinishLineMesh =
        CreateCrossableLine(scene, qx::String(blue ? kBlueFinishLinePrefab : kFinishLinePrefab), m_FinishLinePosition);
    m_LapLineMesh = CreateCrossableLine(scene, qx::String(kLapLinePrefab), m_FinishLinePosition);
    InternalShowFinishLineMesh(true);
}

// Shows the finish line again whatever number is passed.
void RoadRaceComponent::SetNumLapsRequired(int32_t laps)
{
    m_LapsRequired = laps;
    InternalShowFinishLineMesh(true);
}

// Swaps the two meshes that share the finish line's place. Either may be absent, and the state is
// recorded even so.
void RoadRaceComponent::InternalShowFinishLineMesh(bool finishLine)
{
    if (m_FinishLineMesh)
        m_FinishLineMesh->SetEnabled(finishLine);
    if (m_LapLineMesh)
        m_LapLineMesh->SetEnabled(!finishLine);
    m_FinishLineMeshState = finishLine ? kFinishLineShown : kLapLineShown;
}

// Loads the single player's car with its own side and default colour. Without a car description
// the returned record is empty; if just the driver fails, the description is still returned and
// the actor is empty.
RoadRaceComponent::RacerInformation RoadRaceComponent::LoadPlayerCarDescription(EventLoaderTask& task)
{
    RacerInformation record;
    const CarDescriptionPtr car = GetPlayerCarDescription();
    QX_FAIL_COND_V(!car, g_EventWarn, record, "RoadRaceComponent: no car for the player");
    const boost::shared_ptr<car::RaycastDriver> driver =
        LoadRaycastDriver(task, qx::String(L"Player"), car, CreatePlayerController(task), true, car->m_IsCop,
                          car->m_DefaultColor);
    record.driver = driver;
    record.carDescription = car;
    record.carActor = driver ? driver->GetActor() : ActorPtr();
    return record;
}

// Loads the local and the remote car for a two-player race. A missing local car ends the load
// before either is made, while a missing remote car is logged and leaves a race with one. Neither
// car is loaded as a cop.
RoadRaceComponent::RacerInformation RoadRaceComponent::LoadTwoPlayerCars(EventLoaderTask& task)
{
    RacerInformation record;
    const multiplayer::ZARNSessionData& session = task.GetSessionData();
    const multiplayer::Opponent& local = session.m_LocalPlayer;
    const multiplayer::Opponent* remote = session.GetFirstRemotePlayer();
    QX_FAIL_COND_V(!local.m_CarDescription, g_EventWarn, record, "RoadRaceComponent: no car for the local player");
    const auto loadRemote = [&] {
        if (!remote || !remote->m_CarDescription) {
            QX_LOG(g_EventWarn) << "RoadRaceComponent: the other player has no car; the race has one car\n";
            return;
        }
        LoadRaycastDriver(task, qx::String(L"Opponent"), remote->m_CarDescription,
                          CreateMultiplayerController(task, *remote), false, false, remote->m_CarColour);
    };
    // The host loads its own car first and the guest loads the remote one first, so both machines
    // make the host's car before the guest's. Grid slots follow the order of the racer list, so
    // changing this order on one side would swap the cars there.
    if (!IsHost())
        loadRemote();
    const boost::shared_ptr<car::RaycastDriver> driver =
        LoadRaycastDriver(task, qx::String(L"Player"), local.m_CarDescription, CreatePlayerController(task), true,
                          false, local.m_CarColour);
    if (IsHost())
        loadRemote();
    record.driver = driver;
    record.carDescription = local.m_CarDescription;
    record.carActor = driver ? driver->GetActor() : ActorPtr();
    return record;
}

// Builds an opponent from its prefab: the car's actor first, then an AI controller, then the
// driver. A missing prefab name or car description is logged and gives an empty record, and the
// caller goes on with the next opponent.
RoadRaceComponent::RacerInformation
RoadRaceComponent::LoadOpponentCarDescription(int32_t index, EventLoaderTask& task,
                                              const OpponentsComponent::OpponentDescription& opponent,
                                              bool playerIsCop)
{
    RacerInformation record;
    QX_FAIL_COND_V(opponent.PrefabName.empty(), g_EventWarn, record,
                   "RoadRaceComponent: opponent " << index << " names no car");
    qx::String path(kCarFolder);
    path += opponent.PrefabName;
    ActorPtr actor;
    if (qx::m3g::ObjectCache* cache = ::m3g::Loader::GetDefaultObjectCache()) {
        actor = cs::SceneDeserializer::DeserializePrefab(path, qx::String(kPrefabRootName), *cache,
                                                         cs::AssetCollection::AssetFilter());
    } else {
        // Without a default cache, a local one serves this single load and is gone afterwards.
        qx::m3g::ObjectCache temporary;
        actor = cs::SceneDeserializer::DeserializePrefab(path, qx::String(kPrefabRootName), temporary,
                                                         cs::AssetCollection::AssetFilter());
    }
    const CarDescriptionPtr car = actor ? actor->FindComponent<car::CarDescriptionComponent>() : CarDescriptionPtr();
    QX_FAIL_COND_V(!car, g_EventWarn, record,
                   "RoadRaceComponent: opponent " << index << "'s car " << path << " has no car description");
    // Opponents drive on the player's side.
    car->m_IsCop = playerIsCop;
    // Relies on m_PathBackwards being settled already; otherwise the AI would steer against the
    // way its car is placed on the grid.
    const car::SteeringAssistController::TrackDirection direction =
        m_PathBackwards ? car::SteeringAssistController::kAgainstSpline
                        : car::SteeringAssistController::kAlongSpline;
    const boost::shared_ptr<car::Controller> controller = CreateAIController(task, opponent, direction, false, true);
    // Cops are white whatever colour the data gives; racers take the colour of their description.
    const boost::shared_ptr<car::RaycastDriver> driver =
        playerIsCop ? LoadRaycastDriver(task, opponent.DriverName, car, controller, false, true,
                                        qx::Color(255, 255, 255, 255))
                    : LoadRaycastDriver(task, opponent.DriverName, car, controller, false, false, opponent.Color);
    record.driver = driver;
    record.carDescription = car;
    // Taken from the prefab rather than from the driver, so it is set even when no driver could be
    // made.
    record.carActor = actor;
    return record;
}

// Adds the action for gaining places and links it to this race. Without a manager the event still
// loads, lacking this action.
void RoadRaceComponent::InitialiseRaceActions(EventLoaderTask& task)
{
    const boost::shared_ptr<driveractions::DriverActionManager>& manager = task.GetDriverActionManager();
    QX_FAIL_COND(!manager, g_EventWarn, "RoadRaceComponent: no driver-action manager for the race actions");
    const boost::shared_ptr<driveractions::MovingUpAction> action = boost::make_shared<driveractions::MovingUpAction>(
        task.GetRaceScene(), manager, qx::String(L"MovingUpAction"), driveractions::DriverAction::kDriverActionTypeOther);
    action->SetRaceComponent(cs::component_ptr<RaceComponent>(this, GetActor()));
    manager->AddDriverAction(action);
}

// The one car is handed over both as racer and as cop, so a cinematic aimed at either role finds
// the local driver. A driver of another kind passes an empty car. Must follow
// InitialiseStartFinishLine, which sets the start line position.
void RoadRaceComponent::SetupCinematicLocators(const CinematicPtr& state, const DriverPtr& driver)
{
    if (!state)
        return;
    const boost::shared_ptr<car::RaycastDriver> car = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
    state->SetRacer(car);
    state->SetCop(car);
    state->SetStartLinePosition(m_StartLinePosition);
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    if (scene)
        state->SetTrackComponent(scene->GetTrackComponent());
}

// Gives the zero point until Initialize has found the line; GetFinishLineInfo does the same.
track::TrackSplinePointInfo RoadRaceComponent::GetStartLineInfo() const
{
    return m_StartLinePosition ? m_StartLinePosition->GetSplinePointInfo() : track::TrackSplinePointInfo::Zero();
}

track::TrackSplinePointInfo RoadRaceComponent::GetFinishLineInfo() const
{
    return m_FinishLinePosition ? m_FinishLinePosition->GetSplinePointInfo() : track::TrackSplinePointInfo::Zero();
}

// Appends the racer record and equips the car. The driver must not be null. The order of these
// calls becomes the racer index that AssignGridSlots hands out, so records must not be reordered
// before the grid is laid out.
void RoadRaceComponent::OnDriverAdded(const DriverPtr& driver)
{
    RaceComponent::OnDriverAdded(driver);
    RacerInformation record;
    record.driver = driver;
    record.isRacing = true;
    record.trackPosition = driver->GetTrackPositionComponent();
    m_Racers.push_back(record);

    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const bool local = driver == GetLocalDriver();
    const bool nitroOnly = !local && tweaks.m_AIOpponentsNitroOnly;
    const boost::shared_ptr<car::RaycastDriver> car = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
    // Of the cars added here, just the local player's gets a health component, and not when that
    // player is a cop.
    if (local && car && !car->IsCop() && car->GetActor()) {
        car::HealthComponent* health = new car::HealthComponent();
        car->GetActor()->AddComponent(cs::component_ptr<cs::Component>(health));
        health->SetMaxHealth(m_PlayerMaxHealth);
        health->SetInvulnerable(false);
        health->SetLocal(true);
        // The tables are passed by address and stay in the tweaks object, which has to outlive the
        // component.
        health->SetDamageTables(&tweaks.m_DamagePlayerCarCollisions, &tweaks.m_DamagePlayerTrafficCollisions,
                                &tweaks.m_DamagePlayerWallCollisions);
        // The actor owns the component; the driver's link only names it.
        car->SetHealthComponent(boost::shared_ptr<car::IDriverHealth>(car->GetActor(), health));
    }
    LoadPowerUps(car, nitroOnly);
}

// Returns one racer to its state before the start: progress cleared, controller active, car back
// on its grid spot, health limit set again. A driver without a racer record is ignored.
void RoadRaceComponent::ResetDriver(const DriverPtr& driver)
{
    RacerInformation* racer = GetInfoForDriver(driver);
    if (!racer)
        return;
    racer->lapsCompleted = 0;
    racer->lapsLed = 0;
    racer->hasStarted = false;
    racer->isRacing = true;
    racer->crossingsToIgnore = 0;
    if (driver->GetController())
        driver->GetController()->SetActive(true);
    ResetDriverPosition(*racer);
    const boost::shared_ptr<car::RaycastDriver> car = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
    if (car && driver == GetLocalDriver() && !car->IsCop()) {
        // The driver hands out its health as an interface, so the cast finds the component that
        // has SetMaxHealth.
        if (car::HealthComponent* health = dynamic_cast<car::HealthComponent*>(car->GetHealthComponent().get()))
            health->SetMaxHealth(m_PlayerMaxHealth);
    }
}

void RoadRaceComponent::ResetDriverPosition(RacerInformation& racer)
{
    // A racer that got no start position stays where it is.
    if (racer.startPosition)
        racer.startPosition->SetDriverToStartPosition(m_PathBackwards);
}

// Counters are cleared before AdvanceState, so whatever the intro triggers on entry sees a fresh
// race. The next state has to be named before advancing. The siren starts for a local cop alone.
void RoadRaceComponent::OnStartRace()
{
    m_LineCheckHold = 1;
    m_FinishedCount = 0;
    m_RankingCountdown = 0.0f;
    SetNextState(GetIntroState());
    AdvanceState(false);
    StartSounds();
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    if (local && local->IsCop() && local->GetSoundComponent())
        local->GetSoundComponent()->StartSirenSound();
}

// Moves from the intro to the race itself. The clock is zeroed and released before the state
// changes, so the in-race state begins with a running timer.
void RoadRaceComponent::OnIntroComplete()
{
    RaceComponent::OnIntroComplete();
    SetNextState(GetInRaceState());
    if (GetRaceTimer()) {
        GetRaceTimer()->m_Seconds = 0.0f;
        GetRaceTimer()->m_Running = true;
    }
    m_LineCheckHold = 1;
    AdvanceState(false);
    // Taken after the change of state as the starting value for the distance left in the lap. The
    // unit beside it is a kilometre or a mile in metres, depending on the player's setting.
    m_LastRemainingDistance = GetRemainingDistanceForCurrentLap(GetLocalDriver());
    m_DistanceUnit = InternalIsMetric() ? kMetricUnitMetres : kImperialUnitMetres;
}

// Names no next state itself before advancing, unlike OnIntroComplete; OnResultStateComplete does
// the same.
void RoadRaceComponent::OnOutroComplete()
{
    RaceComponent::OnOutroComplete();
    AdvanceState(false);
}

void RoadRaceComponent::OnResultStateComplete()
{
    AdvanceState(false);
}

// Prepares a restart without loading anything again: cars return to the start positions made in
// LoadStartPositions, and the outro and result states are reset so they can run once more.
void RoadRaceComponent::OnReset()
{
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    if (local && local->GetSoundComponent())
        local->GetSoundComponent()->StopEngineSound();
    // A copy of the list, so the loop does not depend on the live one while drivers are reset.
    // Traffic has no place on the grid and is passed over.
    const DriverList drivers = GetDrivers();
    for (const DriverPtr& driver : drivers)
        if (driver && !driver->IsTraffic())
            ResetDriver(driver);
    for (const StatePtr& state : {StatePtr(m_WinOutroState), StatePtr(m_LoseOutroState), StatePtr(m_ResultState),
                                  StatePtr(m_CrashOutroState)})
        if (state)
            state->Reset();
    m_LineCheckHold = 1;
    InternalShowFinishLineMesh(true);
}

}  // namespace event
}  // namespace zarn
