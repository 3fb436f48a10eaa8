/*
 * Owns the group's label as a heap copy made by strdup, hence std::free in the destructor; a null
 * label is stored as an empty string.
 */
#include "qx/debug/AllocationGroup.h"

#include <cstdlib>
#include <cstring>

namespace qx {
namespace debug {

AllocationGroup::AllocationGroup(const char* label)
    : count(0), bytes(0), maxCount(0), maxBytes(0), m_Name(strdup(label ? label : ""))
{
}

AllocationGroup::~AllocationGroup()
{
    std::free(m_Name);
}

void AllocationGroup::InitHUDItem()
{
    m_HUDItem.reset(new AllocationGroupHUDItem(this));
}

void AllocationGroup::ShutdownHUDItem()
{
    m_HUDItem.reset();
}

}  // namespace debug
}  // namespace qx
