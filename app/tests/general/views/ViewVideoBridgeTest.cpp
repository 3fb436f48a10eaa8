// The video view as the game drives it: on the game thread of a headless
// run, over a layer that clears the screen white, with the virtual clock's
// frames read back as the player sees them (landscape). The screen is a
// quarter of the tablet's, 384 x 512 points, so that the runs stay quick
// under the thread checker.

#include "general/views/ViewVideoBridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/opengles/qx/gles/GLES.h"
#include "qx/Layer.h"
#include "platform/linux/qx/NativeViewStack.h"
#include "qx/Platform.h"
#include "support/ClipEncoder.h"
#include "support/HeadlessLayerRun.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t kRed = 0xE02010, kGreen = 0x20C040, kBlue = 0x3040D0;
constexpr uint32_t kWhite = 0xFFFFFF;

// The intro's owner, once an update: sets the movie up, waits until it is
// ready, then plays and shows it, enables the controls at a chosen update
// and notes when it has finished.
class IntroLayer : public qx::Layer {
public:
    IntroLayer(const std::string& path, int controlsAt) : qx::Layer("Intro"), m_Path(path), m_ControlsAt(controlsAt)
    {
    }

    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        qx::gles::ClearColorx(0x10000, 0x10000, 0x10000, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }

    bool OnUpdate(const qx::Timestep&) override
    {
        ++m_Updates;
        if (m_Updates == 1) {
            m_Video = qx::IViewVideo::CreateViewVideo();
            m_Video->InitURL(qx::StringFromCString(m_Path.c_str()));
            // The set-up runs on the host's main thread and may already be
            // done: until the movie is preloaded it must read finished.
            // Finished is read first, as the set-up clears it last.
            const bool finished = m_Video->IsFinished();
            finishedDuringSetUp = finished || m_Video->IsPreloaded();
            return false;
        }
        if (!m_Video)
            return false;
        if (m_Video->IsFinished()) {
            finishedAt = m_Updates;
            skipped = m_Video->IsSkipped();
            // Asking took the finished movie off: the game's view is left.
            viewsLeft = qx::Platform::GetPlatform().GetViewStack()->GetViewCount();
            m_Video.reset();
            return false;
        }
        if (!m_Shown && m_Video->IsPreloaded()) {
            m_Shown = true;
            m_Video->Play();
            m_Video->SetOrientation(qx::Platform::GetPlatform().GetViewOrientation());
            qx::Platform::GetPlatform().PushView(m_Video);
        }
        if (m_Updates == m_ControlsAt) {
            m_Video->EnableControls();
            m_Video->EnableControls();  // already on its way: sends nothing more
        }
        return false;
    }

    // Finished, or already preloaded, right after InitURL.
    bool finishedDuringSetUp = false;
    int finishedAt = -1;
    bool skipped = false;
    size_t viewsLeft = 0;

private:
    const std::string m_Path;
    const int m_ControlsAt;
    int m_Updates = 0;
    bool m_Shown = false;
    boost::shared_ptr<qx::IViewVideo> m_Video;
};

struct IntroRun : support::HeadlessLayerRun {
    boost::shared_ptr<IntroLayer> layer;

    IntroRun()
    {
        screenWidthPoints = 384.0f;
        screenHeightPoints = 512.0f;
    }

    void Run(const std::string& path, int controlsAt, const std::string& script)
    {
        layer.reset(new IntroLayer(path, controlsAt));
        support::HeadlessLayerRun::Run(layer, script);
    }

    // The centre of each frame the player saw, as 0xRRGGBB.
    std::vector<uint32_t> Centres() const
    {
        std::vector<uint32_t> centres;
        for (const auto& frame : sink.GetFrames())
            centres.push_back(frame.PixelAt(frame.width / 2, frame.height / 2) >> 8);
        return centres;
    }
};

class ViewVideoBridgeTest : public ::testing::Test {
protected:
    // Half a second of each colour at ten pictures a second.
    std::string Clip()
    {
        support::ClipSpec spec;
        spec.colours = support::ColourRun({kRed, kGreen, kBlue}, 5);
        const std::string path = dir.Path("intro.avi");
        EXPECT_TRUE(support::WriteClip(path, spec));
        return path;
    }

    qx::testsupport::TempDir dir;
};

// The first frame of each run of a colour, and how long the run lasts.
struct ColourSpan {
    uint32_t colour;
    size_t first;
    size_t length;
};
std::vector<ColourSpan> Runs(const std::vector<uint32_t>& centres)
{
    std::vector<ColourSpan> runs;
    const uint32_t known[] = {kWhite, kRed, kGreen, kBlue};
    for (size_t i = 0; i < centres.size(); ++i) {
        uint32_t colour = 0x1;  // none of the known
        for (uint32_t k : known)
            if (support::ColourNear(centres[i], k))
                colour = k;
        if (runs.empty() || runs.back().colour != colour)
            runs.push_back(ColourSpan{colour, i, 0});
        ++runs.back().length;
    }
    return runs;
}

