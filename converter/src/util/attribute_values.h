#pragma once

#include <string_view>

#include "util/xml_reader.h"

namespace dravel {

// A number attribute, as both directions read them. The value is read exactly
// as written (never trimmed, so " 1" is unreadable); an absent attribute reads
// as "0" and an unreadable one as 0.
double number_attribute(const xml::Document& document, const xml::Element& element,
                        std::string_view name);

}  // namespace dravel
