// The main menu's layer over the backdrop its loader built from the
// generated content: quick taps skip the camera's animation once, the
// free-look camera orbits the car of the car-select screen below it and
// hands back to the camera path, the scene's camera takes the layer's
// aspect, and drawing (read back from a headless GL context) puts the road
// and the sky over what was below without clearing its colour, adds the
// camera's own node after the scene, and shows nothing while the menu is
// frozen.

#include "zarn/mainmenu/MainMenuLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "SampleMenuTest.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/ContextBinder.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "qx/IRunLoop.h"
#include "qx/Orientation.h"
#include "qx/PointerEvent.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"
#include "zarn/ComponentTypes.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/FreelookCameraController.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/mainmenu/MainMenuLoaderTask.h"
#include "zarn/rendering/CutscenePlayer.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace mainmenu {
namespace {

namespace cs = qx::componentsold;

class MainMenuBackdropLayerTest : public menutest::SampleMenuTest {
protected:
    void SetUp() override
    {
        menutest::SampleMenuTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked here before its data is used.
        if (HasFatalFailure())
            return;
        m_Data.progression->SetTutorialComplete(true);
        m_Task = boost::make_shared<MainMenuLoaderTask>(ui::kReturnToMainMenu, m_Data.Sources(false));
        // Run does the whole load within this call, so the scene, the cutscene player and both
        // cars can be checked right after it.
        m_Task->Run();
        ASSERT_TRUE(m_Task->GetScene());
        ASSERT_TRUE(m_Task->GetCutscenePlayer());
        ASSERT_TRUE(m_Task->GetCopCar());
        ASSERT_TRUE(m_Task->GetRacerCar());
    }
    void TearDown() override
    {
        // The task was built from the base fixture's data, so it is let go before the base class
        // tears down.
        m_Task.reset();
        menutest::SampleMenuTest::TearDown();
    }

    // The callbacks and the factory pointer refer to this fixture, so a layer must not outlive it.
    // Low storage is read through the fixture at the time of the call, which lets a test set
    // m_LowStorage before it makes a layer.
    MainMenuLayer::Services Services()
    {
        MainMenuLayer::Services services;
        services.factory = &m_Factory;
        services.isTutorialComplete = [] { return true; };
        services.isLowStorage = [this] { return m_LowStorage; };
        services.roadSpeed = [] { return 40.0f; };
        return services;
    }
    // The layer gets a bare pointer to the task, and successive layers in a test work on the same
    // scene, cameras and player. What one layer leaves there is what the next one starts from.
    std::unique_ptr<MainMenuLayer> MakeLayer()
    {
        return std::unique_ptr<MainMenuLayer>(new MainMenuLayer(m_Task.get(), ui::kReturnToMainMenu, Services()));
    }
    bool CameraAnimating() const { return m_Task->GetCutscenePlayer()->GetAnimPlayer()->IsAnimating(); }
    // Gives an empty pointer when the manager has no active state, so comparing the result with an
    // expected controller fails cleanly instead of dereferencing null.
    boost::shared_ptr<cameras::CameraController> ActiveCamera() const
    {
        const cameras::CameraControllerManager::StatePtr& state = m_Task->GetCameraManager()->GetActiveState();
        return state ? state->GetController() : boost::shared_ptr<cameras::CameraController>();
    }

