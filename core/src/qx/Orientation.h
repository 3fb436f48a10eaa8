#pragma once
// How the screen is turned: the size the layers see, the angle, and the
// transform from the device's untransformed (portrait) coordinates to layer
// coordinates. The platform uses the angles 0, 90, 180 and -90.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "vectormath/Matrix4.h"

namespace qx {

class Orientation {
public:
    // width and height: the device's untransformed (portrait) size in points.
    // Any angle other than 90, -90 and 180 keeps the size and the identity
    // transform, and is stored as given.
    Orientation(int32_t width, int32_t height, int32_t angle);

    // Maps a point of the untransformed screen to layer coordinates, exactly:
    // the quarter and half turns are done in integers, because the float
    // matrix holds residues of about 1e-7 where a 0 belongs and would make a
    // whole result come out one pixel short.
    void Transform(int32_t& x, int32_t& y) const;

    // Angle 0 when the screen is already wider than high; otherwise 90 (left)
    // or -90 (right).
    static boost::shared_ptr<Orientation> GetLandscapeLeft(int32_t width, int32_t height);
    static boost::shared_ptr<Orientation> GetLandscapeRight(int32_t width, int32_t height);

    // Column-major: a translation times a rotation about z, with the sine and
    // cosine taken in single precision (for the renderer's view set-up).
    const Vectormath::Aos::Matrix4& GetTransform() const { return m_Transform; }
    // The size as the layers see it.
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetAngle() const { return m_Angle; }

private:
    Vectormath::Aos::Matrix4 m_Transform;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Angle;
};

}  // namespace qx
