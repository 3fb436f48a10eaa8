#pragma once
// A setting that is one of a range of whole numbers (a camera, a language),
// stored as a 32-bit int field when the field is new.

#include "zarn/gamedata/Option.h"

namespace zarn {
namespace gamedata {

class IntOption : public Option {
public:
    IntOption(const qx::String& key, const qx::String& debugName, int min, int max, int defaultValue,
              const SaveDataSource& source);

    // The stored value converted to int, or the default without save data, a
    // readable field, or when the stored number lies outside [m_Min, m_Max]:
    // the save file is the player's to edit, and callers index tables with
    // the value.
    int GetValue() const;
    // Writes only a value that differs from what GetValue reads; a value
    // outside [m_Min, m_Max] is refused with a log line.
    void SetValue(int value);

    void ResetToDefault() override;
    // A number item over [m_Min, m_Max]; the slider's value is truncated
    // toward zero.
    void AddToDebugMenu(const qx::String& basePath) const override;

    int m_Min;
    int m_Max;
    int m_Default;
};

}  // namespace gamedata
}  // namespace zarn
