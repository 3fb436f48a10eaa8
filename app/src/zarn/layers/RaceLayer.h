#pragma once
// The layer that shows one race on the layer stack: a view over the race's
// world (event::RaceWorld: the race scene, the driver actions that score
// bounty and the race component of the event's mode, on the race's clock),
// tied to the driving input layer, the HUD of the mode and the game's
// interface layer.
//
// Input goes in: the stack's events to the world (the driver actions, then
// the race component). Every frame it steps the world (unless a restart
// fade is black or on its way there); the physics sub-steps are the
// world's own. Frames come out: every draw renders the scene through the
// race camera. It pauses, restarts behind a fade, plays full-screen
// flashes, pushes the results screen when the race is complete and posts
// the race's usage records. The race's operations (pause, time scale, race
// time, reset, its parts) are the world's, forwarded.
//
// During a race the stack holds, from the bottom: this layer, the game
// interface layer, the HUD, the swipe layer, the driving input layer. The
// restart fade and the flashes go directly above the topmost of this
// layer's overlays (the HUD, else the interface layer, else this layer), so
// they cover the race and stay below the input layers.
//
// Threads: constructed, LoadHUD and the start record on the event loader's
// worker task before the layer is on the stack; FirstRenderTextureUpload on
// the game thread as the task's render job; everything else on the game
// thread inside the stack's update and draw. No locks of its own.
//
// Owner: the application holds the current race layer; the event loader and
// the stack share it. The layer holds its race world, which the event
// loader (or the layer's own constructor) built.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "qx/Layer.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/car/simulation/IMultiplayerRace.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/RaceWorld.h"
#include "zarn/layers/RaceUsageRecords.h"
#include "zarn/layers/scene/IRaceUsageSource.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/ui/ScreenIds.h"

namespace m3g {
class Renderer;
class World;
}  // namespace m3g

namespace qx {
class Task;
}  // namespace qx

