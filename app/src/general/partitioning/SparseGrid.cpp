/*
 * Makes, on the first call, the one warning channel that all SparseGrid instantiations share.
 */
#include "general/partitioning/SparseGrid.h"

namespace general {
namespace partitioning {

qx::log::LogBuffer& SparseGridWarn()
{
    static qx::log::LogBuffer channel("partitioning/SparseGrid/warn", &qx::log::warn, true, false);
    return channel;
}

}  // namespace partitioning
}  // namespace general
