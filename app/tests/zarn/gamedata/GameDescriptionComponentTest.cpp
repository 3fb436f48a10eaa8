/*
 * Loads game descriptions from prefab files that the fixture writes, and checks the tree of
 * careers, ranks, tiers, races and cars built from them. A test first adds career files, then a
 * game file naming the cop and racer careers, and then calls LoadGame, which pulls in the
 * children. The lookups on the game object are then compared by ID. Later tests feed missing,
 * wrong, self-listing and cut-off files and expect the bad parts to be left out while the rest
 * stays usable.
 */
#include "zarn/gamedata/GameDescriptionComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContentFixture.h"
#include "support/Captured.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace zarn {
namespace gamedata {
namespace {

using event::description::RaceDescriptionComponent;

// Turns a list of description pointers into plain texts, so that a failed comparison prints
// readable names. The id callable picks the field to show. An empty pointer becomes "(null)" and
// is not dereferenced, so a gap in a list appears as a difference.
template <class List, class Id>
std::vector<std::string> Ids(const List& list, Id id)
{
    std::vector<std::string> ids;
    for (const auto& item : list)
        ids.push_back(item ? N(id(*item)) : "(null)");
    return ids;
}

std::vector<std::string> RankIds(const GameDescriptionComponent::RankList& ranks)
{
    return Ids(ranks, [](const RankDescriptionComponent& r) { return r.m_RankID; });
}

std::vector<std::string> RaceIds(const GameDescriptionComponent::RaceList& races)
{
    return Ids(races, [](const RaceDescriptionComponent& r) { return r.GetEventID(); });
}

std::vector<std::string> CarIds(const GameDescriptionComponent::CarList& cars)
{
    return Ids(cars, [](const car::CarDescriptionComponent& c) { return c.m_ID; });
}

using GameDescriptionTest = ContentFixture;

TEST_F(GameDescriptionTest, CareersLoadTheirChildrenInListOrderAndMarkEachWithItsSide)
{
    AddStandardGame();
    GameDescriptionComponent* game = LoadGame();
    ASSERT_NE(game, nullptr);
    // Plain pointers taken from the game's own pointers; they are used while the game stays
    // loaded.
    const CareerDescriptionComponent* cop = game->GetCareerDescription(CareerType::Cop).get();
    const CareerDescriptionComponent* racer = game->GetCareerDescription(CareerType::Racer).get();
    ASSERT_NE(cop, nullptr);
    ASSERT_NE(racer, nullptr);

    EXPECT_EQ(N(cop->m_CareerID), "cop");
    EXPECT_TRUE(cop->m_IsCopCareer);
    EXPECT_EQ(cop->m_GameDescription.get(), game);
    EXPECT_EQ(N(racer->m_CareerID), "racer");
    EXPECT_FALSE(racer->m_IsCopCareer);

    // The three lists of each kind stay parallel.
    ASSERT_EQ(cop->m_RankDescriptions.size(), 3u);
    ASSERT_EQ(cop->m_RankActors.size(), 3u);
    ASSERT_EQ(cop->m_RankIDs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cop->m_RankDescriptions[i]->m_RankID, cop->m_RankIDs[i]);
        EXPECT_EQ(cop->m_RankDescriptions[i]->GetActorPointer(), cop->m_RankActors[i].get());
        EXPECT_TRUE(cop->m_RankDescriptions[i]->m_IsCopRank);
        EXPECT_EQ(cop->m_RankDescriptions[i]->m_Career.get(), cop);
    }
    EXPECT_EQ(cop->m_RankDescriptions[2]->m_CareerPointsRequired, 500);
    EXPECT_EQ(std::vector<std::string>({"cop_tier1", "cop_tier2"}),
              Ids(cop->m_TierDescriptions, [](const TierDescriptionComponent& t) { return t.m_TierID; }));