    boost::shared_ptr<MainMenuLoaderTask> m_Task;
    ui::LayoutLayerFactory m_Factory;
    bool m_LowStorage = false;
};

TEST_F(MainMenuBackdropLayerTest, ThreeQuickTapsStopTheCameraOnceAndSlowTapsNever)
{
    // The two middle rows pin the limit to the millisecond: with a gap of 349 the taps fall at 0,
    // 349 and 698 ms and skip, with 350 they fall at 0, 350 and 700 ms and do not.
    const struct {
        int gap;  // milliseconds between the taps
        bool skips;
    } cases[] = {{100, true}, {349, true}, {350, false}, {700, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // A new layer for each gap, since the skip works once per layer; making it also sets the
        // loop playing again after the previous row stopped it.
        const std::unique_ptr<MainMenuLayer> layer = MakeLayer();
        ASSERT_TRUE(CameraAnimating()) << "the main-menu loop plays from the start";
        for (int tap = 0; tap < 3; ++tap) {
            layer->OnEvent(qx::PointerPressEvent(100, 100, 0));
            // The update after each tap is what moves the layer's time on, so the gap is measured
            // in update time and not by a real clock.
            layer->OnUpdate(c.gap);
        }
        EXPECT_EQ(c.skips, !CameraAnimating());
        EXPECT_EQ(c.skips, layer->IsIntroSkipped());
        // After slow taps the loop is still playing, so there is no skip to follow up.
        if (!c.skips)
            continue;
        // The loop again: a second quick series leaves it playing.
        EXPECT_TRUE(layer->OnEvent(ui::TransitionToMainMenuEvent()));
        layer->OnUpdate(16);
        ASSERT_TRUE(CameraAnimating());
        for (int tap = 0; tap < 3; ++tap) {
            layer->OnEvent(qx::PointerPressEvent(100, 100, 0));
            layer->OnUpdate(c.gap);
        }
        EXPECT_TRUE(CameraAnimating());
    }
}

TEST_F(MainMenuBackdropLayerTest, FreeLookOrbitsTheCarOfTheCarSelectScreenAndHandsBack)
{
    const struct {
        const char* name;
        std::vector<int> screens;
        bool cop;
        bool racer;
    } cases[] = {
        // First, while the camera has never had a car.
        {"neither", {16, 36}, false, false},
        {"police car select", {16, 25, 36}, true, false},
        {"racer car select", {16, 26, 36}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory is shared by the rows, so the previous row's screens must go before this
        // row's are put on.
        m_Factory.ClearScreenStack();
        // The last two rows differ only in the screen just below the top one, 25 for the police
        // car and 26 for the racer, and that screen picks the car to orbit.
        for (int screen : c.screens)
            m_Factory.ChangedToScreen(screen);
        const std::unique_ptr<MainMenuLayer> layer = MakeLayer();
        layer->OnUpdate(16);
        // This camera belongs to the task and so lives on from row to row, which is why the row
        // without a car depends on coming first: its look-at point is then still the origin.
        const boost::shared_ptr<cameras::FreelookCameraController> freelook = m_Task->GetFreelookCamera();
        EXPECT_TRUE(layer->OnEvent(ui::TransitionToFreelookEvent()));
        EXPECT_EQ(freelook, ActiveCamera());
        EXPECT_FALSE(layer->IsDrawingCutsceneNode());
        const MainMenuCars::ActorPtr car = c.cop ? m_Task->GetCopCar() : (c.racer ? m_Task->GetRacerCar() : nullptr);
        const Vectormath::Aos::Vector3 expected =
            car ? car->GetTransformComponent()->GetLocalPosition() : Vectormath::Aos::Vector3(0.0f);
        // Only the ground position is compared; the height of the look-at point is not checked
        // against the car's.
        EXPECT_FLOAT_EQ(expected.getX(), freelook->GetLookAtPoint().getX());
        EXPECT_FLOAT_EQ(expected.getZ(), freelook->GetLookAtPoint().getZ());
        // The cars stand still within the second.
        for (int frame = 0; frame < 70; ++frame)
            layer->OnUpdate(16);
        EXPECT_FLOAT_EQ(0.0f, layer->GetCars().GetTimeScale().GetValue());

        EXPECT_TRUE(layer->OnEvent(ui::TransitionFromFreelookEvent()));
        // The cutscene's own controller takes over again as soon as the event is handled, before
        // any update, and the manager blends to it in polar fashion.
        EXPECT_EQ(m_Task->GetCutscenePlayer()->GetCameraController(), ActiveCamera());
        EXPECT_TRUE(m_Task->GetCameraManager()->IsPolarBlend());
        layer->OnUpdate(1000);
        EXPECT_GT(layer->GetCars().GetTimeScale().GetValue(), 0.0f) << "the menu's sway again";
    }
}

TEST_F(MainMenuBackdropLayerTest, TheScenesCameraTakesTheLayersAspect)
{
    const struct {
        int width, height;
        float aspect;
    } cases[] = {{1024, 768, 1024.0f / 768.0f}, {768, 1024, 0.75f}, {480, 320, 1.5f}};
    const std::unique_ptr<MainMenuLayer> layer = MakeLayer();
    // The camera is the one of the task's manager, not of the layer, so the test sees what the
    // layer writes into the shared scene.
    const midp::ReferenceCountedPointer<m3g::Camera>& camera =
        m_Task->GetCameraManager()->GetCameraComponent()->GetCamera();
    for (const auto& c : cases) {
        // The aspect is width over height and is set at once, without an update or a draw: 480 by
        // 320 gives 1.5, and 768 by 1024 gives 0.75.
        layer->SetOrientation(boost::make_shared<qx::Orientation>(c.width, c.height, 0));
        EXPECT_FLOAT_EQ(c.aspect, camera->GetAspectRatio()) << c.width << " x " << c.height;
    }
}

// The test context is current already; binding has nothing to do.
class BackdropContextBinder : public qx::gles::ContextBinder {
public:
    void Bind() override {}
};

// Notes the nodes drawn on their own.
class BackdropNodeRenderer : public m3g::OpenGLES11Renderer {
public:
    using m3g::OpenGLES11Renderer::OpenGLES11Renderer;
    using m3g::OpenGLES11Renderer::Render;
    // Overriding one overload would hide the others of that name, hence the using declaration
    // above. The node is noted before it is passed on, so drawing is unchanged and the list keeps
    // the order of the calls; the pointers are for comparison and own nothing.
    void Render(const m3g::Node* node, const m3g::Transform* parent) override
    {
        nodes.push_back(node);
        m3g::OpenGLES11Renderer::Render(node, parent);
    }
    std::vector<const m3g::Node*> nodes;
};

constexpr int kBackdropPixels = 64;
constexpr uint32_t kBelow = 0xFF00FFFFu;  // magenta, RGBA as read back

TEST_F(MainMenuBackdropLayerTest, DrawsTheRoadOverWhatIsBelowThenTheCameraNodeAndNothingWhileFrozen)
{
    // Declared first and so destroyed last: the layers, the frame buffer and the renderer all go
    // while the GL context still exists. The binder likewise comes before the renderer that points
    // to it.
    const std::unique_ptr<support::GLTestContext> context =
        support::GLTestContext::Create(kBackdropPixels, kBackdropPixels);
    ASSERT_TRUE(context) << "no headless GL context";
    BackdropContextBinder binder;
    const boost::intrusive_ptr<BackdropNodeRenderer> renderer(new BackdropNodeRenderer(&binder));
    const boost::shared_ptr<qx::m3g::IFrameBuffer> screen = renderer->CreateFrameBuffer();
    screen->SetColorBuffer(renderer->CreateColorRenderBuffer(kBackdropPixels, kBackdropPixels, 0));
    screen->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kBackdropPixels, kBackdropPixels, 16, 0));
    ASSERT_TRUE(screen->IsValid());
    // A global switch, on for the draws of this test and turned off again in its last line.
    qx::allowRender = true;
    midp::ReferenceCountedPointer<m3g::Background> below(new m3g::Background());
    // The same magenta as kBelow in another channel order: ARGB here, RGBA in the pixels read
    // back.
    below->SetColor(static_cast<int>(0xFFFF00FFu));
    // Stands in for a frame in which something below the layer has already been drawn. The magenta
    // fill makes each pixel the layer leaves alone countable, and emptying the node list limits
    // the later counts to this one frame.
    const auto drawFrame = [&](MainMenuLayer& layer) {
        renderer->Bind(screen);
        renderer->SetCamera(nullptr, nullptr);
        renderer->Clear(below.get());
        renderer->nodes.clear();
        layer.OnDraw(renderer);
    };
    // Rows count from the bottom, as GL reads them back.
    const auto countBelow = [&](int fromRow, int toRow, int columns = kBackdropPixels) {
        int n = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < columns; ++x)
                n += context->PixelAt(x, y) == kBelow;
        return n;
    };
    // The node belongs to the task's player, so the pointer stays the one to look for whichever
    // layer draws.
    const ::m3g::Node* cameraNode = m_Task->GetCutscenePlayer()->GetAnimPlayer()->GetNode().get();
    ASSERT_TRUE(cameraNode);
    {
        const std::unique_ptr<MainMenuLayer> layer = MakeLayer();
        // The square orientation matches the 64 by 64 buffer, so the scene is drawn with an aspect
        // of 1.
        layer->SetOrientation(boost::make_shared<qx::Orientation>(kBackdropPixels, kBackdropPixels, 0));
        layer->OnUpdate(16);
        drawFrame(*layer);
        // The camera looks along the road from its left: its right edge
        // cuts the bottom right corner.
        EXPECT_EQ(0, countBelow(0, 8, 3 * kBackdropPixels / 4)) << "the road covers the bottom rows";
        // Above the horizon the scene's dusk sky dome and the blocks along
        // the road stand where what was below showed through: the top rows
        // are never the colour below and never a cleared black.
        EXPECT_EQ(0, countBelow(kBackdropPixels - 8, kBackdropPixels)) << "the sky dome covers what was below";
        int black = 0;
        // The zero count of magenta above would also hold if the layer had cleared the screen to
        // black, so the same top 8 rows are searched for opaque black as well.
        for (int y = kBackdropPixels - 8; y < kBackdropPixels; ++y)
            for (int x = 0; x < kBackdropPixels; ++x)
                black += context->PixelAt(x, y) == 0x000000FFu;
        EXPECT_EQ(0, black) << "above the horizon the sky shows, not a void";
        EXPECT_EQ(1, std::count(renderer->nodes.begin(), renderer->nodes.end(), cameraNode));
        EXPECT_TRUE(layer->OnEvent(ui::TransitionToFreelookEvent()));
        // Drawn straight after the event, with no update between: the camera's node must be
        // missing from the very next frame.
        drawFrame(*layer);
        EXPECT_EQ(0, std::count(renderer->nodes.begin(), renderer->nodes.end(), cameraNode)) << "free look";
    }
    // Has to be set before the layer is made and updated, as the layer learns of it through the
    // isLowStorage callback.
    m_LowStorage = true;
    const std::unique_ptr<MainMenuLayer> frozen = MakeLayer();
    frozen->SetOrientation(boost::make_shared<qx::Orientation>(kBackdropPixels, kBackdropPixels, 0));
    frozen->OnUpdate(16);
    ASSERT_TRUE(frozen->IsFrozen());
    drawFrame(*frozen);
    // All 64 * 64 = 4096 pixels keep the fill, so a frozen menu neither draws over nor clears what
    // is below it.
    EXPECT_EQ(kBackdropPixels * kBackdropPixels, countBelow(0, kBackdropPixels));
    EXPECT_TRUE(renderer->nodes.empty());
    // Released by hand while the context is still there, ahead of the destructors at the end of
    // the scope.
    renderer->Release();
    qx::allowRender = false;
}

}  // namespace
}  // namespace mainmenu
}  // namespace zarn
