#pragma once
// What the debug editors share: a list of the item paths an editor added,
// so that it takes away exactly those again (even when the object changed
// shape meanwhile, a gearbox or a curve with fewer entries), and the
// conversion of a menu value to a whole number.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/ComponentPtr.h"

namespace zarn {
namespace debug {

class EditorItems {
public:
    typedef boost::function<float()> Getter;
    typedef boost::function<void(float)> Setter;

    // A number item read through getter and written through setter.
    void AddNumber(const qx::String& path, const Getter& getter, const Setter& setter, float min, float max);
    // An item that runs function when chosen.
    void AddFunction(const qx::String& path, const boost::function<void()>& function);
    // Removes every item added since the last RemoveAll.
    void RemoveAll();

    const orvostl::vector<qx::String>& GetPaths() const { return m_Paths; }

private:
    orvostl::vector<qx::String> m_Paths;
};

// A component as an item holds it: a component handle owns nothing, so the
// item also holds the component's actor, which owns it. Items therefore
// never reach a component that is gone, whoever outlives whom.
template <class T>
class HeldComponent {
public:
    explicit HeldComponent(const qx::componentsold::component_ptr<T>& component)
        : m_Actor(component.GetActorReference().lock()), m_Component(component)
    {
    }
    T* operator->() const { return m_Component.get(); }
    explicit operator bool() const { return m_Component.get() != nullptr; }

    // A number item over a getter and a setter of the component.
    template <class U>
    EditorItems::Getter Getter(U (T::*getter)() const) const
    {
        const HeldComponent held = *this;
        return [held, getter] { return static_cast<float>((held.m_Component.get()->*getter)()); };
    }
    template <class V>
    EditorItems::Setter Setter(void (T::*setter)(V)) const
    {
        const HeldComponent held = *this;
        return [held, setter](float value) { (held.m_Component.get()->*setter)(value); };
    }

private:
    boost::shared_ptr<qx::componentsold::Actor> m_Actor;
    qx::componentsold::component_ptr<T> m_Component;
};

// The menu's value truncated toward zero; false for a value that is not a
// number or lies outside the range of int, with a log line naming what.
bool TruncateMenuValue(float value, int& whole, const char* what);

}  // namespace debug
}  // namespace zarn
