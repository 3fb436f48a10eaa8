/*
 * Builds the fixed set of achievements for both careers and passes race events, steps and commits
 * on to those of the selected career. A race runs StartEvent, then UpdateEvent and OnEvent while
 * it lasts, then Commit, which keeps the progress, or Reset, which drops it. Loading, resetting
 * and the completeness check cover both careers instead. Everything outside the set is reached
 * through the context's callbacks, each tested before use because an empty std::function throws
 * when called.
 */
#include "zarn/gamedata/Achievements.h"

#include <algorithm>
#include <string>

#include "qx/serialization/Database.h"
#include "zarn/event/records/RaceCompletionEvent.h"
#include "zarn/gamedata/achievements/ActionAchievement.h"
#include "zarn/gamedata/achievements/EventTypeRatingAchievement.h"
#include "zarn/gamedata/achievements/FloatingPointAchievement.h"
#include "zarn/gamedata/achievements/StarAchievement.h"

namespace zarn {
namespace gamedata {

namespace {

using namespace achievements;
namespace Ids = AchievementID;

// Posted by the tutorial races just before their commit, whatever state the
// race is in by then.
const int kTutorialCompleted = 1090;

using InterceptorWon = event::RaceCompletionEvent<1085, &event::_WinInterceptorEventName>;
using SirenrunWon = event::RaceCompletionEvent<1085, &event::_WinSirenrunEventName>;
using RoadRaceWon = event::RaceCompletionEvent<1086, &event::_WinRoadRaceEventName>;
using EliminatorWon = event::RaceCompletionEvent<1087, &event::_WinEliminatorEventName>;
using CrackdownWon = event::RaceCompletionEvent<1088, &event::_WinCrackdownEventName>;
using CheckpointWon = event::RaceCompletionEvent<1089, &event::_WinCheckpointEventName>;

// Order in which paired achievements are created, and so their order in the list: cop first, then
// racer.
const CareerType::CareerType kBoth[] = {CareerType::Cop, CareerType::Racer};

// The shorter names the analytics labels use; every other achievement goes
// by its key.
const wchar_t* ShortName(const wchar_t* key)
{
    // Compared by content, since the key pointer may come from another literal with the same text.
    // EVENT_INTERCEPTOR gives INTER_SRN, while DRIFT is not listed and comes back unchanged.
    static const struct {
        const wchar_t* m_Key;
        const wchar_t* m_Short;
    } kShort[] = {
        {L"EVENT_INTERCEPTOR", L"INTER_SRN"},
        {L"EVENT_CRACKDOWN_ELIMINATOR", L"CRACK_ELIM"},
        {L"EVENT_APB_ROADRACE", L"APB_RACE"},
        {L"EVENT_TIMEATTACK_SPEEDTRAP", L"TIME_SPEED"},
    };
    if (!key)
        return L"";
    for (const auto& entry : kShort) {
        if (std::wstring(entry.m_Key) == key)
            return entry.m_Short;
    }
    return key;
}

}  // namespace

// Runs before SetContext, so nothing here may depend on the save or the selected career; committed
// state arrives later through Initialize. Each achievement is given this object as its owner, the
// one it reports new levels to. The order of creation is the order in which every later pass
// visits them.
Achievements::Achievements()
{

    struct Tier {
        Ids::AchievementID m_Id;
        const wchar_t* m_Key;
        int m_Rewards[3];
    };
    // One row per tier, with one reward for each of three levels. The row's index is also passed
    // to StarAchievement as its tier, so the rows must stay in tier order.
    const Tier kTiers[] = {
        {Ids::Tier1Rating, L"TIER1_RATING", {5000, 10000, 50000}},
        {Ids::Tier2Rating, L"TIER2_RATING", {10000, 20000, 75000}},
        {Ids::Tier3Rating, L"TIER3_RATING", {15000, 25000, 100000}},
        {Ids::Tier4Rating, L"TIER4_RATING", {20000, 30000, 275000}},
    };
    // Four tiers for two careers make eight objects. The two careers share id and key, so only id
    // and career together identify one.
    for (int tier = 0; tier < 4; ++tier) {
        for (CareerType::CareerType career : kBoth) {
            StarAchievement* stars = new StarAchievement(this, career, kTiers[tier].m_Id, kTiers[tier].m_Key, tier);
            const int* r = kTiers[tier].m_Rewards;
            stars->SetRewards({r[0], r[1], r[2]});
            AddAchievement(stars);
        }
    }

    for (CareerType::CareerType career : kBoth) {
        // The template argument 5 is the number of levels; the rewards and the requirements each
        // need that many entries, in rising order of level.
        auto* nitro = new NitrousAchievement<5>(this, career, Ids::Nitrous, L"NITROUS");
        nitro->SetRewards({1000, 2500, 5000, 10000, 20000});
        nitro->SetRequirements({100.0f, 250.0f, 500.0f, 1000.0f, 2000.0f});
        AddAchievement(nitro);
    }

    // Gadget hits: the same rewards and requirements throughout.
    auto gadget = [this](CountAchievement<5>* kind) {
        kind->SetRewards({1000, 2500, 5000, 10000, 50000});
        kind->SetRequirements({5, 10, 25, 50, 100});
        AddAchievement(kind);
    };
    // Both careers share an id but count different gadgets: the first template argument is 5 for
    // the cop and 1 for the racer. The next pair differs in the same way, with 4 and 0.
    gadget(new PowerupSuccessAchievement<5, 5>(this, CareerType::Cop, Ids::SpikeStripOilSlick, L"SPIKESTRIP_OILSLICK"));
    gadget(new PowerupSuccessAchievement<1, 5>(this, CareerType::Racer, Ids::SpikeStripOilSlick, L"SPIKESTRIP_OILSLICK"));
    gadget(new PowerupSuccessAchievement<4, 5>(this, CareerType::Cop, Ids::RoadblockOverdrive, L"ROADBLOCK_OVERDRIVE"));
    gadget(new PowerupSuccessAchievement<0, 5>(this, CareerType::Racer, Ids::RoadblockOverdrive, L"ROADBLOCK_OVERDRIVE"));
    gadget(new PowerupSuccessAchievement<6, 5>(this, CareerType::Cop, Ids::EmpJammer, L"EMP_JAMMER"));
    // The racer's half of this pair counts event 1074 instead of a gadget success, yet takes the
    // same rewards and requirements because it is a CountAchievement too.
    gadget(new ActionAchievement<1074, 5>(this, CareerType::Racer, Ids::EmpJammer, L"EMP_JAMMER"));

    // A generic lambda, because each rating achievement is a different template instance. Only
    // rewards are set here, three of them, and no requirements.
    auto rating = [this](auto* kind) {
        kind->SetRewards({1000, 2000, 3000});
        AddAchievement(kind);
    };
    // Interceptor and Sirenrun wins carry the same event id, 1085, and differ only in the event
    // name bound into the type. Using one type for both careers would tie a career to the other's
    // race.
    rating(new EventTypeRatingAchievement<InterceptorWon>(this, CareerType::Cop, Ids::EventInterceptor,
                                                          L"EVENT_INTERCEPTOR"));
    rating(new EventTypeRatingAchievement<SirenrunWon>(this, CareerType::Racer, Ids::EventInterceptor,
                                                       L"EVENT_INTERCEPTOR"));
    for (CareerType::CareerType career : kBoth)
        rating(new EventTypeRatingAchievement<RoadRaceWon>(this, career, Ids::EventApbRoadRace, L"EVENT_APB_ROADRACE"));
    rating(new EventTypeRatingAchievement<CrackdownWon>(this, CareerType::Cop, Ids::EventCrackdownEliminator,
                                                        L"EVENT_CRACKDOWN_ELIMINATOR"));
    rating(new EventTypeRatingAchievement<EliminatorWon>(this, CareerType::Racer, Ids::EventCrackdownEliminator,
                                                         L"EVENT_CRACKDOWN_ELIMINATOR"));
    for (CareerType::CareerType career : kBoth)
        rating(new EventTypeRatingAchievement<CheckpointWon>(this, career, Ids::EventTimeAttackSpeedTrap,
                                                             L"EVENT_TIMEATTACK_SPEEDTRAP"));

    // Drift thresholds are floating point, so they are set directly; the helpers around this block
    // take int lists.
    for (CareerType::CareerType career : kBoth) {
        auto* drift = new DriftAchievement<5>(this, career, Ids::Drift, L"DRIFT");
        drift->SetRewards({5000, 10000, 25000, 50000, 100000});
        drift->SetRequirements({25.0f, 50.0f, 100.0f, 250.0f, 500.0f});
        AddAchievement(drift);
    }

    // Shared setup for five-level counters whose rewards and requirements differ from kind to
    // kind. Both lists must have five entries to match CountAchievement<5>.
    auto count = [this](CountAchievement<5>* kind, std::initializer_list<int> rewards,
                        std::initializer_list<int> requirements) {
        kind->SetRewards(rewards);
        kind->SetRequirements(requirements);
        AddAchievement(kind);
    };
    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1068, 5>(this, career, Ids::NearMiss, L"NEARMISS"), {1000, 2500, 5000, 10000, 20000},
              {10, 25, 50, 100, 200});
    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1069, 5>(this, career, Ids::Nudge, L"NUDGE"), {1000, 2500, 5000, 10000, 50000},
              {25, 50, 100, 200, 500});
    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1071, 5>(this, career, Ids::Handbrake, L"HANDBRAKE"),
              {1000, 2500, 5000, 10000, 50000}, {1, 5, 10, 15, 20});

    // A single level reached by one completion event. It is the event OnEvent lets through outside
    // the in-race state, so the constant must stay the same in both places. The racer's
    // achievement under this id is a different one with five levels, so a maximum level read for
    // the id depends on the career.
    auto* tutorial = new ActionAchievement<kTutorialCompleted, 1>(this, CareerType::Cop, Ids::TutorialLawbreaker,
                                                                  L"TUTORIAL");
    tutorial->SetRewards({5000});
    tutorial->SetRequirements({1});
    AddAchievement(tutorial);
    count(new ActionAchievement<1082, 5>(this, CareerType::Racer, Ids::TutorialLawbreaker, L"LAWBREAKER"),
          {1000, 2500, 5000, 10000, 50000}, {1, 10, 25, 50, 100});

    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1070, 5>(this, career, Ids::CleanDriving, L"CLEANDRIVING"),
              {5000, 10000, 25000, 50000, 100000}, {50, 150, 250, 500, 1000});

    for (CareerType::CareerType career : kBoth) {
        auto* distance = new DistanceAchievement<5>(this, career, Ids::Distance, L"DISTANCE");
        distance->SetRewards({1000, 2500, 5000, 10000, 50000});
        distance->SetRequirements({25000.0, 50000.0, 100000.0, 250000.0, 500000.0});
        AddAchievement(distance);
    }
    for (CareerType::CareerType career : kBoth) {
        auto* speed = new TopSpeedAchievement<5>(this, career, Ids::Speed, L"SPEED");
        speed->SetRewards({1000, 2500, 5000, 10000, 20000});
        speed->SetRequirements({288.0f, 320.0f, 360.0f, 400.0f, 440.0f});
        AddAchievement(speed);
    }
    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1091, 5>(this, career, Ids::MultiplayerPlayed, L"MULTIPLAYER_PLAYED"),
              {1000, 2500, 5000, 7500, 10000}, {10, 25, 50, 75, 100});
    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1072, 5>(this, career, Ids::Collidables, L"COLLIDABLES"),
              {1000, 2500, 5000, 7500, 10000}, {10, 25, 50, 75, 100});
    for (CareerType::CareerType career : kBoth)
        count(new ActionAchievement<1092, 5>(this, career, Ids::MultiplayerWon, L"MULTIPLAYER_WON"),
              {1000, 2500, 5000, 7500, 10000}, {10, 25, 50, 75, 100});
    // The first four requirements are 100 times their rewards, such as 300000 for 3000; the last
    // is 60 times, 6000000 for 100000.
    for (CareerType::CareerType career : kBoth) {
        auto* bounty = new BountyAchievement<5>(this, career, Ids::Bounty, L"BOUNTY");
        bounty->SetRewards({3000, 8000, 15000, 25000, 100000});
        bounty->SetRequirements({300000, 800000, 1500000, 2500000, 6000000});
        AddAchievement(bounty);
    }
}

