#include "platform/linux/qx/ViewUIViewBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <boost/make_shared.hpp>

#include "qx/IEventListener.h"
#include "qx/Orientation.h"

namespace {

// A view that answers only what every view must: its bounds.
class BareView : public qx::NativeView {
public:
    BareView(float width, float height) : m_Width(width), m_Height(height) {}
    float GetBoundsWidth() const { return m_Width; }
    float GetBoundsHeight() const { return m_Height; }

private:
    float m_Width, m_Height;
};

// Something other than NativeView comes first, so a handle made from the
// wrong base would point into the middle of the object.
struct OtherBase {
    virtual ~OtherBase() {}
    int padding[4] = {};
};

// A view that answers every optional message. Its destructor looks at the
// orientation it was given, as a native view may while it is torn down.
class FullView : public OtherBase, public qx::NativeView {
public:
    FullView(float scale, qx::IEventListener* listener, bool takesOrientation, int* angleSeenAtDestruction)
        : m_Scale(scale),
          m_Listener(listener),
          m_TakesOrientation(takesOrientation),
          m_AngleSeenAtDestruction(angleSeenAtDestruction)
    {
    }
    ~FullView() override
    {
        if (m_Orientation && m_AngleSeenAtDestruction)
            *m_AngleSeenAtDestruction = m_Orientation->GetAngle();
    }

    float GetBoundsWidth() const { return 1024.7f; }
    float GetBoundsHeight() const { return 768.2f; }
    float GetContentScaleFactor() const { return m_Scale; }
    qx::IEventListener* GetListener() const { return m_Listener; }
    bool SetQXOrientation(const qx::Orientation* orientation)
    {
        m_Orientation = orientation;
        ++m_OrientationCalls;
        return m_TakesOrientation;
    }

    const qx::Orientation* m_Orientation = nullptr;
    int m_OrientationCalls = 0;

private:
    float m_Scale;
    qx::IEventListener* m_Listener;
    bool m_TakesOrientation;
    int* m_AngleSeenAtDestruction;
};

class NullListener : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event&) override { return false; }
};

typedef qx::ViewUIViewBridge<BareView, qx::IView> BareBridge;
typedef qx::ViewUIViewBridge<FullView, qx::IView> FullBridge;

TEST(ViewUIViewBridgeTest, SizesAreTheBoundsTruncatedTowardZero)
{
    struct Case {
        float width, height;
        int expectWidth, expectHeight;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1024.7f, 768.9f, 1024, 768}, {0.9f, 1.0f, 0, 1}, {320.0f, 480.0f, 320, 480},
        // Not sizes at all: refused as 0 rather than converted out of range.
        {nan, inf, 0, 0}, {3.0e10f, -3.0e10f, 0, 0},
    };
    for (const Case& c : cases) {
        BareBridge bridge(std::unique_ptr<BareView>(new BareView(c.width, c.height)));
        EXPECT_EQ(bridge.GetUntransformedWidth(), c.expectWidth) << c.width;
        EXPECT_EQ(bridge.GetUntransformedHeight(), c.expectHeight) << c.height;
    }
}

TEST(ViewUIViewBridgeTest, ViewWithoutOptionalMessagesGetsThePlainAnswers)
{
    BareView* native = new BareView(10.0f, 20.0f);
    BareBridge bridge{std::unique_ptr<BareView>(native)};
    EXPECT_EQ(bridge.GetContentScale(), 1);
    EXPECT_EQ(bridge.GetListener(), nullptr);
    EXPECT_FALSE(bridge.GetOrientation());

    // Kept, though the view cannot take it.
    auto orientation = boost::make_shared<qx::Orientation>(768, 1024, 90);
    EXPECT_FALSE(bridge.SetOrientation(orientation));
    EXPECT_EQ(bridge.GetOrientation(), orientation);

    const qx::ViewHandle handle = bridge.GetViewHandle();
    EXPECT_EQ(handle.view, static_cast<qx::NativeView*>(native));
    EXPECT_EQ(handle.flags, 0);
}

TEST(ViewUIViewBridgeTest, ContentScaleIsTheViewsFactorTruncated)
{
    struct Case {
        float factor;
        int expected;
    };
    const Case cases[] = {{1.0f, 1}, {2.0f, 2}, {2.9f, 2}};
    for (const Case& c : cases) {
        FullBridge bridge(std::unique_ptr<FullView>(new FullView(c.factor, nullptr, false, nullptr)));
        EXPECT_EQ(bridge.GetContentScale(), c.expected) << c.factor;
    }
}

TEST(ViewUIViewBridgeTest, ViewWithOptionalMessagesIsAsked)
{
    NullListener listener;
    for (bool takes : {false, true}) {
        FullView* native = new FullView(2.0f, &listener, takes, nullptr);
        FullBridge bridge{std::unique_ptr<FullView>(native)};
        EXPECT_EQ(bridge.GetListener(), &listener);
        EXPECT_EQ(bridge.GetUntransformedWidth(), 1024);

        auto orientation = boost::make_shared<qx::Orientation>(768, 1024, -90);
        EXPECT_EQ(bridge.SetOrientation(orientation), takes);
        EXPECT_EQ(native->m_Orientation, orientation.get());
        EXPECT_EQ(native->m_OrientationCalls, 1);
        EXPECT_EQ(bridge.GetOrientation(), orientation);

        // The handle points at the NativeView part, whatever comes first.
        EXPECT_EQ(bridge.GetViewHandle().view, static_cast<qx::NativeView*>(native));
        EXPECT_NE(bridge.GetViewHandle().view, static_cast<void*>(native));
    }
}

TEST(ViewUIViewBridgeTest, ViewIsReleasedBeforeTheOrientationItPointsAt)
{
    int angleSeen = 0;
    {
        FullBridge bridge(std::unique_ptr<FullView>(new FullView(1.0f, nullptr, false, &angleSeen)));
        // The bridge holds the only reference: the view's raw pointer must
        // stay good until the view is gone.
        bridge.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 180));
    }
    EXPECT_EQ(angleSeen, 180);
}

}  // namespace