TEST_F(ViewVideoBridgeTest, TheIntroPlaysEachColourForItsHalfSecondOverTheGameAndRepeatsFrameForFrame)
{
    const std::string path = Clip();
    IntroRun first;
    first.Run(path, -1, "frames 100\n");
    ASSERT_EQ(first.result, 0) << first.log;
    EXPECT_TRUE(first.layer->finishedDuringSetUp);
    EXPECT_FALSE(first.layer->skipped);
    EXPECT_EQ(first.layer->viewsLeft, 1u);

    const std::vector<ColourSpan> runs = Runs(first.Centres());
    // White until the movie is shown, half a second (30 frames at 60 a
    // second, one more or less as the milliseconds fall) of each colour,
    // then the game again once the movie has left.
    ASSERT_EQ(runs.size(), 5u) << first.log;
    EXPECT_EQ(runs[0].colour, kWhite);
    EXPECT_LE(runs[0].length, 4u);
    const uint32_t colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[1 + i].colour, colours[i]) << "run " << i;
        EXPECT_GE(runs[1 + i].length, 29u) << "run " << i;
        EXPECT_LE(runs[1 + i].length, 31u) << "run " << i;
    }
    EXPECT_EQ(runs[4].colour, kWhite);
    // The game learns of the end at its next update (frame i of the sink
    // follows update i + 1).
    EXPECT_EQ(static_cast<size_t>(first.layer->finishedAt), runs[4].first + 2);

    IntroRun second;
    second.Run(path, -1, "frames 100\n");
    ASSERT_EQ(second.result, 0) << second.log;
    EXPECT_EQ(second.Centres(), first.Centres());
}

TEST_F(ViewVideoBridgeTest, ATapSkipsOnlyOnceTheControlsAreEnabled)
{
    const std::string path = Clip();
    IntroRun run;
    // A tap at frame 10 (before the controls) and one at frame 40 (after).
    run.Run(path, 30, "frames 60\nat 10 press 1 100 100\nat 11 release 1\nat 40 press 1 100 100\nat 41 release 1\n");
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(run.layer->skipped);
    EXPECT_EQ(run.layer->viewsLeft, 1u);
    const std::vector<uint32_t> centres = run.Centres();
    ASSERT_EQ(centres.size(), 60u);
    EXPECT_TRUE(support::ColourNear(centres[20], kRed));
    EXPECT_TRUE(support::ColourNear(centres[40], kGreen));
    // Gone from the frame after the tap's release.
    EXPECT_TRUE(support::ColourNear(centres[42], kWhite));
    EXPECT_TRUE(support::ColourNear(centres[59], kWhite));
    EXPECT_GE(run.layer->finishedAt, 42);
    EXPECT_LE(run.layer->finishedAt, 43);
}

TEST_F(ViewVideoBridgeTest, AMissingOrBrokenMovieFinishesWithinOneFrame)
{
    ASSERT_TRUE(dir.WriteFile("broken.avi", "RIFF\x10\x00\x00\x00" "AVI LIST"));
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", dir.Path("nothing_here.avi")},
        {"broken", dir.Path("broken.avi")},
    };
    for (const auto& c : cases) {
        IntroRun run;
        run.Run(c.path, -1, "frames 6\n");
        ASSERT_EQ(run.result, 0) << c.name << ": " << run.log;
        EXPECT_EQ(run.layer->finishedAt, 2) << c.name;
        EXPECT_FALSE(run.layer->skipped) << c.name;
        EXPECT_NE(run.log.find("it finishes at once"), std::string::npos) << c.name << ": " << run.log;
        for (uint32_t centre : run.Centres())
            EXPECT_TRUE(support::ColourNear(centre, kWhite)) << c.name;
    }
}

TEST(ViewVideoBridgeCommandsTest, ControlsAreNotSentToAFinishedMovieAndTheViewTakesNoOrientation)
{
    // No host: the view's messages run where they are sent.
    boost::shared_ptr<qx::IViewVideo> video = qx::IViewVideo::CreateViewVideo();
    ASSERT_TRUE(video);
    EXPECT_FALSE(video->IsFinished());
    // No view stack: the tablet's screen.
    EXPECT_EQ(video->GetUntransformedWidth(), 1024);
    EXPECT_EQ(video->GetUntransformedHeight(), 768);
    EXPECT_EQ(video->GetListener(), nullptr);
    EXPECT_FALSE(video->SetOrientation(boost::shared_ptr<qx::Orientation>()));
    qx::testsupport::CapturedStderr([&] { video->InitURL(L"/no/such/movie.avi"); });
    EXPECT_TRUE(video->IsFinished());
    EXPECT_TRUE(video->IsPreloaded());
    video->EnableControls();
    EXPECT_FALSE(video->ControlsEnabled());
    video->Play();
    EXPECT_FALSE(video->IsPlaying());
}

}  // namespace
