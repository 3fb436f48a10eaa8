#include "zarn/debug/CarDescriptionEditor.h"

#include "zarn/car/description/CarDescriptionComponent.h"

namespace zarn {
namespace debug {

qx::componentsold::component_ptr<car::CarDescriptionComponent> CarDescriptionEditor::s_CopCarDescription;

}  // namespace debug
}  // namespace zarn
