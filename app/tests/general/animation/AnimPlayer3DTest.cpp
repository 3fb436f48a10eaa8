// The animation player on clip tables built from the format's tables
// (OldFormatTree) and on small node trees whose tracks show, in their
// nodes' translations, which clock and which weight animated them.

#include "general/animation/AnimPlayer3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "general/animation/AnimData3D.h"
#include "general/math/SignalFilter.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/OldFormatTree.h"

namespace {

using midp::ReferenceCountedPointer;
using qx::testsupport::CapturedStderr;
using qx::testsupport::OldFormatTree;

// These short names let an expected flags value be written as the exact sum of its bits. The tests
// compare the whole flags word, so a bit that should be clear fails a test just as a missing one
// does.
constexpr uint32_t kAnimating = AnimPlayer3D::kAnimating;
constexpr uint32_t kLooping = AnimPlayer3D::kLooping;
constexpr uint32_t kValid = AnimPlayer3D::kValidClip;

// One clip record of a table, with the values the file would hold.
struct Clip {
    // The defaults of frames 10 to 20 give 400 to 800 ms at the player's 40 ms per frame, the
    // range most expected times here are worked out from. Changing them would shift the cases that
    // write Clip{"c"} or leave out the frames.
    explicit Clip(std::string clipId, uint16_t start = 10, uint16_t end = 20)
        : id(std::move(clipId)), startFrame(start), endFrame(end)
    {
    }

    std::string id;
    uint16_t startFrame;
    uint16_t endFrame;
    // Clips loop and snap unless a test says otherwise. A test about stopping at the end must
    // clear loop, and one about fading must clear blendSnap, or the weights jump to their targets
    // with no fade to observe.
    bool loop = true;
    uint16_t blendTime = 50;
    bool blendSnap = true;
    std::vector<std::pair<std::string, uint16_t>> triggers;
    struct Window {
        std::string name;
        uint16_t startFrame;
        uint16_t endFrame;
    };
    std::vector<Window> windows;
};

// Turns a Clip into the "channel" record the loader reads. Triggers and windows share one
// "Children" list, triggers first, and keep their order within each kind; the tests that expect
// events in file order rely on that.
OldFormatTree ClipRecord(const Clip& clip)
{
    OldFormatTree record("channel");
    record.Text("id", clip.id)
        .U16("startframe", clip.startFrame)
        .U16("endframe", clip.endFrame)
        .Bool("loop", clip.loop)
        .U16("blendTime", clip.blendTime)
        .Bool("blendSnap", clip.blendSnap);
    std::vector<OldFormatTree> children;
    for (const auto& trigger : clip.triggers)
        children.push_back(OldFormatTree("trigger").Text("id", trigger.first).U16("atframe", trigger.second));
    for (const Clip::Window& window : clip.windows) {
        children.push_back(OldFormatTree("window")
                               .Text("id", window.name)
                               .U16("startframe", window.startFrame)
                               .U16("endframe", window.endFrame));
    }
    // A clip with neither triggers nor windows gets no "Children" entry instead of an empty list,
    // so such plain clips also put the loader through a record that lacks the field.
    if (!children.empty())
        record.Children("Children", children);
    return record;
}

// Narrows a wide string one character at a time, which keeps the text intact for ASCII only. The
// clip, trigger and window names in these tests must therefore stay ASCII for the logged events to
// match.
std::string Ascii(const qx::String& text)
{
    return std::string(text.begin(), text.end());
}

// Every call a listener gets, as "<step>:<event> <name> ..." with the step
// the test was in when it came.
class EventLog : public AnimPlayer3D::TriggerListener, public AnimPlayer3D::WindowListener {
public:
    virtual ~EventLog() {}

    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override
    {
        Add("trigger " + Ascii(name), player);
    }
    void OnAnimWindowStart(const qx::String& name, int start, int end, AnimPlayer3D* player) override
    {
        Add("begin " + Ascii(name) + Range(start, end), player);
    }
    void OnAnimWindowUpdate(const qx::String& name, int start, int end, AnimPlayer3D* player, float fraction) override
    {
        // Two decimals keep the expected text short, but exact ties round to the even digit: 0.375
        // is logged as 0.38 and 0.625 as 0.62. Expected strings have to follow that rule and not
        // round halves up.
        char text[32];
        std::snprintf(text, sizeof text, " %.2f", fraction);
        Add("update " + Ascii(name) + Range(start, end) + text, player);
    }
    void OnAnimWindowEnd(const qx::String& name, int start, int end, AnimPlayer3D* player) override
    {
        Add("end " + Ascii(name) + Range(start, end), player);
    }

