// The car marker against a race camera at the origin looking along -z (90
// degrees of view, a 256 x 192 layer: a metre at 1 m is 96 pixels high) and
// a marker image of 8 x 16 pixels: the distance gates and fades, the scale
// clamps, the behind indicator's placement and hold, the number image, the
// horizon tilt and the gates; pixels read back for the drawings themselves.

#include "zarn/carmarkers/CarMarker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "support/TexturePackBuilder.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/carmarkers/BehindCarMarkerHook.h"
#include "zarn/debug/DebugOptions.h"

namespace zarn {
namespace carmarkers {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

constexpr int kWidth = 256;
constexpr int kHeight = 192;
// These must match the size of the solid images built in SetUp, because the expected rectangles
// are worked out from them.
constexpr float kImageWidth = 8.0f;
constexpr float kImageHeight = 16.0f;

// A 90-degree perspective of the layer's aspect, 0.1 to 1000 m.
Matrix4 Perspective()
{
    const float n = 0.1f;
    const float f = 1000.0f;
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    // The four vectors are columns. The -1 puts -z into w, so a car at z = -4 gets w = 4 and one
    // at z = 10 gets w = -10, negative behind the camera. The x factor is 192 / 256 = 0.75, which
    // keeps a metre equally long in pixels both ways.
    return Matrix4(Vector4(1.0f / aspect, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, (f + n) / (n - f), -1.0f), Vector4(0.0f, 0.0f, 2.0f * f * n / (n - f), 0.0f));
}

boost::shared_ptr<cs::Actor> ActorWithTransform(const wchar_t* name)
{
    const auto actor = boost::make_shared<cs::Actor>(name);
    // The fixture uses GetTransformComponent() on these actors without a check, so the transform
    // has to be added here.
    actor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
    return actor;
}

// Records what the marker asks of the HUD and answers with a hold.
class HoldingHook : public IBehindCarMarkerHook {
public:
    virtual ~HoldingHook() = default;
    // The last three references are the hook's answers to the marker. They are overwritten on each
    // call whatever came in, so a test sets the answer fields before it draws.
    void OnBehindCarMarkerDrawn(const Vector3& position, qx::Color&, float& angle, float& alpha, bool& hold) override
    {
        ++calls;
        lastX = position.getX();
        angle = answerAngle;
        alpha = answerAlpha;
        hold = answerHold;
    }
    int calls = 0;
    float lastX = 0.0f;
    float answerAngle = 0.0f;
    float answerAlpha = 1.0f;
    bool answerHold = false;
};

class CarMarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(kWidth, kHeight);
        // A fatal failure in SetUp keeps the test body from running, so without a context no test
        // goes on to use the missing target.
        ASSERT_TRUE(m_Target) << "no headless GLES context";
        support::TexturePackBuilder builder;
        // The marker is white and the numbers are green, so that a pixel read back tells which of
        // the two was drawn there.
        builder.Solid("hud/hud_car_marker_behind.tif", 8, 16, 0xFFFFFFFF);
        for (int i = 0; i < CarMarker::kNumberCount; ++i)
            builder.Solid(NumberName(i), 8, 16, 0x00FF00FF);
        m_Pack = builder.Build();
        ASSERT_TRUE(m_Pack);
        m_Camera = ActorWithTransform(L"camera");
        m_Car = ActorWithTransform(L"car");
        // Comes last because Make reads the car's transform, and the marker looks its images up in
        // the pack while it is being built.
        m_Marker = Make(m_Pack);
    }

    // The index counts from 0 but the file names count from 1: index 3 is
    // hud_car_marker_number4.tif.
    static std::string NumberName(int i) { return "hud/hud_car_marker_number" + std::to_string(i + 1) + ".tif"; }

