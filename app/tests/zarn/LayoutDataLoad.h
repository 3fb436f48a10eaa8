#pragma once
// The screen factory's layout database read from the file at the path
// whenever a test asks, whatever an earlier test of the process loaded: the
// factory loads a database once per process, so after that the store's
// layouts are replaced directly, as a second load of the store replaces
// them. True when the file read as a database.
//
//     ASSERT_TRUE(zarntest::LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
//
// Header only; the test's own thread.

#include "qx/QXString.h"
#include "qx/layout/LayoutData.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarntest {

inline bool LoadLayoutData(const qx::String& path)
{
    zarn::ui::LayoutLayerFactory* factory = zarn::ui::LayoutLayerFactory::GetInstance();
    if (!factory)
        return false;
    if (!factory->IsLayoutDataLoaded())
        return factory->LoadLayoutData(path);
    qx::layout::LayoutData* store = qx::layout::LayoutData::GetInstance();
    return store && store->Load(path, qx::String(zarn::ui::LayoutLayerFactory::kFontFolder));
}

}  // namespace zarntest
