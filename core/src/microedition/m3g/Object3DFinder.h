#pragma once
// One search of an object graph by user id or, when the id is -1, by name.

#include <cstdint>

#include "qx/QXString.h"

namespace m3g {

class Object3D;

class Object3DFinder {
public:
    static constexpr int32_t kMatchName = -1;

    explicit Object3DFinder(int32_t userID) : m_UserID(userID), m_Result(nullptr) {}
    explicit Object3DFinder(const qx::String& name) : m_UserID(kMatchName), m_Name(name), m_Result(nullptr) {}

    int32_t m_UserID;
    qx::String m_Name;
    Object3D* m_Result;
};

}  // namespace m3g
