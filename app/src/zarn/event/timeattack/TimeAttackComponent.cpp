/*
 * Runs a race against a countdown over an ordered sequence of check lines. Initialize makes one
 * record per driver, holding a timer and a crossed flag for each line; the timers are set and
 * started once the intro is over. From then on two paths meet in the local driver's record: check
 * line events tick off lines in order, add time and finish the race at the last one, while
 * InRaceCallback counts down and ends it as lost at zero. They also share two warning marks, set
 * by a crossing and fired by the countdown.
 */
#include "zarn/event/timeattack/TimeAttackComponent.h"

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/componentsold/Actor.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "vectormath/Vector3.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/TrackCarDirection.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const TimeAttackComponent::kCheckpointStringID = L"TIMEATTACK_CHECKPOINT";
const wchar_t* const TimeAttackComponent::kCheckpointSound = L"effects/checkpoints/timeattack";

namespace {

// Posted to the local driver from InRaceCallback when the clock falls past the matching mark. The
// two types differ in the event id alone.
typedef qx::BaseEvent<TimeAttackComponent::kThreeLeftEventId, &qx::_BaseEventName> ThreeCheckpointsLeftEvent;
typedef qx::BaseEvent<TimeAttackComponent::kOneLeftEventId, &qx::_BaseEventName> OneCheckpointLeftEvent;

// HUD message: type 0, flagged, priority 2, interruptible.
constexpr int32_t kCheckpointMessageType = 0;
constexpr int32_t kCheckpointMessagePriority = 2;

// Used both for how long the checkpoint message shows and for when the warnings fall due, so the
// two stay in step. Without tweaks it is 2 seconds.
float EventMessageSeconds()
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    return tweaks ? tweaks->m_HUDMessageDisplayTime : 2.0f;
}

}  // namespace

TimeAttackInfo::TimeAttackInfo(const boost::shared_ptr<car::Driver>& driver) : m_Driver(driver)
{
    const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>();
    TimerComponent* timer = new TimerComponent();
    actor->AddComponent(cs::component_ptr<cs::Component>(timer));
    m_Timer = cs::component_ptr<TimerComponent>(timer, actor);
    if (driver && driver->GetActor())
        driver->GetActor()->AddChild(actor);
}

TimeAttackInfo::~TimeAttackInfo() = default;

// A driver that is gone locks to null, so its record would match a null argument. GetTimeRemaining
// and GetNumCheckLinesCrossed check the local driver before they search.
bool TimeAttackInfo::IsFor(const car::Driver* driver) const
{
    return m_Driver.lock().get() == driver;
}

int32_t TimeAttackInfo::CountCrossed() const
{
    int32_t crossed = 0;
    for (const boost::shared_ptr<CheckLineInfo>& entry : m_CheckLines)
        crossed += entry->crossed ? 1 : 0;
    return crossed;
}

TimeAttackComponent::TimeAttackComponent() : m_ThreeLeftWarningTime(kNoWarning), m_OneLeftWarningTime(kNoWarning) {}

TimeAttackComponent::~TimeAttackComponent() = default;

const cs::ComponentType* TimeAttackComponent::Type()
{
    // Registers the base class's Deserialize, so no further fields are read for this class; its
    // settings come from the time attack description found in Initialize.
    return cs::DefineComponentType<TimeAttackComponent>(L"TimeAttackComponent", CheckpointRaceComponent::Type(),
                                                        &Create, &CheckpointRaceComponent::Deserialize);
}

const cs::ComponentType* TimeAttackComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TimeAttackComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TimeAttackComponent());
}

