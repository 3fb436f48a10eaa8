/*
 * Connects the game's screens to the running application. Each Make function fills one screen's
 * table of callbacks, and RegisterApplicationScreens hands the tables to the layout layer factory,
 * which uses them for screens created later. The callbacks capture the application's address and
 * look up the race layer, progression, options or sound when called, so the tables can be built
 * before those parts exist, but the application must outlive them. A missing part usually means a
 * default answer or no action. Leaving a race goes through two shared routes: LoadMenusBehindFade
 * for the menus and ReturnToShowroom for the showroom.
 */
#include "zarn/ApplicationScreens.h"
#include "zarn/ApplicationDuelnet.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "general/http/corvid/Corvid.h"
#include "general/http/corvid/PersonaDetails.h"
#include "qx/layout/LayoutData.h"
#include "qx/pelio/PELIO.h"
#include "zarn/Application.h"
#include "zarn/debug/CareerEditor.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/save/SaveGame.h"
#include "zarn/showroom/ReturnToShowroom.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/tips/PopUpTipManager.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/WidgetSupport.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/MultiplayerLayoutLayer.h"
#include "zarn/ui/ScreenIds.h"

namespace qx {
namespace app {

namespace {

// A finished race leaves by a fade to a loading screen: the main-menu
// loader of the entry mode, whose loading screen clears the game's layers.
void LoadMenusBehindFade(Application& application, int mode)
{
    Application::LayerFactories& factories = application.GetLayerFactories();
    LayerStack* stack = application.GetLayerStack();
    // Without a loader factory or a layer stack nothing is pushed and the current screen stays up.
    if (!factories.m_MainMenuLoadingScreen || !stack)
        return;
    const Application::LayerPointer loading = factories.m_MainMenuLoadingScreen(application, mode);
    if (!loading)
        return;
    // The fade is optional. When there is one it receives the loading screen as its target and is
    // the only layer pushed here; otherwise the loading screen goes on the stack directly.
    const Application::LayerPointer fade = factories.m_FadeTo ? factories.m_FadeTo(application, loading) : nullptr;
    stack->Push(fade ? fade : loading);
}

// The save database written to the save file.
bool SaveNow(Application& application)
{
    // A missing save game gives the same false as a failed write, so callers cannot tell the two
    // apart.
    return application.GetSaveGame() && application.GetSaveGame()->Save(zarn::save::SaveGame::s_FilepathBin);
}

// Queues the pop-up tip of the key (and the tips chained after it) when it
// was neither queued nor shown before; true when it was queued.
bool QueueDueTip(const String& key)
{
    // No tip manager and an unknown key both end in false, the same answer as for a tip that was
    // already queued or shown.
    zarn::tips::PopUpTipManager* tips = zarn::tips::PopUpTipManager::GetInstance();
    zarn::tips::PopUpTip* tip = tips ? tips->FindTip(key) : nullptr;
    if (!tip || !tip->ShouldCheck())
        return false;
    tip->Enqueue();
    return true;
}

// The running race of the race layer, or null.
const zarn::event::RaceComponent* CurrentRace(const Application& application)
{
    // The layer is held by value during the lookup, but the returned pointer owns nothing. Callers
    // use it at once and do not store it, because the race goes away with its layer.
    const auto layer = application.GetRaceLayer();
    const auto* adapter =
        layer ? dynamic_cast<const zarn::event::RaceComponentAdapter*>(layer->GetRaceComponent().get()) : nullptr;
    return adapter ? adapter->GetRaceComponent() : nullptr;
}

// A quick race is under way from the accept on the quick-race screen until
// that screen opens again: the quick-race list holds its race meanwhile.
bool IsQuickRaceSelected(const Application& application)
{
    // Having the quick-race list is not enough: it must also hold a selected race. Without the
    // list the answer is false.
    const auto events = application.GetQuickRaceEventsDescription();
    return events && events->GetSelectedRace();
}

}  // namespace

// Fills the single-player pause screen's callbacks. The multiplayer pause screen copies several of
// them, so a change to one of those changes both screens.
zarn::ui::PauseLayoutLayer::Services MakePauseServices(Application& application)
{
    using zarn::ui::PauseLayoutLayer;
    Application* app = &application;
    // This helper is copied into the callbacks below and fetches the layer again on every call.
    // One table therefore serves whichever race is running, and a null layer means there is none.
    const auto race = [app] { return app->GetRaceLayer(); };
    PauseLayoutLayer::Services s;
    s.m_HasRaceLayer = [race] { return static_cast<bool>(race()); };
    s.m_SetRacePaused = [race](bool paused) {
        if (const auto layer = race())
            layer->SetPaused(paused);
    };
    // The race layer and its input layer can each be absent, and either case makes this a no-op.
    // The same holds for m_ManualControlSet.
    s.m_ResetDrivingInput = [race] {
        if (const auto layer = race())
            if (layer->GetInputLayer())
                layer->GetInputLayer()->Reset();
    };
    s.m_ManualControlSet = [race] {
        if (const auto layer = race())
            if (layer->GetInputLayer())
                layer->GetInputLayer()->ManualControlSet();
    };
    s.m_BeginRestart = [race] {
        if (const auto layer = race())
            layer->BeginRestart();
    };
    s.m_PostQuitTelemetry = [race] {
        if (const auto layer = race())
            layer->GetUsageRecords().PostTelemetryEventQuit();
    };
    // The tutorial's intro counts as the tutorial: pausing there offers
    // to skip it too.
    s.m_IsInTutorial = [race, app] {
        // The tutorial itself is asked of the race layer's component through its interface, which
        // works for whatever class stands behind it.
        const auto layer = race();
        if (layer && layer->GetRaceComponent() && layer->GetRaceComponent()->IsInTutorial())
            return true;
        // The intro is known only to the RaceComponent behind the adapter. If the layer's
        // component is not that adapter, CurrentRace gives null and the first test alone decides.
        const zarn::event::RaceComponent* component = CurrentRace(*app);
        return component && component->IsInTutorialIntro();
    };
    s.m_GetLocalDriver = [race] {
        const auto layer = race();
        // A missing driver has to be ruled out first, because below any side other than kCop
        // counts as the racer.
        if (!layer || !layer->GetRaceComponent() || !layer->GetRaceComponent()->GetLocalPlayerDriver())
            return PauseLayoutLayer::kNoLocalDriver;
        return layer->GetPlayerSide() == zarn::layers::IRaceUsageSource::PlayerSide::kCop
                   ? PauseLayoutLayer::kCopDriver
                   : PauseLayoutLayer::kRacerDriver;
    };
    s.m_FadeSoundCategory = [](const String& category, float volume) {
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
            sound->StartCategoryFade(category, zarn::sound::SoundManager::kFadeSpeedFast, volume);
    };
    // Without options this reads as off.
    s.m_IsAutoAccelerate = [app] { return app->GetOptions() && app->GetOptions()->m_AutoAccelerate.GetValue(); };
    s.m_ClearPlayTutorial = [app] {
        if (app->GetOptions())
            app->GetOptions()->m_RunTutorial = false;
    };
    // The answer is the option recording that the game started with the tutorial; no state of the
    // career select screen is read.
    s.m_IsChoosingCareer = [app] { return app->GetOptions() && app->GetOptions()->m_StartedWithTutorial; };
    s.m_IsTutorialComplete = [app] { return app->GetProgressionManager() && app->GetProgressionManager()->IsTutorialComplete(); };
    s.m_SetTutorialComplete = [app] {
        if (app->GetProgressionManager())
            app->GetProgressionManager()->SetTutorialComplete(true);
    };
    // Asks about new cars only. New events are a separate question, which the showroom and friends
    // screens ask with ProgressionType::Events.
    s.m_HasNewCarUnlocks = [app] {
        return app->GetProgressionManager() &&
               app->GetProgressionManager()->HasNewUnlocks(zarn::gamedata::ProgressionType::Cars);
    };
    s.m_SaveGame = [app] { return SaveNow(*app); };
    // A race started from the friends screens' wall goes back to them.
    s.m_IsFriendsRace = [app] { return app->IsRaceStartedFromWall(); };
    s.m_ClearSpecialObjects = [app] {
        if (app->GetSpecialObjectManager())
            app->GetSpecialObjectManager()->Clear();
    };
    s.m_ResetAchievements = [app] {
        if (app->GetAchievements())
            app->GetAchievements()->Reset();
    };
    // Nothing is captured because PELIO is process-wide; GetPELIO gives a reference, so there is
    // no null case to handle.
    s.m_LogUsage = [](int32_t id, int32_t kind, const String& text) {
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(id, kind, text);
    };
    // The mode goes unchanged to the application's main-menu loader, so its values must be ones
    // that factory understands.
    s.m_LoadMenus = [app](int mode) { LoadMenusBehindFade(*app, mode); };
    // Backing out of the showroom walks back through the quick-race screen
    // after a quick race, else through career select.
    s.m_ReturnToShowroom = [app] { zarn::showroom::ReturnToShowroom(*app, IsQuickRaceSelected(*app)); };
    return s;
}

// Fills the two-player pause screen's callbacks, mostly from the single-player table. Restart,
// save, tutorial and showroom callbacks are not set, so this screen's ways out are the menus and
// dropping the session.
zarn::ui::MultiplayerPauseLayoutLayer::Services MakeMultiplayerPauseServices(Application& application)
{
    using zarn::ui::MultiplayerPauseLayoutLayer;
    Application* app = &application;
    const auto race = [app] { return app->GetRaceLayer(); };
    // The single-player screen's calls on the race and the game are the
    // same ones.
    const zarn::ui::PauseLayoutLayer::Services pause = MakePauseServices(application);
    MultiplayerPauseLayoutLayer::Services s;
    s.m_GetMultiplayer = [app] { return app->GetMultiplayer(); };
    // Passing an empty pointer clears the application's session slot, the same slot
    // m_GetMultiplayer reads.
    s.m_DropMultiplayer = [app] { app->SetMultiplayer(boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer>()); };
    // The copied callbacks carry their own captures, so they remain valid after the local pause
    // table is gone.
    s.m_HasRaceLayer = pause.m_HasRaceLayer;
    s.m_SetRacePaused = pause.m_SetRacePaused;
    s.m_ResetDrivingInput = pause.m_ResetDrivingInput;
    s.m_ManualControlSet = pause.m_ManualControlSet;
    s.m_PostQuitTelemetry = pause.m_PostQuitTelemetry;
    // A lost connection is reported apart from a quit, and the single-player table has no such
    // callback, so it is built here from the race layer.
    s.m_PostDisconnectTelemetry = [race] {
        if (const auto layer = race())
            layer->GetUsageRecords().PostTelemetryEventDisconnect();
    };
    s.m_FadeSoundCategory = pause.m_FadeSoundCategory;
    s.m_IsAutoAccelerate = pause.m_IsAutoAccelerate;
    s.m_ClearSpecialObjects = pause.m_ClearSpecialObjects;
    s.m_ResetAchievements = pause.m_ResetAchievements;
    s.m_LoadMenus = pause.m_LoadMenus;
    return s;
}

// Creates the screen by its id, which works only once MultiplayerPauseLayoutLayer has been
// registered with the factory. The two-player session calls this through its m_PushPauseScreen
// service.
void PushMultiplayerPauseScreen(Application& application)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    LayerStack* stack = application.GetLayerStack();
    // The stack is checked before the screen is created, so no screen is built that could not be
    // shown.
    const boost::shared_ptr<zarn::ui::LayoutLayer> screen =
        factory && stack ? factory->CreateLayoutLayer(zarn::ui::kMultiplayerPauseScreen) : nullptr;
    if (screen)
        stack->Push(screen);
}

// The options preview the music at the application's scale.
static_assert(zarn::ui::OptionsLayoutLayer::kMusicVolumeScale == Application::kMusicVolumeScale,
              "the options screens scale the music as the application does");

// Fills the options screens' callbacks. The sound ones fetch the manager on each call and do
// nothing, or answer false, when there is none.
zarn::ui::OptionsLayoutLayer::Services MakeOptionsServices(Application& application)
{
    using zarn::sound::SoundManager;
    Application* app = &application;
    zarn::ui::OptionsLayoutLayer::Services s;
    // Passes on whatever the application holds, which may be null, so the screen has to check it.
    s.m_GetOptions = [app] { return app->GetOptions(); };
    s.m_IsGameMusicEnabled = [] {
        const SoundManager* sound = SoundManager::GetSoundManager();
        return sound && sound->IsMusicEnabled();
    };
    s.m_ForceEnableMusic = [] {
        if (SoundManager* sound = SoundManager::GetSoundManager())
            sound->ForceEnableMusic();
    };
    s.m_PlayUserMusic = [] {
        if (SoundManager* sound = SoundManager::GetSoundManager())
            sound->PlayUserMusic();
    };
    s.m_SetCategoryVolume = [](const char* category, float volume) {
        if (SoundManager* sound = SoundManager::GetSoundManager())
            sound->SetCategoryVolume(category, volume);
    };
    s.m_SaveGame = [app] { return SaveNow(*app); };
    s.m_ResetProgress = [app] {
        if (app->GetSaveGame())
            app->GetSaveGame()->Reset(true, false);
    };
    s.m_StartTutorial = [app] { app->StartTutorial(zarn::gamedata::CareerType::Cop, true); };
    s.m_LogUsage = [](int32_t id, int32_t code, const String& text) {
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(id, code, text);
    };
    // The variant for usage events that carry two code and text pairs; m_LogUsage sends just one.
    s.m_LogUsagePair = [](int32_t id, int32_t code, const String& key, int32_t code2, const String& text) {
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(id, code, key, code2, text);
    };
    s.m_ReloadStrings = [](int locale) {
        // Layouts keep resolved strings of their own, so these are dropped before the new locale
        // is loaded; otherwise a layout could go on showing the old language. The reload still
        // runs when there is no layout data.
        if (qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance())
            layouts->ClearCachedStrings();
        zarn::ui::LocaleUtilities::ReloadStrings(locale);
    };
    s.m_IsTwoPlayerRace = [app] { return app->HasTwoPlayerSession(); };
    s.m_GetSelectedCareer = [app] {
        // Start-up is checked first, so a call made before it completes gets 0 without touching
        // the progression manager. The same 0 is returned when there is no manager.
        return app->IsStartupComplete() && app->GetProgressionManager()
                   ? static_cast<int>(app->GetProgressionManager()->GetSelectedCareer())
                   : 0;
    };
    return s;
}

// Fills the showroom's callbacks. The chosen car can go to two places: the quick-race setup of the
// selected career, or the progression manager's own selected car.
zarn::ui::ShowroomLayoutLayer::Services MakeShowroomServices(Application& application)
{
    using zarn::gamedata::CareerType::CareerType;
    Application* app = &application;
    zarn::ui::ShowroomLayoutLayer::Services s;
    s.m_GetSelectedCareer = [app] {
        return app->GetProgressionManager() ? static_cast<int>(app->GetProgressionManager()->GetSelectedCareer()) : 0;
    };
    s.m_StartMenuMusic = [] {
        if (zarn::sound::SoundManager* sound = zarn::sound::SoundManager::GetSoundManager())
            sound->StartMusic(zarn::ui::ShowroomLayoutLayer::kMenuMusic, false);
    };
    // Makes a sound at the origin and hands it over as a shared pointer. No copy is kept here, so
    // the screen must hold it for as long as it needs it.
    s.m_MakeSound = [](const String& id) {
        return boost::make_shared<zarn::sound::Sound>(id, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), false);
    };
    // Says only that the quick-race content exists, not that a race was picked from it;
    // IsQuickRaceSelected tests that.
    s.m_IsQuickRaceReady = [app] { return static_cast<bool>(app->GetQuickRaceEventsDescription()); };
    s.m_SetQuickRaceCar = [app](const String& car) {
        const boost::shared_ptr<zarn::gamedata::ProgressionManager>& progression = app->GetProgressionManager();
        if (!progression)
            return;
        const CareerType career = progression->GetSelectedCareer();
        // The setup is read whole, changed in one field and written back under the same career.
        // Building a new one instead would lose the other quick-race choices.
        zarn::gamedata::QuickRaceInfo info = progression->GetQuickRaceInfo(career);
        info.m_Car = car;
        progression->SetQuickRaceInfo(info, career);
    };
    s.m_SetSelectedCar = [app](const String& car) {
        if (app->GetProgressionManager())
            app->GetProgressionManager()->SetSelectedCar(car);
    };
    s.m_SaveGame = [app] { return SaveNow(*app); };
    // Asks about new events, where the pause and credits screens ask about new cars.
    s.m_HasNewEventUnlocks = [app] {
        return app->GetProgressionManager() &&
               app->GetProgressionManager()->HasNewUnlocks(zarn::gamedata::ProgressionType::Events);
    };
    // A race started from the friends screens' wall goes back to them.
    s.m_IsFriendsRace = [app] { return app->IsRaceStartedFromWall(); };
    s.m_LoadMenus = [app](int mode) { LoadMenusBehindFade(*app, mode); };
    return s;
}

