#pragma once
// The application as the platform layer sees it: the one object that owns
// the receiver of the platform's life-cycle callbacks.

#include <cstdint>
#include <string>

namespace qx {

class IPlatformDelegate;

// A condition a host's script waits for: the screen of the id is in the
// state (0 off, 1 transitioning in, 2 active, 3 transitioning out, 4
// closed).
struct ScriptScreenCondition {
    int32_t screenId = 0;
    int32_t screenState = 0;
    // In place of the screen: a loading screen has loaded and waits for
    // the tap.
    bool loaded = false;
};

class IApplication {
public:
    virtual ~IApplication() {}
    virtual IPlatformDelegate* GetPlatformDelegate() = 0;
    // Hosts without a player (headless runs): while on, the game drives the
    // local player's car itself as a player would. False when the game has
    // no such driving. Any thread; takes effect from the next frame.
    virtual bool SetAutodrive(bool /*on*/) { return false; }

    // The hosts' screen commands (a script's "screen", "tap" and "wait
    // screen", the window's keys). Each is false when the game has no such
    // thing.
    //
    // Shows the screen of the id: the top screen transitions to it, or,
    // with no screen up, the screen's layer is pushed. Any thread; takes
    // effect from the next frame.
    virtual bool ShowScreen(int32_t /*screenId*/) { return false; }
    // Where a tap of the target lands, in the device's points (upright, as
    // touches are reported): for "LAYOUT/ENTITY" the centre of that entity
    // of the top screen's layout of that name (more names go down its
    // sub-layouts), for "X Y" that point of the 1024 x 768 screen the
    // layers see. Only while the game thread stands still: on it, or while
    // it waits for the host between frames (a headless run's commands).
    virtual bool FindTapPoint(const std::string& /*target*/, float& /*x*/, float& /*y*/) { return false; }
    // Whether the condition holds now. The same threads as FindTapPoint.
    virtual bool IsScriptConditionMet(const ScriptScreenCondition& /*condition*/) { return false; }
    // A script's "race": loads the event of that id of the game's
    // description, or else the event of that path below the game's event
    // folder, through its loading screen, from the next frame. False (with
    // a log line) when the game has no such event. The same threads as
    // FindTapPoint.
    virtual bool LoadEventByID(const std::string& /*id*/) { return false; }

    // The race HUD's buttons that a host's keys or pad buttons tap, as a
    // finger would.
    enum HostControl { kPauseControl = 1, kCameraControl, kGadget1Control, kGadget2Control, kGadget3Control };
    // Where a tap of the control lands now, in the device's points (as
    // FindTapPoint gives them): false while no race HUD shows it (no race,
    // or no gadget on that button). Any thread; the points are those of
    // the game's last frame.
    // While a race is paused only the pause control is shown: its place is
    // the pause screen's resume button.
    virtual bool FindControlPoint(int32_t /*control*/, float& /*x*/, float& /*y*/) { return false; }
    // Whether a race runs unpaused under its HUD now: a pad's stick then
    // steers, else it moves a pointer over the screens. Any thread.
    virtual bool IsDriving() { return false; }

    // The game's application singleton, made on the first call from any
    // thread. Defined by the game, not by the engine.
    static IApplication* GetApplication();
};

}  // namespace qx
