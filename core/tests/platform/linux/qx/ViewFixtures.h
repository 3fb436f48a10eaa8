#pragma once
// What the tests of this folder's native views share: a window that keeps
// the views shown on it, and a listener that keeps a text field's events.

#include <string>
#include <vector>

#include "platform/linux/qx/HostWindow.h"
#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/TextInputEvent.h"

namespace viewfixtures {

// A host's window with nothing of its own to show; it notes when editing
// starts and stops its input method.
class TestWindow : public qx::HostWindow {
public:
    void MakeKeyAndVisible() override {}
    void ShowView(const qx::ViewHandle& view) override { InternalAttachView(view); }
    void HideView(const qx::ViewHandle& view) override { InternalDetachView(view); }
    void BeginTransition(double) override {}
    void CommitTransition() override {}
    void SetStatusBarStyle(int, bool) override {}
    void SetStatusBarHidden(bool) override {}

    std::vector<std::string> inputMethod;

protected:
    void OnTextInputStarted() override { inputMethod.push_back("start"); }
    void OnTextInputStopped() override { inputMethod.push_back("stop"); }
};

// A field's events as "change TEXT" and "dismiss", each with its source;
// every other event by its id alone.
class TextEventRecorder : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        if (const auto* change = dynamic_cast<const qx::TextInputEvent*>(&event)) {
            events.push_back("change " + qx::StringToStdString(change->GetText()));
            sources.push_back(change->GetSource());
        } else if (const auto* dismiss = dynamic_cast<const qx::TextDismissEvent*>(&event)) {
            events.push_back("dismiss");
            sources.push_back(dismiss->GetSource());
        }
        return true;
    }
    std::vector<int32_t> ids;
    std::vector<std::string> events;
    std::vector<qx::ITextInputView*> sources;
};

}  // namespace viewfixtures
