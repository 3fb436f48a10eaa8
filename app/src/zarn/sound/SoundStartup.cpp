/*
 * Runs the start-up sequence on the shared sound manager, scaling the music option on the way, and
 * does nothing when there is no manager.
 */
#include "zarn/sound/SoundStartup.h"

#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {

namespace {

constexpr float kMusicShareOfOption = 0.7f;
constexpr float kInterfaceVolume = 0.5f;

}  // namespace

void StartSound(const StartupVolumes& volumes)
{
    SoundManager* manager = SoundManager::GetSoundManager();
    if (!manager)
        return;
    manager->Init();
    // Returns at once while the manager has no event system, hence after Init.
    manager->KillOrResumeMusicIfUserMusic();
    SoundLoader::LoadUIEvents();
    SoundLoader::LoadMusicEventsComposed();
    manager->SetCategoryVolume("sounds", volumes.m_Sound);
    // An option of 0.5 sets 0.35.
    manager->SetCategoryVolume("music", volumes.m_Music * kMusicShareOfOption);
    manager->SetCategoryVolume("master", volumes.m_Master);
    manager->SetCategoryVolume("sounds/ui", kInterfaceVolume);
}

}  // namespace sound
}  // namespace zarn
