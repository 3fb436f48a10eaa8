/*
 * Works out layer coordinates for a turned screen in two matching ways: the constructor builds a
 * float matrix, and Transform does the same mapping in integers. Both switch on the same angles,
 * so a change to a case in one must be made in the other too. The constructor stores the turned
 * size, which Transform swaps back before using it.
 */
#include "qx/Orientation.h"

#include <cmath>

#include <boost/make_shared.hpp>

namespace qx {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Translation by (tx, ty) times a rotation about z by the angle in radians.
Vectormath::Aos::Matrix4 TurnAndShift(float radians, float tx, float ty)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Vectormath::Aos::Matrix4 rotation = Vectormath::Aos::Matrix4::identity();
    // setElem takes column, then row, so the first column is (c, s) and the second (-s, c): a
    // point becomes (c*x - s*y + tx, s*x + c*y + ty).
    rotation.setElem(0, 0, c);
    rotation.setElem(0, 1, s);
    rotation.setElem(1, 0, -s);
    rotation.setElem(1, 1, c);
    return Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(tx, ty, 0.0f)) * rotation;
}

}  // namespace

Orientation::Orientation(int32_t width, int32_t height, int32_t angle)
    : m_Transform(Vectormath::Aos::Matrix4::identity()), m_Width(width), m_Height(height), m_Angle(angle)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    switch (angle) {
    case 90:
        m_Width = height;
        m_Height = width;
        // The turn alone takes (x, y) to (y, -x), which is off the screen; adding w brings it back
        // as (y, w - x).
        m_Transform = TurnAndShift(-kPi / 2.0f, 0.0f, w);
        break;
    case -90:
        m_Width = height;
        m_Height = width;
        m_Transform = TurnAndShift(kPi / 2.0f, h, 0.0f);
        break;
    case 180:
        m_Transform = TurnAndShift(kPi, w, h);
        break;
    default:
        break;
    }
}

void Orientation::Transform(int32_t& x, int32_t& y) const
{
    // The untransformed size, back from the turned one.
    const bool quarterTurn = m_Angle == 90 || m_Angle == -90;
    const int64_t screenWidth = quarterTurn ? m_Height : m_Width;
    const int64_t screenHeight = quarterTurn ? m_Width : m_Height;
    // 64-bit so that points far outside the screen cannot overflow.
    const int64_t px = x;
    const int64_t py = y;
    int64_t outX = px;
    int64_t outY = py;
    switch (m_Angle) {
    case 90:
        // On a 320 by 480 screen, (10, 20) becomes (20, 310) here, (460, 10) at -90 and (310, 460)
        // at 180.
        outX = py;
        outY = screenWidth - px;
        break;
    case -90:
        outX = screenHeight - py;
        outY = px;
        break;
    case 180:
        outX = screenWidth - px;
        outY = screenHeight - py;
        break;
    default:
        break;
    }
    x = static_cast<int32_t>(outX);
    y = static_cast<int32_t>(outY);
}

boost::shared_ptr<Orientation> Orientation::GetLandscapeLeft(int32_t width, int32_t height)
{
    // A square screen is not wider than high, so it gets the quarter turn.
    return boost::make_shared<Orientation>(width, height, width > height ? 0 : 90);
}

boost::shared_ptr<Orientation> Orientation::GetLandscapeRight(int32_t width, int32_t height)
{
    return boost::make_shared<Orientation>(width, height, width > height ? 0 : -90);
}

}  // namespace qx
