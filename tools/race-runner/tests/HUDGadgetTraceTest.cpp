// The trace's "hud" entries of a HUD over the small test layout: one per
// change of a gadget button's look, none while nothing changes, and one
// per hit on the player's car with the bar's fraction, none for the first
// reading or a repair.

#include "HUDGadgetTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "../../../app/tests/zarn/layers/GadgetHUDRig.h"
#include "JsonWriter.h"
#include "zarn/car/damage/HealthComponent.h"

namespace racerunner {
namespace {

using zarn::layers::gadgethudtest::Charge;
namespace powerups = zarn::powerups;

class HUDGadgetTraceTest : public ::testing::Test, public zarn::layers::gadgethudtest::GadgetHUDRig {
protected:
    // The entries of one frame, as the runner writes them into its array.
    std::string Frame(int frame, const zarn::layers::HUDLayer& hud)
    {
        std::ostringstream out;
        {
            JsonWriter json(out);
            json.BeginArray();
            m_Trace.Write(json, frame, hud);
            json.EndArray();
        }
        // The writer ends the outermost value with a new line.
        std::string text = out.str();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    HUDGadgetTrace m_Trace;
};

TEST_F(HUDGadgetTraceTest, EachLookChangeOfAButtonIsOneEntry)
{
    powerups::PowerUpState* overdrive = Give(powerups::Overdrive);
    Give(powerups::Jammer);
    const auto hud = Make();
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_EQ("[{\"frame\":1,\"hud\":\"gadget\",\"slot\":1,\"gadget\":0,\"look\":\"charging\"},"
              "{\"frame\":1,\"hud\":\"gadget\",\"slot\":2,\"gadget\":2,\"look\":\"charging\"}]",
              Frame(1, *hud));
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_EQ("[]", Frame(2, *hud));
    Charge(*overdrive, 1.0f);
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_EQ("[{\"frame\":3,\"hud\":\"gadget\",\"slot\":1,\"gadget\":0,\"look\":\"ready\"}]", Frame(3, *hud));
    ASSERT_TRUE(overdrive->Activate());
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_EQ("[{\"frame\":4,\"hud\":\"gadget\",\"slot\":1,\"gadget\":0,\"look\":\"in use\"},"
              "{\"frame\":4,\"hud\":\"gadget\",\"slot\":2,\"gadget\":2,\"look\":\"grey\"}]",
              Frame(4, *hud));
    // A restart's new buttons are traced afresh.
    hud->Reset();
    hud->OnUpdate(qx::Timestep(16));
    EXPECT_NE(std::string::npos, Frame(5, *hud).find("\"slot\":2,\"gadget\":2,\"look\":\"grey\""));
}

TEST_F(HUDGadgetTraceTest, EachHitOnThePlayerIsAHealthEntry)
{
    const auto hud = Make();
    zarn::car::HealthComponent health;
    health.SetMaxHealth(100.0f);
    EXPECT_EQ("[]", Frame(1, *hud)) << "no health bar";
    hud->SetPlayerHealthBar(qx::componentsold::component_ptr<zarn::car::HealthComponent>(&health));
    // The fraction as the bar holds it (a float), written in full.
    const auto entry = [](float fraction) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.17g", static_cast<double>(fraction));
        return std::string("[{\"frame\":1,\"hud\":\"health\",\"fraction\":") + text + "}]";
    };
    const struct {
        float health;
        std::string entries;
    } steps[] = {{100.0f, "[]"}, {80.0f, entry(0.8f)}, {80.0f, "[]"}, {90.0f, "[]"}, {45.0f, entry(0.45f)}};
    for (const auto& s : steps) {
        health.SetHealth(s.health);
        hud->OnUpdate(qx::Timestep(16));
        EXPECT_EQ(s.entries, Frame(1, *hud)) << s.health;
    }
}

}  // namespace
}  // namespace racerunner
