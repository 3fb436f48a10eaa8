#pragma once
// The racer's oil slick (id 1). While active it plays a spray at the owner
// car's nitro locator and drops up to eight 3 m square patches on the road
// behind it, one each time more than the drop interval has passed; a car
// whose track point comes within the hit radius of a patch is hit on every
// step it stays there, and the first opponent hit (not traffic, not the
// owner) credits the owner. The gadget ends once all eight lie, the owner
// has been a second past the last drop and no racing car is on or within
// the near distance of a patch. A use while active turns the current
// patches into the fading set (transparent after the fade time, hidden
// after the kept time) and starts a new one.
//
// The patches are two decal meshes of this gadget:
//   image  "fx/texture_fx_oilslick_splat.m3g"
//   spray  "/published/models/cars/fx_oilslick.m3g" (clips "ACTIVATE",
//          "ACTIVE", "DEACTIVATE"; triggers "EndActivate", "EndDeactivate")
//
// The sideways scatter of the patches draws from a generator seeded from
// the seed source it is built with (the race's; the engine's clock by
// default), so a seeded race lays the same patches again.
// The gadget registers with the track's SpecialObjectManager while active
// and always unregisters (EndOilSlick) when it ends or is destroyed.
//
// Game thread only, within the owner's fixed step.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "microedition/ReferenceCountedPointer.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vector3.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/track/SpecialObjectManager.h"

class Model;

namespace m3g {
class Mesh;
}

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace powerups {

class OilSlickPowerUp : public PowerUp, public AnimPlayer3D::TriggerListener {
public:
    static const wchar_t* const kEffectFile;      // "/published/models/cars/fx_oilslick.m3g"
    static const wchar_t* const kSplatImage;      // "fx/texture_fx_oilslick_splat.m3g"
    static const wchar_t* const kNozzleLocator;   // "Chassis/Locator_nitro_01"
    static const char* const kTraceChannel;       // "OilSlickPowerUp/trace"
    static const char* const kWarnChannel;        // "OilSlickPowerUp/warn"
    static const char* const kFatalChannel;       // "OilSlickPowerUp/fatal"

    static constexpr uint32_t kMaxPatches = 8;
    static constexpr uint32_t kCornerCount = kMaxPatches * 4;
    static constexpr float kPatchHalfSize = 1.5f;        // m
    static constexpr float kPatchLift = 0.1f;            // m above the height map
    static constexpr uint32_t kDropIntervalMs = 50;      // must be exceeded
    static constexpr uint32_t kOwnerGraceMs = 1000;      // after the last drop

    // Tuning ("OilSlick/..."), with these defaults.
    struct Tuning {
        uint32_t keptMs = 5000;           // the fading set is hidden after this
        uint32_t fadeMs = 500;            // the fading set is transparent after this
        float hitThreshold = 2.0f;        // m², must be undercut
        float nearThreshold = 90000.0f;   // m² (300 m)
    };

    // The manager defaults to the application's; tests hand in their own.
    // One seed is drawn from the source here.
    explicit OilSlickPowerUp(track::SpecialObjectManager* objects = nullptr,
                             event::IRaceSeedSource& seeds = event::GetClockSeedSource());
    ~OilSlickPowerUp() override;

    void SetTuning(const Tuning& tuning) { m_Tuning = tuning; }
    const Tuning& GetTuning() const { return m_Tuning; }

    Vectormath::Aos::Vector3 GetWorldPosition() const override { return m_WorldPosition; }
    Vectormath::Aos::Vector3 GetWorldFacing() const override { return m_WorldFacing; }
    void OnKeepGraphicAfterDeactivated() override;
    void OnKillGraphicAfterDeactivated() override;
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    // Drops the next patch at the nozzle; nothing once eight lie.
    void AddOilSlick();
    // The centre of a patch (the mean of its corners); the origin for an
    // index past the dropped patches.
    Vectormath::Aos::Vector3 GetOilSlickPosition(uint32_t index) const;
    void StartFadeOut();

    uint32_t GetNumOilSlicks() const { return m_PatchCount; }
    const Vectormath::Aos::Vector3& GetCorner(uint32_t index) const { return m_Corners[index % kCornerCount]; }
    uint32_t GetDropTimer() const { return m_DropTimer; }
    uint32_t GetFadeTimer() const { return m_FadeTimer; }
    bool IsShown() const { return m_Shown; }
    bool IsKept() const { return m_Kept; }
    bool IsFading() const { return m_Fading; }
    bool HasSucceeded() const { return m_Succeeded; }
    m3g::Mesh* GetCurrentMesh() const { return m_CurrentMesh.get(); }
    m3g::Mesh* GetFadingMesh() const { return m_FadingMesh.get(); }
    const boost::shared_ptr<Model>& GetEffectModel() const { return m_Effect; }
    const qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent>& GetNozzle() const
    {
        return m_Nozzle;
    }
    // What the track manager lists for this gadget.
    track::IRoadObjectGadget* GetRoadObject() { return &m_RoadObject; }

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep& /*step*/) override {}
    void OnActivate() override;
    void OnDeactivate() override;
    void OnReactivate() override { StartFadeOut(); }

private:
    class RoadObject : public track::IRoadObjectGadget {
    public:
        explicit RoadObject(OilSlickPowerUp& gadget) : m_Gadget(gadget) {}
        const void* GetDriver() const override;
        bool GetWorldPlacement(Vectormath::Aos::Vector3& position, Vectormath::Aos::Vector3& facing) const override
        {
            position = m_Gadget.m_WorldPosition;
            facing = m_Gadget.m_WorldFacing;
            return true;
        }

    private:
        OilSlickPowerUp& m_Gadget;
    };

    track::SpecialObjectManager* InternalObjects() const;
    void InternalUnregister();
    void InternalUpdateFade(const qx::Timestep& step);
    // Whether the driver keeps the gadget running.
    bool InternalTestDriver(car::Driver& driver);

    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_Nozzle;
    Vectormath::Aos::Vector3 m_Corners[kCornerCount];
    uint32_t m_PatchCount = 0;
    uint32_t m_DropTimer = 0;
    uint32_t m_FadeTimer = 0;
    bool m_Shown = false;
    bool m_Kept = false;
    midp::ReferenceCountedPointer<m3g::Mesh> m_CurrentMesh;
    midp::ReferenceCountedPointer<m3g::Mesh> m_FadingMesh;
    boost::shared_ptr<Model> m_Effect;
    bool m_Succeeded = false;
    bool m_Fading = false;
    Orvo::StdC::RandomLinearCongruential m_Random;
    Vectormath::Aos::Vector3 m_WorldPosition = Vectormath::Aos::Vector3(0.0f);
    Vectormath::Aos::Vector3 m_WorldFacing = Vectormath::Aos::Vector3(0.0f, 0.0f, -1.0f);
    Tuning m_Tuning;
    track::SpecialObjectManager* m_Objects;
    RoadObject m_RoadObject;
    bool m_Registered = false;
    // The record that took the slick: it outlives the race, and the gadget
    // leaves it even after its car has gone.
    track::SpecialObjectManager* m_HeldBy = nullptr;
};

}  // namespace powerups
}  // namespace zarn
