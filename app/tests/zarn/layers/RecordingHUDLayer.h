#pragma once
// The race HUD for the modes' rigs and the HUD's tests: the HUD's own
// records (posted messages, warning texts) and queues, the interface sounds
// it asked for, with the speed unit, the side, the mode and the wrong-way
// answer set by the test rather than read from the options and the race.

#include <vector>

#include "zarn/layers/HUDLayer.h"

namespace zarn {
namespace layers {

class RecordingHUDLayer : public HUDLayer {
public:
    explicit RecordingHUDLayer(bool metric = true) : m_Metric(metric) {}

    bool IsMetric() const override { return m_Metric; }
    void SetMetric(bool metric) { m_Metric = metric; }
    void SetGoingWrongWay(bool wrongWay) { m_WrongWay = wrongWay; }
    void SetInTutorial(bool tutorial) { m_Tutorial = tutorial; }
    void SetLocalPlayerCop(bool cop) { m_Cop = cop; }
    void SetRaceType(const qx::componentsold::ComponentType* type) { m_RaceType = type; }
    const std::vector<qx::String>& GetSounds() const { return m_Sounds; }
    void ClearSounds() { m_Sounds.clear(); }

protected:
    bool IsLocalDriverGoingWrongWay() const override { return m_WrongWay; }
    bool IsRaceInTutorial() const override { return m_Tutorial; }
    void PlayInterfaceSound(const qx::String& name) override { m_Sounds.push_back(name); }
    bool IsLocalPlayerCop() const override { return m_Cop; }
    const qx::componentsold::ComponentType* GetRaceType() const override { return m_RaceType; }

private:
    bool m_Metric;
    bool m_WrongWay = false;
    bool m_Tutorial = false;
    bool m_Cop = false;
    const qx::componentsold::ComponentType* m_RaceType = nullptr;
    std::vector<qx::String> m_Sounds;
};

}  // namespace layers
}  // namespace zarn
