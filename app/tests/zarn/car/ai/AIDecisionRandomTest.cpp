#include "zarn/car/ai/AIDecisionRandom.h"

#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "AIRig.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/event/simulation/RaceSeedSource.h"

namespace {

namespace cs = qx::componentsold;
using zarn::car::AIDecisionRandom;
using zarn::car::GetAIDecisionRandom;
using zarn::car::GetNoRaceAIDecisionRandom;

// A race's context as the game's host is one: the race's seeds (the same at
// every race start) and its AI's draws.
class RaceContext : public zarn::event::IRaceSeedSource, public zarn::car::IAIDecisionRandomSource {
public:
    uint32_t NextSeed() override { return 4242u; }
    AIDecisionRandom& GetAIDecisionRandom() override { return draws; }

    AIDecisionRandom draws;
};

class OtherContext : public cs::ISceneContext {};

std::vector<float> Draw(AIDecisionRandom& random, int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(random.NextNitro());
        out.push_back(random.NextPowerup());
        out.push_back(random.NextRoadblock());
    }
    return out;
}

TEST(AIDecisionRandom, TheDrawsAreTheSceneContextsElseThoseOfNoRace)
{
    const boost::shared_ptr<RaceContext> context = boost::make_shared<RaceContext>();
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    scene->SetContext(context);
    const boost::shared_ptr<cs::Actor> root = boost::make_shared<cs::Actor>(L"root");
    const boost::shared_ptr<cs::Actor> child = boost::make_shared<cs::Actor>(L"child");
    root->AddChild(child);
    scene->AddRootActor(root);
    EXPECT_EQ(&context->draws, &GetAIDecisionRandom(scene.get()));
    EXPECT_EQ(&context->draws, &GetAIDecisionRandom(child.get()));
    EXPECT_EQ(&context->draws, &GetAIDecisionRandom(static_cast<cs::ISceneContext*>(context.get())));

    AIDecisionRandom& none = GetNoRaceAIDecisionRandom();
    EXPECT_NE(&none, &context->draws);
    const boost::shared_ptr<cs::Actor> alone = boost::make_shared<cs::Actor>(L"alone");
    EXPECT_EQ(&none, &GetAIDecisionRandom(alone.get()));
    EXPECT_EQ(&none, &GetAIDecisionRandom(static_cast<const cs::Actor*>(nullptr)));
    EXPECT_EQ(&none, &GetAIDecisionRandom(static_cast<const cs::Scene*>(nullptr)));
    scene->SetContext(boost::make_shared<OtherContext>());
    EXPECT_EQ(&none, &GetAIDecisionRandom(child.get()));
    scene->SetContext(boost::shared_ptr<cs::ISceneContext>());
    EXPECT_EQ(&none, &GetAIDecisionRandom(scene.get()));
}

TEST(AIDecisionRandom, AReseedRepeatsTheDrawsAndEachGeneratorIsReseededApart)
{
    AIDecisionRandom random;
    random.Reseed(99u);
    const std::vector<float> first = Draw(random, 6);
    random.Reseed(99u);
    EXPECT_EQ(first, Draw(random, 6));
    for (float draw : first) {
        EXPECT_GE(draw, 0.0f);
        EXPECT_LT(draw, 1.0f);
    }

    // Another race's draws from the same seed are the same draws.
    AIDecisionRandom other;
    other.Reseed(99u);
    EXPECT_EQ(first, Draw(other, 6));

    // The waits alone start again; the roadblock draws go on.
    random.Reseed(99u);
    const float roadblock = random.NextRoadblock();
    random.ReseedDecisions(99u);
    EXPECT_EQ(first[0], random.NextNitro());
    EXPECT_EQ(first[1], random.NextPowerup());
    EXPECT_NE(first[2], random.NextRoadblock()) << "the second roadblock draw, not the first";
    random.ReseedRoadblocks(99u);
    EXPECT_EQ(roadblock, random.NextRoadblock());
}

// The race modes make their controllers and hand them their car before the
// car joins the race scene: the controllers draw from the race they are made
// for from the first draw, which the race start then starts again.
TEST(AIDecisionRandom, AControllerMadeForARaceDrawsTheRacesDrawsBeforeItHasACar)
{
    // The rig first: its race's services are called while the scene tears
    // its actors down, so the rig outlives the scene.
    racetest::RaceRig rig(1);
    const boost::shared_ptr<RaceContext> context = boost::make_shared<RaceContext>();
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    scene->SetContext(context);
    scene->AddRootActor(rig.actor);
    const zarn::car::AICarController::Services services = zarn::car::AICarController::RaceServices(scene.get());
    EXPECT_EQ(&context->draws, services.decisionRandom);
    zarn::car::AICarController controller(boost::shared_ptr<zarn::traffic::TrafficManager>(),
                                          zarn::car::SteeringAssistController::kAlongSpline, false, services);

    AIDecisionRandom expected;
    for (int race = 0; race < 2; ++race) {
        rig.race->StartRace();
        expected.Reseed(4242u);
        for (int i = 0; i < 4; ++i) {
            const float u = expected.NextNitro();
            EXPECT_FLOAT_EQ(controller.GetMaxNitroWaitTime() * (0.5f + 0.5f * u), controller.GetTimeUntilNitro())
                << "race " << race << ", draw " << i;
        }
    }

    // Made for no race, a controller draws those of no race.
    EXPECT_EQ(&GetNoRaceAIDecisionRandom(), zarn::car::AICarController::RaceServices(nullptr).decisionRandom);
}

}  // namespace
