// The appearance state a draw sends (compositing, polygon mode, fog) and
// the tint of its colour: vertex colour, the lighting trick or a spare
// texture unit.

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11RendererInternal.h"
#include "platform/opengles/qx/gles/GLES.h"

namespace m3g {

namespace {

using detail::CanGiveToGL;
using detail::kInvalidTexture;

bool BlendFactors(int mode, GLenum& source, GLenum& destination)
{
    switch (mode) {
    case 64: source = GL_SRC_ALPHA; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case 65: source = GL_SRC_ALPHA; destination = GL_ONE; return true;
    case 66: source = GL_DST_COLOR; destination = GL_ZERO; return true;
    case 67: source = GL_DST_COLOR; destination = GL_SRC_COLOR; return true;
    case 69: source = GL_ONE; destination = GL_ONE; return true;
    case 70: source = GL_ZERO; destination = GL_SRC_ALPHA; return true;
    case 71: source = GL_ONE; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case 80: source = GL_DST_COLOR; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case 81: source = GL_DST_COLOR; destination = GL_ONE; return true;
    case 82: source = GL_SRC_COLOR; destination = GL_ONE_MINUS_SRC_COLOR; return true;
    case 83: source = GL_SRC_COLOR; destination = GL_ONE; return true;
    case 84: source = GL_ONE_MINUS_DST_COLOR; destination = GL_ONE_MINUS_SRC_COLOR; return true;
    case 85: source = GL_ONE; destination = GL_ONE_MINUS_SRC_COLOR; return true;
    case 86: source = GL_ONE_MINUS_SRC_ALPHA; destination = GL_SRC_ALPHA; return true;
    case 87: source = GL_ONE_MINUS_SRC_ALPHA; destination = GL_ONE; return true;
    default: return false;
    }
}

// Splits a packed 0xAARRGGBB value into floats in R, G, B, A order, the order GL takes. 0x80FF0000
// becomes {1, 0, 0, 0.502}, with alpha moved from the top byte to the last element.
void ArgbToFloats(uint32_t argb, float* rgba)
{
    rgba[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
}

}  // namespace

// Sends only the parts that differ from the last draw, comparing pointers and not contents. The
// same appearance pointer skips everything, including the look at m_Fog. A new appearance sharing
// its compositing mode with the previous one costs no compositing calls. The appearance must not
// be null, since it is dereferenced once it differs from the remembered one.
void OpenGLES11Renderer::ActivateAppearanceState(const AppearanceBase* appearance)
{
    if (appearance == m_LastAppearance)
        return;
    const CompositingMode* compositing = appearance->GetCompositingMode();
    if (compositing != m_LastCompositingMode) {
        ActivateCompositingMode(compositing);
        m_LastCompositingMode = compositing;
    }
    const PolygonMode* polygon = appearance->GetPolygonMode();
    if (polygon != m_LastPolygonMode) {
        ActivatePolygonMode(polygon);
        m_LastPolygonMode = polygon;
    }
    const Appearance* full = dynamic_cast<const Appearance*>(appearance);
    // An appearance's own fog wins over the renderer-wide one. An AppearanceBase that is not an
    // Appearance has none to offer and gets m_Fog, which may be null and then switches fog off.
    const Fog* fog = (full && full->GetFog()) ? full->GetFog() : m_Fog.get();
    if (fog != m_LastFog) {
        ActivateFog(fog);
        m_LastFog = fog;
    }
    m_LastAppearance = appearance;
}

// Each branch sets its GL switch either on or off, because GL keeps whatever the previous mode
// left behind. A null mode stands for opaque drawing with depth test, depth writes and all colour
// channels on.
void OpenGLES11Renderer::ActivateCompositingMode(const CompositingMode* mode)
{
    if (!mode) {
        qx::gles::Disable(GL_ALPHA_TEST);
        qx::gles::Disable(GL_POLYGON_OFFSET_FILL);
        qx::gles::Enable(GL_DEPTH_TEST);
        qx::gles::DepthMask(GL_TRUE);
        qx::gles::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        qx::gles::Disable(GL_BLEND);
        return;
    }
    const float threshold = mode->GetAlphaThreshold();
    // A threshold of 0 would let every fragment through GL_GEQUAL, so the test is switched off
    // instead.
    if (threshold != 0.0f) {
        qx::gles::AlphaFunc(GL_GEQUAL, threshold);
        qx::gles::Enable(GL_ALPHA_TEST);
    } else {
        qx::gles::Disable(GL_ALPHA_TEST);
    }
    const GLboolean colour = mode->IsColorWriteEnabled() ? GL_TRUE : GL_FALSE;
    qx::gles::ColorMask(colour, colour, colour, mode->IsAlphaWriteEnabled() ? GL_TRUE : GL_FALSE);
    const float factor = mode->GetDepthOffsetFactor();
    const float units = mode->GetDepthOffsetUnits();
    // Either value alone is enough to shift depth, so the offset is dropped only when both are 0.
    if (factor != 0.0f || units != 0.0f) {
        qx::gles::PolygonOffset(factor, units);
        qx::gles::Enable(GL_POLYGON_OFFSET_FILL);
    } else {
        qx::gles::Disable(GL_POLYGON_OFFSET_FILL);
    }
    if (mode->IsDepthTestEnabled())
        qx::gles::Enable(GL_DEPTH_TEST);
    else
        qx::gles::Disable(GL_DEPTH_TEST);
    qx::gles::DepthMask(mode->IsDepthWriteEnabled() ? GL_TRUE : GL_FALSE);
    GLenum source = GL_ONE, destination = GL_ZERO;
    if (BlendFactors(mode->GetBlending(), source, destination)) {
        qx::gles::BlendFunc(source, destination);
        qx::gles::Enable(GL_BLEND);
    } else {
        qx::gles::Disable(GL_BLEND);
    }
}

void OpenGLES11Renderer::ActivatePolygonMode(const PolygonMode* mode)
{
    // A null mode means back faces are culled and counter-clockwise triangles count as front.
    if (!mode) {
        qx::gles::Enable(GL_CULL_FACE);
        qx::gles::CullFace(GL_BACK);
        qx::gles::FrontFace(GL_CCW);
        return;
    }
    if (mode->GetCulling() == PolygonMode::CULL_FRONT) {
        qx::gles::Enable(GL_CULL_FACE);
        qx::gles::CullFace(GL_FRONT);
    } else if (mode->GetCulling() == PolygonMode::CULL_BACK) {
        qx::gles::Enable(GL_CULL_FACE);
        qx::gles::CullFace(GL_BACK);
    } else {
        qx::gles::Disable(GL_CULL_FACE);
    }
    qx::gles::FrontFace(mode->GetWinding() == PolygonMode::WINDING_CW ? GL_CW : GL_CCW);
}

// Null fog, or a mode that is neither linear nor exponential, disables fog and leaves the other
// fog parameters as they were.
void OpenGLES11Renderer::ActivateFog(const Fog* fog)
{
    if (!fog || (fog->GetMode() != Fog::LINEAR && fog->GetMode() != Fog::EXPONENTIAL)) {
        qx::gles::Disable(GL_FOG);
        return;
    }
    qx::gles::Enable(GL_FOG);
    // Linear fog fades between the two distances: with near 10 and far 50, a fragment at 20 keeps
    // (50 - 20) / 40 = 0.75 of its own colour. Exponential fog uses the density alone.
    if (fog->GetMode() == Fog::LINEAR) {
        qx::gles::Fogf(GL_FOG_MODE, static_cast<GLfloat>(GL_LINEAR));
        qx::gles::Fogf(GL_FOG_START, fog->GetNearDistance());
        qx::gles::Fogf(GL_FOG_END, fog->GetFarDistance());
    } else {
        qx::gles::Fogf(GL_FOG_MODE, static_cast<GLfloat>(GL_EXP));
        qx::gles::Fogf(GL_FOG_DENSITY, fog->GetDensity());
    }
    float colour[4];
    ArgbToFloats(static_cast<uint32_t>(fog->GetColor()), colour);
    qx::gles::Fogfv(GL_FOG_COLOR, colour);
}

// Multiplies all tint sources into one colour, then picks the cheapest way to apply it: the
// current GL colour when there are no usable vertex colours, lighting when only RGB changes, or a
// texture unit when alpha changes too.
void OpenGLES11Renderer::ModulateColours(const VertexBuffer* vertices, const AppearanceBase* appearance,
                                         const MeshExtensions* extensions, float alpha)
{
    const Appearance* full = dynamic_cast<const Appearance*>(appearance);
    float* c = m_Colour;
    if (full) {
        full->GetColor(c);
        // A draw alpha of 0.5, an appearance alpha of 0.8 and a gain of 1 give 0.4, before the
        // extension and default colours are multiplied in.
        c[3] = alpha * c[3] * full->GetAlphaGain();
    } else {
        c[0] = c[1] = c[2] = 1.0f;
        c[3] = alpha;
    }
    if (extensions) {
        for (int i = 0; i < 4; ++i)
            c[i] *= extensions->color[i];
    }
    const uint32_t defaultColour = static_cast<uint32_t>(vertices->GetDefaultColor());
    if (defaultColour != VertexBuffer::kOpaqueWhite) {
        float d[4];
        ArgbToFloats(defaultColour, d);
        for (int i = 0; i < 4; ++i)
            c[i] *= d[i];
    }
    if (!CanGiveToGL(vertices->GetColors())) {
        DisableColouring();
        qx::gles::Color4f(c[0], c[1], c[2], c[3]);
        return;
    }
    // Lighting can only be used at alpha 1: GL takes a lit vertex's alpha from the diffuse
    // material, so the ambient term's alpha would have no effect.
    if (c[3] == 1.0f) {
        if (c[0] == 1.0f && c[1] == 1.0f && c[2] == 1.0f) {
            DisableColouring();
            return;
        }
        // A colour unit left on by an earlier draw would multiply its old constant on top of the
        // ambient tint.
        if (m_ColourUnitActive)
            DisableColouring();
        // Unlit with colour material on and no light: the ambient term
        // multiplies the vertex colours.
        qx::gles::Enable(GL_LIGHTING);
        qx::gles::Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        qx::gles::LightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
        return;
    }
    // Takes the lowest unit the appearance leaves without a texture. Without a full Appearance
    // that is unit 0.
    int free = -1;
    for (int u = 0; u < m_TextureUnitCount; ++u) {
        if (!full || !full->GetTexture(u)) {
            free = u;
            break;
        }
    }
    if (free < 0) {
        if (!m_ColourUnitActive)
            DisableColouring();
        return;
    }
    // The unit is left as the active one on both of its paths, so the constant below lands on it.
    // The constant is sent on every such draw, as the tint can change while the unit stays the
    // same.
    EnableColourBlendUnit(free);
    qx::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
}

// Sets a unit to output the previous stage's result times a constant colour, which scales alpha as
// well as RGB. If that unit is already set up, it is only selected again.
void OpenGLES11Renderer::EnableColourBlendUnit(int unit)
{
    // An ambient tint from an earlier opaque draw would otherwise be applied as well.
    qx::gles::Disable(GL_LIGHTING);
    if (m_ColourUnitActive && m_ColourUnit == unit) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + unit);
        return;
    }
    if (m_ColourUnitActive)
        DisableColouring();
    // Must follow DisableColouring, which resets m_ColourUnit to -1 and selects the old unit.
    m_ColourUnit = unit;
    TextureUnit& state = m_Units[static_cast<size_t>(unit)];
    qx::gles::ActiveTexture(GL_TEXTURE0 + unit);
    state.enabled = true;
    qx::gles::Enable(GL_TEXTURE_2D);
    // The combiner reads only the previous colour and the constant, but GL skips a unit's
    // environment unless a complete texture is bound and enabled there.
    qx::gles::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_WhiteTexture));
    // The unit's record must stop naming the texture bound before, or a later draw using it could
    // be taken as already bound.
    state.lastTexture = kInvalidTexture;
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
    qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    m_ColourUnitActive = true;
}

// Ends both kinds of tint, the colour unit and lighting, so plain vertex or current colours pass
// through. When a colour unit was on, it remains the active texture unit afterwards.
void OpenGLES11Renderer::DisableColouring()
{
    if (m_ColourUnitActive && m_ColourUnit >= 0) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + m_ColourUnit);
        m_Units[static_cast<size_t>(m_ColourUnit)].enabled = false;
        qx::gles::Disable(GL_TEXTURE_2D);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        qx::gles::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
        // GL_REPLACE ignores the combine sources. The ones set below matter only once the unit
        // goes back to GL_COMBINE.
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
        qx::gles::TexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_TEXTURE);
        m_ColourUnitActive = false;
        m_ColourUnit = -1;
    }
    // Outside the block because the lighting tint is used without a colour unit.
    qx::gles::Disable(GL_LIGHTING);
}

}  // namespace m3g
