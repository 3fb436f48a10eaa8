// The cutscene player on cutscene files built by CutsceneFileBuilder: a
// camera node sliding along +x (x = clip time / 100), its target 10 ahead of
// it down -z, and two car locators, "car_a" sliding down -z (z = -time /
// 100) and "car_b" standing turned a quarter about y. Cars, the race and its
// track are small recording doubles.

#include "zarn/rendering/CutscenePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "CutsceneFileBuilder.h"
#include "general/animation/AnimData3D.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/VectormathNear.h"
#include "zarn/cameras/Anim3dCameraController.h"
#include "zarn/rendering/CutsceneCar.h"
#include "zarn/rendering/CutsceneRace.h"

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;
using qx::testsupport::CapturedStderr;
using qx::testsupport::ExpectNear;
using zarn::rendering::CutsceneCar;
using zarn::rendering::CutscenePlayer;
using zarn::rendering::CutsceneRace;
using zarn::rendering::CutsceneTrack;
using namespace cutscenetest;

constexpr float kPi = 3.14159265f;
// A quaternion holds the sine and cosine of half the angle, hence a quarter of pi for a quarter
// turn. It carries -z to -x and x to -z, which the expected values below rely on.
const Quat kQuarterTurnY(0.0f, std::sin(kPi / 4.0f), 0.0f, std::cos(kPi / 4.0f));

// A car as the race's driver would be: it keeps what the cutscene gives it.
class RecordingCar : public CutsceneCar {
public:
    void SetAutoOrientationReset(bool enabled) override { autoReset = enabled; }
    // The position is read back from the last placement, so a car that was never placed stands at
    // (0, 0, 0) and its first move is measured from there.
    Vector3 GetCarPosition() const override { return transform.getTranslation(); }
    void SetCarTransform(const Matrix4& t) override
    {
        transform = t;
        // Placements and velocities are counted apart, because a zero step must place the car
        // without giving it a velocity.
        ++placements;
    }
    void SetCarVelocity(const Vector3& v) override
    {
        velocity = v;
        ++velocities;
    }
    float GetChassisRestHeight() const override { return 0.5f; }
    bool GetTrackFrame(Vector3& t, Vector3& n) const override
    {
        // The frame is written even when the car reports that it is off the track; a caller has to
        // go by the result, not by the values.
        t = tangent;
        n = normal;
        return onTrack;
    }
    bool GetLaunchTransform(Matrix4& world) const override
    {
        world = transform;
        return hasBody;
    }
    void SetBodyVelocities(const Vector3& linear, const Vector3& angular) override
    {
        launchLinear = linear;
        launchAngular = angular;
        ++launches;
    }

    // Starts enabled, so a false seen by a test can only have come from the player taking the car
    // over, and a later true from its release.
    bool autoReset = true;
    Matrix4 transform = Matrix4::identity();
    int placements = 0;
    Vector3 velocity{0.0f};
    int velocities = 0;
    bool onTrack = false;
    Vector3 tangent{0.0f, 0.0f, -1.0f};
    // The normal points sideways across the road. The up axis the tests expect is normal x
    // tangent: (1, 0, 0) x (0, 0, -1) = (0, 1, 0).
    Vector3 normal{1.0f, 0.0f, 0.0f};
    bool hasBody = true;
    Vector3 launchLinear{0.0f};
    // Starts at one rather than zero, so that a launch expected to set no spin is seen to have
    // written the value.
    Vector3 launchAngular{1.0f};
    int launches = 0;
};

// A road at one height over x in [-1000, 1000], nothing beyond.
class FlatTrack : public CutsceneTrack {
public:
    explicit FlatTrack(float h) : height(h) {}
    bool GetHeight(const Vector3& position, float& h) const override
    {
        // Exactly 1000 still counts as on the road. Beyond it h is left untouched, so the caller
        // must keep its own height.
        if (std::fabs(position.getX()) > 1000.0f)
            return false;
        h = height;
        return true;
    }
    float height;
};

