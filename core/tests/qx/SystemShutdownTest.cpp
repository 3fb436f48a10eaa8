/*
 * Checks the holders that tie an object's deletion to the shutdown list. A holder is on the list
 * from construction to destruction, and its object goes at Shutdown or, failing that, with the
 * holder. Counted tallies destructor runs, so a missed or repeated delete shows as a wrong number.
 */
#include "qx/SystemShutdown.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/System.h"

namespace {

struct Counted {
    explicit Counted(int* deaths) : m_Deaths(deaths) {}
    ~Counted() { ++*m_Deaths; }
    // Not owned: the counter must outlive the object, so each test declares it before the holder.
    int* m_Deaths;
};

TEST(SystemShutdownTest, AnItemIsListedForItsLifetime)
{
    qx::SystemShutdownList& list = qx::System::GetShutdownList();
    // Other holders in the process may already be listed, so only the difference counts.
    const int before = list.GetCount();
    int deaths = 0;
    {
        qx::SystemShutdownPointer<Counted> item(new Counted(&deaths));
        EXPECT_TRUE(item.IsLinked());
        EXPECT_EQ(list.GetCount(), before + 1);
    }
    EXPECT_EQ(list.GetCount(), before);
    EXPECT_EQ(deaths, 1) << "an object still held goes with its holder";
}

TEST(SystemShutdownTest, ShutdownDeletesTheObjectOnce)
{
    int deaths = 0;
    {
        qx::SystemShutdownPointer<Counted> item(new Counted(&deaths));
        item.Shutdown();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(item.Get(), nullptr);
        item.Shutdown();
    }
    EXPECT_EQ(deaths, 1) << "the holder does not delete it again";
}

// An object whose destructor reaches its own accessor again.
struct Peeker {
    explicit Peeker(bool* sawNothing) : m_SawNothing(sawNothing) {}
    // Runs inside the holder's Shutdown, so m_Holder must be set by then.
    ~Peeker() { *m_SawNothing = m_Holder->Get() == nullptr; }
    qx::SystemShutdownPointer<Peeker>* m_Holder = nullptr;
    bool* m_SawNothing;
};

TEST(SystemShutdownTest, TheObjectIsForgottenBeforeItIsDeleted)
{
    bool sawNothing = false;
    Peeker* object = new Peeker(&sawNothing);
    qx::SystemShutdownPointer<Peeker> item(object);
    object->m_Holder = &item;
    item.Shutdown();
    EXPECT_TRUE(sawNothing);
}

TEST(SystemShutdownTest, SharedPointerDropsOnlyItsOwnReference)
{
    int deaths = 0;
    boost::shared_ptr<Counted> kept = boost::make_shared<Counted>(&deaths);
    // The holder's copy makes two references; Shutdown leaves one, and kept.reset() drops the
    // last.
    qx::SystemShutdownSharedPointer<Counted> item(kept);
    item.Shutdown();
    EXPECT_EQ(item.Get(), nullptr);
    EXPECT_EQ(deaths, 0) << "another holder keeps the object";
    kept.reset();
    EXPECT_EQ(deaths, 1);
}

}  // namespace
