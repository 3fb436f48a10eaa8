/*
 * Loads chunk files through a mounted virtual folder, covering the route from a path to a parsed
 * tree. The fixture writes files straight into a temporary directory, and the codec then opens
 * them by their virtual path. Both a large file that must load and inputs that must give an empty
 * pointer are covered.
 */
#include "qx/IFFCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/VFS.h"
#include "support/IffWriter.h"
#include "support/TempDir.h"

namespace {

using qx::IFFChunk;
using qx::testsupport::IffWriter;

// Files reach the reader through a mounted folder, as the game's particle
// files do, and are read through the 4 KiB read buffer.
class IFFCodecFileTest : public ::testing::Test {
protected:
    // The mount is read-only, so test files are created through dir and not through vfs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.IsValid());
        vfs.Mount(boost::make_shared<qx::PosixFileSystem>(), dir.WidePath(), L"/published/particles",
                  qx::VFS::ReadOnly);
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // A failed ASSERT leaves just this helper: the test is marked as failed but its body goes
        // on.
        ASSERT_TRUE(dir.WriteFile(name, std::string(bytes.begin(), bytes.end())));
    }

    qx::testsupport::TempDir dir;
    qx::VFS vfs;
};

TEST_F(IFFCodecFileTest, LoadsAFileLargerThanTheReadBuffer)
{
    // Bodies that straddle the 4096-byte buffer, with odd sizes and a filler.
    const std::string big(5001, 'b');
    IffWriter w;
    // The first body covers offsets 16 to 5016 and so crosses 4096; the filler's body runs from
    // 5026 to 9120 and crosses 8192.
    w.BeginGroup("FORM").Data("BIG1", big).Filler(4095).Data("TAIL", "end").EndGroup();
    Write("effect.bin", w.Bytes());

    // The "./" segment also checks that the path is normalised before the file is looked up.
    IFFChunk::Ptr form = qx::IFFCodec::Load(vfs, L"/published/particles/./effect.bin");
    ASSERT_TRUE(form);
    ASSERT_EQ(form->GetChildren().size(), 2u);
    const IFFChunk& first = *form->GetChildren()[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.GetChunkData()), first.GetChunkSize()), big);
    const IFFChunk::Ptr tail = form->GetNamedChild(L"TAIL");
    ASSERT_TRUE(tail);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail->GetChunkData()), tail->GetChunkSize()), "end");
}

TEST_F(IFFCodecFileTest, MissingAndCorruptFilesGiveAnEmptyPointer)
{
    const std::vector<uint8_t> good = IffWriter().BeginGroup("FORM").Data("ABCD", "abcd").EndGroup().Bytes();
    // Keeps 18 of 20 bytes, so the headers are whole but half of the 4-byte body is gone.
    Write("cut.bin", IffWriter::Truncated(good, good.size() - 2));
    Write("empty.bin", {});

    EXPECT_FALSE(qx::IFFCodec::Load(vfs, L"/published/particles/missing.bin"));
    EXPECT_FALSE(qx::IFFCodec::Load(vfs, L"/published/particles/cut.bin"));
    EXPECT_FALSE(qx::IFFCodec::Load(vfs, L"/published/particles/empty.bin"));
    // A null stream is accepted as input and reported like a failed load.
    EXPECT_FALSE(qx::IFFCodec::Load(qx::InputStreamPtr()));
}

}  // namespace