    std::unique_ptr<CarMarker> Make(const boost::shared_ptr<qx::TexturePack>& pack)
    {
        const cs::component_ptr<cs::transforms::TransformComponent> transform(m_Car->GetTransformComponent(), m_Car);
        // The callback reads the fixture's fields at the time it is called, so a test can change
        // the race state, the tilt or the hook's answers between draws without building a new
        // marker. It captures this, so a marker must not outlive the fixture. Both image arguments
        // name the same image, which gives the front marker and the behind indicator the same 8 x
        // 16 source size.
        return std::unique_ptr<CarMarker>(new CarMarker(
            [this](CarMarker::Frame& frame) {
                frame.inRace = m_InRace;
                const cs::transforms::TransformComponent* camera = m_Camera->GetTransformComponent();
                frame.hasCamera = true;
                frame.cameraPosition = camera->GetWorldPosition();
                // The world axes expressed in the camera's own frame. No test moves or turns the
                // camera, so they come out as the plain unit axes here.
                frame.worldX = camera->InverseTransformDirection(Vector3(1.0f, 0.0f, 0.0f));
                frame.worldY = camera->InverseTransformDirection(Vector3(0.0f, 1.0f, 0.0f));
                frame.worldZ = camera->InverseTransformDirection(Vector3(0.0f, 0.0f, 1.0f));
                // The inverse of the camera's world transform is the view matrix. With the camera
                // at the origin it is the identity, which is why the tests can work out screen
                // positions from the perspective alone.
                frame.viewProjection = Perspective() * Vectormath::Aos::inverse(m_Camera->GetTransformComponent()->GetWorldTransform());
                frame.width = kWidth;
                frame.height = kHeight;
                frame.horizonTiltOption = m_TiltOption;
                frame.cameraTiltRadians = m_CameraTilt;
                frame.hook = &m_Hook;
                return true;
            },
            CarMarker::kBehindImage, CarMarker::kBehindImage, transform, pack));
    }

    void PlaceCar(float x, float y, float z) { m_Car->GetTransformComponent()->SetLocalPosition(Vector3(x, y, z)); }

    void Draw(CarMarker& marker)
    {
        support::DrawSpriteLayer(*m_Target, [&](qx::SpriteGraphics& graphics) { marker.OnDraw(graphics); });
    }
    void Draw() { Draw(*m_Marker); }

    // The colour is ARGB, with alpha in the top byte. PixelAt values are laid out differently,
    // with red on top and alpha at the bottom.
    static int Alpha(const qx::Color& colour) { return static_cast<int>(colour.GetARGB() >> 24); }

    // Declared before the pack and the marker so that it is destroyed after them, since members go
    // in reverse order.
    std::unique_ptr<support::GLRendererTarget> m_Target;
    boost::shared_ptr<qx::TexturePack> m_Pack;
    boost::shared_ptr<cs::Actor> m_Camera;
    boost::shared_ptr<cs::Actor> m_Car;
    HoldingHook m_Hook;
    // The callback in Make copies these three into the frame, so a change takes effect at the next
    // draw.
    bool m_InRace = true;
    bool m_TiltOption = false;
    float m_CameraTilt = 0.0f;
    // Declared last and so destroyed first, while the hook and the actors that its callback refers
    // to still exist.
    std::unique_ptr<CarMarker> m_Marker;
};

