#include "platform/linux/qx/URLOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/Captured.h"
#include "support/TempDir.h"

namespace {

class URLOpenerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        qx::URLOpener::SetEnabled(false);
        qx::URLOpener::SetProgram("");
    }
};

TEST_F(URLOpenerTest, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses)
{
    const struct {
        std::string address;
        bool web;
    } cases[] = {
        {"https://example.com/", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"https://example.com/a?b=1&c=$(x);'y'", true},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"example.com", false},
        {"https://exa mple.com/", false},
        {"https://example.com/\n", false},
        {"https://ex\xC3\xA4mple.com/", false},
        {"-https://example.com/", false},
        {"", false},
        {"https://example.com/" + std::string(qx::URLOpener::kMaxAddressBytes, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::URLOpener::IsWebAddress(c.address), c.web) << c.address;
}

TEST_F(URLOpenerTest, NothingIsOpenedUnlessTurnedOnAndNothingButWebAddressesThen)
{
    EXPECT_FALSE(qx::URLOpener::IsEnabled());
    EXPECT_EQ(qx::URLOpener::GetProgram(), "xdg-open");
    EXPECT_EQ(qx::URLOpener::Open("https://example.com/"), qx::URLOpener::kOff);
    qx::URLOpener::SetEnabled(true);
    qx::URLOpener::SetProgram("/bin/true");
    std::string log = qx::testsupport::CapturedStderr(
        [] { EXPECT_EQ(qx::URLOpener::Open("file:///etc/passwd"), qx::URLOpener::kRefused); });
    EXPECT_NE(log.find("only http and https addresses are opened"), std::string::npos) << log;
    qx::URLOpener::SetProgram("/nonexistent/opener");
    log = qx::testsupport::CapturedStderr(
        [] { EXPECT_EQ(qx::URLOpener::Open("https://example.com/"), qx::URLOpener::kFailed); });
    EXPECT_NE(log.find("cannot start"), std::string::npos) << log;
}

// The opener gets the address as its one argument: no shell reads it, so
// nothing in it runs, whatever it holds.
TEST_F(URLOpenerTest, TheAddressReachesTheOpenerAsOneArgumentUntouched)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    // Writes its argument count and arguments beside itself, whole.
    ASSERT_TRUE(dir.WriteFile("opener", "#!/bin/sh\n"
                                        "printf '%s\\n' \"$#\" \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.out\"\n"));
    ASSERT_EQ(chmod(dir.Path("opener").c_str(), 0755), 0);
    qx::URLOpener::SetEnabled(true);
    qx::URLOpener::SetProgram(dir.Path("opener"));
    const std::string address = "https://example.com/a?b=1&c=$(touch${IFS}" + dir.Path("ran") + ");d='x'`id`";
    ASSERT_EQ(qx::URLOpener::Open(address), qx::URLOpener::kOpened);
    // The opener runs on its own: wait for what it leaves, not for a time.
    for (int i = 0; i < 20000 && !dir.Exists("opener.out"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dir.ReadFile("opener.out"), "1\n" + address + "\n");
    EXPECT_FALSE(dir.Exists("ran"));
}

}  // namespace
