/*
 * Drives the dial behind the start countdown by writing rotations and offsets to the parts of one
 * disc layout. SetLayout comes first: it picks the disc and keeps its layouts, and without a disc
 * the other two methods return at once. Whether a star layout was found decides in both which ring
 * they act on.
 */
#include "zarn/ui/DiscBacking.h"

#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"

namespace zarn {
namespace ui {

namespace {

const wchar_t kCopDisc[] = L"DISC_COP";
const wchar_t kRacerDisc[] = L"DISC_RACER";
const wchar_t kFace[] = L"DISC_BG";
const wchar_t kLogo[] = L"DISC_LOGO";
const wchar_t kPlate[] = L"UI_DISC_BG_HUD";
const wchar_t kStars[] = L"DISC_STARS_HUD";
const wchar_t kNumbers[] = L"DISC_NUMBERS";

boost::shared_ptr<qx::layout::Layout> Inner(const qx::layout::Layout& layout, const wchar_t* name)
{
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout.GetSubLayout(name);
    return sub ? sub->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
}

}  // namespace

void DiscBacking::SetLayout(const boost::shared_ptr<qx::layout::Layout>& countdown)
{
    m_DiscLayout.reset();
    m_StarsLayout.reset();
    if (!countdown)
        return;
    // The cop disc wins when both are present; the racer disc is not tried even if the cop entity
    // refers to no layout.
    if (countdown->GetSubLayout(kCopDisc)) {
        m_DiscLayout = Inner(*countdown, kCopDisc);
        if (m_DiscLayout)
            m_StarsLayout = Inner(*m_DiscLayout, kStars);
    } else if (countdown->GetSubLayout(kRacerDisc)) {
        m_DiscLayout = Inner(*countdown, kRacerDisc);
    }
}

void DiscBacking::SetCountdownRotation(float angle)
{
    if (!m_DiscLayout)
        return;
    m_DiscLayout->SetImageRotation(kFace, angle);
    m_DiscLayout->SetImageRotation(kLogo, 0.0f);
    // The numbers turn about 0.568 of their height: in a box 100 high, at 56.8.
    if (m_StarsLayout)
        m_DiscLayout->SetEntityRotation(kStars, angle);
    else
        m_DiscLayout->SetEntityRotation(kNumbers, angle, kNumbersPivotX, kNumbersPivotY);
}

void DiscBacking::SetLayoutOffset(float x, float y)
{
    if (!m_DiscLayout)
        return;
    for (const wchar_t* part : {kFace, kLogo, kPlate, m_StarsLayout ? kStars : kNumbers}) {
        if (const boost::shared_ptr<qx::layout::Entity> entity = m_DiscLayout->GetEntity(part))
            entity->SetAnchorOffset(x, y);
    }
}

}  // namespace ui
}  // namespace zarn
