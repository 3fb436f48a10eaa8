/*
 * Checks how an animation spends a time step on a queue of keyframes: finishing them, carrying
 * time over, looping, pausing, being emptied from a callback and refusing steps that are not
 * finite. Each test builds a Played, whose keyframes note what happens to them in one journal,
 * then calls Update and compares the journal with the expected lines. The table test also compares
 * the order left in the list and the time reached by its front keyframe.
 */
#include "qx/scene2d/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Probes.h"
#include "qx/scene2d/Keyframe.h"
#include "support/Captured.h"

namespace {

using qx::scene2d::Animation;
using qx::scene2d::Keyframe;
using scene2dtest::Journal;
using scene2dtest::RecordingValue;

using Names = std::vector<std::string>;

// Keyframes k1, k2, ... of the given durations, each with a recording
// value "kN" and an onFinish noting "kN finish"; the first is begun, as
// whoever starts an animation does.
struct Played {
    // The onFinish callbacks capture this and the recording values are given the address of
    // journal, so a Played must stay where it was built: a copy or a move would leave them
    // pointing at the old object.
    Played(const std::vector<float>& durations, bool loop)
    {
        animation.SetLoop(loop);
        for (std::size_t i = 0; i < durations.size(); ++i) {
            const std::string name = "k" + std::to_string(i + 1);
            const boost::shared_ptr<Keyframe> keyframe = boost::make_shared<Keyframe>(&Keyframe::Linear, durations[i]);
            keyframe->AppendValue(std::make_unique<RecordingValue>(name, &journal));
            keyframe->SetOnFinish([this, name] { journal.push_back(name + " finish"); });
            // The raw address is only an identity for looking the name up; the list is what keeps
            // the keyframe alive.
            names[keyframe.get()] = name;
            animation.GetKeyframeList().push_back(keyframe);
        }
        // front() on an empty list is undefined, and one of the cases plays no keyframes at all.
        if (!animation.GetKeyframeList().empty())
            animation.GetKeyframeList().front()->Begin();
        // Drops what the first Begin noted, so the expected journals start with the effects of
        // Update.
        journal.clear();
    }

    Names Order() const
    {
        Names order;
        for (const boost::shared_ptr<Keyframe>& keyframe : animation.GetKeyframeList())
            order.push_back(names.at(keyframe.get()));
        return order;
    }

