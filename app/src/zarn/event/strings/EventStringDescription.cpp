/*
 * Turns a race component into what the post-race screens need: an event type, and a record of
 * string ids and finished value texts. A component is classed by its C++ class or registered type
 * name together with the selected career; a plain type word can be classed too, by substring.
 * GetEventDescription first puts the type and the playing time in the record, and its switch then
 * overwrites lines to suit the mode, so those steps depend on what is already there. The shared
 * state is the name table and the replaceable source of the speed trap score.
 */
#include "zarn/event/strings/EventStringDescription.h"

#include <cmath>

#include <boost/pointer_cast.hpp>

#include "qx/componentsold/ComponentType.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/SpeedUnits.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
using gamedata::CareerType::CareerType;

const wchar_t* const EventStringDescription::kSpeedTrapTypeName = L"SpeedTrapComponent";
const wchar_t* const EventStringDescription::kSirenrunTypeName = L"SirenrunComponent";

namespace {

typedef EventStringDescription::EventType EventType;
typedef EventStringDescription::EventDescription EventDescription;

// Indexed by position minus one. GetResultString bounds the position by a literal 4, so a fifth id
// needs that bound raised as well.
const wchar_t* const kResultIDs[] = {L"UI_1ST", L"UI_2ND", L"UI_3RD", L"UI_4TH"};

// The order decides where a word holds two mode words: "eliminator_roadrace"
// is an eliminator.
const struct {
    const wchar_t* word;
    EventType type;
} kTypeWords[] = {
    {L"crackdown", EventStringDescription::kCrackdown},   {L"eliminator", EventStringDescription::kEliminator},
    {L"roadrace", EventStringDescription::kRoadRace},     {L"apb", EventStringDescription::kAPB},
    {L"speedtrap", EventStringDescription::kSpeedTrap},   {L"timeattack", EventStringDescription::kTimeAttack},
    {L"interceptor", EventStringDescription::kInterceptorCop}, {L"sirenrun", EventStringDescription::kSirenrun},
};

struct EventNames {
    qx::String eventNone;
    qx::String eventAPB{L"UI_APB"};
    qx::String eventCrackdown{L"UI_CRACKDOWN"};
    qx::String eventEliminator{L"UI_ELIMINATOR"};
    qx::String eventInterceptor{L"UI_INTERCEPTOR"};
    qx::String eventSirenrun{L"UI_SIRENRUN"};
    qx::String eventRoadRace{L"UI_ROADRACE"};
    qx::String eventSpeedTrap{L"UI_SPEEDTRAP"};
    qx::String eventTimeAttack{L"UI_TIMEATTACK"};
};

// Built on the first call, so it does not depend on the order of static initialization across
// source files. The strings last until program exit, which lets NameOf and GetEventTypeName return
// references.
const EventNames& Names()
{
    static const EventNames names;
    return names;
}

const qx::String& NameOf(EventType type)
{
    const EventNames& names = Names();
    switch (type) {
    case EventStringDescription::kAPB:
        return names.eventAPB;
    case EventStringDescription::kCrackdown:
        return names.eventCrackdown;
    case EventStringDescription::kEliminator:
        return names.eventEliminator;
    // Both sides of the chase share one name id; they differ in the titles, UI_BUSTED against
    // UI_ESCAPED.
    case EventStringDescription::kInterceptorCop:
    case EventStringDescription::kInterceptorRacer:
        return names.eventInterceptor;
    case EventStringDescription::kRoadRace:
        return names.eventRoadRace;
    case EventStringDescription::kSpeedTrap:
        return names.eventSpeedTrap;
    case EventStringDescription::kTimeAttack:
        return names.eventTimeAttack;
    case EventStringDescription::kSirenrun:
        return names.eventSirenrun;
    default:
        return names.eventNone;
    }
}

// Starts out as an empty function. FillSpeedTrap tests for that before the call, because calling
// an empty boost::function throws.
EventStringDescription::SpeedTrapValueSource& SpeedTrapSource()
{
    static EventStringDescription::SpeedTrapValueSource source;
    return source;
}

// By name along the class chain, so that a class derived from the named one
// counts too, whether or not the named one is registered yet.
bool IsOfTypeNamed(const RaceComponent& race, const wchar_t* name)
{
    for (const cs::ComponentType* type = race.GetType(); type; type = type->GetParent())
        if (type->GetName() == name)
            return true;
    return false;
}

// With no career source installed, a road race is therefore classed as kAPB and a single-player
// interceptor race as kInterceptorCop.
CareerType SelectedCareer(const RaceComponent& race)
{
    const RaceEndServices& services = race.GetRaceEndServices();
    // What the application answers while it has no progression.
    return services.m_GetSelectedCareer ? services.m_GetSelectedCareer() : gamedata::CareerType::Cop;
}

// The cast also gives null for a local driver that is not a RaycastDriver, and that too counts as
// the cop side.
bool LocalDriverIsCop(const RaceComponent& race)
{
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(race.GetLocalDriver());
    // Without a local driver there is no racer side to tell.
    return !local || local->IsCop();
}

// A tutorial or an unfinished race may hold no result for the driver: that
// reads as no result, and so as the default lines.
bool LocalDriverFailed(const RaceComponent& race)
{
    const RaceComponent::DriverPtr local = race.GetLocalDriver();
    if (!local)
        return false;
    const boost::shared_ptr<EventResult> result = race.GetEventResult(local);
    return result && result->GetResultType() == EventResultType::NotCompleted;
}

qx::String Pattern(const wchar_t* pattern, int first)
{
    qx::String text(pattern);
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, first);
    return text;
}

