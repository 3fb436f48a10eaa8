#include "zarn/queries/TrackObjectQueryManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

namespace zarn {
namespace queries {
namespace {

class RecordingQuery : public TrackObjectQuery {
public:
    RecordingQuery(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_Log(log) {}
    void Update() override
    {
        m_Log->push_back(m_Name);
        if (onUpdate)
            onUpdate();
    }
    std::function<void()> onUpdate;

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

class TrackObjectQueryManagerTest : public ::testing::Test {
protected:
    boost::shared_ptr<RecordingQuery> Add(const std::string& name)
    {
        boost::shared_ptr<RecordingQuery> query = boost::make_shared<RecordingQuery>(name, &m_Log);
        m_Manager.AddQuery(query);
        return query;
    }

    std::vector<std::string> m_Log;
    TrackObjectQueryManager m_Manager;
};

TEST_F(TrackObjectQueryManagerTest, HeldQueriesUpdateInOrderAndUnheldOnesAreDropped)
{
    boost::shared_ptr<RecordingQuery> a = Add("a");
    Add("dropped");
    boost::shared_ptr<RecordingQuery> c = Add("c");
    m_Manager.AddQuery(boost::shared_ptr<TrackObjectQuery>());

    m_Manager.OnUpdate();
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), m_Log);
    ASSERT_EQ(2u, m_Manager.GetQueries().size());

    a.reset();
    m_Log.clear();
    m_Manager.OnUpdate();
    EXPECT_EQ((std::vector<std::string>{"c"}), m_Log);
}

TEST_F(TrackObjectQueryManagerTest, AQueryListedTwiceStaysWhileHeldAndGoesWhenNot)
{
    boost::shared_ptr<RecordingQuery> twice = Add("twice");
    m_Manager.AddQuery(twice);
    m_Manager.OnUpdate();
    EXPECT_EQ((std::vector<std::string>{"twice", "twice"}), m_Log);

    twice.reset();
    m_Log.clear();
    m_Manager.OnUpdate();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_TRUE(m_Manager.GetQueries().empty());
}

TEST_F(TrackObjectQueryManagerTest, AQueryAddedDuringTheRefreshIsUpdatedInTheSameRefresh)
{
    boost::shared_ptr<RecordingQuery> later;
    boost::shared_ptr<RecordingQuery> first = Add("first");
    first->onUpdate = [&] {
        if (!later)
            later = Add("later");
    };
    m_Manager.OnUpdate();
    EXPECT_EQ((std::vector<std::string>{"first", "later"}), m_Log);
}

}  // namespace
}  // namespace queries
}  // namespace zarn