TEST_F(CarMarkerTest, DistancesFadesAndScalesWithTheDefaultTuning)
{
    // The front limit is inclusive: at 150 m the marker still counts as drawn, though with alpha
    // 0. The projected scale is the height of a metre in pixels over the image height: 96 / 30 /
    // 16 = 0.2 at 30 m, raised to 0.4, and 96 / 4 / 16 = 1.5 at 4 m, lowered to 0.8.
    const struct {
        const char* name;
        Vector3 car;
        bool drawn;
        bool front;
        int alpha;     // -1: not checked
        float scale;   // 0: not checked
    } cases[] = {
        {"exactly at the front distance", Vector3(0.0f, 0.0f, -150.0f), true, true, 0, 0.0f},
        {"a hair beyond it", Vector3(0.0f, 0.0f, -150.02f), false, false, -1, 0.0f},
        {"100 m ahead", Vector3(0.0f, 0.0f, -100.0f), true, true, 70, 0.0f},
        {"opaque up close", Vector3(0.0f, 0.0f, -20.0f), true, true, 255, 0.0f},
        {"140 m behind", Vector3(0.0f, 0.0f, 140.0f), true, false, 46, 0.0f},
        {"160 m behind", Vector3(0.0f, 0.0f, 160.0f), false, false, -1, 0.0f},
        {"projected scale 0.2", Vector3(0.0f, 0.0f, -30.0f), true, true, -1, 0.4f},
        {"projected scale 1.5", Vector3(0.0f, 0.0f, -4.0f), true, true, -1, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new marker for each case, so that no flag or scale from an earlier drawing can satisfy
        // a check.
        m_Marker = Make(m_Pack);
        m_Marker->SetRankingIndex(1);
        PlaceCar(c.car.getX(), c.car.getY(), c.car.getZ());
        Draw();
        const CarMarker::Drawing& drawing = m_Marker->GetLastDrawing();
        // The marker flag covers both kinds of drawing: it is set for the car 140 m behind as
        // well, where the front flag stays false.
        EXPECT_EQ(c.drawn, drawing.marker);
        EXPECT_EQ(c.front, m_Marker->IsFrontDrawn());
        EXPECT_EQ(c.drawn ? 1 : -1, drawing.number) << "the number goes with the marker";
        if (c.alpha >= 0) {
            EXPECT_EQ(c.alpha, Alpha(drawing.colour));
        }
        if (c.scale > 0.0f) {
            EXPECT_FLOAT_EQ(c.scale, m_Marker->GetScale());
            // At scale 0.4 the rectangle is 3.2 x 6.4 pixels, and at 0.8 it is 6.4 x 12.8.
            EXPECT_NEAR(kImageWidth * c.scale, drawing.rect.right - drawing.rect.left, 1e-3f);
            EXPECT_NEAR(kImageHeight * c.scale, drawing.rect.bottom - drawing.rect.top, 1e-3f);
        }
    }
}

TEST_F(CarMarkerTest, TheBehindIndicatorStaysOnTheBottomEdgeInsideTheLayer)
{
    // The indicator keeps the image's full size. Directly behind, it is centred on 128 and spans
    // 124 to 132. Far to the right it stops one pixel short of the layer's edge, at 247 to 255,
    // and far to the left it starts at 0. Its vertical span is 175 to 191 throughout.
    const struct {
        const char* name;
        float x;
        float left;
        float right;
    } cases[] = {
        {"directly behind", 0.0f, kWidth * 0.5f - 4.0f, kWidth * 0.5f + 4.0f},
        {"100 m to the right", 100.0f, kWidth - kImageWidth - 1.0f, kWidth - 1.0f},
        {"100 m to the left", -100.0f, 0.0f, kImageWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Even 100 m to the side the car is about 100.5 m away, still near enough for the
        // indicator to be drawn.
        PlaceCar(c.x, 0.0f, 10.0f);
        Draw();
        const CarMarker::Drawing& drawing = m_Marker->GetLastDrawing();
        ASSERT_TRUE(drawing.behind);
        EXPECT_FLOAT_EQ(c.left, drawing.rect.left);
        EXPECT_FLOAT_EQ(c.right, drawing.rect.right);
        EXPECT_FLOAT_EQ(kHeight - kImageHeight - 1.0f, drawing.rect.top);
        EXPECT_FLOAT_EQ(kHeight - 1.0f, drawing.rect.bottom);
        // The camera is neither moved nor turned, so the x in its frame equals the car's world x.
        EXPECT_FLOAT_EQ(c.x, m_Hook.lastX) << "the HUD hears the car's place in the camera's frame";
    }
}

TEST_F(CarMarkerTest, AHeldIndicatorKeepsItsFirstRectangleUntilTheHUDLetsGo)
{
    // The hold must be answered before the first draw, because that draw is the one whose
    // rectangle is kept.
    m_Hook.answerHold = true;
    m_Hook.answerAlpha = 0.5f;
    PlaceCar(0.0f, 0.0f, 10.0f);
    Draw();
    ASSERT_TRUE(m_Marker->IsBehindHeld());
    // Taken as a copy, so that the later draws cannot change what they are compared with.
    const CarMarker::Rect first = m_Marker->GetLastDrawing().rect;
    // The car moves to the side and then ahead of the camera: still held.
    for (const Vector3& place : {Vector3(60.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, -20.0f)}) {
        PlaceCar(place.getX(), place.getY(), place.getZ());
        Draw();
        const CarMarker::Drawing& drawing = m_Marker->GetLastDrawing();
        EXPECT_TRUE(drawing.behind);
        EXPECT_FALSE(m_Marker->IsFrontDrawn());
        EXPECT_FLOAT_EQ(first.left, drawing.rect.left);
        EXPECT_FLOAT_EQ(first.top, drawing.rect.top);
        EXPECT_FLOAT_EQ(first.right, drawing.rect.right);
        EXPECT_FLOAT_EQ(first.bottom, drawing.rect.bottom);
        // Half opacity gives 0.5 * 255 = 127.5, cut to 127. The hook is still asked while the
        // indicator is held; otherwise it could never release it.
        EXPECT_EQ(127, Alpha(drawing.colour)) << "held, it wears the HUD's opacity";
    }
    // Let go: drawn held once more, then the car ahead is marked above it.
    m_Hook.answerHold = false;
    // The release arrives in the course of this draw, after the choice to draw the held indicator,
    // so it shows from the next draw on.
    Draw();
    EXPECT_TRUE(m_Marker->GetLastDrawing().behind);
    EXPECT_FALSE(m_Marker->IsBehindHeld());
    Draw();
    EXPECT_TRUE(m_Marker->IsFrontDrawn());
}

TEST_F(CarMarkerTest, RankingIndexSelectsTheNumberAboveTheMarker)
{
    PlaceCar(0.0f, 0.0f, -4.0f);  // scale 0.8: the marker 6.4 x 12.8
    const struct {
        int index;
        int number;
    } cases[] = {{-1, -1}, {0, 0}, {3, 3}, {4, -1}, {1000, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        m_Marker->SetRankingIndex(c.index);
        Draw();
        const CarMarker::Drawing& drawing = m_Marker->GetLastDrawing();
        ASSERT_TRUE(drawing.marker);
        EXPECT_EQ(c.number, drawing.number);
        // Without a number there is no rectangle to compare.
        if (c.number < 0)
            continue;
        // The marker's own size, directly above it with a gap of 4 x scale.
        EXPECT_FLOAT_EQ(drawing.rect.left, drawing.numberRect.left);
        EXPECT_FLOAT_EQ(drawing.rect.right, drawing.numberRect.right);
        // Layer y grows downwards, so "above" means a smaller y. The gap is 0.8 * 4 = 3.2 pixels
        // between the number's bottom and the marker's top.
        EXPECT_NEAR(drawing.rect.top - 0.8f * 4.0f, drawing.numberRect.bottom, 1e-4f);
        EXPECT_NEAR(drawing.rect.bottom - drawing.rect.top, drawing.numberRect.bottom - drawing.numberRect.top, 1e-4f);
    }
}

TEST_F(CarMarkerTest, TheHorizonTiltTurnsTheMarkerOnlyWithTheOptionOn)
{
    PlaceCar(0.0f, 0.0f, -4.0f);
    m_CameraTilt = 0.25f;
    const struct {
        bool option;
        // The marker turns against the camera's tilt, so a tilt of 0.25 gives an angle of -0.25,
        // while GetHorizonTiltRadians returns the tilt with its own sign. With the option off both
        // are 0.
        float angle;
    } cases[] = {{false, 0.0f}, {true, -0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        m_TiltOption = c.option;
        Draw();
        EXPECT_FLOAT_EQ(c.angle, m_Marker->GetLastDrawing().angle);
        EXPECT_FLOAT_EQ(-c.angle, m_Marker->GetHorizonTiltRadians());
    }
}

TEST_F(CarMarkerTest, GatesDrawNothingAndChangeNothing)
{
    PlaceCar(0.0f, 0.0f, -4.0f);
    Draw();
    ASSERT_TRUE(m_Marker->IsFrontDrawn());
    // This is 0.8, the upper clamp at 4 m. At the 10 m used below the projected scale would be 96
    // / 10 / 16 = 0.6, so a scale worked out afresh would show up.
    const float scale = m_Marker->GetScale();
    const auto parent = ActorWithTransform(L"parent");
    const cs::component_ptr<cs::Component> health(new car::HealthComponent());
    m_Car->AddComponent(health);
    const auto carHealth = cs::component_ptr_cast<car::HealthComponent>(health);
    carHealth->SetHealth(10.0f);
    // Each case but the first closes a single gate, so a missing drawing can be put down to that
    // gate alone.
    const struct {
        const char* name;
        bool inRace;
        bool enabled;
        bool parentEnabled;
        float health;
        bool markers;
        bool drawn;
    } cases[] = {
        {"all pass", true, true, true, 10.0f, true, true},
        {"outside the in-race state", false, true, true, 10.0f, true, false},
        {"car disabled", true, false, true, 10.0f, true, false},
        {"parent disabled", true, true, false, 10.0f, true, false},
        {"no health left", true, true, true, 0.0f, true, false},
        {"markers off in the debug options", true, true, true, 10.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Marker = Make(m_Pack);
        // All gates are open and the car is 4 m ahead here, so the front flag is set before the
        // case's own settings apply.
        Draw();  // a front drawing to keep
        m_InRace = c.inRace;
        m_Car->SetEnabled(c.enabled);
        parent->SetEnabled(c.parentEnabled);
        carHealth->SetHealth(c.health);
        debug::DebugOptions::GetInstance()->ShowCarMarkers = c.markers;
        // The car joins the parent in the first case and stays there. The parent has not been
        // moved, so the car's local position is still its world position.
        if (!m_Car->GetParent())
            parent->AddChild(m_Car);
        PlaceCar(0.0f, 0.0f, 10.0f);  // behind now: a drawing would clear the front flag
        Draw();
        EXPECT_EQ(c.drawn, m_Marker->GetLastDrawing().behind);
        // With the gates open the car behind replaces the front drawing and clears the flag. With
        // one closed the flag from the first draw survives.
        EXPECT_EQ(!c.drawn, m_Marker->IsFrontDrawn()) << "a failed gate keeps the last drawing's state";
        EXPECT_FLOAT_EQ(scale, m_Marker->GetScale());
        // The next case's first draw needs every gate open and the car in front again. The debug
        // options are a shared instance, so a value left off would carry over into other tests.
        // The loop uses no fatal checks, so a failed case still gets here.
        m_InRace = true;
        m_Car->SetEnabled(true);
        parent->SetEnabled(true);
        carHealth->SetHealth(10.0f);
        debug::DebugOptions::GetInstance()->ShowCarMarkers = true;
        PlaceCar(0.0f, 0.0f, -4.0f);
    }
}

TEST_F(CarMarkerTest, AMissingImageIsLoggedAndAWhitePointStandsIn)
{
    const boost::shared_ptr<qx::TexturePack> empty = support::TexturePackBuilder().Solid("other", 4, 4, 0xFFFFFFFF).Build();
    std::unique_ptr<CarMarker> marker;
    // The images are looked up while the marker is being built, so the capture need not cover a
    // draw.
    const std::string logged = qx::testsupport::CapturedStderr([&] { marker = Make(empty); });
    EXPECT_NE(std::string::npos, logged.find("hud_car_marker_behind.tif")) << logged;
    EXPECT_NE(std::string::npos, logged.find("hud_car_marker_number4.tif")) << logged;
    // In front: sized by a 1 x 1 image, so the largest scale, a point.
    PlaceCar(0.0f, 0.0f, -4.0f);
    marker->SetRankingIndex(0);
    Draw(*marker);
    EXPECT_TRUE(marker->IsFrontDrawn()) << "the bars over the marker still find it";
    // A one-pixel image gives a projected scale of 96 / 4 / 1 = 24, which is cut to 0.8, so the
    // rectangle is 0.8 x 0.8.
    EXPECT_FLOAT_EQ(0.8f, marker->GetScale());
    const CarMarker::Drawing& front = marker->GetLastDrawing();
    EXPECT_NEAR(0.8f, front.rect.right - front.rect.left, 1e-4f);
    EXPECT_NEAR(0.8f, front.rect.bottom - front.rect.top, 1e-4f);
    EXPECT_EQ(0, front.number);
    // Behind: a one-pixel indicator on the bottom edge.
    PlaceCar(0.0f, 0.0f, 10.0f);
    Draw(*marker);
    const CarMarker::Drawing& behind = marker->GetLastDrawing();
    ASSERT_TRUE(behind.behind);
    // The bottom edge is at 191 as for the real image, and a height of 1 puts the top at 190.
    EXPECT_FLOAT_EQ(kHeight - 2.0f, behind.rect.top);
    EXPECT_FLOAT_EQ(1.0f, behind.rect.right - behind.rect.left);
    // The point (125, 184) lies inside the 124 to 132 by 175 to 191 area that the real image would
    // cover, so black there rules that size out.
    EXPECT_EQ(0x000000FFu, m_Target->PixelAt(kWidth / 2 - 3, kHeight - 8)) << "nothing of the real size";
}

TEST_F(CarMarkerTest, PixelsOfTheMarkerItsNumberAndTheIndicator)
{
    // 4 m ahead: the base point 29 pixels above the centre, scale 0.8.
    PlaceCar(0.0f, 0.0f, -4.0f);
    m_Marker->SetRankingIndex(2);
    Draw();
    const CarMarker::Drawing& front = m_Marker->GetLastDrawing();
    ASSERT_TRUE(front.marker);
    // Sampled at the centres, well away from edges that fall between pixels. The number sits
    // directly above the marker, so one x serves both.
    const int mx = static_cast<int>((front.rect.left + front.rect.right) * 0.5f);
    const int my = static_cast<int>((front.rect.top + front.rect.bottom) * 0.5f);
    const int ny = static_cast<int>((front.numberRect.top + front.numberRect.bottom) * 0.5f);
    EXPECT_EQ(0xFFFFFFFFu, m_Target->PixelAt(mx, my)) << std::hex << m_Target->PixelAt(mx, my);
    EXPECT_EQ(0x00FF00FFu, m_Target->PixelAt(mx, ny)) << std::hex << m_Target->PixelAt(mx, ny);
    // The marker is 6.4 pixels wide, so 10 pixels from its centre is clearly outside it.
    EXPECT_EQ(0x000000FFu, m_Target->PixelAt(mx + 10, my)) << "nothing beside it";

    // 100 m ahead: faded to alpha 70 over black.
    PlaceCar(0.0f, 0.0f, -100.0f);
    Draw();
    const CarMarker::Drawing& far = m_Marker->GetLastDrawing();
    // At the smallest scale the marker is only 3.2 x 6.4 pixels, so the sample point is set just
    // inside its lower left corner.
    const uint32_t faded = m_Target->PixelAt(static_cast<int>(far.rect.left + 1.0f), static_cast<int>(far.rect.bottom - 2.0f));
    // The top byte of a pixel is red. White at alpha 70 over black leaves 255 * 70 / 255 = 70
    // there, and the tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(70.0, static_cast<double>(faded >> 24), 1.0) << std::hex << faded;

    // Directly behind: on the bottom edge at the centre.
    PlaceCar(0.0f, 0.0f, 10.0f);
    m_Marker->SetRankingIndex(-1);
    Draw();
    // The indicator covers x from 124 to 132, so 128 falls inside it and 118 falls outside.
    EXPECT_EQ(0xFFFFFFFFu, m_Target->PixelAt(kWidth / 2, kHeight - 8));
    EXPECT_EQ(0x000000FFu, m_Target->PixelAt(kWidth / 2 - 10, kHeight - 8));
}

}  // namespace
}  // namespace carmarkers
}  // namespace zarn
