#pragma once
// The career's event choice: one screen object for the event details (7)
// and the eight tier maps, four police (8 to 11) and four racer (12 to 15).
// Moving between these nine ids switches layouts inside the object; every
// other screen is another object.
//
// A map shows the career's painted map scrolled to the band of its tier,
// six event markers tinted by their environment, a drifting cloud layer,
// the four tier tabs and a panel describing the selected event. Accept on a
// map opens the details; accept on the details saves, clears the friends-race
// mark and loads the event. Events and tiers unlocked by the last race are
// drawn locked first and animated open once (shrink, redraw, grow), a tier
// unlock ending on that tier's map.
//
// The screen factory builds the object ahead of use, on the menu loader's
// worker (PreloadEventSelect), and hands it out for each of the nine ids
// (SetInitialScreen, then OnConstruction). The news (new ratings, event and
// tier unlocks) is taken from the progression once, at the first hand-out,
// on the game thread: the worker writes no progression.
//
// Everything it asks of the rest of the game goes through Services, which
// the application provides (SetServicesProvider) and tests replace. Locks
// hold unless the debug cheat "Progression/Ignore Locked" lifts them.
//
// Game thread only, apart from the constructor and the pre-construction.

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/event/records/Rating.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace gamedata {
class GameDescriptionComponent;
class ProgressionManager;
class UnlockInfo;
}  // namespace gamedata
namespace ui {

class EventSelectLayoutLayer : public LayoutLayer {
public:
    using RacePtr = qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>;
    using StringList = std::vector<qx::String>;

    // What the screen asks of the game. The progression and the game
    // description are needed for anything to show; an empty function does
    // nothing (a false or empty answer).
    struct Services {
        boost::shared_ptr<gamedata::ProgressionManager> progression;
        gamedata::GameDescriptionComponent* game = nullptr;
        // Writes the save file (SaveGame::s_FilepathBin).
        boost::function<void()> save;
        // Clears the mark that the race was started from the friends'
        // screens.
        boost::function<void()> clearFriendsRace;
        // Loads the event behind a fade.
        boost::function<void(const RacePtr& race)> loadEvent;
        // A fire-and-forget interface sound.
        boost::function<void(const qx::String& name)> playSound;
        // Queues a pop-up tip by its text id (when the tip manager allows).
        boost::function<void(const qx::String& key)> queueTip;
        // A tablet: the star lines may be 465 wide, else 315.
        boost::function<bool()> isTablet;
    };
    // Where an object built without services takes them: the application
    // sets it up (its progression, content, save and loads); none gives
    // empty services.
    using ServicesProvider = boost::function<Services()>;
    static void SetServicesProvider(const ServicesProvider& provider);
    static Services GetProvidedServices();

    // The record of one running unlock animation (a marker or a tier tab).
    struct EventUnlock {
        enum State : int32_t {
            kQueued = 0,
            kShrinking = 1,
            kGrowing = 2,
            kFinished = 3,
        };
        boost::shared_ptr<AnimatedEntity> entity;
        int32_t state = kQueued;
        qx::String name;
        RacePtr race;        // null for a tier
        int32_t tierIndex = -1;  // -1 for an event
    };

    static constexpr int32_t kDetailsScreen = 7;
    static constexpr int32_t kFirstCopMap = 8;
    static constexpr int32_t kFirstRacerMap = 12;
    static constexpr int32_t kLastMap = 15;
    // The id the factory builds the object with (none of the nine).
    static constexpr int32_t kPreloadScreen = 18;
    static constexpr int32_t kTiersPerCareer = 4;
    static constexpr int32_t kMarkersPerMap = 6;

    // Marker colours.
    static constexpr uint32_t kCoastColour = 0xFFFFEA00u;
    static constexpr uint32_t kDesertColour = 0xFF0170ECu;
    static constexpr uint32_t kMountainColour = 0xFF10E27Fu;
    static constexpr uint32_t kUnratedStarColour = 0xFF6F6F6Fu;
    static constexpr uint32_t kSelectedMarkerColour = 0xFF28CEFDu;
    // A colour from its word: alpha in the top byte, then red, green, blue.
    static constexpr qx::Color ColourOf(uint32_t argb)
    {
        return qx::Color(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                         static_cast<uint8_t>(argb >> 24));
    }

    // The star lines' fonts, widest first, and their width limits.
    static const wchar_t* const kStarFonts[3];
    static constexpr float kTabletStarLineWidth = 465.0f;
    static constexpr float kPhoneStarLineWidth = 315.0f;

