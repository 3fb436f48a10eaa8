#pragma once
// The states a screen runs through and the changes a screen layer carries
// out once its screen has transitioned out (LayoutLayer.h).

#include <cstdint>

namespace zarn {
namespace ui {

enum ScreenState : int32_t {
    // Not shown: the start, and after a transition out has been carried out.
    kScreenOff = 0,
    // Drawn, entities animating in, no input.
    kScreenTransitioningIn = 1,
    // Drawn, receives input.
    kScreenActive = 2,
    // Drawn, entities animating out, no input.
    kScreenTransitioningOut = 3,
    // Takes no further change requests; entered only from off.
    kScreenClosed = 4,
};

enum ScreenTransition : int32_t {
    kNoScreenTransition = 0,
    // To the screen id the request named.
    kTransitionToScreen = 1,
    // Opens the requested dialog over the screen.
    kTransitionToDialog = 2,
    // Takes the layer off its layer stack.
    kTransitionAndRemove = 3,
};

}  // namespace ui
}  // namespace zarn
