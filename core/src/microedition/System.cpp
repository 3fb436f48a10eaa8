/*
 * Both Arraycopy overloads pass their arguments to one template loop, which assigns the elements
 * one by one in ascending order.
 */
#include "microedition/System.h"

namespace midp {

namespace {

// Indices count elements, not bytes: sourceIndex 2, destinationIndex 5 and count 3 copy
// source[2..4] to destination[5..7].
template <class T>
void CopyElements(const T* source, int32_t sourceIndex, T* destination, int32_t destinationIndex,
                  int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        destination[destinationIndex + i] = source[sourceIndex + i];
    }
}

}  // namespace

void System::Arraycopy(const uint16_t* source, int32_t sourceIndex, uint16_t* destination,
                       int32_t destinationIndex, int32_t count)
{
    CopyElements(source, sourceIndex, destination, destinationIndex, count);
}

void System::Arraycopy(const float* source, int32_t sourceIndex, float* destination,
                       int32_t destinationIndex, int32_t count)
{
    CopyElements(source, sourceIndex, destination, destinationIndex, count);
}

}  // namespace midp
