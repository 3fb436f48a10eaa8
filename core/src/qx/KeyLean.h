#pragma once
// Keys held in place of a hand holding the device: each held steering key
// leans the device toward that side, a little more every moment, up to a
// full angle; a released one lets it come back toward level at the same
// rate. A tap is a small correction, a key held for the full angle over the
// rate (a fraction of a second with the defaults) reaches full lock. Up and
// Down lean the device forward and back the same way.
//
// The lean is kept as two angles in degrees in the window's axes: side (+
// the screen's right edge goes down) and forward (+ the screen's top edge
// goes down). Held keys aim at the full angle along their direction (two at
// once, diagonally, at the full angle in all), opposite keys cancel out.
//
// A rate of 0 is the old constant lean: the lean jumps to where the keys
// aim at once, held or released.
//
// Pure: no window, no clock of its own. Any thread, one owner.

#include <cstdint>

namespace qx {

class KeyLean {
public:
    enum Key { kLeft = 1, kRight = 2, kForward = 4, kBack = 8 };

    static constexpr double kDefaultFullDegrees = 36.0;
    // Tuned with the race runner's key model (--driver keys) on the first
    // events of both careers.
    static constexpr double kDefaultDegreesPerSecond = 100.0;
    // Beyond these the setting is taken for a mistake.
    static constexpr double kMaxFullDegrees = 80.0;
    static constexpr double kMaxDegreesPerSecond = 10000.0;

    struct Settings {
        double fullDegrees = kDefaultFullDegrees;
        // 0: the lean follows the keys at once.
        double degreesPerSecond = kDefaultDegreesPerSecond;
    };

    KeyLean() = default;
    // Settings out of range (not finite, a full angle outside 0 to 80, a
    // rate outside 0 to 10000) are refused with a log line: the defaults
    // stand in.
    explicit KeyLean(const Settings& settings);

    static bool IsValid(const Settings& settings);

    const Settings& GetSettings() const { return m_Settings; }

    // Moves the lean toward where the keys (Key bits) aim for that many
    // seconds; a step that is not finite or below 0 moves nothing.
    void Advance(int keys, double seconds);
    // Level again at once (the keys let go with the focus).
    void Reset();

    double GetSideDegrees() const { return m_Side; }
    double GetForwardDegrees() const { return m_Forward; }
    bool IsLevel() const { return m_Side == 0.0 && m_Forward == 0.0; }

    // Where the keys aim, degrees.
    static void Aim(int keys, double fullDegrees, double& side, double& forward);

    // The accelerometer's reading for a lean, in g and the device's axes (x
    // to the portrait screen's right, y to its top, z out of the screen),
    // with the window holding the screen turned by angle (0, 90, -90 or
    // 180). Level reads (0, 0, -1).
    static void Reading(double sideDegrees, double forwardDegrees, int32_t angle, double& x, double& y, double& z);
    void Reading(int32_t angle, double& x, double& y, double& z) const
    {
        Reading(m_Side, m_Forward, angle, x, y, z);
    }

private:
    Settings m_Settings;
    double m_Side = 0.0;
    double m_Forward = 0.0;
};

}  // namespace qx
