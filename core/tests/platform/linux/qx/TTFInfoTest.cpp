#include "platform/linux/qx/TTFInfo.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/IInputStream.h"

namespace {

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FreeType's own reading of a real font is the reference: every BMP
// character its Unicode charmap maps, TTFInfo maps to the same glyph. The
// font is opened the way the engine opens it, through the file system's
// stream.
TEST(TTFInfoFreeTypeTest, DejaVuSansMapsEveryCharacterLikeFreeType)
{
    qx::PosixFileSystem fs;
    qx::InputStreamPtr file = fs.OpenInputStream(qx::String(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(file) << kDejaVuSans << " is missing (package fonts-dejavu-core)";
    const boost::shared_ptr<qx::TTFInfo> info = qx::TTFInfo::CreateFromStream(*file);
    ASSERT_TRUE(info);

    FT_Library library = nullptr;
    ASSERT_EQ(0, FT_Init_FreeType(&library));
    FT_Face face = nullptr;
    ASSERT_EQ(0, FT_New_Face(library, kDejaVuSans, 0, &face));
    ASSERT_EQ(0, FT_Select_Charmap(face, FT_ENCODING_UNICODE));

    int compared = 0;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
        if (c > 0xFFFF)
            break;
        ASSERT_TRUE(info->HasGlyph(static_cast<wchar_t>(c))) << std::hex << c;
        EXPECT_EQ(static_cast<int>(glyph), info->GetGlyph(static_cast<wchar_t>(c))) << std::hex << c;
        ++compared;
    }
    // DejaVu Sans covers thousands of BMP characters; a walk that stopped
    // early compared nothing worth the name.
    EXPECT_GT(compared, 3000);

    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
