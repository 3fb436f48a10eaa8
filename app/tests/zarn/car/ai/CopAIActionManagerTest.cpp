/*
 * Drives the action manager with recording actions over a scripted host, and checks how actions
 * are added, weighted, started, finished and chosen. The actions append their hook calls to the
 * fixture's shared log, so a test can compare the exact order of calls across several actions. The
 * manager is given a seeded random generator, which makes the weighted choices repeatable. The
 * last test builds a separate manager per row but keeps drawing from that same generator.
 */
#include "zarn/car/ai/CopAIActionManager.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "CopRig.h"
#include "zarn/car/ai/CopAIAction.h"
#include "zarn/common/RandomLinearCongruential.h"

namespace coptest {
namespace {

using zarn::car::CopAIAction;
using zarn::car::CopAIActionManager;

// Records its hooks as "<name> <hook>" into a shared log; ends when told.
class RecordingAction final : public CopAIAction {
public:
    // The log is held by reference, so entries from several actions interleave in one vector in
    // the order the hooks ran.
    RecordingAction(const std::string& name, std::vector<std::string>& log) : m_Name(name), m_Log(log) {}

    bool canStart = true;
    bool done = false;
    // Starts outside the 0 to 1 range that the manager keeps, so a value inside the range shows
    // that the hook was called.
    float difficulty = -1.0f;

protected:
    void OnSetDifficulty(float d) override { difficulty = d; }
    bool OnCanStart() override { return canStart; }
    void OnStart() override { m_Log.push_back(m_Name + " start"); }
    bool OnUpdate(const qx::Timestep&) override
    {
        // Logged before the result is returned, so the step that ends the action still shows an
        // update ahead of "finished".
        m_Log.push_back(m_Name + " update");
        return done;
    }
    void OnCancelled() override { m_Log.push_back(m_Name + " cancelled"); }
    void OnFinished() override { m_Log.push_back(m_Name + " finished"); }
    // The post-traffic counterpart is left to the base class; the offsets test relies on that one
    // answering false.
    bool OnCalculateLateralOffsetPreTraffic(float& offset) override
    {
        offset = 1.5f;
        return true;
    }
    float OnCalculateRubberBandingOffset() override { return -7.0f; }

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

class CopAIActionManagerTest : public ::testing::Test {
protected:
    // The manager takes the host by address, so host is declared ahead of it. The generator is a
    // later member and is therefore handed over in the body, once it has been constructed.
    CopAIActionManagerTest() : manager(&host), random(12345u) { manager.SetRandom(&random); }

    boost::shared_ptr<RecordingAction> Add(int id, float weight)
    {
        auto action = boost::make_shared<RecordingAction>("a" + std::to_string(id), log);
        manager.AddAction(id, action, weight);
        actions[id] = action;
        return action;
    }