// Stands in for the race: it hands out whatever track a test has put in, null until then, and
// keeps the length in seconds of each flash asked of it, in order.
class RecordingRace : public CutsceneRace {
public:
    boost::shared_ptr<const CutsceneTrack> GetTrack() const override { return track; }
    void PlayWhiteFlash(float seconds) override { flashes.push_back(seconds); }

    boost::shared_ptr<const CutsceneTrack> track;
    std::vector<float> flashes;
};

std::vector<CutsceneClip> Clips()
{
    // Cue frames are 40 ms each: the first window spans 1000 to 3000 ms and the second 3200 to
    // 3600 ms, while the triggers lie at 2000 and 2400 ms. Tests pick their times around these, so
    // moving a cue here changes several of them.
    CutsceneClip intro("intro", 0, 100);  // 0 to 4000 ms, once
    intro.windows.push_back({"fov:40:60", 25, 75});
    intro.windows.push_back({"fov:35", 80, 90});
    intro.triggers.push_back({"flash:250", 50});
    intro.triggers.push_back({"flash", 60});
    CutsceneClip hold("hold", 0, 100);
    hold.windows.push_back({"snap", 10, 30});  // 400 to 1200 ms
    // Frames 0 to 50 make a clip of 2000 ms, half the length of the scene's keys.
    CutsceneClip loop("loop", 0, 50);
    loop.loop = true;
    return {intro, hold, loop};
}

class CutscenePlayerTest : public ::testing::Test {
protected:
    CutscenePlayerTest() : m_Files(L"/t")
    {
        // The cache is reached through a static call and so is shared between tests. It is emptied
        // before and after each one, so that no test finds data loaded from the file system of
        // another.
        AnimData3D::ClearCache();
        CutsceneSceneBuilder scene;
        // Everything that slides covers 40 units in 4000 ms, which is 1 unit per step of 100 ms,
        // or a speed of 10 units a second.
        scene.Node("camera", {{0, {0, 0, 0}}, {4000, {40, 0, 0}}})
            .Node("target", {{0, {0, 0, -10}}, {4000, {40, 0, -10}}})
            .Node("car_a", {{0, {0, 0, 0}}, {4000, {0, 0, -40}}})
            .Node("car_b", {{0, {5, 0, 0}}, {4000, {5, 0, 0}}},
                  {{0, {0, kQuarterTurnY.getY(), 0, kQuarterTurnY.getW()}},
                   {4000, {0, kQuarterTurnY.getY(), 0, kQuarterTurnY.getW()}}});
        // Files are added relative to the mount point "/t", so the player opens this one as
        // "/t/cut.m3g".
        m_Files.Files().AddFile(L"/cut.m3g", scene.Build());
        m_Files.Files().AddFile(L"/cut.bin", ClipTableFile(Clips()));
        m_Race = boost::make_shared<RecordingRace>();
    }
    ~CutscenePlayerTest() override { AnimData3D::ClearCache(); }

    boost::shared_ptr<CutscenePlayer> Load(const qx::String& lookAt = L"target", const qx::String& lookFrom = L"camera")
    {
        boost::shared_ptr<CutscenePlayer> player =
            CutscenePlayer::CreateCutscenePlayer(L"/t/cut.m3g", L"/t/cut.bin", lookAt, lookFrom);
        // An ASSERT cannot be used in a function that returns a value, so a failure is only noted
        // here and callers assert on the result before using it.
        EXPECT_TRUE(player);
        return player;
    }

    // Steps of 100 ms up to the clip time.
    static void RunTo(CutscenePlayer& player, int milliseconds)
    {
        // Time only moves forward, so several calls in one test need ascending times; a time
        // already reached does nothing. A target that is not a multiple of 100 would be overshot,
        // and the end of the clip also stops the loop.
        while (player.GetAnimPlayer()->IsAnimating() && player.GetAnimPlayer()->GetAnimTime() < milliseconds)
            player.Update(qx::Timestep(100));
    }

