#pragma once
// An on/off switch over a bool variable that the action does not own; the
// variable must outlive every holder of the action.

#include "qx/debug/IAction.h"

namespace qx {
namespace debug {

class BooleanValueAction : public IAction {
public:
    explicit BooleanValueAction(bool* value) : m_Value(value) {}

    String GetAnnotation() override;
    void Deserialize(const serialization::Object& object, const String& key) override;
    void Serialize(serialization::Object& object, const String& key) override;
    // Flips the variable.
    void OnAction() override;

    bool* m_Value;

    static const String trueAnnotation;   // "✔"
    static const String falseAnnotation;  // "✘"
};

}  // namespace debug
}  // namespace qx
