#include <string>

#include "sontrak_to_mirelda/panel_features.h"
#include "sontrak_to_mirelda/panel_values.h"
#include "sontrak_to_mirelda/plate_text.h"
#include "sontrak_to_mirelda/reverse_convert.h"

namespace dravel {

void append_panel(std::string& out, xml::Node panel, PanelReport& report) {
    const PanelValues values = read_panel_values(panel);
    // NaN is not zero and converts; only an exact zero size has nothing to cut.
    if (values.width == 0 || values.depth == 0) {
        report.outcome = PanelOutcome::zero_size;
        report.zero_width = values.width == 0;
        report.zero_depth = values.depth == 0;
        return;
    }
    const PanelFeatures features = read_panel_features(panel, values.width, values.thickness);
    append_plate_text(out, values, features);
}

std::optional<std::string> convert_panel(xml::Node panel) {
    std::string text;
    PanelReport report;
    append_panel(text, panel, report);
    if (report.outcome != PanelOutcome::converted) return std::nullopt;
    return text;
}

}  // namespace dravel
