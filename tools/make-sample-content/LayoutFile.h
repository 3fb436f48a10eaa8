#pragma once
// Records of a layout database, written through the database's own typed
// setters: bags holding texts, numbers and lists of references, as the
// engine's layout reader takes them. The first failure sticks, and Save
// then gives nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "qx/QXString.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

#include "DatabaseBytes.h"

namespace samplecontent {

namespace sb = qx::serialization;

class LayoutFile {
public:
    sb::Object Record()
    {
        const sb::Object record = m_Db.CreateObject();
        m_Ok = m_Ok && !record.IsNull();
        return record;
    }
    LayoutFile& Text(const sb::Object& record, const wchar_t* key, const wchar_t* value)
    {
        m_Ok = m_Ok && !record.IsNull() && record.Set(key, qx::String(value));
        return *this;
    }
    LayoutFile& Int(const sb::Object& record, const wchar_t* key, int32_t value)
    {
        m_Ok = m_Ok && !record.IsNull() && record.Set(key, value);
        return *this;
    }
    LayoutFile& Float(const sb::Object& record, const wchar_t* key, float value)
    {
        m_Ok = m_Ok && !record.IsNull() && record.Set(key, value);
        return *this;
    }
    // An array of references to the records, stored under the key.
    LayoutFile& List(const sb::Object& record, const wchar_t* key, const std::vector<sb::Object>& records)
    {
        const sb::Array elements = m_Ok ? MakeReferenceArray(m_Db, records) : sb::Array();
        m_Ok = m_Ok && !elements.IsNull() && !record.IsNull() && record.Set(key, elements);
        return *this;
    }
    // A vertex at (x, y) from the anchor (anchorX, anchorY) of the area.
    sb::Object Vertex(float x, float y, float anchorX, float anchorY)
    {
        const sb::Object vertex = Record();
        Float(vertex, L"x", x).Float(vertex, L"y", y).Float(vertex, L"anchorx", anchorX).Float(vertex, L"anchory", anchorY);
        return vertex;
    }
    sb::Object Root() { return m_Db.GetRoot(); }

    std::string Save()
    {
        return m_Ok ? SaveDatabase(m_Db) : std::string();
    }

private:
    sb::Database m_Db;
    bool m_Ok = true;
};

}  // namespace samplecontent
