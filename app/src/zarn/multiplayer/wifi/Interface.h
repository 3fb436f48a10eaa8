#pragma once
// The menus' way to the Wi-Fi backend's link test (TestWifi3g, the machine
// setting "reachability" and a test's interface list): the backend itself,
// multiplayer::wifi::Interface.

#include "multiplayer/wifi/Interface.h"
