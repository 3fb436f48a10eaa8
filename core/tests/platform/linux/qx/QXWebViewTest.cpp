// The native web view with a main thread of the test's own: this thread is
// the main thread, and what the view hands it runs at RunPending. The
// window shows the 768 x 1024 point screen at one pixel a point.

#include "platform/linux/qx/QXWebView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/linux/qx/MainThreadQueue.h"
#include "platform/linux/qx/URLOpener.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/Orientation.h"

#include "ViewFixtures.h"

namespace {

class QXWebViewTest : public ::testing::Test {
protected:
    QXWebViewTest() { MakeView(); }
    ~QXWebViewTest() override { view->Close(); }

    // A new view over the landscape screen (1024 x 768 points), on the
    // window.
    void MakeView()
    {
        if (view)
            view->Close();
        qx::PlatformRect frame;
        frame.width = 1024;
        frame.height = 768;
        view.reset(new qx::QXWebView(&mainThread, frame));
        handle.view = static_cast<qx::NativeView*>(view.get());
        window.ShowView(handle);
    }

    void Turn(int32_t angle)
    {
        const qx::Orientation orientation(1024, 768, angle);
        EXPECT_FALSE(view->SetQXOrientation(&orientation));
        mainThread.RunPending();
    }
    // Where a point of the contents lies on the screen (its pixel's centre).
    void ToScreen(float cx, float cy, float& x, float& y)
    {
        const boost::shared_ptr<const qx::ViewPicture> picture =
            window.GetCompositor().GetPicture(static_cast<qx::NativeView*>(view.get()));
        ASSERT_TRUE(picture);
        const double a = picture->degrees * 3.14159265358979323846 / 180.0;
        const double dx = cx - picture->widthPoints * 0.5, dy = cy - picture->heightPoints * 0.5;
        x = static_cast<float>(picture->centerX + std::round(std::cos(a)) * dx - std::round(std::sin(a)) * dy);
        y = static_cast<float>(picture->centerY + std::round(std::sin(a)) * dx + std::round(std::cos(a)) * dy);
    }

