#pragma once

#include <array>
#include <string_view>

// The preview page's data as the program writes it and the page's script
// (viewer/page/page.js) reads it: one letter a member, as the data of
// thousands of cards repeats them. The script's own text is part of every
// page, so it keeps the letters; a test (tests/page_data_test.cpp) checks
// that the members it reads of a card, a drawing, a face and the job are
// exactly those named here.
//
// The data is one card a line, in card order, then the job's line:
//   card: {"n": number, "e": errors, "w": warnings, "m": name, "f": findings,
//          "l": log, "z": facts, "d": drawing}
//   job:  {"cards": [[number, errors, warnings, search key], ...],
//          "shapes": [[element name, attribute name, ...], ...],
//          "lines": [line, ...], "words": [unnamed, error, warning, note]}
// A skipped plate's card has neither facts nor drawing.
namespace dravel::view {

namespace card_key {
inline constexpr std::string_view number =
    "n";  // the card's number, as in the finding list's links
inline constexpr std::string_view errors = "e";    // how many errors
inline constexpr std::string_view warnings = "w";  // how many warnings
inline constexpr std::string_view name = "m";  // the panel's or the skipped plate's name as written
inline constexpr std::string_view findings = "f";  // [[1 error | 0 warning, text], ...]
inline constexpr std::string_view log = "l";  // positions in the job's lines, [position] for a note
inline constexpr std::string_view facts = "z";    // [Barcode0, Barcode1, W, D, T, material, FBFace]
inline constexpr std::string_view drawing = "d";  // the panel's drawing, below
inline constexpr std::array all = {number, errors, warnings, name, findings, log, facts, drawing};
}  // namespace card_key

namespace job_key {
inline constexpr std::string_view cards = "cards";  // [number, errors, warnings, search key] a card
inline constexpr std::string_view shapes =
    "shapes";                                       // the hover texts' element and attribute names
inline constexpr std::string_view lines = "lines";  // the conversion's lines the cards point into
inline constexpr std::string_view words =
    "words";  // [unnamed, error, warning, note]: every program's
inline constexpr std::array all = {cards, shapes, lines, words};
}  // namespace job_key

// A panel's drawing, every face side by side in document order, to scale in
// the document's own units; coordinates are SVG's (y down). Paths and
// coordinates are plain decimals (svg_number), texts are JSON strings that
// cannot end the page's <script> element.
namespace drawing_key {
inline constexpr std::string_view view_box = "v";  // [x, y, width, height] around every face
inline constexpr std::string_view font_size =
    "s";  // the size of the texts, in the document's units
inline constexpr std::string_view origin_scale = "o";  // the origin mark's scale
inline constexpr std::string_view faces = "f";         // the faces, below
inline constexpr std::array all = {view_box, font_size, origin_scale, faces};
}  // namespace drawing_key

// A face of the drawing. The PLOutLine's path is given as [[first vertex,
// edges], ...] of the OutLine's vertices where it runs along them. A feature
// is [kind, outside, shape, [values], geometry...], its hover text the
// job's shape with these values; its geometry for kind 0 VerticalDrill: cx,
// cy, r; 1 HorizontalDrill: the body's 4 points and the arrow's 3; 2 Slot:
// its 4 corners.
namespace face_key {
inline constexpr std::string_view shift = "x";    // where the face starts along x
inline constexpr std::string_view label = "l";    // "Face0" and so on, for the facts
inline constexpr std::string_view barcode = "b";  // the face's own barcode
inline constexpr std::string_view counts =
    "k";  // VerticalDrill, HorizontalDrill, Slot, PLInnerLine
inline constexpr std::string_view caption = "c";          // [x, y, caption] above the face
inline constexpr std::string_view outline = "o";          // [OutLine path, vertices]
inline constexpr std::string_view cutting_outline = "u";  // [CuttingOutLine path, vertices]
inline constexpr std::string_view edges =
    "p";  // PLOutLine: [[line type 0 | 1 | 2 (other), path, edges], ...]
inline constexpr std::string_view edge_texts = "t";  // [x, y, text, x, y, text, ...] of long edges
inline constexpr std::string_view inner_lines =
    "i";  // [[outside, path, hover text(, x, y, depth)], ...]
inline constexpr std::string_view features = "v";  // [feature, ...]
inline constexpr std::array all = {shift,      label,       barcode,         counts,
                                   caption,    outline,     cutting_outline, edges,
                                   edge_texts, inner_lines, features};
}  // namespace face_key

}  // namespace dravel::view
