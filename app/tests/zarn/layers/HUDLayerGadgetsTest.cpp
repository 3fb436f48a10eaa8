// The HUD's gadget buttons over the small test layout: where they sit, the
// looks while gadgets charge and are used, taps, the nitro gesture, the
// gadget texts, the jam effect and the minimap's jam, a layout that lacks a
// button's pieces, and a tap on the shared layout after its button went.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GadgetHUDRig.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "support/Captured.h"
#include "zarn/minimap/Minimap.h"
#include "zarn/powerups/PowerUpEvent.h"

namespace zarn {
namespace layers {
namespace {

using gadgethudtest::Charge;
using powerups::PowerUpID;

// The texts on the event banner, the one on screen and those waiting.
std::string Texts(const HUDLayer& hud)
{
    // An empty queue gives "", and so does one queued message without text, so a caller that must
    // tell the two apart has to check the queue's size as well.
    std::string all;
    for (const HUDMessage& message : hud.GetEventMessageQueue().GetMessages())
        all += (all.empty() ? "" : " ") + qx::StringToStdString(message.m_Text);
    return all;
}

// The rig supplies the HUD, the driver, the race and the event recorder. Googletest builds a new
// fixture object for each test, so gadgets given in one test do not reach the next.
class HUDLayerGadgetsTest : public ::testing::Test, public gadgethudtest::GadgetHUDRig {};

TEST_F(HUDLayerGadgetsTest, OneTwoOrThreeGadgetsSitOnTheirPlacesInTheSidesOrder)
{
    // The carried lists are out of button order on purpose: oil slick, jammer, overdrive and nitro
    // must come out as overdrive, jammer, oil slick. One button takes the middle place, PU_3, two
    // take PU_2 and PU_4, three take PU_1, PU_3 and PU_5. Nitro gets no button, nor does a gadget
    // of the other side.
    const struct {
        const char* name;
        bool cop;
        std::vector<PowerUpID> carried;
        std::vector<PowerUpID> buttons;
        std::vector<std::string> places;
    } cases[] = {
        {"a racer's jammer", false, {powerups::Jammer}, {powerups::Jammer}, {"PU_3"}},
        {"a cop's spike strip and EMP", true, {powerups::EMP, powerups::SpikeStrip},
         {powerups::SpikeStrip, powerups::EMP}, {"PU_2", "PU_4"}},
        {"a racer's three", false, {powerups::OilSlick, powerups::Jammer, powerups::Overdrive, powerups::Nitro},
         {powerups::Overdrive, powerups::Jammer, powerups::OilSlick}, {"PU_1", "PU_3", "PU_5"}},
        {"a cop's three", true, {powerups::EMP, powerups::Roadblock, powerups::SpikeStrip},
         {powerups::SpikeStrip, powerups::Roadblock, powerups::EMP}, {"PU_1", "PU_3", "PU_5"}},
        {"nitro alone", false, {powerups::Nitro}, {}, {}},
        {"a cop's gadgets on a racer", false, {powerups::EMP, powerups::SpikeStrip}, {}, {}},
    };
    for (const auto& c : cases) {
        // Each case starts with a new manager, so the gadgets of the case before do not add up.
        // The driver must have it before Make builds the buttons from what is carried.
        m_Gadgets = boost::make_shared<powerups::PowerUpManager>();
        m_Driver->SetPowerUpManager(m_Gadgets);
        for (const PowerUpID id : c.carried)
            Give(id);
        const auto hud = Make(c.cop);
        // Any number of resets rebuild the same buttons.
        hud->Reset();
        const auto& buttons = hud->GetPowerUpButtons();
        // This has to stop the test on a mismatch, because the loop below uses the button's index
        // on the expected lists too and would run past their end.
        ASSERT_EQ(c.buttons.size(), buttons.size()) << c.name;
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(c.buttons[i], buttons[i]->GetPowerUpID()) << c.name;
            EXPECT_EQ(qx::StringFromCString(c.places[i].c_str()), buttons[i]->GetSubLayout()->GetId()) << c.name;
            // The tap entity is found by the place's id with a prefix: the button on PU_3 takes
            // its taps on HLP_PU_3.
            EXPECT_EQ(qx::StringFromCString(("HLP_" + c.places[i]).c_str()), buttons[i]->GetTapEntity()->GetId());
            EXPECT_TRUE(buttons[i]->GetSubLayout()->visible) << c.name;
            EXPECT_EQ(c.cop, buttons[i]->IsCopSide());
            EXPECT_EQ(c.cop ? hudtest::kCopBlueARGB : hudtest::kRacerOrangeARGB, buttons[i]->GetSideColour().GetARGB());
        }
    }
}

TEST_F(HUDLayerGadgetsTest, TheFillRisesFromTheBottomAndTheLooksFollowTheGadgets)
{
    // The test drives the gadgets through these pointers and then lets the HUD update, since the
    // buttons take their fill and look over in OnUpdate.
    powerups::PowerUpState* overdrive = Give(powerups::Overdrive);
    powerups::PowerUpState* jammer = Give(powerups::Jammer);
    powerups::PowerUpState* oil = Give(powerups::OilSlick);
    powerups::PowerUpState* nitro = Give(powerups::Nitro);
    const auto hud = Make();
    const auto& buttons = hud->GetPowerUpButtons();
    // Four gadgets make three buttons, as nitro has none. Index 0 is the overdrive, 1 the jammer
    // and 2 the oil slick, which the checks below rely on.
    ASSERT_EQ(3u, buttons.size());

    Charge(*overdrive, 0.35f);
    hud->OnUpdate(qx::Timestep(16));
    // The top edge of the clip is 1 minus the charge: 1 - 0.35 = 0.65. The other three edges stay
    // at the full image, so the fill grows upwards only.
    EXPECT_NEAR(0.65f, buttons[0]->GetFill()->clipTop, 1e-5f) << "a 35 % charge shows its bottom 35 %";
    EXPECT_FLOAT_EQ(0.0f, buttons[0]->GetFill()->clipLeft);
    EXPECT_FLOAT_EQ(1.0f, buttons[0]->GetFill()->clipRight);
    EXPECT_FLOAT_EQ(1.0f, buttons[0]->GetFill()->clipBottom);
    EXPECT_FLOAT_EQ(1.0f, buttons[1]->GetFill()->clipTop) << "an empty one shows nothing";
    EXPECT_EQ(PowerUpButton::kLookCharging, buttons[0]->GetLook());

    // Nitro in use holds nothing back.
    Charge(*nitro, 1.0f);
    nitro->Activate();
    Charge(*overdrive, 1.0f);
    Charge(*jammer, 1.0f);
    Charge(*oil, 1.0f);
    // Nitro is already active at this update, so a rule that greys the buttons for just any gadget
    // in use would fail the ready looks below.
    hud->OnUpdate(qx::Timestep(16));
    for (const auto& button : buttons) {
        EXPECT_EQ(PowerUpButton::kLookReady, button->GetLook()) << button->GetPowerUpID();
        EXPECT_FLOAT_EQ(0.0f, button->GetFill()->clipTop);
        EXPECT_EQ(hudtest::kRacerOrangeARGB, button->GetFill()->color.GetARGB());
        EXPECT_TRUE(button->GetGlow()->visible);
    }

    // The overdrive in use greys the jammer and the oil slick, charged as
    // they are.
    ASSERT_TRUE(overdrive->Activate());
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_EQ(PowerUpButton::kLookInUse, buttons[0]->GetLook());
    // The loop starts at 1 because button 0 is the overdrive itself. The other two still hold a
    // full charge, so their grey comes from the overdrive's use and not from a lack of charge.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(PowerUpButton::kLookGrey, buttons[i]->GetLook()) << buttons[i]->GetPowerUpID();
        EXPECT_EQ(hudtest::kGrey2ARGB, buttons[i]->GetFill()->color.GetARGB());
        EXPECT_EQ(hudtest::kGrey1ARGB, buttons[i]->GetIcon()->color.GetARGB());
        EXPECT_FALSE(buttons[i]->GetGlow()->visible);
    }
    // In use the fill sinks as the cooldown runs: 0.25 s of 1 s.
    overdrive->Update(qx::Timestep(250));
    hud->OnUpdate(qx::Timestep(16));
    // 250 ms of a 1 s use moves the clip's top from 0 to 0.25. The tolerance of 0.001 is finer
    // than the HUD's own 16 ms step, so the test would fail if that step also ran the gadget's
    // time down and gave 0.266.
    EXPECT_NEAR(0.25f, buttons[0]->GetFill()->clipTop, 1e-3f);
}

TEST_F(HUDLayerGadgetsTest, AGadgetJustChargedBlinksItsIconForTwoSecondsWhileTheGlowPulses)
{
    powerups::PowerUpState* jammer = Give(powerups::Jammer);
    const auto hud = Make();
    const boost::shared_ptr<PowerUpButton> button = hud->GetPowerUpButtons().at(0);
    Charge(*jammer, 1.0f);
    // A step of no time lets the HUD notice the full charge without using up any of the flash, so
    // the time left is exactly 2 s and the clock below can start at 0.
    hud->OnUpdate(qx::Timestep(0));
    EXPECT_FLOAT_EQ(2.0f, button->GetFlashTimeLeft());
    // The steps add up to 0.05, 0.15, 0.25, 0.35, 2.05 and 2.55 s. The samples fit a blink that
    // swaps every 0.1 s, grey first. At 2.05 s such a blink would be grey again, so the white
    // there shows that the flash ended after its 2 s.
    const struct {
        int32_t stepMs;
        uint32_t icon;
    } steps[] = {{50, hudtest::kGrey1ARGB}, {100, 0xFFFFFFFFu}, {100, hudtest::kGrey1ARGB}, {100, 0xFFFFFFFFu},
                 {1700, 0xFFFFFFFFu}, {500, 0xFFFFFFFFu}};
    // This sums the same steps the HUD is given, in seconds, so that the glow's expected level can
    // be worked out for the moment of each check.
    float clock = 0.0f;
    for (const auto& s : steps) {
        hud->OnUpdate(qx::Timestep(s.stepMs));
        clock += static_cast<float>(s.stepMs) * 0.001f;
        EXPECT_EQ(s.icon, button->GetIcon()->color.GetARGB()) << "at " << clock;
        // The glow pulses with the HUD's clock, period 2 pi / 3 s.
        EXPECT_NEAR((std::sin(3.0f * clock) + 1.0f) * 0.5f, button->GetGlowLevel(), 1e-4f) << clock;
        EXPECT_TRUE(button->GetGlow()->visible);
    }
    // Used and charged again: a new flash.
    ASSERT_TRUE(jammer->Activate());
    hud->OnUpdate(qx::Timestep(16));
    // 1100 ms outlasts the jammer's time in use, so it is back to charging. The HUD is updated
    // after every change of the gadget, so it sees the use, the charging and the new full charge
    // one after the other.
    jammer->Update(qx::Timestep(1100));
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_EQ(PowerUpButton::kLookCharging, button->GetLook());
    Charge(*jammer, 1.0f);
    hud->OnUpdate(qx::Timestep(16));
    // The update that starts this flash has a step of 16 ms, so the tolerance accepts 2 s as well
    // as 1.984 s.
    EXPECT_NEAR(2.0f, button->GetFlashTimeLeft(), 0.02f);
}

TEST_F(HUDLayerGadgetsTest, ATapOnAReadyButtonStartsItsGadgetAndOtherTapsDoNothing)
{
    powerups::PowerUpState* overdrive = Give(powerups::Overdrive);
    Give(powerups::Jammer);
    const auto hud = Make();
    hud->OnUpdate(qx::Timestep(1000));
    const auto& buttons = hud->GetPowerUpButtons();
    ASSERT_EQ(2u, buttons.size());
    // Calling the handlers directly skips the layout's hit test, so the silence checked below
    // comes from the gadgets not being charged and not from a tap that missed.
    buttons[0]->GetTapEntity()->onTap();
    buttons[1]->GetTapEntity()->onTap();
    // Take returns what was heard since the last call and empties the record, so a later check
    // covers only the taps made after this one.
    EXPECT_EQ("", m_Heard.Take()) << "neither is ready";
    // No HUD update follows the charge, so the tap has to work although the button's look has not
    // been refreshed since the gadget became ready.
    Charge(*overdrive, 1.0f);
    // A tap through the layout: press and release on "HLP_PU_2" (600 + 80).
    hud->OnEvent(qx::PointerPressEvent(700, 480, 0));
    // The release ends on the point of the press, which makes the pair a tap. With two gadgets the
    // overdrive sits on PU_2, so this point belongs to it and not to the jammer.
    hud->OnEvent(qx::PointerReleaseEvent(700, 480, 0));
    EXPECT_EQ("1014", m_Heard.Take()) << "the overdrive started";
}

TEST_F(HUDLayerGadgetsTest, TheNitroGestureTogglesNitroOnlyInTheRaceOrTheTutorial)
{
    // Either flag is enough to let the gesture through. With both off nothing may be sent, which
    // keeps nitro from starting in the intro or the outro.
    const struct {
        const char* name;
        bool inRace;
        bool tutorial;
        const char* heard;
    } cases[] = {{"intro or outro", false, false, ""}, {"in race", true, false, "1013"}, {"tutorial", false, true, "1013"}};
    for (const auto& c : cases) {
        m_Race->inRace = c.inRace;
        m_Race->tutorial = c.tutorial;
        const auto hud = Make();
        hud->OnNitroTapped();
        EXPECT_EQ(c.heard, m_Heard.Take()) << c.name;
        // The swipe is the second way to the same toggle and has to obey the same rule as the
        // direct call.
        hud->OnEvent(ui::SwipeUpStartedEvent(1, 500.0f, 500.0f));
        const std::string swipe = m_Heard.Take();
        // The swipe may send other events too, so the test searches for 1013 instead of comparing
        // the whole text. Both sides are true where nitro must stay off and both are false where
        // it must toggle.
        EXPECT_EQ(std::string(c.heard).empty(), swipe.find("1013") == std::string::npos) << c.name << ": " << swipe;
    }
}

TEST_F(HUDLayerGadgetsTest, GadgetEventsPostTheirTextsAndGoOnToTheOtherListeners)
{
    using namespace powerups;
    // Handled and text are separate results: an evaded oil slick counts as handled but posts
    // nothing. The event's class matters as well as its id, since the plain event with id 1130 is
    // not handled. The flag in each event tells the player's own gadget from the opponent's and
    // picks the text.
    const struct {
        const char* name;
        boost::shared_ptr<qx::Event> event;
        bool handled;
        const char* text;
    } cases[] = {
        {"own overdrive", boost::make_shared<ActivatedPowerUpEvent>(Overdrive, true), true,
         "PU_PLAYER_ACTIVATED_OVERDRIVE"},
        {"opponent's jammer", boost::make_shared<ActivatedPowerUpEvent>(Jammer, false), true,
         "PU_OPPONENT_ACTIVATED_JAMMER"},
        {"own spike strip", boost::make_shared<ActivatedPowerUpEvent>(SpikeStrip, true), true,
         "PU_PLAYER_ACTIVATED_SPIKESTRIP"},
        {"opponent's EMP", boost::make_shared<ActivatedPowerUpEvent>(EMP, false), true, "PU_OPPONENT_ACTIVATED_EMP"},
        {"opponent's nitro", boost::make_shared<ActivatedPowerUpEvent>(Nitro, false), false, ""},
        {"EMP evaded", boost::make_shared<EvadedPowerUpEvent>(EMP, true), true, "RACER_ACTION_EMP_EVADED"},
        {"spike strip dodged", boost::make_shared<EvadedPowerUpEvent>(SpikeStrip, true), true,
         "RACER_ACTION_SPIKESTRIP_DODGED"},
        {"oil slick evaded", boost::make_shared<EvadedPowerUpEvent>(OilSlick, true), true, ""},
        {"a success", boost::make_shared<PowerUpSuccessEvent>(OilSlick, true), true, ""},
        {"own spike strip failed", boost::make_shared<PowerUpFailureEvent>(SpikeStrip, true), true,
         "PU_PLAYER_FAILED_SPIKESTRIP"},
        {"own oil slick failed", boost::make_shared<PowerUpFailureEvent>(OilSlick, true), true,
         "PU_PLAYER_FAILED_OILSLICK"},
        {"an opponent's failure", boost::make_shared<PowerUpFailureEvent>(SpikeStrip, false), true, ""},
        {"own overdrive failed", boost::make_shared<PowerUpFailureEvent>(Overdrive, true), true, ""},
        {"a hit", boost::make_shared<HitByPowerUpEvent>(Jammer, true), false, ""},
        {"a plain event of a gadget id", boost::make_shared<qx::Event>(1130), false, ""},
    };
    for (const auto& c : cases) {
        // A new HUD for each case starts with an empty queue, so a text left by the case before
        // cannot be taken for this one's.
        const auto hud = Make(true);
        EXPECT_EQ(c.handled, hud->ProcessPowerUpEvent(*c.event)) << c.name;
        EXPECT_EQ(c.text, Texts(*hud)) << c.name;
        const bool posted = *c.text != 0;
        // An empty expected text must mean that no message was queued. Texts alone would also give
        // "" for a queued message with nothing in it.
        EXPECT_EQ(posted ? 1u : 0u, hud->GetEventMessageQueue().GetMessages().size()) << c.name;
        // The event goes in a second time, now through the general entry. A result of true would
        // stop it there and keep it from the listeners that come after the HUD.
        EXPECT_FALSE(hud->OnEvent(*c.event)) << c.name << ": not consumed";
    }
    // A gadget text replaces the waiting ones.
    const auto hud = Make();
    // Two plain messages wait in the queue. The gadget text must leave one message, not three, and
    // that one must be its own.
    hud->PostEventMessage(HUDMessageOptions(L"FIRST", 0));
    hud->PostEventMessage(HUDMessageOptions(L"SECOND", 0));
    hud->ProcessPowerUpEvent(ActivatedPowerUpEvent(Jammer, true));
    ASSERT_EQ(1u, hud->GetEventMessageQueue().GetMessages().size());
    EXPECT_EQ(qx::String(L"PU_PLAYER_ACTIVATED_JAMMER"), hud->GetEventMessageQueue().GetMessages()[0].m_Text);
}

TEST_F(HUDLayerGadgetsTest, TheJamFadesInAndOutOverAThirdOfASecondAndLeavesTheHUDAtRest)
{
    Give({powerups::Overdrive, powerups::Jammer});
    const auto hud = Make();
    hud->OnUpdate(qx::Timestep(1000));
    const boost::shared_ptr<qx::layout::Layout> layout = m_Fixture->Layout();
    EXPECT_TRUE(hud->ProcessPowerUpEvent(powerups::PowerUpDisablePowerUpsEvent(powerups::Jammer, false)));
    EXPECT_TRUE(hud->IsJamEffectOn());
    // Each 100 ms step adds a third, so the jam is at full strength after 300 ms. The fourth step
    // checks that the intensity stops at 1 and does not run on.
    const float in[] = {0.3333333f, 0.6666667f, 1.0f, 1.0f};
    for (const float expected : in) {
        hud->OnUpdate(qx::Timestep(100));
        EXPECT_NEAR(expected, hud->GetJamEffectIntensity(), 1e-4f);
    }
    EXPECT_FLOAT_EQ(0.0f, hud->GetMinimap()->GetAlphaFactor()) << "the minimap gone under the jam";
    const boost::shared_ptr<PowerUpButton> button = hud->GetPowerUpButtons().at(0);
    EXPECT_EQ(PowerUpButton::kLookJammed, button->GetLook());
    EXPECT_FLOAT_EQ(1.0f, button->GetFill()->clipTop) << "the fill collapsed";
    // The shift by 24 leaves only the alpha byte of the ARGB colour. At full strength the icon's
    // alpha is 0 and the jammed overlay's is 255, so one has wholly taken the other's place.
    EXPECT_EQ(0u, button->GetIcon()->color.GetARGB() >> 24);
    EXPECT_EQ(255u, button->GetJammedOverlay()->color.GetARGB() >> 24);
    EXPECT_EQ(0xFFFF0000u, button->GetFrame()->color.GetARGB());
    EXPECT_EQ(0u, button->GetGlow()->color.GetARGB() >> 24);
    // The tint reaches entities of the HUD's own layout too, not just the pieces of the gadget
    // buttons.
    EXPECT_EQ(0xFFFF0000u, layout->GetColoredEntity(L"ICON_NITRO")->color.GetARGB());
    EXPECT_EQ(0xFFFF0000u, layout->GetColoredEntity(L"MINIMAP_BASE")->color.GetARGB());

    // Another gadget's end does not lift the jam; the jammer's does.
    hud->ProcessPowerUpEvent(powerups::StoppedBeingPowerUpTargetEvent(powerups::OilSlick, true));
    EXPECT_TRUE(hud->IsJamEffectOn());
    hud->ProcessPowerUpEvent(powerups::StoppedBeingPowerUpTargetEvent(powerups::Jammer, true));
    EXPECT_FALSE(hud->IsJamEffectOn());
    // The flag drops at once, but the picture follows by a third per step: 1, 0.667, 0.333, 0. The
    // last entry checks that the intensity does not fall below 0.
    const float out[] = {0.6666667f, 0.3333333f, 0.0f, 0.0f};
    for (const float expected : out) {
        hud->OnUpdate(qx::Timestep(100));
        EXPECT_NEAR(expected, hud->GetJamEffectIntensity(), 1e-4f);
    }
    // At rest: nothing offset, every tint its base colour.
    for (const auto& entity : hud->GetShakeList()) {
        ASSERT_TRUE(entity);
        EXPECT_FLOAT_EQ(0.0f, entity->GetAnchorOffsetX()) << qx::StringToStdString(entity->GetId());
        EXPECT_FLOAT_EQ(0.0f, entity->GetAnchorOffsetY());
    }
    // The sizes are checked because an empty list would let the loop above pass without looking at
    // anything.
    EXPECT_EQ(5u, hud->GetShakeList().size());
    EXPECT_EQ(3u, hud->GetTintList().size());
    EXPECT_FLOAT_EQ(0.0f, button->GetSubLayout()->GetAnchorOffsetX());
    EXPECT_EQ(0xFFFF8000u, layout->GetColoredEntity(L"ICON_NITRO")->color.GetARGB());
    EXPECT_EQ(hudtest::kGrey2ARGB, button->GetFill()->color.GetARGB()) << "a charging fill is grey";

    // An evaded EMP lifts it too, and so does a reset.
    hud->ProcessPowerUpEvent(powerups::PowerUpDisablePowerUpsEvent(powerups::EMP, false));
    hud->ProcessPowerUpEvent(powerups::EvadedPowerUpEvent(powerups::EMP, true));
    EXPECT_FALSE(hud->IsJamEffectOn());
    // The jam has to be put on again here. Without it the check after the reset would pass with
    // nothing to clear.
    hud->ProcessPowerUpEvent(powerups::PowerUpDisablePowerUpsEvent(powerups::EMP, false));
    hud->Reset();
    EXPECT_FALSE(hud->IsJamEffectOn());
}

TEST_F(HUDLayerGadgetsTest, AJammerHitBlanksTheMinimapIconsAfterItsDelay)
{
    const auto hud = Make();
    // The request the HUD starts with clears the layer at once, for no time
    // (so it never ends by itself).
    hud->OnUpdate(qx::Timestep(16));
    ASSERT_TRUE(hud->GetMinimap()->IsLayerDisabled());
    EXPECT_EQ(minimap::Minimap::kIconsLayer, hud->GetMinimap()->GetDisabledLayer());
    // The time of 0 marks the request the HUD starts with. Both requests name the same layer, so
    // the checks below tell them apart by this time.
    EXPECT_FLOAT_EQ(0.0f, hud->GetMinimap()->GetDisabledLayerTime());
    EXPECT_TRUE(hud->ProcessPowerUpEvent(powerups::PowerUpDisableMiniMapEvent(powerups::Jammer, false)));
    EXPECT_FALSE(hud->IsJamEffectOn()) << "the minimap's kind of 1132 jams nothing else";
    EXPECT_TRUE(hud->IsMinimapJamPending());
    // The two steps close in on a delay of 2 s: after 1990 ms the jam must still wait, and after
    // 2010 ms it must have reached the minimap.
    hud->OnUpdate(qx::Timestep(1990));
    EXPECT_FLOAT_EQ(0.0f, hud->GetMinimap()->GetDisabledLayerTime()) << "still the first request";
    hud->OnUpdate(qx::Timestep(20));
    ASSERT_TRUE(hud->GetMinimap()->IsLayerDisabled());
    EXPECT_EQ(minimap::Minimap::kIconsLayer, hud->GetMinimap()->GetDisabledLayer());
    // 20 s asked for, less the minimap's own update of the same frame.
    EXPECT_NEAR(20.0f - 0.02f, hud->GetMinimap()->GetDisabledLayerTime(), 1e-4f);
    EXPECT_FALSE(hud->IsMinimapJamPending());
}

TEST_F(HUDLayerGadgetsTest, APlaceThatLacksAPieceIsLoggedOnceAndGoesWithoutItsButton)
{
    Give({powerups::Overdrive, powerups::Jammer, powerups::OilSlick});
    // A missing place or tap entity costs one button, a missing jammer icon only the jammer's, and
    // a missing fill or button holder all of them. The buttons that remain keep their places:
    // without PU_1 the jammer and the oil slick stay on PU_3 and PU_5 and do not move to the
    // places for two.
    const struct {
        const char* leftOut;
        std::vector<std::string> places;
    } cases[] = {{"PU_1", {"PU_3", "PU_5"}},      {"HLP_PU_3", {"PU_1", "PU_5"}}, {"PU_FILL", {}},
                 {"PU_JAMMER_ICON", {"PU_1", "PU_5"}}, {"HUD_POWERUPS", {}}};
    for (const auto& c : cases) {
        Reload({c.leftOut});
        boost::shared_ptr<RecordingHUDLayer> hud;
        // The HUD is built inside the capture because the message is written while the buttons are
        // made. The pointer is declared outside so that the HUD is still there for the checks.
        const std::string log = qx::testsupport::CapturedStderr([&] { hud = Make(); });
        EXPECT_NE(std::string::npos, log.find("lacks")) << c.leftOut << ": " << log;
        std::vector<std::string> places;
        for (const auto& button : hud->GetPowerUpButtons())
            places.push_back(qx::StringToStdString(button->GetSubLayout()->GetId()));
        EXPECT_EQ(c.places, places) << c.leftOut;
        // Reset builds the buttons again and so meets the same missing piece a second time. The
        // message must not come back, or a broken layout would fill the log with every restart.
        const std::string again = qx::testsupport::CapturedStderr([&] {
            hud->Reset();
            hud->OnUpdate(qx::Timestep(16));
        });
        EXPECT_EQ(std::string::npos, again.find("gadget button")) << c.leftOut << ": once only";
    }
}

TEST_F(HUDLayerGadgetsTest, ATapKeptFromAButtonThatHasGoneDoesNothing)
{
    powerups::PowerUpState* overdrive = Give(powerups::Overdrive);
    Charge(*overdrive, 1.0f);
    boost::function<void()> kept;
    {
        const auto hud = Make();
        hud->OnUpdate(qx::Timestep(16));
        // This is a copy of the handler, so it lives on after the button and the HUD that set it.
        kept = hud->GetPowerUpButtons().at(0)->GetTapEntity()->onTap;
        // Calling an empty boost::function throws, so the test stops here if the button set no
        // handler.
        ASSERT_TRUE(static_cast<bool>(kept));
        // The copy must work while the button exists. Otherwise the silence at the end would prove
        // nothing.
        kept();
        EXPECT_EQ("1014", m_Heard.Take());
        // The next race carries no gadget: the button goes with the reset.
        m_Gadgets = boost::make_shared<powerups::PowerUpManager>();
        // The driver needs the empty manager before the reset, because Reset makes the buttons
        // anew from what the driver carries then.
        m_Driver->SetPowerUpManager(m_Gadgets);
        hud->Reset();
        EXPECT_TRUE(hud->GetPowerUpButtons().empty());
    }
    // The button went with the reset and the HUD's pointer with the end of the block. The handler
    // has to notice that its button is gone instead of reaching into it.
    kept();
    EXPECT_EQ("", m_Heard.Take());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
