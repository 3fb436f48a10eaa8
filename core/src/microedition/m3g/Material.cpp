/*
 * Holds four packed colours, a shininess and a vertex colour flag, and copies them all to
 * duplicates.
 */
#include "microedition/m3g/Material.h"

#include "qx/log/Guard.h"

namespace m3g {

namespace {
constexpr uint32_t kDefaultAmbient = 0x00333333u;
constexpr uint32_t kDefaultDiffuse = 0xFFCCCCCCu;
}  // namespace

Material::Material()
    : m_Ambient(kDefaultAmbient), m_Diffuse(kDefaultDiffuse), m_Emissive(0), m_Specular(0), m_Shininess(0.0f),
      m_VertexColorTracking(false)
{
}

Material::~Material() {}

void Material::SetColor(int target, int argb)
{
    const uint32_t c = static_cast<uint32_t>(argb);
    // Each bit is tested on its own, so AMBIENT and DIFFUSE together (3072) set both colours in
    // one call.
    if (target & AMBIENT)
        m_Ambient = c;
    if (target & DIFFUSE)
        m_Diffuse = c;
    if (target & EMISSIVE)
        m_Emissive = c;
    if (target & SPECULAR)
        m_Specular = c;
}

void Material::SetShininess(float shininess)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, shininess);
    m_Shininess = shininess;
}

int Material::GetColor(int target) const
{
    // Unlike SetColor, this compares the whole value: a combination of targets matches no case and
    // returns 0.
    switch (target) {
    case AMBIENT:
        return static_cast<int>(m_Ambient);
    case DIFFUSE:
        return static_cast<int>(m_Diffuse);
    case EMISSIVE:
        return static_cast<int>(m_Emissive);
    case SPECULAR:
        return static_cast<int>(m_Specular);
    default:
        return 0;
    }
}

void Material::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    // The unchecked cast needs copy to be a Material, as NewInstance creates. A field added to the
    // class must be copied here too, or duplicates keep its default.
    Material* target = static_cast<Material*>(copy);
    target->m_Ambient = m_Ambient;
    target->m_Diffuse = m_Diffuse;
    target->m_Emissive = m_Emissive;
    target->m_Specular = m_Specular;
    target->m_Shininess = m_Shininess;
    target->m_VertexColorTracking = m_VertexColorTracking;
}

}  // namespace m3g
