#include "qx/layout/LayoutLog.h"

namespace qx {
namespace layout {

log::LogBuffer traceLayout("layout", &log::trace, false, false);

}  // namespace layout
}  // namespace qx
