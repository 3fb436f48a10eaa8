// Texture units and texture upload: coordinate arrays and texture matrices
// per unit, images sent to GL textures on first use and again when they
// change, and the list of live textures for the debug menu.

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"

#include <algorithm>
#include <cstring>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11RendererInternal.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {

using Vectormath::Aos::Matrix4;
using detail::CanGiveToGL;
using detail::kInvalidTexture;
using detail::PositionType;

// GL format of an image format code: internal format, format, type, unpack
// alignment and the bytes the texture is accounted for.
struct UploadFormat {
    GLenum internalFormat = GL_RGB;
    GLenum format = GL_RGB;
    GLenum type = GL_UNSIGNED_BYTE;
    // Zero leaves GL's unpack alignment as it is. BindImage sets it only when this is positive.
    int alignment = 0;
    // Bookkeeping only: it ends up in m_Bytes and the texture listing and never sizes an upload.
    // It is 64 bits wide so that width times height cannot overflow an int.
    int64_t bytes = 0;
    bool compressed = false;
    bool supported = true;
};

// The caller's int sizes widen to 64 bits here, before they are multiplied. The result covers the
// top level only; BindImage adds the share of the smaller ones.
UploadFormat FormatOf(int code, int64_t w, int64_t h)
{
    UploadFormat f;
    switch (code) {
    case Image2D::ALPHA: f.internalFormat = f.format = GL_ALPHA; f.alignment = 1; f.bytes = w * h; break;
    case Image2D::LUMINANCE: f.internalFormat = f.format = GL_LUMINANCE; f.alignment = 1; f.bytes = w * h; break;
    case Image2D::LUMINANCE_ALPHA:
        f.internalFormat = f.format = GL_LUMINANCE_ALPHA; f.alignment = 2; f.bytes = 2 * w * h; break;
    // Counted at four bytes a pixel although the source data has three, so this figure must not be
    // used to step through pixels; PixelBytes gives the step.
    case Image2D::RGB: f.internalFormat = f.format = GL_RGB; f.alignment = 1; f.bytes = 4 * w * h; break;
    case Image2D::RGBA: f.internalFormat = f.format = GL_RGBA; f.alignment = 4; f.bytes = 4 * w * h; break;
    case Image2D::RGB565:
        f.internalFormat = f.format = GL_RGB; f.type = GL_UNSIGNED_SHORT_5_6_5; f.alignment = 2;
        f.bytes = 2 * w * h; break;
    case Image2D::RGBA5551:
        f.internalFormat = f.format = GL_RGBA; f.type = GL_UNSIGNED_SHORT_5_5_5_1; f.alignment = 2;
        f.bytes = 2 * w * h; break;
    case Image2D::RGBA4444:
        f.internalFormat = f.format = GL_RGBA; f.type = GL_UNSIGNED_SHORT_4_4_4_4; f.alignment = 2;
        f.bytes = 2 * w * h; break;
    case Image2D::ATC_RGB: case Image2D::ATC_RGBA_EXPLICIT:
    case Image2D::PVRTC_RGB_2BPP: case Image2D::PVRTC_RGBA_2BPP:
    case Image2D::PVRTC_RGB_4BPP: case Image2D::PVRTC_RGBA_4BPP:
        f.compressed = true;
        f.alignment = 1;
        f.bytes = (code >= Image2D::PVRTC_RGB_4BPP) ? w * h / 2 : w * h / 4;
        break;
    default: f.bytes = w * h; f.supported = false; break;
    }
    return f;
}

// The bytes of one pixel of an uncompressed upload format.
int PixelBytes(const UploadFormat& f)
{
    // The types other than GL_UNSIGNED_BYTE that FormatOf sets pack a whole pixel into one 16-bit
    // value, whatever the number of channels.
    if (f.type != GL_UNSIGNED_BYTE)
        return 2;
    switch (f.format) {
    case GL_ALPHA: case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    default: return 4;
    }
}

}  // namespace

