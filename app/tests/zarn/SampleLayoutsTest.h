#pragma once
// A fixture over the sample content's layout database: the real tool's
// content mounted as the application mounts its bundle, its layouts and
// font styles loaded; the engine file system emptied again after each test.

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "qx/QXString.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "support/TempDir.h"

#include "SampleContentTool.h"

namespace zarntest {

class SampleLayoutsTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kLayouts = L"/published/layoutdata/layouts.xml.sb";
    static constexpr const wchar_t* kFonts = L"/published/fonts";

    void SetUp() override
    {
        ASSERT_TRUE(MountSampleContentAsTheApplication(m_Dir));
        ASSERT_TRUE(m_Data.Load(kLayouts, kFonts));
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // An id as the failure messages show it.
    static std::string N(const qx::String& text) { return qx::StringToStdString(text); }

    // Where an entity of a layout lies on a screen of the given size.
    struct Placement {
        const wchar_t* layout;
        const wchar_t* entity;
        float width, height;
        qx::BaseRectangle<float> expected;
    };
    void ExpectPlacements(std::initializer_list<Placement> placements)
    {
        for (const Placement& c : placements) {
            const auto layout = m_Data.GetLayout(c.layout);
            ASSERT_TRUE(layout) << N(c.layout);
            EXPECT_EQ(c.expected, layout->GetEntityRect(c.entity, 0, 0, c.width, c.height))
                << N(c.layout) << "/" << N(c.entity) << " at " << c.width;
        }
    }

    qx::testsupport::TempDir m_Dir;
    qx::layout::LayoutData m_Data;
};

}  // namespace zarntest
