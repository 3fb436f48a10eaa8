/*
 * Checks how the device's version and name come out of a platform configuration and how the local
 * peer carries them. One plain test feeds texts straight to the integer reader. The fixture tests
 * prepare a configuration around a temporary directory, install it through Configure, and only
 * then query Device and Peer, because those queries read the installed platform.
 */
#include "multiplayer/data/Device.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../../zarn/SampleContentTool.h"
#include "multiplayer/Peer.h"
#include "qx/Platform.h"
#include "platform/linux/qx/PlatformConfig.h"
#include "support/Captured.h"
#include "support/TempDir.h"

namespace multiplayer {
namespace data {
namespace {

TEST(DeviceTest, ReadsIntegersAsTheBundleInformationHoldsThem)
{
    // Leading space and a sign are accepted, then digits up to the first other character, so "12b"
    // gives 12 and "2.9" gives 2. Without digits the result is 0, and 99999999999 stops at the int
    // maximum instead of wrapping. The minimum is spelled as a subtraction because 2147483648 does
    // not fit an int.
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"1", 1},         {L"", 0},          {L"abc", 0},     {L" 12", 12},
        {L"+7", 7},        {L"-3", -3},       {L"12b", 12},    {L"2.9", 2},
        {L"-", 0},         {L"99999999999", 2147483647},       {L"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, Device::ReadInteger(c.text)) << qx::StringToStdString(c.text);
}

// Each test is its own process: the platform is made once in it.
class DeviceBundleTest : public ::testing::Test {
protected:
    void Configure(const qx::PlatformConfig& config)
    {
        ASSERT_TRUE(qx::Platform::Configure(config)) << "the platform was made before the test's bundle";
    }
    qx::testsupport::TempDir m_Dir;
};

TEST_F(DeviceBundleTest, TheGeneratedBundleCarriesVersionOneAndTheDeviceNameSetting)
{
    ASSERT_TRUE(m_Dir.IsValid());
    ASSERT_EQ(0, zarntest::RunSampleContentTool(m_Dir.Path("content")));
    qx::PlatformConfig config = qx::PlatformConfig::Defaults();
    config.resourcePath = m_Dir.Path("content");
    // C3 AB is the UTF-8 form of U+00EB, so the wide texts expected below also prove the decoding.
    ASSERT_TRUE(config.Set("device_name", "Zo\xC3\xAB's laptop"));
    Configure(config);
    EXPECT_EQ(1, Device::GetMultiplayerVersion());
    EXPECT_EQ("0.1.0", qx::StringToStdString(Device::GetBundleVersion()));
    EXPECT_EQ(qx::String(L"Zo\u00EB's laptop"), Device::GetName());

    const boost::shared_ptr<Peer> local = Peer::LocalPeer();
    EXPECT_EQ(qx::String(), local->GetKey());
    EXPECT_EQ(5, local->GetFlags());
    EXPECT_EQ(qx::String(L"Zo\u00EB's laptop"), local->GetDisplayName().GetText());
    EXPECT_EQ(1, local->GetMultiplayerVersion());
    EXPECT_FALSE(local->GetSessionInfo());
}

TEST_F(DeviceBundleTest, WithoutTheKeysTheVersionIsZeroAndTheNamePlayer)
{
    ASSERT_TRUE(m_Dir.IsValid());
    ASSERT_TRUE(m_Dir.WriteFile("res/Info.cfg", "CFBundleIdentifier = zarn.sample\n"));
    qx::PlatformConfig config = qx::PlatformConfig::Defaults();
    config.resourcePath = m_Dir.Path("res");
    std::string refused;
    // The refused empty name leaves the setting as it was, which is why the default "Player" is
    // expected further down.
    refused = qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(config.Set("device_name", "")); });
    EXPECT_NE(std::string::npos, refused.find("device_name")) << refused;
    Configure(config);
    EXPECT_EQ(0, Device::GetMultiplayerVersion());
    EXPECT_EQ(qx::String(), Device::GetBundleVersion());
    EXPECT_EQ(qx::String(L"Player"), Device::GetName());
}

TEST_F(DeviceBundleTest, ALongDeviceNameIsCutOnTheWireOnly)
{
    qx::PlatformConfig config = qx::PlatformConfig::Defaults();
    // Nothing creates this directory, so the test depends on the device name setting alone.
    config.resourcePath = m_Dir.Path("none");
    const std::string name = "The very long name of a shared desktop machine";
    ASSERT_TRUE(config.Set("device_name", name));
    Configure(config);
    const boost::shared_ptr<Peer> local = Peer::LocalPeer();
    EXPECT_EQ(name, qx::StringToStdString(local->GetDisplayName().GetText()));
    // The name has 46 characters: the wire form keeps 31 and puts the ellipsis, U+2026, in the
    // last of its 32 units.
    EXPECT_EQ(32u, local->GetDisplayName().GetLength());
    EXPECT_EQ(0x2026u, local->GetDisplayName().GetStruct().units[31]);
}

}  // namespace
}  // namespace data
}  // namespace multiplayer
