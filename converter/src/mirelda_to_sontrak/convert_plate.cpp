#include "mirelda_to_sontrak/convert_plate.h"

namespace dravel {

// Placeholder until the per-plate pipeline lands.
std::optional<std::string> convert_plate(const xml::Document&, const xml::Element&, double, double,
                                         const LogSink&) {
    return std::nullopt;
}

}  // namespace dravel
