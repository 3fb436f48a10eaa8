// The HUD drawn headless over a 1024 x 768 landscape screen from the small
// test layout: the pedal highlights, the speedometer, the event banner's
// wipe and background, the profile-action banner and combo, the warning's
// pulse and the outro that keeps only the banners. Pixels are read back
// from the GLES frames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "../FramePixels.h"
#include "../powerups/GadgetDoubles.h"
#include "HUDLayoutFixture.h"
#include "RaceFakes.h"
#include "RecordingHUDLayer.h"
#include "qx/Event.h"
#include "qx/GlyphBuffer.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/HeadlessLayerRun.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace layers {
namespace {

using hudtest::HUDFixture;
using zarntest::Channel;

using SpeedDriver = layerstest::StillDriver;
using DrawnRace = layerstest::HUDRace;

class HUDLayerDrawTest : public ::testing::Test {
protected:
    // The race holds the same driver object as the fixture, so a speed or gadget changed later in
    // a test is seen by a HUD that already exists.
    HUDLayerDrawTest() : m_Race(boost::make_shared<DrawnRace>(m_Calls)) { m_Race->local = m_Driver; }
    // The glyph buffer and the hide switch belong to the process and not to the fixture. Left as
    // they are, they would carry over into the next test, and a switch still on would blank its
    // HUD.
    void TearDown() override
    {
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
        debug::DebugOptions::SetHUDHidden(false);
    }

    // A HUD reset and faded in, ready to be drawn.
    boost::shared_ptr<RecordingHUDLayer> Make()
    {
        const auto hud = boost::make_shared<RecordingHUDLayer>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->Reset();
        // A full second brings the fade-in to 1. Pedals and messages have to be sent after this,
        // or they would lose that second as well.
        hud->OnUpdate(qx::Timestep(1000));
        return hud;
    }
    // The last of a few headless frames.
    qx::MemoryFrameSink::Frame Draw(const boost::shared_ptr<HUDLayer>& hud, int frames = 2)
    {
        // A new run for each call gives a new screen and a new list of frames, while the HUD keeps
        // its state from one call to the next.
        support::HeadlessLayerRun run;
        // The same size as the orientation in Make, so that the tests can use layout positions as
        // pixel positions.
        run.screenWidthPoints = 1024.0f;
        run.screenHeightPoints = 768.0f;
        run.Run(hud, "frames " + std::to_string(frames) + "\n");
        EXPECT_EQ(0, run.result) << run.log;
        const auto& drawn = run.sink.GetFrames();
        EXPECT_FALSE(drawn.empty());
        // A failed EXPECT does not end the test, so the empty list needs its own way out; back()
        // on it would be undefined.
        return drawn.empty() ? qx::MemoryFrameSink::Frame() : drawn.back();
    }
    // A pixel holds red in its top byte, then green, then blue. The three helpers differ only in
    // the shift.
    static int Red(const qx::MemoryFrameSink::Frame& f, int x, int y) { return Channel(f.PixelAt(x, y), 24); }
    static int Green(const qx::MemoryFrameSink::Frame& f, int x, int y) { return Channel(f.PixelAt(x, y), 16); }
    static int Blue(const qx::MemoryFrameSink::Frame& f, int x, int y) { return Channel(f.PixelAt(x, y), 8); }
    // Reads the text that the last Draw left in the shared layout, so it has to be called after
    // drawing.
    qx::String Text(const wchar_t* name) const
    {
        return m_Fixture.Layout()->GetEntityRef<qx::layout::MutableText>(name)->text;
    }

