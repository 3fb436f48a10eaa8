#pragma once
// The game's fixed knowledge of its sound data: the event projects and
// sample banks under "/published/sounds", which are loaded when, the
// category volumes of a race's sounds, the ids of the interface sounds, the
// choice of race music and the engine banks of each car. Everything goes
// through the sound manager.
//
// Game thread, like the sound manager. The id functions hand out references
// to their own static strings, made on the first call and kept until exit.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"

namespace zarn {
namespace sound {

class Sound;

class SoundLoader {
public:
    static void LoadUIEvents();
    static void LoadMusicEventsComposed();
    static void LoadMusicEventsLicensed();
    static void LoadEffectsEvents();
    static void LoadVOEvents();
    // The effects and voice-over projects, then the in-race category volumes
    // ("sounds/in_game" silent until the race fades it in).
    static void LoadGameEvents();
    static void UnloadGameEvents();

    // The engine of a car, by the engine name its sound data gives: its
    // project and bank ("/published/sounds/engine/" + name + ".fev" and
    // ".fsb", the bank loaded whole before the call returns), and an owned,
    // unstarted sound of its engine event. A name that could leave the
    // engine folder (one holding "/", "\" or "..") is refused with a log
    // line: null, nothing loaded.
    static boost::shared_ptr<Sound> LoadEngine(const qx::String& engineName);
    static void UnloadEngine(const qx::String& engineName);
    // name + "/car/" + name + "/" + name + "_engine".
    static qx::String GetEngineEventID(const qx::String& engineName);
    static bool IsValidEngineName(const qx::String& engineName);

    static const qx::String& GetUISoundBack();
    static const qx::String& GetUISoundTapToContinue();
    static const qx::String& GetUISoundLocked();
    static const qx::String& GetUISoundCamera();
    static const qx::String& GetUISoundSelect();
    static const qx::String& GetUISoundPopupNo();
    static const qx::String& GetUISoundPopupYes();
    static const qx::String& GetUISoundPopup();
    static const qx::String& GetUISoundToggle();
    static const qx::String& GetUISoundRadial();
    static const qx::String& GetUISoundNavigate();
    static const qx::String& GetUISoundHome();

    // One of "music/music/t1" to "t3", uniformly, written into one static
    // string: copy it before the next call.
    static const qx::String& GetRandomComposedMusicID();
    static const qx::String& GetRandomLicensedMusicID();
};

}  // namespace sound
}  // namespace zarn
