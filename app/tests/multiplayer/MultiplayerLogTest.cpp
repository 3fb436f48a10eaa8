/*
 * Checks the three multiplayer log channels' starting setup against a table: tracing starts
 * disabled, and both error channels start enabled.
 */
#include <gtest/gtest.h>

#include <string>

#include "multiplayer/MultiplayerLog.h"

namespace multiplayer {
namespace {

TEST(MultiplayerLogTest, TheAreasChannelsAreNamedAndSwitchedAsMade)
{
    struct Case {
        const qx::log::LogBuffer& channel;
        const char* name;
        // Compared by address, so a channel must hold the very qx::log object. The two error
        // channels share one listener and differ, besides their names, in breaking on a message.
        const qx::log::ILogListener* listener;
        bool enabled;
        bool breaks;
    };
    const Case cases[] = {
        {multiplayer::trace, "multiplayer/trace", &qx::log::trace, false, false},
        {multiplayer::error, "multiplayer/error", &qx::log::error, true, false},
        {multiplayer::fatalerror, "multiplayer/fatalerror", &qx::log::error, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qx::StringToStdString(c.channel.GetName()), c.name);
        EXPECT_EQ(c.channel.GetListener(), c.listener);
        EXPECT_EQ(c.channel.IsEnabled(), c.enabled);
        EXPECT_EQ(c.channel.GetBreakOnMessage(), c.breaks);
    }
}

}  // namespace
}  // namespace multiplayer
