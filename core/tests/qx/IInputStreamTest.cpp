// The read-all helper of every input stream.

#include "qx/IInputStream.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "qx/MemoryInputStream.h"
#include "qx/OrvoSTL.h"

namespace {

// A source that may hide its size and may deliver fewer bytes than it claims
// (a file that shrank or failed part-way).
class ScriptedStream : public qx::IInputStream {
public:
    using qx::IInputStream::Read;

    // realBytes is what Read can deliver and reportedSize is what GetSize claims; a negative
    // reportedSize stands for a stream that does not know its size.
    ScriptedStream(int realBytes, int reportedSize) : m_Real(realBytes), m_Reported(reportedSize) {}

    int GetSize() const override { return m_Reported; }
    int Read(void* buffer, int count) override
    {
        ++reads;
        // SetPosition accepts offsets past the end, so the remainder can be negative: 10 bytes at
        // position 14 give -4, which the clamp turns into an empty read.
        const int n = std::max(0, std::min(count, m_Real - m_Position));
        uint8_t* out = static_cast<uint8_t*>(buffer);
        // Each byte is its stream position modulo 256, so a lost, repeated or misplaced chunk
        // shows up in IsCountingPattern.
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>((m_Position + i) & 0xFF);
        m_Position += n;
        return n;
    }
    int GetPosition() const override { return m_Reported < 0 ? -1 : m_Position; }
    bool SetPosition(int offset, SeekOffset) override
    {
        m_Position = offset;
        return true;
    }

    int reads = 0;

private:
    int m_Real;
    int m_Reported;
    int m_Position = 0;
};

bool IsCountingPattern(const std::vector<uint8_t>& bytes, size_t from, int firstValue)
{
    for (size_t i = from; i < bytes.size(); ++i)
        if (bytes[i] != static_cast<uint8_t>((firstValue + static_cast<int>(i - from)) & 0xFF))
            return false;
    return true;
}

TEST(IInputStreamReadAll, KnownSizeReplacesContentsWithTheRest)
{
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    qx::MemoryInputStream stream(bytes, sizeof bytes);
    stream.SetPosition(4, qx::IInputStream::SeekStart);
    // Twelve old bytes against the six that remain after the seek to 4: appending, or failing to
    // shrink, would leave some 42s behind.
    std::vector<uint8_t> out = {42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42};

    EXPECT_EQ(6, stream.Read(out));

    EXPECT_EQ((std::vector<uint8_t>{4, 5, 6, 7, 8, 9}), out);
}

TEST(IInputStreamReadAll, PositionPastTheEndGivesNothing)
{
    // The size is known, but size minus position is -4. That must count as nothing left, and the
    // earlier contents still have to go.
    ScriptedStream stream(10, 10);
    stream.SetPosition(14, qx::IInputStream::SeekStart);
    std::vector<uint8_t> out = {1, 2};

    EXPECT_EQ(0, stream.Read(out));
    EXPECT_TRUE(out.empty());
}

TEST(IInputStreamReadAll, UnknownSizeAppendsInChunksAfterEarlierContents)
{
    // 5000 bytes need one full chunk of 4096 and a short one of 904. The short chunk ends the
    // loop, so no third read is made.
    ScriptedStream stream(5000, -1);
    std::vector<uint8_t> out = {7, 7, 7};

    EXPECT_EQ(5000, stream.Read(out));

    ASSERT_EQ(5003u, out.size());
    EXPECT_EQ(7, out[0]);
    EXPECT_EQ(7, out[2]);
    EXPECT_TRUE(IsCountingPattern(out, 3, 0));
    EXPECT_EQ(2, stream.reads);  // 4096, then 904
}

TEST(IInputStreamReadAll, UnknownSizeExactMultipleStopsOnTheEmptyPass)
{
    // A full chunk cannot tell that the source is exhausted, so one more read has to come back
    // empty, and that pass must add no bytes to the result.
    ScriptedStream stream(qx::IInputStream::kReadAllChunkBytes, -1);
    std::vector<uint8_t> out;

    EXPECT_EQ(qx::IInputStream::kReadAllChunkBytes, stream.Read(out));
    EXPECT_EQ(static_cast<size_t>(qx::IInputStream::kReadAllChunkBytes), out.size());
}

// A source that promises more than it delivers must not leave zero padding
// that looks like data.
TEST(IInputStreamReadAll, ShortReadSizesTheResultToTheBytesThatArrived)
{
    // Claims 100 bytes and delivers 30. The orvostl vector is used here, so that overload of Read
    // is covered as well.
    ScriptedStream stream(30, 100);
    orvostl::vector<uint8_t> out;

    EXPECT_EQ(30, stream.Read(out));

    ASSERT_EQ(30u, out.size());
    EXPECT_TRUE(IsCountingPattern(std::vector<uint8_t>(out.begin(), out.end()), 0, 0));
}

}  // namespace
