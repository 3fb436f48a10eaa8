#pragma once
// The race's owner of the local player's driver actions: it keeps the
// bounty total, the combo multiplier and the combo timer, updates every
// action once per frame while a race (or the tutorial) runs, shows the
// message of a paying action, and turns paid points into bounty and gadget
// charge.
//
// The action table hashes names with 32-bit FNV-1 over the low byte of each
// character into a fixed 16 buckets and keeps insertion order within a
// bucket. Every walk (update, reset, race end, tutorial switches) goes
// bucket by bucket in that order; it decides which of two actions paying in
// one frame shows its message first, and it never depends on addresses or
// on how many actions were added.
//
// Thread and owner: game thread only; one per race scene, made by the event
// loader and held by the race layer.

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "zarn/layers/simulation/IDriverActions.h"

namespace zarn {
namespace track {
class IRaceScene;
}

namespace driveractions {

class DriverAction;
class IActionMessageSink;

class DriverActionManager : public layers::IDriverActions {
public:
    typedef boost::shared_ptr<DriverAction> ActionPtr;

    static constexpr uint32_t kActionBucketCount = 16;

    // 32-bit FNV-1 over the low byte of each character.
    static uint32_t HashName(const qx::String& name);

    explicit DriverActionManager(const boost::shared_ptr<track::IRaceScene>& scene);
    ~DriverActionManager() override;

    DriverActionManager(const DriverActionManager&) = delete;
    DriverActionManager& operator=(const DriverActionManager&) = delete;

    // Stores the action under its name, replacing one of the same name in
    // its place. An empty pointer is refused with a log line.
    void AddDriverAction(const ActionPtr& action);
    // The action stored under name, else empty.
    ActionPtr GetDriverAction(const qx::String& name) const;
    // Every action in table order.
    orvostl::vector<ActionPtr> GetDriverActions() const;

    void IncreaseComboMultiplier() { ++m_ComboMultiplier; }
    // Back to "Driver Actions/Combo Timeout".
    void ResetComboTimer();
    // Time left in the combo; 0 once it has run out.
    float GetComboTimer() const { return m_ComboTimer > 0.0f ? m_ComboTimer : 0.0f; }
    // Pays points times the multiplier: bounty, event 1063 to the scene's
    // drivers, charge for the player's gadgets. Nothing below 1.
    void AddPoints(int points);

    // Race state changes (1080) switch the actions on in an in-race state.
    bool OnEvent(const qx::Event& event) override;
    void OnUpdate(const qx::Timestep& step) override;
    // An in-place restart: no combo, no bounty, every action reset.
    void Reset() override;
    // Settles the feats still running, before the total is read.
    void OnRaceEnded();

    void EnableDuringTutorial();
    void EnableNitroOnlyDuringTutorial();
    void EnableHandbrakeOnlyDuringTutorial();
    void DisableAllDuringTutorial();

    // The HUD seam for action messages; not needed to score.
    void SetMessageSink(const boost::shared_ptr<IActionMessageSink>& sink) { m_MessageSink = sink; }

    int32_t GetBountyTotal() const { return m_BountyTotal; }
    int32_t GetComboMultiplier() const { return m_ComboMultiplier; }
    bool IsPlayerRacer() const { return m_PlayerIsRacer; }
    void SetPlayerIsRacer(bool racer) { m_PlayerIsRacer = racer; }
    bool IsInRace() const { return m_InRace; }
    bool IsTutorialRunning() const { return m_TutorialRunning; }

private:
    template <class Function>
    void ForEachAction(Function&& function) const;
    void EndCombo();

    boost::weak_ptr<track::IRaceScene> m_Scene;
    float m_ComboTimer = 0.0f;
    int32_t m_ComboMultiplier = 0;
    int32_t m_BountyTotal = 0;
    bool m_PlayerIsRacer = true;
    orvostl::vector<ActionPtr> m_Buckets[kActionBucketCount];
    bool m_InRace = false;
    bool m_TutorialRunning = false;
    boost::shared_ptr<IActionMessageSink> m_MessageSink;
};

}  // namespace driveractions
}  // namespace zarn
