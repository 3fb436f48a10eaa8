#pragma once
// The race HUD for the modes' rigs and the HUD's tests: the HUD's own
// records (posted messages, warning texts) and queues, the interface sounds
// it asked for, the usage records it made and the screens it asked for, with
// the speed unit, the side, the mode and the wrong-way answer set by the test
// rather than read from the options and the race. It draws the base's
// pieces, markers included.

#include <vector>

#include "zarn/layers/HUDLayer.h"

namespace zarn {
namespace layers {

class RecordingHUDLayer : public HUDLayer {
public:
    explicit RecordingHUDLayer(bool metric = true) : m_Metric(metric) {}
    RecordingHUDLayer(const boost::shared_ptr<ZARNScene>& scene, const boost::shared_ptr<IRaceComponent>& race)
        : HUDLayer(scene, race), m_Metric(true)
    {
    }

    struct Usage {
        int32_t code;
        int32_t key;
        qx::String value;
    };

    using HUDLayer::OnDraw;
    void OnDraw(qx::SpriteGraphics& graphics) override { HUDLayer::OnDraw(graphics, true); }

    bool IsMetric() const override { return m_Metric; }
    void SetMetric(bool metric) { m_Metric = metric; }
    void SetGoingWrongWay(bool wrongWay) { m_WrongWay = wrongWay; }
    void SetInTutorial(bool tutorial) { m_Tutorial = tutorial; }
    void SetLocalPlayerCop(bool cop) { m_Cop = cop; }
    void SetRaceType(const qx::componentsold::ComponentType* type) { m_RaceType = type; }
    const std::vector<qx::String>& GetSounds() const { return m_Sounds; }
    void ClearSounds() { m_Sounds.clear(); }
    const std::vector<Usage>& GetUsage() const { return m_Usage; }
    const std::vector<int32_t>& GetScreensAsked() const { return m_ScreensAsked; }
    // What CreateScreenLayer answers (null: no such screen).
    void SetScreen(const boost::shared_ptr<qx::Layer>& screen) { m_Screen = screen; }
    void SetTwoPlayerGame(bool twoPlayer) { m_TwoPlayer = twoPlayer; }
    bool UsesRaceSide() const { return m_UseRaceSide; }
    // The side as the race component tells it rather than as the test set.
    void UseRaceSide() { m_UseRaceSide = true; }

protected:
    bool IsLocalDriverGoingWrongWay() const override { return m_WrongWay; }
    bool IsRaceInTutorial() const override { return m_Tutorial; }
    void PlayInterfaceSound(const qx::String& name) override { m_Sounds.push_back(name); }
    bool IsLocalPlayerCop() const override { return m_UseRaceSide ? HUDLayer::IsLocalPlayerCop() : m_Cop; }
    void LogUsage(int32_t code, int32_t key, const qx::String& value) override
    {
        m_Usage.push_back(Usage{code, key, value});
    }
    boost::shared_ptr<qx::Layer> CreateScreenLayer(int32_t screenId) override
    {
        m_ScreensAsked.push_back(screenId);
        return m_Screen;
    }
    bool IsTwoPlayerGame() const override { return m_TwoPlayer; }
    const qx::componentsold::ComponentType* GetRaceType() const override { return m_RaceType; }

private:
    bool m_Metric;
    bool m_WrongWay = false;
    bool m_Tutorial = false;
    bool m_Cop = false;
    const qx::componentsold::ComponentType* m_RaceType = nullptr;
    std::vector<qx::String> m_Sounds;
    std::vector<Usage> m_Usage;
    std::vector<int32_t> m_ScreensAsked;
    boost::shared_ptr<qx::Layer> m_Screen;
    bool m_TwoPlayer = false;
    bool m_UseRaceSide = false;
};

}  // namespace layers
}  // namespace zarn
