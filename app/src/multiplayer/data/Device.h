#pragma once
// The three facts about this device that a two-player session needs: its
// multiplayer compatibility number and build version from the bundle
// information ("MultiplayerVersion", "CFBundleVersion"), and the name shown
// to the other player. A desktop has no device name of its own: the machine
// setting device_name gives it ("Player" unless set).
//
// Any thread once the platform is made.

#include "qx/QXString.h"

namespace multiplayer {
namespace data {

class Device {
public:
    Device() = delete;

    // The integer reading of "MultiplayerVersion"; 0 when the key is missing
    // or not a number.
    static int GetMultiplayerVersion();
    // "CFBundleVersion", empty when missing.
    static qx::String GetBundleVersion();
    static qx::String GetName();

    // The integer reading of a stored value: leading blanks, a sign and the
    // digits up to the first other character ("12b" reads 12); 0 without
    // digits; held at the int range's ends.
    static int ReadInteger(const qx::String& text);
};

}  // namespace data
}  // namespace multiplayer
