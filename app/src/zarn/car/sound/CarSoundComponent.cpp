/*
 * Turns the state of one race car into sound, with the player and cop flags deciding which sounds
 * exist at all. Scene entry resolves the car and engine that the later steps read, so until then
 * the engine, tyre and placement steps find nothing and return. Update feeds the engine parameters
 * and positions, while FrameUpdate mixes the wheels into one tyre event, drops finished gadget
 * sounds and advances the voice lines. Voice requests only join one of three queues; UpdateVOs
 * starts them one at a time, and the end callback of each line clears the way for the next.
 */
#include "zarn/car/sound/CarSoundComponent.h"

#include <algorithm>
#include <cmath>


#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/physics/GroundMaterial.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundComponentHelpers.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace car {

namespace cs = qx::componentsold;
using sound::Sound;
using Vectormath::Aos::Vector3;

namespace {

const Vector3 kOrigin(0.0f, 0.0f, 0.0f);

// The false makes the caller the owner: the sound lasts as long as the returned pointer, and
// callers start it themselves.
boost::shared_ptr<Sound> MakeHeld(const wchar_t* id)
{
    return boost::shared_ptr<Sound>(new Sound(id, kOrigin, false));
}

// The true makes the sound free itself when its event ends, so the pointer is dropped on purpose
// and no Start call follows.
void PlayAndForget(const wchar_t* id, const Vector3& position = kOrigin)
{
    new Sound(id, position, true);
}

// Gravel and dirt are heard over sand and grass, and those over the rest.
int TyrePriority(int material)
{
    if (material == physics::kGroundGravel || material == physics::kGroundDirt)
        return 2;
    if (material == physics::kGroundSand || material == physics::kGroundGrass)
        return 1;
    return 0;
}

// Lets a gadget sound play out its ending after a key-off; the object goes only once its event has
// fallen silent.
void ReleaseIfSilent(boost::shared_ptr<Sound>& sound)
{
    if (sound && !sound->IsPlaying())
        sound.reset();
}

}  // namespace

CarSoundComponent::CarSoundComponent(bool player, bool cop, const qx::String& soundBaseName)
    : m_Player(player), m_Cop(cop), m_SoundBaseName(soundBaseName)
{
    // The destructor tests this same condition before UnloadEngine, so the load and unload calls
    // stay paired. Change both together.
    if (m_Player && !m_SoundBaseName.empty()) {
        m_EngineSound = sound::SoundLoader::LoadEngine(m_SoundBaseName);
        if (m_EngineSound)
            m_EngineSound->SetVolume(kEngineVolume);
    }
}

CarSoundComponent::~CarSoundComponent()
{
    // A line still playing may end after this component: its callback finds
    // no owner.
    if (m_PlayingVO)
        m_PlayingVO->m_Owner = nullptr;
    m_PlayingVO.reset();
    // The manager was handed the engine sound for interpolation in Update, so that has to end
    // before the sound is released. The manager itself may be null here.
    sound::SoundManager* manager = sound::SoundManager::GetSoundManager();
    if (manager && m_EngineSound)
        manager->StopInterpolateUserProperty(m_EngineSound);
    // The sound goes before the engine data it was loaded from is unloaded.
    m_EngineSound.reset();
    if (m_Player && !m_SoundBaseName.empty())
        sound::SoundLoader::UnloadEngine(m_SoundBaseName);
}

const cs::ComponentType* CarSoundComponent::Type()
{
    return cs::DefineComponentType<CarSoundComponent>(L"CarSoundComponent", cs::Component::Type(), nullptr,
                                                      nullptr);
}

const cs::ComponentType* CarSoundComponent::GetType() const
{
    return Type();
}

void CarSoundComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    cs::Actor* top = GetActorPointer();
    if (!top)
        return;
    // The car and engine may sit anywhere in the tree, so the search starts from its topmost
    // actor.
    while (top->GetParent())
        top = top->GetParent();
    m_Car = top->FindComponent<RaycastCarComponent>();
    // Without an engine sound m_Engine stays null, and Update skips the engine parameters.
    if (m_Player && m_EngineSound)
        m_Engine = top->FindComponent<EngineComponent>();
    if (!m_Car)
        return;
    // InternalUpdateTyreSound walks the car's wheel list every frame, so the wheels are looked up
    // here once.
    if (m_Player)
        m_Car->FindRaycastWheelComponents();
    // The player's own siren uses a separate event that is never placed on the car; only the other
    // cop cars' sirens follow their body.
    if (m_Cop)
        m_SirenSound = MakeHeld(m_Player ? L"effects/cop_player/siren" : L"effects/cop_3d/siren");
}

void CarSoundComponent::InternalPlaceOnCar(Sound& sound) const
{
    if (!m_Car || !m_Car->GetRigidBody())
        return;
    const physics::RigidBodyComponent& body = *m_Car->GetRigidBody();
    sound.Set3DAttributes(body.GetWorldTransform().getTranslation(), body.GetLinearVelocity(), kOrigin);
}

void CarSoundComponent::Update(const qx::Timestep& /*step*/)
{
    if (m_Player && m_EngineSound && m_Engine) {
        sound::SoundManager* manager = sound::SoundManager::GetSoundManager();
        if (manager) {
            // RPM is cut to a whole number. Load is shifted and halved, so -1 becomes 0, 0 becomes
            // 0.5 and 1 becomes 1.
            manager->InterpolateUserProperty(m_EngineSound, "RPM", std::trunc(m_Engine->GetRpm()));
            manager->InterpolateUserProperty(m_EngineSound, "LOAD", (m_Engine->GetEngineLoad() + 1.0f) * 0.5f);
        }
    }
    if (!m_Player && m_Cop && m_SirenSound)
        InternalPlaceOnCar(*m_SirenSound);
    if (m_OilSlickSound)
        InternalPlaceOnCar(*m_OilSlickSound);
}

void CarSoundComponent::FrameUpdate(const qx::Timestep& step)
{
    if (m_Player) {
        InternalUpdateTyreSound();
        ReleaseIfSilent(m_JammerSound);
        ReleaseIfSilent(m_EMPHitSound);
        UpdateVOs(step);
    } else if (m_Cop && m_SirenSound) {
        InternalPlaceOnCar(*m_SirenSound);
    }
    // m_SirenOn records what was asked for, not what is heard: a siren whose event has ended is
    // started again until StopSirenSound clears the flag.
    if (m_Cop && m_SirenOn && m_SirenSound && !m_SirenSound->IsPlaying())
        m_SirenSound->Start();
}

qx::String CarSoundComponent::GetTyreEventID(int material)
{
    switch (material) {
        case physics::kGroundAsphalt:
            return L"effects/tyres/asphalt";
        case physics::kGroundCement:
            return L"effects/tyres/cement";
        case physics::kGroundGravel:
            return L"effects/tyres/gravel";
        case physics::kGroundDirt:
            return L"effects/tyres/dirt";
        case physics::kGroundSand:
            return L"effects/tyres/sand";
        case physics::kGroundGrass:
            return L"effects/tyres/grass";
        case physics::kGroundNoMaterial:
            return L"effects/tyres/chassis_resonance";
        default:
            return qx::String();
    }
}

