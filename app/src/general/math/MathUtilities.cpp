/*
 * Builds a vector from three named float fields. One helper reads each field and swaps a
 * non-finite value for 0, so a bad component leaves the other two as read.
 */
#include "general/math/MathUtilities.h"

#include "qx/log/Guard.h"

namespace general {
namespace math {

namespace {

qx::log::LogBuffer g_Warn("math/MathUtilities/warn", &qx::log::warn, true, false);

float ReadComponent(const qx::serialization::Object& object, const wchar_t* key)
{
    // The default of 0 is finite, so an absent field returns here without a log line.
    const float value = object.Get<float>(key, 0.0f);
    if (qx::IsFinite(value))
        return value;
    QX_LOG(g_Warn) << "DeserializeVector: " << qx::String(key) << " is " << value << "; read as 0\n";
    return 0.0f;
}

}  // namespace

Vectormath::Aos::Vector3 MathUtilities::DeserializeVector(const qx::serialization::Object& object)
{
    return Vectormath::Aos::Vector3(ReadComponent(object, L"X"), ReadComponent(object, L"Y"),
                                    ReadComponent(object, L"Z"));
}

}  // namespace math
}  // namespace general