// Fills the credits screen's callbacks. They read the race that was just driven, so the race layer
// must still be there while the screen decides where to go.
zarn::ui::CreditsLayoutLayer::Services MakeCreditsServices(Application& application)
{
    Application* app = &application;
    zarn::ui::CreditsLayoutLayer::Services s;
    // The congratulations follow the race that made every event of both
    // careers gold.
    s.m_IsCareerCompleteRace = [app] {
        // Once the race layer is gone there is no race to ask and the answer turns false, so this
        // has to be read before the menus' loading screen clears the layers.
        const zarn::event::RaceComponent* race = CurrentRace(*app);
        return race && race->IsAllGold();
    };
    s.m_HasNewCarUnlocks = [app] {
        return app->GetProgressionManager() &&
               app->GetProgressionManager()->HasNewUnlocks(zarn::gamedata::ProgressionType::Cars);
    };
    // As from the pause screen: through the quick-race screen when the race
    // was a quick one.
    s.m_ReturnToShowroom = [app] { zarn::showroom::ReturnToShowroom(*app, IsQuickRaceSelected(*app)); };
    s.m_LoadMenus = [app](int target) { LoadMenusBehindFade(*app, target); };
    return s;
}

// Fills the friends screens' callbacks: the account, the ways on after a race, the wall and the
// comparison of results. The account ones capture nothing, since Corvid is a process-wide
// instance, and treat its absence as logged out.
zarn::ui::DuelnetLayoutLayer::Services MakeDuelnetServices(Application& application)
{
    using general::http::corvid::Corvid;
    Application* app = &application;
    zarn::ui::DuelnetLayoutLayer::Services s;
    s.m_IsLoggedIn = [] { return Corvid::GetInstance() && Corvid::GetInstance()->IsLoggedIn(); };
    s.m_IsTiedToAccount = [] { return Corvid::GetInstance() && Corvid::GetInstance()->IsTiedToAccount(); };
    s.m_LoginIgnored = [] {
        if (Corvid* account = Corvid::GetInstance())
            account->LoginIgnored();
    };
    s.m_GetPersonaName = [] {
        Corvid* account = Corvid::GetInstance();
        // The account service can exist without persona details, so both are checked; the name is
        // empty if either is missing.
        return account && account->GetPersonaDetails() ? account->GetPersonaDetails()->m_DisplayName : String();
    };
    s.m_GetReturnScreen = [app] { return app->GetDuelnetReturnScreen(); };
    s.m_HasRaceLayer = [app] { return static_cast<bool>(app->GetRaceLayer()); };
    // The race component of the race layer's race, or null.
    const auto finished = [app]() -> const zarn::event::RaceComponent* {
        // The same lookup as CurrentRace. The explicit return type makes the race read-only for
        // the callbacks that copy this helper, although the adapter gives out a non-const pointer.
        const auto layer = app->GetRaceLayer();
        const auto* adapter =
            layer ? dynamic_cast<const zarn::event::RaceComponentAdapter*>(layer->GetRaceComponent().get()) : nullptr;
        return adapter ? adapter->GetRaceComponent() : nullptr;
    };
    // The credits depend on IsCareerCompleted, while the congratulations below depend on
    // IsAllGold, the test the credits screen uses too. Without a race both are false.
    s.m_ShouldShowCredits = [finished] { return finished() && finished()->IsCareerCompleted(); };
    s.m_ShouldShowCareerComplete = [finished] { return finished() && finished()->IsAllGold(); };
    s.m_HasNewCarUnlocks = [app] {
        return app->GetProgressionManager() &&
               app->GetProgressionManager()->HasNewUnlocks(zarn::gamedata::ProgressionType::Cars);
    };
    s.m_HasNewEventUnlocks = [app] {
        return app->GetProgressionManager() &&
               app->GetProgressionManager()->HasNewUnlocks(zarn::gamedata::ProgressionType::Events);
    };
    // Reads the same flag as m_IsFriendsRace on the pause screen and in the showroom. The wall
    // sets it through m_SetRaceFromTimeboard below.
    s.m_IsRaceFromTimeboard = [app] { return app->IsRaceStartedFromWall(); };
    s.m_IsReturnToMenuEnabled = [] { return zarn::debug::CareerEditor::GetReturnToMenu(); };
    s.m_HasMultiplayer = [app] { return static_cast<bool>(app->GetMultiplayer()); };
    // The state arrives as a plain int and is cast unchecked, so it must be a valid ZARNState
    // value. Without a session the call does nothing.
    s.m_SetMultiplayerState = [app](int state) {
        if (app->GetMultiplayer())
            app->GetMultiplayer()->SetState(static_cast<zarn::multiplayer::ZARNState::ZARNState>(state));
    };
    s.m_GetSelectedEventMapScreen = [app] {
        const boost::shared_ptr<zarn::gamedata::ProgressionManager>& progression = app->GetProgressionManager();
        const auto& description = app->GetGameDescription();
        // A result of 0 means no event map. It is returned when the progression, the game
        // description, the selected race or its tier is missing, and also when the screen history
        // does not have the expected length.
        if (!progression || !description)
            return 0;
        const auto race = description->GetRaceDescription(progression->GetSelectedEventID());
        if (!race || !race->GetTierDescription())
            return 0;
        // The history is looked up by the tier's position within its career, not by its id, hence
        // the conversion.
        const int tier = progression->GetTierIndexInCareer(race->GetTierDescription()->m_TierID);
        // The showroom's history names the same map: its third entry.
        const orvostl::vector<int> screens = zarn::showroom::GetShowroomReturnScreens(false, race.get(), tier);
        // Index 2 is read only from a history of exactly four screens: 10, 11, 12, 13 gives 12,
        // while a history of three gives 0.
        return screens.size() == 4 ? screens[2] : 0;
    };
    s.m_LoadMenus = [app](int mode) { LoadMenusBehindFade(*app, mode); };
    s.m_ReturnToShowroom = [app, finished] {
        // Here the race itself says whether it was a quick one, where the pause and credits
        // screens ask the quick-race list. Without a race the route is the one for a career race.
        zarn::showroom::ReturnToShowroom(*app, finished() && finished()->IsQuickRace());
    };
    s.m_RestartRace = [app] {
        if (const auto layer = app->GetRaceLayer())
            layer->BeginRestart();
    };
    // QueueDueTip needs nothing from the application, so the plain function serves as the
    // callback. Its result tells the screen whether a tip was really queued.
    s.m_QueueTip = &QueueDueTip;
    s.m_PlaySound = &zarn::ui::PlayWidgetSound;
    s.m_LogUsage = [](int32_t id, int32_t kind, const String& text) {
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(id, kind, text);
    };
    s.m_GetRegisterURL = [] { return Corvid::GetRegisterURL(); };
    s.m_GetForgotPasswordURL = [] { return Corvid::GetForgotPasswordURL(); };
    s.m_GetLocaleCode = [app] {
        // The options store the locale as a number and the account service uses a code, so it is
        // converted here. Without options, locale 0 is converted.
        return zarn::ui::LocaleUtilities::GetCorvidLocaleCode(app->GetOptions() ? app->GetOptions()->m_Locale.GetValue()
                                                                                : 0);
    };
    // The wall: the application keeps the wall and career to come back to
    // from the wall's car select (its timeboard index is the wall's event
    // id), and races from the wall behind the loading screen.
    s.m_GetGameDescription = [app] { return app->GetGameDescription().get(); };
    s.m_GetProgression = [app] { return app->GetProgressionManager().get(); };
    s.m_LoadEvent = [app](const Application::RacePointer& race) { app->LoadEvent(race, true); };
    s.m_SetRaceFromTimeboard = [app](bool fromWall) { app->SetRaceStartedFromWall(fromWall); };
    s.m_GetTimeboardReturnEventID = [app] { return static_cast<int32_t>(app->GetTimeboardIndex()); };
    s.m_SetTimeboardReturnEventID = [app](int32_t id) { app->SetTimeboardIndex(static_cast<int>(id)); };
    // The career is kept apart from the wall's event id, so a screen that records where to return
    // must set both.
    s.m_GetTimeboardReturnCareer = [app] { return app->GetTimeboardCareer(); };
    s.m_SetTimeboardReturnCareer = [app](int career) { app->SetTimeboardCareer(career); };
    // The friends screens and the comparison after a race.
    s.m_LogUsagePair = [](int32_t id, int32_t key1, const String& value1, int32_t key2, const String& value2) {
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(id, key1, value1, key2, value2);
    };
    s.m_GetLocalRating = [finished] {
        const zarn::event::RaceComponent* race = finished();
        // Three outcomes are kept apart: no race at all, a race whose result carries no rating,
        // and an actual rating.
        if (!race)
            return zarn::ui::DuelnetLayoutLayer::kRatingNoRace;
        // Casting an empty result gives an empty pointer, so a driver with no result yet is
        // reported as not rated.
        const auto rated =
            boost::dynamic_pointer_cast<zarn::event::RatedEventResult>(race->GetEventResult(race->GetLocalDriver()));
        return rated ? static_cast<int>(rated->GetRating()) : zarn::ui::DuelnetLayoutLayer::kRatingNotRated;
    };
    s.m_HasTutorialState = [finished] { return finished() && finished()->HasTutorialState(); };
    // The screen chooses the kinds of unlock here, unlike the two fixed questions above.
    s.m_HasNewUnlocks = [app](int types) {
        return app->GetProgressionManager() && app->GetProgressionManager()->HasNewUnlocks(types);
    };
    // Takes the same types value as m_HasNewUnlocks, so a screen can clear just the kinds it asked
    // about.
    s.m_ResetNewUnlocks = [app](int types) {
        if (app->GetProgressionManager())
            app->GetProgressionManager()->ResetNewUnlocks(types);
    };
    return s;
}

