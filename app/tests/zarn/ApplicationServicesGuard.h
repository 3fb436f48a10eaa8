/*
 * Sets a hand-written table of hook structs beside a text scan of the headers that declare them.
 * Table gives one StructCheck for each struct: its header, its name, its listed members, and a
 * build call that makes the struct from an Application and says which members are filled.
 * ScanMembers finds the function members in a header's text, ReadSource supplies that text, and
 * ReadUnfilledList gives the exceptions with their reasons. The pieces meet on plain strings,
 * header, struct and member, so the spelling must agree in the table, the headers and the list.
 * Nothing is asserted at this level; a caller compares the results.
 */
#pragma once
// The guard against services that only tests fill: every struct of hooks
// that the game must fill (a "...Services", "...Sources" or "...Hooks" struct
// of app/src with function members), built the way the running game builds
// it, and each of its function members either filled or named, with its
// reason, in app/tests/zarn/services-unfilled.txt (a list that only
// shrinks). The members are read from the headers themselves, so a member
// added to a struct and not to the table below fails the guard too.
//
// The list's lines: "<header under app/src> <struct> <member>  # reason",
// or "<header> <struct> *  # reason" for a struct the game leaves to its
// defaults as a whole.

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "zarn/Application.h"
#include "zarn/ApplicationScreens.h"
#include "zarn/event/chase/InterceptorBaseComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceEndServices.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/gamedata/achievements/AchievementStringDescription.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/layers/LoadingScreenLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/mainmenu/MainMenuLayer.h"
#include "zarn/mainmenu/MainMenuLoaderTask.h"
#include "zarn/showroom/ShowroomLayer.h"
#include "zarn/showroom/ShowroomLoaderTask.h"
#include "zarn/ui/EventSelectLayoutLayer.h"

