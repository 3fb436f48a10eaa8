/*
 * Checks a stream that reads ahead from another stream, mostly by counting how often a call gets
 * through to the source. The sources are memory streams that add to integers owned by the test, so
 * the counts stay readable after the source has been handed over. Small reads are served from the
 * buffer, while a read of at least four buffer sizes goes straight to the caller's memory.
 * Relative moves may stay inside the buffer, but other moves seek the source and discard what was
 * buffered. The reported position must follow the caller's cursor, not the source, which is
 * usually further ahead.
 */
#include "qx/BufferedInputStream.h"

#include <vector>

#include <gtest/gtest.h>

#include "qx/MemoryInputStream.h"

namespace {

// A memory source that counts how often the buffer reaches it.
class CountingSource : public qx::MemoryInputStream {
public:
    using qx::MemoryInputStream::Read;

    CountingSource(const uint8_t* bytes, unsigned long size, int* reads, int* seeks)
        : qx::MemoryInputStream(bytes, size), m_Reads(reads), m_Seeks(seeks)
    {
    }
    // Overriding this one overload would hide the base's other Read functions, which is why the
    // using declaration is there. A call counts even if it returns 0.
    int Read(void* buffer, int count) override
    {
        ++*m_Reads;
        return qx::MemoryInputStream::Read(buffer, count);
    }
    bool SetPosition(int offset, SeekOffset origin) override
    {
        ++*m_Seeks;
        return qx::MemoryInputStream::SetPosition(offset, origin);
    }

private:
    // Not owned: both integers have to outlive the source.
    int* m_Reads;
    int* m_Seeks;
};

// Each value equals its offset, so a byte that was read also tells where it came from.
const uint8_t kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

class BufferedInputStreamTest : public ::testing::Test {
protected:
    BufferedInputStreamTest()
        : stream(qx::InputStreamPtr(new CountingSource(kTen, sizeof kTen, &reads, &seeks)), 4)
    {
    }
    // The counters must stay declared before the stream. Members are initialised in declaration
    // order, so these are zero before the source gets their addresses, and they are destroyed
    // after it.
    int reads = 0;
    int seeks = 0;
    qx::BufferedInputStream stream;
};

TEST_F(BufferedInputStreamTest, OneLargeReadRefillsUntilTheSourceRunsDry)
{
    uint8_t out[10] = {};
    EXPECT_EQ(10, stream.Read(out, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i, out[i]);
    // Ten bytes are fewer than four buffers of four (16), so the request goes through the buffer.
    // The count is checked before the read at the end, which may reach the source again.
    EXPECT_EQ(3, reads);  // 4 + 4 + 2
    EXPECT_EQ(10, stream.GetPosition());
    EXPECT_EQ(0, stream.Read(out, 1));
}

TEST_F(BufferedInputStreamTest, RelativeMoveInsideTheBufferLeavesTheSourceAlone)
{
    uint8_t byte = 0;
    ASSERT_EQ(1, stream.Read(&byte, 1));  // buffer holds 0..3, cursor 1
    ASSERT_EQ(1, reads);

    // The cursor goes from 1 to 3, the last buffered byte, so neither a seek nor a refill is
    // needed.
    EXPECT_TRUE(stream.SetPosition(2, qx::IInputStream::SeekCurrent));
    EXPECT_EQ(0, seeks);
    EXPECT_EQ(3, stream.GetPosition());
    ASSERT_EQ(1, stream.Read(&byte, 1));
    EXPECT_EQ(3, byte);
    EXPECT_EQ(1, reads);
}

TEST_F(BufferedInputStreamTest, RelativeMoveToTheBufferStartReseeksTheSource)
{
    uint8_t byte = 0;
    ASSERT_EQ(1, stream.Read(&byte, 1));
    ASSERT_EQ(1, stream.Read(&byte, 1));  // cursor 2

    // The source stands at 4 after filling the buffer while the caller stands at 2. Passing -2 on
    // unchanged would land at 2, so the move has to be worked out from the caller's position to
    // reach 0. Landing exactly on the buffer's first byte already counts as leaving the buffer.
    EXPECT_TRUE(stream.SetPosition(-2, qx::IInputStream::SeekCurrent));
    EXPECT_EQ(1, seeks);
    EXPECT_EQ(0, stream.GetPosition());
    ASSERT_EQ(1, stream.Read(&byte, 1));
    EXPECT_EQ(0, byte);
    EXPECT_EQ(2, reads);  // refilled
}

TEST_F(BufferedInputStreamTest, AbsoluteMovesAlwaysReseek)
{
    uint8_t byte = 0;
    ASSERT_EQ(1, stream.Read(&byte, 1));
    // Three back from the end of ten bytes is 7. The next read then buffers 7 to 9, so the later
    // move to 5 needs a second seek.
    EXPECT_TRUE(stream.SetPosition(-3, qx::IInputStream::SeekEnd));
    EXPECT_EQ(7, stream.GetPosition());
    ASSERT_EQ(1, stream.Read(&byte, 1));
    EXPECT_EQ(7, byte);
    EXPECT_TRUE(stream.SetPosition(5, qx::IInputStream::SeekStart));
    ASSERT_EQ(1, stream.Read(&byte, 1));
    EXPECT_EQ(5, byte);
    EXPECT_EQ(2, seeks);
    EXPECT_EQ(10, stream.GetSize());
}

TEST(BufferedInputStream, ReadAllThroughTheBuffer)
{
    qx::BufferedInputStream stream(qx::InputStreamPtr(new qx::MemoryInputStream(kTen, sizeof kTen)), 3);
    uint8_t first = 0;
    ASSERT_EQ(1, stream.Read(&first, 1));
    std::vector<uint8_t> rest;
    // The first read left 1 and 2 in the buffer. They must come out ahead of the seven bytes still
    // in the source, which makes nine.
    EXPECT_EQ(9, stream.Read(rest));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}), rest);
}

