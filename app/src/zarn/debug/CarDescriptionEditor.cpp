/*
 * Gives the class's four static members their storage; all are default-constructed, so code
 * reading the two pointers has to allow for null.
 */
#include "zarn/debug/CarDescriptionEditor.h"

#include "zarn/car/description/CarDescriptionComponent.h"

namespace zarn {
namespace debug {

CarDescriptionEditor::DescriptionPointer CarDescriptionEditor::s_CopCarDescription;
CarDescriptionEditor::DescriptionPointer CarDescriptionEditor::s_RacerCarDescription;
CarDescriptionEditor::DescriptionList CarDescriptionEditor::s_CopCarDescriptions;
CarDescriptionEditor::DescriptionList CarDescriptionEditor::s_RacerCarDescriptions;

}  // namespace debug
}  // namespace zarn
