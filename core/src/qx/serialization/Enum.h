#pragma once
// Handle of an enum definition: its value names by ordinal.

namespace qx {
namespace serialization {

class Array;
class Database;

class Enum {
public:
    Enum() : m_Database(nullptr), m_EnumIndex(-1) {}
    Enum(Database* database, int enumIndex) : m_Database(database), m_EnumIndex(enumIndex) {}

    bool IsValid() const;
    Database* GetDatabase() const { return m_Database; }
    int GetIndex() const { return m_EnumIndex; }
    // The StringRef array naming the values (element i names ordinal i); a
    // null array when the definition names none.
    Array GetValues() const;

private:
    Database* m_Database;
    int m_EnumIndex;
};

}  // namespace serialization
}  // namespace qx
