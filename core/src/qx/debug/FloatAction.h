#pragma once
// A number within a range. Choosing it does nothing: the menu gives it a
// slider over [m_Min, m_Max] that calls the setter with each new value.

#include <boost/function.hpp>

#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

class FloatAction : public IAction {
public:
    FloatAction(const boost::function<float()>& getter, const boost::function<void(float)>& setter, float min,
                float max)
        : m_Getter(getter), m_Setter(setter), m_Min(min), m_Max(max)
    {
    }

    // The value with two decimals ("%0.2f").
    String GetAnnotation() override;
    void Deserialize(const serialization::Object& object, const String& key) override;
    void Serialize(serialization::Object& object, const String& key) override;
    void OnAction() override;

    boost::function<float()> m_Getter;
    boost::function<void(float)> m_Setter;
    float m_Min;
    float m_Max;
};

}  // namespace debug
}  // namespace qx