    // Using at() makes a missing child fail the test with an exception, where [] would read past
    // the end.
    const TierDescriptionComponent* racerTier = racer->m_TierDescriptions.at(0).get();
    EXPECT_FALSE(racerTier->m_IsCopTier);
    EXPECT_EQ(racerTier->m_Career.get(), racer);
    ASSERT_EQ(racerTier->m_RaceDescriptions.size(), 1u);
    EXPECT_FALSE(racerTier->m_RaceDescriptions[0]->IsCopEvent());
    EXPECT_TRUE(cop->m_TierDescriptions[1]->m_RaceDescriptions.at(0)->IsCopEvent());

    const car::CarDescriptionComponent* racerCar = racer->m_CarDescriptions.at(1).get();
    EXPECT_EQ(N(racerCar->m_ID), "racer_car1");
    EXPECT_FALSE(racerCar->m_IsCop);
    EXPECT_EQ(racerCar->m_Career.get(), racer);
    EXPECT_TRUE(cop->m_CarDescriptions.at(0)->m_IsCop);
}

TEST_F(GameDescriptionTest, ACareerWithoutTheCopKeyIsARacerCareerThroughout)
{
    AddCareer({"plain", -1, {{"r", 0}}, {{"t", {"e"}}}, {{"c", "r"}}});
    AddGame("plain", "plain");
    // The same career fills both places in the game. Even when fetched as the cop career its flags
    // stay false, so the side comes from the career file and not from the place it is listed in.
    // The ranks, tiers, races and cars below it take over that side.
    const CareerDescriptionComponent* career = LoadGame()->GetCareerDescription(CareerType::Cop).get();
    ASSERT_NE(career, nullptr);
    EXPECT_FALSE(career->m_IsCopCareer);
    EXPECT_FALSE(career->m_RankDescriptions.at(0)->m_IsCopRank);
    EXPECT_FALSE(career->m_TierDescriptions.at(0)->m_IsCopTier);
    EXPECT_FALSE(career->m_TierDescriptions.at(0)->m_RaceDescriptions.at(0)->IsCopEvent());
    EXPECT_FALSE(career->m_CarDescriptions.at(0)->m_IsCop);
}

struct RankCase {
    const char* name;
    // Kept as a plain int so that rows can also use a number that names no career, such as 7.
    int career;
    int points;
    const char* current;
    const char* next;  // "" for none
};

// The current rank is the last one whose requirement is met, and the next is the first whose
// requirement lies above the points. The cop ranks need 0, 100 and 500, so 499 points give
// cop_rank1 now and cop_rank2 next. Below the first requirement both answers are the first rank,
// and from the last requirement on there is no next rank.
TEST_F(GameDescriptionTest, TheRankReachedAndTheNextRankFollowThePoints)
{
    AddStandardGame();
    GameDescriptionComponent* game = LoadGame();
    const RankCase cases[] = {
        {"below the first requirement", 1, -5, "cop_rank0", "cop_rank0"},
        {"exactly the first", 1, 0, "cop_rank0", "cop_rank1"},
        {"one short of the second", 1, 99, "cop_rank0", "cop_rank1"},
        {"exactly the second", 1, 100, "cop_rank1", "cop_rank2"},
        {"between", 1, 499, "cop_rank1", "cop_rank2"},
        {"exactly the last", 1, 500, "cop_rank2", ""},
        {"far past the last", 1, 2147483647, "cop_rank2", ""},
        {"racer below its second", 2, 19, "racer_rank0", "racer_rank1"},
        {"racer at its last", 2, 20, "racer_rank1", ""},
        // The rank rules test for 2: both careers, and anything else, are cop.
        {"both is cop", 3, 100, "cop_rank1", "cop_rank2"},
        {"an unknown type is cop", 7, 20, "cop_rank0", "cop_rank1"},
    };
    for (const RankCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto career = static_cast<CareerType::CareerType>(c.career);
        const GameDescriptionComponent::RankPtr& current = game->GetCurrentRank(career, c.points);
        // Must hold before the rank is dereferenced, while the next rank may rightly be empty and
        // is turned into an empty text below.
        ASSERT_TRUE(current);
        EXPECT_EQ(N(current->m_RankID), c.current);
        const GameDescriptionComponent::RankPtr next = game->GetNextRank(career, c.points);
        EXPECT_EQ(next ? N(next->m_RankID) : std::string(), c.next);
    }
}

TEST_F(GameDescriptionTest, BothCareersAsOneCareerAreTheRacerCareerForTheCareerLookups)
{
    AddStandardGame();
    GameDescriptionComponent* game = LoadGame();
    const CareerDescriptionComponent* racer = game->GetCareerDescription(CareerType::Racer).get();
    // The opposite of the rank lookups, which take Both as cop. Code passing Both to the two kinds
    // of lookup gets answers from different careers.
    EXPECT_EQ(game->GetCareerDescription(CareerType::Both).get(), racer);
    EXPECT_EQ(N(game->GetStartingTierID(CareerType::Both)), "racer_tier1");
    EXPECT_EQ(N(game->GetStartingTierID(CareerType::Cop)), "cop_tier1");
    EXPECT_TRUE(game->GetCarDescription(W("racer_car1"), CareerType::Both));
    EXPECT_FALSE(game->GetCarDescription(W("cop_car1"), CareerType::Both));
    // The index counts within the chosen career, so cop_car1 and racer_car1 are both at 1.
    EXPECT_EQ(game->GetCarDescriptionIndex(W("cop_car1"), CareerType::Cop), 1);
    EXPECT_EQ(game->GetCarDescriptionIndex(W("racer_car1"), CareerType::Both), 1);
}

TEST_F(GameDescriptionTest, ACarIdThatNamesNoCarIsAbsentNotTheFirstCar)
{
    AddStandardGame();
    GameDescriptionComponent* game = LoadGame();
    // Index 0 is a real answer, the first car, so an absent car needs a value of its own.
    EXPECT_EQ(game->GetCarDescriptionIndex(W("cop_car0"), CareerType::Cop), 0);
    EXPECT_EQ(game->GetCarDescriptionIndex(W("sold_car"), CareerType::Cop), CareerDescriptionComponent::kNoCar);
    // Another career's car is not in this one.
    EXPECT_EQ(game->GetCarDescriptionIndex(W("racer_car0"), CareerType::Cop), CareerDescriptionComponent::kNoCar);
    EXPECT_FALSE(game->GetCarDescription(W("sold_car"), CareerType::Cop));
}

TEST_F(GameDescriptionTest, CombinedListsPutCopItemsFirstAndAreRebuiltInPlace)
{
    AddStandardGame();
    GameDescriptionComponent* game = LoadGame();
    // Keeps a reference to the returned list on purpose, to watch what a later call does to it.
    const GameDescriptionComponent::RaceList& races = game->GetRaceDescriptions(CareerType::Both);
    EXPECT_EQ(RaceIds(races), std::vector<std::string>({"cop_e1", "cop_e2", "cop_e3", "racer_e1"}));
    // The result is not used. The call refills the list that races refers to, which drops from
    // four events to three. A caller that needs the earlier answer has to copy it before asking
    // again.
    game->GetRaceDescriptions(CareerType::Cop);
    EXPECT_EQ(RaceIds(races), std::vector<std::string>({"cop_e1", "cop_e2", "cop_e3"}));

    const GameDescriptionComponent::RankList& ranks = game->GetRankDescriptions(CareerType::Both);
    EXPECT_EQ(RankIds(ranks), std::vector<std::string>({"cop_rank0", "cop_rank1", "cop_rank2", "racer_rank0",
                                                        "racer_rank1"}));
    // Rank lists behave alike: the reference taken for Both now shows just the racer ranks.
    game->GetRankDescriptions(CareerType::Racer);
    EXPECT_EQ(RankIds(ranks), std::vector<std::string>({"racer_rank0", "racer_rank1"}));
    // 0 selects neither career, so the list comes back empty.
    EXPECT_TRUE(game->GetRankDescriptions(0).empty());

    EXPECT_EQ(CarIds(game->GetCarDescriptions(CareerType::Both)),
              std::vector<std::string>({"cop_car0", "cop_car1", "racer_car0", "racer_car1"}));

    // Starts with three default entries. They must be gone afterwards, or the comparison would
    // find "(null)" before the tier IDs or extra items in the list.
    GameDescriptionComponent::TierList tiers(3);
    game->GetTierDescriptions(tiers, CareerType::Both);
    EXPECT_EQ(Ids(tiers, [](const TierDescriptionComponent& t) { return t.m_TierID; }),
              std::vector<std::string>({"cop_tier1", "cop_tier2", "racer_tier1"}));
}

TEST_F(GameDescriptionTest, LookupsByIdSearchBothCareersAndMatchCase)
{
    AddStandardGame();
    GameDescriptionComponent* game = LoadGame();
    ASSERT_TRUE(game->GetTierDescription(W("racer_tier1")));
    // Same letters in another case, so no match.
    EXPECT_FALSE(game->GetTierDescription(W("Racer_Tier1")));
    ASSERT_TRUE(game->GetRankDescription(W("cop_rank2")));
    EXPECT_EQ(game->GetRankDescription(W("cop_rank2"))->m_CareerPointsRequired, 500);
    EXPECT_FALSE(game->GetRankDescription(W("COP_RANK2")));
    ASSERT_TRUE(game->GetRaceDescription(W("racer_e1")));
    EXPECT_EQ(N(game->GetRaceDescription(W("racer_e1"))->GetEventPrefabFilename()),
              "/published/event/racer_e1.prefabs.sb");
    EXPECT_FALSE(game->GetRaceDescription(W("nowhere")));

    // The career, the tier and the event must fit together. cop_e3 belongs to cop_tier2, so naming
    // another tier, an unknown tier or the other career finds nothing, even though the event
    // exists.
    EXPECT_TRUE(game->GetRaceDescription(CareerType::Cop, W("cop_tier2"), W("cop_e3")));
    EXPECT_FALSE(game->GetRaceDescription(CareerType::Cop, W("cop_tier1"), W("cop_e3")));
    EXPECT_FALSE(game->GetRaceDescription(CareerType::Cop, W("no_tier"), W("cop_e3")));
    EXPECT_FALSE(game->GetRaceDescription(CareerType::Racer, W("cop_tier2"), W("cop_e3")));
}

TEST_F(GameDescriptionTest, StartingCarsAreThoseWhoseRankNeedsNoPointsAtAll)
{
    // Cars a and e hang on a rank that needs exactly 0 points. Car b is left out although -5 is
    // below 0, c needs 100, and d names a rank that does not exist, which does not count as free.
    AddCareer({"cop", 1,
               {{"free", 0}, {"owed", -5}, {"paid", 100}},
               {{"t", {}}},
               {{"a", "free"}, {"b", "owed"}, {"c", "paid"}, {"d", "no_such_rank"}, {"e", "free"}}});
    AddGame("cop", "cop");
    GameDescriptionComponent* game = LoadGame();
    const GameDescriptionComponent::IDList& starting = game->GetStartingCarIDs(CareerType::Cop);
    EXPECT_EQ(Names(starting), std::vector<std::string>({"a", "e"}));
    // Kept, not scanned again.
    EXPECT_EQ(&game->GetStartingCarIDs(CareerType::Cop), &starting);
    EXPECT_EQ(game->GetStartingCarIDs(CareerType::Cop).size(), 2u);
}

TEST_F(GameDescriptionTest, ChildPrefabsThatCannotBeUsedAreLeftOutOfEveryListWithALogLine)
{
    // Writes usable child files first. The career file itself is replaced below by one that mixes
    // these children with bad ones.
    AddCareer({"cop", 1, {{"r0", 0}, {"r2", 200}}, {{"t1", {"e1", "e_missing"}}}, {{"c0", "r0"}}});
    // A career listing a rank with no file, a tier file carrying no tier and
    // a car whose prefab is not named "root".
    support::SceneRecord career("CareerDescriptionComponent");
    career.Int("IsCopCareer", 1)
        .Filenames("RankPrefabFilenames", {"r0", "r_missing", "r2"})
        .Filenames("TierPrefabFilenames", {"t_wrong", "t1"})
        .Filenames("CarPrefabFilenames", {"c_unnamed", "c0"});
    // Has to come after AddCareer, which writes a file at the same path.
    AddPrefab("/published/careers/cop.prefabs.sb", {career});
    // The file is readable but holds a rank and no tier, so it fails for its content and not for
    // being absent.
    AddPrefab("/published/tiers/t_wrong.prefabs.sb", {Rank(5)});
    m_Files->AddFile(L"/published/cars/c_unnamed.prefabs.sb",
                     support::ContentPrefabBuilder::Prefab({Car("r0")}, "not_root"));
    // Tier t1 still lists e_missing, but now there is no file behind it.
    m_Files->RemoveFile(L"/published/event/e_missing.prefabs.sb");
    AddGame("cop", "");

    GameDescriptionComponent* game = nullptr;
    // Captures the log during loading, since that is when the child files are opened and refused.
    const std::string log = qx::testsupport::CapturedStderr([&] { game = LoadGame(); });
    ASSERT_NE(game, nullptr);
    const CareerDescriptionComponent* cop = game->GetCareerDescription(CareerType::Cop).get();
    ASSERT_NE(cop, nullptr);
    // The good ranks keep their order and close the gap: r2 was third in the file and is now
    // second.
    EXPECT_EQ(RankIds(game->GetRankDescriptions(CareerType::Cop)), std::vector<std::string>({"r0", "r2"}));
    EXPECT_EQ(cop->m_RankActors.size(), 2u);
    // IDs and actors of a refused child go too. If an ID stayed behind, the same index would mean
    // different ranks in the three lists.
    EXPECT_EQ(cop->m_RankIDs.size(), 2u);
    EXPECT_EQ(cop->m_TierIDs.size(), 1u);
    EXPECT_EQ(cop->m_TierActors.size(), 1u);
    // t_wrong was listed first, but the starting tier is the first one that loaded.
    EXPECT_EQ(N(cop->GetStartingTierID()), "t1");
    // The same rule holds one level further down, for the events of a tier.
    EXPECT_EQ(cop->m_TierDescriptions.at(0)->m_EventIDs.size(), 1u);
    EXPECT_EQ(cop->m_TierDescriptions.at(0)->m_EventActors.size(), 1u);
    EXPECT_EQ(CarIds(game->GetCarDescriptions(CareerType::Cop)), std::vector<std::string>({"c0"}));
    EXPECT_EQ(cop->m_CarIDs.size(), 1u);
    EXPECT_EQ(cop->m_CarActors.size(), 1u);

    EXPECT_NE(log.find("/published/ranks/r_missing.prefabs.sb"), std::string::npos) << log;
    EXPECT_NE(log.find("/published/tiers/t_wrong.prefabs.sb carries no TierDescriptionComponent"), std::string::npos)
        << log;
    EXPECT_NE(log.find("/published/cars/c_unnamed.prefabs.sb"), std::string::npos) << log;
    EXPECT_NE(log.find("/published/event/e_missing.prefabs.sb"), std::string::npos) << log;
    // The racer career named nothing.
    EXPECT_NE(log.find("/published/careers/.prefabs.sb"), std::string::npos) << log;
}

TEST_F(GameDescriptionTest, AMissingOrEmptyCareerAnswersEveryLookupWithNothing)
{
    // The cop career exists with empty lists, and the racer career names a file that is not there.
    // The loop below thus puts the same questions to an empty career and to a missing one.
    AddCareer({"bare", 1, {}, {}, {}});
    AddGame("bare", "gone");
    GameDescriptionComponent* game = nullptr;
    // Captured to keep the expected complaints out of the test output; the text is not checked.
    qx::testsupport::CapturedStderr([&] { game = LoadGame(); });
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->GetCareerDescription(CareerType::Cop));
    EXPECT_FALSE(game->GetCareerDescription(CareerType::Racer));
    for (const CareerType::CareerType career : {CareerType::Cop, CareerType::Racer}) {
        SCOPED_TRACE(career);
        // Even a high score finds no rank when there are none, so callers must check the pointer
        // before using it.
        EXPECT_FALSE(game->GetCurrentRank(career, 1000));
        EXPECT_FALSE(game->GetNextRank(career, 0));
        EXPECT_TRUE(game->GetStartingTierID(career).empty());
        EXPECT_TRUE(game->GetStartingCarIDs(career).empty());
        EXPECT_EQ(game->GetCarDescriptionIndex(W("c"), career), CareerDescriptionComponent::kNoCar);
        EXPECT_FALSE(game->GetCarDescription(W("c"), career));
        EXPECT_FALSE(game->GetRaceDescription(career, W("t"), W("e")));
    }
    // Combining the two careers skips the missing one instead of failing on it.
    EXPECT_TRUE(game->GetRaceDescriptions(CareerType::Both).empty());
    EXPECT_TRUE(game->GetCarDescriptions(CareerType::Both).empty());
    EXPECT_FALSE(game->GetTierDescription(W("t")));
    EXPECT_FALSE(game->GetRankDescription(W("r")));
    EXPECT_FALSE(game->GetRaceDescription(W("e")));
}

