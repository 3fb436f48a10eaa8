/*
 * Defines the four shared orderings, one for each combination of the two flags: name order first,
 * folder grouping second.
 */
#include "qx/debug/BasicMenuSorter.h"

namespace qx {
namespace debug {
namespace sorters {

const BasicMenuSorter SortByNameWithFoldersBeforeActions(true, true);
const BasicMenuSorter SortByName(true, false);
const BasicMenuSorter SortFoldersBeforeActions(false, true);
const BasicMenuSorter Unsorted(false, false);

}  // namespace sorters
}  // namespace debug
}  // namespace qx
