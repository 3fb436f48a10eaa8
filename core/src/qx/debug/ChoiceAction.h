#pragma once
// A choice over a variable of an enumeration or integer type T that the
// action does not own. m_Names pairs each value with its first name, in
// ascending order of value; a value may be offered under several names.

#include <algorithm>
#include <utility>

#include <boost/bind/bind.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/debug/ChoiceActionBase.h"

namespace qx {
namespace debug {

template <class T>
class ChoiceAction : public ChoiceActionBase {
public:
    typedef std::pair<T, String> NamedValue;

    // value must not be null: the annotation reads through it.
    explicit ChoiceAction(T* value) : m_Value(value) {}

    // The name of the variable's current value, "?" when it has none.
    String GetAnnotation() override
    {
        typename orvostl::vector<NamedValue>::const_iterator it = InternalFind(*m_Value);
        if (it == m_Names.end() || *m_Value < it->first)
            return StringFromCString("?");
        return it->second;
    }
    // The value changes only when a choice's function runs.
    void OnAction() override {}
    void Deserialize(const serialization::Object& /*object*/, const String& /*key*/) override {}
    void Serialize(serialization::Object& /*object*/, const String& /*key*/) override {}

    // Offers value under name. A value that already has a name keeps it, but
    // the new name is offered as a choice all the same.
    void Add(const String& name, const T& value)
    {
        typename orvostl::vector<NamedValue>::iterator it = m_Names.begin() + (InternalFind(value) - m_Names.begin());
        if (it == m_Names.end() || value < it->first)
            m_Names.insert(it, NamedValue(value, name));
        Choice choice;
        choice.name = name;
        choice.function = boost::bind(&ChoiceAction::InterfaceSetter, this, value);
        m_Choices.push_back(choice);
    }

    void InterfaceSetter(const T& value) { *m_Value = value; }

    T* m_Value;
    orvostl::vector<NamedValue> m_Names;

private:
    // The first pair whose value is not below value (bisection).
    typename orvostl::vector<NamedValue>::const_iterator InternalFind(const T& value) const
    {
        return std::lower_bound(m_Names.begin(), m_Names.end(), value,
                                [](const NamedValue& pair, const T& v) { return pair.first < v; });
    }
};

// The handle that DebugMenu::AddChoice returns: the same action the tree
// holds, through which the caller adds the named values.
template <class T>
class ChoiceActionRef {
public:
    explicit ChoiceActionRef(const boost::shared_ptr<ChoiceAction<T>>& action) : m_Action(action) {}

    ChoiceAction<T>* operator->() const { return m_Action.get(); }
    ChoiceAction<T>& operator*() const { return *m_Action; }
    const boost::shared_ptr<ChoiceAction<T>>& Get() const { return m_Action; }

    // Adds a named value; returns the handle for chaining.
    const ChoiceActionRef& Add(const String& name, const T& value) const
    {
        m_Action->Add(name, value);
        return *this;
    }

private:
    boost::shared_ptr<ChoiceAction<T>> m_Action;
};

}  // namespace debug
}  // namespace qx
