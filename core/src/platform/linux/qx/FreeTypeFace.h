#pragma once
// One font face loaded with FreeType: the font rasteriser behind both kinds
// of font of the Linux build. It answers what the fonts need of a rasteriser
// and nothing more: units per em; ascender, descender and line height; each
// glyph's box and advance in font units; and drawing a run of glyphs at a
// size into a drawing context.
//
// Threads: each face has a FreeType library of its own. FreeType's library
// object is not thread-safe and fonts are made on loader threads as well as
// on the game thread; with one library per face no two threads ever share
// FreeType state, so nothing here takes a lock. A face itself is used by one
// thread at a time, like the font that owns it (its glyph slot is scratch).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace qx {

class GraphicsContextLinux;

// Toward zero into an int, held at the int range's ends, NaN as 0: the
// fonts' measures of an absurd size or string stay defined numbers.
int SaturateToInt(double value);

class FreeTypeFace {
public:
    // A glyph's box in font units: y up, origin on the baseline at the pen.
    struct GlyphBox {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The largest glyph drawn, in pixels per em: a bigger one would make the
    // rasteriser allocate a coverage bitmap of hundreds of megabytes, and no
    // glyph page is that large.
    static constexpr float kMaxPixelsPerEm = 2048.0f;

    // A face over bytes it keeps for its life (FreeType reads a memory face
    // lazily). Null when FreeType refuses the bytes or the face has no
    // scalable outlines, with the reason in whyNot: the caller's one log
    // line says it, with what the caller was making.
    static std::unique_ptr<FreeTypeFace> CreateFromMemory(std::vector<uint8_t> bytes, std::string& whyNot);
    // A face of a font file, face index within it; null as above.
    static std::unique_ptr<FreeTypeFace> CreateFromFile(const std::string& path, int faceIndex,
                                                        std::string& whyNot);

    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // In font units, as FreeType reports them from the font's tables.
    int GetUnitsPerEm() const;
    int GetAscender() const;
    // Negative: below the baseline.
    int GetDescender() const;
    // Baseline to baseline: ascender - descender + line gap.
    int GetHeight() const;

    // The glyph of a character through the face's own Unicode character map;
    // 0 (the missing-glyph box) when it has none.
    unsigned GetCharIndex(wchar_t c) const;
    // From the unscaled outline (its control box); zero for a glyph without
    // an outline, such as a space, or one the face cannot load.
    GlyphBox GetGlyphBox(unsigned glyph) const;
    // The unscaled advance in font units; 0 for a glyph the face cannot load.
    int GetAdvance(unsigned glyph) const;

    // Draws the run with its pen starting at (x, y) in points, y down, each
    // glyph rendered without hinting at size x the context's content scale
    // pixels per em (so it stays inside the box measured from the unscaled
    // outline) and the pen moving on by each glyph's unrounded advance. The
    // context's fill colour is composited over what the pixels hold.
    void DrawGlyphs(GraphicsContextLinux& context, const uint16_t* glyphs, size_t count, float size, float x,
                    float y) const;

private:
    FreeTypeFace(FT_LibraryRec_* library, std::vector<uint8_t> bytes);

    static std::unique_ptr<FreeTypeFace> InternalOpen(std::unique_ptr<FreeTypeFace> face, const char* path,
                                                      int faceIndex, std::string& whyNot);
    void InternalDrawGlyph(GraphicsContextLinux& context, unsigned glyph, long fixedScale, double penX,
                           double penY) const;

    FT_LibraryRec_* m_Library = nullptr;
    FT_FaceRec_* m_Face = nullptr;
    // The font file's bytes for a memory face; FreeType reads them until the
    // face is done.
    std::vector<uint8_t> m_Bytes;
    // The coverage of the glyph being drawn, kept to be reused.
    mutable std::vector<unsigned char> m_Coverage;
};

}  // namespace qx
