#pragma once
// An accounting group of the allocation statistics: its label and counters.

#include <cstdint>

#include <boost/scoped_ptr.hpp>

#include "qx/debug/AllocationGroupHUDItem.h"

namespace qx {
namespace debug {

class AllocationGroup {
public:
    // Keeps a private copy of the label.
    explicit AllocationGroup(const char* label);
    ~AllocationGroup();

    AllocationGroup(const AllocationGroup&) = delete;
    AllocationGroup& operator=(const AllocationGroup&) = delete;

    // Makes a new display item, releasing the one it replaces.
    void InitHUDItem();
    void ShutdownHUDItem();

    const char* GetName() const { return m_Name; }
    AllocationGroupHUDItem* GetHUDItem() const { return m_HUDItem.get(); }

    int32_t count;
    int32_t bytes;
    int32_t maxCount;
    int32_t maxBytes;

private:
    char* m_Name;
    boost::scoped_ptr<AllocationGroupHUDItem> m_HUDItem;
};

}  // namespace debug
}  // namespace qx
