/*
 * Checks that Profiler keeps one ProfilingTimer for each name and that timers measure with the
 * clock they were given. The fixture tests start a timer through StartTimer, move m_Now, call end
 * and compare the stamps and the duration. Other tests make a timer without a profiler, or use the
 * process-wide profiler with the platform's time source replaced for the while. Stamps are
 * unsigned, so an end that lies before the start is tested as a case of its own.
 */
#include "general/profiling/Profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "qx/Platform.h"

namespace {

// A profiler on a clock the test moves by hand.
class ProfilerTest : public ::testing::Test {
protected:
    // The clock reads m_Now at each call, so assigning to m_Now is all it takes to move time for
    // the profiler and its timers.
    ProfilerTest() : m_Profiler([this] { return m_Now; }) {}

    // Declared ahead of m_Profiler and so initialised first: the clock already has a value to give
    // when the profiler is constructed.
    uint64_t m_Now = 1000;
    Profiler m_Profiler;
};

TEST_F(ProfilerTest, FirstStartAppendsATimerStampedNowWithTheEndUnset)
{
    boost::shared_ptr<ProfilingTimer> physics = m_Profiler.StartTimer(L"Physics");
    ASSERT_TRUE(physics);
    EXPECT_EQ(m_Profiler.GetTimerCount(), 1);
    EXPECT_EQ(physics->GetName(), qx::String(L"Physics"));
    EXPECT_EQ(physics->GetStartTime(), 1000u);
    EXPECT_EQ(physics->GetEndTime(), ProfilingTimer::kUnset);
    EXPECT_TRUE(physics->IsRunning());
    // While the end is unset there is nothing to subtract, and the duration has to be 0.
    EXPECT_EQ(physics->GetDuration(), 0u);

    m_Now = 1016;
    physics->end();
    EXPECT_EQ(physics->GetEndTime(), 1016u);
    EXPECT_FALSE(physics->IsRunning());
    EXPECT_EQ(physics->GetDuration(), 16u);
}

TEST_F(ProfilerTest, RestartingANameReusesItsTimerAndKeepsTheOldEndUntilTheNewEnd)
{
    boost::shared_ptr<ProfilingTimer> first = m_Profiler.StartTimer(L"Physics");
    m_Now = 1010;
    first->end();

    m_Now = 1033;
    boost::shared_ptr<ProfilingTimer> second = m_Profiler.StartTimer(L"Physics");
    EXPECT_EQ(second, first);
    EXPECT_EQ(m_Profiler.GetTimerCount(), 1);
    EXPECT_EQ(second->GetStartTime(), 1033u);
    // The previous end is still there, older than the new start.
    EXPECT_EQ(second->GetEndTime(), 1010u);
    EXPECT_LT(second->GetEndTime(), second->GetStartTime());
    // An unsigned 1010 - 1033 would wrap to a huge number, so an end older than the start must
    // count as no duration yet. After the new end the answer is 1040 - 1033 = 7.
    EXPECT_EQ(second->GetDuration(), 0u);

    m_Now = 1040;
    second->end();
    EXPECT_EQ(second->GetDuration(), 7u);
}

TEST_F(ProfilerTest, NamesAreComparedExactlyAndKeptInFirstUseOrder)
{
    // Names that differ just by case or by a trailing space are different timers.
    const wchar_t* names[] = {L"Physics", L"physics", L"Physics ", L"", L"AI"};
    for (const wchar_t* name : names)
        m_Profiler.StartTimer(name);
    // A name used before: it must neither add a sixth entry nor move the second one.
    m_Profiler.StartTimer(L"physics");

    const Profiler::TimerList timers = m_Profiler.GetTimers();
    ASSERT_EQ(timers.size(), 5u);
    for (size_t i = 0; i < timers.size(); ++i)
        EXPECT_EQ(timers[i]->GetName(), qx::String(names[i])) << "entry " << i;
    EXPECT_EQ(m_Profiler.GetTimer(L"AI"), timers[4]);
    // Looking up an unknown name gives a null pointer and does not create the timer.
    EXPECT_FALSE(m_Profiler.GetTimer(L"Render"));
}

// The caller may bind the result to a reference: it is a value of its own,
// not an entry of the table, so growing the table cannot leave it dangling.
static_assert(!std::is_reference<decltype(std::declval<Profiler&>().StartTimer(qx::String()))>::value,
              "timers are handed out by value");

TEST_F(ProfilerTest, ATimerBoundToAReferenceSurvivesTheTableGrowing)
{
    // The reference extends the life of the returned temporary to the end of the test, which works
    // because StartTimer returns by value.
    const boost::shared_ptr<ProfilingTimer>& physics = m_Profiler.StartTimer(L"Physics");
    for (int i = 0; i < 64; ++i)
        m_Profiler.StartTimer(qx::String(1, static_cast<wchar_t>(L'a' + i)));
    m_Now = 1020;
    physics->end();
    EXPECT_EQ(physics->GetName(), qx::String(L"Physics"));
    EXPECT_EQ(m_Profiler.GetTimers().front()->GetDuration(), 20u);
}

// A timer kept across many new names (which make the table reallocate)
// still is the table's timer and still stamps.
TEST_F(ProfilerTest, KeptTimersStayValidWhileTheTableGrows)
{
    boost::shared_ptr<ProfilingTimer> physics = m_Profiler.StartTimer(L"Physics");
    // Taken while there is one timer. The size check below shows that this list is a copy, which
    // does not grow with the table, while its pointer still leads to the shared timer and sees the
    // later end.
    const Profiler::TimerList before = m_Profiler.GetTimers();
    // The two letters make each name unique: 0 gives "Aa", 26 gives "Ab" and 99 gives "Vd". A
    // repeated name would reuse a timer and the count would fall short of 101.
    for (int i = 0; i < 100; ++i)
        m_Profiler.StartTimer(qx::String(L"stage ") + static_cast<wchar_t>(L'A' + i % 26) +
                              static_cast<wchar_t>(L'a' + i / 26));
    ASSERT_EQ(m_Profiler.GetTimerCount(), 101);

    m_Now = 1025;
    physics->end();
    EXPECT_EQ(m_Profiler.GetTimer(L"Physics")->GetDuration(), 25u);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0], physics);
    EXPECT_EQ(before[0]->GetEndTime(), 1025u);
}

