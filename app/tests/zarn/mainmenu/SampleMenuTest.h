#pragma once
// A fixture over the generated content as the main menu's loader reads it:
// the content mounted, the game's component types registered, the game
// description and a fresh progression loaded (MenuGameData.h); the clip
// cache and the file system emptied again afterwards.

#include <gtest/gtest.h>

#include "../SampleContentTool.h"
#include "MenuGameData.h"
#include "general/animation/AnimData3D.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"

namespace menutest {

class SampleMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zarn::RegisterComponentTypes();
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        AnimData3D::ClearCache();
        ASSERT_TRUE(m_Data.Load());
    }
    void TearDown() override
    {
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    MenuGameData m_Data;
};

}  // namespace menutest
