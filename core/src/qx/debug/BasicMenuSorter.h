#pragma once
// How a listing could be ordered. No branch registers a sorter, so none of
// these orders a listing; they exist for callers that name them.

namespace qx {
namespace debug {

class BasicMenuSorter {
public:
    BasicMenuSorter(bool byName, bool foldersFirst)
        : sortByName(byName), foldersBeforeActions(foldersFirst)
    {
    }
    bool sortByName;
    bool foldersBeforeActions;
};

namespace sorters {
extern const BasicMenuSorter SortByNameWithFoldersBeforeActions;
extern const BasicMenuSorter SortByName;
extern const BasicMenuSorter SortFoldersBeforeActions;
extern const BasicMenuSorter Unsorted;
}  // namespace sorters

}  // namespace debug
}  // namespace qx
