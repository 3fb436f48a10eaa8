/*
 * Checks how a log channel cuts what is written to its stream into messages and hands them to its
 * listener. A channel is itself a listener, so channels can be chained, and each one's enabled
 * flag decides whether text goes further. The tests put a recording listener at the end of the
 * chain and compare the messages that arrive, with the channels they came through. A channel that
 * counts breaks stands in where a real one would stop the program.
 */
#include "qx/log/LogBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Origin is the channel first written to, sender the one that made the last hand-over. Both are
// kept only to compare addresses, while the text is copied.
struct Message {
    const qx::log::LogBuffer* origin;
    const qx::log::LogBuffer* sender;
    std::string text;
};

class RecordingListener : public qx::log::ILogListener {
public:
    void OnMessage(const qx::log::LogBuffer& origin, const qx::log::LogBuffer& sender, const char* text,
                   int length) override
    {
        messages.push_back({&origin, &sender, std::string(text, static_cast<size_t>(length))});
    }
    std::vector<Message> messages;
};

// Counts breaks instead of stopping.
class CountingBuffer : public qx::log::LogBuffer {
public:
    CountingBuffer(const char* name, ILogListener* listener, bool enabled, bool breakOnFatal)
        : LogBuffer(name, listener, enabled, breakOnFatal)
    {
    }
    // Replaces the real break, so a test can go on and check how often it was asked for.
    void BreakExecution() override { ++breaks; }
    int breaks = 0;
};

// Text waits until a newline or the 126-character limit. The newline does not count towards the
// limit: 126 characters and a newline arrive as one message, while 130 arrive as 126 and then the
// other 4 with the newline. A tail without a newline, such as thr, is not handed on.
TEST(LogBufferTest, LinesArriveWholeOrIn126CharacterPieces)
{
    struct Case {
        std::string written;
        std::vector<std::string> expected;
    };
    const std::string s126(126, 'a');
    const std::string s130(130, 'b');
    const Case cases[] = {
        {"abc", {}},
        {"abc\n", {"abc\n"}},
        {"\n", {"\n"}},
        {s126 + "\n", {s126 + "\n"}},
        {s130 + "\n", {std::string(126, 'b'), "bbbb\n"}},
        {"one\ntwo\nthr", {"one\n", "two\n"}},
    };
    for (const Case& c : cases) {
        // A new listener and channel for each case, so the unfinished text of one cannot run into
        // the next.
        RecordingListener listener;
        qx::log::LogBuffer channel("test/info", &listener, true, false);
        channel.GetStream() << c.written;
        std::vector<std::string> got;
        for (const Message& m : listener.messages)
            got.push_back(m.text);
        EXPECT_EQ(got, c.expected) << "written: " << c.written.size() << " characters";
    }
}

TEST(LogBufferTest, AreaChannelPassesToStandardChannelOfItsLevel)
{
    RecordingListener console;
    CountingBuffer standard("warn", &console, true, false);
    // Declared after its listener, as that one is after the console, so each channel is destroyed
    // before the object it points to.
    qx::log::LogBuffer area("serialization/warning", &standard, true, false);

    QX_LOG(area) << "bad checksum " << 7 << "\n";

    ASSERT_EQ(console.messages.size(), 1u);
    EXPECT_EQ(console.messages[0].text, "bad checksum 7\n");
    // Passing through the standard channel changes the sender but keeps the origin, so the console
    // can still tell where a line began.
    EXPECT_EQ(console.messages[0].origin, &area);
    EXPECT_EQ(console.messages[0].sender, &standard);
}

// The area channel is enabled and does hand its line on; the disabled channel behind it drops the
// line, and its break flag has no effect.
TEST(LogBufferTest, DisabledListenerChannelPassesNothingAndDoesNotBreak)
{
    RecordingListener console;
    CountingBuffer standard("trace", &console, false, true);
    qx::log::LogBuffer area("serialization/trace", &standard, true, false);

    area.GetStream() << "hidden\n";

    EXPECT_TRUE(console.messages.empty());
    EXPECT_EQ(standard.breaks, 0);
}

TEST(LogBufferTest, BreakFlagBreaksAfterEveryHandedLine)
{
    RecordingListener console;
    CountingBuffer channel("fatal", &console, true, true);
    // 130 characters exceed the limit, so they go out in two pieces, and the break comes once for
    // each piece rather than once for the written line.
    channel.GetStream() << std::string(130, 'x') << "\n";
    EXPECT_EQ(console.messages.size(), 2u);
    EXPECT_EQ(channel.breaks, 2);
}

TEST(LogBufferTest, DisabledChannelWritesNothingThroughQxLog)
{
    RecordingListener console;
    qx::log::LogBuffer channel("quiet/trace", &console, false, false);
    int evaluated = 0;
    // The macro skips the whole expression on a disabled channel, so the increment does not run.
    // Arguments to it must not have side effects the program needs.
    QX_LOG(channel) << ++evaluated << "\n";
    EXPECT_EQ(evaluated, 0);
    EXPECT_EQ(channel.GetPendingLength(), 0);
}

TEST(LogBufferTest, NullListenerMeansConsole)
{
    qx::log::LogBuffer channel("console/info", nullptr, true, false);
    EXPECT_EQ(channel.GetListener(), qx::log::ConsoleListener::GetConsoleListener());
    EXPECT_EQ(qx::log::ConsoleListener::GetConsoleListener(), qx::log::ConsoleListener::GetConsoleListener());
}

// Shutdown clears the name and the unfinished text but keeps the listener. The next line arrives
// as new, not as partialnew.
TEST(LogBufferTest, ShutdownDropsPendingTextAndChannelStaysUsable)
{
    RecordingListener console;
    qx::log::LogBuffer channel("late/info", &console, true, false);
    channel.GetStream() << "partial";
    channel.Shutdown();
    EXPECT_TRUE(channel.GetName().empty());
    channel.GetStream() << "new\n";
    ASSERT_EQ(console.messages.size(), 1u);
    EXPECT_EQ(console.messages[0].text, "new\n");
}

TEST(LogBufferTest, ConsoleWritesRawBytesToStandardError)
{
    // Capturing has to start before the write, or the line would go to the real standard error.
    testing::internal::CaptureStderr();
    qx::log::LogBuffer channel("console/info", nullptr, true, false);
    channel.GetStream() << "raw line\n";
    // The text comes out exactly as written, with no channel name or level put in front.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "raw line\n");
}

}  // namespace
