// The award reaches the save file: a race ended over the real progression
// and save game leaves a file that loads with the same career points.

#include <gtest/gtest.h>

#include "RaceEndRig.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/save/SaveGame.h"

namespace zarn {
namespace event {
namespace {

namespace CareerType = gamedata::CareerType;
using raceendtest::RaceEndRig;

class RaceEndSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, so nothing is saved without a valid
        // directory.
        ASSERT_TRUE(m_Dir.IsValid());
        // The VFS is shared by the whole process, so mounts left by another test go first. After
        // the mount, paths under /var lead into the temporary directory.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath(), L"/var",
                                 qx::VFS::ReadWrite);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // The race's progression and save as the application wires them.
    static void UseReal(RaceEndRig& rig, gamedata::ProgressionManager& progression, save::SaveGame& saveGame)
    {
        // Starts from the rig's own services and swaps only the ones below, so the rest still come
        // from the rig's doubles. The lambdas hold references, so the progression and the save
        // must outlive the race.
        RaceEndServices services = rig.race->GetRaceEndServices();
        services.m_GetSelectedCareer = [&progression]() { return progression.GetSelectedCareer(); };
        services.m_GetCareerPoints = [&progression](CareerType::CareerType career) {
            return progression.GetCareerPoints(career);
        };
        services.m_SetCareerPoints = [&progression](uint32_t points, CareerType::CareerType career) {
            progression.SetCareerPoints(points, career);
        };
        services.m_GetEventRating = [&progression](const qx::String& id) { return progression.GetEventRating(id); };
        services.m_SetEventRating = [&progression](const qx::String& id, Rating::Rating rating) {
            progression.SetEventRating(id, rating);
        };
        services.m_UpdateProgression = [&progression]() { progression.UpdateProgression(); };
        services.m_Save = [&saveGame]() { saveGame.Save(qx::String(save::SaveGame::s_FilepathBin)); };
        rig.race->SetRaceEndServices(services);
        RaceComponent::Services raceServices = rig.race->GetServices();
        raceServices.m_GetCareerPoints = [&progression]() {
            return progression.GetCareerPoints(progression.GetSelectedCareer());
        };
        rig.race->SetServices(raceServices);
    }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(RaceEndSaveTest, TheSaveReloadsWithThePointsTheRaceAwarded)
{
    gamedata::GameDescriptionComponent game;
    uint32_t awarded = 0;
    {
        // The inner scope ends the first save, progression and race before the file is read back,
        // so the points have to come from the file. Within it the rig is declared last and thus
        // destroyed first, while the objects its services refer to still exist.
        save::SaveGame saveGame((qx::String(save::SaveGame::s_FilepathBin)));
        gamedata::ProgressionManager progression(&game, saveGame.GetDatabase());
        progression.LoadProgression();
        progression.InitProgression();
        progression.SetSelectedCareer(CareerType::Racer);
        progression.SetCareerPoints(1000, CareerType::Racer);
        // The other career gets a small value of its own to show that the award leaves it alone
        // and that both totals come back.
        progression.SetCareerPoints(7, CareerType::Cop);

        RaceEndRig rig;
        UseReal(rig, progression, saveGame);
        rig.progress.bounty = 250;
        // Resetting after UseReal makes the race read its starting points again, now 1000 from the
        // real progression. The award is 100000 for the Gold plus 250 of bounty, so the total
        // becomes 101250 and the gain 100250.
        rig.race->Reset();
        EXPECT_EQ(1000u, rig.race->GetCareerPointsAtStart());
        rig.SetLocalResult(0, Rating::Gold);
        rig.race->CompleteRace();
        awarded = progression.GetCareerPoints(CareerType::Racer);
        EXPECT_EQ(1000u + 100000u + 250u, awarded);
        EXPECT_EQ(100250, rig.race->GetCareerPointsGained());
        EXPECT_EQ(0, rig.race->GetOtherCareerPoints());
    }
    ASSERT_TRUE(m_Dir.Exists("zarn_save.sb"));
    save::SaveGame reloaded((qx::String(save::SaveGame::s_FilepathBin)));
    // Tells a save that was read from the file from one that merely started empty.
    ASSERT_TRUE(reloaded.WasLoaded());
    gamedata::ProgressionManager progression(&game, reloaded.GetDatabase());
    progression.LoadProgression();
    EXPECT_EQ(awarded, progression.GetCareerPoints(CareerType::Racer));
    EXPECT_EQ(7u, progression.GetCareerPoints(CareerType::Cop));
}

}  // namespace
}  // namespace event
}  // namespace zarn
