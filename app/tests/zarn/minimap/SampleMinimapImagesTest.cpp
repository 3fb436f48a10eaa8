// The minimap's images as make-sample-content writes them, read back by the
// engine's loader from the mounted content: nine white 64 x 64 images, the
// mask round, and both arrows with their tips towards t = 1, the top of a
// sprite (rows are stored bottom first) and ahead on the map.

#include <gtest/gtest.h>

#include <string>

#include "../SampleContentTool.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "support/TempDir.h"

namespace zarn {
namespace minimap {
namespace {

class SampleMinimapImagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(zarntest::MountSampleContent(m_Dir)); }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    m3g::Image2D* Image(const char* name)
    {
        const std::string path = std::string("/published/ui/texture_hud_minimap_") + name + ".m3g";
        const qx::m3g::ObjectCache::ObjectList objects = m_Cache.GetObjects(qx::StringFromStdString(path));
        return objects.empty() ? nullptr : dynamic_cast<m3g::Image2D*>(objects.front().get());
    }
    // The alpha of the pixel in the column and the row as stored (0 the
    // bottom row).
    static int Alpha(const m3g::Image2D& image, int column, int row)
    {
        return image.GetMipMapData(0)[4 * (row * image.GetWidth() + column) + 3];
    }
    // How many pixels of the row are more than half opaque.
    static int Covered(const m3g::Image2D& image, int row)
    {
        int covered = 0;
        for (int column = 0; column < image.GetWidth(); ++column)
            covered += Alpha(image, column, row) > 127 ? 1 : 0;
        return covered;
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleMinimapImagesTest, NineWhiteImagesOfSixtyFourSquare)
{
    for (const char* name : {"circle_mask", "road_line", "arrow", "arrow_follow", "roadblock", "ring", "icon_oilslick",
                             "icon_spikestrip", "icon_checkpoint"}) {
        SCOPED_TRACE(name);
        const m3g::Image2D* image = Image(name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetWidth(), 64);
        EXPECT_EQ(image->GetHeight(), 64);
        ASSERT_EQ(image->GetBytesPerPixel(), 4);
        ASSERT_TRUE(image->HasMipMapData());
        // White throughout: the icons' tint gives their colour.
        const unsigned char* rgba = image->GetMipMapData(0);
        bool white = true;
        for (int i = 0; i < 64 * 64; ++i)
            white = white && rgba[4 * i] == 255 && rgba[4 * i + 1] == 255 && rgba[4 * i + 2] == 255;
        EXPECT_TRUE(white);
    }
}

TEST_F(SampleMinimapImagesTest, TheMaskIsOpaqueInsideItsCircleOnly)
{
    const m3g::Image2D* mask = Image("circle_mask");
    ASSERT_TRUE(mask && mask->HasMipMapData());
    EXPECT_EQ(Alpha(*mask, 32, 32), 255);
    EXPECT_EQ(Alpha(*mask, 32, 2), 255) << "near the rim";
    for (const int corner : {0, 63})
        EXPECT_EQ(Alpha(*mask, corner, corner), 0);
}

TEST_F(SampleMinimapImagesTest, BothArrowsPointTowardsTheTopOfTheImage)
{
    for (const char* name : {"arrow", "arrow_follow"}) {
        SCOPED_TRACE(name);
        const m3g::Image2D* arrow = Image(name);
        ASSERT_TRUE(arrow && arrow->HasMipMapData());
        // The tip's rows are narrower than the base's, and the tip lies in
        // the upper half (the last rows stored).
        int widest = 0;
        int top = -1;
        for (int row = 0; row < 64; ++row) {
            if (Covered(*arrow, row) > 0)
                top = row;
            if (Covered(*arrow, row) > Covered(*arrow, widest))
                widest = row;
        }
        ASSERT_GE(top, 0) << "an empty arrow";
        EXPECT_GE(top, 48) << "the tip is not at the top";
        EXPECT_LT(widest, 32) << "the base is not at the bottom";
        EXPECT_LE(Covered(*arrow, top), 4) << "the top row is a tip";
        // Symmetric about the middle column.
        EXPECT_EQ(Alpha(*arrow, 20, widest), Alpha(*arrow, 43, widest));
    }
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
