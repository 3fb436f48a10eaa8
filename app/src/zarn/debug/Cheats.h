#pragma once
// The debug menu's cheat switches that gameplay code asks about: damage
// immunity for the local player's car and for every other car, and gadgets
// that recharge at once ("Power Ups/Instant Recharge"). All are off until the
// debug menu turns them on.
//
// Thread and owner: one instance, made on first use and never destroyed;
// read and written on the game thread only.

namespace zarn {
namespace debug {

class Cheats {
public:
    // Never null.
    static Cheats* GetInstance();

    bool IsLocalCarDamageImmune() const { return m_LocalCarDamageImmune; }
    void SetLocalCarDamageImmune(bool immune) { m_LocalCarDamageImmune = immune; }
    bool IsOtherCarsDamageImmune() const { return m_OtherCarsDamageImmune; }
    void SetOtherCarsDamageImmune(bool immune) { m_OtherCarsDamageImmune = immune; }

    // The switch of a car's side.
    bool IsDamageImmune(bool localCar) const { return localCar ? m_LocalCarDamageImmune : m_OtherCarsDamageImmune; }

    bool IsPowerUpsInstantRecharge() const { return m_PowerUpsInstantRecharge; }
    void SetPowerUpsInstantRecharge(bool instant) { m_PowerUpsInstantRecharge = instant; }

private:
    bool m_PowerUpsInstantRecharge = false;
    bool m_LocalCarDamageImmune = false;
    bool m_OtherCarsDamageImmune = false;
};

}  // namespace debug
}  // namespace zarn