// Fills the placeholders in turn: "{0}/{1}" with 3 and 8 becomes "3/{1}" and then "3/8".
qx::String Pattern(const wchar_t* pattern, int first, int second)
{
    qx::String text = Pattern(pattern, first);
    qx::internal::Replace(qx::FormatOptions::Default, text, 1, second);
    return text;
}

// A float outside int's range (or not a number) reads as 0 rather than
// overflowing the cast.
int32_t WholeNumber(float value)
{
    // As a float, 2147483647 rounds up to 2147483648, one past the largest int32_t, so the test
    // has to be >= and not >. The lower bound refuses -2147483648 as well, although an int32_t
    // could hold it.
    if (!std::isfinite(value) || value >= 2147483647.0f || value <= -2147483648.0f)
        return 0;
    return static_cast<int32_t>(value);
}

// Reads record.type, so the type must be set first. It has to run before the mode's own step, as
// FillInterceptorCop may replace the success title.
void FillTitles(EventDescription& record, const wchar_t* success, const wchar_t* fail)
{
    record.eventName = NameOf(record.type);
    record.successTitle = success;
    record.failTitle = fail;
}

void FillPosition(EventDescription& record, RaceComponent* race)
{
    record.firstLabel = L"UI_POSITION";
    RoadRaceComponent* road = dynamic_cast<RoadRaceComponent*>(race);
    if (!road)
        return;
    // Rankings count from 0 and positions from 1: ranking 0 gives position 1 and the text of
    // UI_1ST, while ranking 4 gives position 5 and an empty text.
    const RaceComponent::DriverPtr local = road->GetLocalDriver();
    // Without the player's record there is no place to show.
    if (local && road->GetInfoForDriver(local))
        record.firstValue = EventStringDescription::GetResultString(road->GetRanking(local) + 1);
}

void FillEliminator(EventDescription& record, RaceComponent* race)
{
    record.firstLabel = L"UI_TIME";
    record.secondLabel = L"UI_LAPSLEADING";
    EliminatorComponent* eliminator = dynamic_cast<EliminatorComponent*>(race);
    if (!eliminator)
        return;
    // GetEventDescription has already put the playing time in the second value. This mode shows
    // the time on the first line, so it is copied there before the second value is cleared for the
    // laps led; the other order would lose it.
    record.firstValue = record.secondValue;
    record.secondValue.clear();
    const RaceComponent::DriverPtr local = eliminator->GetLocalDriver();
    const RoadRaceComponent::RacerInformation* racer = local ? eliminator->GetInfoForDriver(local) : nullptr;
    if (!racer)
        return;
    // An eliminated driver sees the lap of the elimination in place of the time. With 2 laps
    // completed the third was under way, so the line reads 3.
    if (LocalDriverFailed(*eliminator)) {
        record.firstLabel = L"UI_LAPELIMINATED";
        record.firstValue = Pattern(L"{0}", racer->lapsCompleted + 1);
    }
    record.secondValue = Pattern(L"{0}", racer->lapsLed);
}