namespace {

// The two-player lobby and its race start: the careers' cars with their
// unlock state and paint, the content's two-player races (read as a lobby
// opens: the content loads after the screens are registered), the selected
// career and the race load behind a fade.
void AddLobbyServices(Application& application, zarn::ui::MultiplayerLayoutLayer::Services& s)
{
    Application* app = &application;
    s.m_Lobby.m_GetCars = [app](int careerType) {
        // The descriptions are copied one by one into the lobby's own list type, in the content's
        // order. Without a game description the list is empty.
        zarn::multiplayer::LobbyDataHelper::CarList cars;
        if (app->GetGameDescription())
            for (const auto& car : app->GetGameDescription()->GetCarDescriptions(careerType))
                cars.push_back(car);
        return cars;
    };
    s.m_Lobby.m_IsCarUnlocked = [app](const String& id) {
        // Without a progression manager every car counts as locked, and its colour below is white.
        return app->GetProgressionManager() && app->GetProgressionManager()->IsCarUnlocked(id);
    };
    s.m_Lobby.m_GetCarColour = [app](const String& id) {
        return app->GetProgressionManager() ? app->GetProgressionManager()->GetCarColor(id) : qx::Color::WHITE;
    };
    s.m_GetRaces = [app] {
        // The empty list is spelled out because both returns must have the same type for the
        // lambda's deduced result. The lobby receives a copy of the races.
        if (!app->GetMultiplayerEventsDescription())
            return zarn::multiplayer::LobbyDataHelper::RaceList();
        return app->GetMultiplayerEventsDescription()->m_RaceDescriptions;
    };
    s.m_SetSelectedCareer = [app](int career) {
        // The career is cast unchecked from the lobby's int, and nothing is selected when there is
        // no progression manager.
        if (app->GetProgressionManager())
            app->GetProgressionManager()->SetSelectedCareer(
                static_cast<zarn::gamedata::CareerType::CareerType>(career));
    };
    s.m_LoadEvent = [app](const zarn::multiplayer::LobbyDataHelper::RacePtr& race) { app->LoadEvent(race, true); };
}

// The two-player screens: the application's flow slot and the process's
// connection manager.
zarn::ui::MultiplayerLayoutLayer::Services MakeMultiplayerServices(Application& application)
{
    zarn::ui::MultiplayerLayoutLayer::Services s;
    Application* app = &application;
    s.m_GetMultiplayer = [app] { return app->GetMultiplayer(); };
    s.m_CreateMultiplayer = [app] {
        // This is a copy of the process's connection services, so adding the pause callback
        // affects only the session created here.
        zarn::multiplayer::ZARNMultiplayer::Services services =
            zarn::multiplayer::ZARNMultiplayer::GetConnectionServices();
        // The race start's barrier and every pause of the race.
        services.m_PushPauseScreen = [app] { PushMultiplayerPauseScreen(*app); };
        return zarn::multiplayer::ZARNMultiplayer::Create(*app, services);
    };
    // Empties the same application slot that m_GetMultiplayer reads, just as the multiplayer pause
    // screen does with m_DropMultiplayer.
    s.m_ClearMultiplayer = [app] { app->SetMultiplayer(boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer>()); };
    s.m_QueueTip = &QueueDueTip;
    // Adds the lobby's cars, races, career choice and race start to the same table, so it has to
    // run before the table is returned.
    AddLobbyServices(application, s);
    return s;
}

}  // namespace

