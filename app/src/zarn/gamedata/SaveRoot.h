#pragma once
// Single values directly under the save root. Without a save (null) every
// value reads as its fallback and writes are dropped; a field of a kind
// that does not convert reads as the fallback too.

#include "qx/QXString.h"
#include "qx/serialization/Database.h"

namespace zarn {
namespace gamedata {

template <class T>
T ReadSaveRoot(qx::serialization::Database* save, const qx::String& key, const T& fallback)
{
    return save ? save->GetRoot().Get<T>(key, fallback) : fallback;
}

template <class T>
void WriteSaveRoot(qx::serialization::Database* save, const qx::String& key, const T& value)
{
    if (save)
        save->GetRoot().Set(key, value);
}

}  // namespace gamedata
}  // namespace zarn
