#include "zarn/debug/Tweaks.h"

#include <algorithm>
#include <cmath>

#include <boost/function.hpp>

#include "general/DebugMenuNames.h"
#include "qx/Platform.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/LogBuffer.h"
#include "zarn/common/DeviceTier.h"

namespace zarn {
namespace debug {

namespace {

qx::log::LogBuffer g_Info("Tweaks/info", &qx::log::info, true, false);

int InternalDeviceTier()
{
    return GetTierForDeviceType(qx::Platform::GetPlatform().GetDeviceType());
}

// Slider ranges come from the default: zero to twice the value (at least 1,
// or 100 for whole numbers, which are mostly milliseconds and points), and
// down to twice a negative value.
float SliderLow(float value)
{
    return std::min(0.0f, 2.0f * value);
}

float SliderHigh(float value, float atLeast)
{
    return std::max(atLeast, 2.0f * std::abs(value));
}

void AddNumbers(const qx::String& key, float* values, const wchar_t* const* labels, int count)
{
    for (int i = 0; i < count; ++i) {
        qx::debug::DebugMenu::Add(general::CombineDebugMenuItemNames(key, labels[i]), &values[i],
                                  SliderLow(values[i]), SliderHigh(values[i], 1.0f));
    }
}

struct DebugMenuRows {
    void operator()(const wchar_t* key, float& value) const
    {
        qx::debug::DebugMenu::Add(key, &value, SliderLow(value), SliderHigh(value, 1.0f));
    }
    void operator()(const wchar_t* key, int& value) const
    {
        const float v = static_cast<float>(value);
        qx::debug::DebugMenu::Add(key, &value, static_cast<int>(SliderLow(v)), static_cast<int>(SliderHigh(v, 100.0f)));
    }
    void operator()(const wchar_t* key, bool& value) const { qx::debug::DebugMenu::Add(key, &value); }
    // Car ids are not edited on the menu; the item tells which car is meant.
    void operator()(const wchar_t* key, qx::String& value) const
    {
        const qx::String name(key);
        const qx::String* id = &value;
        qx::debug::DebugMenu::Add(name, boost::function<void()>([name, id] {
                                      QX_LOG(g_Info) << name << " = " << *id << "\n";
                                  }));
    }
    void operator()(const wchar_t* key, DamageCurve& curve) const
    {
        static const wchar_t* const kLabels[] = {L"min Strength", L"min Damage", L"Mid Strength",
                                                 L"Mid Damage",   L"max Strength", L"max Damage"};
        AddNumbers(key, &curve.m_MinStrength, kLabels, 6);
    }
    void operator()(const wchar_t* key, ContactFactors& factors) const
    {
        static const wchar_t* const kLabels[] = {L"Pair 1 Own", L"Pair 1 Other", L"Pair 2 Own",
                                                 L"Pair 2 Other", L"Pair 3 Own", L"Pair 3 Other"};
        AddNumbers(key, factors.m_Values, kLabels, 6);
    }
    void operator()(const wchar_t* key, HitSeverity& severity) const
    {
        static const wchar_t* const kLabels[] = {L"Duration", L"Strength"};
        AddNumbers(key, &severity.m_Duration, kLabels, 2);
    }
};

}  // namespace

// The curves' fields are walked as arrays of floats on the debug menu.
static_assert(sizeof(DamageCurve) == 6 * sizeof(float), "a damage curve is six packed floats");
static_assert(sizeof(HitSeverity) == 2 * sizeof(float), "a hit severity is two packed floats");

Tweaks* Tweaks::GetInstance()
{
    // Never deleted: consumers keep pointers into it (the damage curves)
    // until the process ends. The local static is made once even when two
    // threads ask first at the same time.
    static Tweaks* const instance = new Tweaks(InternalDeviceTier());
    return instance;
}

Tweaks::Tweaks(int deviceTier)
{
#define ZARN_TWEAK_FLOAT(member, key, value) member = value;
#define ZARN_TWEAK_INT(member, key, value) member = value;
#define ZARN_TWEAK_BOOL(member, key, value) member = value;
#define ZARN_TWEAK_STRING(member, key, value) member = L"" value;
#define ZARN_TWEAK_CURVE(member, key, ...) member = DamageCurve{__VA_ARGS__};
#define ZARN_TWEAK_CONTACT(member, key, ...) member = ContactFactors{{__VA_ARGS__}};
#define ZARN_TWEAK_SEVERITY(member, key, ...) member = HitSeverity{__VA_ARGS__};
#include "zarn/debug/TweaksTable.inl"
    // The weakest devices draw the track nearer.
    m_TrackTrackCullingDistance = deviceTier == 0 ? kWeakDeviceTrackCullingDistance : kTrackCullingDistance;
}

void Tweaks::AddToDebugMenu()
{
    ForEachRow(DebugMenuRows());
}

}  // namespace debug
}  // namespace zarn
