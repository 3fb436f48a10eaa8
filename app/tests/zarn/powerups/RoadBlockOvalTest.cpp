// The roadblock measuring its bodies on the sample oval that
// make-sample-content writes: each body's track distance comes from the
// spline of the piece under it.

#include <gtest/gtest.h>

#include <memory>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "RoadGadgetDoubles.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/TempDir.h"
#include "zarn/powerups/RoadBlockPowerUp.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/TrackSplineComponent.h"

namespace {

using namespace roadgadgettest;
using zarn::powerups::RoadblockPowerUp;
namespace track = zarn::track;

// Loads the sample oval through the real deserializer and track loader, so the gadget measures
// against real splines. A failed ASSERT in SetUp skips the test body but not TearDown, so TearDown
// can meet a null deserializer or an empty result.
class RoadBlockOvalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        // Registered before the scene is loaded, so that its components can be built from their
        // types.
        for (const cs::ComponentType* type :
             {cs::transforms::TransformComponent::Type(), track::TrackComponent::Type(),
              track::TrackPieceComponent::Type(), track::StartTrackPieceComponent::Type(),
              track::TrackSplineComponent::Type(), track::PathComponent::Type(), track::PathNodeComponent::Type(),
              track::HeightMapComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        m_Deserializer.reset(cs::SceneDeserializer::NewInstance(L"/published/tracks/oval.scene.sb", m_Cache));
        ASSERT_TRUE(m_Deserializer);
        m_Oval = track::TrackLoaderSB().Load(*m_Deserializer);
        ASSERT_TRUE(m_Oval.track);
    }
    void TearDown() override
    {
        // The loaded track and the deserializer go before the file system they were read from is
        // cleared.
        m_Oval = track::TrackLoader::Result();
        m_Deserializer.reset();
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<cs::SceneDeserializer> m_Deserializer;
    track::TrackLoader::Result m_Oval;
};

TEST_F(RoadBlockOvalTest, EachBodyIsMeasuredOnTheSplineOfThePieceUnderIt)
{
    // The oval's centre line: the north straight runs +X at z = +30 from
    // x = -30 (distance 0) in 15 m pieces, the south one back along -X
    // from x = +30 after the 30 pi m bend.
    const struct {
        const char* name;
        Vector3 body;
        // Worked from the centre line: x = 5 is 35 m from x = -30, inside the third piece (30 to
        // 45 m). The south body adds 60 m of straight, about 94.25 m of bend and the 10 m from x =
        // 30 back to 20, about 164.25 m. Two bodies stand 1 m off the centre line, which must not
        // change their distance.
        float distance;
    } cases[] = {{"on the first piece", Vector3(-20.0f, 0.5f, 30.0f), 10.0f},
                 {"on the third piece", Vector3(5.0f, 0.5f, 31.0f), 35.0f},
                 {"on the south straight", Vector3(20.0f, 0.5f, -29.0f), 60.0f + 30.0f * 3.14159265f + 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slots slots;
        // The slot's own distance, 777, equals no expected value, so reporting it instead of
        // measuring the body would fail. It is also over 150 m ahead of the racer at 500, so the
        // slot qualifies.
        const ActorPtr slot = slots.AddSlot(777.0f);
        Slots::BodyOf(slot)->SetPosition(c.body);
        RoadRace race;
        RoadCar& cop = race.AddCar("cop");
        RoadCar& racer = race.AddCar("racer");
        race.ranking[&racer] = 0;
        cop.UseTrack(m_Oval.track);
        racer.PlaceAt(500.0f);
        auto gadget = boost::make_shared<RoadblockPowerUp>(&slots.manager);
        cop.Arm(gadget);
        gadget->Activate();
        ASSERT_TRUE(gadget->IsPlaced());
        gadget->Update(qx::Timestep(33));
        ASSERT_EQ(1u, gadget->GetBodyDistances().size());
        EXPECT_NEAR(c.distance, gadget->GetBodyDistances()[0], 0.25f);
        gadget->Deactivate();
    }
}

}  // namespace
