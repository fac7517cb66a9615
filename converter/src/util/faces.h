#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dravel {

// The two faces of a panel. Mirelda names them by `positionside` ("0" front,
// "1" back), Sontrak by the PanelFace `Index` (0 front, 5 back).
enum class Face : std::uint8_t { front, back };

inline std::string_view position_side_text(Face face) { return face == Face::back ? "1" : "0"; }
inline int face_index(Face face) { return face == Face::back ? 5 : 0; }

// A Mirelda `positionside` as written. Only "0" and "1" name a face; any
// other text names neither, and the text itself is kept because grooves are
// put in order by it, byte for byte.
class PositionSide {
public:
    PositionSide() = default;
    explicit PositionSide(std::string_view text) : text_(text) {}

    bool is_front() const { return text_ == position_side_text(Face::front); }
    bool is_back() const { return text_ == position_side_text(Face::back); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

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
