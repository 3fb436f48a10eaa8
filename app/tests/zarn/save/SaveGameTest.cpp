#include "zarn/save/SaveGame.h"

#include <gtest/gtest.h>

#include <string>

#include "qx/FileInfo.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"

namespace zarn {
namespace save {
namespace {

class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath(), L"/var",
                                 qx::VFS::ReadWrite);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(SaveGameTest, AMissingSaveStartsEmptyAndASavedOneReadsBack)
{
    SaveGame first;
    EXPECT_FALSE(first.WasLoaded());
    ASSERT_NE(first.GetDatabase(), nullptr);
    EXPECT_EQ(std::wstring(L"/var/zarn_save.sb"), std::wstring(first.GetFilePath().c_str()));
    first.GetDatabase()->GetRoot().Set(qx::String(L"TutorialComplete"), true);
    int saved = 0;
    first.SetOnSaved([&saved] { ++saved; });
    ASSERT_TRUE(first.Save(first.GetFilePath()));
    EXPECT_EQ(1, saved);

    SaveGame second;
    EXPECT_TRUE(second.WasLoaded());
    EXPECT_TRUE(second.GetDatabase()->GetRoot().Get<bool>(qx::String(L"TutorialComplete"), false));
}

TEST_F(SaveGameTest, ASaveThatIsNoDatabaseStartsEmptyAndIsKeptUntilTheNextSave)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"one byte", std::string("\x07", 1)},
        {"text", "this is not a save at all, only words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", c.bytes));
        SaveGame save;
        EXPECT_FALSE(save.WasLoaded());
        ASSERT_NE(save.GetDatabase(), nullptr);
        EXPECT_EQ(0, save.GetDatabase()->GetRoot().GetFieldCount());
        qx::FileInfo info;
        ASSERT_TRUE(qx::VFS::GetVFS()->GetFileInfo(qx::String(L"/var/zarn_save.sb"), info));
        EXPECT_EQ(c.bytes.size(), info.size) << "the damaged file stays as it was";
    }
}

TEST_F(SaveGameTest, DisabledOrFailedSavesWriteNothingAndTellNoOne)
{
    SaveGame save;
    int saved = 0;
    save.SetOnSaved([&saved] { ++saved; });
    save.SetSavingDisabled(true);
    EXPECT_FALSE(save.Save(save.GetFilePath()));
    qx::FileInfo info;
    EXPECT_FALSE(qx::VFS::GetVFS()->GetFileInfo(save.GetFilePath(), info));
    save.SetSavingDisabled(false);
    EXPECT_FALSE(save.Save(qx::String(L"/nowhere/zarn_save.sb")));
    EXPECT_EQ(0, saved);
}

}  // namespace
}  // namespace save
}  // namespace zarn
