#pragma once
// Gets a mesh's textures onto the device before the mesh is first drawn, so
// that the first frame that shows it does not stall on uploads (the race
// layer does this for the whole race before its first frame).
//
// Game thread, with the renderer that will draw the mesh.

#include <boost/intrusive_ptr.hpp>

namespace m3g {
class Mesh;
class Renderer;
}  // namespace m3g

namespace general {
namespace rendering {
namespace ImageUtilities {

// The renderer's ValidateTexture on the textures of units 0 and 1 of every
// submesh appearance, submesh by submesh; the renderer passes over textures
// that are on the device already. A null renderer or mesh is refused with a
// log line.
void UploadTexturesForMesh(const boost::intrusive_ptr<m3g::Renderer>& renderer, m3g::Mesh* mesh);

}  // namespace ImageUtilities
}  // namespace rendering
}  // namespace general
