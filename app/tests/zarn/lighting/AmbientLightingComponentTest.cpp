/*
 * Checks how a car's meshes are recoloured from the light nodes along a track path and from the
 * environment's tint. The fixture builds one path, one variant and, for each call of Car, a new
 * car wired to both; the tests then move the car, take pieces away or switch overrides on. The
 * colour comes about in steps: the nodes on either side of the car give a blended colour and tint
 * weight, the environment's tint is applied by that weight, and the result is modulated with the
 * mesh's base colour. The last test works without the fixture and loads the component from a
 * serialized record.
 */
#include "zarn/lighting/AmbientLightingComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneLookup.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/SbObjectBuilder.h"
#include "support/SceneRecord.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/track/AmbientLightingNodeComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace lighting {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using MeshPtr = midp::ReferenceCountedPointer<m3g::Mesh>;
using LightPtr = cs::component_ptr<AmbientLightingNodeComponent>;

qx::Color MeshColour(const MeshPtr& mesh)
{
    // The colour is packed as 0xAARRGGBB. Going unsigned first makes the shifts bring in zeros,
    // and each narrowing to uint8_t drops the bits above its channel: 0xFFC86432 gives red 200,
    // green 100, blue 50, alpha 255.
    const uint32_t argb = static_cast<uint32_t>(mesh->GetColor());
    return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                     static_cast<uint8_t>(argb >> 24));
}

// A main path (0 .. 1000) with two light nodes of one colour (200, 100,
// 50): at 100 refusing the environment's tint, at 300 taking it; and a
// car on the track whose body is lit, its track position on that path.
class AmbientLightingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both nodes share one colour, so whatever changes between distances 100 and 300 comes
        // from the tint weight and not from blended colours.
        m_Nodes[0].colour = qx::Color(200, 100, 50, 255);
        m_Nodes[0].noEnvironmentTint = true;
        m_Nodes[0].SetMainPathDistance(100.0f);
        m_Nodes[1].colour = qx::Color(200, 100, 50, 255);
        m_Nodes[1].SetMainPathDistance(300.0f);
        m_Path->endDistance = 1000.0f;
        m_Path->lightNodes = {LightPtr(&m_Nodes[0]), LightPtr(&m_Nodes[1])};
        m_Path->startParentLightNode = LightPtr(&m_Nodes[0]);
        m_Path->endParentLightNode = LightPtr(&m_Nodes[1]);
        ActorPtr pathActor = boost::make_shared<cs::Actor>(L"path");
        pathActor->AddComponent(cs::component_ptr<cs::Component>(m_Path));

        // 128 of 255 is just over a half: at full weight it takes (200, 100, 50) to (100, 50, 25),
        // fractions dropped.
        m_Variant->ambientLightColour = qx::Color(128, 128, 128, 255);
        ActorPtr variantActor = boost::make_shared<cs::Actor>(L"root");
        variantActor->AddComponent(cs::component_ptr<cs::Component>(m_Variant));
        // The two actors are locals of SetUp, so this list is what keeps them, and the components
        // handed to them, for the length of the test.
        m_Keep = {pathActor, variantActor};
    }

    // A car whose lit mesh has the base colour; on the track at the
    // distance unless onTrack is false, and with no track position at all
    // when withPosition is false.
    AmbientLightingComponent* Car(const qx::Color& base, float distance, bool withPosition = true,
                                  bool onTrack = true)
    {
        // A second call replaces the car of the first, so a test that loops over cases must use
        // the pointer returned last.
        m_Car = boost::make_shared<cs::Actor>(L"car");
        m_Car->AddComponent(cs::transforms::TransformComponent::Create());
        if (withPosition) {
            track::TrackPositionComponent* position = new track::TrackPositionComponent();
            m_Car->AddComponent(cs::component_ptr<cs::Component>(position));
            // Being off the track is expressed by the null track alone; piece, path and distance
            // are still filled in, so the case shows that the track pointer decides.
            position->track = onTrack ? &m_Track : nullptr;
            position->currentPiece = &m_Piece;
            position->currentPath = cs::component_ptr<track::PathComponent>(m_Path);
            position->pathCoordinate.distance = distance;
            m_Position = position;
        }
        m_Body = MeshPtr(new m3g::Mesh(1, 0));
        const uint32_t argb = base.GetARGB();
        // Shifts bind tighter than the mask, so each term is one channel brought down to 0 .. 255
        // and then scaled to the 0 .. 1 floats that SetColor takes. Alpha is set to 1 whatever the
        // base colour says.
        m_Body->SetColor(static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
                         static_cast<float>(argb & 0xFF) / 255.0f, 1.0f);
        AmbientLightingComponent* lighting = new AmbientLightingComponent();
        m_Car->AddComponent(cs::component_ptr<cs::Component>(lighting));
        lighting->meshes.push_back(m_Body);
        lighting->environmentVariant = cs::component_ptr<track::EnvironmentVariantComponent>(m_Variant);
        return lighting;
    }

    // Members are destroyed in reverse order, so the nodes go after m_Car and m_Keep, and the
    // path's pointers to them hold while the actors are torn down.
    AmbientLightingNodeComponent m_Nodes[2];
    track::PathComponent* m_Path = new track::PathComponent();
    track::EnvironmentVariantComponent* m_Variant = new track::EnvironmentVariantComponent();
    track::TrackComponent m_Track;
    track::TrackPieceComponent m_Piece;
    std::vector<ActorPtr> m_Keep;
    ActorPtr m_Car;
    // Set by Car only when the car gets a track position; otherwise it keeps its earlier value.
    track::TrackPositionComponent* m_Position = nullptr;
    MeshPtr m_Body;
};