// Brings each texture unit in line with the appearance while sending GL only what differs from the
// state remembered in m_Units. A new texture or an invalid image costs the full set-up and a bind.
// A changed vertex buffer or appearance costs only coordinates and matrix, as the bound texture
// still holds.
void OpenGLES11Renderer::ActivateTextures(const Appearance* appearance, const VertexBuffer* vertices)
{
    for (int u = m_TextureUnitCount - 1; u >= 0; --u) {
        TextureUnit& unit = m_Units[static_cast<size_t>(u)];
        Texture2D* texture = appearance ? appearance->GetTexture(u) : nullptr;
        if (texture) {
            const bool imageInvalid = texture->GetImage() && texture->GetImage()->IsInvalid();
            if (texture != unit.lastTexture || imageInvalid) {
                // ActivateTexture comes first and stores the texture in lastTexture itself, so the
                // decision to bind has to be taken before this call, not after it.
                ActivateTexture(texture, u, appearance, vertices);
                BindTexture(texture, u, appearance);
            } else if (m_VertexBufferChanged || appearance != unit.lastAppearance) {
                ActivateTexture(texture, u, appearance, vertices);
            }
            unit.lastTexture = texture;
            if (!unit.enabled) {
                qx::gles::ActiveTexture(GL_TEXTURE0 + u);
                qx::gles::Enable(GL_TEXTURE_2D);
                unit.enabled = true;
            }
        } else {
            // The colour unit may be in use without a texture from the appearance, so its
            // texturing is left on while m_ColourUnitActive is set.
            if (!(m_ColourUnitActive && u == m_ColourUnit) && unit.enabled) {
                qx::gles::ActiveTexture(GL_TEXTURE0 + u);
                qx::gles::Disable(GL_TEXTURE_2D);
                unit.enabled = false;
            }
            if (unit.coordsEnabled) {
                qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
                qx::gles::DisableClientState(GL_TEXTURE_COORD_ARRAY);
                unit.coordsEnabled = false;
            }
        }
    }
}

// Sets one unit's coordinate array and texture matrix; the image is left to BindTexture. It reads
// lastTexture to tell whether the cached transform still applies, so callers must not update that
// field beforehand.
void OpenGLES11Renderer::ActivateTexture(Texture2D* texture, int u, const Appearance* appearance,
                                         const VertexBuffer* vertices)
{
    TextureUnit& unit = m_Units[static_cast<size_t>(u)];
    // Scale, then the three biases. These defaults change nothing, so the matrix built below stays
    // valid when there are no coordinates.
    float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* coords = vertices ? vertices->GetTexCoords(u, sb) : nullptr;
    if (CanGiveToGL(coords)) {
        if (!unit.coordsEnabled) {
            qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
            qx::gles::EnableClientState(GL_TEXTURE_COORD_ARRAY);
            unit.coordsEnabled = true;
        }
        // GL keeps the pointer while the array is disabled, so turning the same array back on
        // needs no new pointer. The test compares array objects, not their contents.
        if (coords != unit.lastCoords) {
            qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
            qx::gles::TexCoordPointer(coords->GetComponentCount(), PositionType(coords->GetComponentType()),
                                      coords->GetStride(), coords->GetData());
            unit.lastCoords = coords;
        }
    } else if (unit.coordsEnabled) {
        qx::gles::ClientActiveTexture(GL_TEXTURE0 + u);
        qx::gles::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        unit.coordsEnabled = false;
    }

    // Tells whether this unit is already active with the texture matrix selected, so that the
    // switch is made once on either path.
    bool textureMode = false;
    if (texture != unit.lastTexture) {
        unit.lastAppearance = nullptr;
        texture->GetCompositeTransform(&unit.cachedTransform);
        const Transform identity;
        // A bitwise comparison: a matrix holding -0.0 counts as not identity, which costs one
        // extra load and gives the same result.
        unit.matrixIdentity =
            std::memcmp(unit.cachedTransform.GetMatrix(), identity.GetMatrix(), 16 * sizeof(float)) == 0;
        if (!unit.matrixIdentity) {
            qx::gles::ActiveTexture(GL_TEXTURE0 + u);
            qx::gles::MatrixMode(GL_TEXTURE);
            qx::gles::LoadMatrixf(unit.cachedTransform.GetMatrix());
            textureMode = true;
        }
        // From here on, draws with the same texture take the other branch and reuse
        // cachedTransform without asking the texture again.
        unit.lastTexture = texture;
    } else if (!unit.matrixIdentity) {
        // The transform is loaded afresh even when unchanged, because the matrix GL holds already
        // includes the last draw's scale and offsets. Multiplying onto that would pile them up.
        qx::gles::ActiveTexture(GL_TEXTURE0 + u);
        qx::gles::MatrixMode(GL_TEXTURE);
        qx::gles::LoadMatrixf(unit.cachedTransform.GetMatrix());
        textureMode = true;
    }

    float ou = 0.0f, ov = 0.0f, angle = 0.0f;
    if (appearance) {
        appearance->GetUVOffsets(ou, ov);
        angle = appearance->GetUVAngle();
    }
    unit.uvIdentity = ou == 0.0f && ov == 0.0f && angle == 0.0f;
    unit.lastAppearance = appearance;
    if (!textureMode) {
        qx::gles::ActiveTexture(GL_TEXTURE0 + u);
        qx::gles::MatrixMode(GL_TEXTURE);
    }
    // Undoes the packing of the coordinates and adds the appearance's offset in one matrix;
    // setElem takes the column first. With scale 0.5, bias 0.25, offset 0.1 and no angle, a
    // coordinate of 1 becomes 0.5 + 0.25 + 0.1 = 0.85.
    Matrix4 uv = Matrix4::identity();
    uv.setElem(0, 0, sb[0]).setElem(1, 1, sb[0]).setElem(2, 2, sb[0]);
    uv.setElem(3, 0, ou + sb[1]).setElem(3, 1, ov + sb[2]).setElem(3, 2, sb[3]);
    if (unit.matrixIdentity)
        qx::gles::LoadMatrixf(uv.data());
    else
        qx::gles::MultMatrixf(uv.data());
    // GL multiplies on the right, so a coordinate is rotated first, then scaled and shifted, and
    // goes through the texture's own transform last.
    if (angle != 0.0f)
        qx::gles::Rotatef(angle, 0.0f, 0.0f, 1.0f);
    // Matrix calls that follow would otherwise change this unit's texture matrix instead of the
    // modelview matrix.
    qx::gles::MatrixMode(GL_MODELVIEW);
}