// Blends all wheels in contact into one event: the fastest contact speed, the largest slip angle
// of either sign, and the ground with the highest priority. These may come from three different
// wheels.
void CarSoundComponent::InternalUpdateTyreSound()
{
    if (!m_Car)
        return;
    float speed = 0.0f;
    float skid = 0.0f;
    int material = physics::kGroundNoMaterial;
    // Starting below the lowest priority lets the first touching wheel win even on asphalt. With
    // no wheel in contact the material stays kGroundNoMaterial and the speed stays 0.
    int best = -1;
    for (const cs::component_ptr<RaycastWheelComponent>& wheel : m_Car->GetWheels()) {
        if (!wheel || !wheel->IsInContact())
            continue;
        speed = std::max(speed, wheel->GetContactSpeed());
        skid = std::max(skid, std::fabs(wheel->GetSlipAngle()));
        const int ground = wheel->GetCollisionInfo().groundMaterial;
        // Strictly greater, so a tie keeps the earlier wheel: asphalt, gravel, dirt gives gravel.
        if (TyrePriority(ground) > best) {
            best = TyrePriority(ground);
            material = ground;
        }
    }
    // The event is rebuilt only when the ground changes; on steady ground the same one runs on and
    // just gets new parameters.
    if (material != m_TyreMaterial) {
        if (m_TyreSound)
            m_TyreSound->Stop();
        m_TyreSound.reset(new Sound(GetTyreEventID(material), kOrigin, false));
        m_TyreSound->SetVolume(kTyreVolume);
        m_TyreSound->Start();
        m_TyreMaterial = material;
    }
    m_TyreSound->SetUserProperty("speed", speed);
    // A slip of 4 degrees gives 0 and 20 degrees gives 1. Nothing is clamped here: no slip gives
    // -0.25.
    m_TyreSound->SetUserProperty("skidFactor", skid * 0.0625f - 0.25f);
}

void CarSoundComponent::StartEngineSound()
{
    if (m_Player && m_EngineSound)
        m_EngineSound->Start();
}

void CarSoundComponent::StopEngineSound()
{
    if (m_Player && m_EngineSound)
        m_EngineSound->Stop();
}

void CarSoundComponent::StartSirenSound()
{
    if (!m_Cop || !m_SirenSound)
        return;
    m_SirenSound->Start();
    m_SirenOn = true;
}

void CarSoundComponent::StopSirenSound()
{
    if (!m_Cop || !m_SirenSound)
        return;
    m_SirenSound->Stop();
    m_SirenOn = false;
}

// The bands are tested from the top with strict comparisons, so a strength equal to a threshold
// falls into the band below. With thresholds of 2, 5 and 10, a hit of 5 is light and one of 12 is
// heavy. Overdrive replaces the bands with a single sound above the minimum.
void CarSoundComponent::PlayCollisionSound(float strength, bool overdrive)
{
    if (!m_Player)
        return;
    const debug::DamageCurve& curve = debug::Tweaks::GetInstance()->m_DamagePlayerCarCollisions;
    if (overdrive) {
        if (strength > curve.m_MinStrength)
            PlayAndForget(L"effects/collisions/overdrive");
        return;
    }
    if (strength > curve.m_MaxStrength)
        PlayAndForget(L"effects/collisions/car_heavy");
    else if (strength > curve.m_MidStrength)
        PlayAndForget(L"effects/collisions/car_medium");
    else if (strength > curve.m_MinStrength)
        PlayAndForget(L"effects/collisions/car_light");
}

void CarSoundComponent::StartNitroSound()
{
    if (!m_Player)
        return;
    // Made on first use and kept, since StopNitroSound only keys it off; later boosts restart the
    // same object.
    if (!m_NitroSound)
        m_NitroSound = MakeHeld(L"effects/powerups/nitro");
    m_NitroSound->Start();
}

void CarSoundComponent::StopNitroSound()
{
    if (m_Player && m_NitroSound)
        m_NitroSound->KeyoffUserProperty("nitro");
}

void CarSoundComponent::StartOverdriveSound()
{
    if (!m_Player || m_Cop)
        return;
    m_OverdriveSound = MakeHeld(L"effects/powerups/overdrive_stream");
    m_OverdriveSound->Start();
    m_OverdriveSound->SetVolume(kOverdriveVolume);
}

void CarSoundComponent::StopOverdriveSound()
{
    if (m_Player && !m_Cop)
        sound::StopAndRelease(m_OverdriveSound);
}

void CarSoundComponent::StartJammerSound()
{
    if (!m_Player)
        return;
    m_JammerSound = MakeHeld(m_Cop ? L"effects/powerups/jammer_cop" : L"effects/powerups/jammer_racer");
    m_JammerSound->Start();
    m_JammerSound->SetVolume(kJammerVolume);
}