TEST_F(AmbientLightingTest, HalfwayBetweenTheNodesTheTintAppliesByHalf)
{
    AmbientLightingComponent* lighting = Car(qx::Color::WHITE, 200.0f);
    // 200 lies midway between the nodes at 100 and 300, so the weight is midway between 0 (tint
    // refused) and 1 (tint taken). Half of the way from (200, 100, 50) to the fully tinted (100,
    // 50, 25) is (150, 75, 37.5), and the blue is cut to 37.
    const AmbientLightingPointInfo point = lighting->CalculateLightingPointInfo();
    EXPECT_EQ(point.colour, qx::Color(200, 100, 50, 255));
    EXPECT_FLOAT_EQ(point.tint, 0.5f);
    EXPECT_EQ(lighting->CalculateColour(), qx::Color(150, 75, 37, 255));

    lighting->Update(qx::Timestep());
    EXPECT_EQ(MeshColour(m_Body), qx::Color::Modulate(qx::Color(150, 75, 37, 255), qx::Color::WHITE));
}

TEST_F(AmbientLightingTest, EveryUpdateStartsAgainFromTheBaseColours)
{
    AmbientLightingComponent* lighting = Car(qx::Color(255, 128, 0, 255), 100.0f);
    // The mesh's colour as it reads it back.
    const qx::Color base = MeshColour(m_Body);
    // The first update stores the meshes' colours as the base and clears the capture flag; later
    // updates multiply from that stored copy, not from what the mesh shows.
    lighting->Update(qx::Timestep());
    ASSERT_EQ(lighting->baseColours.size(), 1u);
    EXPECT_EQ(lighting->baseColours[0], base);
    EXPECT_FALSE(lighting->captureBaseColours);
    const qx::Color once = MeshColour(m_Body);
    EXPECT_EQ(once, qx::Color::Modulate(qx::Color(200, 100, 50, 255), base)) << "untinted at the first node";

    // Had the updates multiplied the mesh's current colour, red would fall from 200 to about 157
    // in the second frame and keep darkening.
    for (int frame = 0; frame < 3; ++frame)
        lighting->Update(qx::Timestep());
    EXPECT_EQ(MeshColour(m_Body), once) << "the lighting does not compound";

    // Further along, at the tinted node.
    m_Position->pathCoordinate.distance = 300.0f;
    // No new capture takes place here: the mesh still shows the first node's colour, yet the
    // result is the fully tinted light times the original base.
    lighting->Update(qx::Timestep());
    EXPECT_EQ(MeshColour(m_Body), qx::Color::Modulate(qx::Color(100, 50, 25, 255), base));
}

