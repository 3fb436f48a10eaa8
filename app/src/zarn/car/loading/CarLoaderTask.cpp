#include "zarn/car/loading/CarLoaderTask.h"

#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/loading/CarLoader.h"

namespace zarn {
namespace car {

const wchar_t* const CarLoaderTask::kLockedTexturePath = L"/published/textures/cars/texture_car_locked.m3g";
const char* const CarLoaderTask::kThreadName = "CarLoaderTask";

CarLoaderTask::CarLoaderTask(qx::m3g::ObjectCache& cache, const qx::String& prefabPath, bool frontEnd,
                             bool nitroEffect, bool locked, const qx::Color& colour,
                             const TexturePtr& hemisphereTexture, const CameraManagerPtr& cameras)
    : qx::Task(kIdleSleepSeconds),
      m_Cache(&cache),
      m_PrefabPath(prefabPath),
      // A locked car shows the locked texture, never a paint.
      m_Colour(locked ? qx::Color::WHITE : colour),
      m_HemisphereTexture(hemisphereTexture),
      m_Cameras(cameras),
      m_FrontEnd(frontEnd),
      m_Locked(locked),
      m_NitroEffect(nitroEffect)
{
}

CarLoaderTask::~CarLoaderTask() = default;

void CarLoaderTask::Run()
{
    qx::IThread::SetName(kThreadName);
    CarLoader loader;
    // The menus always show the motion-blurred wheels.
    boost::shared_ptr<qx::componentsold::Actor> loaded =
        m_FrontEnd ? loader.LoadFrontendPrefab(m_PrefabPath, *m_Cache, true, m_Colour)
                   : loader.LoadPrefab(m_PrefabPath, *m_Cache, m_Colour);
    if (loaded) {
        if (m_Locked)
            CarLoader::ApplyLocked(loaded, *m_Cache, kLockedTexturePath);
        else
            CarLoader::AddHemisphereMap(loaded, m_HemisphereTexture.get(), m_Cameras);
        if (!m_FrontEnd && m_NitroEffect)
            CarLoader::CreateNitroCameraSpaceEffect(loaded);
    }
    actor = loaded;
    // Last: the owner reads the actor only once the progress reads 1, and
    // the progress's lock publishes the store above.
    SetProgress(1.0f);
}

}  // namespace car
}  // namespace zarn
