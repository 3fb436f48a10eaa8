#pragma once
// A setting on a continuous scale (a volume, the tilt sensitivity), stored
// as a 32-bit float field when the field is new.

#include "zarn/gamedata/Option.h"

namespace zarn {
namespace gamedata {

class FloatOption : public Option {
public:
    FloatOption(const qx::String& key, const qx::String& debugName, float min, float max, float defaultValue,
                const SaveDataSource& source);

    // The stored number converted to float and kept within [m_Min, m_Max]
    // (a volume above 1 would overdrive the mix); the default without save
    // data, a readable field, or for a stored NaN or infinity.
    float GetValue() const;
    // Writes only a value that differs (exactly) from what GetValue reads;
    // NaN and infinities are refused with a log line. Values outside the
    // range are stored as given and kept within it when read.
    void SetValue(float value);

    void ResetToDefault() override;
    // A number item over [m_Min, m_Max].
    void AddToDebugMenu(const qx::String& basePath) const override;

    float m_Min;
    float m_Max;
    float m_Default;
};

}  // namespace gamedata
}  // namespace zarn