    // With the provided services, or the ones given.
    explicit EventSelectLayoutLayer(int screenId);
    EventSelectLayoutLayer(int screenId, const Services& services);
    ~EventSelectLayoutLayer() override;

    // The maps only, 8 to 15.
    static bool IsEventSelectScreen(int screenId);
    // The tier index of a map id (8 and 12 give 0 ... 11 and 15 give 3);
    // 0 for any other id.
    static int32_t TierIndexOfScreen(int screenId);
    // "EVENT_%.2d" of 6 x tier + slot + 1.
    static qx::String MarkerName(int tierIndex, int slot);

    // Layer slots.
    bool IsOpaque() const override { return false; }
    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void UpdateCurrentScreen(const qx::Timestep& step) override;
    void OnPointerPress(const qx::Event&) override {}
    void OnPointerMove(const qx::Event&) override {}
    void OnPointerRelease(const qx::Event& event) override;
    // Kept for the next hand-out: the object's animators outlive its time
    // off the layer stack.
    void ClearAnimatedEntities() override {}

    // Event search over the shown tier: open (unlocked) and never rated.
    int FindFirstUnratedEvent() const;
    int FindAutoSelectedEventAfterFirstTimeCompleted(int index) const;

    // Buttons.
    bool OnBackPressed();
    bool OnHomePressed();
    bool OnCarPressed();
    bool OnCareerPressed();
    bool OnAcceptPressed();
    bool OnDuelnetPressed();
    bool OnDuelnetEventDetailsPressed();
    // The no-network notice's confirm: nothing more.
    bool OnWifi3gConnectionNotFound();
    // The notice of a missing network.
    static constexpr const wchar_t* kNoInternetId = L"UI_NO_INTERNET";
    bool OnEventPressed(int index);
    bool OnTierPressed(int tierIndex);

    // The map.
    void InitializeEventSelect();
    void InitialiseEventMap();
    float GetEventMapAnchorYOffset(int tierIndex) const;
    float GetMapPixelOffsetY() const;
    void UpdateCloudPosition();
    void InitialiseLargeEventMarker(const qx::String& name, bool unlocked, bool isNewUnlock, const RacePtr& race);
    void UpdateMarkerSelected(const qx::String& name, bool selected);
    void SetButtonSelected(const qx::String& subLayout, const qx::String& button, const qx::String& icon,
                           bool selected);
    void StartUnlockEvents();
    void UpdateUnlockEvents();

    // The details.
    void InitializeEventInfo();
    qx::String GetStarRequirementsString(const RacePtr& race, gamedata::CareerType::CareerType career,
                                         event::Rating::Rating rating) const;
    // The rewards as the panel shows them for the rating: bronze halved at
    // bronze or better, silver halved at silver or better, gold three
    // quarters at gold (rounded toward zero).
    static void GetShownRewards(const RacePtr& race, int rating, int32_t& bronze, int32_t& silver, int32_t& gold);
    // The font the star line keeps for its text's width.
    static const wchar_t* ChooseStarFont(const boost::function<float(const wchar_t* font)>& widthIn, bool tablet);

    // Tiers.
    void UpdateTierButtonSelection();
    void StartUnlockTiers();
    void UpdateUnlockTiers();
    void SetupEventSelectButtons(int screenId);

