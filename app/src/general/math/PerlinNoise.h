#pragma once
// One-dimensional gradient noise for wobble and shake (cameras, AI, car
// effects, HUD, menu scenes): about -1..1, 0 at every whole number, smooth
// in between, repeating every 256.
//
// The gradient and permutation tables are drawn once from a generator of
// our own started as the C library's random() starts before anyone seeds
// it, so the noise the game was tuned with comes out the same whatever
// else in the process draws random numbers. Building them is safe from any
// thread; they are never changed afterwards.

namespace general {
namespace math {

class PerlinNoise {
public:
    static constexpr int kTableSize = 256;  // B
    static constexpr int kOffset = 4096;    // N, keeps t positive for x above -4096

    // x: any finite number. A NaN or an infinity is refused with a log
    // line and gives 0.
    static float Noise1(float x);

    PerlinNoise() = delete;
};

}  // namespace math
}  // namespace general
