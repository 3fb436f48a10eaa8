/*
 * Turns each racer's distance along the main path into laps, places and a race result, by
 * comparing this step's distance with the last one. InRaceCallback drives it: InternalCheckLines
 * first refreshes the records and only marks finish crossings, then InternalHandleCrossings counts
 * the marked ones in order of distance, and UpdateRanking places those still racing. Splitting
 * marking from counting matters because places are handed out in the order crossings are counted.
 * The records in m_Racers and the counter m_FinishedCount, which is also the next finisher's
 * place, are shared by nearly all of it. The outro is chosen before CompleteRace, since
 * OnRaceEnded acts on the next state it finds.
 */
#include "zarn/event/roadrace/RoadRaceComponent.h"

// The road race while it runs: line crossings become laps, the racers are
// ranked, and the race ends when the player finishes, the time runs out or
// the player's car is wrecked.

#include <cmath>
#include <cstdlib>
#include <utility>

#include <boost/make_shared.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/log/Guard.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventIds.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/TrackCarDirection.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace {

// One distance unit (a kilometre or a mile) of the lap is left.
typedef qx::BaseEvent<kLapDistanceLeftEventId, &qx::_BaseEventName> LapDistanceLeftEvent;
typedef RaceCompletionEvent<kWinRoadRaceEventId, &_WinRoadRaceEventName> WinRoadRaceEvent;

// Guards the reads of the main path distance: without a full position the visibility update skips
// a car, InternalCheckLines keeps the old distances, and InRaceCallback drops the whole step if it
// is the player's.
bool IsValid(const RoadRaceComponent::RacerTrackPtr& position)
{
    return position && position->track && position->currentPath && position->currentPiece;
}

// Strictly inside (low, high), the window wrapping at 0 and the path length.
bool InsideWindow(float x, float low, float high, float length)
{
    // With a length of 1000 and a window of 950 to 1050, a car at 20 is found on the last try, as
    // 1020.
    for (const float shift : {0.0f, -length, length})
        if (low < x + shift && x + shift < high)
            return true;
    return false;
}

}  // namespace

const RoadRaceComponent::RacerInformation* RoadRaceComponent::InternalFindRecord(const car::Driver* driver) const
{
    // A record may hold an empty driver, and a null argument would match it in the search below.
    if (!driver)
        return nullptr;
    for (const RacerInformation& racer : m_Racers)
        if (racer.driver.get() == driver)
            return &racer;
    return nullptr;
}

RoadRaceComponent::RacerInformation* RoadRaceComponent::GetInfoForDriver(const car::Driver* driver)
{
    // The cast only gives back the write access this non-const method already has to its own
    // records.
    return const_cast<RacerInformation*>(InternalFindRecord(driver));
}

RoadRaceComponent::RacerInformation* RoadRaceComponent::GetInfoForDriver(const DriverPtr& driver)
{
    return GetInfoForDriver(driver.get());
}

bool RoadRaceComponent::InternalIsLocal(const RacerInformation& racer) const
{
    // The first test keeps an empty record from matching when there is no local driver either.
    return racer.driver && racer.driver == GetLocalDriver();
}

// The HUD's setting wins over the option, and metric is the fallback when neither can be asked.
bool RoadRaceComponent::InternalIsMetric() const
{
    if (const IRaceHUD* hud = GetHUD())
        return hud->IsMetric();
    const IRaceHost* host = GetRaceHost();
    if (host && host->GetOptions())
        return host->GetOptions()->m_UseKPH.GetValue();
    return true;
}

// Distance driven since the line in the race's direction, wrapped so it is not negative. With a
// path of 1000 and a line at 900, a car at 100 is 200 past it forwards. Exactly on the line the
// answer is 0 forwards but a full path length backwards.
float RoadRaceComponent::DistancePast(float distance, float line) const
{
    if (!m_PathBackwards)
        return distance >= line ? distance - line : distance - line + m_PathLength;
    return distance < line ? line - distance : line - distance + m_PathLength;
}

