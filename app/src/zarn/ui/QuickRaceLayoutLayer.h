#pragma once
// Screen 35, the quick-race set-up ("UI_QUICKRACE"): five left/right rows
// pick a side (row 1, optional in the layout), a race shown by its event
// type (2), an environment (3), a time of day (4) and a car (5). The rows
// depend on each other through their change handlers: a side reloads the
// cars and races and restores that side's remembered choices, an
// environment reloads the races and the times of day, a race takes the
// time of day shown. "BTN_RANDOM" draws every row, "BTN_OK" remembers and
// saves both sides' choices and loads the race with the chosen car behind
// a fade, "BTN_BACK" saves and returns to the main menu.
//
// Each side's choices live in a gamedata::QuickRaceInfo, read from the
// save at construction; StoreQuickRaceInfo keeps the rows in the shown
// side's record on every side switch, SaveQuickRaceInfo writes both records
// and the save file.
//
// What the screen reads and starts goes through Services, which the
// application fills when it registers the screen. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/ui/LayoutLayer.h"

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace event {
namespace description {
class RaceDescriptionComponent;
}  // namespace description
}  // namespace event
namespace gamedata {
class GameDescriptionComponent;
class QuickRaceEventsDescriptionComponent;
}  // namespace gamedata
namespace ui {

class ArrowBox;
class LayoutLayerFactory;

class QuickRaceLayoutLayer : public LayoutLayer {
public:
    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> CarPtr;
    typedef qx::componentsold::component_ptr<event::description::RaceDescriptionComponent> RacePtr;

    // The services the screen uses; an empty one (or one answering null)
    // is skipped.
    struct Services {
        boost::function<gamedata::ProgressionManager*()> m_GetProgression;
        boost::function<gamedata::GameDescriptionComponent*()> m_GetGameDescription;
        boost::function<gamedata::QuickRaceEventsDescriptionComponent*()> m_GetQuickRaceEvents;
        // Application::LoadEvent (race, fade).
        boost::function<void(const RacePtr&, bool)> m_LoadEvent;
        // SaveGame::Save to the save file.
        boost::function<void()> m_SaveGame;
        // A uniform integer from 0 to count - 1 (count at least 1), from
        // the application's fast generator.
        boost::function<int(int count)> m_RandomBelow;
        // Queues the pop-up tip of the key unless it was queued or shown
        // before.
        boost::function<void(const qx::String& key)> m_RaiseTip;
    };

    static constexpr int kRowCount = 5;
    // Row k + 1's sub-layout and background.
    static const wchar_t* const kRowSubLayouts[kRowCount];  // "UI_BUTTON_LEFT_RIGHT_1" ..
    static const wchar_t* const kRowBackgrounds[kRowCount];  // "BG_BTN_1" ..
    static const wchar_t* const kTitleId;                    // "UI_QUICKRACE"
    static const wchar_t* const kTipKey;                     // "TUTORIAL_QUICKRACE"
    static const wchar_t* const kCopItem;                    // "TEXT_COP"
    static const wchar_t* const kRacerItem;                  // "TEXT_RACER"
    static const wchar_t* const kEnvironments[3];            // "UI_MOUNTAINS", "UI_DESERT", "UI_COASTAL"
    static const wchar_t* const kBackSubLayout;              // "UI_BUTTON_BACK"
    static const wchar_t* const kBackButton;                 // "BTN_BACK"
    static const wchar_t* const kButtonsSubLayout;           // "UI_BUTTON_QUICKRACE"
    static const wchar_t* const kAcceptButton;               // "BTN_OK"
    static const wchar_t* const kRandomButton;               // "BTN_RANDOM"
    static const wchar_t* const kButtonLine;                 // "LINE"

    // Makes the factory build this screen, with the services, for screen 35.
    static void RegisterScreen(LayoutLayerFactory& factory, const Services& services);

    QuickRaceLayoutLayer(int screenId, const Services& services);
    ~QuickRaceLayoutLayer() override;

    void OnConstruction() override;
    bool OnLayoutEvent(const qx::Event& event) override;
    void OnTransitionIn() override;
    void OnFinishedTransitionIn() override;
    void InitializeInputCallbacksOnLayouts() override;
    void CreateAnimations() override;
    void InitializeAnimations() override;
    void OnPointerPress(const qx::Event& event) override;
    void OnPointerMove(const qx::Event& event) override;
    void OnPointerRelease(const qx::Event& event) override;

    // Row change handlers (item id, item index).
    void OnCareerItemSelected(const qx::String& id, int index);
    void OnEventItemSelected(const qx::String& id, int index);
    void OnTrackItemSelected(const qx::String& id, int index);
    void OnTimeItemSelected(const qx::String& id, int index);
    void OnCarItemSelected(const qx::String& id, int index);

    // Buttons; each answers true. Accept does nothing while no race or no
    // car is chosen.
    bool OnAcceptPressed();
    bool OnBackPressed();
    bool OnRandomPressed();

    void LoadCarChoices();
    void LoadRaceChoices();
    void ResetTimeBox();
    void ResetEventBox();
    void ResetCarBox();
    void StoreQuickRaceInfo();
    void SaveQuickRaceInfo();
    void ResetOptionsFromPreviousSession();
    void UpdateUIColours();

    // Rows 1 to 5 (row 1 null when the layout has none; any row null
    // before construction).
    const boost::shared_ptr<ArrowBox>& GetRow(int row) const;
    gamedata::CareerType::CareerType GetCurrentCareer() const { return m_currentCareer; }
    const CarPtr& GetSelectedCar() const { return m_selectedCar; }
    const RacePtr& GetSelectedRace() const { return m_selectedRace; }
    const orvostl::vector<CarPtr>& GetCarChoices() const { return m_carChoices; }
    const orvostl::vector<RacePtr>& GetRaceChoices() const { return m_raceChoices; }
    const gamedata::QuickRaceInfo& GetQuickRaceInfo(gamedata::CareerType::CareerType career) const;

private:
    gamedata::QuickRaceInfo& InternalInfo();
    // The rows' rectangle parent: the view in its current orientation.
    qx::BaseRectangle<float> InternalArea() const;
    // Sets the row to the item of the id when it has one; false otherwise.
    static bool InternalSelect(const boost::shared_ptr<ArrowBox>& row, const qx::String& id);

    Services m_Services;
    boost::shared_ptr<ArrowBox> m_careerBox;
    boost::shared_ptr<ArrowBox> m_eventBox;
    boost::shared_ptr<ArrowBox> m_trackBox;
    boost::shared_ptr<ArrowBox> m_timeBox;
    boost::shared_ptr<ArrowBox> m_carBox;
    gamedata::CareerType::CareerType m_currentCareer = gamedata::CareerType::Cop;
    CarPtr m_selectedCar;
    RacePtr m_selectedRace;
    orvostl::vector<CarPtr> m_carChoices;
    orvostl::vector<RacePtr> m_raceChoices;
    gamedata::QuickRaceInfo m_copQuickRaceInfo;
    gamedata::QuickRaceInfo m_racerQuickRaceInfo;
};

}  // namespace ui
}  // namespace zarn