    // State, for the screens around and for tests.
    const StringList& GetTierIds() const { return m_tierIds; }
    const StringList& GetEventIds() const { return m_eventIds; }
    bool IsCop() const { return m_isCop; }
    int32_t GetTierIndex() const { return m_tierIndex; }
    int32_t GetPreviousTierIndex() const { return m_previousTierIndex; }
    int32_t GetSelectedEvent() const { return m_selectedEvent; }
    const std::vector<EventUnlock>& GetEventUnlocks() const { return m_eventUnlocks; }
    const std::vector<EventUnlock>& GetTierUnlocks() const { return m_tierUnlocks; }
    bool IsEventStarting() const { return m_eventStarting; }
    bool HadNewUnlocks() const { return m_hadNewUnlocks; }
    bool IsCareerSwitched() const { return m_careerSwitched; }
    size_t GetNewEventUnlockCount() const { return m_newEventUnlocks.size(); }
    size_t GetNewTierUnlockCount() const { return m_newTierUnlocks.size(); }
    float GetElapsedSeconds() const { return m_elapsedSeconds; }
    const Services& GetServices() const { return m_services; }
    // The marker colour of an environment type (1 coast, 2 desert, 3
    // mountain; white for any other).
    qx::Color GetEnvironmentColour(int environmentType) const;

private:
    // With a network: the return screen stored, then the friends list for
    // a logged-in player without friends, else otherwiseScreen; without
    // one the no-internet notice over this screen.
    void InternalEnterFriendsScreens(int32_t otherwiseScreen);
    gamedata::CareerType::CareerType InternalCareer() const;
    // The tier ids of the career, the event ids of a tier (empty when the
    // game description lacks them).
    StringList InternalTierIds(gamedata::CareerType::CareerType career) const;
    StringList InternalEventIds(const qx::String& tierId) const;
    RacePtr InternalRace(int eventIndex) const;
    bool InternalTierUnlocked(int tierIndex) const;
    bool InternalEventUnlocked(const qx::String& eventId) const;
    int InternalRating(const qx::String& eventId) const;
    bool InternalOpenAndUnrated(int eventIndex) const;
    int InternalIndexOfEvent(const qx::String& eventId) const;
    // Takes the progression's news once (the first hand-out).
    void InternalTakeNews();
    int InternalChooseSelectedEvent(int firstNew) const;
    void InternalPlay(const qx::String& sound) const;
    void InternalTip(const wchar_t* key) const;
    void InternalSave() const;
    qx::String InternalString(const qx::String& id) const;
    qx::String InternalLockedRequirement(const qx::String& eventId) const;
    qx::String InternalRankTitle(const qx::String& rankId) const;
    void InternalAddButton(const boost::shared_ptr<qx::layout::Layout>& layout, const wchar_t* name,
                           const boost::function<bool()>& callback, const qx::String& sound, int idleState);
    void InternalSetIdleState(LayoutButton* button, int idleState) const;
    // The layout of the sub-layout (null when the layout lacks it).
    static boost::shared_ptr<qx::layout::Layout> InternalSubLayout(const boost::shared_ptr<qx::layout::Layout>& layout,
                                                                   const qx::String& name);
    // The sub-layout's own layout among the layout's sub-layouts, at any
    // depth, that holds an entity of the name; null when none does.
    static boost::shared_ptr<qx::layout::Layout> InternalHolder(const boost::shared_ptr<qx::layout::Layout>& layout,
                                                                const qx::String& name);
    // Holds an entity of the current layout (found at any depth) at the
    // anchor offset through its animator.
    void InternalHoldAt(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& name, float x, float y,
                        InterpolationType easing);
    void InternalAnimate(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& name,
                         TransitionType type, TransitionFlags flags, float delay);
    void InternalRegister(const boost::shared_ptr<qx::layout::Layout>& layout, const qx::String& name,
                          const qx::BaseRectangle<float>& rect, int screenId);
    boost::shared_ptr<AnimatedEntity> InternalAnimator(const boost::shared_ptr<qx::layout::Entity>& entity) const;
    bool InternalIgnoreLocks() const;

    Services m_services;
    StringList m_tierIds;
    StringList m_eventIds;
    bool m_isCop = true;
    int32_t m_tierIndex = 0;
    int32_t m_previousTierIndex = 0;
    int32_t m_selectedEvent = 0;
    qx::Color m_environmentColour1;
    qx::Color m_environmentColour3;
    qx::Color m_environmentColour2;
    qx::Color m_selectedMarkerColour;
    boost::shared_ptr<qx::layout::Entity> m_cloudEntity;
    boost::shared_ptr<qx::layout::Entity> m_cloudWrapEntity;
    float m_elapsedSeconds = 0.0f;
    std::vector<std::pair<event::Rating::Rating, event::Rating::Rating>> m_newRatings;
    std::vector<boost::shared_ptr<gamedata::UnlockInfo>> m_newEventUnlocks;
    std::vector<boost::shared_ptr<gamedata::UnlockInfo>> m_newTierUnlocks;
    std::vector<EventUnlock> m_eventUnlocks;
    std::vector<EventUnlock> m_tierUnlocks;
    bool m_checkTierPopups = false;
    bool m_hadNewUnlocks = false;
    bool m_careerSwitched = false;
    bool m_eventStarting = false;
    bool m_inputCallbacksInitialized = false;
    bool m_newsTaken = false;
    bool m_newEventRedirected = false;
    // The tap callbacks sit on the layout database's shared layouts, which
    // outlive the object: they reach it through this, emptied when it goes.
    boost::shared_ptr<EventSelectLayoutLayer*> m_self;
};

}  // namespace ui
}  // namespace zarn