    qx::MainThreadQueue mainThread;
    viewfixtures::TestWindow window;
    std::unique_ptr<qx::QXWebView> view;
    qx::ViewHandle handle;
};

TEST_F(QXWebViewTest, AnAddressSetTwiceBuildsTheContentsOnceAndLoadsIntoTheSamePage)
{
    EXPECT_FALSE(view->HasPageView());
    view->SetURL("https://example.com/one");
    view->SetURL("https://example.com/two");
    EXPECT_EQ(view->GetPageViewsBuilt(), 1);
    EXPECT_EQ(view->GetPageAddress(), "https://example.com/two");
    EXPECT_TRUE(view->HoldsActivityIndicator());
    EXPECT_TRUE(view->HoldsViewController());
    EXPECT_TRUE(view->IsPageDelegateSet());
}

// The page hands its address over at the main thread's next turn: until
// then it loads and the indicator spins. Opening is off unless the
// platform setting turns it on, and the page says so.
TEST_F(QXWebViewTest, APageLoadsUntilItsAddressIsHandedOverAtTheNextTurn)
{
    view->SetURL("https://example.com/");
    EXPECT_TRUE(view->IsLoading());
    EXPECT_TRUE(view->IsIndicatorAnimating());
    EXPECT_EQ(view->GetPageNote(), qx::QXWebView::kNoteNone);
    mainThread.RunPending();
    EXPECT_FALSE(view->IsLoading());
    EXPECT_FALSE(view->IsIndicatorAnimating());
    EXPECT_EQ(view->GetPageNote(), qx::QXWebView::kNoteOff);
}

TEST_F(QXWebViewTest, AnOrientationBeforeAnyAddressOnlyResizesAndTheTurnWaitsForTheNextUpdate)
{
    Turn(90);
    EXPECT_FLOAT_EQ(view->GetFrame().width, 768);
    EXPECT_FLOAT_EQ(view->GetFrame().height, 1024);
    EXPECT_FALSE(view->HasPageView());
    view->SetURL("https://example.com/");
    mainThread.RunPending();
    // Setting the address does not turn the contents by itself.
    EXPECT_TRUE(view->HasInitialTransform());
    EXPECT_EQ(view->GetContentsRotation(), 0.0f);
    Turn(90);
    EXPECT_FALSE(view->HasInitialTransform());
    EXPECT_EQ(view->GetContentsRotation(), 1.5707964f);
}

TEST_F(QXWebViewTest, TheContentsTurnToLandscapeOncePerBuild)
{
    const struct {
        int32_t angle;
        float rotation, shift;
    } cases[] = {{90, 1.5707964f, 128.0f}, {-90, -1.5707964f, -128.0f}};
    for (const auto& c : cases) {
        MakeView();
        view->SetURL("https://example.com/");
        Turn(c.angle);
        EXPECT_EQ(view->GetContentsRotation(), c.rotation) << c.angle;
        EXPECT_EQ(view->GetContentsShift(), c.shift) << c.angle;
        // Later updates only resize.
        Turn(-c.angle);
        EXPECT_EQ(view->GetContentsRotation(), c.rotation) << c.angle;
        EXPECT_EQ(view->GetContentsShift(), c.shift) << c.angle;
        // Turned, the contents cover the upright screen exactly.
        float x0, y0, x1, y1;
        ToScreen(0.5f, 0.5f, x0, y0);
        ToScreen(1023.5f, 767.5f, x1, y1);
        EXPECT_FLOAT_EQ(std::fmin(x0, x1), 0.5f) << c.angle;
        EXPECT_FLOAT_EQ(std::fmax(x0, x1), 767.5f) << c.angle;
        EXPECT_FLOAT_EQ(std::fmin(y0, y1), 0.5f) << c.angle;
        EXPECT_FLOAT_EQ(std::fmax(y0, y1), 1023.5f) << c.angle;
    }
}

TEST_F(QXWebViewTest, DoneThenAnAddressLoadsIntoTheSamePageClearsDoneAndLeavesTheIndicatorStill)
{
    view->SetURL("https://example.com/a");
    mainThread.RunPending();
    view->OnDoneButtonPressed();
    EXPECT_TRUE(view->Done());
    EXPECT_FALSE(view->HoldsActivityIndicator());
    EXPECT_FALSE(view->HoldsViewController());
    EXPECT_FALSE(view->IsPageDelegateSet());
    EXPECT_TRUE(view->HasPageView());

    view->SetURL("https://example.com/b");
    EXPECT_FALSE(view->Done());
    EXPECT_EQ(view->GetPageViewsBuilt(), 1);
    EXPECT_EQ(view->GetPageAddress(), "https://example.com/b");
    EXPECT_FALSE(view->IsIndicatorAnimating());
    mainThread.RunPending();
    EXPECT_FALSE(view->IsLoading());  // the page itself still finishes
}

TEST_F(QXWebViewTest, OnlyTheTwoLandscapeOrientationsAutorotate)
{
    const bool expected[] = {false, false, false, true, true, false};
    for (int orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(qx::QXWebView::ShouldAutorotateToInterfaceOrientation(orientation), expected[orientation])
            << orientation;
}

// The done button is an on-screen control: a tap that begins and ends on
// it presses it, wherever the turn put it on the screen.
TEST_F(QXWebViewTest, ATapOnTheDoneButtonPressesIt)
{
    view->SetURL("https://example.com/");
    Turn(90);
    float bx, by, px, py;
    ToScreen(qx::QXWebView::kDoneX + 10, qx::QXWebView::kDoneY + 10, bx, by);
    ToScreen(500, 400, px, py);
    EXPECT_TRUE(view->HitTest(px, py));  // the page takes its touches too

    view->OnTouchBegan(px, py);
    view->OnTouchEnded(bx, by, false);
    EXPECT_FALSE(view->Done());
    view->OnTouchBegan(bx, by);
    view->OnTouchEnded(px, py, false);
    EXPECT_FALSE(view->Done());
    view->OnTouchBegan(bx, by);
    view->OnTouchEnded(bx, by, true);
    EXPECT_FALSE(view->Done());
    view->OnTouchBegan(bx, by);
    view->OnTouchEnded(bx, by, false);
    EXPECT_TRUE(view->Done());
}

// The bar lies along the player's top once turned: in the upright frame of
// angle 90 that is the screen's right edge.
TEST_F(QXWebViewTest, TheBarAndThePageAreDrawnWhereTheTurnPutsThem)
{
    view->SetURL("https://example.com/");
    Turn(90);
    std::vector<uint8_t> frame(768u * 1024u * 4u, 0);
    window.GetCompositor().Composite(768, 1024, 1.0f, frame);
    auto at = [&](float x, float y) {
        const size_t i = (static_cast<size_t>(1024 - 1 - static_cast<int>(y)) * 768 + static_cast<int>(x)) * 4;
        return std::vector<int>{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
    };
    float x, y;
    ToScreen(500, 20, x, y);
    EXPECT_GT(x, 728.0f);
    EXPECT_EQ(at(x, y), (std::vector<int>{0, 0, 0, 255})) << "the bar";
    ToScreen(900, 700, x, y);
    const std::vector<int> page = at(x, y);
    EXPECT_GT(page[0], 200) << "the page";
    EXPECT_EQ(page[0], page[1]);
    EXPECT_EQ(page[3], 255);
}

}  // namespace
