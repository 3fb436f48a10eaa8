/*
 * Adds one menu function per camera view and removes them all together. The manager is fetched
 * from the scene once, in the constructor, and used for every later add; the scene itself is only
 * checked for being alive when the items are added.
 */
#include "zarn/debug/CameraControllerManagerEditor.h"

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/layers/scene/ZARNScene.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/CameraEditor/warn", on: an editor without a scene or manager.
qx::log::LogBuffer g_CameraEditorWarn("Debug/CameraEditor/warn", &qx::log::warn, true, false);

}  // namespace

CameraControllerManagerEditor::CameraControllerManagerEditor(const boost::shared_ptr<layers::ZARNScene>& scene)
    : m_Scene(scene)
{
    // A null scene leaves the manager null, which the check in OnAddedToDebugMenu then catches.
    if (scene)
        m_Manager = scene->GetCameraControllerManager();
}

CameraControllerManagerEditor::~CameraControllerManagerEditor() = default;

void CameraControllerManagerEditor::OnAddedToDebugMenu(const qx::String& path)
{
    const boost::shared_ptr<layers::ZARNScene> scene = m_Scene.lock();
    QX_FAIL_COND(!scene || !m_Manager, g_CameraEditorWarn, "no race cameras under \"" << path << "\"");
    const struct {
        const wchar_t* suffix;
        cameras::CameraType type;
    } views[] = {
        {L"/Bumper Camera", cameras::kCameraTypeBumper},
        {L"/Bonnet Camera", cameras::kCameraTypeBonnet},
        {L"/Chase Camera", cameras::kCameraTypeChase},
    };
    // Each function captures its own strong pointer and camera type, so it depends neither on this
    // editor nor on the local table.
    const boost::shared_ptr<cameras::CameraControllerManager> manager = m_Manager;
    for (const auto& view : views) {
        const cameras::CameraType type = view.type;
        m_Items.AddFunction(path + view.suffix, [manager, type] { manager->SwitchInGameCamera(type); });
    }
}

void CameraControllerManagerEditor::OnRemovedFromDebugMenu(const qx::String&)
{
    m_Items.RemoveAll();
}

}  // namespace debug
}  // namespace zarn
