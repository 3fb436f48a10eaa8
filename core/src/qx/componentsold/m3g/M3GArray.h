#pragma once
// Turns a list of loaded 3D objects into the array of raw element pointers
// that the mesh constructor takes. Entries that are null or of another class
// become null, so a record naming the wrong kind of object cannot slip a
// foreign pointer into a mesh. The array owns its storage, not the objects:
// the caller keeps the list alive while the array is used.

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"

namespace qx {
namespace componentsold {
namespace m3g {

// Instantiated for ::m3g::IndexBuffer and ::m3g::Appearance.
template <class T>
midp::array<T*> m3g_array(const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects);

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
