// The colour picker on the sample saves of a racer car painted by the
// player, read through the save loader the game starts with: a save that
// never wrote the paint's hue, saturation and value opens the picker at 0,
// 0, 0 and one holding values out of range opens it with them held to
// their ranges; either way the car keeps its stored colour until a slider
// moves, and the first move recolours it from the values shown.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "SampleScreenFixture.h"
#include "mainmenu/MenuGameData.h"
#include "qx/PointerEvent.h"
#include "zarn/ComponentTypes.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/save/SaveGame.h"
#include "zarn/ui/CarSelectLayoutLayer.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/ScreenState.h"
#include "zarn/ui/Slider.h"
#include "ui/ScreenTestKit.h"

namespace {

using zarn::ui::CarSelectLayoutLayer;

class SampleCarPaintSavesTest : public zarntest::SampleScreenFixture {
protected:
    SampleCarPaintSavesTest()
        : SampleScreenFixture({zarn::ui::kCarSelectCopScreen, zarn::ui::kCarSelectRacerScreen,
                               zarn::ui::kFreelookScreen, zarn::ui::kCarColourScreen})
    {
    }
    void SetUp() override
    {
        zarn::RegisterComponentTypes();
        SampleScreenFixture::SetUp();
        ASSERT_TRUE(m_Game.Load());
    }

    menutest::MenuGameData m_Game;
};

TEST_F(SampleCarPaintSavesTest, ThePickerOpensOnTheSavedValuesHeldToTheirRanges)
{
    const struct {
        const char* save;
        int hue, saturation, value;
        // The car's colour once the hue handle is pressed in its middle.
        uint32_t moved;
    } cases[] = {
        // Nothing to show but zeros: the first move paints the car black.
        {"paint_never_saved", 0, 0, 0, qx::Color::BLACK.GetARGB()},
        // Hue 9999, saturation -5, value 250: a grey at full value, white.
        {"paint_out_of_range", 359, 0, 100, qx::Color::WHITE.GetARGB()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save);
        zarn::save::SaveGame save(qx::StringFromStdString(std::string("/saves/") + c.save + "/zarn_save.sb"));
        ASSERT_TRUE(save.WasLoaded());
        zarn::gamedata::ProgressionManager progression(m_Game.game.get(), save.GetDatabase());
        progression.LoadProgression();
        progression.InitProgression();
        progression.SetSelectedCareer(zarn::gamedata::CareerType::Racer);
        for (int screen : {zarn::ui::kCarSelectRacerScreen, zarn::ui::kCarColourScreen})
            m_Factory->RegisterLayoutLayerCreator(screen, [this, &progression](int id) {
                zarn::ui::CarSelectServices services = CarSelectLayoutLayer::GetDefaultServices();
                services.progression = &progression;
                services.game = m_Game.game.get();
                return boost::make_shared<CarSelectLayoutLayer>(id, services);
            });
        const boost::shared_ptr<CarSelectLayoutLayer> layer = boost::dynamic_pointer_cast<CarSelectLayoutLayer>(
            m_Factory->CreateLayoutLayer(zarn::ui::kCarSelectRacerScreen));
        ASSERT_TRUE(layer);
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, zarn::ui::kScreenActive, zarn::ui::kCarSelectRacerScreen));
        ASSERT_TRUE(layer->OnCarColourPressed());
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, zarn::ui::kScreenActive, zarn::ui::kCarColourScreen));

        EXPECT_EQ(c.hue, layer->GetHue());
        EXPECT_EQ(c.saturation, layer->GetSaturation());
        EXPECT_EQ(c.value, layer->GetValue());
        EXPECT_NEAR(c.hue / 360.0f, layer->GetHueSlider()->GetNormalisedPosition(), 1e-6f);
        EXPECT_NEAR(c.saturation / 100.0f, layer->GetSaturationSlider()->GetNormalisedPosition(), 1e-6f);
        EXPECT_NEAR(c.value / 100.0f, layer->GetValueSlider()->GetNormalisedPosition(), 1e-6f);
        // The stored colour, not one worked out from the values.
        EXPECT_EQ(0xFF2050C0u, layer->GetCarColour().GetARGB());

        // The middle of the hue band (SampleCarSelect.h); the handle's
        // travel is a little shorter than the band.
        layer->OnLayoutEvent(qx::PointerPressEvent(512, 490, 0));
        layer->OnLayoutEvent(qx::PointerReleaseEvent(512, 490, 0));
        EXPECT_NEAR(180, layer->GetHue(), 10);
        EXPECT_EQ(c.saturation, layer->GetSaturation());
        EXPECT_EQ(c.value, layer->GetValue());
        EXPECT_EQ(c.moved, layer->GetCarColour().GetARGB());
        m_Factory->ClearScreenStack();
    }
}

}  // namespace
