#pragma once
// The device a whole-game test runs on: no audio device (the game's own
// sound start-up on the null output, whose inspector tells what plays) and
// room to spare in the documents folder, which may sit on a full disk here
// and is not what these runs look at.

#include "zarn/Application.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/sound/SoundStartup.h"

namespace zarntest {

inline void UseQuietDevice(qx::app::Application::Services& services)
{
    services.m_StartSound = [](const zarn::sound::StartupVolumes& volumes) {
        zarn::sound::SoundManager::InitSettings settings;
        settings.m_Output = qx::audio::AudioOutputKind::Null;
        zarn::sound::SoundManager::GetSoundManager()->Init(settings);
        zarn::sound::StartSound(volumes);
    };
    services.m_FreeSpace = [] { return 512u; };
}

}  // namespace zarntest
