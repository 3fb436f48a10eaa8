#pragma once
// PNG files for tests, written by the system's PNG library from RGBA
// pixels (top row first).

#include <cstdint>
#include <vector>

namespace support {

std::vector<uint8_t> BuildPng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace support
