#pragma once
// An object that fills itself from a record of the older format when the
// engine flushes its pending records.

namespace qx {
namespace serialization_old {

class Deserializer;

class IDeserializable {
public:
    virtual ~IDeserializable() {}
    virtual void Deserialize(const Deserializer& record) = 0;
};

}  // namespace serialization_old
}  // namespace qx