TEST_F(ProfilerTest, ClockGoingBackMeasuresNothingRatherThanAHugeStretch)
{
    boost::shared_ptr<ProfilingTimer> timer = m_Profiler.StartTimer(L"Physics");
    m_Now = 900;
    timer->end();
    // The end is stored as the clock gave it; it is the duration that guards against 900 - 1000
    // wrapping round.
    EXPECT_EQ(timer->GetEndTime(), 900u);
    EXPECT_EQ(timer->GetDuration(), 0u);
}

TEST_F(ProfilerTest, ReportListsEveryTimerInOrder)
{
    boost::shared_ptr<ProfilingTimer> physics = m_Profiler.StartTimer(L"Physics");
    // Never ended, so its line in the report says "running" where the other has its 1012 - 1000 =
    // 12 ms.
    m_Profiler.StartTimer(L"Traffic");
    m_Now = 1012;
    physics->end();
    EXPECT_EQ(m_Profiler.GetReport(), "Physics: 12 ms\nTraffic: running\n");
}

TEST(ProfilingTimer, MadeAloneItStartsOnItsOwnClock)
{
    uint64_t now = 50;
    // The constructor itself takes the start stamp. The clock refers to the local variable, which
    // is declared first and so outlives the timer.
    ProfilingTimer timer(L"Loading", [&now] { return now; });
    EXPECT_EQ(timer.GetStartTime(), 50u);
    EXPECT_EQ(timer.GetEndTime(), ProfilingTimer::kUnset);
    now = 80;
    timer.end();
    EXPECT_EQ(timer.GetDuration(), 30u);
}

TEST(ProfilerSingleton, OneProfilerForTheProcess)
{
    Profiler* profiler = Profiler::GetProfiler();
    ASSERT_NE(profiler, nullptr);
    EXPECT_EQ(Profiler::GetProfiler(), profiler);
}

// The singleton's timers read the platform's clock, which a headless run
// replaces with its virtual one.
TEST(ProfilerSingleton, TimersReadThePlatformsClock)
{
    uint64_t now = 7000;
    qx::Platform::GetPlatform().SetTimeSource([&now] { return now; });
    // The singleton is shared by the whole process, so the timer has a name that no other test
    // here uses; a reused one would bring its old end along.
    boost::shared_ptr<ProfilingTimer> timer = Profiler::GetProfiler()->StartTimer(L"Singleton test");
    now = 7033;
    timer->end();
    // The time source refers to a local variable and must be gone before the test returns, or
    // later clock reads would touch a dead one. The checks come afterwards and read stamps already
    // stored in the timer.
    qx::Platform::GetPlatform().SetTimeSource(boost::function<uint64_t()>());
    EXPECT_EQ(timer->GetStartTime(), 7000u);
    EXPECT_EQ(timer->GetDuration(), 33u);
}

}  // namespace
