/*
 * Tracks one touch at a time against a sub-layout and turns it into a tap. OnEvent converts
 * pointer events into state changes, TransitionButtonState decides from the state whether the
 * fills show, and ButtonFillVisible is the one place that changes the fill entities. The
 * sub-layout has to be set before fills or a named down entity are looked up, because both are
 * searched in its referenced layout. A toggle feeds two such buttons the same events and clears
 * one when the other reports a tap.
 */
#include "zarn/ui/Button.h"

#include <boost/make_shared.hpp>

#include "qx/PointerEvent.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

const wchar_t* const Button::kFillLeft = L"BTN_FILL_L";
const wchar_t* const Button::kFillMiddle = L"BTN_FILL_M";
const wchar_t* const Button::kFillRight = L"BTN_FILL_R";
const wchar_t* const ToggleButton::kLeftHalf = L"UI_BUTTON_ROUNDED_ANGLE_LARGE_L";
const wchar_t* const ToggleButton::kRightHalf = L"UI_BUTTON_ROUNDED_ANGLE_LARGE_R";

namespace {

// GetARGB hands alpha out first while the constructor takes it last, so the order differs between
// the two lines. The colour's own alpha is dropped.
qx::Color ButtonColourWithAlpha(const qx::Color& colour, uint8_t alpha)
{
    unsigned char a = 0, r = 0, g = 0, b = 0;
    colour.GetARGB(a, r, g, b);
    return qx::Color(r, g, b, alpha);
}

// Before a factory exists the fixed dark colour stands in, so a button can be built at any time;
// it keeps the colour it got then.
qx::Color ButtonDefaultDownColour()
{
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    return factory ? factory->GetPressedButtonColour() : qx::Color(0, 54, 68, 255);
}

}  // namespace

Button::Button()
    : m_UpColour(qx::Color::WHITE), m_DownColour(ButtonDefaultDownColour()), m_ParentRect(GetWidgetScreenRect())
{
}

boost::shared_ptr<Button> Button::Create(const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                                         const qx::String& downEntity, const boost::function<void()>& callback,
                                         const qx::String& soundName)
{
    // Its own copy: this button's colours and fills touch no other user of
    // the same layout.
    if (subLayout)
        subLayout->CloneReferencedLayout();
    // The order matters: fills and the down entity are found through the sub-layout, and
    // SetSelected(false) comes after them so that it hides the fills and paints the down entity in
    // the up colour.
    const boost::shared_ptr<Button> button = boost::make_shared<Button>();
    button->SetSubLayout(subLayout);
    button->SetupDefaultEntities();
    button->SetDownEntity(downEntity);
    button->SetSelected(false);
    button->m_Callback = callback;
    button->m_SoundName = soundName;
    return button;
}

void Button::SetSubLayout(const boost::shared_ptr<qx::layout::SubLayout>& subLayout)
{
    m_SubLayout = subLayout;
}

void Button::SetupDefaultEntities()
{
    if (!m_SubLayout)
        return;
    for (const wchar_t* name : {kFillLeft, kFillMiddle, kFillRight})
        AddFillEntity(qx::String(name));
}

// Null is dropped here, so ButtonFillVisible can dereference every stored fill without a check.
void Button::AddFillEntity(const boost::shared_ptr<qx::layout::Entity>& entity)
{
    if (entity)
        m_FillEntities.push_back(entity);
}

void Button::AddFillEntity(const qx::String& name)
{
    if (!m_SubLayout || !m_SubLayout->referencedLayout())
        return;
    AddFillEntity(m_SubLayout->referencedLayout()->GetEntity(name));
}

void Button::SetDownEntity(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity)
{
    m_DownEntity = entity;
}

void Button::SetDownEntity(const qx::String& name)
{
    if (!m_SubLayout)
        return;
    const boost::shared_ptr<qx::layout::Layout>& layout = m_SubLayout->referencedLayout();
    m_DownEntity = layout ? layout->GetColoredEntity(name) : boost::shared_ptr<qx::layout::AbstractColoredEntity>();
}

// Paints the up colour even while the button is pressed; the down colour returns with the next
// change of the fill.
void Button::SetUpUIEntityColour(const qx::Color& colour)
{
    m_UpColour = ButtonColourWithAlpha(colour, m_Enabled ? 255 : kDisabledAlpha);
    if (m_DownEntity)
        m_DownEntity->SetColor(m_UpColour);
}

void Button::SetDownUIEntityColour(const qx::Color& colour)
{
    m_DownColour = colour;
}

void Button::SetParentLayoutRect(const qx::BaseRectangle<float>& rect)
{
    m_ParentRect = rect;
}

// The up colour must get its new alpha before the transition, since the transition repaints the
// down entity with it. Disabling a button with an up colour of alpha 255 leaves that entity at 76.
// The selection is lost either way, and Normal hides the fills of a sticky button too.
void Button::SetEnabled(bool enabled)
{
    if (!m_SubLayout)
        return;
    const uint8_t alpha = enabled ? 255 : kDisabledAlpha;
    if (m_SubLayout->referencedLayout())
        m_SubLayout->referencedLayout()->SetColoredEntityAlphas(alpha);
    m_UpColour = ButtonColourWithAlpha(m_UpColour, alpha);
    m_Enabled = enabled;
    m_Selected = false;
    TransitionButtonState(Normal);
}

