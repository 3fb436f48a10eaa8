// The main menu over the running application's services: with the device's
// free space at 1 MiB or less when the game is activated, the menu puts up
// the notice that never closes on its first update and switches the save
// game's saving off, so that no later save writes a byte; with more room it
// runs on. Inserted, it starts the menu music.

#include <gtest/gtest.h>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/FileInfo.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/mainmenu/MainMenuLayer.h"
#include "qx/EngineEvents.h"
#include "zarn/save/SaveGame.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace {

using qx::app::Application;

TEST(MainMenuApplicationServices, InsertedTheMenuStartsItsMusic)
{
    zarn::sound::SoundManager::DestroySoundManager();
    {
        Application app;
        zarn::mainmenu::MainMenuLayer layer(nullptr, zarn::ui::kReturnToMainMenu,
                                            zarn::mainmenu::MainMenuLayer::GetApplicationServices());
        layer.OnEvent(qx::LayerInsertEvent());
        zarn::sound::SoundManager* sounds = zarn::sound::SoundManager::GetSoundManager();
        ASSERT_TRUE(sounds);
        EXPECT_EQ(qx::String(L"music/music/main_menu"), sounds->GetMusicID());
    }
    zarn::sound::SoundManager::DestroySoundManager();
}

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
            // The dialogs asked of the game's factory (none is built here).
            std::vector<boost::shared_ptr<zarn::ui::DialogOptions>> dialogs;
            zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
            ASSERT_TRUE(factory);
            factory->SetDialogCreator([&dialogs](const boost::shared_ptr<zarn::ui::DialogOptions>& options) {
                dialogs.push_back(options);
                return boost::shared_ptr<zarn::ui::LayoutLayer>();
            });

            zarn::mainmenu::MainMenuLayer layer(nullptr, zarn::ui::kReturnToMainMenu,
                                                zarn::mainmenu::MainMenuLayer::GetApplicationServices());
            for (int frame = 0; frame < 3; ++frame)
                layer.OnUpdate(16);
            EXPECT_EQ(c.frozen, layer.IsFrozen());
            EXPECT_EQ(c.frozen, app.GetSaveGame()->IsSavingDisabled());
            ASSERT_EQ(c.frozen ? 1u : 0u, dialogs.size());
            if (c.frozen) {
                // Neither answer: only its update, which never ends it.
                EXPECT_FALSE(dialogs[0]->confirmCallback);
                EXPECT_FALSE(dialogs[0]->declineCallback);
                ASSERT_TRUE(dialogs[0]->updateCallback);
                EXPECT_FALSE(dialogs[0]->Update(qx::Timestep(100000)));
            }
            factory->SetDialogCreator(zarn::ui::LayoutLayerFactory::DialogCreator());

            app.GetSaveGame()->Save(Application::kSavePath);
            qx::FileInfo info;
            EXPECT_EQ(!c.frozen, qx::VFS::GetVFS()->GetFileInfo(qx::String(Application::kSavePath), info))
                << "a save after the notice writes nothing";
        }
        qx::VFS::GetVFS()->Clear();
    }
}

}  // namespace
