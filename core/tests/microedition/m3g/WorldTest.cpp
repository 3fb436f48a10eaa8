/*
 * Checks that a world holds counted references to its background and active camera, and that
 * duplicating it copies its children but neither of those two. The lifetime test watches reference
 * counts inside and after a scope that owns the world.
 */
#include "microedition/m3g/World.h"

#include <gtest/gtest.h>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"

namespace {

using midp::ReferenceCountedPointer;

TEST(WorldTest, BackgroundAndCameraAreCountedAndReplaceable)
{
    ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    ReferenceCountedPointer<m3g::Background> background(new m3g::Background());
    {
        ReferenceCountedPointer<m3g::World> world(new m3g::World());
        world->SetActiveCamera(camera.get());
        world->SetBackground(background.get());
        world->SetActiveCamera(camera.get());
        // One reference is the test's and one the world's; setting the same camera twice must not
        // add a third.
        EXPECT_EQ(2, camera->GetReferenceCount());
        EXPECT_EQ(2, background->GetReferenceCount());
        EXPECT_EQ(camera.get(), world->GetActiveCamera());
        EXPECT_EQ(background.get(), world->GetBackground());

        // A replacement held by nobody else is freed with the world (ASan).
        world->SetActiveCamera(new m3g::Camera());
        // Replacing the camera has already dropped the world's reference, before the world itself
        // goes.
        EXPECT_EQ(1, camera->GetReferenceCount());
    }
    EXPECT_EQ(1, background->GetReferenceCount());
}

TEST(WorldTest, CameraInTheTreeGivesItsPlacement)
{
    ReferenceCountedPointer<m3g::World> world(new m3g::World());
    ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    camera->SetTranslation(0, 2, 5);
    world->AddChild(camera.get());
    world->SetActiveCamera(camera.get());
    m3g::Transform placement;
    ASSERT_TRUE(world->GetActiveCamera()->GetTransformTo(world.get(), &placement));
    // Element 14 is the z translation, taken from the 5 set on the camera.
    EXPECT_EQ(5.0f, placement.GetMatrix()[14]);
}

TEST(WorldTest, DuplicateHasNeitherBackgroundNorCamera)
{
    ReferenceCountedPointer<m3g::World> world(new m3g::World());
    world->SetBackground(new m3g::Background());
    world->SetActiveCamera(new m3g::Camera());
    world->AddChild(new m3g::Camera());
    ReferenceCountedPointer<m3g::World> copy(static_cast<m3g::World*>(world->Duplicate()));
    EXPECT_EQ(22, copy->GetM3GUniqueClassID());
    EXPECT_EQ(nullptr, copy->GetBackground());
    EXPECT_EQ(nullptr, copy->GetActiveCamera());
    // Only the camera added as a child is copied; the active one was never in the tree.
    EXPECT_EQ(1, copy->GetChildCount());
}

}  // namespace
