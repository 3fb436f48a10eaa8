#pragma once
// Posted upward by a debug-menu row when it is tapped: the row's widget
// name (the entry's full path) and its action (empty for a branch).

#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/QXString.h"

namespace qx::debug {

class IAction;

inline constexpr wchar_t _DebugMenuItemClickEventName[] = L"DebugMenuItemClick";

class DebugMenuItemClickEvent : public BaseEvent<kDebugMenuItemClickEventId, &_DebugMenuItemClickEventName> {
public:
    DebugMenuItemClickEvent(const String& name, const boost::shared_ptr<IAction>& action)
        : m_Name(name), m_Action(action) {}

    const String& GetName() const { return m_Name; }
    const boost::shared_ptr<IAction>& GetAction() const { return m_Action; }

private:
    String m_Name;
    boost::shared_ptr<IAction> m_Action;
};

}  // namespace qx::debug
