#pragma once
// The HUD's line map: a straight progress bar (the layout "HUD_SPEEDTRAP")
// with a car and an arrow that move from start to finish as the player
// progresses, and up to ten markers for the checkpoints of a checkpoint race
// or the lap boundaries of a road race. The line itself is drawn by the HUD
// layout that places it; the map moves its pieces.
//
// Game thread only: built when its mode HUD is inserted or reset,
// refreshed from that HUD's draw.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"

namespace qx {
class SpriteGraphics;
class TexturePack;
namespace layout {
class Entity;
class Layout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace event {
class RaceComponent;
}  // namespace event

namespace layers {

class LineMap {
public:
    // What the line asks of its race (the race component's queries for the
    // local driver).
    class Race {
    public:
        enum Kind {
            kOther = 0,
            kCheckpointRace,  // also time attack and speed trap
            kSirenrun,
            kRoadRace,  // also the eliminator
        };
        virtual ~Race() = default;
        virtual Kind GetKind() const = 0;
        // Checkpoint races and Sirenrun: 0 to 1.
        virtual float GetLocalDriverPercentComplete() const { return 0.0f; }
        virtual int32_t GetNumCheckpoints() const { return 0; }
        // A checkpoint's place, 0 to 1 of the race's distance.
        virtual float GetCheckpointLocation(int32_t index) const
        {
            (void)index;
            return 0.0f;
        }
        // Road races: laps done, percent (0 to 100) of the current one.
        virtual int32_t GetLapsCompleted() const { return 0; }
        virtual float GetPercentCompleteForCurrentLap() const { return 0.0f; }
        virtual int32_t GetNumLapsRequired() const { return 0; }
    };

    static constexpr int32_t kMarkerCount = 10;
    static const wchar_t* const kLayoutName;  // "HUD_SPEEDTRAP"

    // No race: the line stays as the layout has it.
    LineMap();
    // The race component's kind found by its type; the pack is the HUD's.
    LineMap(event::RaceComponent* race, const boost::shared_ptr<qx::TexturePack>& pack);
    explicit LineMap(const boost::shared_ptr<Race>& race);

    // Rebinds the line and places the markers.
    void Reset();
    // The player's progress, 0 to 1.
    float GetPlayerRelativePosition() const;
    // Moves the car and the arrow to the player's progress.
    void OnDraw(qx::SpriteGraphics& graphics);

    // (laps done + percent of the current lap / 100) / laps required, 0 to
    // 1; 0 when no lap is required.
    static float GetRoadRaceFraction(int32_t lapsCompleted, float percentOfLap, int32_t lapsRequired);

    const orvostl::vector<boost::shared_ptr<qx::layout::Entity>>& GetMarkers() const { return m_Markers; }
    const boost::shared_ptr<Race>& GetRace() const { return m_Race; }

private:
    boost::shared_ptr<qx::layout::Layout> m_Layout;
    orvostl::vector<boost::shared_ptr<qx::layout::Entity>> m_Markers;
    boost::shared_ptr<Race> m_Race;
};

}  // namespace layers
}  // namespace zarn
