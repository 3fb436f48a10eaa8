/*
 * Reads floats and colours from track records so that absent values, and non-finite floats, come
 * out as plain defaults.
 */
#include "zarn/track/TrackRecord.h"

#include "qx/log/Guard.h"

namespace zarn {
namespace track {

float ReadTrackFloat(const qx::serialization::Object& record, const wchar_t* key, qx::log::LogBuffer& channel,
                     const char* reader)
{
    const float value = record.Get<float>(key, 0.0f);
    // A missing key gives 0, which passes this test, so only a non-finite value is logged.
    if (qx::IsFinite(value))
        return value;
    QX_LOG(channel) << reader << ": " << qx::String(key) << " is " << value << "; read as 0\n";
    return 0.0f;
}

qx::Color ReadTrackColour(const qx::serialization::Object& channels)
{
    // Alpha is not read from the record; the colour is fully opaque.
    return qx::Color(channels.Get<unsigned char>(L"Red", 0), channels.Get<unsigned char>(L"Green", 0),
                     channels.Get<unsigned char>(L"Blue", 0), 255);
}

}  // namespace track
}  // namespace zarn
