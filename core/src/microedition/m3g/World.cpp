/*
 * Keeps a scene root's two counted references, background and active camera: both start null, the
 * setters swap them and the destructor drops whatever is still held.
 */
#include "microedition/m3g/World.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"

namespace m3g {

World::World() : m_Background(nullptr), m_ActiveCamera(nullptr) {}

World::~World()
{
    midp::intrusive_ptr_release(m_Background);
    midp::intrusive_ptr_release(m_ActiveCamera);
}

void World::SetBackground(Background* background)
{
    midp::AssignCounted(m_Background, background);
}

void World::SetActiveCamera(Camera* camera)
{
    midp::AssignCounted(m_ActiveCamera, camera);
}

}  // namespace m3g
