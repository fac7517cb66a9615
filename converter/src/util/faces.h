#pragma once

#include <cstdint>
#include <string_view>

namespace dravel {

// The two faces of a panel. Mirelda names them by `positionside` ("0" front,
// "1" back), Sontrak by the PanelFace `Index` (0 front, 5 back).
enum class Face : std::uint8_t { front, back };

inline std::string_view position_side_text(Face face) { return face == Face::back ? "1" : "0"; }
inline int face_index(Face face) { return face == Face::back ? 5 : 0; }

// A hole's `direction`: "1" vertical, "0" horizontal. Any other text names
// no drill the machine has: such a hole still belongs to a face but is never
// written.
enum class DrillDirection : std::uint8_t { vertical, horizontal, other };

inline DrillDirection drill_direction_from_text(std::string_view text) {
    if (text == "1") return DrillDirection::vertical;
    if (text == "0") return DrillDirection::horizontal;
    return DrillDirection::other;
}

}  // namespace dravel
