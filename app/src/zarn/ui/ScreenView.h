#pragma once
// What the screens measure and colour by, outside any one screen: the size
// of the view in its current orientation (the widths and heights of their
// full-view rectangles, hit tests and title fitting; the 1024 x 768 screen
// the layouts are authored for when the platform has no orientation, as in
// tests and tools), and the career side the player is on, which the
// application names the source of once its progression exists (the police
// side without one).
//
// Game thread.

#include <boost/function.hpp>

#include "zarn/gamedata/records/CareerType.h"

namespace zarn {
namespace ui {

constexpr float kDefaultViewWidth = 1024.0f;
constexpr float kDefaultViewHeight = 768.0f;

void GetOrientedViewSize(float& width, float& height);

typedef boost::function<gamedata::CareerType::CareerType()> CareerSource;
// An empty source forgets the one set.
void SetCareerSource(const CareerSource& source);
gamedata::CareerType::CareerType GetSelectedCareer();

}  // namespace ui
}  // namespace zarn
