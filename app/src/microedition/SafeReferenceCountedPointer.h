#pragma once
// The holder of every web toolkit object (strings, buffers, requests,
// documents): one counted reference, possibly none. Taking an object adds
// a reference, letting go drops one, and the last one deletes the object
// through its virtual destructor. New objects start with no reference, so
// the first holder's reference keeps them alive.

#include "microedition/ReferenceCountedPointer.h"

namespace midp {

template <class T>
using SafeReferenceCountedPointer = ReferenceCountedPointer<T>;

}  // namespace midp