void CarSoundComponent::StopJammerSound()
{
    // The pointer is kept after the key-off; FrameUpdate releases it when the event stops playing.
    if (m_Player && m_JammerSound)
        m_JammerSound->KeyoffUserProperty("jammer");
}

void CarSoundComponent::StartEMPLockOnSound()
{
    if (m_Player)
        PlayAndForget(m_Cop ? L"effects/powerups/emp_cop_lockon" : L"effects/powerups/emp_racer_lockon");
}

void CarSoundComponent::StartEMPHitSound()
{
    if (!m_Player)
        return;
    // The cop's version is fire-and-forget, so StopEMPHitSound has only the racer's sound to end.
    if (m_Cop) {
        PlayAndForget(L"effects/powerups/emp_cop_hit");
        return;
    }
    m_EMPHitSound = MakeHeld(L"effects/powerups/emp_racer_hit");
    m_EMPHitSound->Start();
}

void CarSoundComponent::StopEMPHitSound()
{
    if (m_Player && !m_Cop && m_EMPHitSound)
        m_EMPHitSound->KeyoffUserProperty("emp");
}

void CarSoundComponent::StartSpikeStripHitSound()
{
    if (m_Player)
        PlayAndForget(L"effects/powerups/spikestrip_hit");
}

void CarSoundComponent::StartSpikeStripDropSound(const Vector3& position)
{
    // Another car's strip is heard where it falls. The player's own uses a different event at the
    // origin and ignores the position.
    if (!m_Player) {
        PlayAndForget(L"effects/powerups/spikestrip_drop", position);
        return;
    }
    Sound* drop = new Sound(L"effects/powerups/spikestrip_cop", kOrigin, true);
    drop->SetVolume(kSpikeStripDropVolume);
}

void CarSoundComponent::StartRoadblockSound()
{
    if (!m_Player || !m_Cop)
        return;
    m_RoadblockSound = MakeHeld(L"effects/powerups/roadblock_start");
    m_RoadblockSound->SetVolume(kRoadblockVolume);
    // Made to be heard: it plays until the roadblock fades out.
    m_RoadblockSound->Start();
}

void CarSoundComponent::StopRoadblockSound()
{
    if (m_Player && m_Cop)
        m_RoadblockSound.reset();
}

void CarSoundComponent::StartOilSlickSound()
{
    if (m_Cop || !m_Car)
        return;
    m_OilSlickSound = MakeHeld(L"effects/powerups/oilslick");
    // Placed before it starts, so it does not begin at the origin; Update then keeps it on the
    // car.
    InternalPlaceOnCar(*m_OilSlickSound);
    m_OilSlickSound->Start();
}

// Voice lines.

void CarSoundComponent::PlayVOCareer(const qx::String& name, int priority)
{
    // A cop asking for "racer_uturn/uturn" gets "vo/cop/racer_uturn/uturn", the very name
    // PlayVOCanonical treats specially.
    PlayVOCanonical((m_Cop ? qx::String(L"vo/cop/") : qx::String(L"vo/racer/")) + name, priority);
}

void CarSoundComponent::PlayVOCanonical(const qx::String& name, int priority)
{
    // m_Muted starts out true, so requests are dropped until SetMuted(false). Muting later leaves
    // waiting and playing lines alone.
    if (!m_Player || m_Muted)
        return;
    // Finds the first waiting line of that name. The line now playing has already left its queue
    // and is not matched.
    const auto waiting = [&name](VOQueue& queue) {
        return std::find_if(queue.begin(), queue.end(), [&name](const QueuedVO& line) { return line.m_Name == name; });
    };
    switch (priority) {
        case kVOPriorityUrgent:
            m_VOQueues[0].push_back(QueuedVO{name, kUrgentWaitSeconds});
            break;
        case kVOPriorityNormal: {
            VOQueue& queue = m_VOQueues[1];
            const VOQueue::iterator same = waiting(queue);
            // A chased racer turning back and forth cancels its own warning.
            if (name == L"vo/cop/racer_uturn/uturn" && same != queue.end()) {
                queue.erase(same);
                break;
            }
            queue.push_back(QueuedVO{name, kNormalWaitSeconds});
            break;
        }
        case kVOPriorityBackground:
            // A background line already waiting is not queued twice, and its remaining time is not
            // renewed.
            if (waiting(m_VOQueues[2]) == m_VOQueues[2].end())
                m_VOQueues[2].push_back(QueuedVO{name, kBackgroundWaitSeconds});
            break;
        default:
            break;
    }
}

