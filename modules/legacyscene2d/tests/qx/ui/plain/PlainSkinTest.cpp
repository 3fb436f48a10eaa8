#include "qx/ui/plain/PlainSkin.h"

#include <gtest/gtest.h>

#include "qx/IFont.h"
#include "qx/ui/Button.h"

namespace {

// A fresh skin measures labels in the platform's default face at 18 points,
// the size its buttons are laid out by.
TEST(PlainSkinTest, ButtonsAreSizedInTheDefaultFaceAt18Points)
{
    qx::ui::plain::PlainSkin skin;
    ASSERT_TRUE(skin.font) << "no default font";
    const boost::shared_ptr<qx::IFont> expected = qx::IFont::CreateDefaultFont(18.0f);
    ASSERT_TRUE(expected);
    const qx::BaseRectangle<int> box = expected->MeasureStringBoundingBox(L"Play");
    ASSERT_GT(box.width, 0);

    const boost::shared_ptr<qx::ui::Button> button = skin.Button(L"Play");
    button->UpdateSizeConstraints();
    EXPECT_EQ(button->widthConstraint.base, 32 + box.width);
    EXPECT_EQ(button->heightConstraint.base, 32 + box.height);
}

}  // namespace
