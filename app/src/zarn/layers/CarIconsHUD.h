#pragma once
// The HUD's row of car icons (the layout "HUD_ELIMINATOR") in the
// eliminator and the multi-takedown race: each icon takes the colour of its
// car and shows its position number, or a red "X" once that car is out,
// with an arrow over the player's own car. Six icons exist; a race with
// more cars shows the first six.
//
// Game thread only: built when its mode HUD is inserted or reset,
// refreshed from that HUD's draw.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {
namespace layout {
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace event {
class RaceComponent;
}  // namespace event

namespace layers {

class CarIconsHUD {
public:
    // What the icons ask of their race.
    class Race {
    public:
        virtual ~Race() = default;
        virtual bool IsEliminator() const = 0;
        virtual bool IsMultiTakedown() const = 0;
        // Eliminator: the racer descriptions (n), how many still race, the
        // race position of racer i (-1 when it has none), whether racer i is
        // the local player and the colours of the local car and of the
        // racer in a place.
        virtual int32_t GetRacerCount() const { return 0; }
        virtual int32_t GetActiveRacerCount() const { return 0; }
        virtual int32_t GetRankingOfRacer(int32_t index) const
        {
            (void)index;
            return -1;
        }
        virtual bool IsRacerPlayer(int32_t index) const
        {
            (void)index;
            return false;
        }
        virtual bool GetLocalCarColour(qx::Color& colour) const
        {
            (void)colour;
            return false;
        }
        virtual bool GetCarColourInPlace(int32_t place, qx::Color& colour) const
        {
            (void)place;
            (void)colour;
            return false;
        }
        // Multi-takedown: the opponents, how many were taken down, and the
        // colour of opponent i.
        virtual int32_t GetOpponentCount() const { return 0; }
        virtual int32_t GetNumTakedowns() const { return 0; }
        virtual bool GetOpponentColour(int32_t index, qx::Color& colour) const
        {
            (void)index;
            (void)colour;
            return false;
        }
    };

    static constexpr int32_t kIconCount = 6;
    static const wchar_t* const kLayoutName;  // "HUD_ELIMINATOR"

    // An empty set: no race, no icons, out text "X".
    CarIconsHUD();
    // The multi-takedown or eliminator race found by its type.
    explicit CarIconsHUD(event::RaceComponent* race);
    explicit CarIconsHUD(const boost::shared_ptr<Race>& race);

    // Rebinds the icons (each its own copy of the icon layout), shows as
    // many as the race has cars and draws them once.
    void Reset();
    // Every icon from the race.
    void DrawCarIcons();
    // Styles one icon: colour, number (or "X" when out) and the player's
    // arrow.
    void SetCarIconState(const boost::shared_ptr<qx::layout::SubLayout>& icon, bool player, bool out, int32_t index);
    // The index in the eliminator's racer list of the racer at a race
    // position; 0 when there is none or no eliminator.
    int32_t GetIndexOfRacerWithRanking(int32_t position) const;

    const orvostl::vector<boost::shared_ptr<qx::layout::SubLayout>>& GetIcons() const { return m_Icons; }
    const orvostl::vector<qx::String>& GetNumbers() const { return m_Numbers; }
    const qx::String& GetOutText() const { return m_OutText; }

private:
    boost::shared_ptr<Race> m_Race;
    orvostl::vector<boost::shared_ptr<qx::layout::SubLayout>> m_Icons;
    orvostl::vector<qx::String> m_Numbers;
    qx::String m_OutText;
};

}  // namespace layers
}  // namespace zarn
