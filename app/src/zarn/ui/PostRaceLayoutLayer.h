#pragma once
// The results shown over the race scene once a race is over: screen 46
// ("UI_RESULTS_BUSTED", the local driver a cop) or 47
// ("UI_RESULTS_ESCAPED", a racer), and after a two-player race first 41
// ("UI_MULTIPLAYER_RESULTS_1"), which a tap turns into 46 or 47 inside the
// same object. The race's result state pushes it and polls IsFinished.
//
// Screens 46 and 47 show the title, the event, two result lines, the star
// rating with the earned stars slamming in (one star sound each), and the
// bounty in three parts (stars, driver actions, achievements) counted up
// one after another, each with a count-up sound:
//
//     transition in --> 0.5 s --> stars 750 ms, rest 250 ms --> actions
//     750 ms, rest 250 ms --> achievements 750 ms --> complete
//
// A stage whose amount is 0 is passed without counting or sound; the
// first stage starts once the screen is active. A tap while a counter runs
// skips to the final amounts; a tap while none runs leaves the screen (its
// hide sound, the transition out), and IsFinished turns true once that
// transition has ended. Screen 41 shows both players' panels (host as
// player 1, client as player 2) and moves on with a tap while active.
//
// Every count-up sound is tracked on its own: each is keyed off ("time") as
// soon as its counter completes, a skip stops them all, and so does the
// screen's end; a sound ending after the screen has gone reaches nothing.
//
// What the screen reads from the race and the session, and the sounds it
// plays, go through Services. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/event/records/Rating.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/strings/EventStringDescription.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/ui/LayoutLayer.h"

namespace qx {
namespace layout {
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace event {
class RaceComponent;
}  // namespace event
namespace ui {

class LayoutLayerFactory;
class TapToContinue;

class PostRaceLayoutLayer : public LayoutLayer, public event::state::IPostRaceScreen {
public:
    // What the screens show of the finished race.
    struct RaceFigures {
        // The local driver's result: 0 completed, 1 failed; failed without
        // a result. Its rating 0 gold to 3 none (3 for an unrated result).
        int32_t resultType = 1;
        event::Rating::Rating rating = event::Rating::None;
        // The event's post-race texts (string ids, and the value texts).
        event::EventStringDescription::EventDescription texts;
        bool tutorial = false;
        bool quickRace = false;
        bool twoPlayer = false;
        bool localCop = false;
        // The five bounty amounts of the race.
        float twoPlayerWinBounty = 0.0f;
        float quickRaceBounty = 0.0f;
        float ratingBounty = 0.0f;
        float actionBounty = 0.0f;
        float achievementBounty = 0.0f;
        // The race playing time, seconds.
        float playingTime = 0.0f;
    };
    // The figures of a race component.
    static RaceFigures ReadRaceFigures(const event::RaceComponent& race);

    struct Services {
        // Fills the figures of the current race; false without a race
        // scene or race component.
        boost::function<bool(RaceFigures&)> m_ReadRace;
        // Copies the two-player session's records; false without a
        // two-player game.
        boost::function<bool(multiplayer::ZARNSessionData&)> m_ReadSession;
        // A fire-and-forget interface sound.
        boost::function<void(const qx::String& id)> m_PlaySound;
        // Starts a count-up sound that calls `ended` with its handle once
        // it has ended; answers the handle (0 when none started). Key-off
        // and stop of a handle whose sound has ended do nothing.
        boost::function<int(const boost::function<void(int handle)>& ended)> m_StartCountUp;
        boost::function<void(int handle)> m_KeyOffCountUp;
        boost::function<void(int handle)> m_StopCountUp;
    };
    // The sounds through the sound manager; the reads left empty.
    static Services GetSoundServices();
    // Makes the factory build this screen, with the services, for 41, 46
    // and 47.
    static void RegisterScreen(LayoutLayerFactory& factory, const Services& services);

