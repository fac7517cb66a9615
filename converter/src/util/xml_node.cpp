/*
 * Finds an element's attributes by name in the array that the document's elements share, and reads
 * numbers from the values found.
 */
#include "util/xml_node.h"

#include <cstring>

#include "base/text_rules.h"

namespace dravel::xml {

std::optional<std::string_view> Node::attr(std::string_view name) const {
    const Element& owner = element();
    // Widened before adding, so that the sum cannot wrap at 32 bits.
    const std::size_t end = std::size_t{owner.first_attribute} + owner.attribute_count;
    for (std::size_t k = owner.first_attribute; k < end; ++k) {
        const Attribute& candidate = document_->attributes[k];
        // Length and first character rule out nearly every other name
        // before the characters are compared.
        if (candidate.local_size != name.size() || !candidate.prefix().empty()) continue;
        // An empty name has no first character to read; the sizes already match, so it is equal.
        if (name.empty() || (candidate.local[0] == name[0] &&
                             std::memcmp(candidate.local, name.data(), name.size()) == 0)) {
            return candidate.value;
        }
    }
    return std::nullopt;
}

double Node::number(std::string_view name) const {
    return parse_number(attr(name).value_or("0")).value_or(0.0);
}

}  // namespace dravel::xml
