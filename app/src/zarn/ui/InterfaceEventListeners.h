#pragma once
// The screen factory's list of interface-event listeners (the swipes among
// the events), for the objects below the screens that join it: the player's
// controller registers at construction and leaves at destruction. The
// functions go to LayoutLayerFactory::GetInstance(), which makes the factory
// on first use; after the ordered shutdown they do nothing.
//
// Game thread only.

namespace qx {
class IEventListener;
}  // namespace qx

namespace zarn {
namespace ui {

void AddInterfaceEventListener(qx::IEventListener* listener);
void RemoveInterfaceEventListener(qx::IEventListener* listener);

}  // namespace ui
}  // namespace zarn
