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

// Log lines keep where an address goes, never what it carries: every
// query value (the install and device ids of the more-games page among
// them) is masked, the fragment dropped, control bytes shown as '?'.
TEST_F(URLOpenerTest, AddressesAreMaskedForTheLog)
{
    const struct {
        std::string address;
        std::string logged;
    } cases[] = {
        {"https://example.com/mgp/index.html?udid=3F2A-11&deviceId=AB:CD&lang=en",
         "https://example.com/mgp/index.html?udid=*&deviceId=*&lang=*"},
        {"https://example.com/a", "https://example.com/a"},
        {"https://example.com/a?flag&x=1#secret", "https://example.com/a?flag&x=*"},
        {"https://example.com/a?", "https://example.com/a?"},
        {"https://example.com/\n?x=\x1b[31m", "https://example.com/??x=*"},
        {"https://example.com/" + std::string(300, 'p'), "https://example.com/" + std::string(180, 'p') + "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::URLOpener::MaskForLog(c.address), c.logged) << c.address;
    // Opening is off: the line says so with the ids masked.
    const std::string log = qx::testsupport::CapturedStderr([] {
        EXPECT_EQ(qx::URLOpener::Open("https://example.com/m?udid=INSTALL-ID-1&deviceId=HW-ID-2"),
                  qx::URLOpener::kOff);
    });
    EXPECT_EQ(log.find("INSTALL-ID-1"), std::string::npos) << log;
    EXPECT_EQ(log.find("HW-ID-2"), std::string::npos) << log;
    EXPECT_NE(log.find("https://example.com/m?udid=*&deviceId=*"), std::string::npos) << log;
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