    // Declared before animation and so destroyed after it; the keyframes in the list refer to it.
    Journal journal;
    Animation animation;
    std::map<const Keyframe*, std::string> names;
};

TEST(Animation, UpdateSpendsTheStepOnTheFrontKeyframeAndCarriesTheRestOn)
{
    // The number after "apply" is the fraction of the duration reached, while frontTime is in the
    // unit of the steps: 0.25 into a keyframe of 0.5 reads "apply 0.5" with a frontTime of 0.25.
    // frontTime is not compared when the list ends empty.
    struct Case {
        const char* name;
        std::vector<float> durations;
        bool loop;
        std::vector<float> steps;
        Journal journal;
        Names order;
        float frontTime;
    };
    // With durations 0.5 and 0.25 looping and a step of 1, k1 takes 0.5, k2 takes 0.25, and the
    // 0.25 left puts the restarted k1 at half its duration. A looping keyframe goes to the back
    // once finished, so durations 0 and 0.5 with a step of 0.75 end in the order k2, k1. With
    // 1e-30, 1 minus the duration rounds back to 1 in float, so subtraction alone would never use
    // the step up.
    const Case cases[] = {
        {"a step short of the duration advances the front keyframe",
         {1.0f},
         false,
         {0.25f},
         {"k1 apply 0.25"},
         {"k1"},
         0.25f},
        {"time adds up over steps", {1.0f}, false, {0.25f, 0.5f}, {"k1 apply 0.25", "k1 apply 0.75"}, {"k1"}, 0.75f},
        {"a step reaching the duration exactly finishes it; the next begins and is not advanced",
         {0.5f, 1.0f},
         false,
         {0.5f},
         {"k1 apply 1", "k1 finish", "k2 begin"},
         {"k2"},
         0.0f},
        {"the time left over goes to the next keyframe",
         {0.5f, 1.0f},
         false,
         {0.75f},
         {"k1 apply 1", "k1 finish", "k2 begin", "k2 apply 0.25"},
         {"k2"},
         0.25f},
        {"one step can finish several keyframes",
         {0.25f, 0.25f, 1.0f},
         false,
         {0.75f},
         {"k1 apply 1", "k1 finish", "k2 begin", "k2 apply 1", "k2 finish", "k3 begin", "k3 apply 0.25"},
         {"k3"},
         0.25f},
        {"without a loop the animation ends empty", {0.5f}, false, {1.0f}, {"k1 apply 1", "k1 finish"}, {}, 0.0f},
        {"a looping keyframe restarts and carries the time left over into the restart",
         {1.0f},
         true,
         {0.75f, 0.5f},
         {"k1 apply 0.75", "k1 apply 1", "k1 finish", "k1 begin", "k1 apply 0.25"},
         {"k1"},
         0.25f},
        {"a looping list goes round in order",
         {0.5f, 0.25f},
         true,
         {1.0f},
         {"k1 apply 1", "k1 finish", "k2 begin", "k2 apply 1", "k2 finish", "k1 begin", "k1 apply 0.5"},
         {"k1", "k2"},
         0.25f},
        {"steps of zero or less do nothing", {1.0f}, false, {0.0f, -0.5f}, {}, {"k1"}, 0.0f},
        {"an empty animation does nothing", {}, true, {1.0f}, {}, {}, 0.0f},
        // Keyframes that take no time: a looping list of only such keyframes
        // goes round once per step instead of for ever.
        {"a looping keyframe of duration 0 finishes once per step",
         {0.0f},
         true,
         {0.5f, 0.5f},
         {"k1 apply 1", "k1 finish", "k1 begin", "k1 apply 1", "k1 finish", "k1 begin"},
         {"k1"},
         0.0f},
        {"a loop of only zero-length keyframes goes round once",
         {0.0f, 0.0f},
         true,
         {0.5f},
         {"k1 apply 1", "k1 finish", "k2 begin", "k2 apply 1", "k2 finish", "k1 begin"},
         {"k1", "k2"},
         0.0f},
        {"a duration too short to change the step goes round once too",
         {1e-30f},
         true,
         {1.0f},
         {"k1 apply 1", "k1 finish", "k1 begin"},
         {"k1"},
         0.0f},
        {"a zero-length keyframe in a loop that takes time is finished on every round",
         {0.0f, 0.5f},
         true,
         {0.75f},
         {"k1 apply 1", "k1 finish", "k2 begin", "k2 apply 1", "k2 finish", "k1 begin", "k1 apply 1", "k1 finish",
          "k2 begin", "k2 apply 0.5"},
         {"k2", "k1"},
         0.25f},
        {"zero-length keyframes without a loop are passed through",
         {0.0f, 0.0f, 1.0f},
         false,
         {0.5f},
         {"k1 apply 1", "k1 finish", "k2 begin", "k2 apply 1", "k2 finish", "k3 begin", "k3 apply 0.5"},
         {"k3"},
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Played played(c.durations, c.loop);
        for (const float step : c.steps)
            played.animation.Update(step);
        EXPECT_EQ(played.journal, c.journal);
        EXPECT_EQ(played.Order(), c.order);
        if (!played.animation.GetKeyframeList().empty()) {
            // Exact comparison works because the expected times are zero or sums of powers of two,
            // which float holds without rounding.
            EXPECT_EQ(played.animation.GetKeyframeList().front()->GetCurrentTime(), c.frontTime);
        }
    }
}

TEST(Animation, APausedAnimationStandsStill)
{
    Played played({0.5f, 0.5f}, true);
    played.animation.SetPaused(true);
    // Longer than k1 lasts, so time saved up during the pause would show later as k1 finishing.
    // Instead the next step alone counts: 0.25 of 0.5 gives "apply 0.5".
    played.animation.Update(0.75f);
    EXPECT_TRUE(played.journal.empty());
    played.animation.SetPaused(false);
    played.animation.Update(0.25f);
    EXPECT_EQ(played.journal, (Journal{"k1 apply 0.5"}));
}

// An onFinish that empties the list (a widget stopping its animation) ends
// the step there, looping or not: the finished keyframe is not put back.
TEST(Animation, AnOnFinishThatEmptiesTheListEndsTheAnimation)
{
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        Played played({0.25f, 1.0f}, loop);
        // Replaces the callback set by Played, so it has to note the finish itself. The clear
        // drops the list's reference to the very keyframe whose callback is running, with 0.25 of
        // the step still unspent.
        played.animation.GetKeyframeList().front()->SetOnFinish([&played] {
            played.journal.push_back("k1 finish");
            played.animation.GetKeyframeList().clear();
        });
        played.animation.Update(0.5f);
        EXPECT_EQ(played.journal, (Journal{"k1 apply 1", "k1 finish"}));
        EXPECT_TRUE(played.animation.GetKeyframeList().empty());
    }
}

TEST(Animation, RefusesAStepThatIsNotANumber)
{
    // A loop could never use up an infinite step, since infinity minus 1 is still infinity. Minus
    // infinity is refused as not finite rather than passed over as a step below zero.
    const float inf = std::numeric_limits<float>::infinity();
    for (const float step : {std::nanf(""), inf, -inf}) {
        SCOPED_TRACE(step);
        Played played({1.0f}, true);
        const std::string log = qx::testsupport::CapturedStderr([&] { played.animation.Update(step); });
        EXPECT_NE(log.find("Update: refused, not finite: dt ="), std::string::npos) << log;
        EXPECT_TRUE(played.journal.empty());
    }
}

}  // namespace
