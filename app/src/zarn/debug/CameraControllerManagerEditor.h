#pragma once
// The race's in-game camera views in the debug menu, under the path given
// (the event loader attaches it under "Camera" once the in-game cameras are
// set up): "/Bumper Camera", "/Bonnet Camera" and "/Chase Camera" switch
// the camera controller manager's in-game view directly. The editor holds
// the scene weakly and its manager strongly.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "zarn/debug/EditorItems.h"
#include "zarn/debug/TypeEditor.h"

namespace zarn {
namespace cameras {
class CameraControllerManager;
}
namespace layers {
class ZARNScene;
}
namespace debug {

class CameraControllerManagerEditor final : public TypeEditor {
public:
    explicit CameraControllerManagerEditor(const boost::shared_ptr<layers::ZARNScene>& scene);
    ~CameraControllerManagerEditor();

    // Adds nothing (with a log line) when the scene is gone or has no
    // camera controller manager.
    void OnAddedToDebugMenu(const qx::String& path) override;
    void OnRemovedFromDebugMenu(const qx::String& path) override;

private:
    boost::weak_ptr<layers::ZARNScene> m_Scene;
    boost::shared_ptr<cameras::CameraControllerManager> m_Manager;
    EditorItems m_Items;
};

}  // namespace debug
}  // namespace zarn