void Button::SetSelected(bool selected)
{
    m_Selected = selected;
    ButtonFillVisible(selected);
}

// Dereferences the sub-layout unchecked; OnEvent has tested it before calling.
bool Button::InternalContains(float x, float y) const
{
    return m_SubLayout->ContainsPoint(m_ParentRect.x, m_ParentRect.y, m_ParentRect.width, m_ParentRect.height, x, y);
}

bool Button::OnEvent(const qx::Event& event)
{
    if (!m_Enabled || !m_SubLayout)
        return false;
    WidgetPointer pointer;
    if (!GetWidgetPointer(event, pointer))
        return false;
    const float x = static_cast<float>(pointer.x);
    const float y = static_cast<float>(pointer.y);
    switch (pointer.id) {
    case qx::kPointerPressEventId:
        if (InternalContains(x, y))
            TransitionButtonState(Pressed);
        return false;
    case qx::kPointerMoveEventId:
        if (m_State == Pressed && !InternalContains(x, y))
            TransitionButtonState(PressedOutside);
        else if (m_State == PressedOutside && InternalContains(x, y))
            TransitionButtonState(Pressed);
        return false;
    case qx::kPointerReleaseEventId:
        // The release point is tested again, so a finger that left and came back without a move
        // event in between still taps. A release inside without an earlier press inside does not.
        if ((m_State == Pressed || m_State == PressedOutside) && InternalContains(x, y)) {
            // Set before the transition, because a sticky button reads m_Selected there to decide
            // whether its fill stays.
            m_Selected = true;
            TransitionButtonState(Released);
            PlayWidgetSound(m_SoundName);
            if (m_Callback) {
                // A copy: the callback may replace this button's callback.
                const boost::function<void()> callback = m_Callback;
                // Runs after the state, fill and sound are settled, and no member is touched
                // afterwards.
                callback();
            }
            return true;
        }
        TransitionButtonState(Released);
        return false;
    default:
        // Any other pointer event ends the touch without a tap; a sticky button falls back to its
        // last selection.
        TransitionButtonState(Cancelled);
        return false;
    }
}

void Button::TransitionButtonState(int32_t state)
{
    if (!m_SubLayout)
        return;
    switch (state) {
    case Pressed:
        ButtonFillVisible(true);
        break;
    case Released:
    case Cancelled:
        // A plain button always loses its fill here. A sticky one that was pressed and then left
        // shows its fill again only if it had been selected before.
        ButtonFillVisible(m_StickySelection ? m_Selected : false);
        break;
    default:
        ButtonFillVisible(false);
        break;
    }
    m_State = state;
}

void Button::ButtonFillVisible(bool shown)
{
    m_FillVisible = shown;
    for (const boost::shared_ptr<qx::layout::Entity>& fill : m_FillEntities)
        fill->visible = shown;
    if (m_DownEntity)
        m_DownEntity->SetColor(shown ? m_DownColour : m_UpColour);
}

// ToggleButton ----------------------------------------------------------------

ToggleButton::ToggleButton() : m_Left(boost::make_shared<Button>()), m_Right(boost::make_shared<Button>()) {}

// A half whose sub-layout is absent stays unbound and ignores events, while the other half still
// works. The layouts are not copied here, unlike in Button::Create.
void ToggleButton::SetLayout(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    m_Layout = layout;
    if (!layout)
        return;
    const struct {
        const wchar_t* name;
        const boost::shared_ptr<Button>& button;
    } halves[] = {{kLeftHalf, m_Left}, {kRightHalf, m_Right}};
    for (const auto& half : halves) {
        const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(half.name);
        if (!sub)
            continue;
        half.button->SetSubLayout(sub);
        half.button->SetupDefaultEntities();
        half.button->SetSelected(false);
        half.button->SetStickySelection(true);
    }
}

void ToggleButton::SetLeftSelected(bool selected)
{
    m_Left->SetSelected(selected);
}

void ToggleButton::SetRightSelected(bool selected)
{
    m_Right->SetSelected(selected);
}

void ToggleButton::SetLeftDownEntity(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity)
{
    m_Left->SetDownEntity(entity);
}

void ToggleButton::SetRightDownEntity(const boost::shared_ptr<qx::layout::AbstractColoredEntity>& entity)
{
    m_Right->SetDownEntity(entity);
}

void ToggleButton::SetUpUIEntityColour(const qx::Color& colour)
{
    if (!m_Left || !m_Right)
        return;
    m_Left->SetUpUIEntityColour(colour);
    m_Right->SetUpUIEntityColour(colour);
}

void ToggleButton::SetParentLayoutRect(const qx::BaseRectangle<float>& rect)
{
    if (!m_Left || !m_Right)
        return;
    m_Left->SetParentLayoutRect(rect);
    m_Right->SetParentLayoutRect(rect);
}

// Both halves see each event, so each can follow its own press and leave. If the right half is
// tapped while the left is selected, the left keeps its fill through its own release handling, and
// only then does the right half's true result clear it.
void ToggleButton::OnEvent(const qx::Event& event)
{
    if (!m_Layout)
        return;
    if (m_Left->OnEvent(event))
        m_Right->SetSelected(false);
    if (m_Right->OnEvent(event))
        m_Left->SetSelected(false);
}

}  // namespace ui
}  // namespace zarn
