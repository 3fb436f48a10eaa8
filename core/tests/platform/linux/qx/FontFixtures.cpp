/*
 * Supplies the font tests with known input and with ways to check the result: a small font of
 * rectangular glyphs, a fake font that logs its calls, and sums of the coverage drawn into an
 * image. A test usually draws on the image from NewCanvas, scales a measured box with ToPixels and
 * compares the coverage inside and outside it. The sums read pixels through CoverageAt, the one
 * place that turns rows counted from the top into stored rows.
 */
#include "FontFixtures.h"

#include <fstream>
#include <iterator>

#include "qx/QXString.h"

namespace fontfixtures {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that fails to open gives an iterator already at its end, so a missing file and an
    // empty one both return an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

qx::testsupport::TrueTypeBuilder PartFont()
{
    qx::testsupport::TrueTypeBuilder font;
    font.UnitsPerEm(2048).Metrics(1854, -434, 67);
    font.MissingGlyph(600, {100, 0, 400, 1000});
    font.Glyph(L'A', 1200, {100, -200, 1000, 1600});
    font.Glyph(L'B', 900, {0, 0, 800, 1800});
    // This outline reaches lowest, to -400, and 'B' highest, to 1800, so all glyphs stay between
    // the descender and the ascender.
    font.Glyph(L'g', 800, {50, -400, 700, 1300});
    font.Glyph(L' ', 500, {});
    return font;
}

// The eight numbers of the two boxes all differ, so a swapped field or the wrong box shows up in a
// comparison.
const qx::BaseRectangle<int> RecordingFont::kCharBox(7, 8, 9, 10);
const qx::BaseRectangle<int> RecordingFont::kStringBox(11, 12, 13, 14);

RecordingFont::RecordingFont() : m_ID(CreateID()) {}

void RecordingFont::InternalRecord(const std::string& call, const qx::String& s) const
{
    std::string bytes;
    qx::WcharToUTF8(s.begin(), s.end(), std::back_inserter(bytes));
    // The measuring and drawing methods are const, hence the mutable list. It has no lock, so one
    // recorder belongs to one thread at a time.
    m_Calls.push_back(call + " " + bytes);
}

void RecordingFont::DrawChar(qx::IGraphicsContext&, wchar_t c, float x, float y) const
{
    InternalRecord("DrawChar", qx::String(1, c));
    // This extends the entry just pushed, so it must directly follow InternalRecord. The casts
    // drop fractions: a pen at 8.75 is logged as 8.
    m_Calls.back() += " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
}

void RecordingFont::DrawString(qx::IGraphicsContext&, qx::String s, float x, float y) const
{
    InternalRecord("DrawString", s);
    m_Calls.back() += " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
}

float RecordingFont::MeasureCharAdvance(wchar_t c) const
{
    InternalRecord("MeasureCharAdvance", qx::String(1, c));
    return kAdvance;
}

float RecordingFont::MeasureStringAdvance(qx::String s) const
{
    InternalRecord("MeasureStringAdvance", s);
    return kAdvance;
}

qx::BaseRectangle<int> RecordingFont::MeasureCharBoundingBox(wchar_t c) const
{
    InternalRecord("MeasureCharBoundingBox", qx::String(1, c));
    return kCharBox;
}

qx::BaseRectangle<int> RecordingFont::MeasureStringBoundingBox(qx::String s) const
{
    InternalRecord("MeasureStringBoundingBox", s);
    return kStringBox;
}

std::pair<boost::intrusive_ptr<m3g::Image2D>, boost::shared_ptr<qx::IGraphicsContext>> NewCanvas(int format,
                                                                                                  int contentScale,
                                                                                                  int side)
{
    // The side counts pixels, not points: 64 at content scale 2 covers 32 points.
    boost::intrusive_ptr<m3g::Image2D> image(new m3g::Image2D(format, side, side));
    boost::shared_ptr<qx::IGraphicsContext> context = qx::IGraphicsContext::Create(image, contentScale);
    if (context)
        context->Reset();
    return std::make_pair(image, context);
}

PixelBox ToPixels(const qx::BaseRectangle<int>& points, int contentScale)
{
    return PixelBox(points.x * contentScale, points.y * contentScale, points.width * contentScale,
                    points.height * contentScale);
}

int CoverageAt(const m3g::Image2D& image, int x, int y)
{
    // Any format other than RGBA is read as one byte per pixel. The last byte of a pixel is the
    // alpha, at offset 3 in RGBA and 0 otherwise.
    const int bytes = image.GetFormatCode() == m3g::Image2D::RGBA ? 4 : 1;
    // Rows are stored bottom first: in an image 64 high, row 0 from the top is stored row 63.
    // Nothing checks the range, so x and y must lie within the image.
    const int storedRow = image.GetHeight() - 1 - y;
    return image.GetMipMapData(0)[(storedRow * image.GetWidth() + x) * bytes + bytes - 1];
}

namespace {

bool Inside(const PixelBox& box, int x, int y)
{
    return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

long long Sum(const m3g::Image2D& image, const PixelBox& box, bool inside)
{
    long long sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (Inside(box, x, y) == inside)
                sum += CoverageAt(image, x, y);
    return sum;
}

}  // namespace

long long CoverageInside(const m3g::Image2D& image, const PixelBox& box)
{
    return Sum(image, box, true);
}

long long CoverageOutside(const m3g::Image2D& image, const PixelBox& box)
{
    return Sum(image, box, false);
}

long long TotalCoverage(const m3g::Image2D& image)
{
    // This relies on a default box holding no pixel, so that everything counts as outside.
    return Sum(image, PixelBox(), false);
}

}  // namespace fontfixtures