namespace zarntest {
namespace services {

using qx::app::Application;

// When the game builds the struct: for the menus, or for a race.
enum Phase { kMenu, kRace };

// Two overloads, because the structs may declare their hooks with either library's function type
// and the two are asked for emptiness differently. Template deduction picks the right one from the
// member's own type, so QX_FILLED needs no hint, and a member of another type that converts to
// neither template fails to compile.
template <typename F>
bool Filled(const boost::function<F>& hook)
{
    // Only the presence of a target is tested: a hook set to a function that does nothing still
    // counts as filled. The hook is never called, so asking has no side effects.
    return !hook.empty();
}
// Matches std::function members; the cast is explicit because the conversion to bool is.
template <typename F>
bool Filled(const std::function<F>& hook)
{
    return static_cast<bool>(hook);
}

// One row of a struct's member list, typed by the struct so that members of different signatures
// can stand in one vector: the signature is hidden inside the function that filled points to, and
// only a yes or no comes out.
template <typename S>
struct Member {
    // Points at the string literal made by QX_FILLED, which lives as long as the program, so
    // copying a Member is cheap and leaves nothing dangling.
    const char* name;
    // A plain function pointer, which the lambda in QX_FILLED can convert to because it captures
    // nothing. It reads the struct it is handed and keeps no state of its own.
    bool (*filled)(const S&);
};
// Makes the braces that initialise a Member. The name and the test come from the same token, so
// they can't drift apart: QX_FILLED(m_SaveGame) gives the text "m_SaveGame" and a test of
// s.m_SaveGame. A member renamed or removed in the header therefore stops the table compiling,
// while a member added there compiles unnoticed and has to be caught by the text scan.
#define QX_FILLED(member) {#member, [](const auto& s) { return Filled(s.member); }}

// One struct: where it is declared, and each member's state as built.
struct StructCheck {
    // Which state the application must be in before build is called. Nothing in build looks at it,
    // so the caller has to bring the application to the menus or into a race first.
    Phase phase;
    // The path as the include lines write it, relative to app/src. It names the header that
    // declares the struct, which need not be the class that builds it: ChaseServices is declared
    // in InterceptorBaseComponent.h but built by InterceptorComponent.
    std::string header;
    // The struct's own name without its enclosing class, since ScanMembers searches for exactly
    // that after the word "struct". Many rows are called "Services", so a row is identified by
    // header and name together.
    std::string name;
    // The names listed in the table, in its order. They can be read without an application, so
    // they can be compared with the header's scan before anything is built.
    std::vector<std::string> members;
    // Builds the struct afresh at each call and gives member name to filled or not. The struct's
    // type is hidden behind this signature, which lets rows for unrelated structs share one
    // vector.
    std::function<std::map<std::string, bool>(Application&)> build;
};

// Turns a typed row into an untyped StructCheck. S has to be written out at the call: a lambda
// doesn't take part in deducing S from a function pointer parameter, and neither does the braced
// member list, but once S is known both convert. The builders must capture nothing for that
// conversion to work.
template <typename S>
StructCheck Check(Phase phase, const char* header, const char* name, S (*build)(Application&),
                  const std::vector<Member<S>>& members)
{
    // Aggregate initialisation, so the values follow the order of StructCheck's fields; a field
    // added or moved there must be matched here. The two empty braces are the members and build,
    // which are set below.
    StructCheck check{phase, header, name, {}, {}};
    // The names are copied out as strings, apart from the typed list that build keeps for itself.
    for (const Member<S>& member : members)
        check.members.push_back(member.name);
    // Both are captured by value. The member list is a temporary of the call in Table and is gone
    // by the time build runs, so a reference to it would dangle.
    check.build = [build, members](Application& app) {
        // Built once and then asked for each member, so the answers all describe the same
        // instance. The struct is a local copy and is destroyed on return; only names and flags
        // leave.
        const S built = build(app);
        std::map<std::string, bool> state;
        // Keyed by name, so a member listed twice in a row gives a single entry here, though it
        // still stands twice in the check's members.
        for (const Member<S>& member : members)
            state[member.name] = member.filled(built);
        return state;
    };
    return check;
}

// Making the table builds none of the structs; the getters run only when a row's build is called,
// so it can be made before an application exists. A new hook struct needs a row here, and a new
// member needs a QX_FILLED line in its struct's row. The last argument's order doesn't affect the
// result of build, which is a map.
inline std::vector<StructCheck> Table()
{
    // Every builder takes the application even where its getter needs none, because Check accepts
    // a single pointer type; (void)app keeps those lambdas free of unused parameter warnings. Rows
    // for the menus come first, then those for a race.
    return {
    Check<qx::app::Application::Services>(kMenu, "zarn/Application.h", "Services", [](Application& app) { return app.GetServices(); },
            {
             QX_FILLED(m_IsSynchronisingClocks),
             QX_FILLED(m_UpdateConnection),
             QX_FILLED(m_FlushConnection),
             QX_FILLED(m_FreeSpace),
             QX_FILLED(m_StartSound),
            }),
    Check<zarn::mainmenu::MainMenuLayer::Services>(kMenu, "zarn/mainmenu/MainMenuLayer.h", "Services", [](Application& app) { (void)app; return zarn::mainmenu::MainMenuLayer::GetApplicationServices(); },
            {
             QX_FILLED(isTutorialComplete),
             QX_FILLED(selectedCareer),
             QX_FILLED(hasTwoPlayerFlow),
             QX_FILLED(isTwoPlayerConnected),
             QX_FILLED(dropTwoPlayerFlow),
             QX_FILLED(isLowStorage),
             QX_FILLED(isMenuVisited),
             QX_FILLED(setMenuVisited),
             QX_FILLED(pushLayer),
             QX_FILLED(startMenuMusic),
             QX_FILLED(pushScreen),
             QX_FILLED(pushLowStorageNotice),
             QX_FILLED(disableSaving),
             QX_FILLED(selectedTierIndex),
             QX_FILLED(setFriendsReturnScreen),
             QX_FILLED(isEventFromFriends),
             QX_FILLED(roadSpeed),
             QX_FILLED(isQuickRaceUnderWay),
             QX_FILLED(updateServices),
             QX_FILLED(registerDeviceToken),
             QX_FILLED(hasUnfinishedEvent),
             QX_FILLED(unfinishedEventCareer),
             QX_FILLED(selectUnfinishedEvent),
             QX_FILLED(forgetUnfinishedEvent),
             QX_FILLED(pushContinuePrompt),
             QX_FILLED(carCache),
            }),
    Check<zarn::mainmenu::MainMenuLoaderTask::Sources>(kMenu, "zarn/mainmenu/MainMenuLoaderTask.h", "Sources", [](Application& app) { (void)app; return zarn::mainmenu::MainMenuLoaderTask::GetApplicationSources(); },
            {
             QX_FILLED(resumeLogging),
            }),
    Check<zarn::showroom::ShowroomLoaderTask::Sources>(kMenu, "zarn/showroom/ShowroomLoaderTask.h", "Sources", [](Application& app) { (void)app; return zarn::showroom::ShowroomLoaderTask::GetApplicationSources(); },
            {
             QX_FILLED(takeSelectedCarRequest),
             QX_FILLED(isCarUnlocked),
             QX_FILLED(resumeLogging),
            }),
    Check<zarn::showroom::ShowroomLayer::Services>(kMenu, "zarn/showroom/ShowroomLayer.h", "Services", [](Application& app) { (void)app; return zarn::showroom::ShowroomLayer::GetApplicationServices(); },
            {
             QX_FILLED(pushNewCarScreen),
            }),
    Check<zarn::event::EventLoaderTask::Services>(kMenu, "zarn/event/loading/EventLoaderTask.h", "Services", [](Application& app) { (void)app; return zarn::event::EventLoaderTask::GetApplicationServices(); },
            {
             QX_FILLED(m_LogUsage),
             QX_FILLED(m_UpdateServices),
             QX_FILLED(m_PauseLogging),
             QX_FILLED(m_CreateAISubstitute),
             QX_FILLED(m_RunTutorial),
            }),
    Check<zarn::layers::LoadingScreenLayer::Services>(kMenu, "zarn/layers/LoadingScreenLayer.h", "Services", [](Application& app) { return zarn::layers::LoadingScreenLayer::Services::FromApplication(app); },
            {
             QX_FILLED(m_FindRace),
             QX_FILLED(m_RandomInt),
             QX_FILLED(m_ClearGameLayers),
             QX_FILLED(m_ClearM3GCache),
             QX_FILLED(m_GetLayout),
             QX_FILLED(m_GetText),
             QX_FILLED(m_GetTexturePack),
             QX_FILLED(m_StartMusic),
             QX_FILLED(m_PlayTapSound),
             QX_FILLED(m_MakeFade),
             QX_FILLED(m_StartFade),
             QX_FILLED(m_LoadMainMenu),
             QX_FILLED(m_Lockstep),
            }),
    Check<zarn::ui::PauseLayoutLayer::Services>(kMenu, "zarn/ui/PauseLayoutLayer.h", "Services", [](Application& app) { return qx::app::MakePauseServices(app); },
            {
             QX_FILLED(m_HasRaceLayer),
             QX_FILLED(m_SetRacePaused),
             QX_FILLED(m_ResetDrivingInput),
             QX_FILLED(m_ManualControlSet),
             QX_FILLED(m_BeginRestart),
             QX_FILLED(m_PostQuitTelemetry),
             QX_FILLED(m_IsInTutorial),
             QX_FILLED(m_GetLocalDriver),
             QX_FILLED(m_FadeSoundCategory),
             QX_FILLED(m_IsAutoAccelerate),
             QX_FILLED(m_ClearPlayTutorial),
             QX_FILLED(m_IsChoosingCareer),
             QX_FILLED(m_IsTutorialComplete),
             QX_FILLED(m_SetTutorialComplete),
             QX_FILLED(m_HasNewCarUnlocks),
             QX_FILLED(m_SaveGame),
             QX_FILLED(m_IsFriendsRace),
             QX_FILLED(m_ClearSpecialObjects),
             QX_FILLED(m_ResetAchievements),
             QX_FILLED(m_LogUsage),
             QX_FILLED(m_LoadMenus),
             QX_FILLED(m_ReturnToShowroom),
            }),
    Check<zarn::ui::MultiplayerPauseLayoutLayer::Services>(kMenu, "zarn/ui/MultiplayerPauseLayoutLayer.h", "Services", [](Application& app) { return qx::app::MakeMultiplayerPauseServices(app); },
            {
             QX_FILLED(m_GetMultiplayer),
             QX_FILLED(m_DropMultiplayer),
             QX_FILLED(m_HasRaceLayer),
             QX_FILLED(m_SetRacePaused),
             QX_FILLED(m_ResetDrivingInput),
             QX_FILLED(m_ManualControlSet),
             QX_FILLED(m_PostQuitTelemetry),
             QX_FILLED(m_PostDisconnectTelemetry),
             QX_FILLED(m_FadeSoundCategory),
             QX_FILLED(m_IsAutoAccelerate),
             QX_FILLED(m_ClearSpecialObjects),
             QX_FILLED(m_ResetAchievements),
             QX_FILLED(m_LoadMenus),
            }),
    Check<zarn::ui::OptionsLayoutLayer::Services>(kMenu, "zarn/ui/OptionsLayoutLayer.h", "Services", [](Application& app) { return qx::app::MakeOptionsServices(app); },
            {
             QX_FILLED(m_GetOptions),
             QX_FILLED(m_IsGameMusicEnabled),
             QX_FILLED(m_ForceEnableMusic),
             QX_FILLED(m_PlayUserMusic),
             QX_FILLED(m_SetCategoryVolume),
             QX_FILLED(m_SaveGame),
             QX_FILLED(m_ResetProgress),
             QX_FILLED(m_StartTutorial),
             QX_FILLED(m_LogUsage),
             QX_FILLED(m_LogUsagePair),
             QX_FILLED(m_ReloadStrings),
             QX_FILLED(m_IsTwoPlayerRace),
             QX_FILLED(m_GetSelectedCareer),
            }),
    Check<zarn::ui::ShowroomLayoutLayer::Services>(kMenu, "zarn/ui/ShowroomLayoutLayer.h", "Services", [](Application& app) { return qx::app::MakeShowroomServices(app); },
            {
             QX_FILLED(m_GetSelectedCareer),
             QX_FILLED(m_StartMenuMusic),
             QX_FILLED(m_MakeSound),
             QX_FILLED(m_IsQuickRaceReady),
             QX_FILLED(m_SetQuickRaceCar),
             QX_FILLED(m_SetSelectedCar),
             QX_FILLED(m_SaveGame),
             QX_FILLED(m_HasNewEventUnlocks),
             QX_FILLED(m_IsFriendsRace),
             QX_FILLED(m_LoadMenus),
            }),
    Check<zarn::ui::CreditsLayoutLayer::Services>(kMenu, "zarn/ui/CreditsLayoutLayer.h", "Services", [](Application& app) { return qx::app::MakeCreditsServices(app); },
            {
             QX_FILLED(m_IsCareerCompleteRace),
             QX_FILLED(m_HasNewCarUnlocks),
             QX_FILLED(m_ReturnToShowroom),
             QX_FILLED(m_LoadMenus),
            }),
    Check<zarn::ui::DuelnetLayoutLayer::Services>(kMenu, "zarn/ui/DuelnetLayoutLayer.h", "Services", [](Application& app) { return qx::app::MakeDuelnetServices(app); },
            {
             QX_FILLED(m_IsLoggedIn),
             QX_FILLED(m_IsTiedToAccount),
             QX_FILLED(m_LoginIgnored),
             QX_FILLED(m_GetPersonaName),
             QX_FILLED(m_GetReturnScreen),
             QX_FILLED(m_HasRaceLayer),
             QX_FILLED(m_ShouldShowCredits),
             QX_FILLED(m_ShouldShowCareerComplete),
             QX_FILLED(m_HasNewCarUnlocks),
             QX_FILLED(m_HasNewEventUnlocks),
             QX_FILLED(m_IsRaceFromTimeboard),
             QX_FILLED(m_IsReturnToMenuEnabled),
             QX_FILLED(m_HasMultiplayer),
             QX_FILLED(m_SetMultiplayerState),
             QX_FILLED(m_GetSelectedEventMapScreen),
             QX_FILLED(m_LoadMenus),
             QX_FILLED(m_ReturnToShowroom),
             QX_FILLED(m_RestartRace),
             QX_FILLED(m_QueueTip),
             QX_FILLED(m_PlaySound),
             QX_FILLED(m_LogUsage),
             QX_FILLED(m_CreateTextInputView),
             QX_FILLED(m_CreateWebView),
             QX_FILLED(m_GetRegisterURL),
             QX_FILLED(m_GetForgotPasswordURL),
             QX_FILLED(m_GetLocaleCode),
             QX_FILLED(m_GetGameDescription),
             QX_FILLED(m_GetProgression),
             QX_FILLED(m_LoadEvent),
             QX_FILLED(m_SetRaceFromTimeboard),
             QX_FILLED(m_GetTimeboardReturnEventID),
             QX_FILLED(m_SetTimeboardReturnEventID),
             QX_FILLED(m_GetTimeboardReturnCareer),
             QX_FILLED(m_SetTimeboardReturnCareer),
             QX_FILLED(m_IsIgnoreLocked),
             QX_FILLED(m_LogUsagePair),
             QX_FILLED(m_GetLocalRating),
             QX_FILLED(m_HasTutorialState),
             QX_FILLED(m_HasNewUnlocks),
             QX_FILLED(m_ResetNewUnlocks),
            }),
    Check<zarn::ui::QuickRaceLayoutLayer::Services>(kMenu, "zarn/ui/QuickRaceLayoutLayer.h", "Services", [](Application& app) { (void)app; return qx::app::MakeQuickRaceServices(); },
            {
             QX_FILLED(m_GetProgression),
             QX_FILLED(m_GetGameDescription),
             QX_FILLED(m_GetQuickRaceEvents),
             QX_FILLED(m_LoadEvent),
             QX_FILLED(m_SaveGame),
             QX_FILLED(m_RandomBelow),
             QX_FILLED(m_RaiseTip),
            }),
    Check<zarn::ui::CareerLayoutLayer::Services>(kMenu, "zarn/ui/CareerLayoutLayer.h", "Services", [](Application& app) { (void)app; return qx::app::MakeCareerSelectServices(); },
            {
             QX_FILLED(m_GetProgression),
             QX_FILLED(m_GetGameDescription),
             QX_FILLED(m_IsCareerChoicePending),
             QX_FILLED(m_ClearCareerChoicePending),
             QX_FILLED(m_GetLanguage),
             QX_FILLED(m_GetText),
             QX_FILLED(m_GetBountyText),
             QX_FILLED(m_RaiseTip),
             QX_FILLED(m_RequestServerMessage),
             QX_FILLED(m_MeasureText),
            }),
    Check<zarn::ui::EventSelectLayoutLayer::Services>(kMenu, "zarn/ui/EventSelectLayoutLayer.h", "Services", [](Application& app) { (void)app; return zarn::ui::EventSelectLayoutLayer::GetProvidedServices(); },
            {
             QX_FILLED(save),
             QX_FILLED(clearFriendsRace),
             QX_FILLED(loadEvent),
             QX_FILLED(playSound),
             QX_FILLED(queueTip),
             QX_FILLED(isTablet),
            }),
    Check<zarn::gamedata::achievements::AchievementTextSources>(kMenu, "zarn/gamedata/achievements/AchievementStringDescription.h", "AchievementTextSources", [](Application& app) { (void)app; return zarn::gamedata::achievements::AchievementStringDescription::GetSources(); },
            {
             QX_FILLED(m_Requirement),
             QX_FILLED(m_UseKph),
             QX_FILLED(m_BountyText),
            }),
    Check<zarn::layers::RaceLayer::Services>(kRace, "zarn/layers/RaceLayer.h", "Services", [](Application& app) { (void)app; return zarn::layers::RaceLayer::GetApplicationServices(); },
            {
             QX_FILLED(m_LoadHUD),
             QX_FILLED(m_GameInterfaceLayer),
             QX_FILLED(m_SetInterfaceViewProjection),
             QX_FILLED(m_CreateScreen),
             QX_FILLED(m_HasResults),
             QX_FILLED(m_HasTwoPlayerGame),
             QX_FILLED(m_GetTwoPlayerState),
             QX_FILLED(m_SetTwoPlayerState),
             QX_FILLED(m_UpdateTwoPlayer),
             QX_FILLED(m_GetConnectionType),
             QX_FILLED(m_UpdateAchievements),
             QX_FILLED(m_ResetAchievements),
             QX_FILLED(m_FlushUploadTextureQueue),
            }),
    Check<zarn::event::RaceComponent::Services>(kRace, "zarn/event/race/RaceComponent.h", "Services", [](Application& app) { (void)app; return zarn::event::RaceComponent::GetApplicationServices(); },
            {
             QX_FILLED(m_PostToRaceLayer),
             QX_FILLED(m_GetCareerPoints),
             QX_FILLED(m_IsMusicPlaying),
             QX_FILLED(m_StartLicensedMusic),
             QX_FILLED(m_StartCategoryFade),
             QX_FILLED(m_ResetHUD),
             QX_FILLED(m_ShowTutorialText),
             QX_FILLED(m_SetDriverStates),
             QX_FILLED(m_IsTwoPlayerHost),
             QX_FILLED(m_PlayWhiteFlash),
             QX_FILLED(m_PlayColouredFlash),
             QX_FILLED(m_GetObjectCache),
             QX_FILLED(m_UseReducedPhysics),
             QX_FILLED(m_GetQuickRaceCar),
             QX_FILLED(m_GetCareerCar),
             QX_FILLED(m_GetHUD),
            }),
    Check<zarn::event::RaceEndServices>(kRace, "zarn/event/race/RaceEndServices.h", "RaceEndServices", [](Application& app) { (void)app; return zarn::event::RaceComponent::GetApplicationRaceEndServices(); },
            {
             QX_FILLED(m_GetSelectedCareer),
             QX_FILLED(m_GetCareerPoints),
             QX_FILLED(m_SetCareerPoints),
             QX_FILLED(m_GetEventRating),
             QX_FILLED(m_SetEventRating),
             QX_FILLED(m_IsCareerComplete),
             QX_FILLED(m_UpdateProgression),
             QX_FILLED(m_UpdateAchievements),
             QX_FILLED(m_CommitAchievements),
             QX_FILLED(m_EndDriverActions),
             QX_FILLED(m_Save),
             QX_FILLED(m_HasMultiplayerSession),
             QX_FILLED(m_SendResult),
             QX_FILLED(m_SetMultiplayerState),
            }),
    Check<zarn::event::RaceStateComponent::Services>(kRace, "zarn/event/race/RaceStateComponent.h", "Services", [](Application& app) { (void)app; return zarn::event::RaceStateComponent::GetApplicationServices(); },
            {
             QX_FILLED(m_GetRaceLayer),
             QX_FILLED(m_GetRaceScene),
             QX_FILLED(m_GetGameInterfaceLayer),
             QX_FILLED(m_GetRaceComponent),
             QX_FILLED(m_GetCameraControllerManager),
             QX_FILLED(m_PushLayer),
             QX_FILLED(m_RemoveLayer),
             QX_FILLED(m_ContainsLayer),
             QX_FILLED(m_CreateScreen),
             QX_FILLED(m_PlayInterfaceSound),
             QX_FILLED(m_SaveIfOptionsChanged),
             QX_FILLED(m_IsReturnToMenuSwitchOn),
             QX_FILLED(m_SetHUDVisible),
            }),
    Check<zarn::event::SirenrunComponent::SirenrunServices>(kRace, "zarn/event/sirenrun/SirenrunComponent.h", "SirenrunServices", [](Application& app) { (void)app; return zarn::event::SirenrunComponent::GetApplicationSirenrunServices(); },
            {
             QX_FILLED(m_PlayColouredFlash),
             QX_FILLED(m_GetText),
            }),
    Check<zarn::event::InterceptorBaseComponent::ChaseServices>(kRace, "zarn/event/chase/InterceptorBaseComponent.h", "ChaseServices", [](Application& app) { (void)app; return zarn::event::InterceptorComponent::GetApplicationChaseServices(); },
            {
             QX_FILLED(m_PlaySound),
             QX_FILLED(m_IsTutorialPending),
             QX_FILLED(m_GetCareer),
             QX_FILLED(m_GetSelectedCar),
             QX_FILLED(m_GetGameCar),
             QX_FILLED(m_GetCarColour),
             QX_FILLED(m_LoadCarPrefab),
             QX_FILLED(m_GetTutorialCar),
             QX_FILLED(m_CommitAchievements),
            }),
    Check<zarn::event::InterceptorBaseComponent::PursuitServices>(kRace, "zarn/event/chase/InterceptorBaseComponent.h", "PursuitServices", [](Application& app) { (void)app; return zarn::event::InterceptorBaseComponent::GetApplicationPursuitServices(); },
            {
             QX_FILLED(m_LoadChopper),
             QX_FILLED(m_StartComposedMusic),
            }),
    Check<zarn::event::CrackdownComponent::SoundServices>(kRace, "zarn/event/crackdown/CrackdownComponent.h", "SoundServices", [](Application& app) { (void)app; return zarn::event::CrackdownComponent::GetApplicationSoundServices(); },
            {
             QX_FILLED(m_PlaySound),
             QX_FILLED(m_PlayVOCareer),
             QX_FILLED(m_PlayVOCanonical),
             QX_FILLED(m_SetSiren),
            }),
    Check<zarn::event::state::TutorialStateComponent::TutorialServices>(kRace, "zarn/event/state/TutorialStateComponent.h", "TutorialServices", [](Application& app) { (void)app; return zarn::event::state::TutorialStateComponent::GetApplicationTutorialServices(); },
            {
             QX_FILLED(m_IsAutoAccelerateOn),
             QX_FILLED(m_IsTutorialPending),
             QX_FILLED(m_ClearTutorialPending),
             QX_FILLED(m_SetTutorialComplete),
             QX_FILLED(m_Save),
             QX_FILLED(m_LogUsageEvent),
             QX_FILLED(m_GetDriverActionManager),
             QX_FILLED(m_GetSteeringThreshold),
             QX_FILLED(m_GetHandbrakeSpeed),
             QX_FILLED(m_GetPlayerAverageSpeed),
            }),

    };
}
#undef QX_FILLED

// The names of the function members ("boost::function<...> name;" or
// std::function) declared directly in the struct whose declaration opens
// with "struct <name> {" in the header's text; comments are left out.
inline std::vector<std::string> ScanMembers(const std::string& text, const std::string& name)
{
    // The header's text again without its // comments, so that a hook mentioned in a comment, or a
    // brace in one, can't upset the scan below.
    std::string code;
    std::istringstream in(text);
    // A line with no // gives npos, and substr then takes it whole. The newline that getline
    // removed is put back, so the last word of one line doesn't run into the first of the next.
    for (std::string line; std::getline(in, line);)
        code += line.substr(0, line.find("//")) + "\n";
    // Filled in the order of declaration. An empty result means either that the struct wasn't
    // found or that it has no function members.
    std::vector<std::string> found;
    // The match is literal: one space before the brace, and no base class between. A forward
    // declaration such as "struct Services;" doesn't match, and neither does "struct ChaseServices
    // {" when the name is "Services", as the name must follow "struct " directly.
    size_t at = code.find("struct " + name + " {");
    if (at == std::string::npos)
        return found;
    // Starts just past the opening brace, which is why depth begins at 1 and not 0.
    at = code.find('{', at) + 1;
    // Depth 1 means directly inside the struct. In "struct A { struct B { boost::function<void()>
    // x; }; boost::function<int()> y; };" a scan for A meets x at depth 2 and passes it over, and
    // takes y at depth 1.
    int depth = 1;
    // The struct's own closing brace brings depth to 0 and ends the scan, so later declarations in
    // the header aren't read.
    for (; at < code.size() && depth > 0; ++at) {
        const char c = code[at];
        if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            continue;
        }
        // Looks for "function<" and then backwards for its namespace, so an unqualified name or
        // one that merely ends in "function" isn't taken. The test of at against 7 must come
        // before the subtractions: at is unsigned, and a smaller value would wrap round to a huge
        // position, at which compare throws.
        if (depth != 1 || code.compare(at, 9, "function<") != 0 || at < 7 ||
            (code.compare(at - 7, 7, "boost::") != 0 && code.compare(at - 5, 5, "std::") != 0))
            continue;
        // "function" has eight letters, so end stands on the opening angle bracket and the count
        // below begins with it.
        size_t end = at + 8;
        // Walks to the bracket that closes the signature, counting nested ones. For
        // "function<boost::shared_ptr<X>(int)>" the count goes 1, 2, 1, 0, and the loop stops on
        // the last bracket, with end still pointing at it.
        for (int angle = 0;; ++end) {
            // Text that ends inside a signature has no member name to give; what was found before
            // it is returned.
            if (end >= code.size())
                return found;
            angle += code[end] == '<' ? 1 : code[end] == '>' ? -1 : 0;
            if (code[end] == '>' && angle == 0)
                break;
        }
        // The name may stand on the next line, so newlines are skipped with the blanks. At the end
        // of the text begin is npos; stop is then npos too, and the test below turns it down.
        size_t begin = code.find_first_not_of(" \t\n", end + 1);
        size_t stop = begin;
        // The cast matters: isalnum is undefined for a negative value, which a plain char above
        // 127 can be.
        while (stop < code.size() && (std::isalnum(static_cast<unsigned char>(code[stop])) || code[stop] == '_'))
            ++stop;
        // What follows the name tells a member from other uses of the type. "name;", "name = ..."
        // and "name{...}" are taken. A method returning a function, such as
        // "boost::function<void()> Get();", is followed by a round bracket and is left out, and an
        // alias ending in ";" straight after the type has no name at all, so stop equals begin.
        const size_t after = code.find_first_not_of(" \t\n", stop);
        if (stop > begin && after != std::string::npos && (code[after] == ';' || code[after] == '=' || code[after] == '{'))
            found.push_back(code.substr(begin, stop - begin));
        // Resumes after the signature, so a function type used as a parameter inside it isn't read
        // as a second member. Any braces of an initialiser come later and are still counted by
        // depth.
        at = end;
    }
    return found;
}

// Takes a path from the root of the source tree, so a table header needs "app/src/" put before it.
// QX_SOURCE_DIR must be defined by the build as a string.
inline std::string ReadSource(const std::string& relative)
{
    // Nothing is reported if the file can't be opened: the result is an empty string, the same as
    // for an empty file. ScanMembers then finds no members and ReadUnfilledList no entries, so a
    // wrong path shows up as missing names.
    std::ifstream in(std::string(QX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The list's entries: "header struct member" to its reason.
inline std::map<std::string, std::string> ReadUnfilledList()
{
    // Sorted by the joined key, so the order of lines in the file is lost.
    std::map<std::string, std::string> listed;
    std::istringstream in(ReadSource("app/tests/zarn/services-unfilled.txt"));
    for (std::string line; std::getline(in, line);) {
        // A comment line needs its hash in the first column; one with blanks before it would be
        // read as an entry.
        if (line.empty() || line[0] == '#')
            continue;
        // The separator is exactly two spaces, a hash and a space. With fewer spaces it isn't
        // recognised, and the entry is still listed but with an empty reason. When there is no
        // separator, mark is npos and substr gives the whole line.
        const size_t mark = line.find("  # ");
        std::istringstream words(line.substr(0, mark));
        std::string header, name, member;
        // Reads by whitespace, so extra blanks used to line up columns don't matter. A word that
        // isn't there stays empty.
        words >> header >> name >> member;
        // The words are joined again with single spaces, and the four characters of the separator
        // are skipped. A line "zarn/Application.h Services m_FreeSpace  # no disk" would give the
        // key "zarn/Application.h Services m_FreeSpace" and the reason "no disk". A star is stored
        // as it is written, so a lookup for a whole struct must ask for it by that key. If a key
        // is repeated, the later line's reason replaces the earlier one.
        listed[header + " " + name + " " + member] = mark == std::string::npos ? std::string() : line.substr(mark + 4);
    }
    return listed;
}

}  // namespace services
}  // namespace zarntest
