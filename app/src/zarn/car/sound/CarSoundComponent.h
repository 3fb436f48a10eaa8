#pragma once
// The audio of one race car: the player's engine (rpm and load), the tyres
// on the ground under the player's wheels, collision impacts, the gadget
// sounds, the police siren, and the player's queue of voice lines.
//
// Made in code by the race loader, one per driver, with the driver's player
// and cop flags and its car's sound base name, then added to the car actor.
// Scene entry finds the car (and, for the player, the engine) in the actor
// tree and makes the siren of a cop car.
//
// Held sounds live in the shared pointers below; dropping one stops its
// event at once. Fire-and-forget sounds free themselves when their event
// ends; only the playing voice line is watched, through a small shared
// token its finished callback reaches weakly: a line that ends after this
// component has gone finds the token expired and calls nobody, and a line
// whose event never started is dropped at once so the queue moves on.
//
// Thread: the game thread, like the sound manager and the driver that ticks
// it.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace sound {
class Sound;
}

namespace car {

class EngineComponent;
class RaycastCarComponent;

class CarSoundComponent : public qx::componentsold::Component {
public:
    enum VOPriority {
        kVOPriorityUrgent = 0,
        kVOPriorityNormal = 1,
        kVOPriorityBackground = 2,
    };

    struct QueuedVO {
        qx::String m_Name;
        float m_SecondsLeft = 0.0f;
    };
    using VOQueue = orvostl::list<QueuedVO>;

    // How long a line may wait for its turn, by priority.
    static constexpr float kUrgentWaitSeconds = 2.0f;
    static constexpr float kNormalWaitSeconds = 5.0f;
    static constexpr float kBackgroundWaitSeconds = 9.0f;
    static constexpr int kVOPriorityCount = 3;

    static constexpr int kNoTyreMaterial = 6;
    static constexpr float kEngineVolume = 0.3f;
    static constexpr float kTyreVolume = 0.6f;
    static constexpr float kOverdriveVolume = 1.2f;
    static constexpr float kJammerVolume = 0.85f;
    static constexpr float kSpikeStripDropVolume = 0.7f;
    static constexpr float kRoadblockVolume = 0.8f;

    CarSoundComponent(bool player, bool cop, const qx::String& soundBaseName);
    ~CarSoundComponent() override;

    // "CarSoundComponent": made in code only.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;

    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    // Engine parameters and 3D positions.
    void Update(const qx::Timestep& step);
    // Tyres, release of finished gadget sounds, the voice lines, the siren's
    // keep-alive.
    void FrameUpdate(const qx::Timestep& step);

    void StartEngineSound();
    void StopEngineSound();
    void StartSirenSound();
    void StopSirenSound();

    // strength: the collision's relative normal speed, metres per second.
    void PlayCollisionSound(float strength, bool overdrive);

    void StartNitroSound();
    void StopNitroSound();
    void StartOverdriveSound();
    void StopOverdriveSound();
    // The gadget sounds and voice lines a gadget hit plays are virtual: the
    // raycast driver's gadget effects are heard, and checked, through them.
    virtual void StartJammerSound();
    virtual void StopJammerSound();
    virtual void StartEMPLockOnSound();
    virtual void StartEMPHitSound();
    virtual void StopEMPHitSound();
    virtual void StartSpikeStripHitSound();
    void StartSpikeStripDropSound(const Vectormath::Aos::Vector3& position);
    // The roadblock plays from its activation until its fade-out.
    void StartRoadblockSound();
    void StopRoadblockSound();
    void StartOilSlickSound();

    // "vo/cop/" or "vo/racer/" + name.
    virtual void PlayVOCareer(const qx::String& name, int priority);
    void PlayVOCanonical(const qx::String& name, int priority);
    // Waiting lines go; the playing one plays on to its end.
    void PurgeVOQueue();
    void UpdateVOs(const qx::Timestep& step);
    // The playing line's end notification.
    void VoEnded(const qx::String& name);

    bool IsMuted() const { return m_Muted; }
    void SetMuted(bool muted) { m_Muted = muted; }

    // What the component holds, for the race code's checks and tests.
    bool IsPlayer() const { return m_Player; }
    bool IsCop() const { return m_Cop; }
    const qx::String& GetSoundBaseName() const { return m_SoundBaseName; }
    RaycastCarComponent* GetCar() const { return m_Car.get(); }
    EngineComponent* GetEngine() const { return m_Engine.get(); }
    int GetTyreMaterial() const { return m_TyreMaterial; }
    bool IsSirenOn() const { return m_SirenOn; }
    const boost::shared_ptr<sound::Sound>& GetTyreSound() const { return m_TyreSound; }
    const boost::shared_ptr<sound::Sound>& GetNitroSound() const { return m_NitroSound; }
    const boost::shared_ptr<sound::Sound>& GetEngineSound() const { return m_EngineSound; }
    const boost::shared_ptr<sound::Sound>& GetSirenSound() const { return m_SirenSound; }
    const boost::shared_ptr<sound::Sound>& GetRoadblockSound() const { return m_RoadblockSound; }
    const boost::shared_ptr<sound::Sound>& GetJammerSound() const { return m_JammerSound; }
    const boost::shared_ptr<sound::Sound>& GetEMPHitSound() const { return m_EMPHitSound; }
    const boost::shared_ptr<sound::Sound>& GetOverdriveSound() const { return m_OverdriveSound; }
    const boost::shared_ptr<sound::Sound>& GetOilSlickSound() const { return m_OilSlickSound; }
    const VOQueue& GetVOQueue(int priority) const { return m_VOQueues[priority]; }
    // The line now playing, or null.
    const sound::Sound* GetPlayingVO() const;
    int GetPlayingVOPriority() const { return m_PlayingVOPriority; }

    // The tyre event of a ground material; empty for a value no material has.
    static qx::String GetTyreEventID(int material);

private:
    // Shared with the playing line's finished callback, which holds it
    // weakly: cleared by the callback, dropped by the destructor.
    struct PlayingLine {
        sound::Sound* m_Sound = nullptr;
        CarSoundComponent* m_Owner = nullptr;
    };

    void InternalUpdateTyreSound();
    void InternalPlaceOnCar(sound::Sound& sound) const;
    bool InternalIsVOPlaying() const;
    void PlayNextVO(int priority);
    static void InternalLineFinished(const boost::weak_ptr<PlayingLine>& line, const qx::String& name);

    bool m_Player;
    bool m_Cop;
    qx::String m_SoundBaseName;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    qx::componentsold::component_ptr<EngineComponent> m_Engine;
    int m_TyreMaterial = kNoTyreMaterial;
    boost::shared_ptr<sound::Sound> m_TyreSound;
    boost::shared_ptr<sound::Sound> m_NitroSound;
    boost::shared_ptr<sound::Sound> m_EngineSound;
    bool m_SirenOn = false;
    boost::shared_ptr<sound::Sound> m_SirenSound;
    boost::shared_ptr<sound::Sound> m_RoadblockSound;
    boost::shared_ptr<sound::Sound> m_JammerSound;
    boost::shared_ptr<sound::Sound> m_EMPHitSound;
    boost::shared_ptr<sound::Sound> m_OverdriveSound;
    boost::shared_ptr<sound::Sound> m_OilSlickSound;

    VOQueue m_VOQueues[kVOPriorityCount];
    boost::shared_ptr<PlayingLine> m_PlayingVO;
    int m_PlayingVOPriority = 0;
    bool m_Muted = true;
};

}  // namespace car
}  // namespace zarn
