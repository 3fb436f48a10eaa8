#pragma once
// Entities that fade in place with their screen (no slide): in while the
// screen transitions in, out while it transitions out, at rest otherwise.
// The pause and new-car screens animate their own entities so.
//
//     CreateFadeInPlace(*this, kPauseScreen, {L"BTN_PLAY", L"HUD_VIGNETTE"});   // in CreateAnimations
//     AnimateFadeInPlace(*this, {L"BTN_PLAY", L"HUD_VIGNETTE"}, 0.0f);          // in InitializeAnimations
//
// Game thread only.

#include <cstdint>
#include <initializer_list>

#include "zarn/ui/AnimatedEntity.h"

namespace zarn {
namespace ui {

class LayoutLayer;

// Fade in on state 1, out on state 3, nothing in any other state.
TransitionFlags GetFadeInPlaceFlags(int32_t state);
// The screen's animators of the named entities of its layout (the ones it
// has), over the whole view.
void CreateFadeInPlace(LayoutLayer& layer, int screenId, std::initializer_list<const wchar_t*> names);
// The named entities of the current layout armed for the current state.
void AnimateFadeInPlace(LayoutLayer& layer, std::initializer_list<const wchar_t*> names, float delay);

}  // namespace ui
}  // namespace zarn
