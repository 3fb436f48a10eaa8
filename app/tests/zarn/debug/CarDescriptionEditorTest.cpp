/*
 * Checks that the editor's chosen police car starts out empty, can be set to a component on an
 * actor, and can be emptied again. The choice is static and outlives the test, so the first check
 * needs it untouched and the final clearing leaves it empty for whatever runs next.
 */
#include "zarn/debug/CarDescriptionEditor.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/car/description/CarDescriptionComponent.h"

namespace zarn {
namespace debug {
namespace {

namespace cs = qx::componentsold;

TEST(CarDescriptionEditorTest, NoPoliceCarIsChosenUntilTheEditorChoosesOne)
{
    EXPECT_FALSE(CarDescriptionEditor::s_CopCarDescription);

    const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"cop_box");
    car::CarDescriptionComponent* description = new car::CarDescriptionComponent();
    actor->AddComponent(cs::component_ptr<cs::Component>(description));
    CarDescriptionEditor::s_CopCarDescription = cs::component_ptr<car::CarDescriptionComponent>(description, actor);
    EXPECT_EQ(description, CarDescriptionEditor::s_CopCarDescription.get());

    // Chosen no more: the free drive drives the player's own car again.
    CarDescriptionEditor::s_CopCarDescription = cs::component_ptr<car::CarDescriptionComponent>();
    EXPECT_FALSE(CarDescriptionEditor::s_CopCarDescription);
}

}  // namespace
}  // namespace debug
}  // namespace zarn
