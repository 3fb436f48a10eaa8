/*
 * Joins each name and value into one finished line as it is added, so that readers take whole
 * lines by position.
 */
#include "microedition/HTTPHeaderCollection.h"

#include <stdexcept>

#include "microedition/StringBuffer.h"

namespace midp {

void HTTPHeaderCollection::Add(const SafeReferenceCountedPointer<String>& name,
                               const SafeReferenceCountedPointer<String>& value)
{
    StringBuffer line;
    line.Append(name);
    line.Append(": ");
    line.Append(value);
    m_Lines.push_back(line.ToString());
}

const SafeReferenceCountedPointer<String>& HTTPHeaderCollection::get(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge position.
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("HTTPHeaderCollection::get: index outside the lines");
    return m_Lines[static_cast<std::size_t>(index)];
}

}  // namespace midp