    // Stays 0 until a test advances it, so an event sent while a clip is being chosen would show
    // up as "0:...". Tests that leave it alone see that prefix on every event.
    int step = 0;
    std::vector<std::string> events;
    // Runs after each call is noted, with the event's text.
    std::function<void(const std::string&, AnimPlayer3D&)> react;

private:
    static std::string Range(int start, int end) { return " " + std::to_string(start) + "-" + std::to_string(end); }
    // The event is stored before react runs, because react may choose another clip, rebind the
    // player or unset the listener. The stored text carries the step number, while react receives
    // the text without it and can compare against "trigger switch" directly.
    void Add(const std::string& event, AnimPlayer3D* player)
    {
        events.push_back(std::to_string(step) + ":" + event);
        if (react)
            react(event, *player);
    }
};

// A keyframe track on translation whose sequence runs through from at
// sequence time 0 to to at 10 s, driven by controller.
ReferenceCountedPointer<m3g::AnimationTrack> TranslationTrack(m3g::AnimationController* controller,
                                                              const float (&from)[3], const float (&to)[3])
{
    ReferenceCountedPointer<m3g::KeyframeSequence> sequence(
        new m3g::KeyframeSequence(2, 3, m3g::KeyframeSequence::LINEAR));
    sequence->SetKeyframe(0, 0, from);
    sequence->SetKeyframe(1, 10000, to);
    ReferenceCountedPointer<m3g::AnimationTrack> track(
        new m3g::AnimationTrack(sequence.get(), m3g::Object3D::TRANSLATION));
    track->SetController(controller);
    return track;
}

// The name is what ties a controller to a clip: the player binds clip "run" to the controller
// called "AC_run". A controller built without a name, like the head's, belongs to no clip and
// keeps its own timing.
ReferenceCountedPointer<m3g::AnimationController> NamedController(const wchar_t* name)
{
    ReferenceCountedPointer<m3g::AnimationController> controller(new m3g::AnimationController());
    controller->SetName(name);
    return controller;
}

float TranslationX(const m3g::Node& node)
{
    float xyz[3];
    node.GetTranslation(xyz);
    return xyz[0];
}

float TranslationY(const m3g::Node& node)
{
    float xyz[3];
    node.GetTranslation(xyz);
    return xyz[1];
}

// A model tree of a runner:
//   root
//     body: x = run's sequence time x run's weight, y = 100 x idle's weight
//     head: x = its own clock (an unnamed controller at weight 1)
// The tree holds controllers for "AC_run" and "AC_idle", none for "AC_jump".
struct RunnerTree {
    RunnerTree()
    {
        root = new m3g::Group();
        body = new m3g::Group();
        body->SetName(L"body");
        head = new m3g::Group();
        head->SetName(L"head");
        root->AddChild(body.get());
        root->AddChild(head.get());
        run = NamedController(L"AC_run");
        idle = NamedController(L"AC_idle");
        headClock = new m3g::AnimationController();
        // The pointer returned by TranslationTrack lasts until the end of the statement, so from
        // then on it is the node that keeps the track alive. The controllers are also held as
        // members because the tests read their weights and reference times later.
        body->AddAnimationTrack(TranslationTrack(run.get(), {0, 0, 0}, {10000, 0, 0}).get());
        // Both keyframes hold the same value, so this track does not depend on time: whatever the
        // clock says, y is 100 times idle's weight.
        body->AddAnimationTrack(TranslationTrack(idle.get(), {0, 100, 0}, {0, 100, 0}).get());
        head->AddAnimationTrack(TranslationTrack(headClock.get(), {0, 0, 0}, {10000, 0, 0}).get());
    }

    ReferenceCountedPointer<m3g::Group> root, body, head;
    ReferenceCountedPointer<m3g::AnimationController> run, idle, headClock;
};

// Each case plays clip "c" (frames 10 to 20: 400 to 800 ms) from its start
// with both listeners set and takes the steps, numbered from 1.
struct EventCase {
    const char* name;
    bool loop;
    std::vector<std::pair<std::string, uint16_t>> triggers;
    std::vector<Clip::Window> windows;
    std::vector<float> steps;
    std::vector<std::string> events;
};

class AnimPlayer3DTest : public ::testing::Test {
protected:
    AnimPlayer3DTest() : m_Files(L"/t") {}

    // A table of the clips; loaded from a file built from their records.
    boost::shared_ptr<AnimData3D> Table(const std::vector<Clip>& clips, bool blended = false,
                                        const std::vector<std::string>& excludes = {}, float fps = 25.0f)
    {
        std::vector<OldFormatTree> children;
        for (const std::string& node : excludes)
            children.push_back(OldFormatTree("exclude").Text("id", node));
        for (const Clip& clip : clips)
            children.push_back(ClipRecord(clip));
        OldFormatTree model("model");
        model.F32("fps", fps).Bool("blended", blended).Children("Children", children);
        const std::vector<uint8_t> bytes = OldFormatTree("root").Children("Children", {model}).BuildFile();
        // The counter gives every table of a test its own file name. Tests that bind several
        // tables, or build one per case, would otherwise add a second file under a name already in
        // use.
        const qx::String name = qx::String(L"/clips") + std::to_wstring(m_Tables++).c_str() + L".bin";
        // The string is built from a pair of iterators because the image is binary: a constructor
        // taking a C string would stop at the first zero byte.
        m_Files.Files().AddFile(name, std::string(bytes.begin(), bytes.end()));
        boost::shared_ptr<AnimData3D> table(new AnimData3D());
        // The file was added under its name relative to the mount, so the load has to put "/t" in
        // front. EXPECT is used because an ASSERT returns without a value and would not compile in
        // a function that returns a table.
        EXPECT_TRUE(table->Load(L"/t" + name));
        return table;
    }

    // A player on a non-blended table of that one clip, without a tree.
    void PlayOne(AnimPlayer3D& player, const Clip& clip, int playFlags = 0)
    {
        player.SetNode(nullptr, Table({clip}));
        player.SetAnim(qx::String(clip.id.begin(), clip.id.end()), playFlags);
    }

    // The blended runner: idle first (so it starts at full weight), then
    // run, then jump, which snaps and has no controller in the tree.
    boost::shared_ptr<AnimData3D> RunnerTable(const std::vector<std::string>& excludes = {})
    {
        Clip idle{"idle", 0, 50};
        idle.blendTime = 300;
        idle.blendSnap = false;
        Clip run{"run", 10, 20};
        run.blendTime = 300;
        run.blendSnap = false;
        Clip jump{"jump", 30, 40};
        jump.loop = false;
        return Table({idle, run, jump}, true, excludes);
    }

    // What the listeners heard over the case's steps.
    std::vector<std::string> Events(const EventCase& c)
    {
        Clip clip{"c", 10, 20};
        clip.loop = c.loop;
        clip.triggers = c.triggers;
        clip.windows = c.windows;
        AnimPlayer3D player;
        EventLog log;
        player.triggerListener = &log;
        player.windowListener = &log;
        PlayOne(player, clip);
        for (float step : c.steps) {
            ++log.step;
            player.UpdateAnim(step);
        }
        return log.events;
    }

    // Reads the raw filter output of a clip's channel, before it is divided by the sum of the
    // filters. A missing channel reports a failure and gives -1, which lies outside the 0 to 1
    // range of weights, so a later comparison with a real weight fails too instead of
    // dereferencing the end iterator.
    float Filtered(const AnimPlayer3D& player, const qx::String& id)
    {
        const auto found = player.GetChannels().find(id);
        EXPECT_TRUE(found != player.GetChannels().end()) << Ascii(id);
        return found == player.GetChannels().end() ? -1.0f : found->second->weightFilter->GetFilteredValue();
    }

