#pragma once
// An on/off setting, stored as a bool field when the field is new.

#include "zarn/gamedata/Option.h"

namespace zarn {
namespace gamedata {

class BoolOption : public Option {
public:
    BoolOption(const qx::String& key, const qx::String& debugName, bool defaultValue, const SaveDataSource& source);

    // The stored value (any numeric field: non-zero is true), or the default
    // without save data or a readable field.
    bool GetValue() const;
    // Writes only a value that differs from what GetValue reads.
    void SetValue(bool value);

    void ResetToDefault() override;
    void AddToDebugMenu(const qx::String& basePath) const override;

    bool m_Default;
};

}  // namespace gamedata
}  // namespace zarn