TEST_F(GameDescriptionTest, ContentThatListsItselfIsRefusedInsteadOfLoadingForever)
{
    // An event file that also carries a tier listing that same event.
    AddPrefab("/published/event/loop.prefabs.sb", {Event("loop", "coast_day.prefabs.sb"), Tier({"loop"})});
    // Loading goes from tier t to event loop, whose file carries a tier that lists loop again. The
    // second request for loop arrives while the first is still in progress and is refused. The
    // outer load still finishes, so t ends up with its one event.
    AddPrefab("/published/tiers/t.prefabs.sb", {Tier({"loop"})});
    TierDescriptionComponent* tier = nullptr;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { tier = LoadRoot<TierDescriptionComponent>(L"/published/tiers/t.prefabs.sb"); });
    ASSERT_NE(tier, nullptr);
    // The refusal applies to the inner request; the outer tier keeps the event it asked for.
    ASSERT_EQ(tier->m_RaceDescriptions.size(), 1u);
    EXPECT_EQ(N(tier->m_RaceDescriptions[0]->GetEventID()), "loop");
    EXPECT_NE(log.find("/published/event/loop.prefabs.sb lists itself"), std::string::npos) << log;
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn

namespace zarn {
namespace gamedata {
namespace {

TEST_F(GameDescriptionTest, EveryTruncationOfACareerFileLoadsConsistently)
{
    AddStandardGame();
    // Returns the content of the career file, which is the source for the cuts below.
    const std::string whole = AddCareer(StandardCopCareer());
    ASSERT_FALSE(whole.empty());
    // Goes from an empty file to one that lacks just its last byte.
    for (size_t n = 0; n < whole.size(); ++n) {
        m_Files->AddFile(L"/published/careers/cop.prefabs.sb", whole.substr(0, n));
        // Lets go of what earlier rounds loaded before the game is loaded again.
        m_Roots.clear();
        GameDescriptionComponent* game = nullptr;
        qx::testsupport::CapturedStderr([&] { game = LoadGame(); });
        ASSERT_NE(game, nullptr) << n;
        // A cut career is refused whole or, never half-read, loads whole.
        if (const CareerDescriptionComponent* cop = game->GetCareerDescription(CareerType::Cop).get()) {
            EXPECT_EQ(cop->m_RankIDs.size(), 3u) << n;
            EXPECT_EQ(cop->m_TierIDs.size(), 2u) << n;
            EXPECT_EQ(cop->m_CarIDs.size(), 2u) << n;
        }
        // The damage must stay within the cop career. The racer career, whose file is untouched,
        // has to load in each round and still answer: 20 points reach racer_rank1.
        ASSERT_TRUE(game->GetCareerDescription(CareerType::Racer)) << n;
        EXPECT_EQ(N(game->GetCurrentRank(CareerType::Racer, 20)->m_RankID), "racer_rank1") << n;
    }
}

}  // namespace
}  // namespace gamedata
}  // namespace zarn
