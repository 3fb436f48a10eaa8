#pragma once
// The debug tools' car-description editor, as far as the game reads it: the
// police car description chosen there (empty until one is chosen), which a
// free drive drives in place of the player's car.
//
// Game thread only.

#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace debug {

class CarDescriptionEditor {
public:
    static qx::componentsold::component_ptr<car::CarDescriptionComponent> s_CopCarDescription;
};

}  // namespace debug
}  // namespace zarn
