// The fixture of the tests that read a block of the menus run's script as
// make-sample-content writes it, against the generated content: the content
// mounted, the layout data loaded and the script read.

#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <boost/shared_ptr.hpp>

#include "../LayoutDataLoad.h"
#include "../SampleContentTool.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "support/TempDir.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarntest {

class SampleMenusScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountSampleContent(m_Dir));
        ASSERT_TRUE(LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
        ASSERT_TRUE(m_Script.Load(m_Dir.Path("content/scripts/menus.script")));
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // The script's commands of the frames first to last, in their order.
    std::vector<qx::HostScriptCommand> CommandsBetween(int first, int last) const
    {
        std::vector<qx::HostScriptCommand> block;
        for (const qx::HostScriptCommand& command : m_Script.GetCommands())
            if (command.frame >= first && command.frame <= last)
                block.push_back(command);
        return block;
    }

    static boost::shared_ptr<zarn::ui::LayoutContainer> Container(int screen)
    {
        return zarn::ui::LayoutLayerFactory::GetInstance()->LoadScreenLayout(screen);
    }
    static boost::shared_ptr<qx::layout::Layout> Layout(int screen)
    {
        const boost::shared_ptr<zarn::ui::LayoutContainer> container = Container(screen);
        return container ? container->GetLayout() : boost::shared_ptr<qx::layout::Layout>();
    }

    qx::testsupport::TempDir m_Dir;
    qx::HostScript m_Script;
};

}  // namespace zarntest
