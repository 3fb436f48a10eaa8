/*
 * Turns the game's fixed groups of sound data into paths, ids and volumes, and hands them to
 * SoundManager. The loading and unloading calls fetch the manager afresh each time and skip it
 * when it is null, as it is after system shutdown. Game loading joins two event projects with a
 * table of category volumes, while engine loading builds its paths and event id from a name that
 * is checked first. The interface and music ids come from static strings and need no manager.
 */
#include "zarn/sound/SoundLoader.h"

#include <cstdint>
#include <random>

#include "qx/EngineClock.h"
#include "qx/log/Guard.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {

namespace {

qx::log::LogBuffer g_Warn("SoundLoader/warn", &qx::log::warn, true, false);

const wchar_t* const kUIEvents = L"/published/sounds/ui/ui.fev";
const wchar_t* const kMusicComposedEvents = L"/published/sounds/music/music.fev";
const wchar_t* const kMusicLicensedEvents = L"/published/sounds/music_licensed/music_licensed.fev";
const wchar_t* const kEffectsEvents = L"/published/sounds/effects/effects.fev";
const wchar_t* const kVOEvents = L"/published/sounds/vo/vo.fev";
const wchar_t* const kEngineFolder = L"/published/sounds/engine/";

struct CategoryVolume {
    const char* m_Category;
    float m_Volume;
};

// Applied from top to bottom by LoadGameEvents. A name that does not resolve is skipped by the
// manager, so one absent category does not hold up the rows after it.
const CategoryVolume kGameCategoryVolumes[] = {
    {"sounds/in_game", 0.0f},
    {"sounds/in_game/collisions", 0.85f},
    {"sounds/in_game/powerups", 0.5f},
    {"sounds/in_game/tyres", 0.6f},
    {"sounds/in_game/vo", 0.5f},
    {"sounds/vo_cinematic", 0.5f},
};

void LoadEvents(const wchar_t* path)
{
    if (SoundManager* manager = SoundManager::GetSoundManager())
        manager->LoadEvents(path);
}

void UnloadEvents(const wchar_t* path)
{
    if (SoundManager* manager = SoundManager::GetSoundManager())
        manager->UnloadEvents(path);
}

}  // namespace

void SoundLoader::LoadUIEvents()
{
    LoadEvents(kUIEvents);
}

void SoundLoader::LoadMusicEventsComposed()
{
    LoadEvents(kMusicComposedEvents);
}

void SoundLoader::LoadMusicEventsLicensed()
{
    LoadEvents(kMusicLicensedEvents);
}

void SoundLoader::LoadEffectsEvents()
{
    LoadEvents(kEffectsEvents);
}

void SoundLoader::LoadVOEvents()
{
    LoadEvents(kVOEvents);
}

void SoundLoader::LoadGameEvents()
{
    // The projects are loaded before the volumes are set: a volume for a category that cannot be
    // found is dropped, not kept for later.
    LoadEffectsEvents();
    LoadVOEvents();
    SoundManager* manager = SoundManager::GetSoundManager();
    if (!manager)
        return;
    for (const CategoryVolume& entry : kGameCategoryVolumes)
        manager->SetCategoryVolume(entry.m_Category, entry.m_Volume);
}

// Undoes the two project loads of LoadGameEvents but leaves the category volumes as they were last
// set.
void SoundLoader::UnloadGameEvents()
{
    UnloadEvents(kEffectsEvents);
    UnloadEvents(kVOEvents);
}

// A single dot is accepted, so "gt.2" passes while "gt..2" is refused.
bool SoundLoader::IsValidEngineName(const qx::String& engineName)
{
    return engineName.find(L'/') == qx::String::npos && engineName.find(L'\\') == qx::String::npos &&
           engineName.find(L"..") == qx::String::npos;
}

// For "gt2" this gives "gt2/car/gt2/gt2_engine".
qx::String SoundLoader::GetEngineEventID(const qx::String& engineName)
{
    return engineName + L"/car/" + engineName + L"/" + engineName + L"_engine";
}

