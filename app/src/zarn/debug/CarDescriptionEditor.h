#pragma once
// The debug tools' car-description choices, as far as the game reads them:
// the police and racer car descriptions chosen there (empty until one is
// chosen; nothing in the game chooses one yet) and the named descriptions
// to choose from (empty too). A free drive drives the police car chosen in
// place of the player's car.
//
// Game thread only.

#include <utility>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace car {
class CarDescriptionComponent;
}  // namespace car
namespace debug {

class CarDescriptionEditor {
public:
    typedef qx::componentsold::component_ptr<car::CarDescriptionComponent> DescriptionPointer;
    // One choice: its name and the description (held with its actor).
    typedef std::pair<qx::String, DescriptionPointer> NamedDescription;
    typedef orvostl::vector<NamedDescription> DescriptionList;

    static DescriptionPointer s_CopCarDescription;
    static DescriptionPointer s_RacerCarDescription;
    static DescriptionList s_CopCarDescriptions;
    static DescriptionList s_RacerCarDescriptions;
};

}  // namespace debug
}  // namespace zarn
