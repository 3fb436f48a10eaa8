#include "platform/linux/qx/FreeTypeFace.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include "platform/linux/qx/GraphicsContextLinux.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

log::LogBuffer g_Warn("font/FreeTypeFace/warn", &log::warn, true, false);

// FreeType's fixed-point formats: outline coordinates in 26.6, matrix
// entries in 16.16.
const double kSubpixelsPerPixel = 64.0;
const double kFixedOne = 65536.0;

// A pen further than this from the image's corner, in pixels, puts no glyph
// of at most kMaxPixelsPerEm on the image; beyond it the pen is not turned
// into an integer position at all.
const double kMaxPenPixels = 1.0e7;

int ClampToInt(FT_Pos value)
{
    return static_cast<int>(std::max<FT_Pos>(INT_MIN, std::min<FT_Pos>(INT_MAX, value)));
}

}  // namespace

int SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

FreeTypeFace::FreeTypeFace(FT_LibraryRec_* library, std::vector<uint8_t> bytes)
    : m_Library(library), m_Bytes(std::move(bytes))
{
}

FreeTypeFace::~FreeTypeFace()
{
    if (m_Face)
        FT_Done_Face(m_Face);
    FT_Done_FreeType(m_Library);
}

std::unique_ptr<FreeTypeFace> FreeTypeFace::CreateFromMemory(std::vector<uint8_t> bytes, std::string& whyNot)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        whyNot = "FreeType does not start";
        return std::unique_ptr<FreeTypeFace>();
    }
    return InternalOpen(std::unique_ptr<FreeTypeFace>(new FreeTypeFace(library, std::move(bytes))), nullptr, 0,
                        whyNot);
}

std::unique_ptr<FreeTypeFace> FreeTypeFace::CreateFromFile(const std::string& path, int faceIndex,
                                                           std::string& whyNot)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        whyNot = "FreeType does not start";
        return std::unique_ptr<FreeTypeFace>();
    }
    return InternalOpen(std::unique_ptr<FreeTypeFace>(new FreeTypeFace(library, std::vector<uint8_t>())),
                        path.c_str(), faceIndex, whyNot);
}

std::unique_ptr<FreeTypeFace> FreeTypeFace::InternalOpen(std::unique_ptr<FreeTypeFace> face, const char* path,
                                                         int faceIndex, std::string& whyNot)
{
    FT_Error error = 0;
    if (path) {
        error = FT_New_Face(face->m_Library, path, faceIndex, &face->m_Face);
    } else {
        error = FT_New_Memory_Face(face->m_Library, face->m_Bytes.data(), static_cast<FT_Long>(face->m_Bytes.size()),
                                   0, &face->m_Face);
    }
    if (error != 0) {
        face->m_Face = nullptr;
        whyNot = "FreeType refuses the font (error " + std::to_string(error) + ")";
        return std::unique_ptr<FreeTypeFace>();
    }
    // Sizes in points become pixels through the units per em: a face of
    // bitmaps alone has no em to scale by.
    if (!FT_IS_SCALABLE(face->m_Face) || face->m_Face->units_per_EM == 0) {
        whyNot = "the font has no scalable outlines";
        return std::unique_ptr<FreeTypeFace>();
    }
    return face;
}

int FreeTypeFace::GetUnitsPerEm() const
{
    return m_Face->units_per_EM;
}

int FreeTypeFace::GetAscender() const
{
    return m_Face->ascender;
}

int FreeTypeFace::GetDescender() const
{
    return m_Face->descender;
}

int FreeTypeFace::GetHeight() const
{
    return m_Face->height;
}

unsigned FreeTypeFace::GetCharIndex(wchar_t c) const
{
    return FT_Get_Char_Index(m_Face, static_cast<FT_ULong>(static_cast<uint32_t>(c)));
}

FreeTypeFace::GlyphBox FreeTypeFace::GetGlyphBox(unsigned glyph) const
{
    GlyphBox box;
    if (FT_Load_Glyph(m_Face, glyph, FT_LOAD_NO_SCALE) != 0)
        return box;
    const FT_GlyphSlot slot = m_Face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
        return box;
    FT_BBox cbox;
    FT_Outline_Get_CBox(&slot->outline, &cbox);
    box.x = ClampToInt(cbox.xMin);
    box.y = ClampToInt(cbox.yMin);
    box.width = ClampToInt(cbox.xMax - cbox.xMin);
    box.height = ClampToInt(cbox.yMax - cbox.yMin);
    return box;
}

