#pragma once
// The component scene's pass of the renderer: the mesh components of a scene
// become draws at their actors' world matrices, and a camera component
// becomes the renderer's camera matrices. It lives with the components, not
// with the renderer, because the renderer takes meshes and matrices only; a
// scene reaches it through the renderer's list (AddToRenderNodeList) and the
// matrix form of Renderer::SetCamera. Called on the thread that owns the GL
// context, which is the one that owns the scene while it draws.

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Matrix4.h"

namespace m3g {
class Renderer;
class World;
}  // namespace m3g

namespace qx {
namespace componentsold {

class Actor;
class Scene;
namespace cameras {
class CameraComponent;
}

namespace m3g {

class MeshComponent;

// The mesh components registered with the scene, each at its actor's world
// matrix, sorted and drawn with the renderer's current camera. A component
// is skipped when its actor is missing or disabled, when it or its parent
// is hidden, when it has no mesh, its mesh has no vertex buffer or the
// mesh's rendering switch is off, or when its actor has no transform. A
// null scene draws nothing.
void Render(::m3g::Renderer& renderer, const boost::shared_ptr<Scene>& scene);
// A world's tree and a component scene's meshes in one sorted pass, with
// the current camera; neither sets the camera nor clears. Here the mesh's
// own rendering switch does not count. Either may be null.
void Render(::m3g::Renderer& renderer, const ::m3g::World* world, const boost::shared_ptr<Scene>& scene);

// The camera component as the renderer's camera: the projection, the
// camera-to-world matrix and its inverse, the view, as its owner placed
// them, with the scope of the component's camera (every scope without a
// component or camera). The renderer's node camera is released.
void SetCamera(::m3g::Renderer& renderer, const component_ptr<cameras::CameraComponent>& camera,
               const Vectormath::Aos::Matrix4& projection, const Vectormath::Aos::Matrix4& cameraToWorld,
               const Vectormath::Aos::Matrix4& view);

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx

namespace m3g {

// Debugging aids for component scenes, kept under the renderer's names
// beside its switch g_debugRenderList but defined here, since they read
// actors: the actor's names from its root ("car/wheel"), and
// ": [image name] " of the texture on unit 0 of the mesh's first submesh.
// With the switch on, the scene passes write both for every mesh component
// they draw to the trace channel.
qx::String GetDisplayName(qx::componentsold::Actor* actor);
qx::String GetTextureName(qx::componentsold::m3g::MeshComponent* mesh);

}  // namespace m3g