// Translates the texture's settings into GL values and has BindImage bind or upload the image. The
// unit is made active first because both the binding and the environment belong to the active
// unit.
void OpenGLES11Renderer::BindTexture(Texture2D* texture, int u, const Appearance* appearance)
{
    qx::gles::ActiveTexture(GL_TEXTURE0 + u);
    Image2D* image = texture->GetImage();
    if (!image)
        return;
    GLenum function = GL_REPLACE;
    switch (texture->GetBlending()) {
    case Texture2D::FUNC_ADD: function = GL_ADD; break;
    case Texture2D::FUNC_BLEND: function = GL_BLEND; break;
    case Texture2D::FUNC_DECAL: function = GL_DECAL; break;
    case Texture2D::FUNC_MODULATE: function = GL_MODULATE; break;
    default: function = GL_REPLACE; break;
    }
    // The bias is always two levels lower than the appearance asks, which favours larger, sharper
    // mipmap levels: 0.5 is sent as -1.5.
    qx::gles::TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT,
                      (appearance ? appearance->GetLODBias() : 0.0f) - 2.0f);
    GLenum mag = GL_NEAREST, min = GL_NEAREST;
    const int imageFilter = texture->GetImageFilter();
    const int levelFilter = texture->GetLevelFilter();
    if (imageFilter == Texture2D::FILTER_LINEAR) {
        mag = GL_LINEAR;
        // Only minification uses mipmaps, so the level filter affects min alone. A level filter
        // that is neither linear nor nearest keeps sampling to the base level.
        min = levelFilter == Texture2D::FILTER_LINEAR    ? GL_LINEAR_MIPMAP_LINEAR
              : levelFilter == Texture2D::FILTER_NEAREST ? GL_LINEAR_MIPMAP_NEAREST
                                                         : GL_LINEAR;
    } else if (imageFilter == Texture2D::FILTER_NEAREST) {
        min = levelFilter == Texture2D::FILTER_LINEAR    ? GL_NEAREST_MIPMAP_LINEAR
              : levelFilter == Texture2D::FILTER_NEAREST ? GL_NEAREST_MIPMAP_NEAREST
                                                         : GL_NEAREST;
    }
    const GLenum wrapS = texture->GetWrappingS() == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    const GLenum wrapT = texture->GetWrappingT() == Texture2D::WRAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    BindImage(image, GL_TEXTURE_2D, mag, min, wrapS, wrapT);
    // Enum values go through the fixed-point call as they are, without the 16-bit shift that
    // numbers need.
    qx::gles::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfixed>(function));
}

