/*
 * Checks that a mutable text keeps its string until it is reset, and that a copy has a string of
 * its own.
 */
#include "qx/layout/MutableText.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "support/LayoutBuilder.h"

namespace {

using qx::String;
using qx::layout::MutableText;

TEST(MutableText, HoldsItsTextUntilResetAndCopiesIt)
{
    const auto text = boost::make_shared<MutableText>();
    text->GetVertices() = {support::At(0, 0)};
    text->SetText(L"3 / 8");
    text->SetColor(qx::Color::RED);
    EXPECT_EQ(text->GetString(), String(L"3 / 8"));

    const auto copy = boost::dynamic_pointer_cast<MutableText>(text->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetString(), String(L"3 / 8"));
    EXPECT_EQ(copy->color, qx::Color::RED);
    // Changing the copy must not reach back into the source.
    copy->SetText(L"4 / 8");
    EXPECT_EQ(text->GetString(), String(L"3 / 8"));

    // Reset leaves an empty string, not the one set earlier.
    text->Reset();
    EXPECT_EQ(text->GetString(), String());
    EXPECT_EQ(text->color, qx::Color::RED) << "the colour stays";
}

}  // namespace
