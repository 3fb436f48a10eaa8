/*
 * Gives screens a shared fade for named entities: CreateFadeInPlace makes the animators on a
 * screen's layout, and AnimateFadeInPlace later arms them on the current layout with flags picked
 * by GetFadeInPlaceFlags.
 */
#include "zarn/ui/FadeInPlace.h"

#include "qx/layout/Layout.h"
#include "zarn/ui/LayoutLayer.h"
#include "zarn/ui/ScreenState.h"

namespace zarn {
namespace ui {

TransitionFlags GetFadeInPlaceFlags(int32_t state)
{
    return state == kScreenTransitioningIn    ? kTransitionFadeIn
           : state == kScreenTransitioningOut ? kTransitionFadeOut
                                              : TransitionFlags(0);
}

void CreateFadeInPlace(LayoutLayer& layer, int screenId, std::initializer_list<const wchar_t*> names)
{
    const boost::shared_ptr<qx::layout::Layout> layout = layer.GetLayout(screenId);
    if (!layout)
        return;
    const qx::BaseRectangle<float> view = LayoutLayer::GetFullViewRect();
    // A name that the layout lacks is skipped, so one list can serve layouts that differ.
    for (const wchar_t* name : names)
        if (const boost::shared_ptr<qx::layout::Entity> entity = layout->GetEntity(name))
            layer.CreateAnimatedEntity(entity, view, screenId);
}

void AnimateFadeInPlace(LayoutLayer& layer, std::initializer_list<const wchar_t*> names, float delay)
{
    const boost::shared_ptr<qx::layout::Layout> layout = layer.GetCurrentLayout();
    if (!layout)
        return;
    // Read once per call, so the fade follows the state at that moment; a later state change needs
    // a new call.
    const TransitionFlags flags = GetFadeInPlaceFlags(layer.GetCurrentScreenState());
    for (const wchar_t* name : names)
        layer.AnimateEntity(layout->GetEntity(name), kNoSlide, flags, delay, 0.0f);
}

}  // namespace ui
}  // namespace zarn
