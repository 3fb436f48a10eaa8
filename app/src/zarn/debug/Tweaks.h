#pragma once
// The game's one table of tuning constants: driver-action scoring, car
// handling scales, cameras, AI difficulty and rubber banding, power-up
// timings, damage curves, HUD, minimap and menu timings, race-mode rules and
// the bounty paid for wins. Consumers read the public members straight from
// the single instance whenever they need a value, so an edit made on the
// debug menu takes effect at their next read (consumers that copy a value
// when they are built keep their copy).
//
// Every value has a key of group, optional sub-groups and name joined by
// "/" ("Driver Actions/Combo Timeout"); the key is the value's name in the
// rest of the game and its path on the debug menu. TweaksTable.inl lists
// every row with its default and says how members are named after keys.
//
// Thread and owner: made by the first GetInstance call (the user options'
// constructor, on the start-up worker thread, while the game thread only
// shows the splash) and never destroyed. Afterwards the values are read
// without locks from the start-up thread, the game thread and the loader
// tasks; only the debug menu, on the game thread, writes them.

#include "qx/QXString.h"

namespace zarn {
namespace debug {

// The damage a collision of a given strength does, as three points of a
// curve. Health components keep a pointer to the curve inside the table, so
// the table never moves.
struct DamageCurve {
    float m_MinStrength;
    float m_MinDamage;
    float m_MidStrength;
    float m_MidDamage;
    float m_MaxStrength;
    float m_MaxDamage;
};

// Three (own body, other body) pairs of contact factors that the contact
// callback writes into a contact of a car in overdrive.
struct ContactFactors {
    float m_Values[6];
};

// The effect of a gadget hit on a car: how long it lasts (seconds) and how
// hard it spins the car.
struct HitSeverity {
    float m_Duration;
    float m_Strength;
};

class Tweaks {
public:
    // The one table, built with its defaults on the first call for the
    // device's performance tier (safe from any thread). Never null.
    static Tweaks* GetInstance();

    // A table with every default; deviceTier (0 weakest to 3) picks the
    // track culling distance. The game uses GetInstance; tests build their
    // own.
    explicit Tweaks(int deviceTier);

    Tweaks(const Tweaks&) = delete;
    Tweaks& operator=(const Tweaks&) = delete;

    // Puts every value on the debug menu at its key (a curve, a contact
    // record or a hit severity as one number item per value below the key;
    // a car id as a command that logs it). Game thread.
    void AddToDebugMenu();

    // Calls visit(key, member) for every row in table order; key is a wide
    // literal, member a reference to the float, int, bool, qx::String,
    // DamageCurve, ContactFactors or HitSeverity member.
    template <class Visitor>
    void ForEachRow(Visitor&& visit);

    // Track culling distances by device performance tier, in metres.
    static constexpr float kWeakDeviceTrackCullingDistance = 350.0f;
    static constexpr float kTrackCullingDistance = 500.0f;

#define ZARN_TWEAK_FLOAT(member, key, value) float member;
#define ZARN_TWEAK_INT(member, key, value) int member;
#define ZARN_TWEAK_BOOL(member, key, value) bool member;
#define ZARN_TWEAK_STRING(member, key, value) qx::String member;
#define ZARN_TWEAK_CURVE(member, key, ...) DamageCurve member;
#define ZARN_TWEAK_CONTACT(member, key, ...) ContactFactors member;
#define ZARN_TWEAK_SEVERITY(member, key, ...) HitSeverity member;
#include "zarn/debug/TweaksTable.inl"
};

template <class Visitor>
void Tweaks::ForEachRow(Visitor&& visit)
{
#define ZARN_TWEAK_ROW(member, key) visit(L"" key, member);
#define ZARN_TWEAK_FLOAT(member, key, value) ZARN_TWEAK_ROW(member, key)
#define ZARN_TWEAK_INT(member, key, value) ZARN_TWEAK_ROW(member, key)
#define ZARN_TWEAK_BOOL(member, key, value) ZARN_TWEAK_ROW(member, key)
#define ZARN_TWEAK_STRING(member, key, value) ZARN_TWEAK_ROW(member, key)
#define ZARN_TWEAK_CURVE(member, key, ...) ZARN_TWEAK_ROW(member, key)
#define ZARN_TWEAK_CONTACT(member, key, ...) ZARN_TWEAK_ROW(member, key)
#define ZARN_TWEAK_SEVERITY(member, key, ...) ZARN_TWEAK_ROW(member, key)
#include "zarn/debug/TweaksTable.inl"
#undef ZARN_TWEAK_ROW
}

}  // namespace debug
}  // namespace zarn