void FillInterceptorCop(EventDescription& record, RaceComponent* race)
{
    record.secondLabel = L"UI_TIMEREMAINING";
    InterceptorComponent* chase = dynamic_cast<InterceptorComponent*>(race);
    if (!chase)
        return;
    const float left = chase->GetRaceTimer() ? chase->GetRaceTimer()->GetSeconds() : 0.0f;
    record.secondValue = ui::LocaleUtilities::GetTimeString(left);
    // An opponent with no health left was taken down, and that title replaces the UI_BUSTED that
    // FillTitles has just set.
    if (chase->GetOpponentHealthPercent() <= 0.0f)
        record.successTitle = L"UI_TAKEDOWN";
}

void FillSpeedTrap(EventDescription& record, RaceComponent* race)
{
    record.firstLabel = L"UI_SPEEDSCORE";
    record.secondLabel.clear();
    record.secondValue.clear();
    if (!race || !IsOfTypeNamed(*race, EventStringDescription::kSpeedTrapTypeName))
        return;
    const EventStringDescription::SpeedTrapValueSource& source = SpeedTrapSource();
    // By default the speed trap's own score of the local driver.
    const SpeedTrapComponent* trap = dynamic_cast<const SpeedTrapComponent*>(race);
    // An installed source takes precedence over the trap's own method. A component that matches by
    // type name but fails the cast scores 0 unless a source is installed.
    const float raw = source ? source(*race) : (trap ? trap->GetSpeedTrapValue(race->GetLocalDriver()) : 0.0f);
    // Drops the fraction before the unit is converted, so a raw 120.9 enters the conversion as 120
    // and a metric figure follows from that.
    const float score = static_cast<float>(WholeNumber(raw));
    // Without a HUD the score stays in miles per hour, as the HUD's default.
    const IRaceHUD* hud = race->GetHUD();
    const int32_t shown = hud ? SpeedUnits::MphToUnit(score, hud->IsMetric()) : WholeNumber(score);
    record.firstValue = Pattern(L"{0:n}", shown);
}

void FillTimeAttack(EventDescription& record, RaceComponent* race)
{
    record.firstLabel = L"UI_TIMEREMAINING";
    TimeAttackComponent* attack = dynamic_cast<TimeAttackComponent*>(race);
    if (!attack)
        return;
    // After a failure the first line counts check lines, for example 3/8 when 3 of 8 were crossed.
    // Otherwise it shows the clock, which the final crossing stops. The second line keeps the
    // playing time in both cases.
    if (LocalDriverFailed(*attack)) {
        record.firstLabel = L"UI_CHECKPOINTS_HIT";
        record.firstValue = Pattern(L"{0}/{1}", attack->GetNumCheckLinesCrossed(), attack->GetNumCheckpoints());
    } else {
        record.firstValue = ui::LocaleUtilities::GetTimeString(attack->GetTimeRemaining());
    }
}

}  // namespace

// A dynamic_cast also accepts derived classes, so the order of the tests is part of the result:
// the first match wins, and a derived class has to be tested before its base.
EventStringDescription::EventType EventStringDescription::GetEventType(
    const cs::component_ptr<RaceComponent>& race)
{
    if (!race)
        return kNone;
    const RaceComponent* component = race.get();
    const CareerType career = SelectedCareer(*component);
    if (dynamic_cast<const CrackdownComponent*>(component))
        return kCrackdown;
    if (dynamic_cast<const EliminatorComponent*>(component))
        return kEliminator;
    if (dynamic_cast<const RoadRaceComponent*>(component))
        return career == gamedata::CareerType::Racer ? kRoadRace : kAPB;
    if (IsOfTypeNamed(*component, kSpeedTrapTypeName))
        return kSpeedTrap;
    if (dynamic_cast<const TimeAttackComponent*>(component))
        return kTimeAttack;
    if (dynamic_cast<const InterceptorComponent*>(component)) {
        if (career == gamedata::CareerType::Racer)
            return kInterceptorRacer;
        // Outside the racer career, multiplayer takes the side from the local driver, while single
        // player is the cop side without asking.
        return component->IsMultiplayer() && !LocalDriverIsCop(*component) ? kInterceptorRacer : kInterceptorCop;
    }
    if (IsOfTypeNamed(*component, kSirenrunTypeName))
        return kSirenrun;
    return kNone;
}

