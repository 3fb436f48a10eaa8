/*
 * Tests that callbacks run from the highest priority down, with ties in registration order, in
 * each of two independent lists. Recorder builds callbacks that write a label and the step's
 * milliseconds to a vector, so one comparison checks both the order and the step passed on. The
 * other tests cover empty callbacks and a list that grows while it is being walked.
 */
#include "zarn/physics/FixedUpdateManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Captured.h"

namespace {

using zarn::physics::FixedUpdateManager;

using Calls = std::vector<std::string>;

// Keeps the pointer but copies the label. The vector must outlive every notification; the label
// may be a temporary. A step of 33 with label "a" is logged as "a(33)".
FixedUpdateManager::Callback Recorder(Calls* calls, const std::string& label)
{
    return [calls, label](qx::Timestep const& step) {
        calls->push_back(label + "(" + std::to_string(step.GetMilliseconds()) + ")");
    };
}

struct Registration {
    const char* label;
    int priority;
};

// Both lists keep the same order rule; each case registers in its order
// and expects the labels in the order they run.
TEST(FixedUpdateManager, CallbacksRunByDescendingPriorityThenRegistration)
{
    // In the first case the priorities 10, -20, -10 run as 10, -10, -20, so the layer overtakes
    // the camera registered before it. In the last, "c" arrives after "low" but still joins the
    // end of the priority 1 run.
    const struct {
        const char* name;
        std::vector<Registration> registered;
        Calls expected;
    } cases[] = {
        {"race scene and race layer: 10, -20, -10",
         {{"scene", 10}, {"camera", -20}, {"layer", -10}},
         {"scene(33)", "layer(33)", "camera(33)"}},
        {"equal priorities keep registration order", {{"a", 0}, {"b", 0}, {"c", 0}}, {"a(33)", "b(33)", "c(33)"}},
        {"a later, higher priority runs before both",
         {{"a", 0}, {"b", 0}, {"high", 5}},
         {"high(33)", "a(33)", "b(33)"}},
        {"a lower one after an equal run", {{"a", 1}, {"b", 1}, {"low", -1}, {"c", 1}}, {"a(33)", "b(33)", "c(33)", "low(33)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case, since registrations would otherwise carry over into the
        // next one.
        FixedUpdateManager manager;
        Calls pre;
        Calls post;
        for (const Registration& r : c.registered) {
            manager.AddPreTransformUpdateCallback(Recorder(&pre, r.label), r.priority);
            manager.AddPostTransformUpdateCallback(Recorder(&post, r.label), r.priority);
        }
        manager.NotifyPreTransformUpdateCallbacks(33);
        manager.NotifyPostTransformUpdateCallbacks(33);
        EXPECT_EQ(pre, c.expected);
        EXPECT_EQ(post, c.expected);
    }
}

TEST(FixedUpdateManager, TheTwoListsAreSeparate)
{
    FixedUpdateManager manager;
    Calls calls;
    manager.AddPreTransformUpdateCallback(Recorder(&calls, "pre"), 0);
    manager.AddPostTransformUpdateCallback(Recorder(&calls, "post"), 0);
    // Post is notified first, against the order of registration, so a shared list would show up as
    // an extra "pre(16)".
    manager.NotifyPostTransformUpdateCallbacks(16);
    EXPECT_EQ(calls, Calls({"post(16)"}));
    manager.NotifyPreTransformUpdateCallbacks(16);
    EXPECT_EQ(calls, Calls({"post(16)", "pre(16)"}));
}

TEST(FixedUpdateManager, AnEmptyCallbackIsRefusedWithALogLineAndNotificationStaysSafe)
{
    FixedUpdateManager manager;
    Calls calls;
    manager.AddPostTransformUpdateCallback(Recorder(&calls, "kept"), 0);
    // One list is empty and the other already holds a callback, so the refusal is checked in both
    // states.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        manager.AddPreTransformUpdateCallback(FixedUpdateManager::Callback(), 3);
        manager.AddPostTransformUpdateCallback(FixedUpdateManager::Callback(), 7);
    });
    EXPECT_NE(log.find("AddPreTransformUpdateCallback: refused"), std::string::npos) << log;
    EXPECT_NE(log.find("AddPostTransformUpdateCallback: refused"), std::string::npos) << log;
    EXPECT_TRUE(manager.GetPreTransformUpdateCallbacks().empty());
    ASSERT_EQ(manager.GetPostTransformUpdateCallbacks().size(), 1u);
    EXPECT_NO_THROW(manager.NotifyPreTransformUpdateCallbacks(33));
    EXPECT_NO_THROW(manager.NotifyPostTransformUpdateCallbacks(33));
    EXPECT_EQ(calls, Calls({"kept(33)"}));
}

// A callback that registers another while the list is walked: the walk
// re-reads the length, so one placed behind the running callback runs in
// the same walk.
TEST(FixedUpdateManager, ACallbackAddedDuringAWalkBehindTheCurrentOneRunsInIt)
{
    FixedUpdateManager manager;
    Calls calls;
    // Limits the registration to the first walk. Without it each walk would add one more "behind",
    // and the second walk would log it twice.
    bool added = false;
    manager.AddPostTransformUpdateCallback(
        [&](qx::Timestep const& step) {
            calls.push_back("adder(" + std::to_string(step.GetMilliseconds()) + ")");
            if (!added) {
                added = true;
                // Priority -5 sorts after the running callback's 0, which puts the new entry at a
                // position the walk has yet to reach.
                manager.AddPostTransformUpdateCallback(Recorder(&calls, "behind"), -5);
            }
        },
        0);
    manager.NotifyPostTransformUpdateCallbacks(33);
    EXPECT_EQ(calls, Calls({"adder(33)", "behind(33)"}));
    calls.clear();
    manager.NotifyPostTransformUpdateCallbacks(33);
    EXPECT_EQ(calls, Calls({"adder(33)", "behind(33)"}));
}

}  // namespace
