#pragma once
// An item of the debug menu: it describes its current value in a short
// annotation drawn beside the item's name, acts when the user chooses it,
// and can keep its value under a key of a serialized object.

#include "qx/QXString.h"

namespace qx {
namespace serialization {
class Object;
}

namespace debug {

class IAction {
public:
    virtual String GetAnnotation() = 0;
    virtual void OnAction() = 0;
    // Restores the value from object under key; by default nothing.
    virtual void Deserialize(const serialization::Object& object, const String& key);
    // Stores the value into object under key; by default nothing.
    virtual void Serialize(serialization::Object& object, const String& key);
    // True when the menu acts on the entry, false when it opens it as a branch.
    virtual bool Actionable();

    // Virtual so that an action released through the interface goes whole.
    virtual ~IAction() {}
};

}  // namespace debug
}  // namespace qx
