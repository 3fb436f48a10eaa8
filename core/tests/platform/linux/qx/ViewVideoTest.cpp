// The native video view with a main thread of the test's own: this thread
// is the main thread, and what the view hands it runs at RunPending. The
// platform's clock is the test's; the window shows the 768 x 1024 point
// screen at one pixel a point, and frames are composited at chosen times.

#include "platform/linux/qx/ViewVideo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/qx/DeviceOrientation.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "platform/linux/qx/ViewUIViewBridge.h"
#include "qx/MovieSound.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "support/Captured.h"
#include "support/ClipEncoder.h"
#include "support/TempDir.h"

#include "ViewFixtures.h"

namespace {

constexpr uint32_t kRed = 0xE02010, kGreen = 0x20C040, kBlue = 0x3040D0, kBackground = 0x000000;
constexpr int kScreenWidth = 768, kScreenHeight = 1024;

typedef qx::ViewUIViewBridge<qx::ViewVideo, qx::IView> VideoHolder;

class ViewVideoTest : public ::testing::Test {
protected:
    ViewVideoTest() : device(kScreenWidth, kScreenHeight), stack(window, mainThread, device)
    {
        window.SetScreen(kScreenWidth, kScreenHeight, 1.0f);
        qx::Platform& platform = qx::Platform::GetPlatform();
        platform.SetTimeSource([this] { return now; });
        platform.SetViewStack(&stack);
        holder = MakeHolder();
        view = holder->GetNativeView();
    }
    ~ViewVideoTest() override
    {
        stack.PopAllViews();
        holder.reset();
        qx::Platform& platform = qx::Platform::GetPlatform();
        platform.SetViewStack(nullptr);
        platform.SetTimeSource(boost::function<uint64_t()>());
    }

    boost::shared_ptr<VideoHolder> MakeHolder()
    {
        qx::PlatformRect frame;
        frame.width = 1024;
        frame.height = 768;
        return boost::shared_ptr<VideoHolder>(
            new VideoHolder(std::unique_ptr<qx::ViewVideo>(new qx::ViewVideo(&mainThread, frame))));
    }

    // Three colours of a tenth of a second each.
    std::string Clip(int damagedFrame = -1)
    {
        support::ClipSpec spec;
        spec.colours = {kRed, kGreen, kBlue};
        spec.damagedFrame = damagedFrame;
        const std::string path = dir.Path("clip.avi");
        EXPECT_TRUE(support::WriteClip(path, spec));
        return path;
    }

    using ::testing::Test::SetUp;

    // The view's set-up as the bridge sends it.
    void SetUp(const std::string& path)
    {
        view->BeginSetUp();
        mainThread.Post([this, path] { view->InitURL(path); });
        mainThread.RunPending();
    }

