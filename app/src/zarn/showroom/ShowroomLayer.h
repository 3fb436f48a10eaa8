#pragma once
// The showroom's 3D layer: draws the room that ShowroomLoaderTask built
// (its scene, the car on its mark and the mirror image under the floor)
// through the orbiting showroom camera, and updates the cameras, the room's
// animations and its components. Inserted into the stack, it pushes the
// new-car screen (27) above itself and hands itself to the showroom camera,
// whose fade quad goes above it.
//
//     ShowroomLayer layer(task.get(), 0);
//     layer.OnEvent(qx::LayerInsertEvent());  // pushes screen 27
//     layer.OnUpdate(qx::Timestep(16));
//
// Threads: made on the loader task's worker (touching only the task's
// objects); everything else on the game thread, where its first update or
// event clears the layout factory's listeners and registers the layer.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "microedition/m3g/Background.h"
#include "qx/Layer.h"
#include "zarn/showroom/ShowroomLoaderTask.h"

namespace zarn {
namespace ui {
class LayoutLayerFactory;
}  // namespace ui

namespace showroom {

class ShowroomLayer : public qx::Layer {
public:
    // What the layer reaches outside the room; both may be empty (no
    // listener registration; no screen pushed).
    struct Services {
        ui::LayoutLayerFactory* factory = nullptr;
        // Makes screen 27 and pushes it onto the layer's stack; false when
        // no screen could be pushed.
        boost::function<bool(qx::Layer& below)> pushNewCarScreen;
    };
    static Services GetApplicationServices();

    // With the application's services.
    ShowroomLayer(const ShowroomLoaderTask* task, int passThrough);
    ShowroomLayer(const ShowroomLoaderTask* task, int passThrough, const Services& services);
    ~ShowroomLayer() override;

    bool OnEvent(const qx::Event& event) override;
    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override;

    int GetPassThrough() const { return m_PassThrough; }
    const ShowroomLoaderTask::DescriptionPtr& GetCarDescription() const { return m_Description; }
    const ShowroomLoaderTask::AnimatorList& GetAnimators() const { return m_Animators; }
    bool IsNewCarScreenPushed() const { return m_ScreenPushed; }

private:
    void InternalRegister();

    Services m_Services;
    boost::shared_ptr<cameras::ShowroomCameraController> m_Camera;
    boost::shared_ptr<cameras::CameraControllerManager> m_Cameras;
    boost::shared_ptr<qx::componentsold::SceneDeserializer> m_SceneReader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
    ShowroomLoaderTask::ActorPtr m_Car;
    ShowroomLoaderTask::BodyPtr m_CarBody;
    boost::shared_ptr<general::components::ComponentUpdateManager> m_Updates;
    ShowroomLoaderTask::DescriptionPtr m_Description;
    ShowroomLoaderTask::AnimatorList m_Animators;
    ::m3g::Background m_Background;
    int m_PassThrough;
    bool m_Registered = false;
    bool m_ScreenPushed = false;
};

}  // namespace showroom
}  // namespace zarn
