#include <string>

#include "sontrak_to_mirelda/panel_features.h"
#include "sontrak_to_mirelda/panel_values.h"
#include "sontrak_to_mirelda/plate_text.h"
#include "sontrak_to_mirelda/reverse_convert.h"

namespace dravel {

bool append_panel(std::string& out, xml::Node panel, const LogSink& log) {
    const PanelValues values = read_panel_values(panel);
    // NaN is not zero and converts; only an exact zero size has nothing to cut.
    if (values.width == 0 || values.depth == 0) {
        if (log) log("板件 '" + values.name + "' 尺寸为0，跳过");
        return false;
    }
    const PanelFeatures features = read_panel_features(panel, values.width, values.thickness);
    append_plate_text(out, values, features);
    return true;
}

std::optional<std::string> convert_panel(xml::Node panel, const LogSink& log) {
    std::string text;
    if (!append_panel(text, panel, log)) return std::nullopt;
    return text;
}

}  // namespace dravel
