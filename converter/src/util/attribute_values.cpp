/*
 * Reads an element's attribute as a number, with separate fallbacks for an absent attribute and
 * for unreadable text.
 */
#include "util/attribute_values.h"

#include "util/text_rules.h"

namespace dravel {

double number_attribute(const xml::Document& document, const xml::Element& element,
                        std::string_view name) {
    const std::string_view text = xml::attribute(document, element, name).value_or("0");
    return parse_number(text).value_or(0.0);
}

}  // namespace dravel
