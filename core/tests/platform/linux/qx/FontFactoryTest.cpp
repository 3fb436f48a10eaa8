// The font factory and the system font a font stands for (FontToUIFont),
// through the real font classes.

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FontFixtures.h"
#include "platform/linux/qx/FontCGFont.h"
#include "platform/linux/qx/FontUIFont.h"
#include "platform/linux/qx/PlatformConversion.h"
#include "qx/IFont.h"
#include "qx/MemoryInputStream.h"
#include "support/Captured.h"

namespace {

// The stream is a local over the caller's bytes and ends with this call, so a font returned from
// here must not read from it later. An empty vector reaches the factory as a stream of length
// zero.
boost::shared_ptr<qx::IFont> FontFromBytes(const std::vector<uint8_t>& bytes, float size)
{
    qx::MemoryInputStream stream(bytes.data(), bytes.size());
    return qx::IFont::CreateFontFromStream(stream, size);
}

TEST(FontFactoryTest, DefaultFontIsTheSystemsHelvetica)
{
    const boost::shared_ptr<qx::IFont> font = qx::IFont::CreateDefaultFont(14.0f);
    ASSERT_TRUE(font);
    const auto* system = dynamic_cast<const qx::FontUIFont*>(font.get());
    // The cast yields null for any other font class, so this also proves that the default font is
    // a system font and not one read from a file.
    ASSERT_TRUE(system);
    // Some installed face stands for it (DejaVu Sans on the build machine).
    EXPECT_TRUE(system->HasFace());
    EXPECT_GT(font->GetAscent(), 0.0f);
    EXPECT_EQ(font->GetTextureFormat(), 96);
    EXPECT_EQ(font->GetBlending(), 64);
    const qx::PlatformFont platform = qx::FontToUIFont(font);
    // The family is the name asked for, not that of the installed face that stands in for it.
    EXPECT_EQ(platform.familyName, "Helvetica");
    EXPECT_EQ(platform.pointSize, 14.0f);
}

TEST(FontFactoryTest, PlatformFontIsTheNamedSystemFont)
{
    const boost::shared_ptr<qx::IFont> font = qx::IFont::CreatePlatformFont(L"DejaVu Sans", 20.0f);
    ASSERT_TRUE(font);
    ASSERT_TRUE(dynamic_cast<const qx::FontUIFont*>(font.get()));
    // The ascender is 1901 of 2048 units per em, so 20 points give 18.564453125. The system font
    // keeps the fraction, and dividing by a power of two is exact, which is why plain equality
    // works.
    EXPECT_EQ(font->GetAscent(), 1901.0f * 20.0f / 2048.0f);
    // A fallback does not change which system font it is.
    font->SetFallback(qx::IFont::CreateDefaultFont(10.0f));
    const qx::PlatformFont platform = qx::FontToUIFont(font);
    EXPECT_EQ(platform.familyName, "DejaVu Sans");
    EXPECT_EQ(platform.pointSize, 20.0f);
}

TEST(FontFactoryTest, FontFromStreamIsAFileFontAndNoSystemFont)
{
    const std::vector<uint8_t> bytes = fontfixtures::ReadFile(fontfixtures::kDejaVuSansPath);
    ASSERT_FALSE(bytes.empty()) << fontfixtures::kDejaVuSansPath << " is missing (package fonts-dejavu-core)";
    const boost::shared_ptr<qx::IFont> font = FontFromBytes(bytes, 16.0f);
    ASSERT_TRUE(font);
    ASSERT_TRUE(dynamic_cast<const qx::FontCGFont*>(font.get()));
    // At 16 points the same ascender of 1901 units scales to 14.8515625. A file font answers a
    // whole number here, unlike the system font above.
    EXPECT_EQ(font->GetAscent(), 15.0f);
    EXPECT_EQ(font->GetTextureFormat(), 96);
    EXPECT_EQ(font->GetBlending(), 64);
    // Even with a system font as its fallback.
    font->SetFallback(qx::IFont::CreatePlatformFont(L"DejaVu Sans", 30.0f));
    const qx::PlatformFont platform = qx::FontToUIFont(font);
    // The answer is Helvetica at 12 points, taken neither from the file font's own size of 16 nor
    // from the fallback's name and 30 points.
    EXPECT_EQ(platform.familyName, "Helvetica");
    EXPECT_EQ(platform.pointSize, 12.0f);
}

TEST(FontFactoryTest, StreamWithoutAFontGivesNoFont)
{
    // The checks inside the lambda are EXPECT and not ASSERT, because a failed ASSERT would return
    // from the lambda only and let the test run on.
    std::string logged = qx::testsupport::CapturedStderr([] {
        EXPECT_FALSE(FontFromBytes(std::vector<uint8_t>(64, 0x11), 16.0f));
        EXPECT_FALSE(FontFromBytes(std::vector<uint8_t>(), 16.0f));
    });
    EXPECT_NE(logged.find("refused"), std::string::npos) << logged;
}

TEST(FontFactoryTest, EveryFactoryRefusesASizeThatIsNotAPositiveNumber)
{
    const std::vector<uint8_t> bytes = fontfixtures::PartFont().Build();
    // std::function lets three lambdas of different types share one array. The last one holds the
    // bytes by reference, so they must outlive the array.
    const std::function<boost::shared_ptr<qx::IFont>(float)> factories[] = {
        [](float size) { return qx::IFont::CreateDefaultFont(size); },
        [](float size) { return qx::IFont::CreatePlatformFont(L"DejaVu Sans", size); },
        [&](float size) { return FontFromBytes(bytes, size); },
    };
    // NaN compares false with everything, so a test for "size <= 0" alone would let it through,
    // and positive infinity passes "size > 0". That is why both stand beside zero and the negative
    // sizes.
    const float sizes[] = {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (size_t i = 0; i < 3; ++i) {
        // Each factory must first succeed at a good size. Otherwise a missing font or bad bytes
        // could pass for a refusal of the size.
        EXPECT_TRUE(factories[i](16.0f)) << "factory " << i;
        for (float size : sizes) {
            boost::shared_ptr<qx::IFont> font;
            const std::string logged = qx::testsupport::CapturedStderr([&] { font = factories[i](size); });
            EXPECT_FALSE(font) << "factory " << i << ", size " << size;
            EXPECT_NE(logged.find("refused"), std::string::npos) << "factory " << i << ", size " << size;
        }
    }
}

TEST(FontFactoryTest, FontsTakeIncreasingIDsInOrderOfCreation)
{
    const std::vector<uint8_t> bytes = fontfixtures::PartFont().Build();
    // The elements of a braced list are evaluated from left to right, so the array order is the
    // order of creation. System and file fonts alternate to show that both classes draw on one
    // sequence of IDs.
    const boost::shared_ptr<qx::IFont> fonts[] = {
        qx::IFont::CreateDefaultFont(12.0f),
        FontFromBytes(bytes, 12.0f),
        qx::IFont::CreatePlatformFont(L"DejaVu Sans", 12.0f),
    };
    for (const auto& font : fonts)
        ASSERT_TRUE(font);
    // Only the order is compared, not a step of one, so gaps between the IDs are allowed.
    EXPECT_LT(fonts[0]->GetID(), fonts[1]->GetID());
    EXPECT_LT(fonts[1]->GetID(), fonts[2]->GetID());
}

TEST(FontFactoryTest, FontsAreMadeAndUsedOnSeveralThreadsAtOnce)
{
    // Loader threads make fonts while others draw with theirs: each font
    // keeps its own rasteriser state, and fontconfig is asked under a lock.
    const std::vector<uint8_t> bytes = fontfixtures::PartFont().Build();
    const int kThreads = 4;
    // The results are sized before any thread starts and each thread writes only its own slots,
    // one here and two in the advances, so they need no lock.
    std::vector<long long> coverage(kThreads, 0);
    std::vector<float> advances(kThreads * 2, 0.0f);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while threads run. Everything
        // else is by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                const auto system = qx::IFont::CreatePlatformFont(t % 2 ? L"DejaVu Sans" : L"Helvetica", 12.0f);
                const auto file = FontFromBytes(bytes, 16.0f);
                // A thread that gets no font in its first round leaves its slots at zero, and the
                // checks after the joins then fail for it.
                if (!system || !file)
                    return;
                boost::intrusive_ptr<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::ALPHA, 64, 64));
                const auto context = qx::IGraphicsContext::Create(image, 1);
                context->Reset();
                system->DrawString(*context, L"Ab", 4.0f, 20.0f);
                file->DrawString(*context, L"ABg", 4.0f, 50.0f);
                coverage[t] = fontfixtures::TotalCoverage(*image);
                advances[2 * t] = system->MeasureStringAdvance(L"Ab");
                advances[2 * t + 1] = file->MeasureStringAdvance(L"ABg");
            }
        });
    }
    // Joining comes before the results are read, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GT(coverage[t], 0) << t;
        EXPECT_GT(advances[2 * t], 0.0f) << t;
        // The advances 1200 + 900 + 800 make 2900 units, or 22.65625 at 16 points, and the file
        // font answers 23. Rounding each glyph first would give 9 + 7 + 6 = 22.
        EXPECT_EQ(advances[2 * t + 1], 23.0f) << t;
    }
}

}  // namespace
