/*
 * Sets up a drive without rules by finding the start line, loading the drivers and placing them on
 * it, then answering the race's questions with fixed values. Initialize serves the single player
 * and InitializeMultiplayer the two-player session; both create the line first, because LoadDriver
 * places a car as soon as it is loaded. They share m_StartLine, and a null line tells LoadDriver
 * to leave the car where it is. Both hand over to the base last, when the drivers have been
 * loaded.
 */
#include "zarn/event/freedrive/FreeDriveComponent.h"

#include <boost/make_shared.hpp>

#include "qx/Color.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/CarDescriptionEditor.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/track/CrossableLine.h"

namespace zarn {
namespace event {

const wchar_t* const FreeDriveComponent::kSinglePlayerName = L"Driver";
const wchar_t* const FreeDriveComponent::kLocalPlayerName = L"Player";

namespace {

// The police side is slot 1 at +2 m and the racer side slot 2 at -2 m, so a cop and a racer start
// 4 m apart.
int32_t SlotOfSide(bool cop)
{
    return cop ? FreeDriveComponent::kPoliceSlot : FreeDriveComponent::kRacerSlot;
}

}  // namespace

float FreeDriveComponent::GetSlotOffset(int32_t slot)
{
    switch (slot) {
    case kPoliceSlot:
        return 2.0f;
    case kRacerSlot:
        return -2.0f;
    default:
        // The centre slot lands here as well as numbers outside the three slots.
        return 0.0f;
    }
}

FreeDriveComponent::FreeDriveComponent() = default;

FreeDriveComponent::~FreeDriveComponent() = default;

const qx::componentsold::ComponentType* FreeDriveComponent::Type()
{
    // The base's Deserialize is registered directly, since this class takes nothing of its own
    // from the record; its start line is built during initialisation.
    return qx::componentsold::DefineComponentType<FreeDriveComponent>(L"FreeDriveComponent", RaceComponent::Type(),
                                                                      &Create, &RaceComponent::Deserialize);
}

const qx::componentsold::ComponentType* FreeDriveComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> FreeDriveComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new FreeDriveComponent());
}

bool FreeDriveComponent::InternalCreateStartLine(EventLoaderTask& task)
{
    // The old line goes first, so a failure below leaves null and not a line from an earlier
    // set-up.
    m_StartLine.reset();
    const EventLoaderTask::RacePointer& race = task.GetRaceDescription();
    // A missing description, actor or component is passed along as null, so the one check on the
    // name covers them all.
    const boost::shared_ptr<qx::componentsold::Actor> actor =
        race ? race->GetActor() : boost::shared_ptr<qx::componentsold::Actor>();
    const qx::componentsold::component_ptr<description::StartLineNameComponent> name =
        actor ? qx::componentsold::component_ptr_cast<description::StartLineNameComponent>(
                    actor->GetComponent(description::StartLineNameComponent::Type()))
              : qx::componentsold::component_ptr<description::StartLineNameComponent>();
    QX_FAIL_COND_V(!name || name->GetStartLineName().empty(), g_EventWarn, false,
                   "free drive: the event names no start line; the cars stay where they are made");
    // The loader gives the race its scene before it initialises it.
    const TrackPositionPtr position = GetPositionOfLine(name->GetStartLineName(), GetZARNScene());
    QX_FAIL_COND_V(!position, g_EventWarn, false,
                   "free drive: start line " << name->GetStartLineName()
                                             << " is not in the scene; the cars stay where they are made");
    m_StartLine = boost::make_shared<track::CrossableLine>(position, track::CrossableLine::Default);
    return true;
}

RaceComponent::CarDescriptionPtr FreeDriveComponent::InternalSinglePlayerCar() const
{
    // The editor's choice is a static shared with the debug tools and is read at the time the
    // driver is loaded.
    if (debug::CarDescriptionEditor::s_CopCarDescription)
        return debug::CarDescriptionEditor::s_CopCarDescription;
    // No car chosen in the editor (always so in a build without one): the
    // player's own car.
    return GetPlayerCarDescription();
}

