#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include "util/xml_reader.h"

namespace dravel::xml {

template <class Step>
class NodeRange;
struct NamedSiblings;
struct Siblings;
struct DocumentOrder;
// The siblings of one name.
using Children = NodeRange<NamedSiblings>;
// Direct children of any name.
using ChildElements = NodeRange<Siblings>;
// An element and its descendants.
using Subtree = NodeRange<DocumentOrder>;

// A small copyable handle to one element of a Document, which must outlive
// it. A default-constructed handle stands for "no element": it tests false
// and must not be asked anything else.
class Node {
public:
    Node() = default;
    Node(const Document& document, std::uint32_t index) : document_(&document), index_(index) {}

    explicit operator bool() const { return document_ != nullptr; }

    std::string_view name() const { return element().local_name; }
    std::uint32_t index() const { return index_; }
    // The attributes as written, in order, prefixed ones included and
    // namespace declarations left out.
    std::span<const Attribute> attributes() const {
        return std::span(document_->attributes)
            .subspan(element().first_attribute, element().attribute_count);
    }

    // Value of the unprefixed attribute, if present.
    std::optional<std::string_view> attr(std::string_view name) const;
    // The same value, or the empty text when the attribute is absent.
    std::string_view value(std::string_view name) const { return attr(name).value_or(""); }
    // A number attribute, as both directions read them. The value is read
    // exactly as written (never trimmed, so " 1" is unreadable); an absent
    // attribute reads as "0" and an unreadable one as 0.
    double number(std::string_view name) const;

    // First direct child element with this local name (any namespace), or
    // no element.
    Node child(std::string_view name) const;
    // Direct child elements with this local name (any namespace), in order.
    Children children(std::string_view name) const;
    // Direct child elements of any name, in order.
    ChildElements child_elements() const;
    // This element and every element inside it, in document order.
    Subtree subtree() const;

private:
    const Element& element() const { return document_->elements[index_]; }

    const Document* document_ = nullptr;
    std::uint32_t index_ = no_element;
};

// The element `index` or the first later sibling with this name.
inline std::uint32_t next_named(const Document& document, std::uint32_t index,
                                std::string_view name) {
    while (index != no_element && document.elements[index].local_name != name) {
        index = document.elements[index].next_sibling;
    }
    return index;
}

// The ways of walking the tree without collecting anything: each gives the
// element after `index`, or where the walk ends.
struct NamedSiblings {
    std::string_view name;
    std::uint32_t next(const Document& document, std::uint32_t index) const {
        return next_named(document, document.elements[index].next_sibling, name);
    }
};
struct Siblings {
    std::uint32_t next(const Document& document, std::uint32_t index) const {
        return document.elements[index].next_sibling;
    }
};
// The elements are stored in document order with each element's descendants
// right after it, so a subtree is one run of them.
struct DocumentOrder {
    std::uint32_t next(const Document&, std::uint32_t index) const { return index + 1; }
};

// The elements from `first` to `end` (exclusive) as `Step` walks them.
template <class Step>
class NodeRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Node;

        iterator() = default;
        iterator(const Document* document, std::uint32_t index, Step step)
            : document_(document), index_(index), step_(step) {}

        Node operator*() const { return {*document_, index_}; }
        iterator& operator++() {
            index_ = step_.next(*document_, index_);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

    private:
        const Document* document_ = nullptr;
        std::uint32_t index_ = no_element;
        Step step_{};
    };

    NodeRange(const Document& document, std::uint32_t first, std::uint32_t end, Step step = {})
        : document_(&document), first_(first), end_(end), step_(step) {}

    iterator begin() const { return {document_, first_, step_}; }
    iterator end() const { return {document_, end_, step_}; }
    bool empty() const { return first_ == end_; }

private:
    const Document* document_;
    std::uint32_t first_;
    std::uint32_t end_;
    Step step_;
};

// The document's root element, or no element when the document has none.
inline Node root(const Document& document) {
    return document.elements.empty() ? Node() : Node(document, 0);
}

inline Node Node::child(std::string_view name) const {
    const std::uint32_t found = next_named(*document_, element().first_child, name);
    return found == no_element ? Node() : Node(*document_, found);
}

inline Children Node::children(std::string_view name) const {
    return {*document_, next_named(*document_, element().first_child, name), no_element,
            NamedSiblings{name}};
}

inline ChildElements Node::child_elements() const {
    return {*document_, element().first_child, no_element};
}

inline Subtree Node::subtree() const { return {*document_, index_, element().end}; }

}  // namespace dravel::xml
