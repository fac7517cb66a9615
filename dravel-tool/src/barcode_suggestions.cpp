/*
 * Turns barcodes that were not found into hint lines naming the known barcodes closest in
 * spelling. Each missing one is measured against the whole known list by edit distance, counted in
 * characters rather than bytes, after lookalike letters on both sides are folded to digits. Only
 * the barcodes tied at the smallest distance are offered, in their original spelling, and a
 * missing barcode with nothing near gets no line.
 */
#include "tool/barcode_suggestions.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace dravel::tool {
namespace {

constexpr std::size_t farthest_suggestion = 2;
constexpr std::size_t suggestions_shown = 3;

// A text's code points, as their UTF-8 byte sequences compared whole; a
// byte that starts no sequence stands alone.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        // A sequence cut off by the end of the text becomes a shorter piece.
        length = std::min(length, text.size() - i);
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// Letters typed for the digits they look like: "CLEANOOO5" is read as
// "CLEAN0005" before distances are counted.
std::string lookalikes_folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c == 'O' || c == 'o') c = '0';
        if (c == 'I' || c == 'l') c = '1';
    }
    return folded;
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
    const std::vector<std::string_view> left = characters(a);
    const std::vector<std::string_view> right = characters(b);
    // One row of the table at a time.
    std::vector<std::size_t> row(right.size() + 1);
    for (std::size_t j = 0; j <= right.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= left.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the single row has already overwritten.
        // For "A1" against "A2" the row goes 0 1 2, then 1 0 1, then 2 1 1: distance 1.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= right.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t replaced = diagonal + (left[i - 1] == right[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, replaced});
            diagonal = above;
        }
    }
    return row[right.size()];
}

std::vector<std::string> nearest_barcodes(std::string_view asked,
                                          const std::vector<std::string>& known) {
    // Starts at the limit and only shrinks, so distance 2 is still accepted and 3 is not.
    std::size_t best = farthest_suggestion;
    std::vector<std::string> nearest;
    std::unordered_set<std::string_view> seen;
    const std::string folded = lookalikes_folded(asked);
    for (const std::string& barcode : known) {
        // The set holds views into `known`, which must stay unchanged during the loop.
        if (barcode == asked || !seen.insert(barcode).second) continue;
        const std::size_t distance = edit_distance(folded, lookalikes_folded(barcode));
        if (distance > best) continue;
        if (distance < best) {
            best = distance;
            // A nearer barcode drops the farther ones: distances 2, 1, 2, 1 leave the two at 1.
            nearest.clear();
        }
        // The loop goes on when the list is full, since a nearer barcode may still follow.
        if (nearest.size() < suggestions_shown) nearest.push_back(barcode);
    }
    return nearest;
}

std::vector<std::string> suggestion_lines(const std::vector<std::string>& missing,
                                          const std::vector<std::string>& known) {
    std::vector<std::string> lines;
    for (const std::string& asked : missing) {
        const std::vector<std::string> nearest = nearest_barcodes(asked, known);
        if (nearest.empty()) continue;
        std::string line = asked + ": 是否是 ";
        for (std::size_t i = 0; i < nearest.size(); ++i) {
            if (i > 0) line += "、";
            line += nearest[i];
        }
        line += "？";
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace dravel::tool
