#pragma once
// Ordered destruction of singletons. Every item links itself at the front of
// one engine-wide list when it is made; qx::System::Shutdown runs the items
// from the front, so the newest registration goes first.
//
// Singletons may be made for the first time on worker threads (loader
// tasks) while the game thread registers others, so the list has a lock.

#include <cstdio>

#include <boost/shared_ptr.hpp>

namespace qx {

class SystemShutdownItem {
public:
    SystemShutdownItem();
    virtual ~SystemShutdownItem();
    virtual void Shutdown() = 0;

    SystemShutdownItem(const SystemShutdownItem&) = delete;
    SystemShutdownItem& operator=(const SystemShutdownItem&) = delete;

    bool IsLinked() const { return m_Linked; }

private:
    friend class SystemShutdownList;
    SystemShutdownItem* m_Next;
    SystemShutdownItem* m_Prev;
    bool m_Linked;
};

// The list head. All operations take the list's lock.
class SystemShutdownList {
public:
    SystemShutdownList() = default;
    void PushFront(SystemShutdownItem* item);
    void Remove(SystemShutdownItem* item);
    // Takes the first item off the list, or null when empty.
    SystemShutdownItem* PopFront();
    bool IsEmpty() const;
    int GetCount() const;

private:
    SystemShutdownItem* m_Front = nullptr;
};

// Owns one object and deletes it at shutdown. A name, when given, is written
// to standard error as "Shutdown <name>" before the object goes.
template <class T>
class SystemShutdownPointer : public SystemShutdownItem {
public:
    explicit SystemShutdownPointer(T* object, const char* name = nullptr) : m_Object(object), m_Name(name) {}
    ~SystemShutdownPointer() override { delete m_Object; }

    void Shutdown() override
    {
        if (m_Name && *m_Name)
            std::fprintf(stderr, "Shutdown %s\n", m_Name);
        // Forgotten before it goes, so an accessor reached from the object's
        // own destructor sees no object rather than a dying one.
        T* object = m_Object;
        m_Object = nullptr;
        delete object;
    }
    T* Get() const { return m_Object; }

private:
    T* m_Object;
    const char* m_Name;
};

template <class T>
class SystemShutdownSharedPointer : public SystemShutdownItem {
public:
    explicit SystemShutdownSharedPointer(boost::shared_ptr<T> object, const char* name = nullptr)
        : m_Object(std::move(object)), m_Name(name)
    {
    }
    void Shutdown() override
    {
        if (m_Name && *m_Name)
            std::fprintf(stderr, "Shutdown %s\n", m_Name);
        m_Object.reset();
    }
    const boost::shared_ptr<T>& Get() const { return m_Object; }

private:
    boost::shared_ptr<T> m_Object;
    const char* m_Name;
};

}  // namespace qx
