// The screens' services over the application: the pause, options and
// new-car screens are registered for their ids, their services answer
// safely with no race, no options and no progression (an application that
// has not started up), and leaving for the menus pushes the entry mode's
// loading screen behind a fade.

#include "zarn/ApplicationScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qx/Layer.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "zarn/Application.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/ScreenIds.h"

namespace {

using qx::app::Application;

class NamedLayer : public qx::Layer {
public:
    NamedLayer() : qx::Layer("NamedLayer") {}
    bool OnUpdate(const qx::Timestep&) override { return false; }
    bool OnEvent(const qx::Event&) override { return false; }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
};

TEST(ApplicationScreensTest, TheScreensAreRegisteredAndTheirServicesStandWithoutARace)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    ASSERT_TRUE(factory);
    std::unique_ptr<Application> app(new Application([] { return 0; }));
    std::vector<int> modes;
    std::vector<Application::LayerPointer> faded;
    app->GetLayerFactories().m_MainMenuLoadingScreen = [&modes](Application&, int mode) {
        modes.push_back(mode);
        return Application::LayerPointer(new NamedLayer);
    };
    app->GetLayerFactories().m_FadeTo = [&faded](Application&, const Application::LayerPointer& next) {
        faded.push_back(next);
        return Application::LayerPointer(new NamedLayer);
    };
    qx::app::RegisterApplicationScreens(*app);
    for (int screen : {27, 28, 29, 43, 48, 49})
        EXPECT_TRUE(factory->HasLayoutLayerCreator(screen)) << screen;

    zarn::ui::PauseLayoutLayer::Services pause = qx::app::MakePauseServices(*app);
    EXPECT_FALSE(pause.m_HasRaceLayer());
    EXPECT_EQ(zarn::ui::PauseLayoutLayer::kNoLocalDriver, pause.m_GetLocalDriver());
    EXPECT_FALSE(pause.m_IsInTutorial());
    EXPECT_FALSE(pause.m_IsTutorialComplete());
    EXPECT_FALSE(pause.m_HasNewCarUnlocks());
    // Each does nothing without its part.
    pause.m_SetRacePaused(true);
    pause.m_ResetDrivingInput();
    pause.m_ManualControlSet();
    pause.m_BeginRestart();
    pause.m_PostQuitTelemetry();
    pause.m_SetTutorialComplete();
    pause.m_ClearPlayTutorial();

    const size_t before = app->GetLayerStack()->GetLayers().size();
    pause.m_LoadMenus(zarn::ui::kReturnToCareerSelect);
    EXPECT_EQ((std::vector<int>{zarn::ui::kReturnToCareerSelect}), modes);
    ASSERT_EQ(1u, faded.size());
    EXPECT_EQ(before + 1, app->GetLayerStack()->GetLayers().size()) << "the fade is pushed, not the loading screen";

    zarn::ui::OptionsLayoutLayer::Services options = qx::app::MakeOptionsServices(*app);
    EXPECT_FALSE(options.m_IsTwoPlayerRace());
    EXPECT_EQ(0, options.m_GetSelectedCareer());
    zarn::ui::ShowroomLayoutLayer::Services showroom = qx::app::MakeShowroomServices(*app);
    showroom.m_SetSelectedCar(L"racer_car_02");
    showroom.m_SetQuickRaceCar(L"racer_car_02");
    EXPECT_FALSE(showroom.m_HasNewEventUnlocks());
    // The credits: no race, so no careers complete; no progression, so no
    // car waiting; the end's way to the main menu behind a fade.
    for (int screen : {56, 57})
        EXPECT_TRUE(factory->HasLayoutLayerCreator(screen)) << screen;
    zarn::ui::CreditsLayoutLayer::Services credits = qx::app::MakeCreditsServices(*app);
    EXPECT_FALSE(credits.m_IsCareerCompleteRace());
    EXPECT_FALSE(credits.m_HasNewCarUnlocks());
    credits.m_LoadMenus(zarn::ui::kReturnToMainMenu);
    EXPECT_EQ((std::vector<int>{zarn::ui::kReturnToCareerSelect, zarn::ui::kReturnToMainMenu}), modes);
    EXPECT_EQ(2u, faded.size());
    for (int screen : {56, 57})
        factory->RegisterLayoutLayerCreator(screen, zarn::ui::LayoutLayerFactory::LayoutLayerCreator());

    app->GetLayerStack()->Clear();
    app.reset();
    for (int screen : {27, 28, 29, 43, 48, 49})
        factory->RegisterLayoutLayerCreator(screen, zarn::ui::LayoutLayerFactory::LayoutLayerCreator());
}

}  // namespace
