#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/xml_node.h"

namespace dravel {

// The bytes of a file below the test data folder, e.g. "reverse/x.xml".
inline std::string read_test_data(const std::string& relative_path) {
    const std::string path = std::string(DRAVEL_TEST_DATA_DIR) + "/" + relative_path;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

namespace test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bytes of a file by its whole path.
inline std::string read_whole_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot open " << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines between line feeds; a text ending in one has an empty last line.
inline std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// Compares line by line and reports the first difference with its number,
// which says more about a long document than one failed string comparison.
inline void expect_same_lines(const std::vector<std::string>& actual,
                              const std::vector<std::string>& expected, std::string_view what) {
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << what << ": line " << i + 1 << " differs\n  expected: " << expected[i]
                          << "\n  actual:   " << actual[i];
            return;
        }
    }
    if (actual.size() != expected.size()) {
        ADD_FAILURE() << what << ": " << actual.size() << " lines instead of " << expected.size()
                      << "; first extra line: "
                      << (actual.size() > common ? actual[common] : expected[common]);
    }
}

// A parsed document together with the text its views point into, so it is
// built in place and never copied or moved.
class ParsedXml {
public:
    explicit ParsedXml(std::string text) : text_(std::move(text)) {
        Result<xml::Document> result = xml::parse_document(text_);
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error()) << "\n" << text_;
        if (result.ok()) document_ = std::move(result).value();
    }
    ParsedXml(const ParsedXml&) = delete;
    ParsedXml& operator=(const ParsedXml&) = delete;

    const xml::Document& document() const { return document_; }

    // Every element with this local name, in document order.
    std::vector<xml::Node> all(std::string_view name) const {
        std::vector<xml::Node> found;
        if (const xml::Node root = xml::root(document_)) {
            for (const xml::Node element : root.subtree()) {
                if (element.name() == name) found.push_back(element);
            }
        }
        return found;
    }

    // The first of them; a test fails when there is none.
    xml::Node first(std::string_view name) const {
        const auto found = all(name);
        EXPECT_FALSE(found.empty()) << "no element " << name;
        return found.empty() ? xml::Node() : found.front();
    }

private:
    std::string text_;
    xml::Document document_;
};

}  // namespace test
}  // namespace dravel
