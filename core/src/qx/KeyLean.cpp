/*
 * Turns held keys into a simulated accelerometer reading in two stages. Advance asks Aim for a
 * target and moves the stored side and forward angles toward it by at most rate times seconds;
 * Reading then converts those angles to a gravity vector without changing them. Time enters only
 * through Advance, so a caller advances first and reads afterwards.
 */
#include "qx/KeyLean.h"

#include <cmath>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

KeyLean::KeyLean(const Settings& settings)
{
    if (IsValid(settings)) {
        m_Settings = settings;
        return;
    }
    QX_LOG(log::warn) << "KeyLean: refusing a full lean of " << settings.fullDegrees << " degrees at "
                      << settings.degreesPerSecond << " degrees a second (0 to " << kMaxFullDegrees << ", 0 to "
                      << kMaxDegreesPerSecond << "); the defaults stand\n";
}

bool KeyLean::IsValid(const Settings& settings)
{
    return std::isfinite(settings.fullDegrees) && settings.fullDegrees >= 0.0 &&
           settings.fullDegrees <= kMaxFullDegrees && std::isfinite(settings.degreesPerSecond) &&
           settings.degreesPerSecond >= 0.0 && settings.degreesPerSecond <= kMaxDegreesPerSecond;
}

void KeyLean::Aim(int keys, double fullDegrees, double& side, double& forward)
{
    double x = 0.0, y = 0.0;
    if (keys & kLeft)
        x -= 1.0;
    if (keys & kRight)
        x += 1.0;
    if (keys & kForward)
        y += 1.0;
    if (keys & kBack)
        y -= 1.0;
    // Dividing by the length keeps a diagonal at the full angle in all: left and forward at 36
    // degrees give about -25.5 and 25.5. Opposite keys leave length 0, which must not be divided
    // by.
    const double length = std::sqrt(x * x + y * y);
    side = length > 0.0 ? x / length * fullDegrees : 0.0;
    forward = length > 0.0 ? y / length * fullDegrees : 0.0;
}

void KeyLean::Advance(int keys, double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
        return;
    double side = 0.0, forward = 0.0;
    Aim(keys, m_Settings.fullDegrees, side, forward);
    const double dx = side - m_Side;
    const double dy = forward - m_Forward;
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double step = m_Settings.degreesPerSecond * seconds;
    // Snapping to the target prevents overshoot and keeps a zero distance out of the division
    // below. At 100 degrees a second, 0.1 second steps toward 36 go 10, 20, 30, 36.
    if (m_Settings.degreesPerSecond == 0.0 || distance <= step) {
        m_Side = side;
        m_Forward = forward;
        return;
    }
    m_Side += dx / distance * step;
    m_Forward += dy / distance * step;
}

void KeyLean::Reset()
{
    m_Side = 0.0;
    m_Forward = 0.0;
}

void KeyLean::Reading(double sideDegrees, double forwardDegrees, int32_t angle, double& x, double& y, double& z)
{
    const double degrees = std::sqrt(sideDegrees * sideDegrees + forwardDegrees * forwardDegrees);
    // A level lean has no direction to normalise; the negated test also catches NaN.
    if (!(degrees > 0.0) || !std::isfinite(degrees)) {
        x = 0.0;
        y = 0.0;
        z = -1.0;
        return;
    }
    // Where gravity leans, in the window's (the layers') axes, y down: the
    // lowered edge.
    const double leanX = sideDegrees / degrees;
    const double leanY = -forwardDegrees / degrees;
    // Turned into the portrait screen's axes (y down), as a direction.
    double screenX = leanX, screenY = leanY;
    // With angle 90, a lean to the window's right (1, 0) becomes (0, 1), the portrait screen's
    // bottom, so y reads negative.
    switch (angle) {
    case 90: screenX = -leanY; screenY = leanX; break;
    case -90: screenX = leanY; screenY = -leanX; break;
    case 180: screenX = -leanX; screenY = -leanY; break;
    default: break;
    }
    const double radians = degrees * kPi / 180.0;
    const double side = std::sin(radians);
    // The device's y axis points to the screen's top.
    x = screenX * side;
    y = -screenY * side;
    z = -std::cos(radians);
}

}  // namespace qx
