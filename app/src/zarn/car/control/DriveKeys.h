#pragma once
// A person at the window's keys, for a driver outside the program: the key
// model (KeyDriver) watches the local player's car each frame and logs the
// keys it presses and lets go, as it does them ("drive keys: Left down",
// "drive keys: Left up"; Left, Right and space, xdotool's names). It sends
// nothing to the car: whoever holds the keys presses them, and they steer
// through the window's own key lean (scripts/window-route.sh).
//
// Off unless the environment's ZARN_DRIVE_KEYS is "1" when the game starts
// (IsWanted). Game thread only, called once a frame before the race
// updates. Holds the player weakly, as DriveHints does.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/KeyLean.h"
#include "zarn/car/control/KeyDriver.h"

namespace zarn {
namespace car {

class RaycastDriver;

class DriveKeys {
public:
    // The key model with the window's key lean.
    explicit DriveKeys(const qx::KeyLean::Settings& lean);
    ~DriveKeys();
    DriveKeys(const DriveKeys&) = delete;
    DriveKeys& operator=(const DriveKeys&) = delete;

    // Whether the environment asks for the keys.
    static bool IsWanted();

    // What the player sees of the road: bearings to the centre line ahead
    // of the car (against the track's direction when backwards) and its
    // forward speed. All 0 without a car on a track.
    static KeyDriverView View(const RaycastDriver& driver, bool backwards);

    // One frame of stepMilliseconds; logs the keys that change. False (the
    // keys let go) when there is no player with a car on a track.
    bool Update(const boost::shared_ptr<RaycastDriver>& player, bool backwards, int32_t stepMilliseconds);

private:
    void InternalLog(int keys, bool brake);

    qx::KeyLean::Settings m_Lean;
    boost::weak_ptr<RaycastDriver> m_Player;
    std::unique_ptr<KeyDriver> m_Driver;
    int m_Keys = 0;
    bool m_Brake = false;
};

}  // namespace car
}  // namespace zarn
