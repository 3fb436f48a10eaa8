// A race that ends with every kind of road gadget out on the road, followed
// by another race on the same (application-wide) gadget-object manager.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "RoadGadgetDoubles.h"
#include "zarn/powerups/OilSlickPowerUp.h"
#include "zarn/powerups/RoadBlockPowerUp.h"

namespace {

using namespace roadgadgettest;
using zarn::powerups::OilSlickPowerUp;
using zarn::powerups::RoadblockPowerUp;

// A spike strip as the manager sees it, ending itself when it goes.
class StripOnRoad : public zarn::track::IRoadObjectGadget {
public:
    StripOnRoad(zarn::track::SpecialObjectManager& manager, const void* owner) : m_Manager(manager), m_Owner(owner)
    {
        m_Manager.TriggerSpikeStrip(this);
    }
    ~StripOnRoad() override { m_Manager.EndSpikeStrip(this); }
    const void* GetDriver() const override { return m_Owner; }

private:
    zarn::track::SpecialObjectManager& m_Manager;
    const void* m_Owner;
};

// A gadget that dies without ending: only the scene's teardown removes it.
class ForgetfulGadget : public zarn::track::IRoadObjectGadget {
public:
    explicit ForgetfulGadget(const void* owner) : m_Owner(owner) {}
    const void* GetDriver() const override { return m_Owner; }

private:
    const void* m_Owner;
};

// The cars of one race, each with its gadget out on the road.
struct RaceWithGadgets {
    explicit RaceWithGadgets(Slots& slots)
        : racer(race.AddCar("racer")),
          cop(race.AddCar("cop")),
          second(race.AddCar("second")),
          oil(boost::make_shared<OilSlickPowerUp>(&slots.manager)),
          roadblock(boost::make_shared<RoadblockPowerUp>(&slots.manager)),
          other(boost::make_shared<RoadblockPowerUp>(&slots.manager))
    {
        race.ranking[&racer] = 0;
        racer.PlaceAt(100.0f);
        cop.PlaceAt(0.0f);
        second.PlaceAt(10.0f);
        racer.Arm(oil);
        cop.Arm(roadblock);
        second.Arm(other);
    }

    // Every gadget active: two patches, a standing and a fading roadblock,
    // another cop's roadblock, a strip.
    void UseEverything(Slots& slots)
    {
        oil->Activate();
        oil->AddOilSlick();
        oil->AddOilSlick();
        roadblock->Activate();
        racer.PlaceAt(300.0f);
        roadblock->Activate();
        racer.PlaceAt(500.0f);
        other->Activate();
        strip.reset(new StripOnRoad(slots.manager, &second));
        for (int i = 0; i < 3; ++i) {
            oil->Update(qx::Timestep(33));
            roadblock->Update(qx::Timestep(33));
            other->Update(qx::Timestep(33));
        }
    }

    RoadRace race;
    RoadCar& racer;
    RoadCar& cop;
    RoadCar& second;
    boost::shared_ptr<OilSlickPowerUp> oil;
    boost::shared_ptr<RoadblockPowerUp> roadblock;
    boost::shared_ptr<RoadblockPowerUp> other;
    std::unique_ptr<StripOnRoad> strip;
};

// What the race scene's spawn-point test and the traffic read of the
// manager; every listed gadget is reached.
float ReadEverything(const zarn::track::SpecialObjectManager& manager)
{
    float sum = 0.0f;
    for (unsigned i = 0; i < manager.GetNumOilSlicks(); ++i)
        sum += manager.GetOilSlick(i)->GetDriver() != nullptr ? 1.0f : 0.0f;
    for (unsigned i = 0; i < manager.GetNumRoadBlocks(); ++i) {
        float distance = 0.0f;
        if (manager.GetRoadBlockTrackDistance(i, distance))
            sum += distance;
        sum += static_cast<float>(manager.GetRoadBlock(i)->GetSlotIndex());
    }
    for (unsigned i = 0; i < manager.GetNumSpikeStrips(); ++i)
        sum += manager.GetSpikeStrip(i)->GetDriver() != nullptr ? 1.0f : 0.0f;
    return sum;
}

TEST(RoadBlockRaceEnd, ARaceEndedWithEveryRoadGadgetOutLeavesNothingForTheNextRace)
{
    struct Case {
        const char* name;
        bool sceneFirst;  // the scene's teardown before the drivers go
    } cases[] = {{"scene torn down first", true}, {"drivers and gadgets go first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slots slots;
        for (float distance : {250.0f, 450.0f, 650.0f, 900.0f})
            slots.AddSlot(distance);
        {
            RaceWithGadgets first(slots);
            first.UseEverything(slots);
            ForgetfulGadget forgetful(&first.cop);
            slots.manager.TriggerOilSlick(&forgetful);
            ASSERT_EQ(2u, slots.manager.GetNumOilSlicks());
            ASSERT_EQ(2u, slots.manager.GetNumRoadBlocks());
            ASSERT_EQ(1u, slots.manager.GetNumSpikeStrips());
            ASSERT_TRUE(first.roadblock->GetFadingRoadblock());
            if (c.sceneFirst)
                slots.manager.ClearUsers();
        }
        if (!c.sceneFirst) {
            // The gadgets ended themselves; the forgetful one is still listed.
            EXPECT_EQ(1u, slots.manager.GetNumOilSlicks());
            EXPECT_EQ(0u, slots.manager.GetNumRoadBlocks());
            EXPECT_EQ(0u, slots.manager.GetNumSpikeStrips());
            slots.manager.ClearUsers();
        }
        EXPECT_EQ(0u, slots.manager.GetNumOilSlicks());
        EXPECT_EQ(0u, slots.manager.GetNumRoadBlocks());
        EXPECT_EQ(0u, slots.manager.GetNumSpikeStrips());
        for (unsigned slot = 0; slot < slots.manager.GetNumSlots(); ++slot)
            EXPECT_FALSE(slots.manager.IsSlotInUse(slot)) << slot;
        EXPECT_EQ(4u, slots.manager.GetNumSlots());

        // The next race: its gadgets find the slots free and the lists hold
        // only them.
        RaceWithGadgets next(slots);
        next.UseEverything(slots);
        EXPECT_EQ(1u, slots.manager.GetNumOilSlicks());
        EXPECT_EQ(2u, slots.manager.GetNumRoadBlocks());
        EXPECT_EQ(1u, slots.manager.GetNumSpikeStrips());
        EXPECT_GT(ReadEverything(slots.manager), 0.0f);
        EXPECT_TRUE(next.roadblock->IsPlaced());
        EXPECT_TRUE(next.other->IsPlaced());
    }
}

}  // namespace