// Binds the image's GL texture, creating it on first use and sending pixels again when the image
// is invalid. The texture lands on whichever unit is active, so the caller chooses the unit.
void OpenGLES11Renderer::BindImage(Image2D* image, int target, int magFilter, int minFilter, int wrapS, int wrapT)
{
    Image2DPlatformData& p = image->GetPlatformData();
    const int code = image->GetFormatCode();
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    UploadFormat f = FormatOf(code, w, h);
    // The smaller levels add 1/4 + 1/16 + ... of the top one, close to a third. A 256x256 RGBA
    // image counts 262144 + 87381 = 349525 bytes.
    if (!image->IsSingleLevel())
        f.bytes += f.bytes / 3;

    if (p.m_TextureName != 0 && !image->IsInvalid()) {
        qx::gles::BindTexture(target, p.m_TextureName);
    } else {
        // This driver offers neither compressed family: such images are kept
        // out of GL rather than uploaded as garbage.
        if (f.compressed || !f.supported) {
            if (p.m_TextureName == 0)
                QX_LOG(qx::log::warn) << "Renderer: image format " << code << " cannot be uploaded; texture left out\n";
            // Marked valid although nothing was sent; an image left invalid would make
            // ActivateTextures set up and bind it again at every draw.
            image->Validate();
            if (p.m_TextureName != 0)
                qx::gles::BindTexture(target, p.m_TextureName);
            else
                qx::gles::BindTexture(target, 0);
            return;
        }
        const bool first = p.m_TextureName == 0;
        if (first) {
            GLuint name = 0;
            qx::gles::GenTextures(1, &name);
            qx::gles::BindTexture(target, name);
            qx::gles::TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
            qx::gles::TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
            qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
            qx::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
            p.m_TextureName = name;
            LinkLiveTexture(p);
        } else {
            qx::gles::BindTexture(target, p.m_TextureName);
        }
        // Rows lie in memory without padding. An RGB row three pixels wide has 9 bytes, and GL's
        // default alignment of 4 would step 12 and skew the picture.
        if (f.alignment > 0)
            qx::gles::PixelStorei(GL_UNPACK_ALIGNMENT, f.alignment);

        const Image2D::Region region = image->GetInvalidRegion();
        const int bytesPerPixel = PixelBytes(f);
        // Counts GL levels apart from the image's own. Levels over the size limit are skipped, so
        // if level 0 is twice the limit, image level 1 becomes GL level 0 and the chain still
        // starts at zero.
        int level = 0;
        for (int i = 0; i < image->GetNumMipMapLevels(); ++i) {
            const int wi = image->GetMipMapWidth(i);
            const int hi = image->GetMipMapHeight(i);
            if (wi > kMaxTextureSide || hi > kMaxTextureSide)
                continue;
            const unsigned char* data = image->HasMipMapData() ? image->GetMipMapData(i) : nullptr;
            if (first) {
                // Without pixels GL still gets the storage (render targets).
                qx::gles::TexImage2D(target, level, f.internalFormat, wi, hi, 0, f.format, f.type, data);
            } else if (data) {
                // The band shrinks with each level (integer halving).
                int y = region.y;
                // Only the band's rows matter; the full width is always sent. At level 2, a band
                // at y 8 with height 8 becomes y 2 with height 2.
                int height = region.height;
                for (int k = 0; k < i; ++k) {
                    y /= 2;
                    height /= 2;
                }
                // Clamped so that the band stays inside this level, as GL rejects an update that
                // reaches past the edge.
                y = std::max(0, std::min(y, hi));
                height = std::max(0, std::min(height, hi - y));
                // A band that halves away to nothing (height 1 at level 1) still stands for
                // changed pixels, so the whole level is sent. Tall bands are sent whole as well.
                if (height > kMaxPartialUploadRows || height == 0) {
                    qx::gles::TexSubImage2D(target, level, 0, 0, wi, hi, f.format, f.type, data);
                } else {
                    // The region counts rows from the opposite end to the pixel data. In a level
                    // 64 rows high, a band at y 0 with height 8 starts at data row 56.
                    const int row = hi - y - height;
                    qx::gles::TexSubImage2D(target, level, 0, row, wi, height, f.format, f.type,
                                            data + static_cast<size_t>(row) * wi * bytesPerPixel);
                }
            }
            ++level;
        }
        // Comes after the loop because every level's pixels are read there. A mutable image keeps
        // its pixels for later partial updates.
        if (!image->IsMutable())
            image->Discard();
        p.m_MagFilter = magFilter;
        p.m_MinFilter = minFilter;
        p.m_WrapS = wrapS;
        p.m_WrapT = wrapT;
        p.m_Bytes = static_cast<int32_t>(std::min<int64_t>(f.bytes, INT32_MAX));
        p.m_Image = image;
        p.m_Renderer = this;
        image->Validate();
    }
    // GL stores filters and wrapping with the texture object, not the unit. Two textures that
    // share one image but filter it differently therefore switch the values here, and for an image
    // already uploaded only those that differ from the record are sent.
    const int values[4] = {magFilter, minFilter, wrapS, wrapT};
    int32_t* recorded[4] = {&p.m_MagFilter, &p.m_MinFilter, &p.m_WrapS, &p.m_WrapT};
    const GLenum names[4] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 4; ++i) {
        if (*recorded[i] != values[i]) {
            qx::gles::TexParameterx(GL_TEXTURE_2D, names[i], values[i]);
            *recorded[i] = values[i];
        }
    }
}

