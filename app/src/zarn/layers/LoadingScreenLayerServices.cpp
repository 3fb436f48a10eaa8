// What the loading screen takes from the game application and the engine's
// singletons, and the tap sound.

#include "zarn/layers/LoadingScreenLayer.h"

#include "qx/EngineClock.h"
#include "qx/TexturePack.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/text/TextManager.h"
#include "vectormath/Vector3.h"
#include "zarn/Application.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace layers {

void PlayTapToContinueSound()
{
    // Without a manager nobody would free a fire-and-forget sound.
    if (!sound::SoundManager::GetSoundManager())
        return;
    // Nothing here keeps the pointer, so the sound can't be stopped or changed from this side once
    // it is made.
    new sound::Sound(sound::SoundLoader::GetUISoundTapToContinue(), Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
}

namespace {

// Takes the application's three sources and lets FindRace choose among them. The raw pointers are
// borrowed only for the length of that call.
LoadingScreenLayer::RaceSource FindSelectedEvent(qx::app::Application* app)
{
    // The default source has no race and the racer side (career 2).
    if (!app)
        return LoadingScreenLayer::RaceSource();
    return LoadingScreenLayer::FindRace(app->GetGameDescription().get(), app->GetProgressionManager().get(),
                                        app->GetQuickRaceEventsDescription().get());
}

}  // namespace

LoadingScreenLayer::RaceSource LoadingScreenLayer::FindRace(
    gamedata::GameDescriptionComponent* game, gamedata::ProgressionManager* progression,
    const gamedata::QuickRaceEventsDescriptionComponent* quickRace)
{
    RaceSource source;
    // A chosen quick race wins over the progression's selected event, and this branch works
    // without a game description.
    if (quickRace && quickRace->GetSelectedRace()) {
        source.m_Race = quickRace->GetSelectedRace();
        // The selected career decides the side, not the race: a cop event picked while the racer
        // career is selected gives 2. The race's own side counts only when there is no progression
        // to ask.
        if (progression)
            source.m_Career = progression->GetSelectedCareer() == gamedata::CareerType::Cop ? 1 : 2;
        else
            source.m_Career = source.m_Race->IsCopEvent() ? 1 : 2;
        return source;
    }
    // Both are needed from here on: the progression gives the event's id and the game description
    // turns it into a race.
    if (!game || !progression)
        return source;
    source.m_Race = game->GetRaceDescription(progression->GetSelectedEventID());
    // When the id finds no race, m_Race stays empty and the side stays at its default of 2.
    if (source.m_Race)
        source.m_Career = source.m_Race->IsCopEvent() ? 1 : 2;
    return source;
}

namespace {

int32_t RandomInt(int32_t low, int32_t high)
{
    Orvo::StdC::RandomLinearCongruential* random = qx::app::Application::GetRandomFast();
    // Without a generator every draw gives the low bound, so the result still lies in the range
    // the caller asked for.
    return random ? random->NextInt(low, high) : low;
}

boost::shared_ptr<qx::layout::Layout> GetLayout(const qx::String& id)
{
    qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    return layouts ? layouts->GetLayout(id) : boost::shared_ptr<qx::layout::Layout>();
}

qx::String GetText(const qx::String& id)
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

void StartMusic(const qx::String& id)
{
    if (sound::SoundManager* manager = sound::SoundManager::GetSoundManager())
        manager->StartMusic(id, false);
}

// What every loading screen takes from the engine's singletons alone.
LoadingScreenLayer::Services EngineServices()
{
    // The members left unset here (options, progression, race lookup, cache and layer clearing,
    // texture pack, main menu) need an application, and FromApplication adds them.
    LoadingScreenLayer::Services services;
    services.m_RandomInt = &RandomInt;
    services.m_GetLayout = &GetLayout;
    services.m_GetText = &GetText;
    services.m_StartMusic = &StartMusic;
    services.m_PlayTapSound = &PlayTapToContinueSound;
    // The function itself is stored, not its present answer, so the switch is read at each call.
    services.m_Lockstep = &qx::EngineClock::IsLockstep;
    services.UseFadeLayer();
    return services;
}

}  // namespace

LoadingScreenLayer::Services LoadingScreenLayer::Services::FromApplication()
{
    qx::app::Application* app = qx::app::Application::GetApplication();
    // Without an application its members stay null or empty, which leaves out those steps.
    return app ? FromApplication(*app) : EngineServices();
}

LoadingScreenLayer::Services LoadingScreenLayer::Services::FromApplication(qx::app::Application& application)
{
    Services services = EngineServices();
    qx::app::Application* app = &application;
    // These two are plain pointers that own nothing, and the lambdas below hold the application's
    // address. The application must therefore outlive every copy of these services.
    services.m_Options = app->GetOptions().get();
    services.m_Progression = app->GetProgressionManager().get();
    // The lookup runs when the function is called, so a selection made after the services were
    // built still counts.
    services.m_FindRace = [app]() { return FindSelectedEvent(app); };
    services.m_ClearGameLayers = [app]() { app->ClearGameLayers(); };
    services.m_ClearM3GCache = [app]() { app->ClearM3GCache(); };
    services.m_LoadMainMenu = [app](int startingScreen) { app->LoadMainMenu(startingScreen); };
    services.m_GetTexturePack = [app](const qx::String& path) {
        return qx::TexturePack::Load(path, app->GetObjectCache());
    };
    return services;
}

namespace {

boost::shared_ptr<qx::Layer> MakeBlackFade()
{
    return boost::shared_ptr<qx::Layer>(new FadeLayer());
}

void StartBlackFade(const boost::shared_ptr<qx::Layer>& fade, qx::SpriteGraphicsLayer* replaced,
                    const boost::shared_ptr<qx::Layer>& next)
{
    // The cast is unchecked: fade must be non-null and a FadeLayer, as MakeBlackFade returns. A
    // layer of another type here would be undefined behaviour.
    static_cast<FadeLayer&>(*fade).StartFade(replaced, next, true);
}

}  // namespace

void LoadingScreenLayer::Services::UseFadeLayer()
{
    // Set the two as a pair, because StartBlackFade relies on the type of layer MakeBlackFade
    // makes. Anyone replacing the maker with another kind of layer must replace the starter too.
    m_MakeFade = &MakeBlackFade;
    m_StartFade = &StartBlackFade;
}

}  // namespace layers
}  // namespace zarn