int FreeTypeFace::GetAdvance(unsigned glyph) const
{
    FT_Fixed advance = 0;
    if (FT_Get_Advance(m_Face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return 0;
    return ClampToInt(advance);
}

void FreeTypeFace::DrawGlyphs(GraphicsContextLinux& context, const uint16_t* glyphs, size_t count, float size,
                              float x, float y) const
{
    const double scale = context.GetContentScale();
    const double pixelsPerEm = static_cast<double>(size) * scale;
    if (!(pixelsPerEm > 0.0 && pixelsPerEm <= kMaxPixelsPerEm)) {
        QX_LOG(g_Warn) << "FreeTypeFace: refusing to draw glyphs of " << pixelsPerEm
                              << " pixels per em (at most " << kMaxPixelsPerEm << ")\n";
        return;
    }
    const double pixelsPerUnit = pixelsPerEm / GetUnitsPerEm();
    // Font units straight to 26.6 pixels: the outline is loaded unscaled and
    // scaled here, so no size is ever set on the face and FreeType has no
    // occasion to round the pixels per em to a whole number.
    const long fixedScale = std::lround(pixelsPerUnit * kSubpixelsPerPixel * kFixedOne);
    double penX = x * scale;
    const double penY = y * scale;
    for (size_t i = 0; i < count; ++i) {
        InternalDrawGlyph(context, glyphs[i], fixedScale, penX, penY);
        penX += GetAdvance(glyphs[i]) * pixelsPerUnit;
    }
}

void FreeTypeFace::InternalDrawGlyph(GraphicsContextLinux& context, unsigned glyph, long fixedScale, double penX,
                                     double penY) const
{
    if (!(std::fabs(penX) < kMaxPenPixels && std::fabs(penY) < kMaxPenPixels))
        return;
    if (FT_Load_Glyph(m_Face, glyph, FT_LOAD_NO_SCALE) != 0)
        return;
    const FT_GlyphSlot slot = m_Face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
        return;
    FT_Outline* outline = &slot->outline;

    // The pen's pixel corner, and the pen within that pixel as the outline's
    // offset, so a glyph lands where its unrounded pen says. FreeType's y
    // axis points up and ours down: a pen further down is a lower outline.
    const double cornerX = std::floor(penX);
    const double cornerY = std::floor(penY);
    FT_Matrix matrix = {fixedScale, 0, 0, fixedScale};
    FT_Outline_Transform(outline, &matrix);
    FT_Outline_Translate(outline, std::lround((penX - cornerX) * kSubpixelsPerPixel),
                         -std::lround((penY - cornerY) * kSubpixelsPerPixel));

    // Rasterise only the part of the glyph that lies on the image, so the
    // coverage bitmap is never larger than the image.
    FT_BBox cbox;
    FT_Outline_Get_CBox(outline, &cbox);
    const PixelSurface& surface = context.GetSurface();
    const double left = std::max(0.0, cornerX + std::floor(cbox.xMin / kSubpixelsPerPixel));
    const double right = std::min<double>(surface.width, cornerX + std::ceil(cbox.xMax / kSubpixelsPerPixel));
    const double top = std::max(0.0, cornerY - std::ceil(cbox.yMax / kSubpixelsPerPixel));
    const double bottom = std::min<double>(surface.height, cornerY - std::floor(cbox.yMin / kSubpixelsPerPixel));
    if (!(left < right && top < bottom))
        return;
    const int width = static_cast<int>(right - left);
    const int rows = static_cast<int>(bottom - top);
    // The bitmap's bottom-left corner is the outline's origin: move the
    // outline so that corner is the bottom-left of the visible part.
    FT_Outline_Translate(outline, std::lround((cornerX - left) * kSubpixelsPerPixel),
                         std::lround((bottom - cornerY) * kSubpixelsPerPixel));

    m_Coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    FT_Bitmap bitmap = {};
    bitmap.width = static_cast<unsigned>(width);
    bitmap.rows = static_cast<unsigned>(rows);
    bitmap.pitch = width;
    bitmap.buffer = m_Coverage.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    if (FT_Outline_Get_Bitmap(m_Library, outline, &bitmap) != 0)
        return;
    context.BlendCoverage(m_Coverage.data(), width, rows, width, static_cast<int>(left), static_cast<int>(top));
}

}  // namespace qx
