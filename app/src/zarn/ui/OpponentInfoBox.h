#pragma once
// One player of a two-player session as a line of text in the colour of the
// player's side, with two pairs of lights: the status light (good: the
// player is ready with a valid choice) and the connection light (good: the
// link to the player is sound).
//
// The line is the text of "MULTI_INFO" with {0} the player's name (shown as
// it is), {1} the side ("TEXT_COP" / "TEXT_RACER"), {2} the rank of that
// side and {3} the car ("{0} {1}": manufacturer, model; empty without a
// car), filled in one pass so that a name holding "{1}" shows literally.
//
// A pair of lights (IconSet):
//
//     state  meaning             good icon            bad icon
//     0      not set up          untouched            untouched
//     1      dimmed              visible, alpha 76    hidden
//     2      good                visible, alpha 255   hidden
//     3      bad                 hidden               visible
//
// Holds entities of a layout its screen owns and draws; takes no input.
// Made only by Create, held by boost::shared_ptr. Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Color.h"
#include "qx/QXString.h"

namespace qx {
namespace layout {
class AbstractColoredEntity;
class AbstractText;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace multiplayer {
struct Opponent;
}  // namespace multiplayer
namespace ui {

class OpponentInfoBox {
public:
    static constexpr uint8_t kDimmedAlpha = 76;

    class IconSet {
    public:
        enum State : int32_t { kNotSetUp = 0, kDimmed = 1, kGood = 2, kBad = 3 };

        IconSet() = default;
        virtual ~IconSet();

        // Stores both (either may be null) and dims the pair (state 1).
        void SetIcons(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& good,
                      const boost::shared_ptr<qx::layout::AbstractColoredEntity>& bad);
        // Only once set up, and only to a different state; 0 is refused.
        void SetState(int32_t state);
        // The icons' look of the state.
        void InternalApply(int32_t state);

        int32_t m_State = kNotSetUp;
        boost::shared_ptr<qx::layout::AbstractColoredEntity> m_GoodIcon;
        boost::shared_ptr<qx::layout::AbstractColoredEntity> m_BadIcon;
    };

    // What the box reads besides the opponent: the text of a string-table
    // id (empty: qx::TextManager's) and the two side colours (empty: the
    // screen factory's "COP_BLUE" and "RACER_ORANGE").
    struct Services {
        boost::function<qx::String(const qx::String&)> m_GetText;
        boost::function<qx::Color()> m_CopColour;
        boost::function<qx::Color()> m_RacerColour;
    };

    // Hides the text and dims both pairs of lights.
    static boost::shared_ptr<OpponentInfoBox> Create(
        const boost::shared_ptr<qx::layout::AbstractText>& text,
        const boost::shared_ptr<qx::layout::AbstractColoredEntity>& statusGood,
        const boost::shared_ptr<qx::layout::AbstractColoredEntity>& statusBad,
        const boost::shared_ptr<qx::layout::AbstractColoredEntity>& connectionGood,
        const boost::shared_ptr<qx::layout::AbstractColoredEntity>& connectionBad,
        const Services& services = Services());

    virtual ~OpponentInfoBox();

    // Shows the opponent: the line and its colour (into a mutable text
    // only), the status and connection lights.
    void Update(const multiplayer::Opponent& opponent);
    // An empty slot: text hidden, lit pairs dimmed.
    void Disable();
    void ResetTextScroll();

    // The line Update shows for the opponent.
    qx::String FormatInfo(const multiplayer::Opponent& opponent) const;

    const boost::shared_ptr<qx::layout::AbstractText>& GetTextEntity() const { return m_TextEntity; }
    const IconSet& GetStatusIcons() const { return m_StatusIcons; }
    const IconSet& GetConnectionIcons() const { return m_ConnectionIcons; }

private:
    OpponentInfoBox() = default;
    qx::String InternalText(const wchar_t* id) const;
    qx::String InternalText(const qx::String& id) const;

    boost::shared_ptr<qx::layout::AbstractText> m_TextEntity;
    IconSet m_StatusIcons;
    IconSet m_ConnectionIcons;
    Services m_Services;
};

}  // namespace ui
}  // namespace zarn
