/*
 * Fills one player's line on a pause or lobby style screen: a text with name, side, rank and car,
 * and two pairs of icons, one for readiness and one for the connection. Create hides the text and
 * dims the icons, so the box shows no player until the first Update. Update then rebuilds the line
 * and both icon states from a player's record, and Disable takes the box back to the empty look.
 * Texts and colours come from the box's services where these are set, otherwise from the global
 * text manager and layer factory.
 */
#include "zarn/ui/OpponentInfoBox.h"

#include "multiplayer/Peer.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/FormatOptions.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace ui {

namespace {

const wchar_t* const kInfoTextId = L"MULTI_INFO";
const wchar_t* const kCopTextId = L"TEXT_COP";
const wchar_t* const kRacerTextId = L"TEXT_RACER";
const wchar_t* const kCarTextFormat = L"{0} {1}";

}  // namespace

// IconSet ---------------------------------------------------------------------

OpponentInfoBox::IconSet::~IconSet() = default;

// Applies the dimmed state directly, because SetState refuses a set that is not yet set up. Either
// icon may be null; InternalApply checks each before use.
void OpponentInfoBox::IconSet::SetIcons(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& good,
                                        const boost::shared_ptr<qx::layout::AbstractColoredEntity>& bad)
{
    m_GoodIcon = good;
    m_BadIcon = bad;
    InternalApply(kDimmed);
}

// An unchanged or out-of-range state is ignored, so repeated updates with the same state don't
// touch the icons.
void OpponentInfoBox::IconSet::SetState(int32_t state)
{
    // Set up by SetIcons only: a set never given its icons stays untouched.
    if (m_State == kNotSetUp || state < kDimmed || state > kBad || state == m_State)
        return;
    InternalApply(state);
}

void OpponentInfoBox::IconSet::InternalApply(int32_t state)
{
    m_State = state;
    switch (state) {
    case kDimmed:
        // Dimmed has no icon of its own: it is the good icon at kDimmedAlpha, with the bad one
        // hidden.
        if (m_GoodIcon) {
            m_GoodIcon->visible = true;
            m_GoodIcon->SetAlpha(kDimmedAlpha);
        }
        if (m_BadIcon)
            m_BadIcon->visible = false;
        break;
    case kGood:
        if (m_GoodIcon) {
            // Full opacity must be restored here, since an earlier dimmed state leaves the good
            // icon at kDimmedAlpha.
            m_GoodIcon->SetAlpha(255);
            m_GoodIcon->visible = true;
        }
        if (m_BadIcon)
            m_BadIcon->visible = false;
        break;
    case kBad:
        if (m_GoodIcon)
            m_GoodIcon->visible = false;
        if (m_BadIcon)
            m_BadIcon->visible = true;
        break;
    default:
        break;
    }
}

// OpponentInfoBox -------------------------------------------------------------

OpponentInfoBox::~OpponentInfoBox() = default;

boost::shared_ptr<OpponentInfoBox> OpponentInfoBox::Create(
    const boost::shared_ptr<qx::layout::AbstractText>& text,
    const boost::shared_ptr<qx::layout::AbstractColoredEntity>& statusGood,
    const boost::shared_ptr<qx::layout::AbstractColoredEntity>& statusBad,
    const boost::shared_ptr<qx::layout::AbstractColoredEntity>& connectionGood,
    const boost::shared_ptr<qx::layout::AbstractColoredEntity>& connectionBad, const Services& services)
{
    const boost::shared_ptr<OpponentInfoBox> box(new OpponentInfoBox());
    box->m_Services = services;
    box->m_TextEntity = text;
    if (text)
        text->visible = false;
    box->m_StatusIcons.SetIcons(statusGood, statusBad);
    box->m_ConnectionIcons.SetIcons(connectionGood, connectionBad);
    return box;
}

qx::String OpponentInfoBox::InternalText(const qx::String& id) const
{
    // The service wins over the text manager; with neither, the result is an empty string.
    if (m_Services.m_GetText)
        return m_Services.m_GetText(id);
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

qx::String OpponentInfoBox::InternalText(const wchar_t* id) const
{
    return InternalText(qx::String(id));
}

qx::String OpponentInfoBox::FormatInfo(const multiplayer::Opponent& opponent) const
{
    // Stays empty without a car description, and the info text then gets an empty fourth argument.
    // Otherwise maker "A" and model "B" give "A B".
    qx::String car;
    if (opponent.m_CarDescription)
        car = qx::internal::Fill(qx::FormatOptions::Default, qx::String(kCarTextFormat),
                                 InternalText(opponent.m_CarDescription->m_Manufacturer),
                                 InternalText(opponent.m_CarDescription->m_Model));
    const qx::String side = InternalText(opponent.m_IsCop ? kCopTextId : kRacerTextId);
    // The rank is a text id and is looked up like the side, while the player's name goes into the
    // line as it is.
    const qx::String rank = InternalText(opponent.m_IsCop ? opponent.m_CopRank : opponent.m_RacerRank);
    // One pass: a name, rank or car holding "{1}" shows as it is.
    return qx::internal::Fill(qx::FormatOptions::Default, InternalText(kInfoTextId), opponent.m_Name, side, rank, car);
}

// May be called again at any time, also after Disable, as it sets the text visible and both icon
// states anew.
void OpponentInfoBox::Update(const multiplayer::Opponent& opponent)
{
    const qx::String line = FormatInfo(opponent);
    qx::Color colour;
    if (opponent.m_IsCop) {
        if (m_Services.m_CopColour)
            colour = m_Services.m_CopColour();
        else if (const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
            colour = factory->GetCopUIEntityColour();
    } else {
        if (m_Services.m_RacerColour)
            colour = m_Services.m_RacerColour();
        else if (const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
            colour = factory->GetRacerUIEntityColour();
    }
    // A text entity that is null or not mutable is left alone, so it also stays hidden; the icons
    // are still updated.
    if (qx::layout::MutableText* text = dynamic_cast<qx::layout::MutableText*>(m_TextEntity.get())) {
        text->SetText(line);
        text->SetColor(colour);
        text->visible = true;
    }

    const ::multiplayer::Peer* peer = opponent.peer.get();
    // The two icon pairs are judged separately: readiness needs a ready peer and a valid record,
    // the connection a peer not removed and at status level 0. A missing peer turns both bad.
    const bool ready = peer && peer->GetStatus().IsReady() && opponent.IsValid();
    m_StatusIcons.SetState(ready ? IconSet::kGood : IconSet::kBad);
    const bool linked = peer && !peer->IsRemoved() && peer->GetStatus().GetLevel() == 0;
    m_ConnectionIcons.SetState(linked ? IconSet::kGood : IconSet::kBad);
}

void OpponentInfoBox::Disable()
{
    if (m_TextEntity)
        m_TextEntity->visible = false;
    for (IconSet* set : {&m_StatusIcons, &m_ConnectionIcons}) {
        // A set without icons or already dimmed needs no change.
        if (set->m_State == IconSet::kGood || set->m_State == IconSet::kBad)
            set->SetState(IconSet::kDimmed);
    }
}

void OpponentInfoBox::ResetTextScroll()
{
    if (m_TextEntity)
        m_TextEntity->ResetScrolling();
}

}  // namespace ui
}  // namespace zarn
