#pragma once
// Ties a native view class to one of the engine's view interfaces. The
// bridge owns the native view (native views keep only raw pointers to
// engine objects) and keeps the current orientation alive for it.
//
// A native view class must derive from qx::NativeView and offer
//     float GetBoundsWidth() const;   float GetBoundsHeight() const;
// (its size in points before the engine's orientation). It may offer
//     float GetContentScaleFactor() const;
//     qx::IEventListener* GetListener() const;
//     bool SetQXOrientation(const qx::Orientation*);
// Views that lack one of these get the plain answer: scale 1, no listener,
// an orientation that is kept but not taken (false). Which of them a class
// offers is found at compile time, so a view cannot claim a message it
// does not answer.

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "platform/linux/qx/NativeView.h"
#include "qx/IView.h"
#include "qx/log/LogBuffer.h"

namespace qx {

class IEventListener;
class Orientation;

namespace detail {

template <class T, class = void>
struct HasContentScaleFactor : std::false_type {};
template <class T>
struct HasContentScaleFactor<T, std::void_t<decltype(float(std::declval<const T&>().GetContentScaleFactor()))>>
    : std::true_type {};

template <class T, class = void>
struct HasListener : std::false_type {};
template <class T>
struct HasListener<T, std::void_t<decltype(static_cast<IEventListener*>(std::declval<const T&>().GetListener()))>>
    : std::true_type {};

template <class T, class = void>
struct HasSetQXOrientation : std::false_type {};
template <class T>
struct HasSetQXOrientation<
    T, std::void_t<decltype(bool(std::declval<T&>().SetQXOrientation(std::declval<const Orientation*>())))>>
    : std::true_type {};

// Toward zero, as the platform's float sizes and scales become the engine's
// ints; a value that is not a number or does not fit is refused as 0.
inline int TruncateToInt(float value, const char* what)
{
    if (!std::isfinite(value) || value <= static_cast<float>(std::numeric_limits<int>::min()) ||
        value >= static_cast<float>(std::numeric_limits<int>::max())) {
        QX_LOG(qx::log::warn) << "ViewUIViewBridge: " << what << " " << value << " is not usable, taken as 0\n";
        return 0;
    }
    return static_cast<int>(value);
}

}  // namespace detail

template <class NativeViewT, class InterfaceT>
class ViewUIViewBridge : public InterfaceT {
    static_assert(std::is_base_of<NativeView, NativeViewT>::value,
                  "hosts read the view handle's pointer as a NativeView");
    static_assert(std::is_base_of<IView, InterfaceT>::value, "the bridge implements a view interface");

public:
    // Takes the only reference to the native view.
    explicit ViewUIViewBridge(std::unique_ptr<NativeViewT> view) : m_View(std::move(view)) {}

    // The view goes first: it may still look at the orientation it was
    // given while it is torn down.
    ~ViewUIViewBridge() override
    {
        m_View.reset();
        m_Orientation.reset();
    }

    ViewUIViewBridge(const ViewUIViewBridge&) = delete;
    ViewUIViewBridge& operator=(const ViewUIViewBridge&) = delete;

    ViewHandle GetViewHandle() override
    {
        ViewHandle handle;
        // Through the NativeView base: with several bases the addresses differ.
        handle.view = static_cast<NativeView*>(m_View.get());
        handle.flags = m_Flags;
        return handle;
    }

    int GetUntransformedWidth() override
    {
        return m_View ? detail::TruncateToInt(m_View->GetBoundsWidth(), "view width") : 0;
    }
    int GetUntransformedHeight() override
    {
        return m_View ? detail::TruncateToInt(m_View->GetBoundsHeight(), "view height") : 0;
    }

    int GetContentScale() override
    {
        if constexpr (detail::HasContentScaleFactor<NativeViewT>::value) {
            if (m_View)
                return detail::TruncateToInt(m_View->GetContentScaleFactor(), "content scale");
        }
        return 1;
    }

    void ClearInput() override {}

    const boost::shared_ptr<Orientation>& GetOrientation() override { return m_Orientation; }

    bool SetOrientation(const boost::shared_ptr<Orientation>& orientation) override
    {
        bool taken = false;
        if constexpr (detail::HasSetQXOrientation<NativeViewT>::value) {
            if (m_View)
                taken = static_cast<bool>(m_View->SetQXOrientation(orientation.get()));
        }
        m_Orientation = orientation;
        return taken;
    }

    IEventListener* GetListener() override
    {
        if constexpr (detail::HasListener<NativeViewT>::value) {
            if (m_View)
                return m_View->GetListener();
        }
        return nullptr;
    }

    NativeViewT* GetNativeView() const { return m_View.get(); }

    // Bit 0: show the status bar while on top; bit 1: animate push and pop.
    void SetHandleFlags(int flags) { m_Flags = flags; }

private:
    std::unique_ptr<NativeViewT> m_View;
    boost::shared_ptr<Orientation> m_Orientation;
    int m_Flags = 0;
};

}  // namespace qx