void TimeAttackComponent::Initialize(EventLoaderTask& task)
{
    SetRaceDescription(task.GetRaceDescription());
    CheckpointRaceComponent::Initialize(task);

    const cs::Actor* descriptionActor = GetRaceDescription() ? GetRaceDescription()->GetActorPointer() : nullptr;
    if (descriptionActor)
        m_Description = descriptionActor->FindComponent<description::TimeAttackDescriptionComponent>();
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    CheckLineListPtr course;
    if (!m_Description)
        QX_LOG(g_EventWarn) << "TimeAttackComponent::Initialize: the event has no time-attack description\n";
    else if (scene)
        course = scene->GetCheckLineList(m_Description->m_CheckpointSequenceName);
    if (m_Description && !course)
        QX_LOG(g_EventWarn) << "TimeAttackComponent::Initialize: no checkpoint sequence \""
                            << m_Description->m_CheckpointSequenceName << "\"\n";
    // A refused course leaves the records without lines: nothing to cross.
    const bool raced = course && SetCheckLineList(scene, course);
    // A refusal does not end the method: the records and the race timer are still made, with empty
    // line lists, so later calls find them.
    if (!raced)
        RefuseInitialize();

    for (const DriverPtr& driver : GetDrivers()) {
        const boost::shared_ptr<TimeAttackInfo> record = boost::make_shared<TimeAttackInfo>(driver);
        if (driver == GetLocalDriver())
            SetRaceTimer(record->m_Timer);
        if (raced)
            for (const CheckLinePtr& line : course->checkLines) {
                // Each record gets entries of its own, so the crossed flags are separate while the
                // lines themselves are shared. The entries keep the course order, on which
                // OnCrossedCheckLine relies.
                const boost::shared_ptr<TimeAttackInfo::CheckLineInfo> entry =
                    boost::make_shared<TimeAttackInfo::CheckLineInfo>();
                entry->line = line;
                record->m_CheckLines.push_back(entry);
            }
        m_Records.push_back(record);
    }
    ResetDriver(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
}

void TimeAttackComponent::InitializeMultiplayer(EventLoaderTask& task)
{
    CheckpointRaceComponent::InitializeMultiplayer(task);
}

// The two update hooks are empty: clocks and crossed lines are not exchanged through them.
void TimeAttackComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) {}

void TimeAttackComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) {}

bool TimeAttackComponent::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == track::CrossedCheckLineEvent::kEventId) {
        if (const track::CrossedCheckLineEvent* crossed = dynamic_cast<const track::CrossedCheckLineEvent*>(&event))
            OnCrossedCheckLine(*crossed);
    }
    return false;
}

void TimeAttackComponent::OnDriverAdded(const DriverPtr& driver)
{
    CheckpointRaceComponent::OnDriverAdded(driver);
}

void TimeAttackComponent::OnStartRace()
{
    CheckpointRaceComponent::OnStartRace();
    // The meshes go off before the next one is switched on; in the other order the line to aim for
    // would be disabled as well.
    DisableChecklineMeshes();
    EnableNextCheckline(GetLocalDriver());
}

void TimeAttackComponent::OnIntroComplete()
{
    CheckpointRaceComponent::OnIntroComplete();
    // The clocks get their starting time here and not in OnStartRace, so the intro costs no time.
    // Without a description they start from 0.
    const float initial = m_Description ? m_Description->m_InitialTime : 0.0f;
    for (const boost::shared_ptr<TimeAttackInfo>& record : m_Records) {
        if (!record->m_Timer)
            continue;
        record->m_Timer->m_Running = true;
        record->m_Timer->m_CountingDown = true;
        record->m_Timer->SetSeconds(initial);
    }
    // Marks left from an earlier run could otherwise fire against the fresh clock.
    m_ThreeLeftWarningTime = kNoWarning;
    m_OneLeftWarningTime = kNoWarning;
}

void TimeAttackComponent::OnReset()
{
    CheckpointRaceComponent::OnReset();
    for (const boost::shared_ptr<TimeAttackInfo>& record : m_Records) {
        if (record->m_Timer) {
            record->m_Timer->m_Running = false;
            record->m_Timer->SetSeconds(0.0f);
        }
        for (const boost::shared_ptr<TimeAttackInfo::CheckLineInfo>& entry : record->m_CheckLines)
            entry->crossed = false;
    }
}