void CarSoundComponent::PurgeVOQueue()
{
    for (VOQueue& queue : m_VOQueues)
        queue.clear();
}

const Sound* CarSoundComponent::GetPlayingVO() const
{
    return m_PlayingVO ? m_PlayingVO->m_Sound : nullptr;
}

// A line counts as playing until its end callback clears m_Sound, so one that was told to stop
// still holds the queues until then.
bool CarSoundComponent::InternalIsVOPlaying() const
{
    return GetPlayingVO() != nullptr;
}

void CarSoundComponent::UpdateVOs(const qx::Timestep& step)
{
    // A waiting urgent line stops a playing line of lower priority and starts on a later call,
    // once that line has reported its end. It never cuts off another urgent line. While it waits,
    // the lower queues start nothing.
    if (!m_VOQueues[0].empty()) {
        if (!InternalIsVOPlaying())
            PlayNextVO(0);
        else if (m_PlayingVOPriority != 0)
            m_PlayingVO->m_Sound->Stop();
    } else if (!m_VOQueues[1].empty() && !InternalIsVOPlaying()) {
        PlayNextVO(1);
    } else if (!m_VOQueues[2].empty() && !InternalIsVOPlaying()) {
        PlayNextVO(2);
    }
    // Lines age after the start attempt, so one about to expire gets a last chance. With 500 ms
    // steps an urgent line goes from 2.0 to 0 in four calls and is still kept, since only values
    // below zero are erased; the fifth removes it.
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    for (VOQueue& queue : m_VOQueues) {
        for (VOQueue::iterator line = queue.begin(); line != queue.end();) {
            line->m_SecondsLeft -= seconds;
            line = line->m_SecondsLeft < 0.0f ? queue.erase(line) : std::next(line);
        }
    }
}

void CarSoundComponent::PlayNextVO(int priority)
{
    VOQueue& queue = m_VOQueues[priority];
    if (queue.empty())
        return;
    // Copied, because pop_front destroys the queued entry.
    const qx::String name = queue.front().m_Name;
    queue.pop_front();
    m_PlayingVOPriority = priority;
    if (m_PlayingVO)
        m_PlayingVO->m_Owner = nullptr;
    m_PlayingVO = boost::shared_ptr<PlayingLine>(new PlayingLine);
    m_PlayingVO->m_Owner = this;
    const boost::weak_ptr<PlayingLine> token = m_PlayingVO;
    // The callback captures the token weakly instead of this, so the sound may outlive the
    // component.
    Sound* line = new Sound(name, kOrigin, true,
                            [token](const qx::String& ended) { InternalLineFinished(token, ended); });
    // A line whose event could not start would never report its end and
    // would hold the queue: it is dropped now, and the manager frees it.
    if (!line->WillFreeItself()) {
        m_PlayingVO->m_Owner = nullptr;
        m_PlayingVO.reset();
        return;
    }
    m_PlayingVO->m_Sound = line;
}

void CarSoundComponent::InternalLineFinished(const boost::weak_ptr<PlayingLine>& token, const qx::String& name)
{
    // The local strong reference keeps the token alive while VoEnded drops the component's own.
    const boost::shared_ptr<PlayingLine> line = token.lock();
    if (!line)
        return;
    line->m_Sound = nullptr;
    if (line->m_Owner)
        line->m_Owner->VoEnded(name);
}

void CarSoundComponent::VoEnded(const qx::String& /*name*/)
{
    if (m_PlayingVO)
        m_PlayingVO->m_Owner = nullptr;
    // InternalIsVOPlaying is now false, and the next UpdateVOs may start another line.
    m_PlayingVO.reset();
}

}  // namespace car
}  // namespace zarn
