#pragma once
// The main menu's 3D layer: the backdrop behind every menu screen. It owns
// what MainMenuLoaderTask built (scene, menu camera and its camera paths,
// the two cars on their marks, the road), listens to the screens'
// interface events through the layout factory, plays the camera path that
// fits each change of screen, and on its first update decides on which
// screen the player lands (the return target, ui/ScreenIds.h kReturnTo...).
//
//     MainMenuLayer layer(task.get(), ui::kReturnToMainMenu, services);
//     layer.OnUpdate(16);   // pushes the landing screen once the menu was visited
//     layer.OnEvent(ui::ScreenTransitionEvent(16, 17));
//
// With low storage the layer puts up a notice that never closes and switches
// saving off: no later screen is pushed and nothing is saved.
//
// Threads: made on the loader task's worker (touching only the task's
// objects); everything else on the game thread, where its first update or
// event clears the factory's listeners, registers the layer and lends the
// factory its camera.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Background.h"
#include "qx/Layer.h"
#include "qx/QXString.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/mainmenu/MainMenuCars.h"

namespace qx {
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace zarn {
namespace ui {
class LayoutLayerFactory;
}  // namespace ui
namespace layers {
class FadeLayer;
}  // namespace layers
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
}  // namespace gamedata
namespace rendering {
class CutscenePlayer;
}  // namespace rendering

namespace mainmenu {

class MainMenuLoaderTask;

class MainMenuLayer : public qx::Layer {
public:
    // What the layer reads and changes outside the backdrop. Every hook may
    // be empty: a missing answer reads false (or career 1), a missing
    // action does nothing.
    struct Services {
        ui::LayoutLayerFactory* factory = nullptr;
        boost::function<bool()> isTutorialComplete;
        boost::function<int()> selectedCareer;
        boost::function<bool()> hasTwoPlayerFlow;
        boost::function<bool()> isTwoPlayerConnected;
        boost::function<void()> dropTwoPlayerFlow;
        boost::function<bool()> isLowStorage;
        // Set once a menu layer has run its first update.
        boost::function<bool()> isMenuVisited;
        boost::function<void()> setMenuVisited;
        // Pushes a layer on the layer stack (the fade layer).
        boost::function<void(const boost::shared_ptr<qx::Layer>&)> pushLayer;
        // Starts the menu music, "music/music/main_menu", unless it plays.
        boost::function<void()> startMenuMusic;
        // Creates the screen's layout layer and pushes it.
        boost::function<void(int32_t screen)> pushScreen;
        // Pushes the low-storage notice (text "STRING_LOWMEMORYSAVE"), whose
        // update callback is EternalWait.
        boost::function<void()> pushLowStorageNotice;
        // Switches every later save off.
        boost::function<void()> disableSaving;
        // The selected career's selected tier, as an index in its career.
        boost::function<int()> selectedTierIndex;
        // The friends-comparison screens: where they return to, and whether
        // the event just played was started from them.
        boost::function<void(int32_t screen)> setFriendsReturnScreen;
        boost::function<bool()> isEventFromFriends;
        // The menu road speed, units per second.
        boost::function<float()> roadSpeed;
        // Whether a quick race started from the quick-race screen is under
        // way (the quick-race content still holds its race): the player
        // goes back to the quick-race screen.
        boost::function<bool()> isQuickRaceUnderWay;
        // The service module's tick, once a frame, frozen or not.
        boost::function<void()> updateServices;
        // Hands the platform's push-notification token, when it has one,
        // to the service module (with the language option's code).
        boost::function<void()> registerDeviceToken;
        // The event left unfinished: whether there is one, and its career
        // (1 police, 2 racer, 0 when the game no longer describes it).
        boost::function<bool()> hasUnfinishedEvent;
        boost::function<int()> unfinishedEventCareer;
        // Selects the unfinished event's career and tier, so that its
        // event map shows it; without a description, the racer career.
        boost::function<void()> selectUnfinishedEvent;
        // Forgets the unfinished event and saves.
        boost::function<void()> forgetUnfinishedEvent;
        // Pushes the continue prompt with the text of the string id; its
        // confirm and decline answers.
        boost::function<void(const wchar_t* textId, const boost::function<void()>& confirm,
                             const boost::function<void()>& decline)>
            pushContinuePrompt;
        // The cars' look-up and loader (MainMenuCars::Services); the
        // scene, update manager, free-look camera and road speed come from
        // the task and this struct.
        MainMenuCars::Services cars;
        // With no car loader in cars, swapped cars load through the cache
        // this gives when each load starts (the application replaces its
        // cache when it clears it), their reflections following the menu
        // camera.
        boost::function<qx::m3g::ObjectCache*()> carCache;
    };
    // The running application's.
    static Services GetApplicationServices();
    // The hooks a progression answers (the tutorial, the selected career
    // and tier, the unfinished event, which the game description the getter
    // gives at each call looks up); forgetting the event then calls save.
    static void AddProgressionServices(Services& services,
                                       const boost::shared_ptr<gamedata::ProgressionManager>& progression,
                                       const boost::function<gamedata::GameDescriptionComponent*()>& game,
                                       const boost::function<void()>& save);

