#pragma once

// Reading a large document plate by plate: one pass over the whole text
// checks it exactly as parse_document does, with the same first error, but
// keeps no tree, only where the elements of the watched names stand; each
// such element is then parsed on its own, on any thread, into a small tree.
// Only the elements in hand are ever trees.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "util/xml_node.h"
#include "util/xml_reader.h"

namespace dravel::xml {

// An element name to watch for, with how to key its elements: `key` sees the
// element with its attributes but without children, and the element's number
// among those of this name, from 0.
struct WatchedName {
    std::string_view local_name;
    std::function<std::string(Node element, std::size_t index)> key;  // may be empty
};

// Where a watched element stands: its text runs from its '<' up to just past
// the '>' that ends it.
struct ElementSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string key;  // empty when the name has no key function
};

struct Outline {
    std::string_view root_name;                   // the root element's local name
    std::vector<std::vector<ElementSpan>> spans;  // per watched name, in document order
};

// Every element with a watched local name, in any namespace and nested at
// any depth, in document order; or the error parse_document gives.
Result<Outline> outline_document(std::string_view text, std::span<const WatchedName> watched);

// The tree of one element an outline found; `text` is exactly its span of
// the outlined text, read again as a document of its own but without
// resolving namespaces, whose declarations may stand outside it. `document`
// is replaced; its arrays keep their room for the next element.
Result<void> parse_fragment(std::string_view text, Document& document);

}  // namespace dravel::xml
