#include <gtest/gtest.h>

#include <string>

#include "MgpRig.h"
#include "qx/pelio/mgp/MGPImageLoader.h"
#include "qx/pelio/mgp/MgpBundle.h"
#include "qx/pelio/mgp/MgpPage.h"

namespace qx {
namespace pelio {
namespace {

using mgptesting::MgpRig;

class MGPImageLoaderTest : public ::testing::Test {
protected:
    MGPImageLoaderTest() : loader(rig.settings.tempFolder, rig.settings.caFile, [this] { return rig.clock; }) {}

    // Ticks every 50 ms of the clock until the queue is done.
    bool RunQueue(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            rig.clock += MGPImageLoader::kTickSeconds;
            loader.Run();
            if (loader.imgLoadingFinished())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return loader.imgLoadingFinished();
    }

    std::string Image(const std::string& name) { return rig.services.Address("/mgp/img/") + name; }

    MgpRig rig;
    MGPImageLoader loader;
};

TEST_F(MGPImageLoaderTest, OnlyTwoHundredStatusBodiesAreWritten)
{
    rig.routes.SetImageStatus("/mgp/img/gone.png", 404);
    rig.routes.SetImageStatus("/mgp/img/broken.png", 500);
    const std::string good = Md5Name("good");
    const std::string gone = Md5Name("gone");
    const std::string broken = Md5Name("broken");
    ASSERT_TRUE(loader.addImage(Image("good.png"), good));
    ASSERT_TRUE(loader.addImage(Image("gone.png"), gone));
    ASSERT_TRUE(loader.addImage(Image("broken.png"), broken));
    EXPECT_FALSE(loader.imgLoadingFinished());
    ASSERT_TRUE(RunQueue(60.0));
    std::string bytes;
    ASSERT_TRUE(ReadMgpFile(loader.ImagePath(good), bytes));
    EXPECT_EQ(support::MoreGamesRoutes::TinyPng(), bytes);
    EXPECT_FALSE(ReadMgpFile(loader.ImagePath(gone), bytes));  // the error page is not kept
    EXPECT_FALSE(ReadMgpFile(loader.ImagePath(broken), bytes));
    EXPECT_EQ(1u, loader.Saved());
    EXPECT_EQ(2u, loader.Dropped());
}

TEST_F(MGPImageLoaderTest, AFailingImageIsTriedFiveTimesWithBackOffThenDropped)
{
    rig.routes.SetImageStatus("/mgp/img/bad.png", 503);
    const std::string bad = Md5Name("bad");
    ASSERT_TRUE(loader.addImage(Image("bad.png"), bad));
    ASSERT_TRUE(RunQueue(60.0));
    size_t attempts = 0;
    for (const support::LoggedRequest& request : rig.services.Requests())
        attempts += request.path == "/mgp/img/bad.png" ? 1 : 0;
    EXPECT_EQ(5u, attempts);
    // The back-off between the five attempts: 0.5 + 1 + 2 + 4 s at least.
    EXPECT_GE(rig.clock, 100.0 + 7.5);
}

TEST_F(MGPImageLoaderTest, ANeverMadeConnectionDoesNotStallTheQueue)
{
    const std::string closed = Md5Name("closed");
    const std::string good = Md5Name("good");
    // Port 1 of the loopback: nothing listens there.
    ASSERT_TRUE(loader.addImage("https://127.0.0.1:1/x.png", closed));
    ASSERT_TRUE(loader.addImage(Image("good.png"), good));
    ASSERT_TRUE(RunQueue(60.0));
    EXPECT_EQ(1u, loader.Saved());
    EXPECT_EQ(1u, loader.Dropped());
}

TEST_F(MGPImageLoaderTest, BadNamesAndAddressesAreRefusedAndOneNameIsOneDownload)
{
    EXPECT_FALSE(loader.addImage(Image("a.png"), "../../etc/passwd"));
    EXPECT_FALSE(loader.addImage(Image("a.png"), "abc"));
    EXPECT_FALSE(loader.addImage("file:///etc/hostname", Md5Name("x")));
    EXPECT_FALSE(loader.addImage("http://127.0.0.1/a.png", Md5Name("x")));
    EXPECT_TRUE(loader.imgLoadingFinished());
    const std::string name = Md5Name("twice");
    ASSERT_TRUE(loader.addImage(Image("first.png"), name));
    ASSERT_TRUE(loader.addImage(Image("second.png"), name));
    EXPECT_EQ(1u, loader.Queued());
    ASSERT_TRUE(RunQueue(30.0));
    size_t first = 0;
    size_t second = 0;
    for (const support::LoggedRequest& request : rig.services.Requests()) {
        first += request.path == "/mgp/img/first.png" ? 1 : 0;
        second += request.path == "/mgp/img/second.png" ? 1 : 0;
    }
    EXPECT_EQ(0u, first);
    EXPECT_EQ(1u, second);
    for (size_t i = 0; i < MGPImageLoader::kMaxQueued + 5; ++i)
        loader.addImage(Image("q.png"), Md5Name("q" + std::to_string(i)));
    EXPECT_EQ(MGPImageLoader::kMaxQueued, loader.Queued());
}

}  // namespace
}  // namespace pelio
}  // namespace qx
