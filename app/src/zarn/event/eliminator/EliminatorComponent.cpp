/*
 * Weighs laps against eliminations to decide when the racers at the back go out and when the race
 * is over. RacerCompletedLap drives it: it compares a racer's laps with m_EliminatedCount, has
 * EliminateRacersAtLap put out those on the lowest lap, and rates the racer that is left.
 * OnRaceEnded reads the local driver's result to choose the outro, so that result has to be stored
 * before CompleteRace is called. Meanwhile InRaceCallback switches off computer cars that are out
 * and far from the player.
 */
#include "zarn/event/eliminator/EliminatorComponent.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const EliminatorComponent::kLapNotificationStringID = L"UI_LAP_NOTIFICATION";
const wchar_t* const EliminatorComponent::kEliminatedNotifyStringID = L"EVENT_ELIMINATOR_NOTIFY";

namespace {

// The local player starts its last lap.
typedef qx::BaseEvent<kLastLapEventId, &qx::_BaseEventName> LastLapEvent;
typedef RaceCompletionEvent<kWinEliminatorEventId, &_WinEliminatorEventName> WinEliminatorEvent;

// The string table's text, or the id itself where the table has none.
qx::String LookUp(const wchar_t* id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    // Without a text manager the text stays empty, so the caller gets the id in that case too.
    const qx::String text = texts ? texts->GetString(qx::String(id)) : qx::String();
    return text.empty() ? qx::String(id) : text;
}

}  // namespace

EliminatorComponent::EliminatorComponent() : m_EliminatedCount(0) {}

EliminatorComponent::~EliminatorComponent() = default;

const cs::ComponentType* EliminatorComponent::Type()
{
    return cs::DefineComponentType<EliminatorComponent>(L"EliminatorComponent", RoadRaceComponent::Type(), &Create,
                                                        &Deserialize);
}

const cs::ComponentType* EliminatorComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> EliminatorComponent::Create()
{
    return cs::component_ptr<cs::Component>(new EliminatorComponent());
}

void EliminatorComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                      const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    RoadRaceComponent::Deserialize(component, record, deserializer);
}

// The base runs first because the lap count is derived from the driver list afterwards. A refused
// set-up returns early and leaves the lap count and the elimination count as they were.
void EliminatorComponent::Initialize(EventLoaderTask& task)
{
    RoadRaceComponent::Initialize(task);
    if (IsInitializeRefused())
        return;
    // Whatever "LapCount" says: four drivers race three laps.
    SetNumLapsRequired(static_cast<int32_t>(GetDrivers().size()) - 1);
    m_EliminatedCount = 0;
}

void EliminatorComponent::OnReset()
{
    RoadRaceComponent::OnReset();
    // A count left over from the last run would shrink the margin in RacerCompletedLap and hold
    // back the first eliminations.
    m_EliminatedCount = 0;
}

int32_t EliminatorComponent::GetActiveRacerCount() const
{
    return static_cast<int32_t>(m_Racers.size()) - m_FinishedCount - m_EliminatedCount;
}

// Compares with the ranking stored in the records, so the answer is as fresh as the last ranking
// update. Racers that are already out are searched too, as isRacing is not looked at.
EliminatorComponent::DriverPtr EliminatorComponent::GetOpponent(int32_t place) const
{
    for (const RacerInformation& racer : m_Racers)
        if (racer.ranking == place)
            return racer.driver;
    return DriverPtr();
}

// Takes two passes: the first finds the lowest lap count, the second counts who is on it. With
// racers on laps 1, 1, 0 and 0 it returns 0 and sets count to 2. Racers that are out are ignored,
// or their frozen lap counts would hold the minimum down.
int32_t EliminatorComponent::GetLowestLapCountInRace(int32_t& count) const
{
    int32_t lowest = m_LapsRequired;
    for (const RacerInformation& racer : m_Racers)
        if (racer.isRacing && racer.lapsCompleted < lowest)
            lowest = racer.lapsCompleted;
    count = 0;
    for (const RacerInformation& racer : m_Racers)
        if (racer.isRacing && racer.lapsCompleted == lowest)
            ++count;
    return lowest;
}

// Several racers can go out in one call when they share the lap. The loop takes references because
// EliminateDriver changes the record itself.
void EliminatorComponent::EliminateRacersAtLap(int32_t lap)
{
    for (RacerInformation& racer : m_Racers)
        if (racer.isRacing && racer.lapsCompleted == lap)
            EliminateDriver(racer);
}

void EliminatorComponent::InternalPostMessage(const qx::String& text, int32_t priority)
{
    IRaceHUD* hud = GetHUD();
    // Without a HUD the message is dropped; the elimination or lap it reports still counts.
    if (!hud)
        return;
    hud->PostEventMessage(
        layers::HUDMessageOptions(text, 0, false, debug::Tweaks::GetInstance()->m_HUDEventMessageTime, priority, true));
}