// Uploads an invalid image outside the normal texture set-up. The filters and wrapping given here
// are placeholders: the next BindTexture compares them with the texture's own and corrects them.
void OpenGLES11Renderer::ValidateTexture(const boost::intrusive_ptr<Texture2D>& texture)
{
    if (!texture || !texture->GetImage() || !texture->GetImage()->IsInvalid())
        return;
    // The bind below replaces what the active unit holds without going through its remembered
    // state, so that state cannot be relied on afterwards.
    ClearAppearanceCache();
    BindImage(texture->GetImage(), GL_TEXTURE_2D, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
}

// Safe to repeat: the name is zeroed on the first call, and a zero name returns at once. A local
// copy keeps it for the binder.
void OpenGLES11Renderer::DeleteImage2DPlatformData(Image2DPlatformData& data)
{
    if (data.m_TextureName == 0)
        return;
    UnlinkLiveTexture(data);
    const uint32_t name = data.m_TextureName;
    data.m_TextureName = 0;
    data.m_Renderer = nullptr;
    // A unit still naming the dying texture would compare equal to a new
    // texture allocated at the same address. The units' last textures are
    // only remembered, not held: one may be gone already, so none is asked
    // for its image; every unit binds afresh instead (images die rarely).
    for (TextureUnit& unit : m_Units)
        unit.lastTexture = kInvalidTexture;
    if (m_Binder)
        m_Binder->DeleteTexture(static_cast<int>(name));
}

// Appends to a ring whose fixed end is m_LiveTextures, which must point at itself when empty. The
// nodes are the images' own platform data, so nothing is allocated, but a node must be unlinked
// before it goes away. Linking one twice would break the ring; BindImage links only when it
// creates a name.
void OpenGLES11Renderer::LinkLiveTexture(Image2DPlatformData& data)
{
    data.m_Prev = m_LiveTextures.m_Prev;
    data.m_Next = &m_LiveTextures;
    m_LiveTextures.m_Prev->m_Next = &data;
    m_LiveTextures.m_Prev = &data;
}

void OpenGLES11Renderer::UnlinkLiveTexture(Image2DPlatformData& data)
{
    // Null links mean the node is not in the ring. They are cleared below so that a second call
    // does nothing.
    if (!data.m_Next || !data.m_Prev)
        return;
    data.m_Prev->m_Next = data.m_Next;
    data.m_Next->m_Prev = data.m_Prev;
    data.m_Next = data.m_Prev = nullptr;
}

// Walks the ring from the oldest texture to the newest and stops on returning to m_LiveTextures,
// which is no texture itself. An entry without an image is listed with size 0x0.
std::vector<OpenGLES11Renderer::TextureInfo> OpenGLES11Renderer::DumpTextureNames() const
{
    std::vector<TextureInfo> out;
    for (const Image2DPlatformData* p = m_LiveTextures.m_Next; p != &m_LiveTextures; p = p->m_Next) {
        TextureInfo info = {p->m_TextureName, p->m_Image ? p->m_Image->GetWidth() : 0,
                            p->m_Image ? p->m_Image->GetHeight() : 0, p->m_Bytes};
        out.push_back(info);
    }
    return out;
}

void OpenGLES11Renderer::LogTextureNames() const
{
    for (const TextureInfo& info : DumpTextureNames())
        QX_LOG(qx::log::info) << "Renderer: texture " << info.name << " " << info.width << "x" << info.height << " "
                              << info.bytes << " bytes\n";
}

}  // namespace m3g
