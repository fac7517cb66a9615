#include "preview_page.h"

#include "html_text.h"
#include "panel_drawing.h"
#include "panel_geometry.h"
#include "util/output_text.h"

namespace dravel::view {
namespace {

constexpr std::string_view page_style = R"css(
body { font-family: system-ui, sans-serif; margin: 1rem 2rem; color: #222; }
h1 { margin-bottom: 0.2rem; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2rem 0.5rem; text-align: left; vertical-align: top; }
td ul, .flags { margin: 0; padding-left: 1.2rem; }
.flags, .flag-count { color: #b00020; }
#controls { position: sticky; top: 0; background: #fff; padding: 0.5rem 0; border-bottom: 1px solid #ccc; z-index: 1; }
#search { width: 24rem; max-width: 60%; font-size: 1rem; }
.panel { border: 1px solid #ccc; border-radius: 6px; padding: 0.5rem 1rem; margin: 1rem 0; scroll-margin-top: 3.5rem; }
.panel.flagged { border: 2px solid #b00020; }
.panel h2 { margin: 0.2rem 0; font-size: 1.2rem; }
.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0 1rem; margin: 0.3rem 0; }
.facts dt { font-weight: bold; }
.facts dd { margin: 0; }
svg.panel-drawing { display: block; width: 100%; max-height: 80vh; background: #fff; }
svg.panel-drawing * { vector-effect: non-scaling-stroke; }
svg text { paint-order: stroke; stroke: #fff; stroke-width: 3px; stroke-linejoin: round; }
.legend svg { width: 2.2rem; height: 1.2rem; vertical-align: middle; }
.legend li { list-style: none; margin: 0.15rem 0; }
.outline { fill: #f4e9d3; stroke: #333; stroke-width: 1.5px; fill-rule: evenodd; }
.cutting-outline { fill: none; stroke: #555; stroke-width: 1px; stroke-dasharray: 6 4; }
.edge { stroke-width: 3px; stroke-linecap: round; }
.lt0 { stroke: #1565c0; }
.lt1 { stroke: #ef6c00; }
.lt-other { stroke: #8e24aa; }
.edge-text { fill: #0d47a1; }
.inner-line path { fill: none; stroke: #2e7d32; stroke-width: 1.5px; }
.depth-text { fill: #1b5e20; }
.vertical-drill { fill: rgba(198, 40, 40, 0.35); stroke: #c62828; stroke-width: 1px; }
.horizontal-drill .body { fill: rgba(106, 27, 154, 0.2); stroke: #6a1b9a; stroke-width: 1px; stroke-dasharray: 3 2; }
.horizontal-drill .arrow { fill: #6a1b9a; stroke: none; }
.slot { fill: rgba(0, 121, 107, 0.35); stroke: #00796b; stroke-width: 1px; }
.outside, .outside path, .outside .body { stroke: #ff1744; stroke-width: 3px; }
.axes polyline { fill: none; stroke: #999; stroke-width: 1px; }
.axes polygon { fill: #999; stroke: none; }
.axis-label { fill: #777; }
.face-label { font-weight: bold; fill: #333; }
)css";

// Shows one page of the panels that match the search box; a link to
// #panel-N opens the page that holds panel N.
constexpr std::string_view page_script = R"js(
(function () {
  'use strict';
  var panels = JSON.parse(document.getElementById('panel-data').textContent);
  var keys = panels.map(function (panel) { return panel.key.toLowerCase(); });
  var pageSize = 20;
  var matches = [];
  var page = 0;
  var list = document.getElementById('panels');
  var search = document.getElementById('search');
  var status = document.getElementById('status');
  var previous = document.getElementById('previous');
  var next = document.getElementById('next');

  function filter() {
    var query = search.value.trim().toLowerCase();
    matches = [];
    for (var i = 0; i < panels.length; ++i) {
      if (query === '' || keys[i].indexOf(query) >= 0) matches.push(i);
    }
  }

  function show() {
    var start = page * pageSize;
    var end = Math.min(start + pageSize, matches.length);
    var html = [];
    for (var i = start; i < end; ++i) html.push(panels[matches[i]].html);
    list.innerHTML = html.join('');
    status.textContent = matches.length === 0
      ? 'no panel matches'
      : 'panels ' + (start + 1) + '-' + end + ' of ' + matches.length +
        (matches.length === panels.length ? '' : ' matching (' + panels.length + ' in all)');
    previous.disabled = page === 0;
    next.disabled = end >= matches.length;
  }

  function showHash() {
    var found = /^#panel-(\d+)$/.exec(location.hash);
    if (!found) return;
    var index = Number(found[1]) - 1;
    if (!(index >= 0 && index < panels.length)) return;
    var at = matches.indexOf(index);
    if (at < 0) {
      search.value = '';
      filter();
      at = index;
    }
    page = Math.floor(at / pageSize);
    show();
    var target = document.getElementById('panel-' + found[1]);
    if (target) target.scrollIntoView();
  }

  search.addEventListener('input', function () { filter(); page = 0; show(); });
  previous.addEventListener('click', function () { page -= 1; show(); window.scrollTo(0, list.offsetTop); });
  next.addEventListener('click', function () { page += 1; show(); window.scrollTo(0, list.offsetTop); });
  window.addEventListener('hashchange', showHash);
  filter();
  show();
  showHash();
})();
)js";

std::string number_of(std::size_t value) { return integer_text(static_cast<std::int64_t>(value)); }

std::string shown_name(const PanelView& panel) {
    return panel.name.empty() ? std::string("(no Name)") : panel.name;
}

void append_fact(std::string& out, std::string_view label, std::string_view value) {
    out += "<dt>";
    out += escape_html(label);
    out += "</dt><dd>";
    out += escape_html(value);
    out += "</dd>";
}

std::string face_counts(const FaceView& face) {
    std::string text;
    if (!face.barcode.empty()) text += "Barcode " + face.barcode + ": ";
    text += number_of(count_features(face, FeatureKind::vertical_drill)) + " VerticalDrill, " +
            number_of(count_features(face, FeatureKind::horizontal_drill)) + " HorizontalDrill, " +
            number_of(count_features(face, FeatureKind::slot)) + " Slot, " +
            number_of(face.inner_lines.size()) + " PLInnerLine";
    return text;
}

void append_flag_list(std::string& out, const std::vector<std::string>& flags, const char* css_class) {
    out += "<ul class=\"";
    out += css_class;
    out += "\">";
    for (const std::string& flag : flags) out += "<li>" + escape_html(flag) + "</li>";
    out += "</ul>";
}

// A small sample of each kind of mark, drawn with the page's own classes.
void append_legend_item(std::string& out, std::string_view swatch, std::string_view text) {
    out += "<li><svg viewBox=\"0 0 44 24\">";
    out += swatch;
    out += "</svg> ";
    out += escape_html(text);
    out += "</li>";
}

void append_legend(std::string& out) {
    out += "<details class=\"legend\" open><summary>Legend</summary>";
    out += "<p>Every drawing is to scale in the document's own coordinates: x grows to the right and "
           "y grows upwards, as the numbers say (a larger y is drawn higher). The arrows at (0, 0) mark "
           "the origin; a panel written with y from 0 down to -D lies below it. Each face is drawn with "
           "its own coordinates, so Face5 shows the back as seen from the back. Hover over any mark to "
           "see its attributes.</p><ul>";
    append_legend_item(out, "<rect class=\"outline\" x=\"2\" y=\"3\" width=\"40\" height=\"18\"/>", "OutLine");
    append_legend_item(out, "<rect class=\"cutting-outline\" x=\"4\" y=\"5\" width=\"36\" height=\"14\"/>",
                       "CuttingOutLine (dashed)");
    append_legend_item(out, "<line class=\"edge lt0\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine edge with LineType 0, with its FB text inside the panel");
    append_legend_item(out, "<line class=\"edge lt1\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine edge with LineType 1");
    append_legend_item(out, "<line class=\"edge lt-other\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine edge with any other LineType");
    append_legend_item(out, "<g class=\"inner-line\"><path d=\"M4 20 L14 4 L30 4 L40 20 Z\"/></g>",
                       "PLInnerLine, with its Depth");
    append_legend_item(out, "<circle class=\"vertical-drill\" cx=\"22\" cy=\"12\" r=\"8\"/>",
                       "VerticalDrill: a circle of its diameter (Size_x)");
    append_legend_item(out,
                       "<g class=\"horizontal-drill\"><polygon class=\"arrow\" points=\"14,12 4,6 4,18\"/>"
                       "<polygon class=\"body\" points=\"14,8 42,8 42,16 14,16\"/></g>",
                       "HorizontalDrill: the arrow stands outside the edge and points the way the drill "
                       "goes (Angle); the dashed hole is Size_x deep and Size_y wide");
    append_legend_item(out, "<rect class=\"slot\" x=\"4\" y=\"8\" width=\"36\" height=\"8\"/>",
                       "Slot: Size_x along its Angle, Size_y across");
    append_legend_item(out, "<rect class=\"slot outside\" x=\"4\" y=\"8\" width=\"36\" height=\"8\"/>",
                       "a mark that lies outside the outline");
    out += "</ul><p>A panel is flagged when a vertex or a feature (drill circle, drilled hole, slot "
           "rectangle) lies more than 0.01 beyond the bounding box of its OutLine, when a number "
           "cannot be read, or when a face has no OutLine.</p></details>";
}

void append_summary(std::string& out, const std::vector<PanelView>& panels,
                    const std::vector<std::vector<std::string>>& flags) {
    std::size_t flagged = 0;
    for (const auto& panel_flags : flags) flagged += panel_flags.empty() ? 0 : 1;
    out += "<section id=\"flagged\"><h2>Panels flagged for review: " + number_of(flagged) + "</h2>";
    if (flagged == 0) {
        out += "<p>No panel has geometry outside its outline or unreadable numbers.</p></section>";
        return;
    }
    out += "<table><thead><tr><th>Panel</th><th>Name</th><th>Barcode0</th><th>Findings</th></tr></thead><tbody>";
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (flags[i].empty()) continue;
        const std::string number = number_of(panels[i].number);
        out += "<tr><td><a href=\"#panel-";
        out += number;
        out += "\">#";
        out += number;
        out += "</a></td><td>";
        out += escape_html(shown_name(panels[i]));
        out += "</td><td>";
        out += escape_html(panels[i].barcode0);
        out += "</td><td>";
        append_flag_list(out, flags[i], "flags");
        out += "</td></tr>";
    }
    out += "</tbody></table></section>";
}

std::string search_key(const PanelView& panel) {
    std::string key = panel.name + "\n" + panel.barcode0 + "\n" + panel.barcode1;
    for (const FaceView& face : panel.faces) key += "\n" + face.barcode;
    return key;
}

}  // namespace

std::string panel_html(const PanelView& panel, const std::vector<std::string>& flags) {
    const std::string number = number_of(panel.number);
    std::string out = "<section class=\"panel";
    if (!flags.empty()) out += " flagged";
    out += "\" id=\"panel-" + number + "\"><h2>#" + number + " " + escape_html(shown_name(panel)) + "</h2>";
    out += "<dl class=\"facts\">";
    append_fact(out, "Barcode0", panel.barcode0);
    append_fact(out, "Barcode1", panel.barcode1);
    append_fact(out, "W × D × T", panel.width + " × " + panel.depth + " × " + panel.thickness);
    append_fact(out, "Material", panel.material);
    append_fact(out, "FBFace", panel.fb_face);
    for (const FaceView& face : panel.faces) append_fact(out, face_label(face), face_counts(face));
    out += "</dl>";
    if (!flags.empty()) {
        out += "<p class=\"flag-count\">" + number_of(flags.size()) + " finding(s):</p>";
        append_flag_list(out, flags, "flags");
    }
    out += panel_svg(panel);
    out += "</section>";
    return out;
}

std::string preview_page(std::string_view source_name, const std::vector<PanelView>& panels) {
    std::vector<std::vector<std::string>> flags;
    flags.reserve(panels.size());
    for (const PanelView& panel : panels) flags.push_back(panel_flags(panel));

    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      // No favicon request: the page must not reach for anything.
                      "<link rel=\"icon\" href=\"data:,\">\n<title>";
    out += escape_html(std::string(source_name) + " - Sontrak preview");
    out += "</title>\n<style>";
    out += page_style;
    out += "</style>\n</head>\n<body>\n<h1>Sontrak preview</h1>\n<p>";
    out += escape_html(source_name);
    out += ": " + number_of(panels.size()) + " panel(s)</p>\n";
    append_summary(out, panels, flags);
    out += "\n";
    append_legend(out);
    out += "\n<div id=\"controls\"><input id=\"search\" type=\"search\" placeholder=\"Search by name or barcode\" "
           "aria-label=\"Search by name or barcode\"> <button id=\"previous\" type=\"button\">previous</button> "
           "<button id=\"next\" type=\"button\">next</button> <span id=\"status\"></span></div>\n"
           "<main id=\"panels\"><noscript>The panels are drawn by the page's script; allow scripts to see "
           "them.</noscript></main>\n<script id=\"panel-data\" type=\"application/json\">[";
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (i > 0) out += ",\n";
        out += "{\"key\":";
        append_json_string(out, search_key(panels[i]));
        out += ",\"html\":";
        append_json_string(out, panel_html(panels[i], flags[i]));
        out += "}";
    }
    out += "]</script>\n<script>";
    out += page_script;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace dravel::view
