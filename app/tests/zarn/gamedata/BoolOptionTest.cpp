/*
 * Checks an on/off option whose value lives in a save field and is read from there on each query.
 * Writes go through a comparison with the value just read, so an unchanged setting neither creates
 * a field nor marks the option unsaved. The debug menu switch works on the same field.
 */
#include "zarn/gamedata/BoolOption.h"

#include <gtest/gtest.h>

#include "OptionsFixture.h"
#include "qx/debug/ActionList.h"
#include "qx/debug/DebugMenuConsole.h"

namespace {

using qx::serialization::FieldType;
using zarn::gamedata::BoolOption;

class BoolOptionTest : public optionstest::SaveDataFixture {
protected:
    BoolOption m_Option{L"UseKPH", L"Use KPH", false, m_Source};
};

TEST_F(BoolOptionTest, ReadsAnyNumericFieldAsNonZero)
{
    EXPECT_FALSE(m_Option.GetValue()) << "absent: the default";
    Store(L"UseKPH", true);
    EXPECT_TRUE(m_Option.GetValue());
    Store(L"UseKPH", 0);
    EXPECT_FALSE(m_Option.GetValue());
    Store(L"UseKPH", 5);
    EXPECT_TRUE(m_Option.GetValue());
    Store(L"UseKPH", 0.5f);
    EXPECT_TRUE(m_Option.GetValue());
    // The field before this one read as true, so false here comes from the default and not from
    // the last good value.
    Store(L"UseKPH", qx::String(L"yes"));
    EXPECT_FALSE(m_Option.GetValue()) << "a text does not convert: the default";
}

TEST_F(BoolOptionTest, WithoutSaveDataReadsTheDefault)
{
    m_Database.reset();
    EXPECT_FALSE(m_Option.GetValue());
    // An option whose default is true shows that the default is answered, not a fixed false.
    BoolOption on(L"AutoAccelerate", L"Auto Accelerate", true, m_Source);
    EXPECT_TRUE(on.GetValue());
}

TEST_F(BoolOptionTest, WritesOnlyAChange)
{
    m_Option.SetValue(false);
    EXPECT_FALSE(m_Option.m_Unsaved) << "the default, already read from the absent field";
    EXPECT_FALSE(Root().HasField(L"UseKPH"));

    m_Option.SetValue(true);
    EXPECT_TRUE(m_Option.m_Unsaved);
    EXPECT_EQ(KindOf(L"UseKPH"), FieldType::Bool) << "a new field has the option's own kind";
    EXPECT_TRUE(m_Option.GetValue());
}

TEST_F(BoolOptionTest, AnExistingNumericFieldKeepsItsKind)
{
    Store(L"UseKPH", 0);
    // The write adapts to the field found: true becomes 1 in an Int32 field, so the save keeps its
    // layout.
    m_Option.SetValue(true);
    EXPECT_EQ(KindOf(L"UseKPH"), FieldType::Int32);
    EXPECT_EQ(Root().Get<int>(L"UseKPH"), 1);
}

TEST_F(BoolOptionTest, ResetWritesOnlyWhereTheValueDiffers)
{
    m_Option.ResetToDefault();
    EXPECT_FALSE(m_Option.m_Unsaved);
    EXPECT_FALSE(Root().HasField(L"UseKPH"));
    Store(L"UseKPH", true);
    m_Option.ResetToDefault();
    EXPECT_TRUE(m_Option.m_Unsaved);
    EXPECT_FALSE(m_Option.GetValue());
}

TEST_F(BoolOptionTest, TheMenuSwitchReadsAndWritesTheSave)
{
    // The action list must exist before the option adds its switch. The menu path joins the folder
    // and the label "Use KPH", not the save key.
    qx::debug::ActionList::Init();
    m_Option.AddToDebugMenu(L"Options");
    qx::String annotation;
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Read(L"Options/Use KPH", annotation));
    EXPECT_TRUE(qx::debug::DebugMenuConsole::Press(L"Options/Use KPH"));
    EXPECT_TRUE(Root().Get<bool>(L"UseKPH"));
    EXPECT_TRUE(m_Option.m_Unsaved);
    qx::debug::ActionList::Shutdown();
}

}  // namespace
