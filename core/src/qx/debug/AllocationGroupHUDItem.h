#pragma once
// The heads-up-display item of one allocation group.

#include "qx/debug/DebugHUDValueInt.h"

namespace qx {
namespace debug {

class AllocationGroup;

class AllocationGroupHUDItem : public DebugHUDValueInt {
public:
    explicit AllocationGroupHUDItem(AllocationGroup* group) : m_Group(group) {}
    void UpdateText(const Timestep& /*step*/) override {}
    AllocationGroup* GetGroup() const { return m_Group; }

private:
    AllocationGroup* m_Group;
};

}  // namespace debug
}  // namespace qx
