#pragma once
// A fixture with the sample content's game texts loaded in English and in
// French, the content mounted for the test's length.

#include <gtest/gtest.h>

#include "qx/VFS.h"
#include "qx/layout/text/TextManager.h"
#include "support/TempDir.h"

#include "SampleContentTool.h"

namespace zarntest {

class SampleStringTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountSampleContent(m_Dir));
        english.LoadStringTable(L"/published/stringdata/ENG_US/zarn_sirenrun_iphone.bin");
        french.LoadStringTable(L"/published/stringdata/FRE_FR/zarn_sirenrun_iphone.bin");
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::TextManager english;
    qx::TextManager french;

private:
    qx::testsupport::TempDir m_Dir;
};

}  // namespace zarntest
