#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
        for (std::uint32_t i = 0; i < document_.elements.size(); ++i) {
            if (document_.elements[i].local_name == name) found.emplace_back(document_, i);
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
