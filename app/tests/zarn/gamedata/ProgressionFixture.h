#pragma once
// Fixture of the progression tests: a cop career of three tiers (the second
// opened by both events of the first with any medal, the third by gold in
// the second and the rank "c1" at 100 points) and a racer career of one
// tier, over a save database the tests change; Start() runs the
// application's start-up over it.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "qx/serialization/Database.h"
#include "zarn/gamedata/ProgressionManager.h"

namespace zarn {
namespace gamedata {

namespace Rating = event::Rating;

using IdSet = std::set<std::string>;

class ProgressionFixture : public ContentFixture {
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        AddCareer({"cop", 1,
                   {{"c0", 0}, {"c1", 100}},
                   {{"cop_t1", {"cop_e1", "cop_e2"}}, {"cop_t2", {"cop_e3"}}, {"cop_t3", {"cop_e4"}}},
                   {{"cop_car0", "c0"}, {"cop_car1", "c1"}}});
        AddCareer({"racer", 0, {{"r0", 0}, {"r1", 20}}, {{"racer_t1", {"racer_e1"}}}, {{"racer_car0", "r0"}}});
        SetTier("cop_t2", {"cop_e3"}, 2, Rating::Bronze, "");
        SetTier("cop_t3", {"cop_e4"}, 1, Rating::Gold, "c1");
        AddGame("cop", "racer");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        Start();
    }

    void SetTier(const std::string& name, const std::vector<std::string>& events, int required, int rating,
                 const std::string& rank)
    {
        const std::string path = "/published/tiers/" + name + ".prefabs.sb";
        m_Files->RemoveFile(W(path));
        AddPrefab(path, {Tier(events)
                             .Int("EventsRequiredToUnlock", required)
                             .Int("RatingRequiredToUnlock", rating)
                             .String("RankRequiredToUnlock", rank)});
    }

    // The application's start-up over the current save.
    void Start()
    {
        m_Manager.reset(new ProgressionManager(m_Game, m_Save.get()));
        m_Manager->LoadProgression();
        m_Manager->InitProgression();
    }

    IdSet NewUnlocks(int types) const
    {
        ProgressionManager::UnlockList unlocks;
        m_Manager->GetNewUnlocks(unlocks, types);
        IdSet ids;
        for (const auto& unlock : unlocks) {
            EXPECT_TRUE(unlock->GetProgressionType() & types) << N(unlock->GetID());
            EXPECT_TRUE(ids.insert(N(unlock->GetID())).second) << "announced twice: " << N(unlock->GetID());
        }
        return ids;
    }

    IdSet Unlocked() const
    {
        IdSet ids;
        for (const char* tier : {"cop_t1", "cop_t2", "cop_t3", "racer_t1"}) {
            if (m_Manager->IsTierUnlocked(W(tier)))
                ids.insert(tier);
        }
        for (const char* event : {"cop_e1", "cop_e2", "cop_e3", "cop_e4", "racer_e1"}) {
            if (m_Manager->IsEventUnlocked(W(event)))
                ids.insert(event);
        }
        for (const char* car : {"cop_car0", "cop_car1", "racer_car0"}) {
            if (m_Manager->IsCarUnlocked(W(car)))
                ids.insert(car);
        }
        return ids;
    }

    static constexpr int kAll =
        ProgressionType::Events | ProgressionType::Tiers | ProgressionType::Ranks | ProgressionType::Cars;

    GameDescriptionComponent* m_Game = nullptr;
    std::unique_ptr<qx::serialization::Database> m_Save{new qx::serialization::Database};
    std::unique_ptr<ProgressionManager> m_Manager;
};

}  // namespace gamedata
}  // namespace zarn