// Length from start line to finish line in the race's direction. On a path of 1000 with the start
// at 900 and the finish at 100, a forward race gives 100 - 900 + 1000 = 200. When both lines
// coincide the difference would be 0, so the full path is returned.
float RoadRaceComponent::GetFirstLapLength() const
{
    const float S = m_StartLineDistance;
    const float F = m_FinishLineDistance;
    if (S == F)
        return m_PathLength;
    if (!m_PathBackwards)
        return F - S + (F < S ? m_PathLength : 0.0f);
    return S - F + (F >= S ? m_PathLength : 0.0f);
}

// One number that orders all racers, whatever their lap. It is negative before the start line: on
// a path of 1000 with the start at 100, a car at 950 is 850 past the line, less 1000, so -150.
float RoadRaceComponent::GetProgress(const RacerInformation& racer) const
{
    // A crossing still to be ignored takes a lap off, so a car that reversed over the finish line
    // loses that lap's progress until it crosses forwards again.
    const int32_t k = racer.lapsCompleted - racer.crossingsToIgnore;
    if (k < 0 || !racer.hasStarted)
        return DistancePast(racer.distance, m_StartLineDistance) - m_PathLength;
    if (k == 0)
        return DistancePast(racer.distance, m_StartLineDistance);
    // From the first counted crossing on, the distance is measured from the finish line. With both
    // lines at 100 on a path of 1000, one lap done and the car at 150, this is 1000 + 0 + 50 =
    // 1050.
    return GetFirstLapLength() + static_cast<float>(k - 1) * m_PathLength +
           DistancePast(racer.distance, m_FinishLineDistance);
}

bool RoadRaceComponent::DriverCompletedRace(const DriverPtr& driver) const
{
    const RacerInformation* racer = InternalFindRecord(driver.get());
    return racer && !racer->isRacing;
}

// Gives 0 for an unknown driver and for one who has finished. Before the start line the distance
// done is negative, so the answer exceeds the lap: 150 short of the line with a lap of 1000 leaves
// 1150.
float RoadRaceComponent::GetRemainingDistanceForCurrentLap(const DriverPtr& driver) const
{
    const RacerInformation* racer = InternalFindRecord(driver.get());
    if (!racer || !racer->isRacing)
        return 0.0f;
    const int32_t k = racer->lapsCompleted - racer->crossingsToIgnore;
    float done = 0.0f;
    if (k < 0 || !racer->hasStarted)
        done = DistancePast(racer->distance, m_StartLineDistance) - m_PathLength;
    else if (k == 0)
        done = DistancePast(racer->distance, m_StartLineDistance);
    else
        done = DistancePast(racer->distance, m_FinishLineDistance);
    return GetFirstLapLength() - done;
}

// A finished racer gives 100 and an unknown driver 0. The value goes below zero before the start
// line: with 1150 left of a lap of 1000 it is -15.
float RoadRaceComponent::GetPercentCompleteForCurrentLap(const DriverPtr& driver) const
{
    const RacerInformation* racer = InternalFindRecord(driver.get());
    if (!racer || !racer->isRacing)
        return racer ? 100.0f : 0.0f;
    const float lap = GetFirstLapLength();
    // A course of no length has no share to show.
    if (lap <= 0.0f)
        return 0.0f;
    return 100.0f * (lap - GetRemainingDistanceForCurrentLap(driver)) / lap;
}

int32_t RoadRaceComponent::GetActiveRacerCount() const
{
    return static_cast<int32_t>(m_Racers.size()) - m_FinishedCount;
}

int32_t RoadRaceComponent::GetLapsCompleted(const DriverPtr& driver) const
{
    const RacerInformation* racer = InternalFindRecord(driver.get());
    return racer ? racer->lapsCompleted : 0;
}

// Places count from 0, so an unknown driver gives the same answer as the leader.
int32_t RoadRaceComponent::GetRanking(const DriverPtr& driver) const
{
    const RacerInformation* racer = InternalFindRecord(driver.get());
    return racer ? racer->ranking : 0;
}

float RoadRaceComponent::GetRacePlayingTime() const
{
    // Without a timer the time stays 0, so the time limit in InRaceCallback cannot be exceeded.
    return GetRaceTimer() ? GetRaceTimer()->GetSeconds() : 0.0f;
}