TEST_F(AmbientLightingTest, WithoutTheTrackTheEnvironmentTintAloneApplies)
{
    const qx::Color ambient(40, 60, 120, 255);
    m_Variant->ambientLightColour = ambient;
    const struct {
        const char* name;
        bool withPosition;
        bool onTrack;
        bool stillUsesTrack;
    } cases[] = {
        {"no track position: the track is given up for good", false, true, false},
        {"off the track: white with full tint", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own car, since the first one switches useTrackPosition off on its
        // component.
        AmbientLightingComponent* lighting = Car(qx::Color::WHITE, 200.0f, c.withPosition, c.onTrack);
        lighting->Update(qx::Timestep());
        EXPECT_EQ(lighting->useTrackPosition, c.stillUsesTrack);
        // White light at full weight becomes the tint itself, and a white base leaves it
        // unchanged, so the mesh shows exactly the ambient colour.
        EXPECT_EQ(MeshColour(m_Body), ambient);
    }
}

TEST_F(AmbientLightingTest, WithoutAVariantTheTintIsWhite)
{
    AmbientLightingComponent* lighting = Car(qx::Color::WHITE, 200.0f);
    lighting->environmentVariant.reset();
    EXPECT_EQ(lighting->CalculateEnvironmentTint(), qx::Color::WHITE);
    // The weight is still 0.5 here, but tinting by white changes nothing, so the track's colour
    // comes through whole.
    EXPECT_EQ(lighting->CalculateColour(), qx::Color(200, 100, 50, 255));
}

TEST_F(AmbientLightingTest, AMenuCarIsNeverRecoloured)
{
    const qx::Color base(10, 20, 30, 255);
    AmbientLightingComponent* lighting = Car(base, 200.0f);
    lighting->lightingEnabled = false;
    // Read back from the mesh instead of comparing with base, because the colour has been through
    // floats on its way in.
    const qx::Color before = MeshColour(m_Body);
    lighting->Update(qx::Timestep());
    // With lighting disabled the update leaves before the capture as well as before the
    // recolouring, so the flag stays set and no base colour is stored.
    EXPECT_TRUE(lighting->baseColours.empty());
    EXPECT_TRUE(lighting->captureBaseColours);
    EXPECT_EQ(MeshColour(m_Body), before);
}

// The debug options' colours stand in for the environment's tint and for
// the track's light colour (the low 8 bits of each channel, opaque).
TEST_F(AmbientLightingTest, TheDebugOverridesReplaceTheTintAndTheTracksColour)
{
    // The options are one shared instance. Resetting them in a destructor restores the defaults
    // however the test ends, so the overrides do not reach later tests.
    struct Restore {
        ~Restore() { *debug::DebugOptions::GetInstance() = debug::DebugOptions(); }
    } restore;
    debug::DebugOptions& options = *debug::DebugOptions::GetInstance();
    // Values outside 0 .. 255 show the masking: 0x180 becomes 0x80, -1 becomes 255, and 0x3FF
    // further down becomes 255.
    options.EnvironmentTintRed = 0x180;
    options.EnvironmentTintGreen = 64;
    options.EnvironmentTintBlue = -1;
    options.LightingColourRed = 10;
    options.LightingColourGreen = 20;
    options.LightingColourBlue = 0x3FF;
    const qx::Color tint(0x80, 64, 255, 255);
    const qx::Color light(10, 20, 255, 255);
    const qx::Color variant(128, 128, 128, 255);
    const qx::Color track(200, 100, 50, 255);
    // At 300 the tint weight is 1 and at 100 it is 0. The light override therefore replaces only
    // the colour and keeps the node's weight: at 100 it comes out untinted, at 300 it is still
    // tinted.
    const struct {
        const char* name;
        bool overrideTint;
        bool overrideLight;
        float distance;
        qx::Color expectedTint;
        qx::Color expectedColour;
    } cases[] = {
        {"neither", false, false, 300.0f, variant, AmbientLightingPointInfo(track, 1.0f).ApplyEnvironmentTint(variant)},
        {"tint at a tinted node", true, false, 300.0f, tint,
         AmbientLightingPointInfo(track, 1.0f).ApplyEnvironmentTint(tint)},
        {"light at an untinted node", false, true, 100.0f, variant, light},
        {"both", true, true, 300.0f, tint, AmbientLightingPointInfo(light, 1.0f).ApplyEnvironmentTint(tint)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.OverrideEnvironmentTint = c.overrideTint;
        options.OverrideLightingColour = c.overrideLight;
        AmbientLightingComponent* lighting = Car(qx::Color::WHITE, c.distance);
        EXPECT_EQ(lighting->CalculateEnvironmentTint(), c.expectedTint);
        EXPECT_EQ(lighting->CalculateColour(), c.expectedColour);
    }
}

TEST(AmbientLightingLoadTest, MeshesResolveByPathAndUseTrackPositionIsRead)
{
    const MeshPtr body(new m3g::Mesh(1, 0));
    ActorPtr car = boost::make_shared<cs::Actor>(L"car");
    ActorPtr bodyActor = boost::make_shared<cs::Actor>(L"body");
    bodyActor->AddComponent(cs::component_ptr<cs::Component>(new cs::m3g::MeshComponent(body)));
    car->AddChild(bodyActor);
    car->AddChild(boost::make_shared<cs::Actor>(L"bare"));
    cs::Scene scene;
    scene.AddRootActor(car);

    support::SbObjectBuilder db;
    // Of the three paths one leads to an actor with a mesh, one to an actor without a mesh
    // component and one to no actor; the last two are skipped and leave no null entries in the
    // list.
    const int record = support::SceneRecord("AmbientLightingComponent")
                           .References("Meshes", {"/car/body", "/car/bare", "/car/missing"})
                           .Int("UseTrackPosition", 0)
                           .Write(db);
    const std::string bytes = db.BuildString();
    qx::serialization::Database database;
    ASSERT_TRUE(database.LoadFromMemory(bytes.data(), bytes.size()));
    cs::SceneLookup lookup(&scene);

    AmbientLightingComponent lighting;
    // State left from an earlier use. Loading must drop it and ask for a new capture, because
    // stored base colours belong to the meshes they were taken from.
    lighting.baseColours.push_back(qx::Color::BLACK);
    lighting.captureBaseColours = false;
    lighting.LoadData(lookup, database.GetObject(record));
    ASSERT_EQ(lighting.meshes.size(), 1u);
    EXPECT_EQ(lighting.meshes[0].get(), body.get());
    EXPECT_FALSE(lighting.useTrackPosition);
    EXPECT_TRUE(lighting.baseColours.empty());
    EXPECT_TRUE(lighting.captureBaseColours);

    EXPECT_EQ(AmbientLightingComponent::Type()->GetName(), qx::String(L"AmbientLightingComponent"));
    EXPECT_EQ(AmbientLightingComponent().GetLayerName(), qx::String(L"Default"));
}

}  // namespace
}  // namespace lighting
}  // namespace zarn
