#pragma once
// The HUD of the road race and of the eliminator (a road race whose last
// racer of each lap drops out). Over the HUD base it shows the player's
// race position as "{0}/{1}" on the info panel; in an eliminator the panel
// switches every POS_LAP_COUNT_SWITCH_TIME / 2 between the position (over
// the racers still in) and the lap, and the car-icon row "HUD_ELIMINATOR"
// shows who is out. It keeps the line map of the player's laps, gives the
// base the player's health while the player drives a racer, and runs the
// intro's start countdown on the cop's or the racer's counter. The race
// timer is the base's.
//
// Built on the event loader's task (constructor and first reset), then
// inserted, updated and drawn on the game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/ComponentPtr.h"
#include "zarn/layers/CarIconsHUD.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/LineMap.h"

namespace zarn {
namespace layers {

class RoadRaceHUDLayer : public HUDLayer {
public:
    // What the HUD asks of its road race, for the local driver.
    class Race {
    public:
        virtual ~Race() = default;
        virtual bool IsEliminator() const = 0;
        // The local driver's race position, 0 first; -1 without one.
        virtual int32_t GetLocalRanking() const = 0;
        // Every driver of the race, the eliminated ones included.
        virtual int32_t GetDriverCount() const = 0;
        // Eliminator only: the racers out so far, the local driver's laps
        // completed and the laps the race runs.
        virtual int32_t GetEliminatedCount() const { return 0; }
        virtual int32_t GetLocalLapsCompleted() const { return 0; }
        virtual int32_t GetNumLapsRequired() const { return 0; }
        // The player's health, empty when the player drives a cop.
        virtual qx::componentsold::component_ptr<car::HealthComponent> GetLocalRacerHealth() const = 0;
        // The car icons over the eliminator (an empty row otherwise) and
        // the line map over the race.
        virtual CarIconsHUD MakeCarIcons() const = 0;
        virtual LineMap MakeLineMap() const = 0;
    };

    static const wchar_t* const kPositionTitleID;  // "RACE_POSITION"
    static const wchar_t* const kLapTitleID;       // "RACE_LAP"

    using HUDLayer::HUDLayer;

    using HUDLayer::OnDraw;
    // The line map's marks, then the whole HUD with its car markers.
    void OnDraw(qx::SpriteGraphics& graphics) override;
    // Binds the race, the car icons (eliminator), the player's health and
    // the line map.
    void OnInsert() override;
    // The base's reset, then a line map anew.
    void Reset() override;
    // The base's entity reset; in an eliminator the icon row is shown again
    // from its loaded state with its icons rebuilt.
    void ResetEntities(const boost::shared_ptr<qx::layout::Layout>& layout) override;
    // The base's update; a racer's health the race has brought anew (a
    // respawned car) replaces the one shown.
    bool OnUpdate(const qx::Timestep& step) override;
    // The base's countdown step, then the intro's countdown on
    // "HUD_COUNTER_COP" for a cop player, else "HUD_COUNTER_RACER".
    void OnUpdateCountdown(const qx::Timestep& step) override;
    // The info panel, then the car icons.
    void DrawInfo(boost::shared_ptr<qx::layout::Layout> layout) override;
    // "position" or, while an eliminator's panel shows the lap, "lap".
    void GetModeTexts(orvostl::vector<ModeText>& texts) const override;

    // What the info panel shows now: false before the race is bound.
    struct Info {
        bool lap = false;
        qx::String title;
        qx::String value;
    };
    bool GetInfo(Info& info) const;

    const boost::shared_ptr<Race>& GetBoundRace() const { return m_Race; }
    const CarIconsHUD& GetCarIcons() const { return m_CarIcons; }
    const LineMap& GetLineMap() const { return m_LineMap; }

protected:
    // The race behind the HUD's race component (null for one that is no
    // road race's).
    virtual boost::shared_ptr<Race> BindRace() const;

private:
    void InternalBuildLineMap();

    boost::shared_ptr<Race> m_Race;
    CarIconsHUD m_CarIcons;
    LineMap m_LineMap;
};

}  // namespace layers
}  // namespace zarn
