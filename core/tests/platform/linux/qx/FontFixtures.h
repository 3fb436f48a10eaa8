#pragma once
// Fonts, fakes and pixel checks shared by the font tests of this folder.

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "microedition/m3g/Image2D.h"
#include "qx/BaseRectangle.h"
#include "qx/IFont.h"
#include "qx/IGraphicsContext.h"
#include "support/TrueTypeBuilder.h"

namespace qx {
// Boxes print as (x, y, width, height) in failure messages.
inline void PrintTo(const BaseRectangle<int>& box, std::ostream* out)
{
    *out << "(" << box.x << ", " << box.y << ", " << box.width << ", " << box.height << ")";
}
}  // namespace qx

namespace fontfixtures {

// Installed by scripts/setup-deps.sh (package fonts-dejavu-core); the tests
// that need it fail, not skip, when it is missing.
constexpr char kDejaVuSansPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path);

// A font of the numbers the font tests reason with: 2048 units per em
// (scale 1/128 at 16 points), ascender 1854, descender -434, line gap 67;
// glyphs are rectangles, boxes in font units (x, y, width, height), y up:
//   'A' (100, -200, 1000, 1600), advance 1200
//   'B' (0, 0, 800, 1800),       advance 900
//   'g' (50, -400, 700, 1300),   advance 800
//   ' ' no outline,              advance 500
//   glyph 0, the missing glyph:  (100, 0, 400, 1000), advance 600
// 'Z' is not in the character map.
qx::testsupport::TrueTypeBuilder PartFont();

// Stands in for a fallback font: fixed answers, distinct from any real
// font's, and a record of the calls it got.
class RecordingFont : public qx::IFont {
public:
    static constexpr float kAdvance = 77.0f;
    static const qx::BaseRectangle<int> kCharBox;
    static const qx::BaseRectangle<int> kStringBox;

    RecordingFont();
    int GetID() const override { return m_ID; }
    void DrawChar(qx::IGraphicsContext& context, wchar_t c, float x, float y) const override;
    void DrawString(qx::IGraphicsContext& context, qx::String s, float x, float y) const override;
    boost::shared_ptr<qx::Glyph> GetGlyph(wchar_t) const override { return boost::shared_ptr<qx::Glyph>(); }
    float MeasureCharAdvance(wchar_t c) const override;
    float MeasureStringAdvance(qx::String s) const override;
    qx::BaseRectangle<int> MeasureCharBoundingBox(wchar_t c) const override;
    qx::BaseRectangle<int> MeasureStringBoundingBox(qx::String s) const override;
    float GetAscent() const override { return 1.0f; }
    float GetDescent() const override { return -1.0f; }
    float GetLineHeight() const override { return 2.0f; }
    int GetTextureFormat() const override { return 96; }
    int GetBlending() const override { return 64; }
    void SetFallback(boost::shared_ptr<qx::IFont> fallback) override { m_Fallback = fallback; }
    boost::shared_ptr<qx::IFont> GetFallback() const override { return m_Fallback; }

    // One line per call: "DrawString AZ 1,2", "MeasureStringAdvance AZ" ...
    const std::vector<std::string>& GetCalls() const { return m_Calls; }

private:
    void InternalRecord(const std::string& call, const qx::String& s) const;

    int m_ID;
    boost::shared_ptr<qx::IFont> m_Fallback;
    mutable std::vector<std::string> m_Calls;
};

// Names a parameterised case after its table entry's name.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& entry)
{
    return entry.param.name;
}

// A side x side image of the format and a drawing context over it at the
// content scale, its fill white (Reset), as the glyph buffer prepares a
// page. The context is null when it cannot be made.
std::pair<boost::intrusive_ptr<m3g::Image2D>, boost::shared_ptr<qx::IGraphicsContext>> NewCanvas(int format,
                                                                                                  int contentScale,
                                                                                                  int side = 64);

// A pixel box, columns [x, x + width), rows [y, y + height) counted from the
// top-left of the view (y down).
using PixelBox = qx::BaseRectangle<int>;

// The point box scaled to pixels.
PixelBox ToPixels(const qx::BaseRectangle<int>& points, int contentScale);

// The coverage (alpha byte) of the pixel in column x, row y from the top.
int CoverageAt(const m3g::Image2D& image, int x, int y);
// Summed coverage inside the box, and outside it.
long long CoverageInside(const m3g::Image2D& image, const PixelBox& box);
long long CoverageOutside(const m3g::Image2D& image, const PixelBox& box);
// Summed coverage of the whole image.
long long TotalCoverage(const m3g::Image2D& image);

}  // namespace fontfixtures
