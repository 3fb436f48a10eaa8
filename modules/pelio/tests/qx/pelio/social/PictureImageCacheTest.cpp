#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/pelio/social/PictureImageCache.h"
#include "qx/pelio/social/SocialUser.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace qx {
namespace pelio {
namespace socialnet {
namespace {

class PictureImageCacheTest : public ::testing::Test {
protected:
    PictureImageCacheTest()
    {
        support::TestCertificates::Get().WriteCaFile(dir.Path("ca.pem"));
        dir.MakeDirectory("caches");
        cache.reset(new PictureImageCache(dir.Path("caches"), dir.Path("ca.pem")));
        server.Serve("/pic/ann.jpg", support::HttpsReply::Ok("JPEGBYTES"));
        server.Serve("/pic/gone.jpg", support::HttpsReply::Status(404, "<html>not found</html>"));
    }

    bool Drain()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cache->Waiting() > 0 && std::chrono::steady_clock::now() < end) {
            cache->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cache->Waiting() == 0;
    }

    qx::testsupport::TempDir dir;
    support::LoopbackHttpsServer server;
    std::unique_ptr<PictureImageCache> cache;
};

TEST_F(PictureImageCacheTest, FilesAreNamedByTheSha256OfTheId)
{
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.jpg", PictureImageCache::FileNameOf(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.jpg",
              PictureImageCache::FileNameOf("abc"));
}

TEST_F(PictureImageCacheTest, PicturesAreFetchedOverHttpsOnceAndFoundAgain)
{
    SocialUser ann;
    ann.pic_square = server.BaseAddress() + "pic/ann.jpg";
    std::string delivered;
    int calls = 0;
    auto done = [&](const std::string& id, const std::string& image) {
        ++calls;
        delivered = image;
        EXPECT_EQ(ann.pic_square + "_thumb", id);
    };
    LoadSocialUserPicture(ann, *cache, "DEFAULT", done);
    EXPECT_EQ("", ann.picture);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1, calls);
    EXPECT_EQ("JPEGBYTES", delivered);
    std::string onDisk;
    ASSERT_TRUE(ReadMgpFile(cache->PathOf(ann.pic_square + "_thumb"), onDisk));
    EXPECT_EQ("JPEGBYTES", onDisk);
    // Found again without a request.
    SocialUser again;
    again.pic_square = ann.pic_square;
    LoadSocialUserPicture(again, *cache, "DEFAULT", done);
    EXPECT_EQ("JPEGBYTES", again.picture);
    EXPECT_EQ(1u, server.Requests().size());
}

TEST_F(PictureImageCacheTest, OtherAddressesAndErrorsGiveNoPicture)
{
    struct Case {
        std::string address;
        bool queued;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(server.Port()) + "/pic/ann.jpg", false},
        {"file:///etc/hostname", false},
        {server.BaseAddress() + "pic/gone.jpg", true},
    };
    for (const Case& c : cases) {
        SocialUser user;
        user.pic_square = c.address;
        std::string delivered = "unset";
        LoadSocialUserPicture(user, *cache, "DEFAULT", [&](const std::string&, const std::string& image) {
            delivered = image;
        });
        EXPECT_EQ(c.queued ? 1u : 0u, cache->Waiting()) << c.address;
        ASSERT_TRUE(Drain());
        EXPECT_EQ(c.queued ? "" : "unset", delivered) << c.address;
        EXPECT_FALSE(ReadMgpFile(cache->PathOf(c.address + "_thumb"), delivered));
    }
    // No picture address: the bundle's default picture.
    SocialUser plain;
    LoadSocialUserPicture(plain, *cache, "DEFAULT", nullptr);
    EXPECT_EQ("DEFAULT", plain.picture);
}

}  // namespace
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