    // Steps of 100 ms until a clip that does not loop has ended.
    static void RunToEnd(CutscenePlayer& player)
    {
        // The bound of 1000 steps, 100 seconds of clip time, keeps a clip that fails to end from
        // hanging the test; the check below then reports it.
        for (int i = 0; i < 1000 && player.GetAnimPlayer()->IsAnimating(); ++i)
            player.Update(qx::Timestep(100));
        EXPECT_FALSE(player.GetAnimPlayer()->IsAnimating());
    }

    static const zarn::cameras::Anim3dCameraController& Camera(const CutscenePlayer& player)
    {
        return *player.GetCameraController();
    }

    qx::testsupport::MountedMemoryFileSystem m_Files;
    boost::shared_ptr<RecordingRace> m_Race;
};

// The origin turns the cutscene a quarter about y and moves it to
// (100, 0, 5): the camera at clip x lands at (100, 0, 5 - x), looking along
// the origin's turn of -z, that is -x.
TEST_F(CutscenePlayerTest, CameraFollowsTheLookFromNodeTowardsTheLookAtNodeCarriedByTheOrigin)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->SetOrigin(Vector3(100.0f, 0.0f, 5.0f), kQuarterTurnY);
    player->StartCutscene(L"intro");
    for (int at : {500, 1200, 3900}) {
        SCOPED_TRACE(at);
        RunTo(*player, at);
        const float x = static_cast<float>(at) / 100.0f;
        // The camera at (x, 0, 0) turned a quarter about y is (0, 0, -x). At 500 ms x is 5, so
        // with the origin added the camera stands at (100, 0, 0).
        ExpectNear(Camera(*player).position, Vector3(100.0f, 0.0f, 5.0f - x), 1e-3f);
        // Forward and up are checked separately, since a wrong roll would leave the forward
        // direction unchanged.
        ExpectNear(Vectormath::Aos::rotate(Camera(*player).rotation, Vector3(0.0f, 0.0f, -1.0f)),
                   Vector3(-1.0f, 0.0f, 0.0f), 1e-4f);
        ExpectNear(Vectormath::Aos::rotate(Camera(*player).rotation, Vector3(0.0f, 1.0f, 0.0f)),
                   Vector3(0.0f, 1.0f, 0.0f), 1e-4f);
    }
}

TEST_F(CutscenePlayerTest, FovWindowsSetTheFieldOfViewAcrossTheirSpan)
{
    struct Case {
        int at;
        float fovy;
    };
    // "fov:40:60" over 1000-3000 ms, "fov:35" over 3200-3600 ms.
    const Case cases[] = {{500, 45.0f},  {1000, 40.0f}, {1500, 45.0f}, {2000, 50.0f}, {3000, 60.0f},
                          {3100, 60.0f}, {3200, 35.0f}, {3400, 35.0f}, {3600, 35.0f}};
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    // 45 is the angle before any window has been reached; the 500 ms case expects it to be
    // unchanged by playing alone.
    EXPECT_EQ(45.0f, Camera(*player).fovy);
    player->StartCutscene(L"intro");
    for (const Case& c : cases) {
        RunTo(*player, c.at);
        EXPECT_NEAR(c.fovy, Camera(*player).fovy, 1e-4f) << "at " << c.at << " ms";
    }
}

TEST_F(CutscenePlayerTest, SnapWindowHoldsItsStartFrameThenItsEndFrame)
{
    struct Case {
        int at;
        bool snapped;
        float cameraX;
    };
    // "snap" over 400-1200 ms; the camera shows the frame the scene holds.
    const Case cases[] = {{300, false, 3.0f},  {400, true, 4.0f},   {700, true, 4.0f}, {800, true, 12.0f},
                          {1100, true, 12.0f}, {1200, false, 12.0f}, {1300, false, 13.0f}};
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->StartCutscene(L"hold");
    for (const Case& c : cases) {
        RunTo(*player, c.at);
        EXPECT_EQ(c.snapped, player->IsSnapped()) << "at " << c.at << " ms";
        EXPECT_NEAR(c.cameraX, Camera(*player).position.getX(), 1e-3f) << "at " << c.at << " ms";
    }
}