TEST(BufferedInputStream, BadSizeAndMissingSourceAreSafe)
{
    // With no room at all a refill could never make progress, so a size of 0 must not be used as
    // it stands; the full ten bytes still arrive.
    qx::BufferedInputStream zero(qx::InputStreamPtr(new qx::MemoryInputStream(kTen, sizeof kTen)), 0);
    uint8_t out[10] = {};
    EXPECT_EQ(10, zero.Read(out, 10));

    // Without a source a read yields 0 bytes and a seek reports failure.
    qx::BufferedInputStream empty(qx::InputStreamPtr(), 16);
    EXPECT_EQ(0, empty.Read(out, 10));
    EXPECT_FALSE(empty.SetPosition(0, qx::IInputStream::SeekStart));
}


// A memory source that counts how often it is asked for its position.
class PositionCountingSource : public qx::MemoryInputStream {
public:
    using qx::MemoryInputStream::Read;

    PositionCountingSource(const uint8_t* bytes, unsigned long size, int* asked, int* reads)
        : qx::MemoryInputStream(bytes, size), m_Asked(asked), m_Reads(reads)
    {
    }
    // The counter can grow in a const method because only the integer behind the pointer changes.
    int GetPosition() const override
    {
        ++*m_Asked;
        return qx::MemoryInputStream::GetPosition();
    }
    int Read(void* buffer, int count) override
    {
        ++*m_Reads;
        return qx::MemoryInputStream::Read(buffer, count);
    }

private:
    int* m_Asked;
    int* m_Reads;
};

