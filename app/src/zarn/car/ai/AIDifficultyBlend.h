#pragma once
// Every pair of AI tuning values named Easy and Hard is blended by the
// opponent's difficulty d in [0, 1]: Easy + d x (Hard - Easy).

namespace zarn {
namespace car {

inline float BlendForDifficulty(float easy, float hard, float difficulty)
{
    return easy + difficulty * (hard - easy);
}

}  // namespace car
}  // namespace zarn
