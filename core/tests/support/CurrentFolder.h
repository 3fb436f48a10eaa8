#pragma once
// Makes a folder the process's current one for a test, for code that is
// handed relative paths, and goes back to the one before when the object
// goes:
//     qx::testsupport::CurrentFolder here(dir.Path());
//     EXPECT_TRUE(qx::PngFrameSink::MakeFolder("frames"));

#include <string>

#include <limits.h>
#include <unistd.h>

namespace qx {
namespace testsupport {

class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder)
    {
        char before[PATH_MAX];
        if (::getcwd(before, sizeof before) && ::chdir(folder.c_str()) == 0)
            m_Before = before;
    }
    ~CurrentFolder()
    {
        if (!m_Before.empty() && ::chdir(m_Before.c_str()) != 0)
            m_Before.clear();
    }

    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    // False when the folder could not be entered (the test should stop).
    bool IsValid() const { return !m_Before.empty(); }

private:
    std::string m_Before;
};

}  // namespace testsupport
}  // namespace qx