TEST_F(CutscenePlayerTest, FlashTriggerFlashesTheRaceAndNeedsTheColon)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->SetRace(m_Race);
    player->StartCutscene(L"intro");
    // Stops one step short of the cue at 2000 ms, to show that nothing fires early.
    RunTo(*player, 1900);
    EXPECT_TRUE(m_Race->flashes.empty());
    RunTo(*player, 4000);
    ASSERT_EQ(1u, m_Race->flashes.size()) << "\"flash\" without a number is no cue";
    // The number in the cue is in milliseconds and the race takes seconds, so 250 arrives as 0.25.
    EXPECT_FLOAT_EQ(0.25f, m_Race->flashes[0]);
}

TEST_F(CutscenePlayerTest, FlashWithoutARaceOrAfterItHasGoneIsSkipped)
{
    const boost::shared_ptr<CutscenePlayer> menu = Load();
    ASSERT_TRUE(menu);
    menu->StartCutscene(L"intro");
    RunToEnd(*menu);

    const boost::shared_ptr<CutscenePlayer> race = Load();
    ASSERT_TRUE(race);
    race->SetRace(m_Race);
    race->StartCutscene(L"intro");
    // Drops the test's reference before the clip reaches its flash at 2000 ms, so the cue has no
    // race to go to. The player must not rely on the race outliving it.
    m_Race.reset();
    RunToEnd(*race);
}

TEST_F(CutscenePlayerTest, LoopingStartKeepsThePlayingClipAndPlainStartRestartsIt)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->StartLoopingCutscene(L"loop");
    RunTo(*player, 1000);
    player->StartLoopingCutscene(L"loop");
    // A looping start of the clip already playing is ignored, so time stays at 1000 ms; the plain
    // start below goes back to 0 for the same clip.
    EXPECT_EQ(1000, player->GetAnimPlayer()->GetAnimTime());
    player->StartCutscene(L"loop");
    EXPECT_EQ(0, player->GetAnimPlayer()->GetAnimTime());

    // "loop" is 2000 ms long and never ends.
    for (int i = 0; i < 50; ++i)
        player->Update(qx::Timestep(100));
    EXPECT_TRUE(player->GetAnimPlayer()->IsAnimating());
}

TEST_F(CutscenePlayerTest, SnapToEndLandsOnTheLastFrameAndTheNextUpdateEndsTheClip)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->SetRace(m_Race);
    const boost::shared_ptr<RecordingCar> car = boost::make_shared<RecordingCar>();
    player->AddAnimatingCar(car, L"car_a");

    player->SnapCutsceneToEnd(L"intro");
    // The snap stops at the last frame without finishing the clip, so it still counts as animating
    // with no time remaining. Releasing the cars is left to the update that follows.
    EXPECT_TRUE(player->GetAnimPlayer()->IsAnimating());
    EXPECT_EQ(4000, player->GetAnimPlayer()->GetAnimTime());
    EXPECT_EQ(0.0f, player->GetAnimationTimeRemaining());
    EXPECT_EQ(1u, m_Race->flashes.size()) << "the cues fire on the way";
    // The last window ended at 3600 ms, and its angle is kept up to the end of the clip.
    EXPECT_EQ(35.0f, Camera(*player).fovy);
    EXPECT_EQ(0, car->placements) << "cars move on the next update";

    // Any positive step would do here, since the clip has no time left to play.
    player->Update(qx::Timestep(16));
    EXPECT_FALSE(player->GetAnimPlayer()->IsAnimating());
    ExpectNear(Camera(*player).position, Vector3(40.0f, 0.0f, 0.0f), 1e-3f);
    ExpectNear(car->transform.getTranslation(), Vector3(0.0f, 0.0f, -40.0f), 1e-3f);
    EXPECT_TRUE(car->autoReset);
    EXPECT_TRUE(player->GetAnimatingCars().empty());

    // The origin is moved after the end, so a player that still placed its camera while idle would
    // show it 100 higher.
    player->SetOrigin(Matrix4::translation(Vector3(0.0f, 100.0f, 0.0f)));
    // Idle: nothing moves.
    player->Update(qx::Timestep(16));
    ExpectNear(Camera(*player).position, Vector3(40.0f, 0.0f, 0.0f), 1e-3f);
}

