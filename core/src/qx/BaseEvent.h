#pragma once
// An event with a compile-time id and a name text:
//     qx::BaseEvent<7, &qx::_LayerExposeEventName>
// The name is the address of a namespace-level wide-character array. Only
// that spelling (with "&") is accepted, so one event never ends up as two
// distinct types that a dynamic_cast would tell apart.

#include <cstddef>
#include <type_traits>

#include "qx/Event.h"

namespace qx {

namespace detail {
template <class T>
struct IsWideNameArrayPointer : std::false_type {};
template <std::size_t Length>
struct IsWideNameArrayPointer<const wchar_t (*)[Length]> : std::true_type {};
}  // namespace detail

template <int N, auto Name>
class BaseEvent : public Event {
    static_assert(detail::IsWideNameArrayPointer<decltype(Name)>::value,
                  "the name of an event is the address of a constant wide-character array");

public:
    static constexpr int32_t kEventId = N;

    BaseEvent() : Event(N) {}

    String ToString() const override { return String(*Name); }

    static String GetName() { return String(*Name); }
};

}  // namespace qx
