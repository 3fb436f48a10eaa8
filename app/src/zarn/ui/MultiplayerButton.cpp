/*
 * Builds a button row from a highlight sub-layout and a text entity. Create wires both into the
 * base Button, then leaves the row disabled with its text hidden until SetEnabled(true) shows it.
 * Enabled state and text visibility are kept in step from there on, and GetText relies on that
 * same state.
 */
#include "zarn/ui/MultiplayerButton.h"

#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

MultiplayerButton::MultiplayerButton() = default;

MultiplayerButton::~MultiplayerButton() = default;

boost::shared_ptr<MultiplayerButton> MultiplayerButton::Create(
    const boost::shared_ptr<qx::layout::SubLayout>& highlight, const boost::shared_ptr<qx::layout::AbstractText>& text,
    const qx::Color& colour, const boost::function<void()>& callback, const qx::String& soundName)
{
    QX_FAIL_COND_V(!highlight, g_UIWarn, boost::shared_ptr<MultiplayerButton>(),
                   "join list: a row without its highlight is not built");
    QX_FAIL_COND_V(!text, g_UIWarn, boost::shared_ptr<MultiplayerButton>(),
                   "join list: a row without its text is not built");
    // Its own copy: dimming and recolouring one row leaves the others alone.
    highlight->CloneReferencedLayout();
    const boost::shared_ptr<MultiplayerButton> button(new MultiplayerButton());
    // Must follow the cloning above, because the entities of the referenced layout are collected
    // here as fills; the colour set further down also needs the highlight stored first.
    button->SetHightlight(highlight);
    button->SetTextEntity(text);
    button->SetCallback(callback);
    button->SetColour(colour);
    button->Button::SetEnabled(false);
    text->visible = false;
    button->SetStickySelection(true);
    button->SetSoundName(soundName);
    return button;
}

void MultiplayerButton::SetHightlight(const boost::shared_ptr<qx::layout::SubLayout>& highlight)
{
    m_Highlight = highlight;
    SetSubLayout(highlight);
    // A null highlight is still stored and passed on, but adds no fills.
    if (!highlight || !highlight->referencedLayout())
        return;
    for (const boost::shared_ptr<qx::layout::Entity>& entity : highlight->referencedLayout()->GetEntities())
        AddFillEntity(entity);
}

void MultiplayerButton::SetTextEntity(const boost::shared_ptr<qx::layout::AbstractText>& text)
{
    m_TextEntity = text;
    if (text)
        text->visible = IsEnabled();
    SetDownEntity(text);
    SetDownUIEntityColour(qx::Color::WHITE);
}

// Recolours the up state and the highlight only; the down colour stays the white chosen in
// SetTextEntity.
void MultiplayerButton::SetColour(const qx::Color& colour)
{
    SetUpUIEntityColour(colour);
    if (m_Highlight && m_Highlight->referencedLayout())
        m_Highlight->referencedLayout()->OverrideColoredEntityColors(colour);
}

void MultiplayerButton::SetEnabled(bool enabled)
{
    Button::SetEnabled(enabled);
    if (m_TextEntity)
        m_TextEntity->visible = enabled;
}

// Works on a disabled row too, where the text stays hidden; a text entity that is not a
// MutableText is left unchanged.
void MultiplayerButton::SetText(const qx::String& text)
{
    if (qx::layout::MutableText* mutableText = dynamic_cast<qx::layout::MutableText*>(m_TextEntity.get()))
        mutableText->SetText(text);
}

// A disabled row reads as empty even if SetText gave it "abc"; enabling it makes that text
// readable again.
qx::String MultiplayerButton::GetText() const
{
    const qx::layout::MutableText* mutableText = dynamic_cast<const qx::layout::MutableText*>(m_TextEntity.get());
    return IsEnabled() && mutableText ? mutableText->GetString() : qx::String();
}

void MultiplayerButton::ResetTextScroll()
{
    if (m_TextEntity)
        m_TextEntity->ResetScrolling();
}

}  // namespace ui
}  // namespace zarn
