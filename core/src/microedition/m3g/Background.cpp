/*
 * Starts a background at ARGB 0 with both clears switched on.
 */
#include "microedition/m3g/Background.h"

namespace m3g {

Background::Background() : m_Color(0), m_ColorClearEnabled(true), m_DepthClearEnabled(true) {}

}  // namespace m3g