// Readers check their position on every record; once the stream has learned
// it, it counts on by itself, through buffered reads, reads straight into
// the caller's memory and moves inside the buffer, and asks again only
// after a real seek.
TEST(BufferedInputStream, PositionIsCountedWithoutAskingTheSource)
{
    uint8_t bytes[40];
    for (int i = 0; i < 40; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    int asked = 0;
    int reads = 0;
    qx::BufferedInputStream stream(qx::InputStreamPtr(new PositionCountingSource(bytes, sizeof bytes, &asked, &reads)),
                                   4);
    uint8_t out[20] = {};

    ASSERT_EQ(1, stream.Read(out, 1));
    // Taken as a baseline, not assumed to be a fixed number, since the stream may ask the source
    // while it first learns its position.
    const int askedAfterFirstRead = asked;
    EXPECT_EQ(1, stream.GetPosition());
    // These three bytes use up the buffer exactly, so the long read that follows starts with
    // nothing buffered.
    ASSERT_EQ(3, stream.Read(out, 3));
    EXPECT_EQ(4, stream.GetPosition());
    // Four buffers or more: one read of the source, straight into out.
    ASSERT_EQ(20, stream.Read(out, 20));
    EXPECT_EQ(2, reads);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(4 + i, out[i]);
    EXPECT_EQ(24, stream.GetPosition());
    // This refill holds 24 to 27 and leaves the cursor at 26, so the move by one stays inside the
    // buffer and ends at 27.
    ASSERT_EQ(2, stream.Read(out, 2));
    EXPECT_EQ(24, out[0]);
    EXPECT_TRUE(stream.SetPosition(1, qx::IInputStream::SeekCurrent));
    EXPECT_EQ(27, stream.GetPosition());
    EXPECT_EQ(askedAfterFirstRead, asked);

    EXPECT_TRUE(stream.SetPosition(10, qx::IInputStream::SeekStart));
    EXPECT_EQ(10, stream.GetPosition());
    ASSERT_EQ(1, stream.Read(out, 1));
    EXPECT_EQ(10, out[0]);
    EXPECT_EQ(11, stream.GetPosition());
    // A long read at the end takes what is left.
    uint8_t rest[30] = {};
    // The bytes from 11 to 39 are 29, one fewer than asked for. The first of them are still
    // buffered, so the read has to join those to what the source has left.
    EXPECT_EQ(29, stream.Read(rest, 30));
    EXPECT_EQ(39, rest[28]);
    EXPECT_EQ(40, stream.GetPosition());
    // A read that gets nothing must not move the counted position.
    EXPECT_EQ(0, stream.Read(out, 20));
    EXPECT_EQ(40, stream.GetPosition());
}

// A source that claims more bytes than it was asked for.
class OverreportingSource : public qx::MemoryInputStream {
public:
    using qx::MemoryInputStream::Read;
    OverreportingSource(const uint8_t* bytes, unsigned long size) : qx::MemoryInputStream(bytes, size) {}
    // The bytes copied are correct and only the count is wrong. It is 100 even at the end, so a
    // loop waiting for 0 would not finish.
    int Read(void* buffer, int count) override { return qx::MemoryInputStream::Read(buffer, count) + 100; }
};

TEST(BufferedInputStream, AfterASourceThatOverreportsItsPositionIsAskedAgain)
{
    // Two bytes go through the buffer of four, while 16 is exactly four buffers and takes the
    // direct path.
    for (int wanted : {2, 16}) {
        qx::BufferedInputStream stream(qx::InputStreamPtr(new OverreportingSource(kTen, sizeof kTen)), 4);
        std::vector<uint8_t> out(static_cast<size_t>(wanted));
        // The result is ignored, because the count it rests on is false.
        stream.Read(out.data(), wanted);
        // The position the source gives, less what is still buffered.
        const int buffered = wanted < 4 ? 4 - wanted : 0;
        // For 2 wanted bytes the source stands at 4 with 2 still buffered, giving 2. For 16 it
        // stops at its end, 10, with nothing buffered.
        EXPECT_EQ(stream.GetSource()->GetPosition() - buffered, stream.GetPosition()) << wanted;
    }
}

}  // namespace