    qx::testsupport::MountedMemoryFileSystem m_Files;
    int m_Tables = 0;
};

TEST_F(AnimPlayer3DTest, ConstructionHoldsNoClipAndSetAnimWithoutTableDoesNothing)
{
    AnimPlayer3D player;
    EXPECT_TRUE(player.currentAnimId.empty());
    EXPECT_EQ(40.0f, player.frameDuration);
    EXPECT_EQ(0.0f, player.time);
    EXPECT_EQ(0, player.start);
    EXPECT_EQ(0, player.end);
    EXPECT_EQ(0u, player.flags);
    EXPECT_EQ(0.0f, player.totalTime);
    EXPECT_EQ(nullptr, player.triggerListener);
    EXPECT_EQ(nullptr, player.windowListener);
    EXPECT_FALSE(player.GetAnimData());
    EXPECT_FALSE(player.GetNode());

    // Even with the restart flag the call is ignored while no table is bound: the id stays empty
    // and no flag is set. The update that follows then finds nothing animating, so totalTime stays
    // at 0 as well.
    player.SetAnim(L"run", AnimPlayer3D::kPlayRestart);
    player.UpdateAnim(100.0f);
    EXPECT_TRUE(player.currentAnimId.empty());
    EXPECT_EQ(0u, player.flags);
    EXPECT_EQ(0.0f, player.time);
    EXPECT_EQ(0.0f, player.totalTime);
}

TEST_F(AnimPlayer3DTest, ClipTimesComeFromFramesAtFortyMillisecondsWhateverTheFileRate)
{
    struct Case {
        const char* name;
        uint16_t startFrame, endFrame;
        float fps;
        int start, end;
    };
    // Times are frame x 40 ms: frame 7 gives 280 and frame 65535 gives 2621400. The last result
    // needs more than 16 bits, yet is small enough for a float to hold exactly, so the tests can
    // compare times without a tolerance. The rate in the file must not alter any of them.
    const Case cases[] = {
        {"frames 10 to 20", 10, 20, 25.0f, 400, 800},
        {"at 30 fps", 10, 20, 30.0f, 400, 800},
        {"at 60 fps", 10, 20, 60.0f, 400, 800},
        {"from frame 0", 0, 1, 25.0f, 0, 40},
        {"one frame", 7, 7, 25.0f, 280, 280},
        {"the largest frame", 0, 65535, 25.0f, 0, 2621400},
    };
    for (const Case& c : cases) {
        Clip clip{"c", c.startFrame, c.endFrame};
        AnimPlayer3D player;
        player.SetNode(nullptr, Table({clip}, false, {}, c.fps));
        player.SetAnim(L"c", 0);
        EXPECT_EQ(c.start, player.start) << c.name;
        EXPECT_EQ(c.end, player.end) << c.name;
        EXPECT_EQ(static_cast<float>(c.start), player.time) << c.name;
        EXPECT_EQ(0, player.GetAnimTime()) << c.name;
        EXPECT_EQ(c.end - c.start, player.GetAnimDuration()) << c.name;
    }
}

TEST_F(AnimPlayer3DTest, AnIdOutsideTheTablePlaysTheFallbackRangeMarkedInvalid)
{
    AnimPlayer3D player;
    player.SetNode(nullptr, Table({Clip{"c", 10, 20}}));
    // The call reports the unknown id on stderr, so it runs inside the capture and the text can be
    // checked. The id is still taken over as the current one; the missing valid bit is what tells
    // callers that the range is not a real clip's.
    const std::string log = CapturedStderr([&] { player.SetAnim(L"missing", 0); });
    EXPECT_NE(std::string::npos, log.find("no clip missing")) << log;
    EXPECT_EQ(L"missing", player.currentAnimId);
    // The fallback range corresponds to frames 1 to 100 at 40 ms each, and it loops.
    EXPECT_EQ(40, player.start);
    EXPECT_EQ(4000, player.end);
    EXPECT_EQ(40.0f, player.time);
    EXPECT_EQ(kAnimating | kLooping, player.flags);
}

TEST_F(AnimPlayer3DTest, AClipEndingBeforeItsStartHoldsItsStartFrame)
{
    // A channel record without "endframe" reads as end frame 0.
    AnimPlayer3D player;
    const std::string log = CapturedStderr([&] { PlayOne(player, Clip{"c", 10, 0}); });
    EXPECT_NE(std::string::npos, log.find("before its start frame")) << log;
    EXPECT_EQ(400, player.start);
    // The end is raised to the start, so the length becomes 0 and not -400. The clip loops by
    // default, which makes this the hardest case for wrapping: a step of 100 ms is longer than the
    // whole clip, and the time has to stay at 400.
    EXPECT_EQ(400, player.end);
    EXPECT_EQ(0, player.GetAnimDuration());
    for (int i = 0; i < 3; ++i) {
        player.UpdateAnim(100.0f);
        EXPECT_EQ(400.0f, player.time) << i;
    }
}

TEST_F(AnimPlayer3DTest, FlagsFollowTheClipsLoopAndThePlayFlags)
{
    struct Case {
        const char* name;
        bool clipLoops;
        const wchar_t* id;
        int playFlags;
        uint32_t flags;
    };
    // Looping is set when the clip asks for it or when the loop play flag does; either is enough.
    // The other play flags steer how the clip starts and leave no trace in the player's flags.
    const Case cases[] = {
        {"a looping clip", true, L"c", 0, kAnimating | kLooping | kValid},
        {"a clip played once", false, L"c", 0, kAnimating | kValid},
        {"the loop play flag", false, L"c", AnimPlayer3D::kPlayLoop, kAnimating | kLooping | kValid},
        {"restart and snap add no bits", false, L"c", AnimPlayer3D::kPlayRestart | AnimPlayer3D::kPlaySnap,
         kAnimating | kValid},
        {"unknown play bits", false, L"c", 1 | 4 | 64 | 128, kAnimating | kValid},
        {"the fallback clip loops", false, L"missing", 0, kAnimating | kLooping},
    };
    for (const Case& c : cases) {
        Clip clip{"c", 10, 20};
        clip.loop = c.clipLoops;
        AnimPlayer3D player;
        player.SetNode(nullptr, Table({clip}));
        player.flags = 0xFFFFFFFFu;  // every other bit is cleared
        CapturedStderr([&] { player.SetAnim(c.id, c.playFlags); });
        EXPECT_EQ(c.flags, player.flags) << c.name;
    }
}

TEST_F(AnimPlayer3DTest, TimeAdvancesLoopsAndStopsAtTheClipEnd)
{
    struct Case {
        const char* name;
        bool loop;
        int playFlags;
        std::vector<float> steps;
        float time;
        bool animating;
        float totalTime;
    };
    // Crossing the end is what counts, not reaching it: 400 + 400 lands on 800 and still animates.
    // A wrap keeps the overshoot: 780 + 100 = 880 is 80 past the end, so the time becomes 480. A
    // step as long as the clip or longer is held at 800 instead, and the next step wraps from
    // there, as in 800 + 50 giving 450.
    const Case cases[] = {
        {"steps add up", false, 0, {100, 100, 50}, 650, true, 250},
        {"a step to the end frame stays", false, 0, {400}, 800, true, 400},
        {"played once, stops at the end", false, 0, {380, 100}, 800, false, 480},
        {"stopped, further steps change nothing", false, 0, {380, 100, 100, 100}, 800, false, 480},
        {"looping wraps past the end", true, 0, {380, 100}, 480, true, 480},
        {"the loop play flag wraps too", false, AnimPlayer3D::kPlayLoop, {380, 100}, 480, true, 480},
        {"a step of the clip's length holds the end", true, 0, {100, 400}, 800, true, 500},
        {"a longer step holds the end", true, 0, {100, 1000}, 800, true, 1100},
        {"it wraps again from the end", true, 0, {400, 50}, 450, true, 450},
        {"a zero step stands", true, 0, {0, 0}, 400, true, 0},
    };
    for (const Case& c : cases) {
        Clip clip{"c", 10, 20};
        clip.loop = c.loop;
        AnimPlayer3D player;
        PlayOne(player, clip, c.playFlags);
        for (float step : c.steps)
            player.UpdateAnim(step);
        EXPECT_EQ(c.time, player.time) << c.name;
        EXPECT_EQ(c.animating, player.IsAnimating()) << c.name;
        // The total takes the full length of each step accepted while animating, even when the
        // clip time is cut off at the end: 380 + 100 counts as 480 although the clip moved 400.
        // Steps after the stop add nothing.
        EXPECT_EQ(c.totalTime, player.totalTime) << c.name;
        EXPECT_EQ(static_cast<int>(c.time) - 400, player.GetAnimTime()) << c.name;
    }
}

TEST_F(AnimPlayer3DTest, SettingTheClipThatPlaysKeepsItsTimeUnlessRestarted)
{
    struct Case {
        const char* name;
        float timeBefore;
        int playFlags;
        float time;
    };
    const Case cases[] = {
        {"inside the clip it stays", 600, 0, 600},
        {"past the end it comes back to the end", 900, 0, 800},
        {"before the start it comes to the start", 100, 0, 400},
        {"restart goes back to the start", 600, AnimPlayer3D::kPlayRestart, 400},
    };
    for (const Case& c : cases) {
        AnimPlayer3D player;
        PlayOne(player, Clip{"c", 10, 20});
        // Writing time directly puts the player at points that normal updates would not leave it
        // at, such as 900 in a clip ending at 800. Setting the same clip again then has to pull
        // the value back into the 400 to 800 range.
        player.time = c.timeBefore;
        player.SetAnim(L"c", c.playFlags);
        EXPECT_EQ(c.time, player.time) << c.name;
        EXPECT_EQ(kAnimating | kLooping | kValid, player.flags) << c.name;
    }

    // A clip that stopped at its end starts over when set again.
    Clip once{"c", 10, 20};
    once.loop = false;
    AnimPlayer3D player;
    PlayOne(player, once);
    // 500 ms overshoots the 400 ms clip, so it stops at 800 with the animating bit cleared. That
    // cleared bit is what separates this from the cases above: setting a stopped clip starts it at
    // 400 again without the restart flag.
    player.UpdateAnim(500.0f);
    ASSERT_FALSE(player.IsAnimating());
    player.SetAnim(L"c", 0);
    EXPECT_EQ(400.0f, player.time);
    EXPECT_TRUE(player.IsAnimating());
}

TEST_F(AnimPlayer3DTest, WhileNotAnimatingTimeAndEventsStandStill)
{
    Clip clip{"c", 10, 20};
    clip.triggers = {{"t", 12}};
    AnimPlayer3D player;
    EventLog log;
    player.triggerListener = &log;
    PlayOne(player, clip);
    // The step stops at 450, short of the trigger at 480. If the paused step of 100 moved the
    // time, the trigger would be passed silently; after resuming, the walk runs from 450 to 550
    // and still finds it.
    player.UpdateAnim(50.0f);
    player.SetAnimating(false);
    EXPECT_EQ(kLooping | kValid, player.flags);
    player.UpdateAnim(100.0f);
    EXPECT_EQ(450.0f, player.time);
    EXPECT_EQ(50.0f, player.totalTime);
    EXPECT_TRUE(log.events.empty());

    player.SetAnimating(true);
    EXPECT_EQ(kAnimating | kLooping | kValid, player.flags);
    player.UpdateAnim(100.0f);
    EXPECT_EQ(550.0f, player.time);
    EXPECT_EQ(std::vector<std::string>{"0:trigger t"}, log.events);
}

TEST_F(AnimPlayer3DTest, TriggersFireInTheStepThatReachesThem)
{
    // A trigger fires when it lies after the previous time and at or before the new one. Frame 15
    // is 600 ms, so the step from 500 to 600 fires it and the step from 600 to 700 does not repeat
    // it. A wrapping step is walked in two parts: 780 to the end at 800, then 400 to 480, where
    // frame 12 at 480 is still included and the start frame is not.
    const EventCase cases[] = {
        {"a trigger inside the first step", true, {{"t12", 12}}, {}, {100, 100}, {"1:trigger t12"}},
        {"the upper bound is inclusive", true, {{"t15", 15}}, {}, {100, 100, 100}, {"2:trigger t15"}},
        // Fired once previous < t: the start frame is never passed forwards.
        {"the start frame does not fire in forward play", true, {{"t10", 10}}, {}, {100, 100}, {}},
        {"nor after zero steps", true, {{"t10", 10}}, {}, {0, 0, 100}, {}},
        {"the frame after the start fires", true, {{"t11", 11}}, {}, {0, 100}, {"2:trigger t11"}},
        {"the end frame fires in the step that reaches it", false, {{"t20", 20}}, {}, {100, 100, 100, 100, 100},
         {"4:trigger t20"}},
        {"the end frame fires in the step that passes it", false, {{"t20", 20}}, {}, {380, 100, 100},
         {"2:trigger t20"}},
        {"triggers in file order", true, {{"b", 13}, {"a", 11}}, {}, {200}, {"1:trigger b", "1:trigger a"}},
        {"the step that wraps reports the end, then the frames from the start",
         true,
         {{"t10", 10}, {"t11", 11}, {"t12", 12}, {"t13", 13}, {"t20", 20}},
         {},
         {380, 100},
         {"1:trigger t11", "1:trigger t12", "1:trigger t13", "2:trigger t20", "2:trigger t11", "2:trigger t12"}},
        {"a step of the clip's length does not wrap", true, {{"t10", 10}, {"t20", 20}}, {}, {100, 400},
         {"2:trigger t20"}},
        {"a clip played once does not wrap", false, {{"t10", 10}, {"t20", 20}}, {}, {380, 100, 100},
         {"2:trigger t20"}},
    };
    for (const EventCase& c : cases)
        EXPECT_EQ(c.events, Events(c)) << c.name;
}

TEST_F(AnimPlayer3DTest, WindowsBeginMoveAndEndOverSteps)
{
    // A window begins in the step that starts at or before its start and ends beyond it, so unlike
    // a trigger the clip's start frame does count. Progress is the elapsed part of the window: at
    // 600 ms in 480 to 640 it is 120 / 160 = 0.75. A step that begins or ends a window sends no
    // update for it. On a wrap, the part up to the clip's end is handled for the whole list before
    // the part from the start.
    const EventCase cases[] = {
        {"frames 12 to 16 over steps of 100",
         true,
         {},
         {{"w", 12, 16}},
         {100, 100, 100, 100},
         {"1:begin w 480-640", "2:update w 480-640 0.75", "3:end w 480-640"}},
        {"the first frames begin and end in the first step",
         true,
         {},
         {{"w", 10, 11}},
         {100, 100},
         {"1:begin w 400-440", "1:end w 400-440"}},
        {"a zero step leaves the start frame to the next step",
         true,
         {},
         {{"w", 10, 11}},
         {0, 100},
         {"2:begin w 400-440", "2:end w 400-440"}},
        {"a window of no length", true, {}, {{"w", 12, 12}}, {100}, {"1:begin w 480-480", "1:end w 480-480"}},
        {"small steps report progress",
         true,
         {},
         {{"w", 11, 13}},
         {50, 20, 20, 20, 20},
         {"1:begin w 440-520", "2:update w 440-520 0.38", "3:update w 440-520 0.62", "4:update w 440-520 0.88",
          "5:end w 440-520"}},
        {"windows in file order, each begun before it ends",
         true,
         {},
         {{"b", 12, 13}, {"a", 11, 14}},
         {200},
         {"1:begin b 480-520", "1:end b 480-520", "1:begin a 440-560", "1:end a 440-560"}},
        {"triggers before windows", true, {{"t", 12}}, {{"w", 12, 16}}, {100}, {"1:trigger t", "1:begin w 480-640"}},
        {"the step that wraps ends a window at the end and begins the first again",
         true,
         {},
         {{"a", 10, 11}, {"b", 19, 20}},
         {380, 100},
         {"1:begin a 400-440", "1:end a 400-440", "1:begin b 760-800", "2:end b 760-800", "2:begin a 400-440",
          "2:end a 400-440"}},
    };
    for (const EventCase& c : cases)
        EXPECT_EQ(c.events, Events(c)) << c.name;
}

TEST_F(AnimPlayer3DTest, AListenerChoosingAnotherClipMidStep)
{
    // The trigger walk goes on with the list it started with, against the
    // new time; the window walk reads the newly chosen clip's windows.
    Clip first{"first", 10, 20};
    // The three triggers sit at 440, 560 and 2400 ms. Listing "switch" first makes the clip change
    // happen before the other two are tested, and the following two lie on either side of the new
    // time.
    first.triggers = {{"switch", 11}, {"late", 14}, {"past", 60}};
    first.windows = {{"old", 11, 12}};
    Clip second{"second", 50, 60};
    second.windows = {{"new", 50, 51}};
    AnimPlayer3D player;
    EventLog log;
    player.triggerListener = &log;
    player.windowListener = &log;
    log.react = [](const std::string& event, AnimPlayer3D& p) {
        if (event == "trigger switch")
            p.SetAnim(L"second", 0);
    };
    player.SetNode(nullptr, Table({first, second}));
    player.SetAnim(L"first", 0);
    log.step = 1;
    player.UpdateAnim(100.0f);
    // "late" (560 ms) lies below the new time, 2000; "past" (2400) does not.
    // "new" begins from 400 < 2000, and its end (2040) is not reached.
    EXPECT_EQ((std::vector<std::string>{"1:trigger switch", "1:trigger late", "1:begin new 2000-2040"}), log.events);
    EXPECT_EQ(L"second", player.currentAnimId);
    EXPECT_EQ(2000.0f, player.time);
}

TEST_F(AnimPlayer3DTest, AListenerMayRebindThePlayerOrLeaveFromInsideItsCall)
{
    Clip clip{"c", 10, 20};
    clip.triggers = {{"rebind", 11}, {"after", 12}};
    clip.windows = {{"w", 11, 12}};

    // The walk still reads the table it started with, which the player no
    // longer holds.
    {
        // The replacement table has no other owner than the player, and binding it drops the
        // player's hold on the old one. The second trigger arriving shows that the walk keeps its
        // own hold on the old table, without which it would read freed memory.
        AnimPlayer3D player;
        EventLog log;
        player.triggerListener = &log;
        PlayOne(player, clip);
        log.react = [&](const std::string& event, AnimPlayer3D& p) {
            if (event == "trigger rebind")
                p.SetNode(nullptr, Table({Clip{"other", 1, 2}}));
        };
        player.UpdateAnim(100.0f);
        EXPECT_EQ((std::vector<std::string>{"0:trigger rebind", "0:trigger after"}), log.events);
    }
    // Listeners that unset themselves get no further calls.
    {
        AnimPlayer3D player;
        EventLog log;
        player.triggerListener = &log;
        player.windowListener = &log;
        PlayOne(player, clip);
        // Each pointer is cleared from inside the call it is serving, so the player has to look at
        // it again before the next call. Trigger "after" at 480 and the end of the window, also at
        // 480, would otherwise both be reported in this step.
        log.react = [](const std::string& event, AnimPlayer3D& p) {
            if (event == "trigger rebind")
                p.triggerListener = nullptr;
            if (event.compare(0, 5, "begin") == 0)
                p.windowListener = nullptr;
        };
        player.UpdateAnim(100.0f);
        EXPECT_EQ((std::vector<std::string>{"0:trigger rebind", "0:begin w 440-480"}), log.events);
    }
}

TEST_F(AnimPlayer3DTest, BadStepsAreRefusedAndChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Step {
        const char* name;
        std::function<void(AnimPlayer3D&, float)> call;
        const char* function;
    };
    const Step calls[] = {
        {"UpdateAnim", [](AnimPlayer3D& p, float ms) { p.UpdateAnim(ms); }, "UpdateAnim: refused"},
        {"UpdateAnimTime", [](AnimPlayer3D& p, float ms) { p.UpdateAnimTime(ms); }, "UpdateAnimTime: refused"},
        {"UpdateWeights", [](AnimPlayer3D& p, float ms) { p.UpdateWeights(ms); }, "UpdateWeights: refused"},
    };
    // The values cover both signs of not-a-number and of infinity, and a negative just below zero
    // to show that the limit is exactly 0. Zero itself is a valid step, used as such in other
    // tests.
    const float bad[] = {nan, -nan, inf, -inf, -1.0f, -0.001f};
    for (const Step& call : calls) {
        for (float ms : bad) {
            RunnerTree tree;
            AnimPlayer3D player;
            EventLog log;
            player.triggerListener = &log;
            player.SetNode(tree.root, RunnerTable());
            player.SetAnim(L"idle", 0);
            player.SetAnim(L"run", 0);
            // 45 ms is one filter step of 30 ms plus a remainder of 15, which leaves the player in
            // the middle of a fade from idle to run. In a settled state a refused step that still
            // moved the filters could go unnoticed.
            player.UpdateAnim(45.0f);
            const float time = player.time;
            const float idleWeight = Filtered(player, L"idle");
            const float x = TranslationX(*tree.body);
            const std::string out = CapturedStderr([&] { call.call(player, ms); });
            EXPECT_NE(std::string::npos, out.find(call.function)) << call.name << " " << ms << ": " << out;
            EXPECT_EQ(time, player.time) << call.name << " " << ms;
            EXPECT_EQ(45.0f, player.totalTime) << call.name << " " << ms;
            EXPECT_EQ(idleWeight, Filtered(player, L"idle")) << call.name << " " << ms;
            EXPECT_EQ(x, TranslationX(*tree.body)) << call.name << " " << ms;
        }
    }

    // A weight sum that is not a number leaves the controllers' weights.
    RunnerTree tree;
    AnimPlayer3D player;
    player.SetNode(tree.root, RunnerTable());
    player.SetAnim(L"run", 0);
    // A NaN sum would turn every divided weight into NaN and spread into the pose. The weights
    // must keep the values SetAnim gave them: run at 1 as the first clip chosen, idle at 0.
    const std::string out = CapturedStderr([&] { player.ApplyWeights(nan); });
    EXPECT_NE(std::string::npos, out.find("ApplyWeights: refused")) << out;
    EXPECT_EQ(1.0f, tree.run->m_Weight);
    EXPECT_EQ(0.0f, tree.idle->m_Weight);
}

TEST_F(AnimPlayer3DTest, ATreeOfAPlainTableFollowsTheClipTime)
{
    RunnerTree tree;
    AnimPlayer3D player;
    player.SetNode(tree.root, Table({Clip{"run", 10, 20}}));
    EXPECT_TRUE(player.GetChannels().empty());
    player.SetAnim(L"run", 0);
    // SetAnim poses the tree at the clip's start at once.
    EXPECT_EQ(400.0f, TranslationX(*tree.head));
    // The third step goes from 750 to 950, which is 150 past the end at 800, so the looping clip
    // continues at 550. Body and head agree because in a plain table no clip owns a controller and
    // the whole tree is animated with the clip time.
    const float steps[] = {100, 250, 200};
    const float times[] = {500, 750, 550};
    for (int i = 0; i < 3; ++i) {
        player.UpdateAnim(steps[i]);
        EXPECT_EQ(times[i], TranslationX(*tree.head)) << i;
        EXPECT_EQ(times[i], TranslationX(*tree.body)) << i;
    }
}

TEST_F(AnimPlayer3DTest, ABlendedTableBindsOneChannelPerClip)
{
    RunnerTree tree;
    AnimPlayer3D player;
    const std::string out =
        CapturedStderr([&] { player.SetNode(tree.root, RunnerTable({"head", "ghost", "body"})); });
    EXPECT_NE(std::string::npos, out.find("WARNING: exclude node not found: ghost")) << out;
    ASSERT_EQ(2u, player.GetExcludedNodes().size());
    EXPECT_EQ(tree.head.get(), player.GetExcludedNodes()[0].get());
    EXPECT_EQ(tree.body.get(), player.GetExcludedNodes()[1].get());

    ASSERT_EQ(3u, player.GetChannels().size());
    EXPECT_EQ(tree.idle.get(), player.GetChannels().at(L"idle")->controller.get());
    EXPECT_EQ(tree.run.get(), player.GetChannels().at(L"run")->controller.get());
    // A clip without a matching controller still gets a channel, because its filter has to take
    // part in the sum that the weights are divided by. That is how jump can push run and idle down
    // to 0.
    EXPECT_FALSE(player.GetChannels().at(L"jump")->controller);
    // The table's first clip starts at full weight, before any is chosen.
    EXPECT_EQ(1.0f, Filtered(player, L"idle"));
    EXPECT_EQ(0.0f, Filtered(player, L"run"));
    EXPECT_EQ(0.0f, Filtered(player, L"jump"));
    // Binding changes no clip state.
    EXPECT_TRUE(player.currentAnimId.empty());
    EXPECT_EQ(0u, player.flags);

    // Binding again starts over.
    player.SetNode(tree.root, RunnerTable());
    EXPECT_TRUE(player.GetExcludedNodes().empty());
    EXPECT_EQ(3u, player.GetChannels().size());
    player.SetNode(tree.root, Table({Clip{"c"}}));
    EXPECT_TRUE(player.GetChannels().empty());
}

TEST_F(AnimPlayer3DTest, ABlendedTableWithoutATreeSkipsTheBlend)
{
    // A model whose file could not be read still binds its table.
    AnimPlayer3D player;
    const std::string out = CapturedStderr([&] { player.SetNode(nullptr, RunnerTable({"head"})); });
    // The refusal concerns the blend alone: channels and excludes stay empty, but the table is
    // bound, so clip choice, time and flags go on working for a player without a model.
    EXPECT_NE(std::string::npos, out.find("SetNode: refused")) << out;
    EXPECT_TRUE(player.GetChannels().empty());
    EXPECT_TRUE(player.GetExcludedNodes().empty());
    EXPECT_TRUE(player.GetAnimData());
    player.SetAnim(L"run", 0);
    player.UpdateAnim(100.0f);
    EXPECT_EQ(500.0f, player.time);
    EXPECT_EQ(kAnimating | kLooping | kValid, player.flags);
}

TEST_F(AnimPlayer3DTest, TheFirstClipAndSnappingClipsTakeTheirWeightAtOnce)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, int>> plays;
        float idle, run;
    };
    // Run is set to blend over 300 ms, yet it takes weight 1 at once when it is the first clip
    // chosen, even though binding had given idle the full weight. Jump and the unknown clip have
    // no controller to show their weight, so both visible weights drop to 0.
    const Case cases[] = {
        {"the first clip after construction", {{L"run", 0}}, 0, 1},
        {"the snap play flag", {{L"run", 0}, {L"idle", AnimPlayer3D::kPlaySnap}}, 1, 0},
        {"a clip that snaps", {{L"run", 0}, {L"jump", 0}}, 0, 0},
        {"an unknown clip snaps, at no weight", {{L"run", 0}, {L"missing", 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        RunnerTree tree;
        AnimPlayer3D player;
        player.SetNode(tree.root, RunnerTable());
        CapturedStderr([&] {
            for (const auto& play : c.plays)
                player.SetAnim(play.first, play.second);
        });
        // Exact comparison is intended here: a snap must land on 0 or 1, and a weight that was
        // still on its way would differ.
        EXPECT_EQ(c.idle, tree.idle->m_Weight) << c.name;
        EXPECT_EQ(c.run, tree.run->m_Weight) << c.name;
        // No step has passed: the weights and the pose are there at once.
        EXPECT_EQ(100.0f * c.idle, TranslationY(*tree.body)) << c.name;
    }
}

TEST_F(AnimPlayer3DTest, ClipsCrossFadeOverStepsAsTheirFiltersMove)
{
    // From run to idle, which blends over 300 ms: each 30 ms filter step
    // keeps e of the distance to the target (90 % gone after 300 ms), and
    // the value shown moves linearly from the step before the last to the
    // last as the next step's time passes.
    const double e = std::exp(std::log(0.1) * 30.0 / 300.0);
    struct Case {
        const char* name;
        std::vector<float> steps;
        int filterSteps;
        int remainder;
    };
    // Each row splits the total time by 30 ms. 20 + 20 + 25 = 65 gives two filter steps and 5 ms
    // over, which works only if the unused part of a step is carried into the next. 45.9 counts as
    // 45, hence one step and 15 ms.
    const Case cases[] = {
        {"no step", {}, 0, 0},
        {"less than one filter step", {29}, 0, 29},
        {"one filter step", {30}, 1, 0},
        {"steps carry their remainder", {20, 20, 25}, 2, 5},
        {"a step's fraction of a millisecond is dropped", {45.9f}, 1, 15},
        {"ten filter steps", {100, 100, 100}, 10, 0},
        {"a remainder just short of a step", {329}, 10, 29},
        {"long after", {3000}, 100, 0},
    };
    for (const Case& c : cases) {
        RunnerTree tree;
        AnimPlayer3D player;
        player.SetNode(tree.root, RunnerTable());
        player.SetAnim(L"run", 0);
        player.SetAnim(L"idle", 0);
        for (float step : c.steps)
            player.UpdateAnim(step);
        // The output trails the filter by one step. After exactly 30 ms now is 0.794 but the
        // remainder is 0, so the expected weight is still 1. At 65 ms it is 0.794 - 0.163 x 5 /
        // 30, about 0.767. With no filter step yet, both ends are 1 and the weight does not move.
        const double now = std::pow(e, c.filterSteps);
        const double before = c.filterSteps > 0 ? std::pow(e, c.filterSteps - 1) : 1.0;
        const double run = before + (now - before) * c.remainder / 30.0;
        // The filters work in floats while the expectation is computed in doubles, and up to 100
        // steps add their rounding. The tolerance for y is a hundred times wider because y is the
        // weight multiplied by 100.
        EXPECT_NEAR(run, tree.run->m_Weight, 1e-5) << c.name;
        EXPECT_NEAR(1.0 - run, tree.idle->m_Weight, 1e-5) << c.name;
        EXPECT_NEAR(100.0 * (1.0 - run), TranslationY(*tree.body), 1e-3) << c.name;
    }
}

TEST_F(AnimPlayer3DTest, WeightsAreDividedByTheSumOfAllFilters)
{
    // Three clips part way: run fading out while idle fades in, then jump
    // cut in mid-fade snaps to itself alone.
    RunnerTree tree;
    AnimPlayer3D player;
    player.SetNode(tree.root, RunnerTable());
    player.SetAnim(L"run", 0);
    player.SetAnim(L"idle", 0);
    // 60 ms is two filter steps, enough for both clips to hold a real share: run is near 0.79 and
    // idle near 0.21. At 30 ms the output would still show run alone, and the division would be
    // checked on nothing but 0 and 1.
    player.UpdateAnim(60.0f);
    const float idle = Filtered(player, L"idle");
    const float run = Filtered(player, L"run");
    EXPECT_FLOAT_EQ(idle / (idle + run), tree.idle->m_Weight);
    EXPECT_FLOAT_EQ(run / (idle + run), tree.run->m_Weight);
    // The pose is the blend: idle's y at idle's weight.
    EXPECT_FLOAT_EQ(100.0f * tree.idle->m_Weight, TranslationY(*tree.body));

    player.SetAnim(L"jump", 0);
    EXPECT_EQ(0.0f, tree.idle->m_Weight);
    EXPECT_EQ(0.0f, tree.run->m_Weight);
    EXPECT_EQ(1.0f, Filtered(player, L"jump"));
}

TEST_F(AnimPlayer3DTest, AChosenClipsSequenceStartsAtTheBlendClock)
{
    RunnerTree tree;
    AnimPlayer3D player;
    player.SetNode(tree.root, RunnerTable());
    player.SetAnim(L"idle", 0);
    player.UpdateAnim(1000.0f);
    player.SetAnim(L"run", AnimPlayer3D::kPlaySnap);
    // The controller is given the pair (world 1000, sequence 0), so its sequence time is the blend
    // clock minus 1000. At total time 1250 that is 250, while the clip time, which counts from the
    // clip's own start at 400, is 650. Idle's second of play must not leak into run's sequence.
    EXPECT_EQ(1000, tree.run->GetReferenceWorldTime());
    EXPECT_EQ(0.0f, tree.run->GetReferenceSequenceTime());
    // Run's sequence counts from 0 at the moment it was chosen.
    player.UpdateAnim(250.0f);
    EXPECT_EQ(1250.0f, player.totalTime);
    EXPECT_EQ(650.0f, player.time);
    EXPECT_FLOAT_EQ(250.0f, TranslationX(*tree.body));
    // Setting the clip that plays keeps its sequence going.
    player.SetAnim(L"run", 0);
    // The clock stands at 1250 by now, so a reference moved by the second call would read 1250 and
    // the running motion would jump back to its beginning.
    EXPECT_EQ(1000, tree.run->GetReferenceWorldTime());
}

TEST_F(AnimPlayer3DTest, ExcludedNodesFollowTheClipTimeAndTheRestTheBlendClock)
{
    struct Case {
        const char* name;
        std::vector<std::string> excludes;
        float head;
    };
    // After run is chosen at total time 1000, 250 ms on: the clip time is
    // 650, the blend clock 1250.
    const Case cases[] = {
        {"no excludes", {}, 1250},
        {"the head excluded", {"head"}, 650},
    };
    for (const Case& c : cases) {
        RunnerTree tree;
        AnimPlayer3D player;
        player.SetNode(tree.root, RunnerTable(c.excludes));
        player.SetAnim(L"idle", 0);
        player.UpdateAnim(1000.0f);
        player.SetAnim(L"run", AnimPlayer3D::kPlaySnap);
        player.UpdateAnim(250.0f);
        // The head's controller keeps its default reference times, so the head shows whatever
        // clock it was animated with: 650 for the clip time, 1250 for the blend clock. The body
        // stays at 250 in both cases, since run's reference point is what sets its sequence.
        EXPECT_FLOAT_EQ(c.head, TranslationX(*tree.head)) << c.name;
        EXPECT_FLOAT_EQ(250.0f, TranslationX(*tree.body)) << c.name;
        // The excludes are switched back on afterwards.
        EXPECT_TRUE(tree.head->m_AnimationEnabled) << c.name;
    }
}

TEST_F(AnimPlayer3DTest, RebindingKeepsTheClipAndItsWeightsFollowTheNextSetAnim)
{
    RunnerTree tree;
    AnimPlayer3D player;
    player.SetNode(tree.root, RunnerTable());
    player.SetAnim(L"run", 0);
    player.UpdateAnim(100.0f);
    player.SetNode(tree.root, RunnerTable());
    EXPECT_EQ(L"run", player.currentAnimId);
    EXPECT_EQ(500.0f, player.time);
    EXPECT_EQ(kAnimating | kLooping | kValid, player.flags);
    // The new channels start over with the first clip at full weight.
    player.UpdateAnim(0.0f);
    EXPECT_EQ(1.0f, tree.idle->m_Weight);
    EXPECT_EQ(0.0f, tree.run->m_Weight);
    player.SetAnim(L"run", AnimPlayer3D::kPlayRestart);
    // The clip survived the rebind, so choosing run no longer counts as the first choice: it fades
    // in over its 300 ms instead of snapping, and its weight is still 0 at this moment.
    EXPECT_EQ(0.0f, tree.run->m_Weight);
    // The filtered value reaches a step's output as the next step's time
    // passes.
    player.UpdateAnim(60.0f);
    EXPECT_LT(0.0f, tree.run->m_Weight);
    EXPECT_FLOAT_EQ(1.0f, tree.run->m_Weight + tree.idle->m_Weight);
}

}  // namespace
