#pragma once
// The base of everything placed and animated in space (nodes, and textures
// for their texture-coordinate transform). Translation T, orientation R,
// scale S and an optional general matrix M are kept apart and composed on
// demand into a cached T R S M; animated values of these components are
// summed over the tracks of one pass and applied once at its end.

#include "microedition/m3g/Object3D.h"
#include "microedition/m3g/Transform.h"
#include "vectormath/Matrix4.h"

namespace m3g {

class Transformable : public Object3D {
public:
    Transformable();
    ~Transformable() override;

    // Each setter invalidates the composite only when a value changes. A NaN
    // or an infinity in any argument refuses the whole call with a log line,
    // and the old values stay.
    void SetTranslation(float x, float y, float z);
    void SetScale(float x, float y, float z);
    void SetOrientationQuat(float x, float y, float z, float w);
    // Degrees about an axis.
    void SetOrientation(float degrees, float ax, float ay, float az);

    void GetTranslation(float* xyz) const;
    float GetXTranslation() const { return m_Translation[0]; }
    float GetYTranslation() const { return m_Translation[1]; }
    float GetZTranslation() const { return m_Translation[2]; }
    void GetScale(float* xyz) const;
    // (x, y, z, w).
    void GetOrientationQuat(float* xyzw) const;

    // The general matrix component: null removes it, otherwise its matrix
    // is copied. A matrix with a non-finite element is refused with a log
    // line.
    void SetTransform(const Transform* transform);
    void SetTransformTo(const Vectormath::Aos::Matrix4& matrix);
    void SetTransformTo(const Transform& transform);
    // The general matrix component, null when there is none.
    const Transform* GetTransform() const { return m_MatrixComponent; }

    // T R S M into out.
    void GetCompositeTransform(Transform* out) const;
    // inout = inout x T R S M.
    void GetCompositeTransformCumulative(Transform* inout) const;
    bool IsCompositeValid() const { return m_CompositeValid; }

    // The model-to-world matrix that the renderer computes while it
    // collects a scene.
    const Transform& GetWorldTransform() const { return m_WorldTransform; }
    Transform& GetWorldTransform() { return m_WorldTransform; }

    using Object3D::UpdateAnimationProperty;
    void UpdateAnimationProperty(int property, const float* values) override;
    void PostAnimate(int time) override;
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;

private:
    void UpdateCachedTransform() const;

    float m_Translation[3];
    float m_Scale[3];
    alignas(16) float m_Orientation[4];
    float m_AnimatedTranslation[3];
    float m_AnimatedScale[3];
    float m_AnimatedOrientation[4];
    bool m_TranslationAnimated;
    bool m_ScaleAnimated;
    bool m_OrientationAnimated;
    Transform* m_MatrixComponent;
    mutable Transform m_Composite;
    mutable bool m_CompositeValid;
    Transform m_WorldTransform;
};

}  // namespace m3g
