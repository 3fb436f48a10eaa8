#pragma once
// The device's physical orientation as the host reports it, with the facts
// needed to turn it into the engine's qx::Orientation: the screen's bounds
// and the orientation of the status bar (used while the device lies flat).
// Written by the host on the main thread, read from any thread.

#include <cstdint>
#include <mutex>

#include <boost/shared_ptr.hpp>

namespace qx {

class Orientation;

class DeviceOrientation {
public:
    enum Value : int32_t {
        kUnknown = 0,
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
        kFaceUp = 5,
        kFaceDown = 6,
    };
    // The angle used before any orientation has been recognised.
    static constexpr int32_t kInitialDegrees = 90;

    // The screen's bounds in points; bad sizes fall back to 768 by 1024.
    DeviceOrientation(float screenWidthPoints, float screenHeightPoints);

    // False (with a log line) for a size that is not finite and positive.
    bool SetScreenBounds(float widthPoints, float heightPoints);
    // False (with a log line) for a value outside 0 to 6.
    bool SetOrientation(int32_t value);
    int32_t GetOrientation() const;
    // Status-bar orientations 1 to 4; any other value is kept and reads as
    // "not known" when the device lies flat.
    void SetStatusBarOrientation(int32_t value);
    int32_t GetStatusBarOrientation() const;

    // Orientation notifications reach the application delegate only once
    // launching has turned them on.
    void BeginGeneratingNotifications();
    bool IsGeneratingNotifications() const;

    // The engine orientation for a device orientation value; remembers the
    // angle so that unknown and flat positions keep the last one.
    boost::shared_ptr<Orientation> CreateCompatibleOrientation(int32_t value);
    // The same for the current device orientation.
    boost::shared_ptr<Orientation> CreateCurrentOrientation();
    int32_t GetPreviousDegrees() const;

private:
    static bool InternalAngleOf(int32_t orientation, int32_t& degrees);

    mutable std::mutex m_Lock;
    int32_t m_WidthPoints;
    int32_t m_HeightPoints;
    int32_t m_Orientation = kUnknown;
    int32_t m_StatusBarOrientation = kPortrait;
    bool m_Generating = false;
    int32_t m_PreviousDegrees = kInitialDegrees;
};

// The device orientation value turned into an engine orientation for the
// screen of `device`.
boost::shared_ptr<Orientation> createCompatibleOrientation(DeviceOrientation& device, int32_t value);

}  // namespace qx
