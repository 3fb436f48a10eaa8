// The new-car screen as the sample content lays it out: the factory builds
// screen 27 with both answers' buttons and the texts it fills in, its
// strings are in both languages, and the unfinished tutorial's save reads
// back with the first-run options and the tutorial not done.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <boost/make_shared.hpp>

#include "SampleContentTool.h"
#include "SampleScreenFixture.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ShowroomLayoutLayer.h"

namespace {

using zarn::ui::ShowroomLayoutLayer;

class SampleNewCarTest : public zarntest::SampleScreenFixture {
protected:
    SampleNewCarTest() : SampleScreenFixture({zarn::ui::kShowroomScreen}) {}
};

TEST_F(SampleNewCarTest, TheFactoryBuildsTheScreenWithBothAnswers)
{
    ShowroomLayoutLayer::Register(*m_Factory, ShowroomLayoutLayer::Services());
    const boost::shared_ptr<ShowroomLayoutLayer> screen =
        boost::dynamic_pointer_cast<ShowroomLayoutLayer>(m_Factory->CreateLayoutLayer(zarn::ui::kShowroomScreen));
    ASSERT_TRUE(screen);
    EXPECT_EQ(2u, screen->GetButtons().size());
    const boost::shared_ptr<qx::layout::Layout> layout = screen->GetCurrentLayout();
    for (const wchar_t* name : {L"UI_CAR_TXT_BRANDS_MODEL", L"NOTIFICATION"})
        EXPECT_TRUE(layout->GetEntityRef<qx::layout::MutableText>(name)) << qx::StringToStdString(name);
    for (const wchar_t* name : {L"BTN_OK_GREEN", L"BTN_CANCEL", L"UI_TITLE"})
        EXPECT_TRUE(layout->GetSubLayout(name)) << qx::StringToStdString(name);
    zarntest::ExpectTextInBothLanguages({L"UI_TITLE_NEW_CAR", L"UI_USE_UNLOCKED_CAR"});
}

TEST(SampleTutorialSave, TheSaveHasTheFirstRunOptionsAndTheTutorialNotDone)
{
    qx::testsupport::TempDir dir;
    ASSERT_EQ(0, zarntest::RunSampleContentTool(dir.Path("content")));
    std::ifstream in(dir.Path("content/saves/tutorial/zarn_save.sb"), std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qx::serialization::Database db;
    ASSERT_TRUE(db.LoadFromMemory(bytes.data(), bytes.size()));
    const qx::serialization::Object root = db.GetRoot();
    // Written as not done (a default of true shows it is there).
    EXPECT_FALSE(root.Get<bool>(qx::String(L"TutorialComplete"), true));
    EXPECT_TRUE(root.Get<bool>(qx::String(L"AutoAccelerate"), false));
}

}  // namespace
