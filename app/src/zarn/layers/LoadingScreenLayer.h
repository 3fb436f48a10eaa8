#pragma once
// The screen shown while a loader task builds the next game layer on its
// worker thread. Two kinds:
//
// - a race load (frontEnd false): a spinning loading image, a loading tip
//   that changes every 6 seconds, chosen from string ids that depend on the
//   event type, the side driven and the event's gadgets; the power-up page
//   of the side the first time one of its gadgets is met; once the race is
//   ready, a pulsing "tap to continue" prompt, and the player's tap starts
//   the race;
// - a front-end load (frontEnd true), for the menus and the showroom: the
//   intro spinner over the menu music, handing over by itself once loaded.
//
// A load whose task reports that it failed hands nothing over: the screen
// shows the failure dialog over the loading page, and the player's tap takes
// the game back to the main menu.
//
// The screen starts the task when the layer stack inserts it (clearing the
// 3D object cache, and for a front-end load the game layers), runs the
// task's graphics jobs while drawing, and at the end pushes a fade that
// swaps it for the task's game layer.
//
// Threads: game thread only, construction included (the power-up rule writes
// the progression there). The task runs on its own worker thread; the
// screen reads its progress through Task::GetProgress, which takes the
// task's lock.
//
// In lockstep (Services::m_Lockstep) the screen's drawing holds each frame
// until the task has loaded one more stage, running its graphics jobs
// meanwhile: the load ends in a frame the stage count fixes, so the screen
// (the tip, the spinner's fading, the prompt's pulse) and the race behind
// it look the same on every run. Outside it the task runs free, as a player
// sees it.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/componentsold/ComponentPtr.h"

namespace qx {
namespace app {
class Application;
}  // namespace app
class Event;
class LayerStack;
class TexturePack;
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace gamedata {
class GameDescriptionComponent;
class Options;
class ProgressionManager;
class QuickRaceEventsDescriptionComponent;
}  // namespace gamedata
namespace ui {
class TapToContinue;
}  // namespace ui

namespace layers {

class LayerLoaderTask;

// Plays the interface sound of a confirmed tap, fire-and-forget.
void PlayTapToContinueSound();

class LoadingScreenLayer : public qx::SpriteGraphicsLayer {
public:
    typedef qx::componentsold::component_ptr<event::description::RaceDescriptionComponent> RacePointer;
    typedef boost::shared_ptr<qx::Layer> LayerPointer;

    // Markers in the tip list: the power-up page of that side shows instead
    // of a text.
    static const wchar_t* const COP_POWERUP_TUTORIAL_ID;    // "CopPowerupTutorialID"
    static const wchar_t* const RACER_POWERUP_TUTORIAL_ID;  // "RacerPowerupTutorialID"

    static const wchar_t* const kTexturePackPath;  // "/published/texturepacks_ui/loading.m3g"
    static const wchar_t* const kMenuMusic;        // "music/music/main_menu"
    static const wchar_t* const kLoadingLayout;    // "UI_LOADING"
    static const wchar_t* const kRacerPageLayout;  // "UI_LOADING_PU_RACER"
    static const wchar_t* const kCopPageLayout;    // "UI_LOADING_PU_COP"
    static const wchar_t* const kIntroLayout;      // "UI_LOADING_INTRO"
    // The failure dialog, drawn over the loading page; the id in the string
    // table of the text its "LOAD_FAILED" entity shows.
    static const wchar_t* const kFailedLayout;  // "UI_LOADING_FAILED"
    static const wchar_t* const kFailedText;    // "STRING_EVENT_LOAD_FAILED"
    // The main menu's first screen, where a failed load returns.
    static constexpr int kMenuStartingScreen = 1;

    static constexpr float kTipSeconds = 6.0f;
    // The spinner turns backwards by one radian a second.
    static constexpr float kSpinnerRadiansPerSecond = 1.0f;

    // States.
    static constexpr int kStateBuilt = 0;
    static constexpr int kStateTaskStarted = 1;
    static constexpr int kStateHandOver = 2;
    // The task failed; the dialog waits for the player's tap.
    static constexpr int kStateFailed = 3;

    // Event types (the race type word and the side driven).
    enum EventType {
        kEventOther = 0,
        kEventAPB = 1,
        kEventCrackdown = 2,
        kEventEliminator = 3,
        kEventInterceptorCop = 4,
        kEventInterceptorRacer = 5,
        kEventRoadRace = 6,
        kEventSpeedTrap = 7,
        kEventTimeAttack = 8,
        kEventSirenRun = 9,
    };
    // career: 1 cop, 2 racer.
    static int GetEventType(const qx::String& raceType, int career);

    // The race a race load describes, and who provides it.
    struct RaceSource {
        RacePointer m_Race;
        // 1 cop, 2 racer.
        int m_Career = 2;
        // A two-player race: the two-player tips come first.
        bool m_TwoPlayer = false;
    };
    // The race of a race load outside a two-player game: the chosen quick
    // race (on the progression's selected career), else the progression's
    // selected event (on the side of that event). Any argument may be null.
    static RaceSource FindRace(gamedata::GameDescriptionComponent* game, gamedata::ProgressionManager* progression,
                               const gamedata::QuickRaceEventsDescriptionComponent* quickRace);

