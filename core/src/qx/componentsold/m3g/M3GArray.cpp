#include "qx/componentsold/m3g/M3GArray.h"

#include <cstdint>
#include <limits>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"

namespace qx {
namespace componentsold {
namespace m3g {

template <class T>
midp::array<T*> m3g_array(const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects)
{
    // Record arrays are far shorter than this; the guard only keeps the
    // length conversion defined.
    if (objects.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return midp::array<T*>();
    const int32_t count = static_cast<int32_t>(objects.size());
    midp::array<T*> result(count);
    for (int32_t i = 0; i < count; ++i)
        result[i] = dynamic_cast<T*>(objects[static_cast<size_t>(i)].get());
    return result;
}

template midp::array<::m3g::IndexBuffer*> m3g_array<::m3g::IndexBuffer>(
    const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects);
template midp::array<::m3g::Appearance*> m3g_array<::m3g::Appearance>(
    const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects);

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
