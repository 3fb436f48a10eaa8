#pragma once
// Loads one car on a worker thread while the game keeps drawing: the menu
// swaps the police or racer car on its backdrop this way. The owner makes
// the task, starts it on a worker, polls GetProgress every frame and, once
// it reads 1, takes the actor member.
//
// The load is a front-end (menu) car with the motion-blurred wheels, or a
// car that drives; it is then dressed in the locked look or given its
// environment map, and a car that drives may get its camera-space nitro
// effect.
//
// Threads: constructed and destroyed by the owner on the game thread; Run on
// the task's worker, on a car no other thread sees until the progress is 1.
// The progress goes through qx::Task's lock, which also publishes the actor
// member that Run stored before it: the owner reads the actor only after the
// progress reads 1, when the worker no longer touches it. The task makes no
// render-thread hand-off of its own (it registers with no cache): textures
// read here reach the driver through the object cache's own upload.
//
// A prefab that does not load leaves the actor empty; the progress still
// reaches 1, so an owner never waits for a car that will not come.

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/Task.h"

namespace m3g {
class Texture2D;
}  // namespace m3g

namespace qx {
namespace componentsold {
class Actor;
}  // namespace componentsold
namespace m3g {
class ObjectCache;
}  // namespace m3g
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraControllerManager;
}  // namespace cameras

namespace car {

class CarLoaderTask : public qx::Task {
public:
    using TexturePtr = midp::ReferenceCountedPointer<::m3g::Texture2D>;
    using CameraManagerPtr = boost::shared_ptr<cameras::CameraControllerManager>;

    // The worker's idle sleep while the owner waits for it.
    static constexpr float kIdleSleepSeconds = 0.01f;
    static const wchar_t* const kLockedTexturePath;  // "/published/textures/cars/texture_car_locked.m3g"
    static const char* const kThreadName;

    // Loads through the given cache (which must outlive the task). With
    // locked set the stored colour is white whatever colour is passed.
    CarLoaderTask(qx::m3g::ObjectCache& cache, const qx::String& prefabPath, bool frontEnd, bool nitroEffect,
                  bool locked, const qx::Color& colour, const TexturePtr& hemisphereTexture,
                  const CameraManagerPtr& cameras);
    ~CarLoaderTask() override;

    void Run() override;

    const qx::String& GetPrefabPath() const { return m_PrefabPath; }
    const qx::Color& GetColour() const { return m_Colour; }
    bool IsFrontEnd() const { return m_FrontEnd; }
    bool IsLocked() const { return m_Locked; }
    bool HasNitroEffect() const { return m_NitroEffect; }

    // The loaded car's root: empty until Run has stored it; read by the
    // owner once the progress is 1.
    boost::shared_ptr<qx::componentsold::Actor> actor;

private:
    qx::m3g::ObjectCache* m_Cache;
    qx::String m_PrefabPath;
    qx::Color m_Colour;
    TexturePtr m_HemisphereTexture;
    CameraManagerPtr m_Cameras;
    bool m_FrontEnd;
    bool m_Locked;
    bool m_NitroEffect;
};

}  // namespace car
}  // namespace zarn
