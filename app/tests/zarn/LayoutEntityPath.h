#pragma once
// The entity of a layout named "NAME", or "SUB/NAME" for an entity of the
// layout a sub-layout refers to; null when either is missing.
//
// Header only; the test's own thread.

#include <string>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"

namespace zarntest {

inline boost::shared_ptr<qx::layout::Entity> FindEntityAtPath(const boost::shared_ptr<qx::layout::Layout>& layout,
                                                              const std::wstring& path)
{
    const size_t slash = path.find(L'/');
    if (slash == std::wstring::npos)
        return layout->GetEntity(qx::String(path));
    const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(qx::String(path.substr(0, slash)));
    if (!sub || !sub->referencedLayout())
        return nullptr;
    return sub->referencedLayout()->GetEntity(qx::String(path.substr(slash + 1)));
}

}  // namespace zarntest
