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

enum class OutlineReading {
    // Every byte read and checked as parse_document does.
    whole,
    // Each watched element, start tag and content, is passed over by its
    // markup alone, to be read and checked when it is read on its own
    // (FragmentReading::check); where a watched name has a key, everything
    // is read as `whole` reads it. Only for a text that declares no
    // namespace (so that an element checks alike on its own and in place)
    // and that holds no watched element inside another: such an outline
    // fails, as does one whose text is not well formed, and the whole
    // reading tells which error is the document's first.
    pass_over_watched_content,
};

// Every element with a watched local name, in any namespace and nested at
// any depth, in document order; or the error parse_document gives. With
// more than one thread, an outline passing over its watched elements reads
// a large text's second half on a thread of its own, from a watched start
// tag, and joins it where the reading of the first half meets that tag with
// only the root open (else goes on alone); the reader's limits on elements
// and attributes are then counted per half, so the caller must know the
// text too small to reach them.
Result<Outline> outline_document(std::string_view text, std::span<const WatchedName> watched,
                                 OutlineReading reading = OutlineReading::whole,
                                 unsigned threads = 1);

enum class FragmentReading {
    // The element was checked by a whole outline: namespaces are not
    // resolved again (their declarations may stand outside it).
    trust,
    // Its content was passed over: every check of parse_document is made.
    check,
};

// The tree of one element an outline found; `text` is exactly its span of
// the outlined text, read again as a document of its own. `document` is
// replaced; its arrays keep their room for the next element. A failure of a
// checked element means the document is not well formed (or that its
// outline met the end of the element too early): a whole outline tells the
// document's first error.
Result<void> parse_fragment(std::string_view text, Document& document,
                            FragmentReading reading = FragmentReading::trust);

}  // namespace dravel::xml