    // What the screen takes from the rest of the game. FromApplication fills
    // every member from the game application and the engine's singletons;
    // tests put their own in place. An empty function or null pointer leaves
    // out what it would do (no options: every option off).
    struct Services {
        gamedata::Options* m_Options = nullptr;
        gamedata::ProgressionManager* m_Progression = nullptr;
        // The race of a race load: the two-player game's, else the chosen
        // quick race, else the progression's selected event.
        boost::function<RaceSource()> m_FindRace;
        // A uniform integer from low to high, both included.
        boost::function<int32_t(int32_t low, int32_t high)> m_RandomInt;
        boost::function<void()> m_ClearGameLayers;
        boost::function<void()> m_ClearM3GCache;
        boost::function<boost::shared_ptr<qx::layout::Layout>(const qx::String& id)> m_GetLayout;
        boost::function<qx::String(const qx::String& id)> m_GetText;
        boost::function<boost::shared_ptr<qx::TexturePack>(const qx::String& path)> m_GetTexturePack;
        // Starts a music without forcing it (music already playing goes on).
        boost::function<void(const qx::String& id)> m_StartMusic;
        boost::function<void()> m_PlayTapSound;
        // Makes the fade layer of the hand-over (pushed before it starts).
        boost::function<LayerPointer()> m_MakeFade;
        // Starts the fade: once opaque it puts next in the place of replaced.
        boost::function<void(const LayerPointer& fade, qx::SpriteGraphicsLayer* replaced, const LayerPointer& next)>
            m_StartFade;
        // Loads the main menu at the starting screen given (its own loading
        // screen pushed above this one, which then leaves the stack).
        boost::function<void(int startingScreen)> m_LoadMainMenu;
        // Whether a task that loads in stages loads them in step with the
        // frames (its TaskLockstep): the engine's lockstep switch, which a
        // headless host turns on; empty, never.
        boost::function<bool()> m_Lockstep;

        static Services FromApplication();
        // The same from the application given (one a test made, say).
        static Services FromApplication(qx::app::Application& application);
        // The hand-over through a black FadeLayer.
        void UseFadeLayer();
    };

    // The task gets one more reference; a null task is refused with a log
    // line and the screen then never starts or hands over.
    LoadingScreenLayer(const boost::shared_ptr<LayerLoaderTask>& task, bool frontEnd);
    LoadingScreenLayer(const boost::shared_ptr<LayerLoaderTask>& task, bool frontEnd, const Services& services);
    ~LoadingScreenLayer() override;

    // Starts the task on insertion and consumes every event while loading;
    // once loaded, a tap on a race load starts the hand-over.
    bool OnEvent(const qx::Event& event) override;
    bool OnUpdate(const qx::Timestep& step) override;
    // The layouts, then the task's pending graphics job.
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    // The hand-over: only on a layer stack and while the task runs.
    void LoadFinished();
    // After the failure dialog: the main menu loads and the screen leaves
    // its stack; only on a layer stack and once.
    void ReturnToMenu();
    // Fills the tip list for the event type and race (null: general tips).
    void InitializeLoadingTips(int eventType, const RacePointer& race);
    // Shows the tip at the tip index; an index outside the list shows
    // nothing new.
    void UpdateLoadingTip();

    bool IsFrontEnd() const { return m_FrontEnd; }
    int GetState() const { return m_State; }
    const orvostl::vector<qx::String>& GetTips() const { return m_Tips; }
    int GetTipIndex() const { return m_TipIndex; }
    float GetTextAlpha() const { return m_TextAlpha; }
    float GetSpinnerAngle() const { return m_SpinnerAngle; }
    const boost::shared_ptr<ui::TapToContinue>& GetTapPrompt() const { return m_TapPrompt; }
    // Loaded: the prompt shows and a tap would hand over.
    bool IsWaitingForTap() const { return m_PromptShown && m_State == kStateTaskStarted; }
    const boost::shared_ptr<LayerLoaderTask>& GetTask() const { return m_Task; }

private:
    void InternalBuildRaceLoad();
    void InternalApplyPowerUpRule(const RacePointer& race, int career);
    void InternalChooseTip();
    void InternalAddTip(const wchar_t* prefix, int number);
    float InternalProgress() const;
    // Once the task has reached 1 having failed: the dialog instead of the
    // hand-over.
    void InternalShowFailure();
    boost::shared_ptr<qx::layout::Layout> InternalLayout(const wchar_t* id) const;
    void InternalDrawLayout(qx::SpriteGraphics& graphics, const boost::shared_ptr<qx::layout::Layout>& layout);

    Services m_Services;
    boost::shared_ptr<ui::TapToContinue> m_TapPrompt;
    // The prompt shows (the load has ended): only then does a tap count.
    bool m_PromptShown = false;
    boost::shared_ptr<LayerLoaderTask> m_Task;
    float m_SpinnerAngle = 0.0f;
    boost::shared_ptr<qx::TexturePack> m_TexturePack;
    bool m_FrontEnd;
    int m_State = kStateBuilt;
    orvostl::vector<qx::String> m_Tips;
    float m_TipSeconds = 0.0f;
    int m_TipIndex = -1;
    float m_TextAlpha = 1.0f;
};

}  // namespace layers
}  // namespace zarn
