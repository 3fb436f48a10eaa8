#pragma once
// The fixture of the sample screens' tests: the sample content mounted as
// the application mounts it, the screen factory's layout database loaded
// from it; the screens registered by a test are taken off the factory
// again, with the screen stack and the listeners.
//
// Header only; the test's own thread.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "SampleContentTool.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarntest {

class SampleScreenFixture : public ::testing::Test {
protected:
    explicit SampleScreenFixture(std::initializer_list<int> screens) : m_Screens(screens) {}

    void SetUp() override
    {
        ASSERT_TRUE(MountSampleContentAsTheApplication(m_Dir));
        m_Factory = zarn::ui::LayoutLayerFactory::GetInstance();
        ASSERT_TRUE(m_Factory);
        ASSERT_TRUE(m_Factory->LoadLayoutData(L"/published/layoutdata/layouts.xml.sb") ||
                    m_Factory->IsLayoutDataLoaded());
    }
    void TearDown() override
    {
        for (int screen : m_Screens)
            m_Factory->RegisterLayoutLayerCreator(screen, zarn::ui::LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearScreenStack();
        m_Factory->ClearEventListeners();
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    zarn::ui::LayoutLayerFactory* m_Factory = nullptr;

private:
    std::vector<int> m_Screens;
};

}  // namespace zarntest
