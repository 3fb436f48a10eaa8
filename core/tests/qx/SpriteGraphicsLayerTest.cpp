/*
 * Checks how a sprite layer gets its camera from an orientation and how it draws through the
 * shared SpriteGraphics. SetOrientation has to come first: it makes the camera for the turned
 * size, and without one OnDraw does not reach the layer's drawing. Given a renderer, OnDraw sets
 * the camera, binds the shared SpriteGraphics, calls the layer's own overload and unbinds. A probe
 * layer and a recording renderer note what happens at each stage, and the last test reads pixels
 * back from a GL target.
 */
#include "qx/SpriteGraphicsLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/RecordingRenderer.h"
#include "support/SpriteLayerDrawing.h"

namespace {

using Vectormath::Aos::Vector4;

// Notes what it is handed and what it finds while it draws; fills one
// rectangle when asked to.
class ProbeLayer : public qx::SpriteGraphicsLayer {
public:
    ProbeLayer() : SpriteGraphicsLayer("probe") {}

    using SpriteGraphicsLayer::OnDraw;
    using SpriteGraphicsLayer::OnPrepare;
    // The two overrides would hide the base overloads that take a renderer or no argument; the
    // using declarations above keep those callable on a ProbeLayer.
    void OnPrepare(qx::SpriteGraphics& graphics) override { prepared = &graphics; }
    void OnDraw(qx::SpriteGraphics& graphics) override
    {
        drawn = &graphics;
        blendingWhileDrawing = graphics.GetAttribute().blending;
        // Copies the calls made so far, which separates what precedes the layer's drawing from
        // what unbinding adds after it.
        if (recorder)
            callsWhileDrawing = recorder->calls;
        if (fill)
            graphics.FillRect(0, 0, 10, 10);
    }

    // Both pointers stay null until the matching override runs, which is how the tests see that a
    // layer was not reached.
    qx::SpriteGraphics* prepared = nullptr;
    qx::SpriteGraphics* drawn = nullptr;
    int blendingWhileDrawing = -1;
    // Not owned: the test keeps the renderer alive and sets this before it draws.
    const support::RecordingRenderer* recorder = nullptr;
    std::vector<std::string> callsWhileDrawing;
    bool fill = false;
};

boost::shared_ptr<qx::Orientation> Landscape1024By768()
{
    // The upright device is 768 wide and 1024 high; turned by 90 degrees the
    // layers see 1024 x 768.
    return boost::make_shared<qx::Orientation>(768, 1024, 90);
}

// Reads the camera back as a matrix; GENERIC means that the projection was set as a whole matrix,
// not as perspective or parallel values. The layer must have had an orientation, since its camera
// is dereferenced here.
Vectormath::Aos::Matrix4 CameraProjection(const qx::SpriteGraphicsLayer& layer)
{
    m3g::Transform projection;
    EXPECT_EQ(layer.GetCamera()->GetProjection(&projection), m3g::Camera::GENERIC);
    return projection.GetMatrix4();
}

TEST(SpriteGraphicsLayer, TheCameraMapsLayerPointsOntoClipSpace)
{
    ProbeLayer layer;
    layer.SetOrientation(Landscape1024By768());
    ASSERT_EQ(layer.GetWidth(), 1024);
    ASSERT_EQ(layer.GetHeight(), 768);
    ASSERT_NE(layer.GetCamera(), nullptr);
    const Vectormath::Aos::Matrix4 projection = CameraProjection(layer);

    struct Case {
        Vector4 point;
        Vector4 clip;
    };
    // The mapping is x / 512 - 1, 1 - y / 384 and -z. The point (256, 0, -0.5) therefore gives 256
    // / 512 - 1 = -0.5, then 1 and 0.5.
    const Case cases[] = {
        {Vector4(0, 0, 0, 1), Vector4(-1, 1, 0, 1)},
        {Vector4(1024, 768, 0, 1), Vector4(1, -1, 0, 1)},
        {Vector4(512, 384, 0.25f, 1), Vector4(0, 0, -0.25f, 1)},
        {Vector4(256, 0, -0.5f, 1), Vector4(-0.5f, 1, 0.5f, 1)},
    };
    for (const Case& c : cases) {
        const Vector4 clip = projection * c.point;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(clip.getElem(i), c.clip.getElem(i))
                << "point " << c.point.getX() << ", " << c.point.getY() << ", " << c.point.getZ() << " element " << i;
    }

    // A new orientation makes a new camera for the new size.
    const boost::intrusive_ptr<m3g::Camera> first(layer.GetCamera());
    layer.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 0));
    // first holds a reference to the old camera, so the new one cannot reuse its address and pass
    // for the same object.
    EXPECT_NE(layer.GetCamera(), first.get());
    EXPECT_FLOAT_EQ((CameraProjection(layer) * Vector4(768, 1024, 0, 1)).getX(), 1.0f);
    EXPECT_FLOAT_EQ((CameraProjection(layer) * Vector4(768, 1024, 0, 1)).getY(), -1.0f);
}

