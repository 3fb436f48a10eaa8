#pragma once
// The jammer, a racer's gadget: it frees its own car from gadget locks (its
// gadgets re-enabled, an EMP on it broken), jams every other car within
// 150 m for a few seconds, blanks the player's minimap when an opponent's
// jammer goes off within 300 m of the player, and plays a radar-jamming
// model around its car. Jamming only traffic counts as a failure.
//
// The model ("/published/models/cars/fx_radarjam.m3g") joins the race world
// through the car effects' stage the first time it shows; it plays
// "ACTIVATE" for the activity and on after it until its "EndActivate"
// trigger hides it. A model that did not load leaves everything else as it
// is.
//
// Game thread only.

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/ids/EventIds.h"

class Model;

namespace qx {
namespace componentsold {
namespace transforms {
class TransformComponent;
}  // namespace transforms
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace powerups {

class JammerPowerUp : public PowerUp, public AnimPlayer3D::TriggerListener {
public:
    static const wchar_t* const kEffectModelFile;  // "/published/models/cars/fx_radarjam.m3g"
    // The event a cop's EMP lock broken by the jammer posts to the owner.
    static constexpr int32_t kEMPLockBrokenEventId = powerups::kEMPLockBrokenEventId;

    // Loads the model, listens to its player and hides it.
    JammerPowerUp();
    ~JammerPowerUp() override;

    void PlayRechargingVO() override;
    void PlayChargedVO() override;
    // Empty: the activation's line depends on its success.
    void PlayActivatedVO() override {}
    // The base cancel, then the end of the activity once more (its sound
    // stopped and its line played, also when it was not active), and the
    // model hidden.
    void Cancel() override;
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    // "jammer/" + line on the owner's voice.
    void PlayVO(const qx::String& line, int priority);

    float GetRemaining() const { return m_Remaining; }
    const boost::shared_ptr<Model>& GetEffectModel() const { return m_Model; }

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep& step) override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void InternalFollowCar(const qx::Timestep& step);
    void InternalShowModel();

    float m_Remaining = 0.0f;
    boost::shared_ptr<Model> m_Model;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_CarTransform;
};

}  // namespace powerups
}  // namespace zarn
