#pragma once
// One kind of driving feat that earns bounty for the local player (a near
// miss, a nudge, a takedown ...). Every payment goes through the race's one
// DriverActionManager, which owns the combo and the bounty total; the
// action only knows the manager and the race scene weakly, so it never keeps
// either alive. Actions watch other cars through shared proximity queries,
// kept in a map that walks in the order the actors were added (never in
// address order, so runs repeat exactly).
//
// Thread and owner: game thread only; held by the manager through a shared
// pointer, created and configured by the race component and the race modes.

#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/IEventListener.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace car {
class RaycastDriver;
}
namespace track {
class IRaceScene;
}
namespace queries {
class TrackObjectQuery;
}

namespace driveractions {

class DriverActionManager;

class DriverAction : public qx::IEventListener {
public:
    enum DriverActionType : int32_t {
        kDriverActionTypeEvade = 0,
        kDriverActionTypePursuit = 1,
        kDriverActionTypeOther = 2,
    };

    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;
    typedef boost::shared_ptr<queries::TrackObjectQuery> QueryPtr;
    // Insertion-ordered; keys compare by the actor's shared ownership record.
    typedef orvostl::vector<std::pair<boost::weak_ptr<qx::componentsold::Actor>, QueryPtr>> TrackedQueries;

    DriverAction(const boost::shared_ptr<track::IRaceScene>& scene, const boost::shared_ptr<DriverActionManager>& manager,
                 const qx::String& name, const qx::String& messageTextID, DriverActionType actionType);
    ~DriverAction() override;

    DriverAction(const DriverAction&) = delete;
    DriverAction& operator=(const DriverAction&) = delete;

    bool OnEvent(const qx::Event& event) override = 0;
    // Clears triggered and counted in combo; concrete actions extend it.
    virtual void OnReset();
    virtual void OnRaceEnded() {}
    // The points of one payment, before the combo multiplier.
    virtual int GetPointsToAward() = 0;
    virtual bool IsAccumulative() { return false; }
    virtual bool IsActive() const { return false; }
    virtual bool IsNitroAction() const { return false; }
    virtual bool IsHandbrakeAction() const { return false; }
    virtual bool IsDisabledInTutorial() const { return false; }
    // What the HUD shows beside the message.
    virtual int GetDisplayPoints() { return GetPointsToAward(); }
    // The action's per-frame logic; the manager reaches it through Update.
    virtual void OnUpdate(const qx::Timestep& step) = 0;

    // Once per frame from the manager: OnUpdate when enabled.
    void Update(const qx::Timestep& step);
    // Pays one occurrence of the feat: raises the combo multiplier the first
    // time in a combo, restarts the combo timer, pays, sets triggered. With
    // the manager gone only the flags change.
    void OnActionTrigger();

    // Watches actor with a query from the player's actor to it (nothing when
    // already watched). Without a scene, player or query manager, or when
    // either actor cannot be measured (no transform or rigid body), nothing
    // is stored and a line is logged.
    void AddDriverActor(const ActorPtr& actor);
    // The stored query of actor, else empty.
    QueryPtr GetTrackObjectQuery(const ActorPtr& actor) const;
    const TrackedQueries& GetTrackedQueries() const { return m_TrackedQueries; }

    // Forwards a voice line to the driver's car sound component, when it has
    // one. priority is a CarSoundComponent::VOPriority.
    static void PlayVO(const boost::shared_ptr<car::RaycastDriver>& driver, const qx::String& event, int priority);

    const qx::String& GetName() const { return m_Name; }
    const qx::String& GetMessageTextID() const { return m_MessageTextID; }
    void SetMessageTextID(const qx::String& id) { m_MessageTextID = id; }
    DriverActionType GetActionType() const { return m_ActionType; }
    bool IsTriggered() const { return m_Triggered; }
    void ClearTriggered() { m_Triggered = false; }
    bool IsCountedInCombo() const { return m_CountedInCombo; }
    void ClearCountedInCombo() { m_CountedInCombo = false; }
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

protected:
    // Empty when gone.
    boost::shared_ptr<track::IRaceScene> GetScene() const { return m_Scene.lock(); }
    boost::shared_ptr<DriverActionManager> GetManager() const { return m_Manager.lock(); }
    // The scene's player driver and its actor; empty when either is missing.
    boost::shared_ptr<car::RaycastDriver> GetPlayer() const;
    ActorPtr GetPlayerActor() const;

    void SetTriggered(bool triggered) { m_Triggered = triggered; }
    void SetCountedInCombo(bool counted) { m_CountedInCombo = counted; }
    void ClearTrackedQueries() { m_TrackedQueries.clear(); }

private:
    boost::weak_ptr<track::IRaceScene> m_Scene;
    boost::weak_ptr<DriverActionManager> m_Manager;
    qx::String m_Name;
    qx::String m_MessageTextID;
    DriverActionType m_ActionType;
    bool m_CountedInCombo = false;
    TrackedQueries m_TrackedQueries;
    bool m_Triggered = false;
    bool m_Enabled = true;
};

}  // namespace driveractions
}  // namespace zarn