// Needs both movement against the race's direction and a car not facing along it, so neither
// reversing while facing the right way nor standing still turned around counts.
bool RoadRaceComponent::DriverGoingWrongWay(car::Driver* driver) const
{
    if (!IsInRaceState())
        return false;
    const RacerInformation* racer = InternalFindRecord(driver);
    if (!racer || !racer->trackPosition)
        return false;
    const float L = m_PathLength;
    const float step = racer->distance - racer->previousDistance;
    // Over the path's seam the raw step is almost a whole path long, so the shortest of the three
    // readings is taken. Going from 990 to 10 on a path of 1000 gives -980, 20 and -1980, and 20
    // wins. Sizes are compared in whole units, and the raw step keeps a tie.
    const float candidates[] = {step, step + L, step - L};
    float movement = candidates[0];
    for (const float candidate : candidates)
        if (std::abs(std::trunc(candidate)) < std::abs(std::trunc(movement)))
            movement = candidate;
    const int direction = racer->trackPosition->GetDirection();
    if (!m_PathBackwards)
        return movement < 0.0f && direction != track::TrackCarDirection::Forwards;
    return movement > 0.0f && direction != track::TrackCarDirection::Backwards;
}

// Tells whether the last step passed the line, and through wrongWay whether it did so against the
// race's direction. The flag is cleared on entry, so it is false whenever there was no crossing.
bool RoadRaceComponent::CheckRacerCrossedLine(const RacerInformation& racer, float line, bool& wrongWay) const
{
    wrongWay = false;
    float p = racer.previousDistance;
    float d = racer.distance;
    if (p == d)
        return false;
    const float L = m_PathLength;
    if (InternalIsLooped()) {
        // A step that seems to jump more than half the path went over its
        // seam.
        if (p > d && p - d > L + d - p) {
            // Moves the end of the step, and the line if needed, past the seam so that plain
            // comparisons work. On a path of 1000 a step from 990 to 10 becomes 990 to 1010, and a
            // line at 5 becomes 1005, which lies between them.
            d += L;
            if (line < p)
                line += L;
        } else if (p < d && d - p > L + p - d) {
            // The same step driven the other way: 10 to 990 becomes 1010 to 990, and a line at 5
            // is again tested as 1005.
            p += L;
            if (line < d)
                line += L;
        }
    }
    // Leaving the line counts as crossing and arriving on it does not, so a car that stops exactly
    // on it is counted once. With the line at 100, a step from 90 to 100 gives nothing and the
    // next one from 100 to 110 gives the crossing.
    if (p <= line && line < d) {
        wrongWay = m_PathBackwards;
        return true;
    }
    if (d < line && line <= p) {
        wrongWay = !m_PathBackwards;
        return true;
    }
    return false;
}

// Besides answering, this sets hasStarted from where the car stands. A forward racer waiting
// behind the start line with the finish line in between, or on the same spot, would get a lap just
// for setting off; a true answer makes the caller ignore that crossing.
bool RoadRaceComponent::NeedsInitialCrossing(RacerInformation& racer) const
{
    const float d = racer.distance;
    const float S = m_StartLineDistance;
    const float F = m_FinishLineDistance;
    const float L = m_PathLength;
    if (!m_PathBackwards) {
        racer.hasStarted = d >= S && d - S <= S + L - d;
        float s = S;
        float f = F;
        // The start line is nearer ahead over the seam than behind, so both lines are moved into
        // the car's stretch. On a path of 1000 with both lines at 10 and the car at 980, they
        // become 1010, and 980 <= 1010 <= 1010 asks for one ignored crossing.
        if (d > S && d - S > S + L - d) {
            s = S + L;
            f = F < d ? F + L : F;
        }
        return d <= f && s >= f;
    }
    racer.hasStarted = d <= S && S - d <= d + L - S;
    float dd = d;
    float f = F;
    if (d < S && S - d > L + d - S) {
        dd = d + L;
        f = F < d + L ? F + L : F;
    }
    return f <= dd && f >= S;
}

// Must run after the racer's own lap is added. The count includes the racer, so 1 means nobody
// else has reached that lap yet.
bool RoadRaceComponent::IsFirstToLap(const RacerInformation& racer) const
{
    int32_t reached = 0;
    for (const RacerInformation& other : m_Racers)
        if (other.lapsCompleted >= racer.lapsCompleted)
            ++reached;
    return reached == 1;
}

