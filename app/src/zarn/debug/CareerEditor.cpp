/*
 * Defines the two static values behind CareerEditor's inline getters and setters.
 */
#include "zarn/debug/CareerEditor.h"

namespace zarn {
namespace debug {

CareerEditor::CareerType CareerEditor::s_CareerType = CareerEditor::kDefaultCareerType;
bool CareerEditor::s_ReturnToMenu = true;

}  // namespace debug
}  // namespace zarn
