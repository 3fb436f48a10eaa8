/*
 * Writes typed values through the output stream and compares the bytes that reach the sink. One
 * test uses a growing memory buffer, the other a sink that runs out of room partway through a
 * value.
 */
#include "qx/DataOutputStream.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "qx/MemoryBufferStream.h"

namespace {

// A sink that accepts only a fixed number of bytes, like a disk filling up.
class LimitedSink : public qx::IOutputStream {
public:
    explicit LimitedSink(int limit) : m_Limit(limit) {}
    int Write(const void* bytes, int count) override
    {
        // Takes what still fits and returns that count, so a full sink returns 0. The lower bound
        // keeps a negative count from moving the end pointer before the start.
        const int n = std::max(0, std::min(count, m_Limit - static_cast<int>(written.size())));
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        written.insert(written.end(), p, p + n);
        return n;
    }
    bool Flush() override { return true; }
    int GetPosition() const override { return static_cast<int>(written.size()); }
    bool SetPosition(int, SeekOffset) override { return false; }

    std::vector<uint8_t> written;

private:
    int m_Limit;
};

TEST(DataOutputStream, WritesLittleEndian)
{
    qx::MemoryBuffer buffer(0);
    qx::MemoryBufferStream sink(buffer);
    qx::DataOutputStream out(sink);

    ASSERT_TRUE(out.WriteUInt16(0x0201));
    ASSERT_TRUE(out.WriteInt32(-2));
    ASSERT_TRUE(out.WriteFloat(1.5f));
    ASSERT_TRUE(out.WriteUInt8(0x7F));

    // The values lie end to end without padding: 2 + 4 + 4 + 1 = 11 bytes.
    const std::vector<uint8_t> expected = {0x01, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 0x7F};
    ASSERT_EQ(expected.size(), buffer.GetSize());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.GetData()));
}

TEST(DataOutputStream, ShortWriteIsReportedAsFailure)
{
    // Room for 5 bytes: the first value takes 4, the second gets only 1 of its 4 in and fails, and
    // the third finds none left. The stray byte of the second value stays in the sink, hence the
    // final count of 5.
    LimitedSink sink(5);
    qx::DataOutputStream out(sink);

    EXPECT_TRUE(out.WriteUInt32(1));
    EXPECT_FALSE(out.WriteUInt32(2));
    EXPECT_FALSE(out.WriteUInt8(3));
    EXPECT_EQ(5u, sink.written.size());
}

}  // namespace