// Returns whether the crossing counted as a lap; an ignored one uses up its allowance and does not
// trigger a new ranking.
bool RoadRaceComponent::RacerCrossedFinishLine(RacerInformation& racer)
{
    if (racer.crossingsToIgnore > 0) {
        --racer.crossingsToIgnore;
        return false;
    }
    ++racer.lapsCompleted;
    if (IsFirstToLap(racer))
        ++racer.lapsLed;
    RacerCompletedLap(racer);
    return true;
}

void RoadRaceComponent::RacerCompletedLap(RacerInformation& racer)
{
    if (racer.lapsCompleted < m_LapsRequired)
        return;
    racer.isRacing = false;
    // The first finisher gets place 0 and the next 1. The place is cast directly to a rating
    // below, so the order of the Rating values matters here.
    racer.ranking = m_FinishedCount++;
    SetEventResult(racer.driver, boost::make_shared<RatedEventResult>(
                                     EventResultType::Completed, static_cast<Rating::Rating>(racer.ranking)));
    DriverCompleted(racer);
    if (!InternalIsLocal(racer))
        return;
    // The outro follows the type of the stored result, not the place. It is set ahead of
    // CompleteRace because OnRaceEnded looks at the next state.
    const boost::shared_ptr<EventResult> result = GetEventResult(racer.driver);
    const bool won = result && result->GetResultType() == EventResultType::Completed;
    SetNextState(won ? StatePtr(m_WinOutroState) : StatePtr(m_LoseOutroState));
    CompleteRace();
    InternalPlayWhiteFlash(kFinishFlashSeconds);
}

void RoadRaceComponent::InternalPlayWhiteFlash(float seconds)
{
    if (GetServices().m_PlayWhiteFlash)
        GetServices().m_PlayWhiteFlash(seconds);
}

// Asks AI cars to pull over once they are done; the player and cars under another kind of
// controller are left alone.
void RoadRaceComponent::DriverCompleted(RacerInformation& racer)
{
    if (!racer.driver || InternalIsLocal(racer))
        return;
    if (car::AICarController* ai = dynamic_cast<car::AICarController*>(racer.driver->GetController().get()))
        ai->SetPullOverRequested(true);
}

// Picks the furthest racer still waiting, place by place, with awaitingRank marking those not yet
// placed. Finished racers keep their places and the rest follow them: with two finished and three
// racing, the places given are 2, 3 and 4.
void RoadRaceComponent::UpdateRanking()
{
    for (RacerInformation& racer : m_Racers)
        if (racer.isRacing)
            racer.awaitingRank = true;
    const int32_t count = GetActiveRacerCount();
    for (int32_t place = 0; place < count; ++place) {
        RacerInformation* best = nullptr;
        float bestProgress = 0.0f;
        for (RacerInformation& racer : m_Racers) {
            if (!racer.isRacing || !racer.awaitingRank)
                continue;
            const float progress = GetProgress(racer);
            // On equal progress the later record ranks higher.
            if (!best || progress >= bestProgress) {
                best = &racer;
                bestProgress = progress;
            }
        }
        if (!best)
            return;
        best->awaitingRank = false;
        best->ranking = m_FinishedCount + place;
    }
}

// Only racers still on the road are marked, so those who finished keep their completed result.
void RoadRaceComponent::FailRemainingDrivers()
{
    for (const RacerInformation& racer : m_Racers)
        if (racer.isRacing)
            SetEventResult(racer.driver,
                           boost::make_shared<RatedEventResult>(EventResultType::NotCompleted, Rating::None));
}

// Shows opponents only within a stretch of path around the player, longer or shorter by the way
// the player faces. The caller must have checked the local driver and its position, as both are
// used here untested.
void RoadRaceComponent::InternalUpdateVisibility()
{
    const DriverPtr local = GetLocalDriver();
    const RacerTrackPtr& position = local->GetTrackPositionComponent();
    const float pd = position->GetMainPathDistance();
    float low = pd - kVisibleEitherWayMetres;
    float high = pd + kVisibleEitherWayMetres;
    const int direction = position->GetDirection();
    // Facing backwards, what lies ahead has the smaller distances, so the two ranges change sides.
    if (direction == track::TrackCarDirection::Backwards) {
        low = pd - kVisibleAheadMetres;
        high = pd + kVisibleBehindMetres;
    } else if (direction == track::TrackCarDirection::Forwards) {
        low = pd - kVisibleBehindMetres;
        high = pd + kVisibleAheadMetres;
    }
    for (const DriverPtr& driver : GetDrivers()) {
        if (!driver || driver == local || driver->IsTraffic() || !IsValid(driver->GetTrackPositionComponent()))
            continue;
        driver->SetVisibility(
            InsideWindow(driver->GetTrackPositionComponent()->GetMainPathDistance(), low, high, m_PathLength));
    }
}