Achievements::~Achievements() {}

void Achievements::AddAchievement(AchievementLogic* achievement)
{
    // The pointer is wrapped before the list grows, so a failed allocation there still frees the
    // achievement. The caller must not delete it or hand it to another owner.
    m_Achievements.push_back(boost::shared_ptr<AchievementLogic>(achievement));
}

void Achievements::Initialize()
{
    // Without a save database the achievements are not initialized at all, and a later call can
    // still bind them.
    qx::serialization::Database* database = m_Context.m_SaveDatabase ? m_Context.m_SaveDatabase() : nullptr;
    if (!database)
        return;
    qx::serialization::Object root = database->GetRoot();
    qx::serialization::Object all = root.Get<qx::serialization::Object>(qx::String(L"Achievements"));
    // The two career objects are created only together with their parent; an existing Achievements
    // object is passed on as it is.
    if (all.IsNull()) {
        all = database->CreateObject();
        root.Set(qx::String(L"Achievements"), all);
        all.Set(qx::String(L"Cop"), database->CreateObject());
        all.Set(qx::String(L"Racer"), database->CreateObject());
    }
    // Both careers are loaded whichever is selected, since the level getters and the completeness
    // check can ask for either.
    for (std::size_t i = 0; i < m_Achievements.size(); ++i)
        m_Achievements[i]->Initialize(all);
}