    // The screen's centre in a frame composited at the time, as 0xRRGGBB.
    uint32_t CentreAt(uint64_t time)
    {
        now = time;
        std::vector<uint8_t> frame(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255;
        window.GetCompositor().Composite(kScreenWidth, kScreenHeight, 1.0f, time, frame);
        const uint8_t* p = &frame[(static_cast<size_t>(kScreenHeight / 2) * kScreenWidth + kScreenWidth / 2) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }

    qx::testsupport::TempDir dir;
    qx::MainThreadQueue mainThread;
    viewfixtures::TestWindow window;
    qx::DeviceOrientation device;
    qx::NativeViewStack stack;
    uint64_t now = 5000;
    boost::shared_ptr<VideoHolder> holder;
    qx::ViewVideo* view = nullptr;
};

TEST_F(ViewVideoTest, ASetUpIsFinishedWhileOnItsWayAndReadyOnceItHasRun)
{
    EXPECT_FALSE(view->IsFinished());
    EXPECT_FALSE(view->IsPreloaded());
    view->BeginSetUp();
    EXPECT_TRUE(view->IsFinished());
    EXPECT_FALSE(view->IsPreloaded());
    const std::string path = Clip();
    mainThread.Post([this, path] { view->InitURL(path); });
    mainThread.RunPending();
    EXPECT_FALSE(view->IsFinished());
    EXPECT_TRUE(view->IsPreloaded());
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_FALSE(view->ControlsEnabled());
    EXPECT_FALSE(view->IsSkipped());
}

TEST_F(ViewVideoTest, TheGamesSoundHearsOfTheMovieAtItsSetUpAndWhenItsViewGoes)
{
    std::vector<std::string> heard;
    qx::MovieSoundHooks hooks;
    hooks.movieSetUp = [&heard] { heard.push_back("set up"); };
    hooks.movieGone = [&heard] { heard.push_back("gone"); };
    qx::SetMovieSoundHooks(hooks);
    SetUp(Clip());
    EXPECT_EQ(std::vector<std::string>{"set up"}, heard);
    stack.PopAllViews();
    view = nullptr;
    holder.reset();
    EXPECT_EQ((std::vector<std::string>{"set up", "gone"}), heard);

    // A view that never set a movie up leaves the sound alone.
    holder = MakeHolder();
    holder.reset();
    qx::ClearMovieSoundHooks();
    EXPECT_EQ((std::vector<std::string>{"set up", "gone"}), heard);
    qx::NotifyMovieSetUp();  // no hooks: nothing to call
    EXPECT_EQ(2u, heard.size());
}

TEST_F(ViewVideoTest, EachColourIsOnTheScreenForItsTenthOfASecondThenTheMovieEndsAndLeaves)
{
    SetUp(Clip());
    ASSERT_TRUE(stack.PushView(holder));
    now = 5000;
    view->Play();
    EXPECT_TRUE(view->IsPlaying());
    const struct {
        uint64_t time;
        uint32_t colour;
    } shown[] = {
        {5000, kRed}, {5099, kRed}, {5100, kGreen}, {5150, kGreen}, {5199, kGreen}, {5200, kBlue}, {5299, kBlue},
    };
    for (const auto& s : shown)
        EXPECT_TRUE(support::ColourNear(CentreAt(s.time), s.colour)) << "at " << s.time;
    EXPECT_FALSE(view->IsFinished());
    // Past the last picture's tenth: the game sees the end, and the view's
    // wish to leave the stack, at once; the main thread cleans up after.
    EXPECT_EQ(CentreAt(5300), kBackground);
    EXPECT_TRUE(view->IsFinished());
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_FALSE(view->IsSkipped());
    EXPECT_TRUE(view->TakePopRequest());
    EXPECT_FALSE(view->TakePopRequest());
    mainThread.RunPending();
    EXPECT_EQ(stack.GetViewCount(), 1u);
}

TEST_F(ViewVideoTest, ThePictureOfATimeIsTheSameHoweverFarDecodingHasGone)
{
    SetUp(Clip());
    ASSERT_TRUE(stack.PushView(holder));
    now = 0;
    view->Play();
    // Asked at once, and again at the same time after a pause that lets
    // the decoder fill the queue: the same picture.
    const uint32_t first = CentreAt(150);
    const uint32_t again = CentreAt(150);
    EXPECT_TRUE(support::ColourNear(first, kGreen));
    EXPECT_EQ(first, again);
}

TEST_F(ViewVideoTest, PauseHoldsThePictureAndPlayGoesOnFromThere)
{
    SetUp(Clip());
    ASSERT_TRUE(stack.PushView(holder));
    now = 1000;
    view->Play();
    EXPECT_TRUE(support::ColourNear(CentreAt(1050), kRed));
    now = 1050;
    view->Pause();
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_TRUE(support::ColourNear(CentreAt(9000), kRed));
    now = 9000;
    view->Play();
    EXPECT_TRUE(support::ColourNear(CentreAt(9049), kRed));
    EXPECT_TRUE(support::ColourNear(CentreAt(9050), kGreen));
}

TEST_F(ViewVideoTest, AMovieThatCannotPlayIsReadyAndFinishedAtTheEndOfItsSetUp)
{
    const std::string clip = Clip();
    const std::string whole = dir.ReadFile("clip.avi");
    const struct {
        const char* name;
        bool write;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"cut in its header", true, whole.substr(0, whole.size() / 20)},
        {"not a movie", true, std::string(4096, '\x17')},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(std::string("bad_") + std::to_string(&c - cases) + ".avi");
        if (c.write) {
            ASSERT_TRUE(dir.WriteFile(path.substr(dir.Path().size() + 1), c.bytes)) << c.name;
        }
        const std::string log = qx::testsupport::CapturedStderr([&] { SetUp(path); });
        EXPECT_TRUE(view->IsPreloaded()) << c.name;
        EXPECT_TRUE(view->IsFinished()) << c.name;
        EXPECT_FALSE(view->IsPlaying()) << c.name;
        EXPECT_NE(log.find("it finishes at once"), std::string::npos) << c.name << ": " << log;
        // An owner that shows it anyway is asked to take it off.
        EXPECT_FALSE(view->TakePopRequest()) << c.name;
        ASSERT_TRUE(stack.PushView(holder)) << c.name;
        EXPECT_TRUE(view->TakePopRequest()) << c.name;
        ASSERT_TRUE(stack.PopView()) << c.name;
    }
}

TEST_F(ViewVideoTest, AMovieCutShortPlaysWhatItHasThenEnds)
{
    support::ClipSpec spec;
    spec.colours = support::ColourRun({kRed, kGreen, kBlue}, 3);
    const std::string whole = dir.Path("whole.avi");
    ASSERT_TRUE(support::WriteClip(whole, spec));
    const std::string bytes = dir.ReadFile("whole.avi");
    // AVI keeps its index at the end: a cut there leaves the pictures.
    ASSERT_TRUE(dir.WriteFile("cut.avi", bytes.substr(0, bytes.size() * 3 / 4)));
    // What the decoding thread says of the cut stays within the capture.
    bool ended = false;
    qx::testsupport::CapturedStderr([&] {
        SetUp(dir.Path("cut.avi"));
        ASSERT_TRUE(view->IsPreloaded());
        ASSERT_FALSE(view->IsFinished());
        ASSERT_TRUE(stack.PushView(holder));
        now = 0;
        view->Play();
        EXPECT_TRUE(support::ColourNear(CentreAt(50), kRed));
        // The movie ends within its own length, not later.
        for (uint64_t t = 0; t <= 900 && !ended; t += 100)
            ended = CentreAt(t) == kBackground && view->IsFinished();
    });
    EXPECT_TRUE(ended);
}

TEST_F(ViewVideoTest, ADamagedPacketKeepsThePictureBeforeItUntilTheNextOne)
{
    // The decoding thread writes its line when it meets the packet: by the
    // time the picture after it shows, within the capture.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        SetUp(Clip(1));
        ASSERT_TRUE(stack.PushView(holder));
        now = 0;
        view->Play();
        EXPECT_TRUE(support::ColourNear(CentreAt(50), kRed));
        EXPECT_TRUE(support::ColourNear(CentreAt(150), kRed));
        EXPECT_TRUE(support::ColourNear(CentreAt(250), kBlue));
    });
    EXPECT_NE(log.find("skipped"), std::string::npos) << log;
    EXPECT_EQ(CentreAt(300), kBackground);
    EXPECT_TRUE(view->IsFinished());
}