// Updates one record and leaves a finish crossing as a mark for InternalHandleCrossings. A car
// without a full position keeps its distances, so its next usable step is measured from the last
// known place.
void RoadRaceComponent::InternalCheckLines(RacerInformation& racer)
{
    racer.crossedFinishLine = false;
    if (!IsValid(racer.trackPosition))
        return;
    racer.previousDistance = racer.distance;
    racer.distance = racer.trackPosition->GetMainPathDistance();
    // During the hold both distances are made equal, so settling cars cross nothing, and the
    // ignored crossing is worked out afresh from where each car stands.
    if (m_LineCheckHold > 0) {
        racer.previousDistance = racer.distance;
        racer.crossingsToIgnore = NeedsInitialCrossing(racer) ? 1 : 0;
        return;
    }
    bool wrongWay = false;
    // A wrong-way crossing cancels the next forward one, so driving back and forth over the line
    // earns no laps. The allowance is set to 1, not raised, so it does not pile up.
    if (CheckRacerCrossedLine(racer, m_FinishLineDistance, wrongWay)) {
        if (!wrongWay)
            racer.crossedFinishLine = true;
        else
            racer.crossingsToIgnore = 1;
    }
    // Backing over the start line undoes the start only while no lap has been counted.
    if (CheckRacerCrossedLine(racer, m_StartLineDistance, wrongWay)) {
        if (!wrongWay && !racer.hasStarted)
            racer.hasStarted = true;
        else if (wrongWay && racer.lapsCompleted == 0)
            racer.hasStarted = false;
    }
    // Only racers who have not started, or still owe an ignored crossing, can be put back to the
    // start line.
    if (racer.hasStarted && racer.crossingsToIgnore <= 0)
        return;
    const float behind = debug::Tweaks::GetInstance()->m_TrackResetDistanceBehindStartLine;
    // On a looped path the reset line is brought back into range: a start at 10 with 50 behind
    // gives -40, which becomes 960 on a path of 1000.
    float reset = m_PathBackwards ? m_StartLineDistance + behind : m_StartLineDistance - behind;
    if (InternalIsLooped() && m_PathLength > 0.0f)
        reset = reset < 0.0f ? reset + m_PathLength : (reset >= m_PathLength ? reset - m_PathLength : reset);
    if (!CheckRacerCrossedLine(racer, reset, wrongWay) || !wrongWay)
        return;
    const boost::shared_ptr<car::RaycastDriver> car = boost::dynamic_pointer_cast<car::RaycastDriver>(racer.driver);
    if (car && m_StartLinePosition)
        RespawnDriver(car, m_StartLinePosition->GetSplinePointInfo());
    // The record goes to the start line too, so the next step is measured from there and not from
    // the place the car was taken from.
    racer.previousDistance = racer.distance = m_StartLineDistance;
    racer.crossingsToIgnore =
        (NeedsInitialCrossing(racer) || m_StartLineDistance == m_FinishLineDistance) ? 1 : 0;
}

// Counts the marked crossings, leaders first, because RacerCompletedLap gives places and
// IsFirstToLap gives led laps in this order. The loop ends since every pass clears one mark.
// lapCounted is only ever raised here, so the caller must clear it.
void RoadRaceComponent::InternalHandleCrossings(bool& lapCounted)
{
    const float L = m_PathLength;
    const float F = m_FinishLineDistance;
    for (;;) {
        // The racer furthest past the line is handled first; strictly
        // better only, so the earlier record keeps a tie.
        RacerInformation* chosen = nullptr;
        float best = m_PathBackwards ? L + 1.0f : -1.0f;
        for (RacerInformation& racer : m_Racers) {
            if (!racer.crossedFinishLine)
                continue;
            const float d = racer.distance;
            if (!m_PathBackwards) {
                // A car already over the seam is further on than its distance says. With the
                // finish at 990 on a path of 1000, a car at 5 counts as 1005 and goes before one
                // at 995.
                const float value = d >= F ? d : d + L;
                if (value > best) {
                    best = value;
                    chosen = &racer;
                }
            } else {
                const float value = d <= F ? d : d - L;
                if (value < best) {
                    best = value;
                    chosen = &racer;
                }
            }
        }
        if (!chosen)
            return;
        chosen->crossedFinishLine = false;
        if (RacerCrossedFinishLine(*chosen))
            lapCounted = true;
    }
}

