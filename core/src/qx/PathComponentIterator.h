#pragma once
// Walks a path one component at a time. One leading "/" is skipped, doubled
// slashes give empty components ("a//b": "a", "", "b") and a single trailing
// slash gives no empty last component ("a/": "a").

#include "qx/QXString.h"

namespace qx {

class PathComponentIterator {
public:
    explicit PathComponentIterator(const String& path);

    bool HasNext() const;
    String Next();

private:
    String m_Path;
    String::size_type m_Index;
};

}  // namespace qx