TEST_F(ViewVideoTest, ATapBeforeTheControlsAreEnabledStartsAStoppedMovieAndNeverSkips)
{
    SetUp(Clip());
    ASSERT_TRUE(stack.PushView(holder));
    view->OnTouchEnded(10, 10, false);
    EXPECT_TRUE(view->IsPlaying());
    view->OnTouchEnded(10, 10, false);
    EXPECT_TRUE(view->IsPlaying());
    view->Stop();
    EXPECT_FALSE(view->IsPlaying());
    view->OnTouchEnded(10, 10, true);
    EXPECT_FALSE(view->IsPlaying());
    view->OnTouchEnded(10, 10, false);
    EXPECT_TRUE(view->IsPlaying());
    EXPECT_FALSE(view->IsSkipped());
    EXPECT_FALSE(view->IsFinished());
    EXPECT_EQ(stack.GetViewCount(), 1u);
}

TEST_F(ViewVideoTest, ATapWithTheControlsEnabledSkipsAndThePopTakesOffOnlyTheMoviesOwnView)
{
    SetUp(Clip());
    ASSERT_TRUE(stack.PushView(holder));
    now = 0;
    view->Play();
    view->EnableControls();
    EXPECT_TRUE(view->ControlsEnabled());
    // Another view came over the movie meanwhile: it stays.
    boost::shared_ptr<VideoHolder> other = MakeHolder();
    ASSERT_TRUE(stack.PushView(other));
    view->OnTouchEnded(10, 10, false);
    EXPECT_TRUE(view->IsSkipped());
    EXPECT_TRUE(view->IsFinished());
    EXPECT_FALSE(view->IsPlaying());
    ASSERT_TRUE(view->TakePopRequest());
    ASSERT_TRUE(stack.PopView(static_cast<const qx::NativeView*>(view)));
    ASSERT_EQ(stack.GetViewCount(), 1u);
    EXPECT_EQ(stack.GetView(), other);
    // The movie's own end, noticed later, asks nothing more.
    view->MovieFinished();
    EXPECT_FALSE(view->TakePopRequest());
    EXPECT_EQ(CentreAt(1000), kBackground);
}

TEST_F(ViewVideoTest, TheMovieLiesAcrossTheScreenTurnedAsTheOrientationSays)
{
    SetUp(Clip());
    ASSERT_TRUE(stack.PushView(holder));
    const int32_t angles[] = {90, -90};
    for (int32_t angle : angles) {
        const qx::Orientation orientation(kScreenWidth, kScreenHeight, angle);
        EXPECT_FALSE(view->SetQXOrientation(&orientation));
        mainThread.RunPending();
        const boost::shared_ptr<const qx::ViewPicture> picture = view->GetPictureAt(now);
        ASSERT_TRUE(picture) << angle;
        EXPECT_EQ(picture->degrees, angle == 90 ? 90.0f : -90.0f);
        EXPECT_EQ(picture->widthPoints, 1024.0f);
        EXPECT_EQ(picture->heightPoints, 768.0f);
        EXPECT_EQ(picture->centerX, 384.0f);
        EXPECT_EQ(picture->centerY, 512.0f);
    }
    EXPECT_TRUE(qx::ViewVideo::ShouldAutorotateToInterfaceOrientation(qx::ViewVideo::kLandscapeRight));
    EXPECT_TRUE(qx::ViewVideo::ShouldAutorotateToInterfaceOrientation(qx::ViewVideo::kLandscapeLeft));
    EXPECT_FALSE(qx::ViewVideo::ShouldAutorotateToInterfaceOrientation(1));
}

}  // namespace