// The record is marked as out and its result stored before DriverCompleted and CompleteRace run,
// so what they set off finds the racer eliminated with a result in place.
void EliminatorComponent::EliminateDriver(RacerInformation& racer)
{
    InternalPostMessage(LookUp(kEliminatedNotifyStringID), kEliminatedMessagePriority);
    racer.isRacing = false;
    ++m_EliminatedCount;
    SetEventResult(racer.driver, boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
    DriverCompleted(racer);
    // The race ends for the player at once; once only, even when the same
    // lap also leaves a single racer.
    if (InternalIsLocal(racer) && !RaceCompleteFlagSet())
        CompleteRace();
}

// In a four-driver race of three laps, gold means having led every lap. A winner that led none
// gets Rating::None, though its result still says Completed.
Rating::Rating EliminatorComponent::RatingForLapsLed(int32_t lapsLed)
{
    if (lapsLed >= 3)
        return Rating::Gold;
    if (lapsLed == 2)
        return Rating::Silver;
    if (lapsLed == 1)
        return Rating::Bronze;
    return Rating::None;
}

void EliminatorComponent::RacerCompletedLap(RacerInformation& racer)
{
    if (InternalIsLocal(racer)) {
        // With three laps required, finishing lap 1 shows the number 2, the lap now starting,
        // while finishing lap 2 posts the last-lap event in place of a message. Finishing lap 3
        // does neither.
        if (racer.lapsCompleted == m_LapsRequired - 1) {
            racer.driver->PostEvent(LastLapEvent());
        } else if (racer.lapsCompleted < m_LapsRequired - 1) {
            qx::String text = LookUp(kLapNotificationStringID);
            qx::internal::Replace(qx::FormatOptions::Default, text, 0, static_cast<int>(racer.lapsCompleted + 1));
            InternalPostMessage(text, kLapMessagePriority);
        }
    }
    // The margin is how many eliminations this racer's laps allow beyond those already made. With
    // four racers, the first to finish lap 1 has margin 1 but three racers are still on lap 0, so
    // nobody goes. When the third finishes, one is left on lap 0 and is eliminated. A racer
    // finishing lap 2 before anyone is out has margin 2, so two racers still on lap 0 would go
    // together.
    const int32_t margin = racer.lapsCompleted - m_EliminatedCount;
    if (margin <= 0)
        return;
    int32_t count = 0;
    const int32_t lowest = GetLowestLapCountInRace(count);
    if (margin < count)
        return;
    // Places are refreshed while the racers about to go out still count as racing.
    UpdateRanking();
    EliminateRacersAtLap(lowest);
    // With four drivers the race is decided at the third elimination; until then the remaining
    // racers drive on.
    if (m_EliminatedCount != static_cast<int32_t>(GetDrivers().size()) - 1)
        return;
    SetEventResult(racer.driver,
                   boost::make_shared<RatedEventResult>(EventResultType::Completed, RatingForLapsLed(racer.lapsLed)));
    // The flag is already set when the player went out in this same call, and the race must not be
    // completed twice.
    if (!RaceCompleteFlagSet())
        CompleteRace();
}

void EliminatorComponent::InRaceCallback(const qx::Timestep& step)
{
    RoadRaceComponent::InRaceCallback(step);
    const DriverPtr local = GetLocalDriver();
    if (!local || !local->GetTrackPositionComponent())
        return;
    const float playerDistance = local->GetTrackPositionComponent()->GetMainPathDistance();
    for (const RacerInformation& racer : m_Racers) {
        // The player's own car is left alone even when it is out. Computer cars that are out keep
        // driving until they are more than 250 m away; at exactly 250 m they stay on.
        if (racer.isRacing || InternalIsLocal(racer))
            continue;
        const boost::shared_ptr<car::RaycastDriver> car =
            boost::dynamic_pointer_cast<car::RaycastDriver>(racer.driver);
        if (!car || !car->GetActor() || !car->GetActor()->IsEnabled() || !racer.trackPosition)
            continue;
        // A plain difference: the switch-off does not wrap round the loop.
        if (std::abs(racer.trackPosition->GetMainPathDistance() - playerDistance) <= kSwitchOffDistanceMetres)
            continue;
        car->SetEnabled(false);
        if (car->GetController())
            car->GetController()->SetActive(false);
    }
}

// A Completed result leads to the win outro and anything else to the lose outro. A car without a
// health component counts as not wrecked, while a cop or a missing local car queues no outro here.
// The choice is made before the base handles the end of the race.
void EliminatorComponent::OnRaceEnded()
{
    const DriverPtr local = GetLocalDriver();
    const boost::shared_ptr<EventResult> result = local ? GetEventResult(local) : boost::shared_ptr<EventResult>();
    if (result && result->GetResultType() == EventResultType::Completed) {
        SetNextState(StatePtr(m_WinOutroState));
    } else {
        const boost::shared_ptr<car::RaycastDriver> car = boost::dynamic_pointer_cast<car::RaycastDriver>(local);
        const car::HealthComponent* health =
            car ? dynamic_cast<const car::HealthComponent*>(car->GetHealthComponent().get()) : nullptr;
        // A wrecked player keeps the crash outro the wreck check queued.
        if (car && !car->IsCop() && (!health || health->GetHealth() > 0.0f))
            SetNextState(StatePtr(m_LoseOutroState));
    }
    RoadRaceComponent::OnRaceEnded();
}

void EliminatorComponent::PostCompletionEvent(Rating::Rating rating)
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(WinEliminatorEvent(rating));
}

}  // namespace event
}  // namespace zarn
