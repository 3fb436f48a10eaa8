/*
 * Keeps translation, scale, orientation and an optional matrix as separate parts and multiplies
 * them into one cached matrix only when a caller asks for it. Setters clear a validity flag and
 * both composite getters go through the same rebuild step, so several changes in a row cost one
 * rebuild. During an animation pass, samples gather in separate sums that leave the real
 * components alone; PostAnimate then passes the sums to the ordinary setters and zeroes them.
 * Duplication goes through the target's setters too, so the copy's cache is invalidated by the
 * same rules.
 */
#include "microedition/m3g/Transformable.h"

#include <cmath>

#include "qx/log/Guard.h"
#include "vectormath/Quat.h"

namespace m3g {

namespace {

// Duplicates keep their orientation on a grid of 1/65536 per component, the
// precision the model files store.
constexpr float kOrientationGrid = 65536.0f;

// The comparison is exact, with no tolerance: the smallest change counts, while 0.0 and -0.0 are
// equal and leave the cache alone.
bool Differs(const float* stored, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (stored[i] != values[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The components start as the identity, but the animated scale starts at 0, not 1, because it is a
// sum. The composite starts invalid, so the first read builds it.
Transformable::Transformable()
    : m_Translation{0.0f, 0.0f, 0.0f}, m_Scale{1.0f, 1.0f, 1.0f}, m_Orientation{0.0f, 0.0f, 0.0f, 1.0f},
      m_AnimatedTranslation{0.0f, 0.0f, 0.0f}, m_AnimatedScale{0.0f, 0.0f, 0.0f},
      m_AnimatedOrientation{0.0f, 0.0f, 0.0f, 0.0f}, m_TranslationAnimated(false), m_ScaleAnimated(false),
      m_OrientationAnimated(false), m_MatrixComponent(nullptr), m_CompositeValid(false)
{
}

Transformable::~Transformable()
{
    // Gives back the reference taken when the component was created. The pointer is null here if
    // no matrix is set, so the release has to accept null.
    midp::intrusive_ptr_release(m_MatrixComponent);
}

void Transformable::SetTranslation(float x, float y, float z)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, x, y, z);
    const float values[3] = {x, y, z};
    if (Differs(m_Translation, values, 3)) {
        m_Translation[0] = x;
        m_Translation[1] = y;
        m_Translation[2] = z;
        m_CompositeValid = false;
    }
}

void Transformable::SetScale(float x, float y, float z)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, x, y, z);
    const float values[3] = {x, y, z};
    if (Differs(m_Scale, values, 3)) {
        m_Scale[0] = x;
        m_Scale[1] = y;
        m_Scale[2] = z;
        m_CompositeValid = false;
    }
}

void Transformable::SetOrientationQuat(float x, float y, float z, float w)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, x, y, z, w);
    const float values[4] = {x, y, z, w};
    if (Differs(m_Orientation, values, 4)) {
        m_Orientation[0] = x;
        m_Orientation[1] = y;
        m_Orientation[2] = z;
        m_Orientation[3] = w;
        m_CompositeValid = false;
    }
}

void Transformable::SetOrientation(float degrees, float ax, float ay, float az)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, degrees, ax, ay, az);
    float q[4];
    Transform::AngleAxisToQuat(degrees, ax, ay, az, q);
    // Going through the quaternion setter checks the converted values again and keeps the change
    // test in one place.
    SetOrientationQuat(q[0], q[1], q[2], q[3]);
}

void Transformable::GetTranslation(float* xyz) const
{
    for (int i = 0; i < 3; ++i) {
        xyz[i] = m_Translation[i];
    }
}

void Transformable::GetScale(float* xyz) const
{
    for (int i = 0; i < 3; ++i) {
        xyz[i] = m_Scale[i];
    }
}

void Transformable::GetOrientationQuat(float* xyzw) const
{
    for (int i = 0; i < 4; ++i) {
        xyzw[i] = m_Orientation[i];
    }
}

void Transformable::SetTransform(const Transform* transform)
{
    if (!transform) {
        midp::intrusive_ptr_release(m_MatrixComponent);
        m_MatrixComponent = nullptr;
    } else if (m_MatrixComponent) {
        // An existing component is overwritten in place, so a pointer obtained earlier from
        // GetTransform sees the new matrix.
        m_MatrixComponent->Set(transform);
    } else {
        m_MatrixComponent = new Transform(transform);
        m_MatrixComponent->_incRef();
    }
    // Matrices are not compared, so even setting an equal one forces a rebuild.
    m_CompositeValid = false;
}

void Transformable::SetTransformTo(const Vectormath::Aos::Matrix4& matrix)
{
    // Checked before the allocation, so a refused matrix does not leave a new component behind.
    QX_FAIL_COND(!qx::IsFinite(matrix.data(), 16), qx::log::warn);
    if (!m_MatrixComponent) {
        m_MatrixComponent = new Transform();
        m_MatrixComponent->_incRef();
    }
    m_MatrixComponent->SetMatrix(matrix);
    m_CompositeValid = false;
}

void Transformable::SetTransformTo(const Transform& transform)
{
    SetTransform(&transform);
}

