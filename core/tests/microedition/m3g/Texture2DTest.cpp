/*
 * Checks a new Texture2D's defaults, the limit an image puts on the level filter, and what a
 * duplicate shares or copies.
 */
#include "microedition/m3g/Texture2D.h"

#include <gtest/gtest.h>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Image2D.h"

namespace {

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

TEST(Texture2DTest, NewTextureDefaults)
{
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    EXPECT_EQ(nullptr, texture->GetImage());
    // As a 32-bit value, -1 has all bits set.
    EXPECT_EQ(-1, texture->GetBlendColor());
    EXPECT_EQ(227, texture->GetBlending());
    EXPECT_EQ(210, texture->GetImageFilter());
    EXPECT_EQ(208, texture->GetLevelFilter());
    EXPECT_EQ(241, texture->GetWrappingS());
    EXPECT_EQ(241, texture->GetWrappingT());
    EXPECT_EQ(17, texture->GetM3GUniqueClassID());
}

TEST(Texture2DTest, SingleLevelImagesForceTheBaseLevelFilter)
{
    struct Case {
        const char* what;
        int format;
        int levelFilter;
    };
    // All cases request level filter 209. The two single-level images push it back to 208, and
    // only the mip chain lets it stand.
    const Case cases[] = {
        {"uncompressed, one level", 100, 208},
        {"ATC, one level", 121, 208},
        {"PVRTC mip chain", 124, 209},
    };
    for (const Case& c : cases) {
        Ptr<m3g::Image2D> image(new m3g::Image2D(c.format, 16, 16));
        Ptr<m3g::Texture2D> afterFiltering(new m3g::Texture2D());
        // The limit must hold in both orders: here the filter is set before the image arrives, and
        // further down the image is there first.
        afterFiltering->SetFiltering(209, 209);
        afterFiltering->SetImage(image.get());
        EXPECT_EQ(c.levelFilter, afterFiltering->GetLevelFilter()) << c.what;
        EXPECT_EQ(209, afterFiltering->GetImageFilter()) << c.what;

        Ptr<m3g::Texture2D> beforeFiltering(new m3g::Texture2D(image.get()));
        beforeFiltering->SetFiltering(209, 209);
        EXPECT_EQ(c.levelFilter, beforeFiltering->GetLevelFilter()) << c.what;
    }
}

TEST(Texture2DTest, DuplicateSharesTheImageAndCopiesTheRest)
{
    // The format with a mip chain is needed here: a single-level image would force the level
    // filter to 208, and the 210 set below could not be checked in the copy.
    Ptr<m3g::Image2D> image(new m3g::Image2D(124, 16, 16));
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D(image.get()));
    texture->SetBlending(228);
    texture->SetBlendColor(0x12345678);
    texture->SetWrapping(240, 241);
    // The level filter is the first argument and the image filter the second. Different values
    // would expose a copy that swapped them, and the same goes for the wrapping modes above.
    texture->SetFiltering(210, 209);
    texture->SetTranslation(0.5f, 0.25f, 0.0f);

    Ptr<m3g::Texture2D> copy(static_cast<m3g::Texture2D*>(texture->Duplicate()));
    EXPECT_EQ(image.get(), copy->GetImage());
    EXPECT_EQ(228, copy->GetBlending());
    EXPECT_EQ(0x12345678, copy->GetBlendColor());
    EXPECT_EQ(240, copy->GetWrappingS());
    EXPECT_EQ(241, copy->GetWrappingT());
    EXPECT_EQ(210, copy->GetLevelFilter());
    EXPECT_EQ(209, copy->GetImageFilter());
    EXPECT_EQ(0.5f, copy->GetXTranslation());
    // Held by the test, the texture and its copy.
    EXPECT_EQ(3, image->GetReferenceCount());
}

}  // namespace