void Achievements::Erase()
{
    qx::serialization::Database* database = m_Context.m_SaveDatabase ? m_Context.m_SaveDatabase() : nullptr;
    if (!database)
        return;
    qx::serialization::Object root = database->GetRoot();
    // Only the save entry is removed. The achievement objects are not touched here, so Initialize
    // has to follow for them to read the emptied state.
    if (!root.Get<qx::serialization::Object>(qx::String(L"Achievements")).IsNull())
        root.Unset(qx::String(L"Achievements"));
}

CareerType::CareerType Achievements::InternalSelectedCareer() const
{
    return m_Context.m_SelectedCareer ? m_Context.m_SelectedCareer() : CareerType::Cop;
}

template <typename Operation>
void Achievements::InternalForSelected(Operation operation)
{
    // Read once for the whole pass, so a career change made by an operation cannot split the pass
    // between two careers.
    const CareerType::CareerType career = InternalSelectedCareer();
    // The size is read again after every call: an operation may report back
    // into the set.
    for (std::size_t i = 0; i < m_Achievements.size(); ++i) {
        // Indexing also stays valid if an operation makes the list grow, where an iterator could
        // be invalidated.
        if (m_Achievements[i]->GetCareer() == career)
            operation(*m_Achievements[i]);
    }
}

