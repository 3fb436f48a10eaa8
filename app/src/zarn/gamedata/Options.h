#pragma once
// The player's settings: three volumes, automatic acceleration, the speed
// unit, horizon tilt, tilt steering sensitivity, the in-race camera and the
// game language. Each is an option object over one top-level field of the
// save database's root object; nothing is cached, so a loaded, reset or
// replaced save is seen at once. A field is written only when a value
// changes, so a save normally holds only the settings that were changed.
// The save game writes the file (crash-safely) and tells the options when it
// has; the options never write it themselves.
//
// Thread and owner: the game application makes the one instance on the
// start-up thread right after the save game has loaded the save data, and
// destroys it with itself; afterwards it is used on the game thread, the one
// thread that touches the save database.

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/gamedata/BoolOption.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/FloatOption.h"
#include "zarn/gamedata/IntOption.h"

namespace zarn {
namespace gamedata {

class Options {
public:
    // Game languages of the "Locale" option; 0 until the player (or the
    // first start) chooses one.
    static constexpr int kLocaleUndefined = 0;
    static constexpr int kLocaleEnglish = 1;
    static constexpr int kLocaleLast = 8;
    // In-race cameras of the "CameraMode" option: 0 bumper, 1 bonnet,
    // 2 chase.
    static constexpr int kCameraModeChase = 2;

    // Builds the nine options over the save data that source names, with the
    // tilt-sensitivity range and default of the tuning table. When no
    // language is stored yet, stores the device's (English when it prefers
    // none of the game's), which marks "Locale" unsaved.
    explicit Options(const SaveDataSource& source, const DeviceLocale& locale = DeviceLocale::FromEnvironment());
    virtual ~Options();

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // The save game has written the file: every option is clean.
    void OnSaved();
    // Whether any option changed since the last save.
    bool AreAnyValuesUnsaved() const;
    // Every option back to its default (written only where it differs).
    void ResetToDefault();
    // Every option's item below basePath ("Options/Volume/Master").
    void AddToDebugMenu(const qx::String& basePath) const;

    FloatOption m_MasterVolume;
    FloatOption m_MusicVolume;
    FloatOption m_SoundVolume;
    BoolOption m_AutoAccelerate;
    BoolOption m_UseKPH;
    BoolOption m_HorizonTilt;
    FloatOption m_TiltSensitivity;
    IntOption m_CameraMode;
    IntOption m_Locale;
    // Run-time only, never saved: the tutorial race runs instead of the main
    // menu, and the run began with it.
    bool m_RunTutorial;
    bool m_StartedWithTutorial;
    // The nine options in member order; owns nothing.
    orvostl::vector<Option*> m_Options;

private:
    // Kept here so the options' pointers to it stay valid.
    SaveDataSource m_Source;
};

}  // namespace gamedata
}  // namespace zarn