// Must run after the layout layer factory exists and before one of these screens is requested from
// it. The tables keep the application's address, so the application must stay alive while screens
// can still be created or used.
void RegisterApplicationScreens(Application& application)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    // Returning here also skips the two providers set further down, so without a factory neither
    // the career statistics nor the friends queries get their services.
    if (!factory)
        return;
    zarn::ui::PauseLayoutLayer::Register(*factory, MakePauseServices(application));
    zarn::ui::MultiplayerPauseLayoutLayer::Register(*factory, MakeMultiplayerPauseServices(application));
    zarn::ui::OptionsLayoutLayer::Register(*factory, MakeOptionsServices(application));
    zarn::ui::ShowroomLayoutLayer::Register(*factory, MakeShowroomServices(application));
    zarn::ui::CreditsLayoutLayer::Register(*factory, MakeCreditsServices(application));
    zarn::ui::DuelnetLayoutLayer::Register(*factory, MakeDuelnetServices(application));
    zarn::ui::MultiplayerLayoutLayer::Register(*factory, MakeMultiplayerServices(application));
    // The career statistics and results, read when a screen is built.
    Application* app = &application;
    // A provider is used instead of a fixed table because the set holds raw pointers. Taken at
    // registration they could be null or go stale; this way they are read for each screen as it is
    // built.
    zarn::ui::CareerStatsLayoutLayer::SetServicesProvider([app] {
        zarn::ui::CareerStatsLayoutLayer::Services s;
        // These three pointers are fixed for the life of the set and own nothing, while the
        // callbacks after them look the application up again on every call.
        s.progression = app->GetProgressionManager().get();
        s.game = app->GetGameDescription().get();
        s.achievements = app->GetAchievements().get();
        s.hasMultiplayer = [app] { return static_cast<bool>(app->GetMultiplayer()); };
        // False covers both a racer and no session at all, so hasMultiplayer has to be asked to
        // tell them apart.
        s.multiplayerIsCop = [app] { return app->GetMultiplayer() && app->GetMultiplayer()->IsLocalPlayerCop(); };
        s.playSound = &zarn::ui::PlayWidgetSound;
        s.locale = [app] { return app->GetOptions() ? app->GetOptions()->m_Locale.GetValue() : 0; };
        s.raceAchievements = [app] {
            zarn::ui::CareerStatsLayoutLayer::AchievementList list;
            // The shared pointer is held by value so the achievements survive the copying. The
            // screen gets its own list, which a later Reset of the achievements does not empty.
            if (const boost::shared_ptr<zarn::gamedata::Achievements> achievements = app->GetAchievements())
                list.assign(achievements->GetRaceAchievements().begin(), achievements->GetRaceAchievements().end());
            return list;
        };
        return s;
    });
    // Registered only after the provider is set, so no screen can be created before its services
    // are available.
    zarn::ui::CareerStatsLayoutLayer::Register(*factory);
    // The friends screens' queries, read when a machine is made.
    InstallDuelnetQueryServices(application);
}

}  // namespace app
}  // namespace qx
