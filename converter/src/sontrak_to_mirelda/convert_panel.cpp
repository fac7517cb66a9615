/*
 * Turns one panel element into plate text: the element is read into a view, values and features
 * are taken from the view, and both are written out. The size check comes before any text is
 * appended, so a refused panel leaves the buffer untouched.
 */
#include <string>

#include "sontrak_model/read_panels.h"
#include "sontrak_to_mirelda/panel_features.h"
#include "sontrak_to_mirelda/panel_values.h"
#include "sontrak_to_mirelda/plate_text.h"
#include "sontrak_to_mirelda/reverse_convert.h"

namespace dravel {

PanelResult append_panel(std::string& out, xml::Node panel) {
    const PanelView view = read_panel(panel, 1);
    const PanelValues values = read_panel_values(view);
    const PanelResult sized = size_result(values.width, values.depth);
    if (sized.outcome != PanelOutcome::converted) return sized;
    const PanelFeatures features = read_panel_features(view, values.width, values.thickness);
    append_plate_text(out, values, features);
    return sized;
}

PanelText convert_panel(xml::Node panel) {
    PanelText converted;
    converted.result = append_panel(converted.text, panel);
    return converted;
}

}  // namespace dravel