// Tells whether the player's car is wrecked. A cop car, or one without a health component, never
// ends the race this way.
bool RoadRaceComponent::InternalLocalHealthGone() const
{
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    if (!local || local->IsCop())
        return false;
    const car::HealthComponent* health = dynamic_cast<const car::HealthComponent*>(local->GetHealthComponent().get());
    return health && !(health->GetHealth() > 0.0f);
}

void RoadRaceComponent::InRaceCallback(const qx::Timestep& step)
{
    // The record is checked here because it is dereferenced further down. If anything is missing
    // the step does nothing, and the race timer stands still as well.
    const DriverPtr local = GetLocalDriver();
    if (!local || !IsValid(local->GetTrackPositionComponent()) || !GetInfoForDriver(local))
        return;
    InternalUpdateVisibility();
    for (RacerInformation& racer : m_Racers)
        InternalCheckLines(racer);
    // Lowered after the loop so that every racer sees the same hold in a step.
    if (m_LineCheckHold > 0)
        --m_LineCheckHold;

    m_DistanceUnit = InternalIsMetric() ? kMetricUnitMetres : kImperialUnitMetres;
    // The event is posted in the one step where the rest of the lap falls to the unit or below:
    // with a unit of 1000, going from 1010 to 990 posts it and 990 to 970 does not.
    const float remaining = GetRemainingDistanceForCurrentLap(local);
    if (remaining > 0.0f && m_LastRemainingDistance > m_DistanceUnit && remaining <= m_DistanceUnit)
        local->PostEvent(LapDistanceLeftEvent());
    m_LastRemainingDistance = remaining;

    const RacerInformation& player = *GetInfoForDriver(local);
    const int32_t ignore = player.crossingsToIgnore;
    const int32_t laps = player.lapsCompleted;
    // The finish line mesh replaces the lap line only past the middle of the last lap: with three
    // laps required, once two are counted and none is owed. The second branch restores the lap
    // line when no lap counts.
    if (m_LapsRequired > 1) {
        const float percent = GetPercentCompleteForCurrentLap(local);
        if (m_FinishLineMeshState == kLapLineShown && percent > 50.0f && laps - ignore == m_LapsRequired - 1)
            InternalShowFinishLineMesh(true);
        else if (m_FinishLineMeshState == kFinishLineShown && percent > 50.0f && ignore == laps)
            InternalShowFinishLineMesh(false);
    }

    bool lapCounted = false;
    InternalHandleCrossings(lapCounted);
    // Ranking normally waits for its interval, but a counted lap forces it at once.
    m_RankingCountdown -= step.GetSeconds();
    if (m_RankingCountdown < 0.0f || lapCounted) {
        UpdateRanking();
        m_RankingCountdown = kRankingIntervalSeconds;
    }

    // One completion a race: a time-out or a wreck in the step that
    // finished the player (or both in one step) must not end it again.
    if (RaceCompleteFlagSet())
        return;
    // A limit of 0 means none, even if the race says it has one. Being tested first, a time-out
    // decides the outro when the car is also wrecked in this step.
    if (IsInRaceState() && HasTimeLimit() && m_TimeLimit > 0.0f && GetRacePlayingTime() > m_TimeLimit) {
        FailRemainingDrivers();
        SetNextState(StatePtr(m_LoseOutroState));
        CompleteRace();
        return;
    }
    if (InternalLocalHealthGone()) {
        FailRemainingDrivers();
        SetNextState(StatePtr(m_CrashOutroState));
        CompleteRace();
        return;
    }
    // The timer moves last, so the limit is checked against the time up to the previous step, and
    // the step that ends the race adds nothing.
    if (GetRaceTimer())
        GetRaceTimer()->Update(step);
}

