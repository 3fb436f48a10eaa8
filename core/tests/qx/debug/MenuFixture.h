#pragma once
// A fresh debug-menu tree for each test, gone afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/QXString.h"
#include "qx/debug/ActionList.h"

namespace menutest {

inline qx::String W(const char* s)
{
    return qx::StringFromCString(s);
}

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override { qx::debug::ActionList::Init(); }
    void TearDown() override { qx::debug::ActionList::Shutdown(); }

    qx::debug::ActionList& Tree() { return *qx::debug::ActionList::GetActionList(); }

    // The full paths of the tree's entries in list order.
    std::vector<std::string> EntryPaths()
    {
        std::vector<std::string> paths;
        for (const qx::debug::NamedAction& e : Tree().GetEntries())
            paths.push_back(qx::StringToStdString(e.name));
        return paths;
    }

    // The names listed below path.
    std::vector<std::string> Listed(const char* path)
    {
        std::vector<std::string> names;
        for (const qx::debug::NamedAction& e : Tree().GetActions(W(path)))
            names.push_back(qx::StringToStdString(e.name));
        return names;
    }
};

}  // namespace menutest
