#include "zarn/gamedata/Option.h"

#include "qx/serialization/Database.h"
#include "zarn/gamedata/OptionsLog.h"

namespace zarn {
namespace gamedata {

Option::Option(const qx::String& key, const qx::String& debugName, const SaveDataSource& source)
    : m_Key(key), m_DebugName(debugName), m_Unsaved(false), m_Source(&source)
{
}

qx::serialization::Object Option::InternalGetRoot() const
{
    qx::serialization::Database* database = *m_Source ? (*m_Source)() : nullptr;
    if (!database)
        return qx::serialization::Object();
    return database->GetRoot();
}

template <class T>
void Option::InternalWrite(const T& value)
{
    const qx::serialization::Object root = InternalGetRoot();
    QX_FAIL_COND(root.IsNull(), g_OptionsWarn, "no save data to keep " << m_Key << " in");
    // The database logs why a value could not be stored; a change that was
    // not stored is not reported as one waiting to be saved.
    if (root.Set(m_Key, value))
        m_Unsaved = true;
}

template void Option::InternalWrite<bool>(const bool&);
template void Option::InternalWrite<int>(const int&);
template void Option::InternalWrite<float>(const float&);

}  // namespace gamedata
}  // namespace zarn
