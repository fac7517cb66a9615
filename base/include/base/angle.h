#pragma once

#include <cstdint>

namespace dravel {

// An angle in whole degrees reduced to 0..359, as the machines turn: -90 is
// 270, 720 is 0.
constexpr std::int32_t reduced_degrees(std::int32_t angle) {
    const std::int32_t remainder = angle % 360;
    return remainder < 0 ? remainder + 360 : remainder;
}

}  // namespace dravel
