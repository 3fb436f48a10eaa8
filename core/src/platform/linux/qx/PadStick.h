#pragma once
// A game pad's stick as a hand's lean or a pointer's push: the travel
// inside the dead zone counts for nothing, the rest is spread over 0 to 1
// and bent by the curve (1 straight, above 1 gentler near the middle).
//
// Pure; any thread.

namespace qx {

struct PadStick {
    static constexpr double kDefaultDeadZone = 0.15;
    static constexpr double kDefaultCurve = 1.6;
    // Beyond these the setting is taken for a mistake.
    static constexpr double kMaxDeadZone = 0.9;
    static constexpr double kMinCurve = 0.25;
    static constexpr double kMaxCurve = 5.0;

    struct Settings {
        double deadZone = kDefaultDeadZone;
        double curve = kDefaultCurve;
    };

    static bool IsValid(const Settings& settings);
    // One axis, -1 to 1 (beyond is taken as the end), to its share, -1 to
    // 1; 0 for a value that is not a number or settings out of range.
    static double Share(double value, const Settings& settings);
    // An SDL axis (-32768 to 32767) to -1 to 1.
    static double FromAxis(int value);
};

}  // namespace qx