void FreeDriveComponent::Initialize(EventLoaderTask& task)
{
    // The loader runs Initialize after InitializeMultiplayer in a
    // two-player race, whose drivers are loaded by then.
    if (!IsMultiplayer()) {
        // Without its start line the event is refused; the cars still load
        // so that what the log names is all that is wrong.
        if (!InternalCreateStartLine(task))
            RefuseInitialize();
        // The drivers are loaded even after a refusal, and LoadDriver then skips the placement
        // because m_StartLine is null.
        LoadDrivers(task);
    }
    RaceComponent::Initialize(task);
}

void FreeDriveComponent::InitializeMultiplayer(EventLoaderTask& task)
{
    if (!InternalCreateStartLine(task))
        RefuseInitialize();
    const multiplayer::ZARNSessionData& session = task.GetSessionData();
    const multiplayer::Opponent& local = session.m_LocalPlayer;
    // The local player gets the fixed name "Player", while the remote driver takes its name from
    // the session. Side and slot both come from m_IsCop, so two players on the same side would be
    // given the same slot.
    LoadDriver(task, qx::String(kLocalPlayerName), local.m_CarDescription, CreatePlayerController(task),
               local.m_IsCop, true, SlotOfSide(local.m_IsCop));
    // A session without a remote player is logged but not refused, and the local driver is then
    // the one driver loaded.
    if (const multiplayer::Opponent* remote = session.GetFirstRemotePlayer())
        LoadDriver(task, remote->m_Name, remote->m_CarDescription, CreateMultiplayerController(task, *remote),
                   remote->m_IsCop, false, SlotOfSide(remote->m_IsCop));
    else
        QX_LOG(g_EventWarn) << "free drive: the two-player session has no other player\n";
    RaceComponent::InitializeMultiplayer(task);
}

// The driver is marked as a cop and put on the police slot, 2 m off the centre, even when the car
// is the player's own and not one chosen in the editor.
void FreeDriveComponent::LoadDrivers(EventLoaderTask& task)
{
    LoadDriver(task, qx::String(kSinglePlayerName), InternalSinglePlayerCar(), CreatePlayerController(task), true,
               true, kPoliceSlot);
}

boost::shared_ptr<car::RaycastDriver> FreeDriveComponent::LoadDriver(EventLoaderTask& task, const qx::String& name,
                                                                     const CarDescriptionPtr& car,
                                                                     const boost::shared_ptr<car::Controller>& controller,
                                                                     bool cop, bool local, int32_t gridSlot)
{
    const boost::shared_ptr<car::RaycastDriver> driver =
        LoadRaycastDriver(task, name, car, controller, local, cop, qx::Color::WHITE);
    // Covers two cases: a car that did not load gives null, and a missing start line gives a
    // loaded but unplaced driver.
    if (!driver || !m_StartLine)
        return driver;
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    // The start position is a temporary, used for this one placement and gone on return. Slot 1,
    // for example, gives 0 m back from the line and 2 m to the side.
    StartPositionComponent start(driver,
                                 scene ? scene->GetTrackComponent()
                                       : qx::componentsold::component_ptr<track::TrackComponent>(),
                                 m_StartLine->position, gridSlot, kSlotDistanceBack, GetSlotOffset(gridSlot));
    start.SetDriverToStartPosition(false);
    return driver;
}

// The bodies of this and the next method are empty on purpose of the mode: the base's versions are
// not called, so an update is neither filled in nor applied here.
void FreeDriveComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) {}

void FreeDriveComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) {}

bool FreeDriveComponent::Completed() const
{
    return false;
}

int32_t FreeDriveComponent::GetRanking(const DriverPtr&) const
{
    return 0;
}

bool FreeDriveComponent::OnEvent(const qx::Event&)
{
    return false;
}

void FreeDriveComponent::OnDriverAdded(const DriverPtr&) {}

}  // namespace event
}  // namespace zarn