boost::shared_ptr<TimeAttackInfo> TimeAttackComponent::InternalRecordOf(const car::Driver* driver) const
{
    for (const boost::shared_ptr<TimeAttackInfo>& record : m_Records)
        if (record->IsFor(driver))
            return record;
    return boost::shared_ptr<TimeAttackInfo>();
}

bool TimeAttackComponent::OnCrossedCheckLine(const track::CrossedCheckLineEvent& event)
{
    const DriverPtr local = GetLocalDriver();
    if (!event.driver || event.driver != local)
        return false;
    // Only a crossing in the race direction counts; other direction values
    // are not filtered.
    const int32_t against = IsPathBackwards() ? track::TrackCarDirection::Forwards : track::TrackCarDirection::Backwards;
    if (event.direction == against)
        return false;
    if (RaceCompleteFlagSet() || !IsInRaceState())
        return false;
    const boost::shared_ptr<TimeAttackInfo> record = InternalRecordOf(event.driver.get());
    if (!record || !record->m_Timer || !event.checkLine || !m_Description)
        return false;

    boost::shared_ptr<TimeAttackInfo::CheckLineInfo> hit;
    // Walks the course in order up to the line that was hit. With lines A and B crossed and C
    // next, hitting D stops at C and counts for nothing, while hitting A again finds an entry
    // already crossed and is dropped after the loop.
    for (const boost::shared_ptr<TimeAttackInfo::CheckLineInfo>& entry : record->m_CheckLines) {
        // event.checkLine is known to be set here, so equal pointers mean that entry->line is set
        // too and can be used in the second comparison.
        if (entry->line.get() == event.checkLine.get() &&
            entry->line->GetActorPointer() == event.checkLine->GetActorPointer()) {
            hit = entry;
            break;
        }
        // A line still to be crossed comes first.
        if (!entry->crossed)
            return false;
    }
    if (!hit || hit->crossed)
        return false;
    // Set before CountCrossed and EnableNextCheckline, which both read the flag: the first has to
    // include this line and the second has to pass over it.
    hit->crossed = true;
    const int32_t entries = static_cast<int32_t>(record->m_CheckLines.size());
    const int32_t crossed = record->CountCrossed();
    TimerComponent& clock = *record->m_Timer;

    if (crossed == entries) {
        // The last line stops the clock and adds no time, so the rating goes by what was left on
        // arrival.
        clock.m_Running = false;
        SetNextState(GetPlayerWinOutro());
        const float left = clock.GetSeconds();
        // Gold is tested first, and a time equal to a limit earns the better rating: with limits
        // of 20 seconds for gold and 10 for silver, 20 left is gold, 10 is silver and 9.9 is
        // bronze.
        Rating::Rating rating = Rating::Silver;
        if (left >= m_Description->m_GoldTimeRemaining)
            rating = Rating::Gold;
        else if (left < m_Description->m_SilverTimeRemaining)
            rating = Rating::Bronze;
        SetEventResult(local, boost::make_shared<RatedEventResult>(EventResultType::Completed, rating));
        CompleteRace();
    } else {
        DisableChecklineMesh(hit->line);
        EnableNextCheckline(local);
        clock.SetSeconds(clock.GetSeconds() + m_Description->m_TimePerCheckpoint);
        // Passes the event on to the driver's own actor. Crossings that did not count have
        // returned earlier, and the last line takes the other branch.
        if (const boost::shared_ptr<cs::Actor>& actor = event.driver->GetActor())
            if (const cs::component_ptr<general::components::EventsComponent> events =
                    actor->FindComponent<general::components::EventsComponent>())
                events->OnEvent(event);
        InternalPostCheckpointMessage();
        // Computed after the added time is on the clock, because the mark is a clock reading. With
        // 30 seconds left and a 2 second message, the warning falls due at 28 minus
        // kWarningDelaySeconds, once the message has had its time.
        const float due = clock.GetSeconds() - (EventMessageSeconds() + kWarningDelaySeconds);
        const int32_t left = entries - crossed;
        // Counts the lines still to cross, so on a course of three the first crossing leaves two
        // and the three-left mark is not set.
        if (left == 3)
            m_ThreeLeftWarningTime = due;
        else if (left == 1)
            m_OneLeftWarningTime = due;
    }
    PlayCheckpointEffects(kCheckpointFlashSeconds, kCheckpointSound);
    return false;
}

