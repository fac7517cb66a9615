#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "findings/panel_findings.h"
#include "findings/sontrak_panels.h"
#include "viewer/panel_drawing.h"

namespace dravel::view {

// A line of the conversion's log; a note tells of mirroring, turning over or
// machining on both faces: for the operator's information, not a finding.
struct LogLine {
    std::string text;
    bool note = false;
    bool operator==(const LogLine&) const = default;
};

// What the cards of a page share, held once in its data: the attribute names
// of the hover texts and the conversion's lines, which repeat from plate to
// plate.
struct SharedTexts {
    TitleShapes shapes;
    std::vector<std::string> lines;
    std::unordered_map<std::string, std::size_t> line_index;
};

// Text written piece after piece into blocks of about a mebibyte, so that it
// grows without copying what it already holds.
class TextBlocks {
public:
    struct Piece {
        std::size_t block = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // The text that `write(std::string&)` appends, as one piece.
    template <class Write>
    Piece add(Write&& write) {
        std::string& block = open_block();
        const std::size_t begin = block.size();
        write(block);
        return {blocks_.size() - 1, begin, block.size()};
    }
    std::string_view text(const Piece& piece) const {
        return std::string_view(blocks_[piece.block]).substr(piece.begin, piece.end - piece.begin);
    }

private:
    std::string& open_block();

    std::vector<std::string> blocks_;
};

// One card of the page: a panel of the document, or a plate of a panel list
// that produced none. Its data is written when its panel is read, so that a
// job holds only a few texts per card and never every panel at once; its
// findings wait for the end of the job, which adds the shared barcodes.
// What a card's panel is against the job's last version.
enum class CardChange { none, changed, added };

struct PanelCard {
    std::size_t number = 0;  // the panel's position, or the plate's in a panel list
    // The name as written (the skipped plate's as the conversion gave it),
    // then for a panel its Barcode0, Barcode1 and faces' barcodes, a line each.
    std::string search_key;
    std::size_t name_size = 0;  // where the name ends in the search key
    std::size_t notes = 0;      // how many of the conversion's lines are notes
    std::vector<dravel::findings::Finding> findings;  // errors, then warnings
    TextBlocks::Piece data;  // the card's data after its findings (append_card_data)
    CardChange change = CardChange::none;

    std::string_view name() const { return std::string_view(search_key).substr(0, name_size); }
};

struct PreviewJob {
    std::string source_name;
    bool from_panel_list = false;  // converted in memory from a Mirelda panel list
    std::vector<PanelCard> cards;
    std::vector<findings::Finding> job_findings;  // of no single panel
    std::vector<std::string> job_log;             // conversion lines that belong to no plate
    std::string change;  // what changed since the job's last version; empty: none
    SharedTexts shared;  // what the cards' data point into
    TextBlocks card_data;
};

// Adds the next card: the panel as judged, or a skipped plate (no panel) of
// that name, with the conversion's lines for it, and writes its data.
// Interns the lines and hover texts it uses into the job's shared texts.
PanelCard& add_card(PreviewJob& job, std::size_t number, const findings::PanelView* panel,
                    std::string_view plate_name, const std::vector<LogLine>& log);

// The whole self-contained page: the summary with its counts and the list of
// findings, the filters and search, and a grid of panel cards that open their
// full drawing on a click. The cards travel as compact JSON data and a small
// inline script draws one page of them at a time, so that jobs of thousands
// of panels open quickly. The page goes to `sink` piece by piece, in pieces
// of about a mebibyte, and stops at the sink's first error.
Result<void> write_preview_page(const PreviewJob& job,
                                const std::function<Result<void>(std::string_view)>& sink);

// The same page as one text.
std::string preview_page(const PreviewJob& job);

// One card as JSON for the page's script, which builds the card's element
// (header, facts, findings, the conversion's lines and the drawing) when it
// shows it:
//   {"n": number, "e": errors, "w": warnings, "m": name as written,
//    "f": [[1 error | 0 warning, text], ...], "l": [line, [note line], ...],
//    "z": [Barcode0, Barcode1, W, D, T, material, FBFace], "d": drawing}
// Lines are positions in the shared lines. A skipped plate has no "z" and no
// "d"; empty lists are left out.
void append_card_data(std::string& out, const PreviewJob& job, const PanelCard& card);

}  // namespace dravel::view
