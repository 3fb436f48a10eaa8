#pragma once
// A type registered with the older format's registry: records written for
// it name it by registry id and carry the version they were written with.

#include <cstdint>

#include "qx/QXString.h"

namespace qx {
namespace serialization_old {

class SerializableType {
public:
    virtual ~SerializableType() {}
    virtual uint32_t GetVersion() const = 0;
    virtual const String& GetName() const = 0;
};

}  // namespace serialization_old
}  // namespace qx
