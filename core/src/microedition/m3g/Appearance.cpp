/*
 * Holds counted references to the textures, material and fog, next to plain shading numbers that
 * setters and animation write. Setters test every float before storing the first, so a refused
 * call leaves no half-written colour or offset. Of the two UpdateAnimationProperty forms, the
 * float one goes through the setters, while the integer one checks the array length and divides
 * colour and alpha by 255. DuplicateTo gives the copy its own references to the same objects.
 */
#include "microedition/m3g/Appearance.h"

#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Material.h"
#include "microedition/m3g/Object3DFinder.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/log/Guard.h"

namespace m3g {

namespace {
constexpr float kChannelMax = 255.0f;
}

Appearance::Appearance()
    : m_Textures(kTextureUnits), m_Material(nullptr), m_Fog(nullptr), m_LODBias(0.0f), m_UVOffsets{0.0f, 0.0f},
      m_UVAngle(0.0f), m_Color{1.0f, 1.0f, 1.0f, 1.0f}, m_AlphaGain(1.0f)
{
}

Appearance::~Appearance()
{
    // Textures, material, fog, then the two modes.
    for (int i = 0; i < kTextureUnits; ++i)
        midp::AssignCounted(m_Textures[i], static_cast<Texture2D*>(nullptr));
    midp::AssignCounted(m_Material, static_cast<Material*>(nullptr));
    midp::AssignCounted(m_Fog, static_cast<Fog*>(nullptr));
    // The base destructor runs this same release later and by then finds both mode pointers null.
    InternalReleaseModes();
}

void Appearance::SetTexture(int unit, Texture2D* texture)
{
    if (unit < 0 || unit >= kTextureUnits) {
        QX_LOG(qx::log::warn) << "Appearance: texture unit " << unit << " refused\n";
        return;
    }
    midp::AssignCounted(m_Textures[unit], texture);
}

Texture2D* Appearance::GetTexture(int unit) const
{
    if (unit < 0 || unit >= kTextureUnits)
        return nullptr;
    return m_Textures[unit];
}

void Appearance::SetFog(Fog* fog)
{
    midp::AssignCounted(m_Fog, fog);
}

void Appearance::SetMaterial(Material* material)
{
    midp::AssignCounted(m_Material, material);
}

void Appearance::SetColor(float r, float g, float b, float a)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, r, g, b, a);
    m_Color[0] = r;
    m_Color[1] = g;
    m_Color[2] = b;
    m_Color[3] = a;
}

void Appearance::SetAlphaGain(float gain)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, gain);
    m_AlphaGain = gain;
}

void Appearance::SetLODBias(float bias)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, bias);
    m_LODBias = bias;
}

void Appearance::SetUVOffsets(float u, float v)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, u, v);
    m_UVOffsets[0] = u;
    m_UVOffsets[1] = v;
}

void Appearance::SetUVAngle(float degrees)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, degrees);
    m_UVAngle = degrees;
}

void Appearance::SetColor(unsigned int argb)
{
    // Alpha sits in the top byte but goes last in the call. For 0x80FF4000, red is 255 / 255 = 1,
    // green 64 / 255 = about 0.251, blue 0 and alpha 128 / 255 = about 0.502.
    SetColor(static_cast<float>((argb >> 16) & 0xFFu) / kChannelMax, static_cast<float>((argb >> 8) & 0xFFu) / kChannelMax,
             static_cast<float>(argb & 0xFFu) / kChannelMax, static_cast<float>((argb >> 24) & 0xFFu) / kChannelMax);
}

void Appearance::GetColor(float* rgba) const
{
    for (int i = 0; i < 4; ++i)
        rgba[i] = m_Color[i];
}

void Appearance::UpdateAnimationProperty(int property, const float* values)
{
    AppearanceBase::UpdateAnimationProperty(property, values);
    // No length comes with the pointer, so the caller must supply as many floats as the property
    // reads: four for COLOR, two for the offset, one for ALPHA or the angle.
    switch (property) {
    case ALPHA:
        SetAlphaGain(values[0]);
        break;
    case COLOR:
        SetColor(values[0], values[1], values[2], values[3]);
        break;
    case kPropertyUVOffset:
        SetUVOffsets(values[0], values[1]);
        break;
    case kPropertyUVAngle:
        SetUVAngle(values[0]);
        break;
    default:
        break;
    }
}

void Appearance::UpdateAnimationProperty(int property, const midp::array<int>& values)
{
    AppearanceBase::UpdateAnimationProperty(property, values);
    // The integer values come from keyframe data: too few of them for the
    // property is refused rather than read past the array.
    const int n = values.length();
    switch (property) {
    case ALPHA:
        // Stored directly because an int divided by 255 is always finite; 51 gives 0.2.
        if (n >= 1)
            m_AlphaGain = static_cast<float>(values[0]) / kChannelMax;
        break;
    case COLOR:
        if (n >= 3) {
            // Three values carry no alpha, so the colour becomes opaque: 255, 0, 51 gives 1, 0,
            // 0.2, 1.
            SetColor(static_cast<float>(values[0]) / kChannelMax, static_cast<float>(values[1]) / kChannelMax,
                     static_cast<float>(values[2]) / kChannelMax,
                     n == 4 ? static_cast<float>(values[3]) / kChannelMax : 1.0f);
        }
        break;
    case kPropertyUVAngle:
        if (n >= 1)
            m_UVAngle = static_cast<float>(values[0]);
        break;
    default:
        // Leaves before the count test below, so a property this switch does not handle, the
        // offset included, logs nothing.
        return;
    }
    // Mirrors the minimum counts tested in the cases above; the two must change together.
    const int needed = property == COLOR ? 3 : 1;
    if (n < needed)
        QX_LOG(qx::log::warn) << "Appearance: property " << property << " with " << n << " values refused\n";
}

void Appearance::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    AppearanceBase::DuplicateTo(copy, context);
    Appearance* target = static_cast<Appearance*>(copy);
    // The setters take the copy's own references, which its destructor later gives back; a bare
    // pointer copy would release objects it never held.
    target->SetMaterial(m_Material);
    target->SetFog(m_Fog);
    for (int i = 0; i < kTextureUnits; ++i)
        target->SetTexture(i, m_Textures[i]);
    target->m_LODBias = m_LODBias;
    target->m_UVOffsets[0] = m_UVOffsets[0];
    target->m_UVOffsets[1] = m_UVOffsets[1];
    target->m_UVAngle = m_UVAngle;
    for (int i = 0; i < 4; ++i)
        target->m_Color[i] = m_Color[i];
    target->m_AlphaGain = m_AlphaGain;
}

void Appearance::FindReferences(Object3DFinder& finder) const
{
    AppearanceBase::FindReferences(finder);
    FindIn(m_Material, finder);
    FindIn(m_Fog, finder);
    for (int i = 0; i < kTextureUnits; ++i)
        FindIn(m_Textures[i], finder);
}

int Appearance::GetReferences(midp::array<Object3D*>& references) const
{
    int count = AppearanceBase::GetReferences(references);
    // Units are listed by hand, so a larger kTextureUnits needs more entries here. Null members
    // use up no index, which keeps the filled slots contiguous after the base's.
    Object3D* const refs[] = {m_Material, m_Fog, m_Textures[0], m_Textures[1]};
    for (Object3D* r : refs) {
        if (r)
            PutReference(references, count++, r);
    }
    return count;
}

}  // namespace m3g
