#include "zarn/ui/LayoutTapPoint.h"

#include <vector>

#include "qx/Orientation.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// The names between the slashes; empty for a path with an empty name.
std::vector<qx::String> SplitPath(const qx::String& path)
{
    std::vector<qx::String> names;
    size_t begin = 0;
    for (;;) {
        const size_t slash = path.find(L'/', begin);
        const qx::String name = path.substr(begin, slash == qx::String::npos ? qx::String::npos : slash - begin);
        if (name.empty())
            return {};
        names.push_back(name);
        if (slash == qx::String::npos)
            return names;
        begin = slash + 1;
    }
}

}  // namespace

bool FindEntityCentre(const qx::layout::Layout& layout, const qx::String& path, const qx::BaseRectangle<float>& area,
                      float& x, float& y)
{
    const std::vector<qx::String> names = SplitPath(path);
    if (names.empty()) {
        QX_LOG(g_UIWarn) << "taps: \"" << path << "\" names no entity\n";
        return false;
    }
    const qx::layout::Layout* current = &layout;
    qx::BaseRectangle<float> box = area;
    for (size_t k = 0; k < names.size(); ++k) {
        const bool last = k + 1 == names.size();
        // Only this layout's own list: an entity of a nested layout lies in
        // its sub-layout's box, which the path has to name.
        boost::shared_ptr<qx::layout::Entity> entity;
        for (const boost::shared_ptr<qx::layout::Entity>& candidate : current->GetEntities()) {
            if (candidate && candidate->GetId() == names[k] &&
                (last || dynamic_cast<const qx::layout::SubLayout*>(candidate.get()))) {
                entity = candidate;
                break;
            }
        }
        if (!entity || !entity->visible) {
            QX_LOG(g_UIWarn) << "taps: " << layout.GetId() << " has no " << (entity ? "visible " : "")
                             << (last ? "entity " : "sub-layout ") << names[k] << " for \"" << path << "\"\n";
            return false;
        }
        box = entity->GetRect(box.x, box.y, box.width, box.height);
        if (!last) {
            current = static_cast<qx::layout::SubLayout&>(*entity).referencedLayout().get();
            if (!current) {
                QX_LOG(g_UIWarn) << "taps: the sub-layout " << names[k] << " of \"" << path << "\" holds no layout\n";
                return false;
            }
        }
    }
    x = box.x + box.width * 0.5f;
    y = box.y + box.height * 0.5f;
    return true;
}

void LayerPointToDevice(const boost::shared_ptr<qx::Orientation>& orientation, float x, float y, float& deviceX,
                        float& deviceY)
{
    deviceX = x;
    deviceY = y;
    if (!orientation)
        return;
    // The layers' size is the device's turned a quarter for 90 and -90.
    const float width = static_cast<float>(orientation->GetWidth());
    const float height = static_cast<float>(orientation->GetHeight());
    switch (orientation->GetAngle()) {
    case 90:
        // layer (x, y) = (deviceY, deviceWidth - deviceX), deviceWidth the
        // layers' height.
        deviceX = height - y;
        deviceY = x;
        break;
    case -90:
        // layer (x, y) = (deviceHeight - deviceY, deviceX), deviceHeight
        // the layers' width.
        deviceX = y;
        deviceY = width - x;
        break;
    case 180:
        deviceX = width - x;
        deviceY = height - y;
        break;
    default:
        break;
    }
}

}  // namespace ui
}  // namespace zarn