    ScriptedCopHost host;
    CopAIActionManager manager;
    Orvo::StdC::RandomLinearCongruential random;
    std::vector<std::string> log;
    std::map<int, boost::shared_ptr<RecordingAction>> actions;
};

TEST_F(CopAIActionManagerTest, AddedActionKnowsItsManagerAndTheDifficultyAndKeepsTheFirstAtAnId)
{
    // Set before the action is added, so 0.25 can reach the action only through AddAction.
    manager.SetDifficulty(0.25f);
    auto first = Add(3, 2.0f);
    EXPECT_EQ(first->GetManager(), &manager);
    EXPECT_EQ(first->GetHost(), &host);
    EXPECT_FLOAT_EQ(first->difficulty, 0.25f);

    auto second = boost::make_shared<RecordingAction>("b", log);
    // The id is taken, so both the action and its weight of 9 are dropped. The null manager below
    // shows that the refused action was not attached either.
    manager.AddAction(3, second, 9.0f);
    EXPECT_EQ(manager.GetAction(3), first.get());
    EXPECT_FLOAT_EQ(manager.GetActionWeight(3), 2.0f);
    EXPECT_EQ(second->GetManager(), nullptr);

    manager.SetActionWeight(3, 4.0f);
    // Id 8 holds nothing; setting a weight for it must not create an entry.
    manager.SetActionWeight(8, 4.0f);
    EXPECT_FLOAT_EQ(manager.GetActionWeight(3), 4.0f);
    EXPECT_EQ(manager.GetAction(8), nullptr);
}

TEST_F(CopAIActionManagerTest, DifficultyIsClampedAndNaNIsRefused)
{
    auto action = Add(0, 1.0f);
    const struct {
        float given;
        // The rows run in order on one manager. NaN is refused and leaves the previous value, so
        // its expected 1.0 is what the 2.0 row was clamped to.
        float kept;
    } cases[] = {{-1.0f, 0.0f}, {0.5f, 0.5f}, {2.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        manager.SetDifficulty(c.given);
        EXPECT_FLOAT_EQ(manager.GetDifficulty(), c.kept);
        EXPECT_FLOAT_EQ(action->difficulty, c.kept);
    }
}

TEST_F(CopAIActionManagerTest, BadAdditionsAreRefused)
{
    manager.AddAction(0, nullptr, 1.0f);
    manager.AddAction(1, boost::make_shared<RecordingAction>("x", log), std::numeric_limits<float>::infinity());
    EXPECT_EQ(manager.GetAction(0), nullptr);
    EXPECT_EQ(manager.GetAction(1), nullptr);

    // Without a host even a valid action with a finite weight is refused.
    CopAIActionManager orphan(nullptr);
    orphan.AddAction(0, boost::make_shared<RecordingAction>("y", log), 1.0f);
    EXPECT_EQ(orphan.GetAction(0), nullptr);
}

TEST_F(CopAIActionManagerTest, StartingCancelsTheRunningActionAndAMissingIdChangesNothing)
{
    auto a0 = Add(0, 1.0f);
    auto a1 = Add(1, 1.0f);
    manager.StartAction(0);
    manager.StartAction(1);
    // Nothing was added at id 7, so the request is dropped before the running action is cancelled:
    // the log has no "a1 cancelled".
    manager.StartAction(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a0 start", "a0 cancelled", "a1 start"}));
    EXPECT_EQ(manager.GetCurrentActionID(), 1);
    EXPECT_EQ(a0->GetState(), CopAIAction::StateIdle);
    EXPECT_EQ(a1->GetState(), CopAIAction::StateRunning);
}

TEST_F(CopAIActionManagerTest, AFinishedActionIsAcknowledgedAndTheNextChosenOnTheSameStep)
{
    auto a0 = Add(0, 1.0f);
    auto a1 = Add(1, 0.0f);
    // Leaves a0 as the sole candidate, so the choice after it finishes does not depend on the
    // random generator.
    a1->canStart = false;
    manager.StartAction(0);
    manager.Update(qx::Timestep(500));
    EXPECT_FLOAT_EQ(a0->GetElapsed(), 0.5f);
    a0->done = true;
    // One update covers the last step, the finish and the next start. The restarted action is not
    // stepped again in the same call, which is why its elapsed time reads 0 and not 0.5.
    manager.Update(qx::Timestep(500));
    EXPECT_EQ(log, (std::vector<std::string>{"a0 start", "a0 update", "a0 update", "a0 finished", "a0 start"}));
    EXPECT_EQ(manager.GetCurrentActionID(), 0);
    EXPECT_FLOAT_EQ(a0->GetElapsed(), 0.0f);
    EXPECT_EQ(a0->GetState(), CopAIAction::StateRunning);
}

TEST_F(CopAIActionManagerTest, OffsetsComeFromTheRunningActionOnly)
{
    Add(0, 1.0f);
    // A marker value: it must survive the call that returns false while nothing is running.
    float offset = 99.0f;
    EXPECT_FLOAT_EQ(manager.CalculateRubberBandingOffset(), 0.0f);
    EXPECT_FALSE(manager.CalculateLateralOffsetPreTraffic(offset));
    EXPECT_FLOAT_EQ(offset, 99.0f);
    manager.StartAction(0);
    EXPECT_FLOAT_EQ(manager.CalculateRubberBandingOffset(), -7.0f);
    EXPECT_TRUE(manager.CalculateLateralOffsetPreTraffic(offset));
    EXPECT_FLOAT_EQ(offset, 1.5f);
    EXPECT_FALSE(manager.CalculateLateralOffsetPostTraffic(offset));
}

TEST_F(CopAIActionManagerTest, ChoiceFollowsTheWeightsOfTheActionsThatCanStart)
{
    const struct {
        const char* name;
        std::vector<float> weights;  // ids 0, 1, 2 ...
        std::vector<bool> canStart;
        // Lists the ids that may be chosen. With weights 1 and 3 the total is 4, giving shares of
        // 0.25 and 0.75.
        std::map<int, double> share;  // expected share of the choices
    } cases[] = {
        {"one to three", {1.0f, 3.0f}, {true, true}, {{0, 0.25}, {1, 0.75}}},
        {"zero weight left out", {2.0f, 0.0f, 2.0f}, {true, true, true}, {{0, 0.5}, {2, 0.5}}},
        {"negative weight left out", {-5.0f, 1.0f}, {true, true}, {{1, 1.0}}},
        {"all zero: uniform", {0.0f, 0.0f, 0.0f, 0.0f}, {true, true, true, true},
         {{0, 0.25}, {1, 0.25}, {2, 0.25}, {3, 0.25}}},
        {"unable to start left out", {1.0f, 100.0f, 1.0f}, {true, false, true}, {{0, 0.5}, {2, 0.5}}},
        {"single candidate despite weight 0", {0.0f, 5.0f}, {true, false}, {{0, 1.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CopAIActionManager m(&host);
        m.SetRandom(&random);
        std::vector<boost::shared_ptr<RecordingAction>> held;
        for (size_t id = 0; id < c.weights.size(); ++id) {
            held.push_back(boost::make_shared<RecordingAction>("c", log));
            held.back()->canStart = c.canStart[id];
            m.AddAction(static_cast<int>(id), held.back(), c.weights[id]);
        }
        const int n = 4000;
        std::map<int, int> counts;
        for (int k = 0; k < n; ++k) {
            // The running action may follow itself: in the single-candidate row id 0 has to be
            // chosen on every one of the 4000 rounds.
            m.GoToNextAction();
            ++counts[m.GetCurrentActionID()];
        }
        // Catches an id that should be left out even if it came up once, which the tolerance below
        // would not notice.
        for (const auto& entry : counts)
            EXPECT_TRUE(c.share.count(entry.first)) << "chose " << entry.first;
        // A tolerance of 0.03 is 120 choices out of 4000, nearly four standard deviations for a
        // share of one half. An expected id that was not chosen counts as 0 and fails.
        for (const auto& expected : c.share)
            EXPECT_NEAR(counts[expected.first] / double(n), expected.second, 0.03) << "id " << expected.first;
    }
}

}  // namespace
}  // namespace coptest
