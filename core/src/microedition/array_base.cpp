#include "microedition/array_base.h"

#include "qx/Alloc.h"

namespace midp {

array_base::array_base(const array_base& other) : Object(other), m_Length(0), m_Data(nullptr)
{
    Adopt(other.m_Data, other.m_Length);
}

array_base& array_base::operator=(const array_base& other)
{
    if (this == &other || m_Data == other.m_Data) {
        m_Length = other.m_Length;
        return *this;
    }
    // Hold the source's block before dropping ours: dropping ours can never
    // touch the source's then.
    array_data* data = other.m_Data;
    int32_t length = other.m_Length;
    intrusive_ptr_add_ref(data);
    Discard();
    m_Data = data;
    m_Length = data ? length : 0;
    return *this;
}

array_base::~array_base()
{
    // The typed destructor has discarded already; this only catches a block
    // adopted by an array_base that was never a typed array.
    void* storage = array_base::Discard();
    if (storage) {
        qx::Dealloc(storage);
    }
}

void array_base::Adopt(array_data* data, int32_t length)
{
    intrusive_ptr_add_ref(data);
    m_Data = data;
    m_Length = data ? length : 0;
}

void* array_base::Discard()
{
    array_data* data = m_Data;
    m_Data = nullptr;
    m_Length = 0;
    if (!data || !data->_decRef()) {
        return nullptr;
    }
    void* storage = data->m_OwnsStorage ? data->m_Storage : nullptr;
    delete data;
    return storage;
}

}  // namespace midp