// Const callers reach this, so it writes only mutable members. Each factor is multiplied on the
// right, so a point meets the matrix first and the translation last: with scale 2 and translation
// 1 along x, 3 becomes 3 * 2 + 1 = 7.
void Transformable::UpdateCachedTransform() const
{
    if (m_CompositeValid) {
        return;
    }
    m_Composite.SetIdentity();
    if (m_Translation[0] != 0.0f || m_Translation[1] != 0.0f || m_Translation[2] != 0.0f) {
        m_Composite.PostTranslate(m_Translation[0], m_Translation[1], m_Translation[2]);
    }
    // Identity parts are skipped to save a multiplication. (0, 0, 0, -1) is the same rotation but
    // takes the full path, with the same result.
    if (m_Orientation[0] != 0.0f || m_Orientation[1] != 0.0f || m_Orientation[2] != 0.0f ||
        m_Orientation[3] != 1.0f) {
        m_Composite.PostRotateQuat(
            Vectormath::Aos::Quat(m_Orientation[0], m_Orientation[1], m_Orientation[2], m_Orientation[3]));
    }
    if (m_Scale[0] != 1.0f || m_Scale[1] != 1.0f || m_Scale[2] != 1.0f) {
        m_Composite.PostScale(m_Scale[0], m_Scale[1], m_Scale[2]);
    }
    if (m_MatrixComponent) {
        m_Composite.PostMultiply(m_MatrixComponent);
    }
    m_CompositeValid = true;
}

void Transformable::GetCompositeTransform(Transform* out) const
{
    UpdateCachedTransform();
    out->Set(&m_Composite);
}

void Transformable::GetCompositeTransformCumulative(Transform* inout) const
{
    UpdateCachedTransform();
    inout->PostMultiply(&m_Composite);
}

// Samples are added as they come, with no weighting here: x translations of 1 and 2 from two
// tracks give 3.
void Transformable::UpdateAnimationProperty(int property, const float* values)
{
    switch (property) {
    case TRANSLATION:
        for (int i = 0; i < 3; ++i) {
            m_AnimatedTranslation[i] += values[i];
        }
        m_TranslationAnimated = true;
        break;
    case SCALE:
        for (int i = 0; i < 3; ++i) {
            m_AnimatedScale[i] += values[i];
        }
        m_ScaleAnimated = true;
        break;
    case ORIENTATION: {
        // q and -q are the same rotation: align each sample with the sum so
        // far so that opposite signs reinforce instead of cancelling.
        const float dot = values[0] * m_AnimatedOrientation[0] + values[1] * m_AnimatedOrientation[1] +
                          values[2] * m_AnimatedOrientation[2] + values[3] * m_AnimatedOrientation[3];
        // The first sample meets a zero sum, so dot is 0 and its sign is kept. With w sums of 0.5
        // and then a sample of -0.5, dot is -0.25 and the sum becomes 1, not 0.
        const float sign = dot < 0.0f ? -1.0f : 1.0f;
        for (int i = 0; i < 4; ++i) {
            m_AnimatedOrientation[i] += sign * values[i];
        }
        m_OrientationAnimated = true;
        break;
    }
    default:
        Object3D::UpdateAnimationProperty(property, values);
        break;
    }
}

void Transformable::PostAnimate(int time)
{
    Object3D::PostAnimate(time);
    // The flag is needed because a sum of zero is a valid result; without it, components that no
    // track touched would be overwritten with zeros.
    if (m_TranslationAnimated) {
        SetTranslation(m_AnimatedTranslation[0], m_AnimatedTranslation[1], m_AnimatedTranslation[2]);
    }
    if (m_ScaleAnimated) {
        SetScale(m_AnimatedScale[0], m_AnimatedScale[1], m_AnimatedScale[2]);
    }
    if (m_OrientationAnimated) {
        const float* q = m_AnimatedOrientation;
        // A zero quaternion has no direction, so the previous orientation stays. Other sums are
        // stored without being normalised.
        if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] != 0.0f) {
            SetOrientationQuat(q[0], q[1], q[2], q[3]);
        }
    }
    // Without this reset the next pass would add its samples to this pass's totals.
    for (int i = 0; i < 3; ++i) {
        m_AnimatedTranslation[i] = 0.0f;
        m_AnimatedScale[i] = 0.0f;
    }
    for (int i = 0; i < 4; ++i) {
        m_AnimatedOrientation[i] = 0.0f;
    }
    m_TranslationAnimated = false;
    m_ScaleAnimated = false;
    m_OrientationAnimated = false;
}

// The copy must already be a Transformable, since the cast is unchecked. Pending animation sums
// and the world matrix are not carried over here.
void Transformable::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    Transformable* target = static_cast<Transformable*>(copy);
    target->SetTranslation(m_Translation[0], m_Translation[1], m_Translation[2]);
    target->SetScale(m_Scale[0], m_Scale[1], m_Scale[2]);

    Vectormath::Aos::Quat q;
    for (int i = 0; i < 4; ++i) {
        // Truncation goes towards zero: 0.70710678 * 65536 is about 46340.95, giving 46340 /
        // 65536, about 0.707092. Components below 1/65536 in size become 0.
        q.setElem(i, std::trunc(m_Orientation[i] * kOrientationGrid) / kOrientationGrid);
    }
    // An orientation so short that the grid swallows it whole would
    // normalise into NaNs: the copy keeps the source's direction instead.
    if (Vectormath::Aos::norm(q) == 0.0f) {
        q = Vectormath::Aos::Quat(m_Orientation[0], m_Orientation[1], m_Orientation[2], m_Orientation[3]);
    }
    // norm is the sum of squares, so it can be 0 for tiny components such as 1e-30 and infinite
    // for huge ones such as 1e20. Neither can be normalised, so the copy gets no rotation.
    if (Vectormath::Aos::norm(q) == 0.0f || !std::isfinite(Vectormath::Aos::norm(q))) {
        q = Vectormath::Aos::Quat::identity();
    }
    q = Vectormath::Aos::normalize(q);
    target->SetOrientationQuat(q.getX(), q.getY(), q.getZ(), q.getW());
    // The target makes or fills its own component from this matrix, so later changes to one object
    // do not reach the other; null clears the target's.
    target->SetTransform(m_MatrixComponent);
}

}  // namespace m3g
