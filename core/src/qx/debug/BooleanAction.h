#pragma once
// An on/off switch over a getter and a setter. Empty functions fail when the
// item is used (boost::bad_function_call), not when it is made.

#include <boost/function.hpp>

#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

class BooleanAction : public IAction {
public:
    BooleanAction(const boost::function<bool()>& getter, const boost::function<void(bool)>& setter)
        : m_Getter(getter), m_Setter(setter)
    {
    }

    String GetAnnotation() override;
    void Deserialize(const serialization::Object& object, const String& key) override;
    void Serialize(serialization::Object& object, const String& key) override;
    // Sets the negation of the current value.
    void OnAction() override;

    boost::function<bool()> m_Getter;
    boost::function<void(bool)> m_Setter;

    static const String trueAnnotation;   // "✔"
    static const String falseAnnotation;  // "✘"
};

}  // namespace debug
}  // namespace qx
