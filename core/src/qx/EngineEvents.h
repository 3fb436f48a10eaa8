#pragma once
// The engine's event ids (1 to 23; 5, 6 and 12 are unassigned), the name
// texts of the engine events defined here, and the names of the plain
// notices. Name arrays are inline so that every translation unit sees one
// address, which is what makes BaseEvent<7, &_LayerExposeEventName> one type
// across the program.

#include <cstdint>

#include "qx/BaseEvent.h"

namespace qx {

constexpr int32_t kPointerPressEventId = 1;
constexpr int32_t kPointerMoveEventId = 2;
constexpr int32_t kPointerReleaseEventId = 3;
constexpr int32_t kPointerCancelEventId = 4;
constexpr int32_t kLayerExposeEventId = 7;
constexpr int32_t kLayerUnexposeEventId = 8;
constexpr int32_t kLayerInsertEventId = 9;
constexpr int32_t kLayerRemoveEventId = 10;
constexpr int32_t kLayerResizeEventId = 11;
constexpr int32_t kClickEventId = 13;
constexpr int32_t kValueChangeEventId = 14;
constexpr int32_t kTextInputEventId = 15;
constexpr int32_t kTextDismissEventId = 16;
constexpr int32_t kNodeAddEventId = 17;
constexpr int32_t kNodeRemoveEventId = 18;
constexpr int32_t kDebugMenuItemClickEventId = 19;
constexpr int32_t kAppActivateEventId = 20;
constexpr int32_t kAppDeactivateEventId = 21;
constexpr int32_t kAppSuspendEventId = 22;
constexpr int32_t kAppResumeEventId = 23;

// Game events number from here upward.
constexpr int32_t kFirstGameEventId = 1001;

// For events without a name of their own.
inline constexpr wchar_t _BaseEventName[] = L"";

inline constexpr wchar_t _PointerPressEventName[] = L"PointerPressEvent";
inline constexpr wchar_t _PointerMoveEventName[] = L"PointerMoveEvent";
inline constexpr wchar_t _PointerReleaseEventName[] = L"PointerReleaseEvent";
inline constexpr wchar_t _PointerCancelEventName[] = L"PointerCancelEvent";
inline constexpr wchar_t _LayerExposeEventName[] = L"LayerExposeEvent";
inline constexpr wchar_t _LayerUnexposeEventName[] = L"LayerUnexposeEvent";
inline constexpr wchar_t _LayerInsertEventName[] = L"LayerInsertEvent";
inline constexpr wchar_t _LayerRemoveEventName[] = L"LayerRemoveEvent";
inline constexpr wchar_t _LayerResizeEventName[] = L"LayerResizeEvent";
inline constexpr wchar_t _AppActivateEventName[] = L"AppActivateEvent";
inline constexpr wchar_t _AppDeactivateEventName[] = L"AppDeactivateEvent";
inline constexpr wchar_t _AppSuspendEventName[] = L"AppSuspendEvent";
inline constexpr wchar_t _AppResumeEventName[] = L"AppResumeEvent";

// The layer stack's notices to its layers.
using LayerExposeEvent = BaseEvent<kLayerExposeEventId, &_LayerExposeEventName>;
using LayerUnexposeEvent = BaseEvent<kLayerUnexposeEventId, &_LayerUnexposeEventName>;
using LayerInsertEvent = BaseEvent<kLayerInsertEventId, &_LayerInsertEventName>;
using LayerRemoveEvent = BaseEvent<kLayerRemoveEventId, &_LayerRemoveEventName>;

// The application frame's life-cycle notices.
using AppActivateEvent = BaseEvent<kAppActivateEventId, &_AppActivateEventName>;
using AppDeactivateEvent = BaseEvent<kAppDeactivateEventId, &_AppDeactivateEventName>;
using AppSuspendEvent = BaseEvent<kAppSuspendEventId, &_AppSuspendEventName>;
using AppResumeEvent = BaseEvent<kAppResumeEventId, &_AppResumeEventName>;

}  // namespace qx
