#pragma once
// What a dialog request asks for. A screen layer keeps the options of a
// requested dialog until its screen has transitioned out, then hands them
// to the screen factory's CreateDialog. The dialogs' own fields (kind,
// texts, callbacks) belong to the dialog screens.
//
// Held by shared pointer. Game thread only.

namespace zarn {
namespace ui {

class DialogOptions {
public:
    DialogOptions() {}
    virtual ~DialogOptions() {}
};

}  // namespace ui
}  // namespace zarn
