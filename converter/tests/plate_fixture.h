#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "util/xml_reader.h"

namespace dravel {

// A parsed document and its first `plate` element. The document's views point
// into `text`, so a fixture is built in place and never copied or moved.
class PlateFixture {
public:
    explicit PlateFixture(std::string_view xml_text) : text_(xml_text) {
        Result<xml::Document> parsed = xml::parse_document(text_);
        if (!parsed.ok()) {
            ADD_FAILURE() << "fixture does not parse: " << parsed.error();
            return;
        }
        document_ = std::move(parsed).value();
        for (const xml::Element& element : document_.elements) {
            if (element.local_name == "plate") {
                plate_ = &element;
                break;
            }
        }
        if (plate_ == nullptr) ADD_FAILURE() << "fixture has no plate";
    }
    PlateFixture(const PlateFixture&) = delete;
    PlateFixture& operator=(const PlateFixture&) = delete;

    const xml::Document& document() const { return document_; }
    const xml::Element& plate() const { return plate_ != nullptr ? *plate_ : empty_; }

private:
    std::string text_;
    xml::Document document_;
    const xml::Element* plate_ = nullptr;
    xml::Element empty_;
};

}  // namespace dravel
