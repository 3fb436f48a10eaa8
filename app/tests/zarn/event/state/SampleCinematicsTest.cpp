// The event camera as make-sample-content writes it, played the way the
// animated cinematics play it by default.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../../SampleContentTool.h"
#include "general/animation/AnimData3D.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/rendering/CutscenePlayer.h"

namespace zarn {
namespace event {
namespace state {
namespace {

// Mounts generated sample content as the read-only /published tree. The animation cache and the
// file system are process-wide, so both are cleared before and after, or a clip or mount left by
// one test would be seen by the next.
class SampleCinematics : public ::testing::Test {
protected:
    void SetUp() override
    {
        static qx::testsupport::TempDir dir;
        // Function-local statics are initialised once, so the tool runs for the first test only
        // and later ones reuse its output and status. An invalid temporary directory gives -1,
        // which fails the assertion below just as a failed tool run does.
        static const int status = dir.IsValid() ? zarntest::RunSampleContentTool(dir.Path("content")) : -1;
        ASSERT_EQ(0, status) << "no sample content";
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(boost::make_shared<qx::PosixFileSystem>(), dir.WidePath("content/published"),
                                 L"/published", qx::VFS::ReadOnly);
    }
    void TearDown() override
    {
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
    }
};

TEST_F(SampleCinematics, TheEventCameraPlaysItsIntroClipWithBothCarLocators)
{
    const AnimatedCutsceneComponent defaults;
    const boost::shared_ptr<rendering::CutscenePlayer> player = rendering::CutscenePlayer::CreateCutscenePlayer(
        defaults.GetModelFilename(), defaults.GetAnimationFilename(), defaults.GetLookAtName(),
        defaults.GetLookFromName());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->GetLocatorNode(L"racer"));
    EXPECT_TRUE(player->GetLocatorNode(L"cop"));
    EXPECT_TRUE(player->GetLocatorNode(L"Look_from"));
    EXPECT_TRUE(player->GetLocatorNode(L"Look_at"));

    player->StartCutscene(defaults.GetAnimationName());
    EXPECT_FLOAT_EQ(4.0f, player->GetAnimationTimeRemaining());
    player->Update(qx::Timestep(100));
    const Vectormath::Aos::Vector3 early = player->GetCameraController()->position;
    // Twenty more steps of 100 ms bring the clip to 2.1 s of its 4 s, well before its end.
    for (int i = 0; i < 20; ++i)
        player->Update(qx::Timestep(100));
    const Vectormath::Aos::Vector3 later = player->GetCameraController()->position;
    EXPECT_GT(Vectormath::Aos::length(later - early), 1.0f) << "the eye moves";
    // Up to 3 s more takes the clock to 5.1 s at most, past the 4 s clip. The cap makes a looping
    // clip fail the check below instead of hanging the test.
    for (int i = 0; i < 30 && player->GetAnimPlayer()->IsAnimating(); ++i)
        player->Update(qx::Timestep(100));
    EXPECT_FALSE(player->GetAnimPlayer()->IsAnimating()) << "played once";
}

}  // namespace
}  // namespace state
}  // namespace event
}  // namespace zarn