TEST_F(CutscenePlayerTest, TimeRemainingCountsDownWhilePlaying)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    EXPECT_EQ(0.0f, player->GetAnimationTimeRemaining());
    player->StartCutscene(L"intro");
    RunTo(*player, 2500);
    // The clip is 4000 ms long, so 2500 ms in leaves 1500 ms, given in seconds.
    EXPECT_FLOAT_EQ(1.5f, player->GetAnimationTimeRemaining());
}

// Off a track the car takes the locator's pose; on one it stands on the
// road (height 2 + chassis 0.5) with the road's slope and the locator's
// heading.
TEST_F(CutscenePlayerTest, CarsStandOnTheirLocatorsWithTheVelocityOfTheMove)
{
    struct Case {
        const char* name;
        const wchar_t* locator;
        bool onTrack;
        Vector3 tangent;
        Vector3 normal;
        Vector3 position;
        Vector3 x, y, z;
    };
    // At 1000 ms "car_a" is at z = -10. On the road the height is 2 + 0.5 and the up axis is
    // normal x tangent at unit length: uphill (2, 0, 0) x (0, 0.6, -0.8) = (0, 1.6, 1.2), which
    // becomes (0, 0.8, 0.6). The normal of length 2 shows that the inputs need not be unit
    // vectors. The z axis then points opposite to the tangent.
    const Case cases[] = {
        {"OffTrack", L"car_a", false, {0, 0, -1}, {1, 0, 0}, {0, 0, -10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"FlatRoad", L"car_a", true, {0, 0, -1}, {1, 0, 0}, {0, 2.5f, -10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"FlatRoadTurned", L"car_b", true, {0, 0, -1}, {1, 0, 0}, {5, 2.5f, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {"Uphill", L"car_a", true, {0, 0.6f, -0.8f}, {2, 0, 0}, {0, 2.5f, -10}, {1, 0, 0}, {0, 0.8f, 0.6f},
         {0, -0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<CutscenePlayer> player = Load();
        ASSERT_TRUE(player);
        // Set in all the cases, also off the track: there the car itself reports no track frame,
        // and the height of 2 must not be applied.
        m_Race->track = boost::make_shared<FlatTrack>(2.0f);
        player->SetRace(m_Race);
        const boost::shared_ptr<RecordingCar> car = boost::make_shared<RecordingCar>();
        car->onTrack = c.onTrack;
        car->tangent = c.tangent;
        car->normal = c.normal;
        player->AddAnimatingCar(car, c.locator);
        EXPECT_FALSE(car->autoReset) << "a placement must not right the car";
        player->StartCutscene(L"intro");
        RunTo(*player, 1000);
        ExpectNear(car->transform.getTranslation(), c.position, 1e-3f);
        ExpectNear(car->transform.getCol(0).getXYZ(), c.x, 1e-4f);
        ExpectNear(car->transform.getCol(1).getXYZ(), c.y, 1e-4f);
        ExpectNear(car->transform.getCol(2).getXYZ(), c.z, 1e-4f);
        // "car_a" moves 1 unit per 100 ms step and "car_b" stands still. The lift onto the road
        // happened on the first step, so by 1000 ms it no longer shows in the velocity.
        const float movingZ = std::wstring(c.locator) == L"car_a" ? -10.0f : 0.0f;
        ExpectNear(car->velocity, Vector3(0.0f, 0.0f, movingZ), 1e-2f);
    }
}

TEST_F(CutscenePlayerTest, CarsFollowTheOrigin)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->SetOrigin(Vector3(100.0f, 0.0f, 5.0f), kQuarterTurnY);
    const boost::shared_ptr<RecordingCar> car = boost::make_shared<RecordingCar>();
    player->AddAnimatingCar(car, L"car_a");
    player->StartCutscene(L"intro");
    RunTo(*player, 1000);
    // Locator (0, 0, -10) turned a quarter about y is (-10, 0, 0).
    ExpectNear(car->transform.getTranslation(), Vector3(90.0f, 0.0f, 5.0f), 1e-3f);
    // The velocity is turned along with the path: the locator's -z motion becomes -x.
    ExpectNear(car->velocity, Vector3(-10.0f, 0.0f, 0.0f), 1e-2f);
}

TEST_F(CutscenePlayerTest, AZeroStepPlacesTheCarAndKeepsItsVelocity)
{
    RecordingCar car;
    // The car starts at (0, 0, 0), so 1 unit in 0.1 s gives a speed of 10. The null track means
    // that the pose is taken as it is.
    CutscenePlayer::MoveCar(qx::Timestep(100), nullptr, car, Matrix4::translation(Vector3(0.0f, 0.0f, -1.0f)));
    ExpectNear(car.velocity, Vector3(0.0f, 0.0f, -10.0f));
    // Velocity is distance over time, which has no value for a step of zero; the car is still
    // placed and the earlier velocity stays.
    CutscenePlayer::MoveCar(qx::Timestep(0), nullptr, car, Matrix4::translation(Vector3(0.0f, 0.0f, -2.0f)));
    ExpectNear(car.transform.getTranslation(), Vector3(0.0f, 0.0f, -2.0f));
    ExpectNear(car.velocity, Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(1, car.velocities);

    // Inside a playing cutscene as well.
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    const boost::shared_ptr<RecordingCar> animated = boost::make_shared<RecordingCar>();
    player->AddAnimatingCar(animated, L"car_a");
    player->StartCutscene(L"intro");
    player->Update(qx::Timestep(100));
    player->Update(qx::Timestep(0));
    EXPECT_EQ(2, animated->placements);
    EXPECT_EQ(1, animated->velocities);
    ExpectNear(animated->velocity, Vector3(0.0f, 0.0f, -10.0f), 1e-2f);
}

TEST_F(CutscenePlayerTest, ClipEndReleasesTheCarsLaunchingThemWhenASpeedIsSet)
{
    struct Case {
        const char* name;
        bool speed;
        bool hasBody;
        int launches;
    };
    const Case cases[] = {{"WithSpeed", true, true, 1}, {"WithoutSpeed", false, true, 0}, {"NoBody", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<CutscenePlayer> player = Load();
        ASSERT_TRUE(player);
        const boost::shared_ptr<RecordingCar> car = boost::make_shared<RecordingCar>();
        car->hasBody = c.hasBody;
        player->AddAnimatingCar(car, L"car_b");
        const boost::shared_ptr<RecordingCar> moving = boost::make_shared<RecordingCar>();
        // Without a body this car cannot be launched even when a speed is set, so its last
        // velocity can be checked in each case.
        moving->hasBody = false;
        player->AddAnimatingCar(moving, L"car_a");
        if (c.speed)
            player->SetAnimatingCarsSpeed(30.0f);
        player->StartCutscene(L"intro");
        // Stops 100 ms before the end, with the cars still held, so that the 200 ms step below
        // runs past it.
        RunTo(*player, 3900);
        EXPECT_FALSE(car->autoReset);
        player->Update(qx::Timestep(200));
        EXPECT_FALSE(player->GetAnimPlayer()->IsAnimating());
        EXPECT_TRUE(car->autoReset);
        EXPECT_TRUE(moving->autoReset);
        EXPECT_TRUE(player->GetAnimatingCars().empty());
        EXPECT_EQ(c.launches, car->launches);
        if (c.launches) {
            // "car_b" faces -x, turned a quarter about y.
            ExpectNear(car->launchLinear, Vector3(-30.0f, 0.0f, 0.0f), 1e-3f);
            ExpectNear(car->launchAngular, Vector3(0.0f));
        }
        // The last step's velocity stays: 1 m over the 200 ms step that
        // ran into the clip's end.
        ExpectNear(moving->velocity, Vector3(0.0f, 0.0f, -5.0f), 1e-2f);
        EXPECT_EQ(0, moving->launches);

        // The speed went with the cars: a second release launches nothing.
        player->AddAnimatingCar(car, L"car_b");
        // Calls the end of the clip directly, without playing it again. The car could be launched
        // in the first case, so an unchanged count shows that the speed has been cleared.
        player->OnFinished();
        EXPECT_EQ(c.launches, car->launches);
    }
}

TEST_F(CutscenePlayerTest, CarsThatLeftTheRaceAreSkipped)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    boost::shared_ptr<RecordingCar> gone = boost::make_shared<RecordingCar>();
    const boost::shared_ptr<RecordingCar> kept = boost::make_shared<RecordingCar>();
    player->AddAnimatingCar(gone, L"car_a");
    player->AddAnimatingCar(kept, L"car_b");
    player->SetAnimatingCarsSpeed(10.0f);
    // The car that goes away was added first, so the release has to pass over its entry to reach
    // the one behind it.
    gone.reset();
    player->StartCutscene(L"intro");
    RunToEnd(*player);
    EXPECT_EQ(1, kept->launches);
    EXPECT_TRUE(kept->autoReset);
}

TEST_F(CutscenePlayerTest, MissingNodesAreLoggedAndSkipped)
{
    boost::shared_ptr<CutscenePlayer> player;
    const std::string cameraLog = CapturedStderr([&] { player = Load(L"target", L"no_camera"); });
    EXPECT_NE(std::string::npos, cameraLog.find("no_camera")) << cameraLog;
    ASSERT_TRUE(player);

    const boost::shared_ptr<RecordingCar> car = boost::make_shared<RecordingCar>();
    const std::string carLog = CapturedStderr([&] { player->AddAnimatingCar(car, L"no_locator"); });
    EXPECT_NE(std::string::npos, carLog.find("no_locator")) << carLog;
    // A car without a locator stays in the list with a null one: it is never placed, but it is
    // still released at the end of the clip, as the reset flag shows below.
    ASSERT_EQ(1u, player->GetAnimatingCars().size());
    EXPECT_FALSE(player->GetAnimatingCars()[0].locator);

    player->StartCutscene(L"intro");
    RunTo(*player, 2000);
    EXPECT_EQ(0, car->placements);
    // The tolerance is zero because the camera must not have been written at all, not merely have
    // stayed near its start.
    ExpectNear(Camera(*player).position, Vector3(0.0f), 0.0f);
    EXPECT_NEAR(50.0f, Camera(*player).fovy, 1e-4f) << "the cues still play";
    RunToEnd(*player);
    EXPECT_TRUE(car->autoReset);

    const std::string nullLog = CapturedStderr([&] { player->AddAnimatingCar(nullptr, L"car_a"); });
    EXPECT_FALSE(nullLog.empty());
    EXPECT_TRUE(player->GetAnimatingCars().empty());
}

TEST_F(CutscenePlayerTest, MissingClipOrFilesAreRefusedWithALogLine)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    const std::string log = CapturedStderr([&] { player->StartCutscene(L"outro"); });
    EXPECT_NE(std::string::npos, log.find("outro")) << log;
    EXPECT_FALSE(player->GetAnimPlayer()->IsAnimating());
    // An update with no clip started must do nothing and leave the remaining time at zero.
    player->Update(qx::Timestep(100));
    EXPECT_EQ(0.0f, player->GetAnimationTimeRemaining());

    // A missing clip leaves the playing one alone.
    player->StartLoopingCutscene(L"loop");
    RunTo(*player, 300);
    // The log is captured just to keep the test's output quiet; what counts is that clip and time
    // are as they were.
    CapturedStderr([&] { player->SnapCutsceneToEnd(L"outro"); });
    EXPECT_EQ(qx::String(L"loop"), player->GetAnimPlayer()->currentAnimId);
    EXPECT_EQ(300, player->GetAnimPlayer()->GetAnimTime());

    boost::shared_ptr<CutscenePlayer> none;
    const std::string fileLog = CapturedStderr(
        [&] { none = CutscenePlayer::CreateCutscenePlayer(L"/t/none.m3g", L"/t/cut.bin", L"target", L"camera"); });
    // The two files are treated differently: without the scene there is no player at all, while
    // without the clip table there is one that finds no clip to start.
    EXPECT_FALSE(none);
    EXPECT_NE(std::string::npos, fileLog.find("none.m3g")) << fileLog;

    // A clip table that cannot be read plays nothing.
    boost::shared_ptr<CutscenePlayer> bare;
    CapturedStderr(
        [&] { bare = CutscenePlayer::CreateCutscenePlayer(L"/t/cut.m3g", L"/t/none.bin", L"target", L"camera"); });
    ASSERT_TRUE(bare);
    CapturedStderr([&] { bare->StartCutscene(L"intro"); });
    EXPECT_FALSE(bare->GetAnimPlayer()->IsAnimating());
}

TEST_F(CutscenePlayerTest, OriginStandsOnTheTrackOfTheRaceTheClipStartedIn)
{
    const boost::shared_ptr<CutscenePlayer> player = Load();
    ASSERT_TRUE(player);
    player->SetOrigin(Vector3(10.0f, 7.0f, 0.0f), Quat::identity());
    EXPECT_EQ(7.0f, player->GetOrigin().getTranslation().getY()) << "no track before a clip starts";

    m_Race->track = boost::make_shared<FlatTrack>(2.0f);
    player->SetRace(m_Race);
    player->StartLoopingCutscene(L"loop");
    // The origin's own height of 7 gives way to the road's height of 2, while x and z are kept.
    player->SetOrigin(Matrix4::translation(Vector3(10.0f, 7.0f, 0.0f)));
    ExpectNear(player->GetOrigin().getTranslation(), Vector3(10.0f, 2.0f, 0.0f));
    // x = 2000 lies beyond the 1000 the road covers, so no height is found and the given 7 stays.
    player->SetOrigin(Vector3(2000.0f, 7.0f, 0.0f), Quat::identity());
    // Off the track.
    ExpectNear(player->GetOrigin().getTranslation(), Vector3(2000.0f, 7.0f, 0.0f));

    const float nan = std::nanf("");
    const std::string log = CapturedStderr([&] {
        // One bad component is enough to refuse the whole origin, through either overload; the
        // check after it expects the last accepted one.
        player->SetOrigin(Vector3(nan, 0.0f, 0.0f), Quat::identity());
        player->SetOrigin(Matrix4::translation(Vector3(0.0f, nan, 0.0f)));
        player->SetAnimatingCarsSpeed(nan);
    });
    EXPECT_FALSE(log.empty());
    ExpectNear(player->GetOrigin().getTranslation(), Vector3(2000.0f, 7.0f, 0.0f));
}

TEST(CutscenePlayerFovTest, EndFovIsTheNumberAfterTheLastColon)
{
    struct Case {
        const wchar_t* name;
        float fov;
    };
    // Without a colon the whole name is read. Reading stops at the first character that is not
    // part of the number, so "70deg" gives 70, and text with no leading number gives 0. A number
    // too large is held at the greatest 32-bit integer, which as a float rounds to 2147483648 on
    // both sides of the comparison.
    const Case cases[] = {{L"fov:40:60", 60.0f}, {L"fov:35", 35.0f},       {L"fov:", 0.0f},
                          {L"fov:-5", -5.0f},    {L"fov:+7", 7.0f},       {L"12", 12.0f},
                          {L"fov:40:x9", 0.0f},  {L"fov:40:70deg", 70.0f}, {L"fov:99999999999999", 2147483647.0f}};
    for (const Case& c : cases) {
        const std::wstring name(c.name);
        EXPECT_EQ(c.fov, CutscenePlayer::GetEndFOV(name.c_str())) << std::string(name.begin(), name.end());
    }
}

}  // namespace
