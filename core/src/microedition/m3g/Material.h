#pragma once
// The lighting material of an appearance. The renderer does not light, so a
// material is only kept, shared by duplicates and compared; its colours are
// stored for the model data that carries them.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class Material : public Object3D {
public:
    // Class id of the model files' material objects.
    static constexpr int kClassMaterial = 13;

    enum ColorTarget {
        AMBIENT = 1024,
        DIFFUSE = 2048,
        EMISSIVE = 4096,
        SPECULAR = 8192,
    };

    Material();
    ~Material() override;

    // ARGB colours; target is one of the ColorTarget bits or several of them
    // together. Other bits are ignored.
    void SetColor(int target, int argb);
    int GetColor(int target) const;
    // Not range-checked; a NaN or an infinity is refused with a log line.
    void SetShininess(float shininess);
    float GetShininess() const { return m_Shininess; }
    void SetVertexColorTrackingEnable(bool enable) { m_VertexColorTracking = enable; }
    bool IsVertexColorTrackingEnabled() const { return m_VertexColorTracking; }

    Object3D* NewInstance() const override { return new Material(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassMaterial; }

private:
    uint32_t m_Ambient;
    uint32_t m_Diffuse;
    uint32_t m_Emissive;
    uint32_t m_Specular;
    float m_Shininess;
    bool m_VertexColorTracking;
};

}  // namespace m3g
