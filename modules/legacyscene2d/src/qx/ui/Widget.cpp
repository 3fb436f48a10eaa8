#include "qx/ui/Widget.h"

#include <cstdint>
#include <memory>

#include "qx/LayerResizeEvent.h"
#include "qx/scene2d/Animation.h"
#include "qx/scene2d/Keyframe.h"
#include "qx/ui/UILog.h"

namespace qx::ui {

log::LogBuffer warn("ui/warn", &log::warn, true, false);

Widget::Widget(const String& name_) : name(name_) {}

Widget::~Widget() = default;

bool Widget::OnEvent(const Event& event)
{
    if (event.GetEventId() != kLayerResizeEventId)
        return false;
    const auto* resize = dynamic_cast<const LayerResizeEvent*>(&event);
    if (resize == nullptr)
        return false;
    // Whatever widget receives the layer's size becomes the root of a
    // layout: it sizes its subtree and takes the whole layer. The children
    // are placed by SetBounds, so they never need the event themselves.
    UpdateSizeConstraints();
    SetBounds(BaseRectangle<int>(0, 0, resize->GetWidth(), resize->GetHeight()));
    return true;
}

void Widget::UpdateSizeConstraints() {}

bool Widget::HitTest(int x, int y) const
{
    // Offsets from the origin, compared with the size, so the left and top
    // edges are inside and the right and bottom ones outside. Taken in 64
    // bits: a far-off point or origin must not overflow the subtraction.
    const int64_t dx = static_cast<int64_t>(x) - bounds.x;
    const int64_t dy = static_cast<int64_t>(y) - bounds.y;
    return dx >= 0 && dx < bounds.width && dy >= 0 && dy < bounds.height;
}

void Widget::OnRepack(const BaseRectangle<int>& /*bounds*/) {}

FrameConstraints Widget::GetFrameConstraints() const
{
    return FrameConstraints{widthConstraint + leftMargin + rightMargin, heightConstraint + topMargin + bottomMargin};
}

void Widget::Repack()
{
    UpdateSizeConstraints();
    OnRepack(bounds);
}

void Widget::SetBounds(const BaseRectangle<int>& r)
{
    // Children are placed for the new rectangle at once, even while this
    // widget's own bounds are still animating towards it.
    OnRepack(r);

    scene2d::Animation* animation = GetAnimation();
    if (animation == nullptr || animation->GetKeyframeList().empty()) {
        bounds = r;
        return;
    }

    // An animated change: the last keyframe tweens the bounds to r. Its
    // start is taken when that keyframe begins; if it is the one playing
    // now, it begins again here so the move starts from where the widget
    // is.
    scene2d::Animation::KeyframeList& keyframes = animation->GetKeyframeList();
    const boost::shared_ptr<scene2d::Keyframe>& last = keyframes.back();
    last->AppendValue(std::make_unique<scene2d::KeyframeValue<BaseRectangle<int>>>(&bounds, r, r));
    if (last == keyframes.front())
        last->Begin();
}

}  // namespace qx::ui