    static const wchar_t* const kCountUpSound;  // "ui/unique/count_up"
    static const wchar_t* const kStarSound;     // "ui/unique/results/star"
    static const wchar_t* const kHideSound;     // "ui/unique/results/hide"
    static const char* const kCountUpParameter;  // "time"
    static constexpr float kFirstStageDelay = 0.5f;
    static constexpr float kStageRest = 0.25f;

    // Eased 0 to 1 (type 1, smoothstep), in whole milliseconds.
    struct Counter {
        int32_t type = 0;
        int32_t elapsed = 0;
        int32_t duration = 0;
        float start = 0.0f;
        float target = 0.0f;

        float GetValue() const;
        bool IsComplete() const { return elapsed >= duration; }
        void Advance(int32_t milliseconds);
        // Toward 1 over the duration, from the current value.
        void Start(int32_t milliseconds);
        // Complete at 1 at once.
        void Finish();
    };

    PostRaceLayoutLayer(int screenId, const Services& services);
    ~PostRaceLayoutLayer() override;

    // IPostRaceScreen: a tap recorded and no transition running.
    bool IsFinished() const override;

    bool OnLayoutEvent(const qx::Event& event) override;
    void OnTransitionIn() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    void InitialiseResultScreen();
    void InitStarRating(bool show, event::Rating::Rating rating);
    void InitBGColour();
    // The four bounty texts from the counters and the race's amounts.
    void UpdateBountyString(const RaceFigures& race);
    // Starts the sound of the stage.
    void CountUpSoundStart(int stage);
    // Forgets the sound of the handle, and only it.
    void CountUpSoundEnded(int handle);
    void InitialiseMultiplayerResultScreen();
    void InitialiseOpponentPanel(const boost::shared_ptr<qx::layout::Layout>& panel, const qx::Color& colour,
                                 const wchar_t* rankEntity, const qx::String& rankId, const wchar_t* wonEntity,
                                 const wchar_t* lostEntity, bool won, const wchar_t* winsEntity, int wins,
                                 const wchar_t* lossesEntity, int losses);

    // State, for the result state's checks and the tests.
    const Counter& GetStarsCounter() const { return m_StarsCounter; }
    const Counter& GetActionsCounter() const { return m_ActionsCounter; }
    const Counter& GetAchievementsCounter() const { return m_AchievementsCounter; }
    float GetStageDelay() const { return m_StageDelay; }
    const orvostl::vector<float>& GetStarTimes() const { return m_StarTimes; }
    int32_t GetFollowUpScreen() const { return m_FollowUpScreen; }
    const boost::shared_ptr<TapToContinue>& GetTapPrompt() const { return m_TapPrompt; }
    bool HasTapRecorded() const { return m_TapRecorded; }
    // A count-up sound started and not yet ended, and the stage (0 stars,
    // 1 actions, 2 achievements) whose counter it follows.
    struct TrackedSound {
        int handle;
        int stage;
    };
    const orvostl::vector<TrackedSound>& GetCountUpSounds() const { return m_CountUpSounds; }

private:
    bool InternalReadRace(RaceFigures& race) const;
    void InternalStopCountUpSounds();
    // The stars line's amount: quick race, two-player win, else rating.
    static float InternalStarsAmount(const RaceFigures& race);
    void InternalRegisterResultEntities(int layoutScreen, int screenId);

    Services m_Services;
    boost::shared_ptr<TapToContinue> m_TapPrompt;
    // The prompt has taken a tap (a pointer release).
    bool m_TapRecorded = false;
    Counter m_StarsCounter;
    Counter m_ActionsCounter;
    Counter m_AchievementsCounter;
    bool m_StarsDone = false;
    bool m_ActionsDone = false;
    bool m_AchievementsDone = false;
    float m_StageDelay = 0.0f;
    orvostl::vector<TrackedSound> m_CountUpSounds;
    orvostl::vector<float> m_StarTimes;
    float m_StarClock = 0.0f;
    bool m_StarsRunning = false;
    int32_t m_FollowUpScreen = 0;
    // Cut when the screen goes: a count-up sound's end after that reaches
    // nothing.
    boost::shared_ptr<int> m_Token;
};

}  // namespace ui
}  // namespace zarn
