/*
 * Keeps the host's latest device and status-bar orientations with the screen size, and turns them
 * into an angle for each new Orientation. One mutex guards all the fields. Screen size and device
 * orientation are checked before they are stored, while the status-bar value is stored as given.
 * CreateCompatibleOrientation also updates the remembered angle, so its result can depend on
 * earlier calls.
 */
#include "platform/linux/qx/DeviceOrientation.h"

#include <cmath>

#include "qx/Orientation.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

constexpr float kFallbackWidthPoints = 768.0f;
constexpr float kFallbackHeightPoints = 1024.0f;
// Points past this are no screen: also keeps the truncation in range.
constexpr float kMaxScreenPoints = 65536.0f;

// The lower limit of 1 means that truncation cannot leave a side of 0.
bool IsGoodSize(float w, float h)
{
    return std::isfinite(w) && std::isfinite(h) && w >= 1.0f && h >= 1.0f && w <= kMaxScreenPoints &&
           h <= kMaxScreenPoints;
}

}  // namespace

// The fallback size goes in first because SetScreenBounds leaves both fields alone when it refuses
// a size, so its result needs no check here.
DeviceOrientation::DeviceOrientation(float screenWidthPoints, float screenHeightPoints)
    : m_WidthPoints(static_cast<int32_t>(kFallbackWidthPoints)),
      m_HeightPoints(static_cast<int32_t>(kFallbackHeightPoints))
{
    SetScreenBounds(screenWidthPoints, screenHeightPoints);
}

bool DeviceOrientation::SetScreenBounds(float widthPoints, float heightPoints)
{
    if (!IsGoodSize(widthPoints, heightPoints)) {
        QX_LOG(log::warn) << "DeviceOrientation: screen bounds " << widthPoints << " x " << heightPoints
                          << " refused\n";
        return false;
    }
    // Both sides change under one lock, so an Orientation is never built from a new width and an
    // old height.
    std::lock_guard<std::mutex> guard(m_Lock);
    // Points are truncated to whole numbers, as the engine's layers see them.
    m_WidthPoints = static_cast<int32_t>(widthPoints);
    m_HeightPoints = static_cast<int32_t>(heightPoints);
    return true;
}

bool DeviceOrientation::SetOrientation(int32_t value)
{
    // kUnknown is accepted and stored; a refused value leaves the previous orientation in force.
    if (value < kUnknown || value > kFaceDown) {
        QX_LOG(log::warn) << "DeviceOrientation: orientation " << value << " refused\n";
        return false;
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Orientation = value;
    return true;
}

int32_t DeviceOrientation::GetOrientation() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Orientation;
}

void DeviceOrientation::SetStatusBarOrientation(int32_t value)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_StatusBarOrientation = value;
}

int32_t DeviceOrientation::GetStatusBarOrientation() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_StatusBarOrientation;
}

void DeviceOrientation::BeginGeneratingNotifications()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Generating = true;
}

bool DeviceOrientation::IsGeneratingNotifications() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Generating;
}

// Portrait 0, upside down 180, landscape left 90, landscape right -90; the
// status bar uses the same codes.
bool DeviceOrientation::InternalAngleOf(int32_t orientation, int32_t& degrees)
{
    switch (orientation) {
    case kPortrait: degrees = 0; return true;
    case kPortraitUpsideDown: degrees = 180; return true;
    case kLandscapeLeft: degrees = 90; return true;
    case kLandscapeRight: degrees = -90; return true;
    default: return false;
    }
}

boost::shared_ptr<Orientation> DeviceOrientation::CreateCompatibleOrientation(int32_t value)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // InternalAngleOf leaves degrees untouched when it returns false, so this start value is what
    // unknown positions end up with. For example, after landscape right (-90), kUnknown gives -90
    // again, while kFaceUp with a portrait status bar gives 0, and that 0 is then remembered.
    int32_t degrees = m_PreviousDegrees;
    if (!InternalAngleOf(value, degrees) && (value == kFaceUp || value == kFaceDown)) {
        // Lying flat says nothing about the screen's turn: the status bar
        // does.
        if (!InternalAngleOf(m_StatusBarOrientation, degrees))
            degrees = m_PreviousDegrees;
    }
    m_PreviousDegrees = degrees;
    return boost::shared_ptr<Orientation>(new Orientation(m_WidthPoints, m_HeightPoints, degrees));
}

boost::shared_ptr<Orientation> DeviceOrientation::CreateCurrentOrientation()
{
    // GetOrientation releases the lock before the next call takes it; holding it across both would
    // deadlock, as std::mutex is not recursive.
    return CreateCompatibleOrientation(GetOrientation());
}

int32_t DeviceOrientation::GetPreviousDegrees() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_PreviousDegrees;
}

boost::shared_ptr<Orientation> createCompatibleOrientation(DeviceOrientation& device, int32_t value)
{
    return device.CreateCompatibleOrientation(value);
}

}  // namespace qx