// A sound is returned even when there is no manager, so a non-null result shows that the name was
// accepted, not that the project and bank were loaded.
boost::shared_ptr<Sound> SoundLoader::LoadEngine(const qx::String& engineName)
{
    QX_FAIL_COND_V(!IsValidEngineName(engineName), g_Warn, boost::shared_ptr<Sound>(),
                   "engine name " << engineName << " reaches outside the engine folder");
    SoundManager* manager = SoundManager::GetSoundManager();
    if (manager) {
        // Project and bank are requested before the sound is made, because an event id resolves to
        // an unset handle while its project is unknown.
        manager->LoadEvents(kEngineFolder + engineName + L".fev");
        manager->LoadFSB(kEngineFolder + engineName + L".fsb", true, 0);
    }
    return boost::shared_ptr<Sound>(new Sound(GetEngineEventID(engineName), Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), false));
}

void SoundLoader::UnloadEngine(const qx::String& engineName)
{
    QX_FAIL_COND(!IsValidEngineName(engineName), g_Warn,
                 "engine name " << engineName << " reaches outside the engine folder");
    SoundManager* manager = SoundManager::GetSoundManager();
    if (!manager)
        return;
    // These paths must be built exactly as in LoadEngine, since projects and banks are found again
    // by path.
    manager->UnloadEvents(kEngineFolder + engineName + L".fev");
    manager->UnloadFSB(kEngineFolder + engineName + L".fsb");
}

// Each expansion defines one getter with its own static string, built on the first call; later
// calls only return the reference.
#define QX_SOUND_ID(function, text)        \
    const qx::String& SoundLoader::function() \
    {                                         \
        static const qx::String id(text);     \
        return id;                            \
    }

QX_SOUND_ID(GetUISoundBack, L"ui/generic/back")
QX_SOUND_ID(GetUISoundTapToContinue, L"ui/generic/tap")
QX_SOUND_ID(GetUISoundLocked, L"ui/generic/locked")
QX_SOUND_ID(GetUISoundCamera, L"ui/generic/camera")
QX_SOUND_ID(GetUISoundSelect, L"ui/generic/select")
QX_SOUND_ID(GetUISoundPopupNo, L"ui/generic/popup_no")
QX_SOUND_ID(GetUISoundPopupYes, L"ui/generic/popup_yes")
QX_SOUND_ID(GetUISoundPopup, L"ui/generic/popup")
QX_SOUND_ID(GetUISoundToggle, L"ui/generic/toggle")
QX_SOUND_ID(GetUISoundRadial, L"ui/generic/radial")
QX_SOUND_ID(GetUISoundNavigate, L"ui/generic/navigate")
QX_SOUND_ID(GetUISoundHome, L"ui/generic/home")
QX_SOUND_ID(GetRandomLicensedMusicID, L"music_licensed/music/licensed")

#undef QX_SOUND_ID

const qx::String& SoundLoader::GetRandomComposedMusicID()
{
    static const wchar_t* const kTracks[] = {L"music/music/t1", L"music/music/t2", L"music/music/t3"};
    static qx::String id;
    // Seeded afresh from the clock at each call. Calls a few milliseconds
    // apart give seeds that differ only in their low bits, which a plain
    // congruential generator would map to the same track: the seed sequence
    // spreads them first.
    const uint64_t clock = static_cast<uint64_t>(qx::EngineClock::GetTime() ^ qx::EngineClock::GetSeed());
    // A seed sequence keeps 32 bits of each element, so the 64-bit value goes in as two halves;
    // passed whole, its upper half would be lost.
    std::seed_seq seed{static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32)};
    std::mt19937 random(seed);
    // Both bounds are inclusive and must match the three entries of kTracks: a fourth track needs
    // an upper bound of 3.
    id = kTracks[std::uniform_int_distribution<int>(0, 2)(random)];
    return id;
}

}  // namespace sound
}  // namespace zarn
