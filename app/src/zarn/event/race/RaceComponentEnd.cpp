// The end of a race: the race-end check, the completion, and the award of
// rating, event reward, bounty, bonuses and career points, with the save
// and the two-player hand-over that follow.

#include <cstdint>
#include <limits>

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceEndEvents.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/simulation/RaceOutcomeEvents.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/save/SaveGame.h"

namespace zarn {
namespace event {

namespace {

using gamedata::CareerType::CareerType;

// The race-end sums are made in 64 bits and narrowed here, so a sum of 2147483648 becomes
// 2147483647 instead of wrapping to a negative number.
int32_t ClampToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Career points are kept unsigned: a sum below 0 (content with a negative
// reward) leaves none, one past the top stays at the top.
uint32_t ClampToPoints(int64_t value)
{
    if (value < 0)
        return 0;
    if (value > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

// Relies on the ratings being numbered without gaps, with Gold lowest and None highest.
// OnRaceEnded relies on the same order when it compares two ratings with "less than".
bool IsRating(int32_t value)
{
    return value >= Rating::Gold && value <= Rating::None;
}

// A rating that is not one of the four (a mode's bug, a damaged save) would
// be recorded as progress; it counts as no rating.
Rating::Rating SanitisedRating(int32_t value, const char* from)
{
    if (IsRating(value))
        return static_cast<Rating::Rating>(value);
    QX_LOG(g_EventWarn) << "race end: rating " << value << " from " << from << " is out of range, read as none\n";
    return Rating::None;
}

// The local driver's rating, or none (with a log line) when the mode left
// no result or an unrated one.
Rating::Rating LocalRating(const boost::shared_ptr<EventResult>& result)
{
    // Casting a null result gives null, so the test below catches a missing result as well as one
    // of another type; only the log line tells them apart.
    const RatedEventResult* rated = dynamic_cast<const RatedEventResult*>(result.get());
    if (!rated) {
        QX_LOG(g_EventWarn) << "race end: the local driver has " << (result ? "an unrated result" : "no result")
                            << ", read as rating none\n";
        return Rating::None;
    }
    return SanitisedRating(rated->GetRating(), "the local result");
}

bool IsWon(const boost::shared_ptr<EventResult>& result)
{
    // A driver without a result counts as not having won, so callers needn't test for null first.
    return result && result->IsCompleted();
}

// A repeat of a rating pays a share of its reward: three quarters for gold,
// half for silver and bronze (rounded toward zero).
int32_t EventReward(Rating::Rating rating, bool improved, const description::RaceDescriptionComponent& race)
{
    switch (rating) {
    case Rating::Gold:
        // The product is made in 64 bits because three times a reward above 715827882 no longer
        // fits in 32. Multiplying before dividing also keeps the remainder: a repeat of a 1003
        // reward pays 3009 / 4 = 752, where dividing first would pay 750.
        return improved ? race.GetGoldReward()
                        : static_cast<int32_t>(static_cast<int64_t>(race.GetGoldReward()) * 3 / 4);
    case Rating::Silver:
        return improved ? race.GetSilverReward() : race.GetSilverReward() / 2;
    case Rating::Bronze:
        return improved ? race.GetBronzeReward() : race.GetBronzeReward() / 2;
    case Rating::None:
        break;
    }
    return 0;
}

// Pays the full amount for the rating each time, with no reduced share for a repeat as in
// EventReward, since a quick race's rating isn't recorded in OnRaceEnded.
int32_t QuickRaceBonus(Rating::Rating rating)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    switch (rating) {
    case Rating::Gold:
        return tweaks.m_QuickRaceWinBounty1st;
    case Rating::Silver:
        return tweaks.m_QuickRaceWinBounty2nd;
    case Rating::Bronze:
        return tweaks.m_QuickRaceWinBounty3rd;
    case Rating::None:
        break;
    }
    return 0;
}

// The event is the last of its tier, and the tier the last of its career.
bool IsLastEventOfCareer(const description::RaceDescriptionComponent& race)
{
    // Judged by position in the content lists alone: the ratings of the other events play no part.
    // A missing tier or career, or an empty list, answers false, and the empty tests must come
    // before back(), which is undefined on an empty list.
    const qx::componentsold::component_ptr<gamedata::TierDescriptionComponent>& tier = race.GetTierDescription();
    if (!tier || tier->m_EventIDs.empty() || tier->m_EventIDs.back() != race.GetEventID())
        return false;
    const qx::componentsold::component_ptr<gamedata::CareerDescriptionComponent>& career = tier->m_Career;
    return career && !career->m_TierIDs.empty() && career->m_TierIDs.back() == tier->m_TierID;
}

void PostToCarEvents(const car::Driver& driver, const qx::Event& event)
{
    const boost::shared_ptr<qx::componentsold::Actor>& car = driver.GetActor();
    if (!car)
        return;
    // The event goes to the car actor's own events component; a car without an actor or without
    // that component hears nothing, and the race end carries on.
    const qx::componentsold::component_ptr<general::components::EventsComponent> events =
        qx::componentsold::component_ptr_cast<general::components::EventsComponent>(
            car->GetComponent(general::components::EventsComponent::Type()));
    if (events)
        events->OnEvent(event);
}

// An empty source and a source that returns null look the same to callers: there is no host.
IRaceHost* EndHostOf(const RaceHostSource& host)
{
    return host ? host() : nullptr;
}

// The plain pointer is taken out of the host's shared pointer and holds no share itself, so it is
// meant for use at once, as the services below do.
gamedata::ProgressionManager* HostProgression(const RaceHostSource& host)
{
    IRaceHost* race = EndHostOf(host);
    return race ? race->GetProgressionManager().get() : nullptr;
}

gamedata::Achievements* HostAchievements(const RaceHostSource& host)
{
    IRaceHost* race = EndHostOf(host);
    return race ? race->GetAchievements().get() : nullptr;
}

int32_t EndHostDriverActions(const RaceHostSource& host)
{
    IRaceHost* application = EndHostOf(host);
    const boost::shared_ptr<IRaceView> race =
        application ? application->GetRaceView() : boost::shared_ptr<IRaceView>();
    // Null when any link is missing (host, race view, actions) or when the actions object is of
    // another type; the bounty is then 0.
    driveractions::DriverActionManager* actions =
        race ? dynamic_cast<driveractions::DriverActionManager*>(race->GetDriverActions().get()) : nullptr;
    if (!actions)
        return 0;
    // The actions are told of the end before the total is read. The other way round, bounty added
    // in answer to the end would be missing from the returned total.
    actions->OnRaceEnded();
    return actions->GetBountyTotal();
}

}  // namespace

// Builds the services that OnRaceEnded and OnMultiplayerInRaceEnded work through. Each function
// holds its own copy of the host source and asks it again at every call, so no host pointer is
// kept from the time of building. Without a host the questions answer Cop, 0 points, no rating or
// false, and the commands do nothing.
RaceEndServices RaceComponent::GetApplicationRaceEndServices(const RaceHostSource& host)
{
    RaceEndServices services;
    services.m_GetSelectedCareer = [host]() {
        gamedata::ProgressionManager* progression = HostProgression(host);
        return progression ? progression->GetSelectedCareer() : gamedata::CareerType::Cop;
    };
    services.m_GetCareerPoints = [host](CareerType career) {
        gamedata::ProgressionManager* progression = HostProgression(host);
        return progression ? progression->GetCareerPoints(career) : 0u;
    };
    services.m_SetCareerPoints = [host](uint32_t points, CareerType career) {
        if (gamedata::ProgressionManager* progression = HostProgression(host))
            progression->SetCareerPoints(points, career);
    };
    services.m_GetEventRating = [host](const qx::String& id) {
        gamedata::ProgressionManager* progression = HostProgression(host);
        return progression ? progression->GetEventRating(id) : Rating::None;
    };
    services.m_SetEventRating = [host](const qx::String& id, Rating::Rating rating) {
        if (gamedata::ProgressionManager* progression = HostProgression(host))
            progression->SetEventRating(id, rating);
    };
    services.m_IsCareerComplete = [host](CareerType career, Rating::Rating rating) {
        gamedata::ProgressionManager* progression = HostProgression(host);
        return progression && progression->IsCareerComplete(career, rating);
    };
    services.m_UpdateProgression = [host]() {
        if (gamedata::ProgressionManager* progression = HostProgression(host))
            progression->UpdateProgression();
    };
    services.m_UpdateAchievements = [host]() {
        if (gamedata::Achievements* achievements = HostAchievements(host))
            achievements->UpdateProgression();
    };
    services.m_CommitAchievements = [host]() {
        if (gamedata::Achievements* achievements = HostAchievements(host))
            achievements->Commit();
    };
    // Not a plain query: calling it tells the driver actions that the race has ended, so it
    // belongs once in the race end.
    services.m_EndDriverActions = [host]() { return EndHostDriverActions(host); };
    services.m_Save = [host]() {
        IRaceHost* race = EndHostOf(host);
        if (race && race->GetSaveGame())
            race->GetSaveGame()->Save(qx::String(save::SaveGame::s_FilepathBin));
    };
    services.m_HasMultiplayerSession = [host]() {
        IRaceHost* race = EndHostOf(host);
        return race && race->HasTwoPlayerSession();
    };
    services.m_SendResult = [host](const multiplayer::HostResult& result) {
        if (IRaceHost* race = EndHostOf(host))
            race->SendTwoPlayerResult(result);
    };
    services.m_SetMultiplayerState = [host](int state) {
        if (IRaceHost* race = EndHostOf(host))
            race->SetTwoPlayerState(state);
    };
    return services;
}

// The host decides by the mode's own rule. A device that isn't the host decides nothing itself:
// its race ends once the local driver has a result, which is what ApplyResults stores. Calling
// this again after the end does no harm, because CompleteRace returns early.
void RaceComponent::CheckRaceEndConditions()
{
    bool ended = false;
    if (IsHost())
        ended = OnCheckRaceEndConditions();
    else
        ended = static_cast<bool>(GetEventResult(m_LocalDriver));
    if (ended)
        CompleteRace();
}

void RaceComponent::CompleteRace()
{
    // Several modes can reach this twice in one step; the race pays and
    // saves once.
    if (m_RaceEnded) {
        QX_LOG(state::trace) << "CompleteRace: the race has already ended\n";
        return;
    }
    // Set before anything is told, so that a receiver of the win event that
    // ends the race again finds it ended.
    m_RaceEnded = true;
    m_RaceComplete = true;
    // Posted before OnRaceEnded totals the bounty, so anything a receiver of the win event adds to
    // it is still counted.
    if (m_LocalDriver && IsWon(GetEventResult(m_LocalDriver)))
        PostToCarEvents(*m_LocalDriver, WinEvent());
    OnRaceEnded();
    // Comes after OnRaceEnded, so the awards are made and the save requested before the session
    // moves to its post-race state.
    if (IsMultiplayer())
        OnMultiplayerInRaceEnded();
}

// Works in a fixed order: mute the car, find the reward for the kind of race, close the driver
// actions for the bounty, add the sum to the career points, run the unlocks, split the final gain
// into its parts, save. Any service may be unset; its step is then skipped or takes a neutral
// value. CompleteRace's guard keeps it to one run per race, which matters because a second run
// would add the points again.
void RaceComponent::OnRaceEnded()
{
    const RaceEndServices& services = m_EndServices;
    const boost::shared_ptr<EventResult> result = GetEventResult(m_LocalDriver);

    // The player's result as the results screen will show it, for whoever
    // follows the game by its log.
    if (m_LocalDriver) {
        // GetRanking counts from 0, so the leader is logged as position 1.
        QX_LOG(g_EventInfo) << "race result: " << (m_RaceDescription ? m_RaceDescription->GetEventID() : qx::String())
                            << ": the player " << (result && result->IsCompleted() ? "completed" : "did not complete")
                            << " the race in position " << GetRanking(m_LocalDriver) + 1 << " of "
                            << static_cast<int32_t>(GetDrivers().size()) << ", time " << GetRacePlayingTime()
                            << " s\n";
    }

    if (car::RaycastDriver* local = dynamic_cast<car::RaycastDriver*>(m_LocalDriver.get())) {
        if (local->GetSoundComponent()) {
            local->GetSoundComponent()->SetMuted(true);
            local->GetSoundComponent()->PurgeVOQueue();
        }
    }

    // All three are cleared first because the branches below fill at most one of them, and the
    // sums further down read all three.
    m_EventReward = 0;
    m_MultiplayerWinBonus = 0;
    m_QuickRaceRatingBonus = 0;

    // The order of the tests decides what is paid: a two-player race gets the win bonus even if it
    // also counts as a quick race, and only a race that is neither, and has no tutorial state,
    // records a rating and earns an event reward.
    if (IsMultiplayer()) {
        if (m_LocalDriver) {
            m_LocalDriver->PostEvent(MultiplayerRaceEndedEvent());
            if (IsWon(result)) {
                m_LocalDriver->PostEvent(MultiplayerRaceWonEvent());
                m_MultiplayerWinBonus = debug::Tweaks::GetInstance()->m_MultiplayerWinBounty;
            }
        }
    } else if (IsQuickRace()) {
        if (IsWon(result))
            m_QuickRaceRatingBonus = QuickRaceBonus(LocalRating(result));
    } else if (!HasTutorialState()) {
        if (!m_RaceDescription) {
            QX_LOG(g_EventWarn) << "race end: no race description, no rating awarded\n";
        } else {
            const Rating::Rating rating = LocalRating(result);
            const qx::String& eventID = m_RaceDescription->GetEventID();
            // Must be read before the new rating is stored below. Read afterwards it could already
            // be the new one, and a first gold would be paid as a repeat.
            const Rating::Rating previous =
                services.m_GetEventRating ? SanitisedRating(services.m_GetEventRating(eventID), "the progression")
                                          : Rating::None;
            if (services.m_SetEventRating)
                services.m_SetEventRating(eventID, rating);
            PostCompletionEvent(rating);
            // A lower value is the better rating, so silver after bronze improves, while silver
            // after silver or after gold does not and pays the reduced share. A rating of none
            // never improves.
            const bool improved = rating < previous;
            m_EventReward = EventReward(rating, improved, *m_RaceDescription);
            // Asked after the new rating has been stored, so that this event can count towards the
            // complete careers. The test on the previous rating limits the flag to a race that
            // turned its event gold, so repeating a gold event doesn't raise it again.
            if (rating == Rating::Gold && previous != Rating::Gold && services.m_IsCareerComplete &&
                services.m_IsCareerComplete(gamedata::CareerType::Cop, Rating::Gold) &&
                services.m_IsCareerComplete(gamedata::CareerType::Racer, Rating::Gold))
                m_AllGold = true;
            // True just for the first rating earned on that event: a later step from bronze to
            // gold has a previous rating and doesn't complete the career a second time.
            if (previous == Rating::None && improved && IsLastEventOfCareer(*m_RaceDescription))
                m_CareerCompleted = true;
        }
    }

    // Runs in every kind of race, tutorials included, and after the events posted above, so their
    // effect on the bounty is in the total.
    m_Bounty = services.m_EndDriverActions ? services.m_EndDriverActions() : 0;

    // Summed in 64 bits and kept unclamped for the career points below. A reward of 2000000000
    // with a bounty of 500000000 already passes the 32-bit range.
    const int64_t provisional = static_cast<int64_t>(m_EventReward) + m_Bounty + m_QuickRaceRatingBonus +
                                m_MultiplayerWinBonus;
    // A first figure without unlock payments, there for anything that reads the gain while the
    // progression runs; it is replaced once the points have settled.
    m_CareerPointsGained = ClampToInt32(provisional);

    // A two-player race pays into the career of the side the player drove, the others into the
    // selected career. Cop stands when there is no service to ask.
    CareerType career = gamedata::CareerType::Cop;
    if (IsMultiplayer())
        career = IsLocalDriverCop() ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    else if (services.m_GetSelectedCareer)
        career = services.m_GetSelectedCareer();

    // Reads the points anew at each call, which the loop below needs in order to notice a change;
    // the career stays the one chosen above.
    const auto careerPoints = [&services, career]() {
        return services.m_GetCareerPoints ? services.m_GetCareerPoints(career) : 0u;
    };
    // The clamp applies to the new total, not to the gain: 1000 points and a gain of 250 give
    // 1250, while 50 points and a gain of -200 give 0.
    if (services.m_SetCareerPoints)
        services.m_SetCareerPoints(ClampToPoints(static_cast<int64_t>(careerPoints()) + provisional), career);

    // Unlocks and achievements may pay points, which may unlock more; each
    // pass runs the pair twice, and the passes stop once one adds nothing.
    uint32_t before = careerPoints();
    bool settled = false;
    // With 1250 points before, a first pass that pays 100 ends at 1350 and isn't settled; a second
    // that pays nothing ends at 1350 again and stops the loop. The limit on passes keeps content
    // that pays without end from holding up the race end.
    for (int pass = 0; pass < kMaxProgressionPasses && !settled; ++pass) {
        for (int twice = 0; twice < 2; ++twice) {
            if (services.m_UpdateProgression)
                services.m_UpdateProgression();
            if (services.m_UpdateAchievements)
                services.m_UpdateAchievements();
            if (services.m_CommitAchievements)
                services.m_CommitAchievements();
        }
        const uint32_t after = careerPoints();
        // Tests for equality, so points that went down count as a change too. Without a service
        // for the points both readings are 0 and one pass is enough.
        settled = after == before;
        before = after;
    }
    if (!settled)
        QX_LOG(g_EventWarn) << "race end: the career points still changed after " << kMaxProgressionPasses
                            << " progression passes; stopped at " << before << "\n";

    // Measured against the points at the start, so it includes what unlocks and achievements paid.
    // Starting from 1000 with a reward of 400, a bounty of 50 and unlocks worth 100, the end is
    // 1550 and the gain 550.
    m_CareerPointsGained = ClampToInt32(static_cast<int64_t>(before) - m_CareerPointsAtStart);
    // Whatever the named parts don't explain, 550 - 400 - 50 = 100 in that example. It needs the
    // final gain from the line above, and it turns negative when the clamp on the total held
    // points back.
    m_OtherCareerPoints = ClampToInt32(static_cast<int64_t>(m_CareerPointsGained) - m_MultiplayerWinBonus -
                                       m_QuickRaceRatingBonus - m_EventReward - m_Bounty);

    // Last, so that the rating, the points and the unlocks of this race are all in place when the
    // game is saved.
    if (services.m_Save)
        services.m_Save();
}

void RaceComponent::OnMultiplayerInRaceEnded()
{
    const RaceEndServices& services = m_EndServices;
    // A two-player race whose session has already gone has nobody to tell, so neither the result
    // nor the state is sent on.
    if (!services.m_HasMultiplayerSession || !services.m_HasMultiplayerSession())
        return;
    // Just the host sends, as the other device takes its result from it in ApplyResults. The
    // result goes out before the session's state changes.
    if (IsHost() && services.m_SendResult)
        services.m_SendResult(GetAllResults());
    if (services.m_SetMultiplayerState)
        services.m_SetMultiplayerState(kMultiplayerPostRaceState);
}

multiplayer::HostResult RaceComponent::GetAllResults()
{
    return multiplayer::HostResult();
}

// Turns the host's record into the local driver's result and stores it. It doesn't end the race
// itself: the next CheckRaceEndConditions finds the result and does that.
void RaceComponent::ApplyResults(const multiplayer::HostResult& result)
{
    // The host judges the race by its own rule, so a record arriving there must not overwrite its
    // result.
    if (IsHost())
        return;
    QX_FAIL_COND(!m_LocalDriver, g_EventWarn, "the host's result has no local driver to go to");
    // The record comes from the other device: only the four ratings and
    // "won" or "not won" are taken from it.
    EventResultType::EventResultType type = EventResultType::Completed;
    // Any type other than Completed becomes NotCompleted, and only a value that is neither of the
    // two is logged.
    if (result.GetResultType() != EventResultType::Completed) {
        if (result.GetResultType() != EventResultType::NotCompleted)
            QX_LOG(g_EventWarn) << "ApplyResults: result type " << result.GetResultType() << " read as "
                                << EventResultType::NotCompleted << "\n";
        type = EventResultType::NotCompleted;
    }
    Rating::Rating rating = Rating::None;
    if (IsRating(result.GetRating())) {
        rating = static_cast<Rating::Rating>(result.GetRating());
    } else {
        // Moves the value to the nearer end of the range: below Gold gives Gold, above None gives
        // None. This differs from SanitisedRating, which reads both as None. The win bonus in
        // OnRaceEnded goes by the result type and not by this rating.
        rating = result.GetRating() < Rating::Gold ? Rating::Gold : Rating::None;
        QX_LOG(g_EventWarn) << "ApplyResults: rating " << result.GetRating() << " clamped to " << rating << "\n";
    }
    SetEventResult(m_LocalDriver, boost::make_shared<RatedEventResult>(type, rating));
}

}  // namespace event
}  // namespace zarn
