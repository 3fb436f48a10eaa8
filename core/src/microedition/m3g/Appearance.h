#pragma once
// How a submesh is shaded: on top of the layer and modes, up to two
// textures, a fog, a material, a tint colour with an alpha gain, a texture
// level-of-detail bias and an animated texture-coordinate offset and angle.

#include "microedition/array.h"
#include "microedition/m3g/AppearanceBase.h"

namespace m3g {

class Fog;
class Material;
class Texture2D;

class Appearance : public AppearanceBase {
public:
    static constexpr int kTextureUnits = 2;
    // Animation properties of the texture-coordinate offset and angle.
    static constexpr int kPropertyUVOffset = 277;
    static constexpr int kPropertyUVAngle = 278;

    Appearance();
    ~Appearance() override;

    // Units 0 and 1; any other unit is refused with a log line. Counted.
    void SetTexture(int unit, Texture2D* texture);
    Texture2D* GetTexture(int unit) const;
    void SetFog(Fog* fog);
    Fog* GetFog() const { return m_Fog; }
    void SetMaterial(Material* material);
    Material* GetMaterial() const { return m_Material; }

    // The float setters take any finite value; a NaN or an infinity in any
    // argument refuses the whole call with a log line and the old values
    // stay. Animated values come in through the same setters.
    void SetColor(float r, float g, float b, float a);
    // ARGB word, each channel divided by 255.
    void SetColor(unsigned int argb);
    // r, g, b, a.
    void GetColor(float* rgba) const;
    void SetAlphaGain(float gain);
    float GetAlphaGain() const { return m_AlphaGain; }
    void SetLODBias(float bias);
    float GetLODBias() const { return m_LODBias; }
    void SetUVOffsets(float u, float v);
    void GetUVOffsets(float& u, float& v) const
    {
        u = m_UVOffsets[0];
        v = m_UVOffsets[1];
    }
    void SetUVAngle(float degrees);
    float GetUVAngle() const { return m_UVAngle; }

    Object3D* NewInstance() const override { return new Appearance(); }
    void UpdateAnimationProperty(int property, const float* values) override;
    void UpdateAnimationProperty(int property, const midp::array<int>& values) override;
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    void FindReferences(Object3DFinder& finder) const override;
    int GetReferences(midp::array<Object3D*>& references) const override;
    int GetM3GUniqueClassID() const override { return kClassAppearance; }

private:
    midp::array<Texture2D*> m_Textures;
    Material* m_Material;
    Fog* m_Fog;
    float m_LODBias;
    float m_UVOffsets[2];
    float m_UVAngle;
    float m_Color[4];
    float m_AlphaGain;
};

}  // namespace m3g
