/*
 * Keeps a texture's image and sampling state, with one rule across the setters: an image with a
 * single level always goes with the base-level filter. Image and filtering can therefore be set in
 * either order.
 */
#include "microedition/m3g/Texture2D.h"

#include "microedition/m3g/Image2D.h"

namespace m3g {

namespace {
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
}

Texture2D::Texture2D()
    : m_Image(nullptr), m_BlendColor(kOpaqueWhite), m_Blending(FUNC_MODULATE), m_ImageFilter(FILTER_NEAREST),
      m_LevelFilter(FILTER_BASE_LEVEL), m_WrappingS(WRAP_REPEAT), m_WrappingT(WRAP_REPEAT)
{
}

Texture2D::Texture2D(Image2D* image) : Texture2D()
{
    SetImage(image);
}

Texture2D::~Texture2D()
{
    midp::AssignCounted(m_Image, static_cast<Image2D*>(nullptr));
}

void Texture2D::InternalForceBaseLevel()
{
    // This overwrites the requested level filter for good; a later image with several levels does
    // not bring it back, so SetFiltering must be called again.
    if (m_Image && m_Image->IsSingleLevel())
        m_LevelFilter = FILTER_BASE_LEVEL;
}

void Texture2D::SetImage(Image2D* image)
{
    midp::AssignCounted(m_Image, image);
    InternalForceBaseLevel();
}

void Texture2D::SetFiltering(int levelFilter, int imageFilter)
{
    m_LevelFilter = levelFilter;
    m_ImageFilter = imageFilter;
    InternalForceBaseLevel();
}

void Texture2D::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Transformable::DuplicateTo(copy, context);
    Texture2D* target = static_cast<Texture2D*>(copy);
    // The copy shares the image and counts it; no pixels are duplicated.
    target->SetImage(m_Image);
    target->m_BlendColor = m_BlendColor;
    target->m_Blending = m_Blending;
    target->SetFiltering(m_LevelFilter, m_ImageFilter);
    target->m_WrappingS = m_WrappingS;
    target->m_WrappingT = m_WrappingT;
}

}  // namespace m3g
