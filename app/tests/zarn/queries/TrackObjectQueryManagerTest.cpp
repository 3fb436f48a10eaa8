/*
 * Checks the distance, position and velocity measured between pairs of actors, and the manager
 * that hands out one shared query per ordered pair. The manager tests use a fixture of three cars
 * and inspect its entry list, where a query and its reverse sit in one entry as weak pointers, so
 * the caller's own pointers decide how long a query lives. Released queries leave the list during
 * OnUpdate, so several tests reset a pointer, update and then count entries. The remaining tests
 * build queries directly, without the manager, and check values in world axes and in the first
 * actor's axes.
 */
#include "zarn/queries/TrackObjectQueryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace queries {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
typedef boost::shared_ptr<cs::Actor> ActorPtr;

// A car-like actor: a transform at position, turned by yaw radians about y,
// and a loose rigid body moving at velocity (world axes).
ActorPtr CarActor(const wchar_t* name, const Vector3& position, const Vector3& velocity, float yaw = 0.0f)
{
    ActorPtr actor = boost::make_shared<cs::Actor>(name);
    actor->AddComponent(cs::transforms::TransformComponent::Create());
    actor->GetTransformComponent()->SetLocalPosition(position);
    actor->GetTransformComponent()->SetLocalRotation(Quat::rotationY(yaw));
    const cs::component_ptr<physics::RigidBodyComponent> body =
        cs::component_ptr_cast<physics::RigidBodyComponent>(physics::RigidBodyComponent::Create());
    actor->AddComponent(body);
    body->SetLinearVelocity(velocity);
    return actor;
}

