/*
 * Binds the settings to one save-data source and runs the group operations over a list of
 * base-class pointers. Construction comes first: it makes the options, stores a language if none
 * is set, then fills the list. Changes raise a flag in each option, which the save notification
 * lowers again.
 */
#include "zarn/gamedata/Options.h"

#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace gamedata {

// The tuning table must be available by now, as the tilt range is read from it. Without save data
// the language cannot be stored and still reads as undefined.
Options::Options(const SaveDataSource& source, const DeviceLocale& locale)
    : m_MasterVolume(L"MasterVolume", L"Volume/Master", 0.0f, 1.0f, 1.0f, m_Source),
      m_MusicVolume(L"MusicVolume", L"Volume/Music", 0.0f, 1.0f, 0.75f, m_Source),
      m_SoundVolume(L"SoundVolume", L"Volume/Sound", 0.0f, 1.0f, 1.0f, m_Source),
      m_AutoAccelerate(L"AutoAccelerate", L"Auto Accelerate", true, m_Source),
      m_UseKPH(L"UseKPH", L"Use KPH", false, m_Source),
      m_HorizonTilt(L"HorizonTilt", L"Tilt/Horizon Tilt", true, m_Source),
      m_TiltSensitivity(L"TiltSensitivity", L"Tilt/Steering Sensitivity",
                        debug::Tweaks::GetInstance()->m_ControlsMinTiltSensitivity,
                        debug::Tweaks::GetInstance()->m_ControlsMaxTiltSensitivity,
                        debug::Tweaks::GetInstance()->m_ControlsDefaultTiltSensitivity, m_Source),
      m_CameraMode(L"CameraMode", L"Camera Mode", 0, kCameraModeChase, kCameraModeChase, m_Source),
      m_Locale(L"Locale", L"Locale", kLocaleUndefined, kLocaleLast, kLocaleUndefined, m_Source),
      m_RunTutorial(false),
      m_StartedWithTutorial(false),
      m_Source(source)
{
    // The options hold the address of m_Source, which is set by now; none
    // reads it before this line.
    if (m_Locale.GetValue() == kLocaleUndefined)
        m_Locale.SetValue(GetDeviceLanguage(locale, kLocaleEnglish));
    // An option left out of this list would be missed by saving, resetting and the debug menu
    // alike.
    m_Options = {&m_MasterVolume, &m_MusicVolume,     &m_SoundVolume, &m_AutoAccelerate, &m_UseKPH,
                 &m_HorizonTilt,  &m_TiltSensitivity, &m_CameraMode,  &m_Locale};
}

Options::~Options() {}

// Clears flags without comparing values, so call it before any setting changes again after the
// write.
void Options::OnSaved()
{
    for (Option* option : m_Options)
        option->m_Unsaved = false;
}

bool Options::AreAnyValuesUnsaved() const
{
    for (const Option* option : m_Options) {
        if (option->m_Unsaved)
            return true;
    }
    return false;
}

// The language also returns to undefined; the device's language is picked only in the constructor.
void Options::ResetToDefault()
{
    for (Option* option : m_Options)
        option->ResetToDefault();
}

void Options::AddToDebugMenu(const qx::String& basePath) const
{
    for (const Option* option : m_Options)
        option->AddToDebugMenu(basePath);
}

}  // namespace gamedata
}  // namespace zarn
