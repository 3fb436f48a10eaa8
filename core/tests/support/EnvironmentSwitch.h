#pragma once
// For tests of a switch the environment turns on, the way the program's
// driver hooks read theirs (a variable that is "1"):
//     qx::testsupport::ExpectOnlyAOneTurnsOn("ZARN_DRIVE_HINTS", &DriveHints::IsWanted);
// sets the variable to each value of a table (unset among them), checks the
// answer for each, and puts the variable back as it was before.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qx {
namespace testsupport {

// One environment variable, put back (set or unset) when the object goes.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : m_Name(name)
    {
        const char* value = std::getenv(name);
        m_Had = value != nullptr;
        if (m_Had)
            m_Value = value;
    }
    ~EnvironmentVariable()
    {
        if (m_Had)
            ::setenv(m_Name.c_str(), m_Value.c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

    // Null unsets it.
    void Set(const char* value)
    {
        if (value)
            ::setenv(m_Name.c_str(), value, 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    bool m_Had = false;
    std::string m_Value;
};

template <class IsWanted>
void ExpectOnlyAOneTurnsOn(const char* name, IsWanted isWanted)
{
    EnvironmentVariable variable(name);
    const struct {
        const char* value;  // null: unset
        bool wanted;
    } rows[] = {
        {nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"11", false}, {"yes", false}, {" 1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        variable.Set(row.value);
        EXPECT_EQ(row.wanted, isWanted());
    }
}

}  // namespace testsupport
}  // namespace qx