// Counts its refreshes into a shared log.
class RecordingQuery : public TrackObjectQuery {
public:
    RecordingQuery(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    void OnUpdate() override { m_Log->push_back(m_Name); }

private:
    std::string m_Name;
    // Not owned: the log must outlive each update of the query.
    std::vector<std::string>* m_Log;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty manager. The members
// hold the actors for the whole test; A to B is (3, 0, -4), a squared distance of 25 until a test
// moves one of them.
class TrackObjectQueryManagerTest : public ::testing::Test {
protected:
    ActorPtr m_A = CarActor(L"a", Vector3(0.0f), Vector3(0.0f, 0.0f, -20.0f));
    ActorPtr m_B = CarActor(L"b", Vector3(3.0f, 0.0f, -4.0f), Vector3(0.0f, 0.0f, -20.0f));
    ActorPtr m_C = CarActor(L"c", Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f));
    TrackObjectQueryManager m_Manager;
};

TEST_F(TrackObjectQueryManagerTest, OnePairTwiceIsOneQueryAndTheReverseSharesItsEntry)
{
    const boost::shared_ptr<TrackObjectQuery> ab = m_Manager.GetQuery(m_A, m_B);
    EXPECT_EQ(ab, m_Manager.GetQuery(m_A, m_B));
    const boost::shared_ptr<TrackObjectQuery> ba = m_Manager.GetQuery(m_B, m_A);
    EXPECT_NE(ab, ba);
    // ASSERT rather than EXPECT, because the next lines index entry 0.
    ASSERT_EQ(1u, m_Manager.GetEntries().size());
    EXPECT_EQ(ab, m_Manager.GetEntries()[0].first.lock());
    EXPECT_EQ(ba, m_Manager.GetEntries()[0].second.lock());

    const boost::shared_ptr<TrackObjectQuery> ac = m_Manager.GetQuery(m_A, m_C);
    EXPECT_EQ(2u, m_Manager.GetEntries().size());
    boost::shared_ptr<TrackObjectQuery> found;
    m_Manager.FindQuery(found, m_B, m_A);
    EXPECT_EQ(ba, found);
    // found still holds ba from the lookup above, so this also checks that a failed lookup clears
    // the output pointer. Only A to C was asked for; its reverse is not created by searching.
    m_Manager.FindQuery(found, m_C, m_A);
    EXPECT_FALSE(found);
}

TEST_F(TrackObjectQueryManagerTest, TheReverseOfASecondMemberTakesTheFirstPlace)
{
    boost::shared_ptr<TrackObjectQuery> ab = m_Manager.GetQuery(m_A, m_B);
    const boost::shared_ptr<TrackObjectQuery> ba = m_Manager.GetQuery(m_B, m_A);
    ab.reset();
    // ba still lives in the second place, so the entry survives the update with an expired first
    // place.
    m_Manager.OnUpdate();
    ASSERT_EQ(1u, m_Manager.GetEntries().size());
    EXPECT_TRUE(m_Manager.GetEntries()[0].first.expired());

    // The new query must fill the empty first place beside ba instead of opening a second entry.
    ab = m_Manager.GetQuery(m_A, m_B);
    ASSERT_EQ(1u, m_Manager.GetEntries().size());
    EXPECT_EQ(ab, m_Manager.GetEntries()[0].first.lock());
    EXPECT_EQ(ba, m_Manager.GetEntries()[0].second.lock());
}

TEST_F(TrackObjectQueryManagerTest, ReleasedQueriesGoAtTheNextUpdateAndComeBackFresh)
{
    boost::shared_ptr<TrackObjectQuery> ab = m_Manager.GetQuery(m_A, m_B);
    const boost::shared_ptr<TrackObjectQuery> ac = m_Manager.GetQuery(m_A, m_C);
    ab.reset();
    // Releasing a query does not shrink the list by itself; the entry stays until OnUpdate.
    EXPECT_EQ(2u, m_Manager.GetEntries().size());
    m_Manager.OnUpdate();
    ASSERT_EQ(1u, m_Manager.GetEntries().size());
    EXPECT_EQ(ac, m_Manager.GetEntries()[0].first.lock());

    // The new query holds a fresh measurement (B has moved since).
    m_B->GetTransformComponent()->SetLocalPosition(Vector3(0.0f, 0.0f, -7.0f));
    ab = m_Manager.GetQuery(m_A, m_B);
    EXPECT_NE(nullptr, ab.get());
    // 7 squared along z. A measurement from B's starting place would give 25.
    EXPECT_FLOAT_EQ(49.0f, ab->GetSquaredDistance());
}

TEST_F(TrackObjectQueryManagerTest, ADestroyedActorStopsMatching)
{
    ActorPtr gone = CarActor(L"gone", Vector3(1.0f), Vector3(0.0f));
    const boost::shared_ptr<TrackObjectQuery> query = m_Manager.GetQuery(m_A, gone);
    gone.reset();
    boost::shared_ptr<TrackObjectQuery> found;
    // An end whose actor is gone must not be taken for a match with an empty pointer.
    m_Manager.FindQuery(found, m_A, ActorPtr());
    EXPECT_FALSE(found);
    // The query keeps its last values and is no longer measured.
    m_Manager.OnUpdate();
    EXPECT_FALSE(query->IsMeasurable());
    // From the origin to (1, 1, 1): 1 + 1 + 1 = 3, measured while the actor still lived.
    EXPECT_FLOAT_EQ(3.0f, query->GetSquaredDistance());
}

TEST_F(TrackObjectQueryManagerTest, UpdatesLiveMembersInEntryOrderAndAQueryAddedMeanwhileToo)
{
    std::vector<std::string> log;
    const boost::shared_ptr<RecordingQuery> first = boost::make_shared<RecordingQuery>("first", &log);
    boost::shared_ptr<RecordingQuery> dropped = boost::make_shared<RecordingQuery>("dropped", &log);
    const boost::shared_ptr<RecordingQuery> last = boost::make_shared<RecordingQuery>("last", &log);
    m_Manager.AddQuery(first);
    // An empty pointer is accepted, but leaves no entry after the update.
    m_Manager.AddQuery(boost::shared_ptr<TrackObjectQuery>());
    m_Manager.AddQuery(dropped);
    m_Manager.AddQuery(last);
    // Released before the update, so its name must not reach the log and its entry goes, leaving
    // two of the four added.
    dropped.reset();
    m_Manager.OnUpdate();
    EXPECT_EQ((std::vector<std::string>{"first", "last"}), log);
    EXPECT_EQ(2u, m_Manager.GetEntries().size());
}

TEST(TrackObjectQuery, SideBySideAtOneVelocityGivesTheSquaredGapAndNoRelativeVelocity)
{
    const ActorPtr a = CarActor(L"a", Vector3(0.0f), Vector3(0.0f, 0.0f, -25.0f));
    const ActorPtr b = CarActor(L"b", Vector3(2.5f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -25.0f));
    TrackObjectQuery query(a, b);
    // The distance is kept squared: 2.5 * 2.5 = 6.25.
    EXPECT_FLOAT_EQ(6.25f, query.GetSquaredDistance());
    EXPECT_FLOAT_EQ(0.0f, Vectormath::Aos::length(query.GetFirst()->GetRelativeVelocity()));
    EXPECT_FLOAT_EQ(0.0f, Vectormath::Aos::length(query.GetFirst()->GetLocalRelativeVelocity()));
    EXPECT_FLOAT_EQ(0.0f, query.GetFirst()->GetRelativeVelocityLocalForward());
    EXPECT_FLOAT_EQ(2.5f, query.GetFirst()->GetLocalRelativePosition().getX());
}

struct LocalCase {
    const char* name;
    float yawA;       // radians about y
    Vector3 velocityB;  // world axes; A stands still
    // Forward is -z at yaw 0, and the velocity is B's less A's, so B moving at -5 along z gives
    // +5.
    float forward;    // expected relative velocity along A's forward axis
    Vector3 localPositionB;
};

class TrackObjectQueryLocal : public ::testing::TestWithParam<LocalCase> {};

TEST_P(TrackObjectQueryLocal, ValuesAreInTheFirstEndsAxesAndTheSecondEndNegatesThem)
{
    const LocalCase& c = GetParam();
    const ActorPtr a = CarActor(L"a", Vector3(0.0f), Vector3(0.0f), c.yawA);
    const ActorPtr b = CarActor(L"b", Vector3(0.0f, 0.0f, -10.0f), c.velocityB);
    TrackObjectQuery query(a, b);
    EXPECT_NEAR(c.forward, query.GetFirst()->GetRelativeVelocityLocalForward(), 1e-4f);
    // B is never turned, yet its end is expected to be the exact negative even when A is. In
    // FirstTurnedLeft, B's own forward axis would give 0 instead of -4, so both ends use A's axes.
    EXPECT_NEAR(-c.forward, query.GetSecond()->GetRelativeVelocityLocalForward(), 1e-4f);
    const Vector3 local = query.GetFirst()->GetLocalRelativePosition();
    EXPECT_NEAR(c.localPositionB.getX(), local.getX(), 1e-4f);
    EXPECT_NEAR(c.localPositionB.getZ(), local.getZ(), 1e-4f);
    EXPECT_NEAR(-local.getX(), query.GetSecond()->GetLocalRelativePosition().getX(), 1e-4f);
    EXPECT_NEAR(-local.getZ(), query.GetSecond()->GetLocalRelativePosition().getZ(), 1e-4f);
    // In world axes the two relative velocities are B less A and A less B, so they cancel.
    const Vector3 world = query.GetSecond()->GetRelativeVelocity() + query.GetFirst()->GetRelativeVelocity();
    EXPECT_FLOAT_EQ(0.0f, Vectormath::Aos::length(world));
}

// In the turned case a yaw of a quarter circle points A's forward along world -x, so a velocity of
// (-4, 0, 0) gives 4, and B at world z = -10 lies at local x = 10.
const LocalCase kLocalCases[] = {
    {"AheadAndPullingAway", 0.0f, Vector3(0.0f, 0.0f, -5.0f), 5.0f, Vector3(0.0f, 0.0f, -10.0f)},
    {"FallingBehind", 0.0f, Vector3(0.0f, 0.0f, 5.0f), -5.0f, Vector3(0.0f, 0.0f, -10.0f)},
    // A turned a quarter to the left: world -z is its right (+x).
    {"FirstTurnedLeft", 1.5707964f, Vector3(-4.0f, 0.0f, 0.0f), 4.0f, Vector3(10.0f, 0.0f, 0.0f)},
};

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, TrackObjectQueryLocal, ::testing::ValuesIn(kLocalCases),
                         [](const ::testing::TestParamInfo<LocalCase>& param) { return std::string(param.param.name); });

TEST(TrackObjectQuery, AnActorWithoutATransformOrBodyIsNotMeasurable)
{
    const ActorPtr bare = boost::make_shared<cs::Actor>(L"bare");
    const ActorPtr car = CarActor(L"car", Vector3(1.0f), Vector3(1.0f));
    TrackObjectQuery query(car, bare);
    EXPECT_FALSE(query.IsMeasurable());
    query.OnUpdate();
    // The car stands at (1, 1, 1), but with nothing to measure against the distance stays at 0
    // even after an update.
    EXPECT_FLOAT_EQ(0.0f, query.GetSquaredDistance());
    // A null actor is allowed as an end; the query is then just not measurable.
    TrackObjectQuery none(ActorPtr(), car);
    EXPECT_FALSE(none.IsMeasurable());
}

}  // namespace
}  // namespace queries
}  // namespace zarn
