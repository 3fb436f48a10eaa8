#pragma once
// Reading of the track's scene records, shared by the track components:
// sizes and distances that must be finite, and lists of references to
// other components of the scene.

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace track {

// The number at key (any numeric kind, converted), 0 when the key is
// absent or not numeric. A NaN or an infinity is read as 0 with a line on
// the channel naming the reader and the key: it would otherwise spread
// into every distance and position computed from it.
float ReadTrackFloat(const qx::serialization::Object& record, const wchar_t* key, qx::log::LogBuffer& channel,
                     const char* reader);

// An opaque colour from the record's "Red", "Green" and "Blue" (0 each
// when absent, and all 0 for a null record), as the environment's colours
// are written.
qx::Color ReadTrackColour(const qx::serialization::Object& channels);

// Appends, for each element of the array in order, the component of class
// T that its "path" names; an element that names nothing (or is no object)
// stays in the list as a null reference, so positions in the list keep
// matching the file.
template <class T>
void ReadTrackReferences(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Array& references,
                         orvostl::vector<qx::componentsold::component_ptr<T>>& out)
{
    const int count = references.Size();
    for (int i = 0; i < count; ++i)
        out.push_back(lookup.FindComponent<T>(references.Get<qx::serialization::Object>(i)));
}

}  // namespace track
}  // namespace zarn
