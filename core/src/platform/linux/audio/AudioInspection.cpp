/*
 * Finds an inspected instance or category by its exact path, walking the list in order: the first
 * match wins, null means none, and the result points into the inspection's own list.
 */
#include "qx/audio/AudioInspection.h"

namespace qx {
namespace audio {

const InstanceInspection* AudioInspection::FindInstance(const std::string& path) const
{
    for (const InstanceInspection& instance : m_Instances) {
        if (instance.m_Path == path)
            return &instance;
    }
    return nullptr;
}

const CategoryInspection* AudioInspection::FindCategory(const std::string& path) const
{
    for (const CategoryInspection& category : m_Categories) {
        if (category.m_Path == path)
            return &category;
    }
    return nullptr;
}

}  // namespace audio
}  // namespace qx
