#pragma once
// The interface events between the screens and the 3D menu scene behind
// them, ids 1093 to 1110 (1103 and 1105 are free). They are posted only
// through LayoutLayerFactory::PostEvent, which hands them to the factory's
// listeners in registration order until one consumes them; no event of
// these is ever sent straight to a layer. A poster builds the event on its
// stack: a listener that needs it later copies the fields it wants.
//
// Each class is a template over the id and its name constant, whose text is
// the constant's own identifier (ToString returns it). None can be cloned
// (Clone gives the engine's empty pointer): they never cross threads.

#include <cstdint>

#include "qx/BaseEvent.h"
#include "qx/Color.h"
#include "qx/QXString.h"
#include "zarn/ui/EventIds.h"

namespace zarn {
namespace ui {

// A notice without data of its own. The value is 0 unless a poster gives
// one; the menu scene reads none.
template <int N, auto Name>
class UIEvent : public qx::BaseEvent<N, Name> {
public:
    explicit UIEvent(int32_t value = 0) : m_Value(value) {}

    int32_t GetValue() const { return m_Value; }

private:
    int32_t m_Value;
};

// A screen starts its transition from one screen id to another.
template <int N, auto Name>
class TransitionEvent : public qx::BaseEvent<N, Name> {
public:
    TransitionEvent(int32_t fromScreen, int32_t toScreen) : m_FromScreen(fromScreen), m_ToScreen(toScreen) {}

    int32_t GetFromScreen() const { return m_FromScreen; }
    int32_t GetToScreen() const { return m_ToScreen; }

private:
    int32_t m_FromScreen;
    int32_t m_ToScreen;
};

// A screen's state after a state request (ScreenState.h), changed or not.
template <int N, auto Name>
class ScreenStateEvent : public qx::BaseEvent<N, Name> {
public:
    ScreenStateEvent(int32_t screen, int32_t state) : m_Screen(screen), m_State(state) {}

    int32_t GetScreen() const { return m_Screen; }
    int32_t GetState() const { return m_State; }

private:
    int32_t m_Screen;
    int32_t m_State;
};

// The career side shown changed: 1 police, 2 racer.
template <int N, auto Name>
class ChangedCareerEvent : public qx::BaseEvent<N, Name> {
public:
    ChangedCareerEvent(int32_t previousCareer, int32_t newCareer)
        : m_PreviousCareer(previousCareer), m_NewCareer(newCareer)
    {
    }

    int32_t GetPreviousCareer() const { return m_PreviousCareer; }
    int32_t GetNewCareer() const { return m_NewCareer; }

private:
    int32_t m_PreviousCareer;
    int32_t m_NewCareer;
};

// The car shown changed to the car of this content id; towardsPrevious
// when the choice stepped back in the list, false when it stepped on.
template <int N, auto Name>
class CarChangedEvent : public qx::BaseEvent<N, Name> {
public:
    CarChangedEvent(const qx::String& carName, bool towardsPrevious)
        : m_CarName(carName), m_TowardsPrevious(towardsPrevious)
    {
    }

    const qx::String& GetCarName() const { return m_CarName; }
    bool IsTowardsPrevious() const { return m_TowardsPrevious; }

private:
    qx::String m_CarName;
    bool m_TowardsPrevious;
};

// The new colour of the player's racer car.
template <int N, auto Name>
class ColorEvent : public qx::BaseEvent<N, Name> {
public:
    explicit ColorEvent(qx::Color colour) : m_Colour(colour) {}

    qx::Color GetColor() const { return m_Colour; }

private:
    qx::Color m_Colour;
};

inline constexpr wchar_t _TransitionToMainMenuEvent[] = L"_TransitionToMainMenuEvent";
inline constexpr wchar_t _TransitionToCareerEvent[] = L"_TransitionToCareerEvent";
inline constexpr wchar_t _ScreenTransitionEvent[] = L"_ScreenTransitionEvent";
inline constexpr wchar_t _ScreenStateEvent[] = L"_ScreenStateEvent";
inline constexpr wchar_t _ChangedCareerItemEvent[] = L"_ChangedCareerItemEvent";
inline constexpr wchar_t _TransitionToFreelookEventName[] = L"_TransitionToFreelookEventName";
inline constexpr wchar_t _TransitionFromFreelookEventName[] = L"_TransitionFromFreelookEventName";
inline constexpr wchar_t _TransitionToCarSelectEventName[] = L"_TransitionToCarSelectEventName";
inline constexpr wchar_t _TransitionFromCarSelectEventName[] = L"_TransitionFromCarSelectEventName";
inline constexpr wchar_t _DialogOpenedEvent[] = L"_DialogOpenedEvent";
inline constexpr wchar_t _DialogClosedEvent[] = L"_DialogClosedEvent";
inline constexpr wchar_t _PlayerCopCarChanged[] = L"_PlayerCopCarChanged";
inline constexpr wchar_t _PlayerRacerCarChanged[] = L"_PlayerRacerCarChanged";
inline constexpr wchar_t _PlayerCopCarLoaded[] = L"_PlayerCopCarLoaded";
inline constexpr wchar_t _PlayerRacerCarLoaded[] = L"_PlayerRacerCarLoaded";
inline constexpr wchar_t _RacerCarColourChanged[] = L"_RacerCarColourChanged";

using TransitionToMainMenuEvent = UIEvent<kTransitionToMainMenuEventId, &_TransitionToMainMenuEvent>;
using TransitionToCareerEvent = UIEvent<kTransitionToCareerEventId, &_TransitionToCareerEvent>;
using ScreenTransitionEvent = TransitionEvent<kScreenTransitionEventId, &_ScreenTransitionEvent>;
using ScreenStateChangedEvent = ScreenStateEvent<kScreenStateEventId, &_ScreenStateEvent>;
using ChangedCareerItemEvent = ChangedCareerEvent<kChangedCareerItemEventId, &_ChangedCareerItemEvent>;
using TransitionToFreelookEvent = UIEvent<kTransitionToFreelookEventId, &_TransitionToFreelookEventName>;
using TransitionFromFreelookEvent = UIEvent<kTransitionFromFreelookEventId, &_TransitionFromFreelookEventName>;
using TransitionToCarSelectEvent = UIEvent<kTransitionToCarSelectEventId, &_TransitionToCarSelectEventName>;
using TransitionFromCarSelectEvent = UIEvent<kTransitionFromCarSelectEventId, &_TransitionFromCarSelectEventName>;
using DialogOpenedEvent = UIEvent<kDialogOpenedEventId, &_DialogOpenedEvent>;
using DialogClosedEvent = UIEvent<kDialogClosedEventId, &_DialogClosedEvent>;
using PlayerCopCarChangedEvent = CarChangedEvent<kPlayerCopCarChangedEventId, &_PlayerCopCarChanged>;
using PlayerRacerCarChangedEvent = CarChangedEvent<kPlayerRacerCarChangedEventId, &_PlayerRacerCarChanged>;
using PlayerCopCarLoadedEvent = UIEvent<kPlayerCopCarLoadedEventId, &_PlayerCopCarLoaded>;
using PlayerRacerCarLoadedEvent = UIEvent<kPlayerRacerCarLoadedEventId, &_PlayerRacerCarLoaded>;
using RacerCarColourChangedEvent = ColorEvent<kRacerCarColourChangedEventId, &_RacerCarColourChanged>;

}  // namespace ui
}  // namespace zarn
