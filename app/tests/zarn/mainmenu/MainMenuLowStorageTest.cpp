// The main menu over the running application's services: with the device's
// free space at 1 MiB or less when the game is activated, the menu freezes
// on its first update and switches the save game's saving off, so that no
// later save writes a byte; with more room it runs on.

#include <gtest/gtest.h>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/FileInfo.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/mainmenu/MainMenuLayer.h"
#include "zarn/save/SaveGame.h"
#include "zarn/ui/ScreenIds.h"

namespace {

using qx::app::Application;

TEST(MainMenuLowStorage, TheApplicationsFreeSpaceDecidesTheFreezeAndSavingStaysOffForGood)
{
    const struct {
        uint32_t freeMiB;
        bool frozen;
    } cases[] = {{0, true}, {1, true}, {2, false}, {512, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeMiB);
        qx::testsupport::TempDir var;
        ASSERT_TRUE(var.IsValid());
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), var.WidePath(), L"/var",
                                 qx::VFS::ReadWrite);
        {
            Application app;
            const uint32_t free = c.freeMiB;
            app.GetServices().m_FreeSpace = [free] { return free; };
            app.OnActivate();
            app.PreInit();
            ASSERT_TRUE(app.GetSaveGame());

            zarn::mainmenu::MainMenuLayer layer(nullptr, zarn::ui::kReturnToMainMenu,
                                                zarn::mainmenu::MainMenuLayer::GetApplicationServices());
            for (int frame = 0; frame < 3; ++frame)
                layer.OnUpdate(16);
            EXPECT_EQ(c.frozen, layer.IsFrozen());
            EXPECT_EQ(c.frozen, app.GetSaveGame()->IsSavingDisabled());

            app.GetSaveGame()->Save(Application::kSavePath);
            qx::FileInfo info;
            EXPECT_EQ(!c.frozen, qx::VFS::GetVFS()->GetFileInfo(qx::String(Application::kSavePath), info))
                << "a save after the notice writes nothing";
        }
        qx::VFS::GetVFS()->Clear();
    }
}

}  // namespace