void Achievements::StartEvent(event::EventLoaderTask& task)
{
    // The listener is registered before the achievements are prepared, and this object is the one
    // listener: driver events reach the achievements through OnEvent.
    if (m_Context.m_ListenToPlayer)
        m_Context.m_ListenToPlayer(task, *this);
    InternalForSelected([&task](AchievementLogic& achievement) { achievement.StartEvent(task); });
}

void Achievements::UpdateEvent(const qx::Timestep& step)
{
    InternalForSelected([&step](AchievementLogic& achievement) { achievement.UpdateEvent(step); });
}

bool Achievements::OnEvent(const qx::Event& event)
{
    // With no in-race callback installed this is false, so only the tutorial's completion gets
    // through. That event is exempt because the race may already have left its in-race state when
    // it is posted.
    const bool inRace = m_Context.m_IsInRaceState && m_Context.m_IsInRaceState();
    if (!inRace && event.GetEventId() != kTutorialCompleted)
        return false;
    // The pass does not stop at the first achievement that consumes the event: several may count
    // the same one, and the result is true if at least one did.
    bool consumed = false;
    InternalForSelected([&event, &consumed](AchievementLogic& achievement) {
        if (achievement.OnEvent(event))
            consumed = true;
    });
    return consumed;
}

void Achievements::Commit()
{
    // Achievements commit first, so the progression manager evaluates the new levels. Those that
    // gain a level call AchievementReached during this pass.
    InternalForSelected([](AchievementLogic& achievement) { achievement.Commit(); });
    if (m_Context.m_UpdateProgression)
        m_Context.m_UpdateProgression();
}