TEST(SpriteGraphicsLayer, HasNoCameraBeforeAnOrientationAndDrawsNothingThen)
{
    ProbeLayer layer;
    EXPECT_EQ(layer.GetCamera(), nullptr);
    // A null orientation makes no camera; the capture keeps anything it logs out of the test
    // output.
    qx::testsupport::CapturedStderr([&] { layer.SetOrientation(boost::shared_ptr<qx::Orientation>()); });
    EXPECT_EQ(layer.GetCamera(), nullptr);

    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    const std::string log = qx::testsupport::CapturedStderr([&] { layer.OnDraw(renderer); });
    // The message, the null drawn pointer and the empty call list together show that OnDraw gave
    // up before touching the renderer or the layer.
    EXPECT_NE(log.find("probe has had no orientation yet"), std::string::npos) << log;
    EXPECT_EQ(layer.drawn, nullptr);
    EXPECT_TRUE(renderer->calls.empty());
}

TEST(SpriteGraphicsLayer, AnEmptySizeKeepsTheCameraItHas)
{
    ProbeLayer layer;
    layer.SetOrientation(Landscape1024By768());
    const m3g::Camera* camera = layer.GetCamera();
    // A width of 0 leaves no scale from layer points to clip space, so the size is logged and
    // refused.
    const std::string log = qx::testsupport::CapturedStderr(
        [&] { layer.SetOrientation(boost::make_shared<qx::Orientation>(0, 1024, 0)); });
    EXPECT_NE(log.find("probe given 0x1024"), std::string::npos) << log;
    EXPECT_EQ(layer.GetCamera(), camera);
}

TEST(SpriteGraphicsLayer, PreparesWithTheSharedSpriteRenderer)
{
    ProbeLayer layer;
    // This overload passes the shared SpriteGraphics to the layer's own OnPrepare, and it needs no
    // orientation to do so.
    layer.OnPrepare();
    EXPECT_EQ(layer.prepared, &qx::SpriteGraphics::GetSpriteGraphics());
}

// The camera goes to the renderer first, the shared sprite renderer is bound
// while the layer draws (blending 71 is what Bind sets), and unbinding draws
// what the layer left in the batch.
TEST(SpriteGraphicsLayer, BindsTheSharedSpriteRendererAroundItsDrawing)
{
    ProbeLayer layer;
    layer.SetOrientation(Landscape1024By768());
    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    layer.recorder = renderer.get();
    layer.fill = true;
    layer.OnDraw(renderer);

    qx::SpriteGraphics& shared = qx::SpriteGraphics::GetSpriteGraphics();
    EXPECT_EQ(layer.drawn, &shared);
    EXPECT_EQ(layer.blendingWhileDrawing, 71);
    // The rectangle is still in the batch while the layer draws, so only the camera call shows
    // here. The one draw comes with unbinding, and the vertex count of 0 shows that nothing is
    // left for the next user of the shared batch.
    EXPECT_EQ(layer.callsWhileDrawing, (std::vector<std::string>{"camera"}));
    EXPECT_EQ(renderer->GetCamera(nullptr), layer.GetCamera());
    EXPECT_EQ(renderer->Draws().size(), 1u);
    EXPECT_EQ(shared.GetVertexCount(), 0);
}

TEST(SpriteGraphicsLayer, RefusesToDrawWithoutARenderer)
{
    ProbeLayer layer;
    // With an orientation set, the null renderer is the only reason left to refuse.
    layer.SetOrientation(Landscape1024By768());
    const std::string log = qx::testsupport::CapturedStderr([&] { layer.OnDraw(nullptr); });
    EXPECT_NE(log.find("OnDraw: refused, !renderer: probe"), std::string::npos) << log;
    EXPECT_EQ(layer.drawn, nullptr);
}

// Real pixels: a rectangle in layer points lands where the points say, the
// y axis pointing down from the top-left corner.
TEST(SpriteGraphicsLayer, DrawsARectangleWhereItsPointsSay)
{
    auto target = support::GLRendererTarget::Create(64, 48);
    ASSERT_TRUE(target) << "no headless GL context";
    support::DrawSpriteLayer(*target, [](qx::SpriteGraphics& graphics) {
        graphics.SetColor(qx::Color::RED);
        // The numbers are left, top, right and bottom, not a size: x from 8 to 23 and y from 4 to
        // 19 are covered.
        graphics.FillRect(8, 4, 24, 20);
    });
    // The right and bottom edges are excluded, so 23 is red and 24 is not. Row 40 is probed
    // because, in a target 48 high, an upward y axis would put rows 4 to 19 at 28 to 43.
    support::ExpectPixels(*target, {
                                       {"inside, near the top-left corner", 9, 5, 0xFF0000FF},
                                       {"inside, near the bottom-right corner", 23, 19, 0xFF0000FF},
                                       {"left of it", 7, 10, 0x000000FF},
                                       {"above it", 12, 3, 0x000000FF},
                                       {"right of it", 24, 10, 0x000000FF},
                                       {"below it", 12, 20, 0x000000FF},
                                       {"where a y axis pointing up would put it", 12, 40, 0x000000FF},
                                   });
}

}  // namespace
