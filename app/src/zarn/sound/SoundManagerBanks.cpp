// The sound manager's event projects and sample banks, opened by the audio
// layer straight from the bundle's resource folder.

#include "qx/Platform.h"
#include "zarn/sound/SoundLog.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {

namespace audio = qx::audio;

std::string SoundManager::InternalFullPath(const qx::String& path) const
{
    return qx::StringToStdString(qx::Platform::GetPlatform().GetResourcePath() + path);
}

void SoundManager::LoadEvents(const qx::String& path)
{
    audio::AudioProject project;
    if (m_EventSystem)
        m_EventSystem->LoadProject(InternalFullPath(path).c_str(), &project);
    // A failed load is recorded too, with an unset handle: the path counts as
    // loaded, and its unload has nothing to release.
    m_EventProjects[path] = project;
    QX_LOG(g_SoundTrace) << "LoadEvents: " << path << (project.IsSet() ? "" : " (not loaded)") << "\n";
}

void SoundManager::UnloadEvents(const qx::String& path)
{
    auto found = m_EventProjects.find(path);
    if (found == m_EventProjects.end())
        return;
    if (found->second.IsSet())
        found->second.Release();
    m_EventProjects.erase(found);
}

void SoundManager::LoadFSB(const qx::String& path, bool blocking, unsigned int streamInstance)
{
    if (!m_EventSystem)
        return;
    const std::string fullPath = InternalFullPath(path);
    unsigned int mode = streamInstance != 0 ? audio::kBankStream : audio::kBankSample;
    if (!blocking)
        mode |= audio::kBankNonBlocking;
    audio::SampleBank bank;
    // A missing or unreadable bank records nothing (the layer says why).
    if (m_EventSystem->CreateSampleBank(fullPath.c_str(), mode, &bank) != audio::Result::Ok)
        return;
    if (m_EventSystem->PreloadSampleBank(fullPath.c_str(), streamInstance, bank) != audio::Result::Ok) {
        bank.Release();
        return;
    }
    const qx::String full = qx::StringFromStdString(fullPath);
    for (PreloadedSound& entry : m_PreloadedSounds) {
        if (entry.m_Path != full)
            continue;
        // One record per path: the older bank goes (what plays from it keeps
        // its samples), and so does its preload under another instance.
        if (entry.m_StreamInstance != streamInstance)
            m_EventSystem->UnloadSampleBank(fullPath.c_str(), entry.m_StreamInstance);
        entry.m_Sound.Release();
        entry.m_StreamInstance = streamInstance;
        entry.m_Sound = bank;
        return;
    }
    PreloadedSound entry;
    entry.m_Path = full;
    entry.m_StreamInstance = streamInstance;
    entry.m_Sound = bank;
    m_PreloadedSounds.push_back(entry);
}

void SoundManager::UnloadFSB(const qx::String& path)
{
    if (!m_EventSystem)
        return;
    const std::string fullPath = InternalFullPath(path);
    const qx::String full = qx::StringFromStdString(fullPath);
    for (auto it = m_PreloadedSounds.begin(); it != m_PreloadedSounds.end(); ++it) {
        if (it->m_Path != full)
            continue;
        m_EventSystem->UnloadSampleBank(fullPath.c_str(), it->m_StreamInstance);
        it->m_Sound.Release();
        m_PreloadedSounds.erase(it);
        return;
    }
    // Never preloaded here: the layer may still hold a preload of its own.
    m_EventSystem->UnloadSampleBank(fullPath.c_str(), 0);
}

void SoundManager::DumpBanks()
{
    for (const PreloadedSound& entry : m_PreloadedSounds)
        QX_LOG(g_SoundTrace) << "bank " << entry.m_Path << " stream instance " << entry.m_StreamInstance << "\n";
    for (const auto& project : m_EventProjects)
        QX_LOG(g_SoundTrace) << "project " << project.first << (project.second.IsSet() ? "" : " (not loaded)")
                             << "\n";
}

}  // namespace sound
}  // namespace zarn