    HUDFixture m_Fixture;
    layerstest::Calls m_Calls;
    boost::shared_ptr<SpeedDriver> m_Driver = boost::make_shared<SpeedDriver>();
    boost::shared_ptr<DrawnRace> m_Race;
};

// The three highlights have colours and places of their own: red at 100, green at 500 and blue at
// 900 across. One frame can therefore show which of them are lit.
TEST_F(HUDLayerDrawTest, APressedPedalLightsItsHighlightAndAutomaticAccelerationHidesTheAccelerator)
{
    const struct {
        const char* name;
        bool automatic;
        bool brake, handBrake, accelerator;
    } cases[] = {
        {"brake", false, true, false, false},
        {"hand brake and accelerator", false, false, true, true},
        {"accelerator under automatic acceleration", true, false, false, true},
    };
    for (const auto& c : cases) {
        // Set before Make, so the HUD has the option from the start.
        m_Fixture.Options().m_AutoAccelerate.SetValue(c.automatic);
        const auto hud = Make();
        // Sent after Make, so that the highlight starts at 1 and loses only the time of the drawn
        // frames.
        if (c.brake)
            hud->OnEvent(qx::Event(1003));
        if (c.handBrake)
            hud->OnEvent(qx::Event(1005));
        if (c.accelerator)
            hud->OnEvent(qx::Event(1001));
        const qx::MemoryFrameSink::Frame frame = Draw(hud);
        ASSERT_EQ(1024, frame.width);
        // Nearly the full colour: a highlight loses a frame's worth only.
        EXPECT_EQ(c.brake, Red(frame, 100, 700) > 200) << c.name << std::hex << frame.PixelAt(100, 700);
        EXPECT_EQ(c.handBrake, Green(frame, 500, 700) > 200) << c.name << std::hex << frame.PixelAt(500, 700);
        // Under automatic acceleration the event still arrives, but nothing blue may appear.
        EXPECT_EQ(c.accelerator && !c.automatic, Blue(frame, 900, 700) > 200)
            << c.name << std::hex << frame.PixelAt(900, 700);
        // The spot between two pedals must stay dark; otherwise a fill across the whole screen
        // would pass the checks above.
        EXPECT_LT(Red(frame, 300, 700) + Green(frame, 300, 700) + Blue(frame, 300, 700), 30) << "between the pedals";
    }
}

// The digits are the size of the speed without its sign or fraction. 20 / 0.79 is about 25.32 m/s,
// which makes 91.1 km/h, shown as 91, or 56.6 mph, shown as 56 and not rounded up to 57.
TEST_F(HUDLayerDrawTest, TheSpeedometerShowsTheScaledSpeedInTheOptionsUnit)
{
    const struct {
        bool kph;
        float metresPerSecond;
        const wchar_t* digits;
        const wchar_t* units;
    } cases[] = {{true, -20.0f, L"91", L"UNIVERSAL_SPEEDOMETER_METRIC"},
                 {false, -20.0f, L"56", L"UNIVERSAL_SPEEDOMETER_IMPERIAL"},
                 {true, 0.0f, L"0", L"UNIVERSAL_SPEEDOMETER_METRIC"}};
    for (const auto& c : cases) {
        m_Fixture.Options().m_UseKPH.SetValue(c.kph);
        m_Driver->scaledSpeed = c.metresPerSecond / 0.79f;
        Draw(Make(), 1);
        EXPECT_EQ(qx::String(c.digits), Text(L"SPEED"));
        EXPECT_EQ(qx::String(c.units), Text(L"SPEED_UNITS"));
    }
    // Before the race shows its HUD (the intro) nothing of it is set.
    m_Race->drawHUD = false;
    Draw(Make(), 1);
    // The loop left "0" in the shared layout. The text is empty now because the reset cleared it
    // and the draw did not fill it again.
    EXPECT_EQ(qx::String(), Text(L"SPEED"));
}

TEST_F(HUDLayerDrawTest, TheEventBannerWipesInWithItsMessageAndCanHideItsBackground)
{
    // Without a font the text has no width: the banner is 2 x its left
    // margin (20) wide, centred: 492 to 532 at its full alpha.
    const auto hud = Make();
    hud->PostEventMessage(HUDMessageOptions(L"CHECKPOINT", 0));
    hud->OnUpdate(qx::Timestep(100));  // half faded in: 492 to 512
    const qx::MemoryFrameSink::Frame half = Draw(hud, 1);
    // The threshold is lower than the 400 used for the finished banner below, because this one is
    // only half faded in. The point at 520 lies inside the full banner, 492 to 532, but beyond the
    // 512 reached so far.
    EXPECT_GT(Red(half, 496, 230) + Green(half, 496, 230), 150) << std::hex << half.PixelAt(496, 230);
    EXPECT_LT(Red(half, 520, 230) + Green(half, 520, 230), 30) << "wiped off beyond the alpha's share";
    EXPECT_LT(Red(half, 496, 280), 30) << "below the banner";

    const auto hidden = Make();
    // The last argument turns the background off.
    hidden->PostEventMessage(HUDMessageOptions(L"CHECKPOINT", 0, true, 0.6f, 0, false));
    // 250 ms is longer than the fade-in, which was half done after 100 ms, so the banner has its
    // full width here.
    hidden->OnUpdate(qx::Timestep(250));
    // The first draw still has the background; a second run (a screen of
    // its own, nothing left of the first) shows the second draw.
    const qx::MemoryFrameSink::Frame first = Draw(hidden, 1);
    EXPECT_GT(Red(first, 500, 230) + Green(first, 500, 230), 400);
    const qx::MemoryFrameSink::Frame bare = Draw(hidden, 1);
    EXPECT_LT(Red(bare, 500, 230) + Green(bare, 500, 230), 30) << "no background from the second draw on";
}

// Follows one feat from its message to the emptied queue. The reveal is 0.5 after 100 ms, which
// puts the edge of the banner at 250, between the two points that are read: 150 is lit and 350 is
// dark.
TEST_F(HUDLayerDrawTest, TheProfileBannerWipesInAndTheComboShowsItsMultiplier)
{
    const auto scene = boost::make_shared<ZARNScene>();
    const auto actions = boost::make_shared<driveractions::DriverActionManager>(scene);
    // Starts the combo's time. Nothing in this test updates the manager, so the fraction is still
    // 1 after the HUD's update.
    actions->ResetComboTimer();
    // Two increases make the "x2" that is checked below.
    actions->IncreaseComboMultiplier();
    actions->IncreaseComboMultiplier();
    const auto hud = Make();
    hud->SetDriverActions(actions);
    hud->PostProfileActionMessage(L"UNIVERSAL_ACTION_DRIFT", 250);
    hud->OnUpdate(qx::Timestep(100));
    EXPECT_FLOAT_EQ(0.5f, hud->GetProfileActionReveal());
    EXPECT_FLOAT_EQ(1.0f, hud->GetComboFraction());
    const qx::MemoryFrameSink::Frame frame = Draw(hud, 1);
    // The banner's area is 100 to 400 across; about half of it is shown.
    EXPECT_GT(Red(frame, 150, 320) + Green(frame, 150, 320), 400) << std::hex << frame.PixelAt(150, 320);
    EXPECT_LT(Red(frame, 350, 320) + Green(frame, 350, 320), 30) << std::hex << frame.PixelAt(350, 320);
    // The number sits in the layout that the sublayout refers to and not in the HUD's own, hence
    // the extra step through referencedLayout.
    const boost::shared_ptr<qx::layout::SubLayout> banner = m_Fixture.Layout()->GetSubLayout(L"HUD_PA_NOTIFICATION_BG");
    EXPECT_EQ(qx::String(L"+250"),
              banner->referencedLayout()->GetEntityRef<qx::layout::MutableText>(L"TEXT_PA_NUMBERS")->text);
    const boost::shared_ptr<qx::layout::SubLayout> combo = m_Fixture.Layout()->GetSubLayout(L"HUD_PA_NOTIFICATION_COMBO");
    EXPECT_TRUE(combo->visible);
    EXPECT_EQ(qx::String(L"x2"), combo->referencedLayout()->GetEntityRef<qx::layout::MutableText>(L"TEXT_COMBO")->text);

    // The queue emptied: the next feat wipes in from nothing again.
    for (int k = 0; k < 6; ++k)
        hud->OnUpdate(qx::Timestep(300));
    EXPECT_TRUE(hud->GetProfileActionQueue().IsEmpty());
    EXPECT_FLOAT_EQ(0.0f, hud->GetProfileActionReveal());
}

// Three switches decide what is drawn. The outro keeps the event banner but drops the pedals, and
// the hide switch wins even while the race shows its HUD.
TEST_F(HUDLayerDrawTest, AnOutroThatKeepsMessagesDrawsOnlyTheBannersAndTheSwitchHidesAll)
{
    const struct {
        const char* name;
        bool drawHUD, outroMessages, hidden;
        bool banner, brake;
    } cases[] = {
        {"in race", true, false, false, true, true},
        {"outro with messages", false, true, false, true, false},
        {"hide-HUD switch", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        const auto hud = Make();
        // Changed only after Make, so that each HUD is reset and faded in under the normal race
        // state; the end of the loop puts that state back for the next one.
        m_Race->drawHUD = c.drawHUD;
        m_Race->outroMessages = c.outroMessages;
        debug::DebugOptions::SetHUDHidden(c.hidden);
        hud->PostEventMessage(HUDMessageOptions(L"OUTRO", 0));
        hud->OnUpdate(qx::Timestep(300));
        // Sent after the 300 ms update. The banner needs that time to fade in, but the highlight
        // would lose 0.3 of its strength to it.
        hud->OnEvent(qx::Event(1003));
        const qx::MemoryFrameSink::Frame frame = Draw(hud, 1);
        EXPECT_EQ(c.banner, Red(frame, 500, 230) > 200) << c.name << std::hex << frame.PixelAt(500, 230);
        EXPECT_EQ(c.brake, Red(frame, 100, 700) > 200) << c.name << std::hex << frame.PixelAt(100, 700);
        m_Race->drawHUD = true;
        m_Race->outroMessages = false;
    }
}

// The steps run on one HUD and in this order, since a sound depends on the state before it. The
// gauge is grey at 0.34 and coloured from 0.35.
TEST_F(HUDLayerDrawTest, TheNitroGaugeGreysBelowReadyThenSoundsReadyOnceAndFullOnce)
{
    const auto gadget = boost::make_shared<gadgettest::RecordingGadget>(powerups::Nitro);
    const auto gadgets = boost::make_shared<powerups::PowerUpManager>();
    gadgets->AddPowerUp(boost::make_shared<powerups::PowerUpState>(gadget, 1.0f, 10.0f, 10.0f));
    m_Driver->SetPowerUpManager(gadgets);
    const auto hud = Make();
    const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture.Layout();
    const struct {
        float level;
        uint32_t fillARGB;
        int32_t soundState;
        // The whole list of sounds so far and not those of one step, so a repeated sound would
        // make it too long.
        std::vector<qx::String> sounds;
    } steps[] = {
        {0.0f, 0xFFDCDCDCu, HUDLayer::kNitroSoundCharging, {}},
        {0.34f, 0xFFDCDCDCu, HUDLayer::kNitroSoundCharging, {}},
        {0.35f, 0xFFFF8000u, HUDLayer::kNitroSoundReady, {L"effects/powerups/nitro_ready"}},
        {0.9f, 0xFFFF8000u, HUDLayer::kNitroSoundReady, {L"effects/powerups/nitro_ready"}},
        {1.0f, 0xFFFF8000u, HUDLayer::kNitroSoundFull,
         {L"effects/powerups/nitro_ready", L"effects/powerups/nitro_full"}},
        {1.0f, 0xFFFF8000u, HUDLayer::kNitroSoundFull,
         {L"effects/powerups/nitro_ready", L"effects/powerups/nitro_full"}},
    };
    for (const auto& s : steps) {
        // The level is changed on the gadget itself, and the next draw has to pick it up.
        gadget->level = s.level;
        Draw(hud, 1);
        EXPECT_EQ(s.fillARGB, layout->GetColoredEntity(L"NITRO_FILL")->color.GetARGB()) << s.level;
        EXPECT_EQ(s.soundState, hud->GetNitroSoundState()) << s.level;
        EXPECT_EQ(s.sounds, hud->GetSounds()) << s.level;
        // The fill turns back by the missing share of a quarter turn: empty is -1.5708, a level of
        // 0.34 gives 0.66 of that, about -1.0367, and full is 0.
        EXPECT_NEAR((1.0f - s.level) * -1.5707964f, layout->GetEntity(L"NITRO_FILL")->rotation, 1e-6f);
    }
    // A driver without the gadget: level 0, grey, silent.
    m_Driver->SetPowerUpManager(boost::shared_ptr<powerups::PowerUpManager>());
    // A new HUD, so the list of sounds starts empty. The layout pointer stays valid, because both
    // HUDs share the layout.
    const auto none = Make();
    Draw(none, 1);
    EXPECT_EQ(0xFFDCDCDCu, layout->GetColoredEntity(L"NITRO_FILL")->color.GetARGB());
    EXPECT_TRUE(none->GetSounds().empty());
}

// The share of white is c = (sin(8 * delay) + 1) / 2. Red moves between 0xC0 and 255, green
// between 0 and 255. With c = 0.5 the colour is about 223 red and 127 green.
TEST_F(HUDLayerDrawTest, AShownWarningPulsesBetweenRedAndWhite)
{
    const auto hud = Make();
    hud->SetWarningMessageString(L"TURN AROUND");
    hud->SetWarningMessageVisible(true);
    hud->OnUpdate(qx::Timestep(100));
    Draw(hud, 1);
    const boost::shared_ptr<qx::layout::MutableText> warning =
        m_Fixture.Layout()->GetEntityRef<qx::layout::MutableText>(L"WRONG_WAY");
    EXPECT_TRUE(warning->visible);
    EXPECT_EQ(qx::String(L"TURN AROUND"), warning->text);
    unsigned char a = 0, r = 0, g = 0, b = 0;
    warning->GetColor().GetARGB(a, r, g, b);
    // The game thread may run an update or two after the frame it last
    // presented, so the colour is that of the delay now or a few frames
    // before: the pulse of one of them gives both channels.
    bool matched = false;
    // Tries the delay as it stands now and then up to three frames of 17 ms earlier. The delay
    // counts down, so an earlier frame had a larger one.
    for (int k = 0; k <= 3 && !matched; ++k) {
        const float delay = hud->GetWarningDelay() + static_cast<float>(k) * 0.017f;
        // A small window around each guess, because real frames are not exactly 17 ms long.
        for (float d = delay - 0.001f; d <= delay + 0.001f && !matched; d += 0.0005f) {
            const float c = std::min(1.0f, std::max(0.0f, (std::sin(8.0f * d) + 1.0f) * 0.5f));
            // Red and green must fit the same delay, each to within 1 for rounding. Either one
            // alone could match by chance.
            matched = std::abs(static_cast<int>(c * 255.0f + (1.0f - c) * 0xC0) - r) <= 1 &&
                      std::abs(static_cast<int>(c * 255.0f) - g) <= 1;
        }
    }
    EXPECT_TRUE(matched) << "r " << int(r) << " g " << int(g) << " delay " << hud->GetWarningDelay();
    // Only the colour pulses; the warning stays opaque.
    EXPECT_EQ(255, a);

    // Hidden again: the next HUD's draw hides the entity.
    const auto next = Make();
    next->SetWarningMessageString(L"TURN AROUND");
    next->SetWarningMessageVisible(true);
    // Switched on and off again before anything is drawn. The entity is the one that the first HUD
    // had made visible.
    next->SetWarningMessageVisible(false);
    Draw(next, 1);
    EXPECT_FALSE(warning->visible);
}

}  // namespace
}  // namespace layers
}  // namespace zarn