namespace zarn {
namespace layers {

class DrivingPointerInputLayer;
class FadeLayer;
class HUDLayer;
class IDriverActions;
class IRaceComponent;
class SFXQuadLayer;

class RaceLayer : public qx::Layer,
                  public IRaceUsageSource,
                  public event::IRaceView,
                  public car::IMultiplayerRace {
public:
    // The career results screen, pushed when the race is complete.
    static constexpr int kCareerResultsScreen = ui::kCareerResultsScreen;
    // The two-player states the race layer sets and reads.
    static constexpr int kTwoPlayerLoading = event::RaceWorld::kTwoPlayerLoading;
    static constexpr int kTwoPlayerRematch = event::RaceWorld::kTwoPlayerRematch;
    // After the scene's post-transform update (10), before its cameras (-20).
    static constexpr int kFixedUpdatePriority = event::RaceWorld::kFixedUpdatePriority;
    static constexpr float kWhiteFlashChannel = 205.0f;
    // Flashes add their light to the scene.
    static constexpr int kFlashBlendMode = 65;
    // Capacity of the shared debug line batch.
    static constexpr int kDebugLineCapacity = 16;

    // What the race layer reaches outside the race: the parts of the game
    // that the application, the screen factory and the two-player session
    // provide. An empty function leaves its step out.
    struct Services {
        // Makes the HUD of the race component's mode and loads it with the
        // task; an empty layer for a race of no HUD kind.
        boost::function<boost::shared_ptr<qx::Layer>(RaceLayer&, qx::Task&)> m_LoadHUD;
        // The application's game interface layer, and the race camera's
        // projection times view handed to it at each draw.
        boost::function<boost::shared_ptr<qx::Layer>()> m_GameInterfaceLayer;
        boost::function<void(const Vectormath::Aos::Matrix4&)> m_SetInterfaceViewProjection;
        // A screen of the screen factory by id; empty when it cannot be made.
        boost::function<boost::shared_ptr<qx::Layer>(int)> m_CreateScreen;
        // Whether the race has results to show: one of the game's races
        // (Application::IsGameRace). Empty: every race has.
        boost::function<bool()> m_HasResults;
        // The application's two-player session.
        boost::function<bool()> m_HasTwoPlayerGame;
        boost::function<int()> m_GetTwoPlayerState;
        boost::function<void(int)> m_SetTwoPlayerState;
        boost::function<void(const qx::Timestep&)> m_UpdateTwoPlayer;
        // The connection manager's link type (1 Wi-Fi, 2 Bluetooth).
        boost::function<int()> m_GetConnectionType;
        // The application's achievements.
        boost::function<void(const qx::Timestep&)> m_UpdateAchievements;
        boost::function<void()> m_ResetAchievements;
        // Application::FlushUploadTextureQueue.
        boost::function<void(const boost::intrusive_ptr<::m3g::Renderer>&)> m_FlushUploadTextureQueue;
    };

    // The services as the application offers them today (the game
    // interface layer, achievements, the two-player flow's presence, state
    // and frame update, the upload queue); read from the application when
    // each is called, never at construction.
    static Services GetApplicationServices();
    // The HUD of the race's mode, by its race component's type: time
    // attack, road race (the eliminator too) ...; null for a race of no
    // mode with a HUD (a free drive) and without a race.
    static boost::shared_ptr<HUDLayer> CreateModeHUD(const boost::shared_ptr<ZARNScene>& scene,
                                                     const boost::shared_ptr<IRaceComponent>& race);

    // A race world of its own over the parts, held by this layer alone: the
    // scene's physics world keeps the fixed-update callback for its life;
    // once the layer (and with it the world) is gone the callback does
    // nothing, so a scene that outlives its layer (a test's) may still be
    // stepped.
    RaceLayer(const boost::shared_ptr<ZARNScene>& scene, const boost::shared_ptr<IDriverActions>& driverActions,
              const boost::shared_ptr<DrivingPointerInputLayer>& inputLayer,
              const boost::shared_ptr<IRaceComponent>& raceComponent,
              const Services& services = GetApplicationServices());
    // The view over a race world the event loader built; the layer hands the
    // world what it reaches of the game (the services' achievements and
    // two-player flow, the sound listener and pitch).
    RaceLayer(const boost::shared_ptr<event::RaceWorld>& world,
              const boost::shared_ptr<DrivingPointerInputLayer>& inputLayer,
              const Services& services = GetApplicationServices());
    ~RaceLayer() override;

    // Makes and loads the HUD, then has the task upload every texture of
    // the race on the game thread. Once, on the event loader's task.
    void LoadHUD(qx::Task& task);
    // The task's render job: every mesh of the component scene, then the
    // application's queue.
    void FirstRenderTextureUpload(const boost::intrusive_ptr<::m3g::Renderer>& renderer);

    // The driver actions see every event first; true when the race
    // component consumed it. The stack's insert notice (9) brings the
    // input, HUD and interface layers above this layer and starts the race.
    bool OnEvent(const qx::Event& event) override;
    // Always false, so the layers below update too.
    bool OnUpdate(const qx::Timestep& step) override;
    // The physics sub-step, from inside the physics world's step.
    void OnFixedUpdate(const qx::Timestep& step) { m_RaceWorld->OnFixedUpdate(step); }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // Also fits the race camera's aspect ratio to the new size.
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override;
    // The driver sounds, then the listener on the player's car.
    void UpdateSound(const qx::Timestep& step) { m_RaceWorld->UpdateSound(step); }

    // Hides the HUD while paused.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_RaceWorld->IsPaused(); }
    // Scales the race's frame step only.
    void SetTimestepScale(float scale);
    // Scales the race's frame step and the physics sub-steps.
    void SetSimulationSpeed(float speed) override;
    float GetTimestepScale() const { return m_RaceWorld->GetTimestepScale(); }
    // The race, its driver actions, achievements and effects back to the
    // start; the race time, timestep scale, completion and master pitch too.
    void Reset() { m_RaceWorld->Reset(); }
    // Fades out, resets behind the black screen and fades back in. Ignored
    // while a restart fade is held.
    void BeginRestart();
    bool IsRestarting() const { return m_Restarting; }

    // Seconds; the flash starts at its maximum and fades to clear, and is
    // taken off the stack once clear.
    void PlayWhiteFlash(float duration) override;
    // Colour channels and alpha 0 to 255.
    void PlayColouredFlash(float duration, float red, float green, float blue, float alpha) override;

    const boost::shared_ptr<event::RaceWorld>& GetRaceWorld() const { return m_RaceWorld; }
    const boost::shared_ptr<ZARNScene>& GetRaceScene() const override { return m_RaceWorld->GetRaceScene(); }
    const boost::shared_ptr<qx::Layer>& GetHUD() const override { return m_HUD; }
    const boost::shared_ptr<DrivingPointerInputLayer>& GetInputLayer() const { return m_InputLayer; }
    // event::IRaceView: the HUD as the rules post to it, the input
    // layer's listeners.
    event::IRaceHUD* GetRaceHUD() const override;
    void AddInputEventListener(qx::IEventListener* listener) override;
    const boost::shared_ptr<IRaceComponent>& GetRaceComponent() const override
    {
        return m_RaceWorld->GetRaceComponent();
    }
    const boost::shared_ptr<IDriverActions>& GetDriverActions() const override
    {
        return m_RaceWorld->GetDriverActions();
    }
    const boost::shared_ptr<FadeLayer>& GetRestartFade() const { return m_RestartFade; }
    const Vectormath::Aos::Matrix4& GetViewProjection() const { return m_ViewProjection; }
    // The race's 3D world: empty at first, the animated meshes join it.
    ::m3g::World* GetWorld() const { return m_World.get(); }
    bool IsCompleted() const { return m_RaceWorld->IsCompleted(); }
    // Written by the event loader after LoadHUD; not owned (the game
    // content keeps it).
    void SetRaceDescription(const event::description::RaceDescriptionComponent* description)
    {
        m_RaceDescription = description;
    }
    // The same, keeping the actor the description belongs to for as long as
    // the layer lives: an event chosen by name is the only owner of its own
    // content, which it lets go when another is chosen, while this race runs
    // on until the next one starts.
    void SetRaceDescription(
        const qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>& description)
    {
        m_RaceDescription = description.get();
        m_RaceDescriptionOwner = description.GetActorReference().lock();
    }
    // Game-thread work left for the race's start, what the loader's worker
    // must not do (the sound manager's banks and events belong to the game
    // thread). Set before the hand-over; run once, in order, on the game
    // thread when the layer is inserted, after the world's own start
    // actions.
    typedef boost::function<void(RaceLayer&)> StartAction;
    void AddStartAction(const StartAction& action) { m_StartActions.push_back(action); }
    // The loader posts the start record, the pause screens the quit record.
    RaceUsageRecords& GetUsageRecords() { return m_UsageRecords; }

    // IRaceUsageSource.
    bool IsMultiplayer() const override;
    bool IsQuickRace() const override;
    const qx::componentsold::ComponentType* GetRaceComponentType() const override;
    const event::description::RaceDescriptionComponent* GetRaceDescription() const override
    {
        return m_RaceDescription;
    }
    PlayerSide GetPlayerSide() const override;
    int32_t GetRaceTime() const override { return m_RaceWorld->GetRaceTime(); }
    void SetRaceTime(int32_t milliseconds) override { m_RaceWorld->SetRaceTime(milliseconds); }
    int GetConnectionType() const override;
    bool HasMultiplayerSession() const override;

    // car::IMultiplayerRace: the other player's car records are stamped
    // and aged with this race's clock; a drifted clock fails the race only
    // in the race component's in-race state.
    int32_t GetRaceClock() const override { return GetRaceTime(); }
    void SetRaceClock(int32_t milliseconds) override { SetRaceTime(milliseconds); }
    bool IsInRaceState() const override;

private:
    // The world's services from this layer's, and the sound listener and
    // pitch of the game's sound manager.
    static event::RaceWorld::Services InternalWorldServices(const Services& services);
    bool InternalHasTwoPlayerGame() const;
    // The layer that fades and flashes go directly above.
    const qx::Layer& InternalTopOverlay() const;
    void InternalInsertAboveOverlays(const boost::shared_ptr<qx::Layer>& layer);
    // Takes the flashes that have faded to clear off the stack.
    void InternalRemoveFinishedFlashes();
    void InternalOnInserted();
    void InternalComplete();

    Services m_Services;
    // Never empty.
    boost::shared_ptr<event::RaceWorld> m_RaceWorld;
    boost::shared_ptr<qx::Layer> m_HUD;
    boost::shared_ptr<DrivingPointerInputLayer> m_InputLayer;
    const event::description::RaceDescriptionComponent* m_RaceDescription;
    boost::shared_ptr<qx::componentsold::Actor> m_RaceDescriptionOwner;
    ::m3g::Background m_Background;
    Vectormath::Aos::Matrix4 m_ViewProjection;
    midp::ReferenceCountedPointer<::m3g::World> m_World;
    boost::shared_ptr<FadeLayer> m_RestartFade;
    bool m_Restarting;
    orvostl::vector<boost::shared_ptr<SFXQuadLayer>> m_Flashes;
    orvostl::vector<StartAction> m_StartActions;
    // Last, so that the texts go first; it reads this layer as its source.
    RaceUsageRecords m_UsageRecords;
};

}  // namespace layers
}  // namespace zarn