void RoadRaceComponent::OnRaceEnded()
{
    RaceComponent::OnRaceEnded();
    for (const DriverPtr& driver : GetDrivers()) {
        if (!driver || !driver->GetPowerUpManager())
            continue;
        driver->GetPowerUpManager()->KeepGraphicAfterDeactivatedAllPowerUps();
        driver->GetPowerUpManager()->CancelAllPowerUps();
    }
    const boost::shared_ptr<car::RaycastDriver> local =
        boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    if (local && local->GetSoundComponent()) {
        if (local->IsCop())
            local->GetSoundComponent()->StopSirenSound();
        else
            local->GetSoundComponent()->StopOverdriveSound();
        local->GetSoundComponent()->StopEngineSound();
    }
    // With an outro waiting, the race moves into it and queues the result state behind it; with
    // none, the result state is queued first and entered directly.
    if (GetNextState()) {
        AdvanceState(false);
        SetNextState(StatePtr(m_ResultState));
    } else {
        SetNextState(StatePtr(m_ResultState));
        AdvanceState(false);
    }
}

void RoadRaceComponent::PostCompletionEvent(Rating::Rating rating)
{
    if (GetLocalDriver())
        GetLocalDriver()->PostEvent(WinRoadRaceEvent(rating));
}

void RoadRaceComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) {}

void RoadRaceComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) {}

namespace {

// Lower stands better: finished, then racing, then out of the race; then
// by place.
std::pair<int, int32_t> Standing(const RoadRaceComponent& race, const RoadRaceComponent::RacerInformation& racer)
{
    const boost::shared_ptr<EventResult> result = race.GetEventResult(racer.driver);
    // No result yet means still racing. The pair compares the group before the place, so a
    // finisher in place 3 stands ahead of a racer in place 0.
    const int group = !result ? 1 : result->GetResultType() == EventResultType::Completed ? 0 : 2;
    return std::make_pair(group, racer.ranking);
}

}  // namespace

// Reduces the race to two sides, the local racer as host and the best-standing other racer, and
// gives exactly one of them a completed result with gold when both exist.
multiplayer::HostResult RoadRaceComponent::GetAllResults()
{
    const RacerInformation* local = nullptr;
    const RacerInformation* other = nullptr;
    for (const RacerInformation& racer : m_Racers) {
        if (!racer.driver)
            continue;
        if (InternalIsLocal(racer))
            local = &racer;
        else if (!other || Standing(*this, racer) < Standing(*this, *other))
            other = &racer;
    }
    multiplayer::HostResult result;
    // With only one side present, that side takes the completed result and gold.
    if (!local || !other) {
        QX_LOG(g_EventWarn) << "road race: results of " << (local ? "no other racer" : "no local racer")
                            << "; the missing side is not completed\n";
        result.SetHostResultType(local ? EventResultType::Completed : EventResultType::NotCompleted);
        result.SetHostRating(local ? Rating::Gold : Rating::None);
        result.SetResultType(other ? EventResultType::Completed : EventResultType::NotCompleted);
        result.SetRating(other ? Rating::Gold : Rating::None);
        return result;
    }
    const std::pair<int, int32_t> hostStanding = Standing(*this, *local);
    const std::pair<int, int32_t> clientStanding = Standing(*this, *other);
    // The client must stand strictly better to win, so equal standings go to the host.
    const bool hostWins = !(clientStanding < hostStanding);
    const std::pair<int, int32_t>& loser = hostWins ? clientStanding : hostStanding;
    // A loser who did reach the finish still gets silver, although the result type below says not
    // completed.
    const int32_t loserRating = loser.first == 0 ? Rating::Silver : Rating::None;
    result.SetHostResultType(hostWins ? EventResultType::Completed : EventResultType::NotCompleted);
    result.SetHostRating(hostWins ? Rating::Gold : loserRating);
    result.SetResultType(hostWins ? EventResultType::NotCompleted : EventResultType::Completed);
    result.SetRating(hostWins ? loserRating : Rating::Gold);
    return result;
}

}  // namespace event
}  // namespace zarn
