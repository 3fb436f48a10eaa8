#pragma once
// A linear run of elements with a capacity, a limit, a position and a mark.
// Users keep position <= limit <= capacity themselves; the element accessors
// of the subclasses refuse what would fall outside the memory they own.

#include <cstdint>

#include "microedition/Object.h"

namespace nio {

class Buffer : public midp::Object {
public:
    explicit Buffer(int capacity);

    virtual bool IsReadOnly() const = 0;

    int Capacity() const { return m_Capacity; }
    int Limit() const { return m_Limit; }
    int Position() const { return m_Position; }
    int GetMark() const { return m_Mark; }

    void Limit(int limit) { m_Limit = limit; }
    void Position(int position) { m_Position = position; }
    // Back to the start for the next pass; the limit stays.
    void Rewind()
    {
        m_Position = 0;
        m_Mark = -1;
    }

    // Every index is accepted here; the accessors that touch memory check.
    void RequireValidIndex(int) const {}

protected:
    int m_Capacity;
    int m_Limit;
    int m_Position;
    int m_Mark;
};

}  // namespace nio