void TimeAttackComponent::InternalPostCheckpointMessage()
{
    IRaceHUD* hud = GetHUD();
    if (!hud)
        return;
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    qx::String text = texts ? texts->GetString(qx::String(kCheckpointStringID)) : qx::String();
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, qx::Timespan(GetTimeAddedPerCheckpoint()));
    hud->PostEventMessage(layers::HUDMessageOptions(text, kCheckpointMessageType, true, EventMessageSeconds(),
                                                    kCheckpointMessagePriority, true));
}

void TimeAttackComponent::EnableNextCheckline(const boost::shared_ptr<car::Driver>& driver)
{
    const boost::shared_ptr<TimeAttackInfo> record = InternalRecordOf(driver.get());
    if (!record)
        return;
    for (const boost::shared_ptr<TimeAttackInfo::CheckLineInfo>& entry : record->m_CheckLines)
        if (!entry->crossed) {
            EnableChecklineMesh(entry->line);
            return;
        }
}

void TimeAttackComponent::InRaceCallback(const qx::Timestep& step)
{
    CheckpointRaceComponent::InRaceCallback(step);
    const DriverPtr local = GetLocalDriver();
    for (const boost::shared_ptr<TimeAttackInfo>& record : m_Records) {
        if (!record->m_Timer)
            continue;
        TimerComponent& clock = *record->m_Timer;
        const float before = clock.GetSeconds();
        clock.Update(step);
        // The other drivers' clocks advance too, but just the local driver's can end the race or
        // set off a warning.
        if (!local || !record->IsFor(local.get()))
            continue;
        // A step may carry the clock below zero, so it is put back to exactly 0, which is what
        // GetTimeRemaining then reports.
        if (clock.GetSeconds() <= 0.0f) {
            clock.SetSeconds(0.0f);
            SetNextState(GetPlayerLoseOutro());
            SetEventResult(local, boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
            CompleteRace();
        }
        const float now = clock.GetSeconds();
        // Fires in the step in which the clock passes the mark: with a mark of 12, a step from
        // 12.01 to 11.99 qualifies. Resetting the mark afterwards keeps it to one event.
        if (before > m_ThreeLeftWarningTime && m_ThreeLeftWarningTime >= now) {
            local->PostEvent(ThreeCheckpointsLeftEvent());
            m_ThreeLeftWarningTime = kNoWarning;
        }
        if (before > m_OneLeftWarningTime && m_OneLeftWarningTime >= now) {
            local->PostEvent(OneCheckpointLeftEvent());
            m_OneLeftWarningTime = kNoWarning;
        }
    }
}

float TimeAttackComponent::GetTimeRemaining() const
{
    const DriverPtr local = GetLocalDriver();
    const boost::shared_ptr<TimeAttackInfo> record = local ? InternalRecordOf(local.get()) : boost::shared_ptr<TimeAttackInfo>();
    return record && record->m_Timer ? record->m_Timer->GetSeconds() : 0.0f;
}

// Counted afresh from the flags at each call, so it is back at 0 after OnReset.
int32_t TimeAttackComponent::GetNumCheckLinesCrossed() const
{
    const DriverPtr local = GetLocalDriver();
    const boost::shared_ptr<TimeAttackInfo> record = local ? InternalRecordOf(local.get()) : boost::shared_ptr<TimeAttackInfo>();
    return record ? record->CountCrossed() : 0;
}

float TimeAttackComponent::GetTimeAddedPerCheckpoint() const
{
    return m_Description ? m_Description->m_TimePerCheckpoint : 0.0f;
}

}  // namespace event
}  // namespace zarn