    // How a camera path was played.
    enum CameraPlay { kStart, kLoop, kSnap };
    struct CameraCommand {
        CameraPlay play;
        std::wstring path;
        bool operator==(const CameraCommand& other) const { return play == other.play && path == other.path; }
    };

    MainMenuLayer(const MainMenuLoaderTask* task, int returnTarget, const Services& services);
    ~MainMenuLayer() override;

    bool OnUpdate(const qx::Timestep& step) override;
    bool OnEvent(const qx::Event& event) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // Also gives the scene's camera the layer's aspect ratio.
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override;

    // The event handlers; each answers whether it consumed the event.
    bool OnScreenTransitionEvent(int32_t from, int32_t to);
    bool OnTransitionMainMenuEvent();
    bool OnTransitionCareerEvent();
    bool OnChangedCareerItemEvent(int32_t career);
    bool OnTransitionToFreelookEvent();
    bool OnTransitionFromFreelookEvent();
    bool OnTransitionToCarSelectEvent();
    bool OnTransitionFromCarSelectEvent();

    // The update callback of the low-storage notice: never done.
    static bool EternalWait() { return false; }

    // The continue prompt's answers. Continuing selects the unfinished
    // event's career and tier and lands on its event map (over career
    // select and the main menu); declining forgets the event, saves, and
    // lands where the layer was going.
    void ContinuePreviousEvent();
    void ContinueToMenu();

    // The event-map screen of a tier (0 to 3) of a career: 8 to 11 for the
    // police, 12 to 15 for the racers; any other tier or career gives 8,
    // the police's first.
    static int32_t GetEventSelectScreen(int tier, gamedata::CareerType::CareerType career);

    int GetReturnTarget() const { return m_ReturnTarget; }
    bool IsFrozen() const { return m_Frozen; }
    bool IsDrawingCutsceneNode() const { return m_DrawCutsceneNode; }
    bool IsMenuReady() const { return m_MenuReady; }
    const std::wstring& GetPendingCutscene() const { return m_PendingCutscene; }
    bool IsIntroSkipped() const { return m_IntroSkipped; }
    // Every camera path played, oldest first.
    const std::vector<CameraCommand>& GetCameraCommands() const { return m_CameraCommands; }
    MainMenuCars& GetCars() { return *m_Cars; }
    const boost::shared_ptr<layers::FadeLayer>& GetFadeLayer() const { return m_FadeLayer; }

private:
    // Keeps the camera command and names it in the log.
    void InternalLogCamera(CameraPlay play, const wchar_t* path);
    void InternalStart(const wchar_t* path);
    void InternalLoop(const wchar_t* path);
    void InternalSnap(const wchar_t* path);
    void InternalReturnTargetBlock();
    void InternalRegister();
    bool InternalTutorialComplete() const;
    int InternalSelectedCareer() const;
    bool InternalCutscenePlaying() const;

    Services m_Services;
    boost::shared_ptr<rendering::CutscenePlayer> m_CutscenePlayer;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    boost::shared_ptr<cameras::CameraControllerManager> m_Cameras;
    boost::shared_ptr<cameras::FreelookCameraController> m_Freelook;
    boost::shared_ptr<general::components::ComponentUpdateManager> m_Updates;
    std::unique_ptr<MainMenuCars> m_Cars;
    boost::shared_ptr<layers::FadeLayer> m_FadeLayer;
    bool m_Registered = false;
    bool m_FirstUpdateDone = false;
    int m_ReturnTarget;
    int m_TapCount = 1;
    int m_TapTimer = 10000;
    bool m_IntroSkipped = false;
    bool m_Frozen = false;
    bool m_LowStorage = false;
    bool m_DrawCutsceneNode = false;
    ::m3g::Background m_Background;
    int32_t m_LastTransitionFrom = 0;
    int32_t m_LastTransitionTo = 0;
    bool m_MenuReady = true;
    std::wstring m_PendingCutscene;
    std::vector<CameraCommand> m_CameraCommands;
};

}  // namespace mainmenu
}  // namespace zarn