// Takes the first table entry whose word occurs in the type word. The career matters for the
// interceptor entry alone: a "roadrace" word gives kRoadRace in either career, while a road race
// component gives kAPB outside the racer career.
EventStringDescription::EventType EventStringDescription::GetEventType(const qx::String& word, CareerType career)
{
    for (const auto& entry : kTypeWords) {
        if (word.find(entry.word) == qx::String::npos)
            continue;
        if (entry.type == kInterceptorCop && career == gamedata::CareerType::Racer)
            return kInterceptorRacer;
        return entry.type;
    }
    return kNone;
}

const qx::String& EventStringDescription::GetEventTypeName(const qx::String& word, CareerType career)
{
    return NameOf(GetEventType(word, career));
}

qx::String EventStringDescription::GetResultString(int position)
{
    if (position < 1 || position > 4)
        return qx::String();
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(qx::String(kResultIDs[position - 1])) : qx::String();
}

EventStringDescription::EventDescription EventStringDescription::GetEventDescription(
    const cs::component_ptr<RaceComponent>& race)
{
    return GetEventDescription(GetEventType(race), race);
}

EventStringDescription::EventDescription EventStringDescription::GetEventDescription(
    EventType type, const cs::component_ptr<RaceComponent>& race)
{
    EventDescription record;
    record.type = type;
    // The second line starts out as the playing time. The eliminator moves that time to the first
    // line, the cop side of the chase overwrites it with the time remaining, and the speed trap
    // drops it; the other types leave it.
    record.secondLabel = L"UI_TIME";
    RaceComponent* component = race.get();
    if (component)
        record.secondValue = ui::LocaleUtilities::GetTimeString(component->GetRacePlayingTime());

    switch (type) {
    case kAPB:
    case kRoadRace:
        FillTitles(record, L"UI_RESULTS", L"UI_FAILED");
        FillPosition(record, component);
        break;
    case kCrackdown:
        FillTitles(record, L"UI_RESULTS", L"UI_FAILED");
        record.firstLabel = L"UI_TAKEDOWNS";
        if (CrackdownComponent* crackdown = dynamic_cast<CrackdownComponent*>(component))
            record.firstValue = Pattern(L"{0}", crackdown->GetNumTakedowns());
        break;
    case kEliminator:
        FillTitles(record, L"UI_RESULTS", L"UI_POSTRACE_ELIMINATOR_FAIL");
        FillEliminator(record, component);
        break;
    case kInterceptorCop:
        FillTitles(record, L"UI_BUSTED", L"UI_FAILED");
        FillInterceptorCop(record, component);
        break;
    case kInterceptorRacer:
    case kSirenrun:
        FillTitles(record, L"UI_ESCAPED", L"UI_FAILED");
        break;
    case kSpeedTrap:
        FillTitles(record, L"UI_RESULTS", L"UI_FAILED");
        FillSpeedTrap(record, component);
        break;
    case kTimeAttack:
        FillTitles(record, L"UI_RESULTS", L"UI_POSTRACE_TIMEATTACK_FAIL");
        FillTimeAttack(record, component);
        break;
    default:
        // kNone gets no titles and no first line, but the time line set above remains.
        break;
    }
    return record;
}

// Replaces the source for all later descriptions. Passing an empty function goes back to the
// trap's own score.
void EventStringDescription::SetSpeedTrapValueSource(const SpeedTrapValueSource& source)
{
    SpeedTrapSource() = source;
}

}  // namespace event
}  // namespace zarn