void Achievements::Reset()
{
    // Unlike Commit this ignores the selected career, so no uncommitted progress stays behind in
    // the other one.
    for (std::size_t i = 0; i < m_Achievements.size(); ++i)
        m_Achievements[i]->Reset();
}

void Achievements::UpdateProgression()
{
    InternalForSelected([](AchievementLogic& achievement) { achievement.UpdateProgression(); });
}

void Achievements::AchievementReached(AchievementLogic& achievement)
{
    // Both lists hold ids without a career, so the cop and racer versions of an achievement count
    // as one entry.
    const AchievementID::AchievementID id = achievement.GetIdentifier();
    if (std::find(m_RaceAchievements.begin(), m_RaceAchievements.end(), id) == m_RaceAchievements.end())
        m_RaceAchievements.push_back(id);
    // This test comes after the race list is filled: an id reached again in a later race must be
    // marked as new again, though analytics has already heard of it.
    if (std::find(m_ReportedAchievements.begin(), m_ReportedAchievements.end(), id) != m_ReportedAchievements.end())
        return;
    // Recorded even when no analytics callback is installed, so installing one later does not
    // bring a label for this id.
    m_ReportedAchievements.push_back(id);
    if (!m_Context.m_LogAnalytics)
        return;
    // Builds the label from level and name: level 3 of EVENT_INTERCEPTOR becomes Lv3 INTER_SRN.
    const std::wstring level = std::to_wstring(achievement.GetLevel());
    qx::String label(L"Lv");
    label.append(level.begin(), level.end());
    label += L" ";
    label += ShortName(achievement.GetKey());
    m_Context.m_LogAnalytics(label);
}

int Achievements::CheckAllAchievementsComplete()
{
    // Starts with both career bits set and clears a career's bit at its first achievement below
    // the top. If one racer achievement stands at 4 of 5 and every cop one is at its maximum, only
    // the Cop bit is left. An empty set would report both careers complete.
    int mask = CareerType::Cop | CareerType::Racer;
    for (std::size_t i = 0; i < m_Achievements.size(); ++i) {
        AchievementLogic& achievement = *m_Achievements[i];
        if (achievement.GetLevel() < achievement.GetMaxLevel())
            mask &= ~static_cast<int>(achievement.GetCareer());
    }
    return mask;
}

AchievementLogic* Achievements::InternalFind(AchievementID::AchievementID id, CareerType::CareerType career)
{
    // A linear search that must match both id and career, as the id alone usually fits two
    // objects. The returned pointer is still owned by the set.
    for (std::size_t i = 0; i < m_Achievements.size(); ++i) {
        if (m_Achievements[i]->GetIdentifier() == id && m_Achievements[i]->GetCareer() == career)
            return m_Achievements[i].get();
    }
    return nullptr;
}

// An id or career the set does not hold reads as a locked achievement.
int Achievements::GetAchievementLevel(AchievementID::AchievementID id, CareerType::CareerType career)
{
    AchievementLogic* achievement = InternalFind(id, career);
    return achievement ? achievement->GetLevel() : 0;
}

int Achievements::GetMaxAchievementLevel(AchievementID::AchievementID id, CareerType::CareerType career)
{
    AchievementLogic* achievement = InternalFind(id, career);
    return achievement ? achievement->GetMaxLevel() : 0;
}

float Achievements::GetAchievementRequirement(AchievementID::AchievementID id, int level,
                                              CareerType::CareerType career)
{
    AchievementLogic* achievement = InternalFind(id, career);
    // The 0 for an unknown achievement looks like a requirement of nothing, so callers that need
    // to tell them apart can check that the maximum level is above 0.
    return achievement ? static_cast<float>(achievement->GetRequirements(level)) : 0.0f;
}

void Achievements::IncrementAllAchievementLevels()
{
    // Grants the level directly, without calling Commit or the context's progression callback from
    // here.
    for (std::size_t i = 0; i < m_Achievements.size(); ++i)
        m_Achievements[i]->GrantLevel();
}

}  // namespace gamedata
}  // namespace zarn
