#include "findings/panel_words.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "base/output_text.h"
#include "dravel/panel_source.h"

namespace dravel::findings {
namespace {

std::string qualified_name(std::string_view prefix, std::string_view local) {
    std::string name;
    if (!prefix.empty()) {
        name = prefix;
        name += ':';
    }
    name += local;
    return name;
}

using Elements = std::vector<SourceElement>;

std::vector<AttributeText> sorted_attributes(const SourceElement& element) {
    std::vector<AttributeText> attributes;
    attributes.reserve(element.attributes.size());
    for (const SourceAttribute& attribute : element.attributes) {
        attributes.push_back(AttributeText{qualified_name(attribute.prefix, attribute.local_name),
                                           std::string(attribute.value)});
    }
    std::sort(attributes.begin(), attributes.end(),
              [](const AttributeText& a, const AttributeText& b) { return a.name < b.name; });
    return attributes;
}

// The value of an element's first attribute `name` without a prefix.
std::string_view value_of(const SourceElement& element, std::string_view name) {
    for (const SourceAttribute& attribute : element.attributes) {
        if (attribute.prefix.empty() && attribute.local_name == name) return attribute.value;
    }
    return {};
}

// The indices of an element's child elements, in document order.
std::vector<std::size_t> children_of(const Elements& elements, std::size_t element) {
    std::vector<std::size_t> children;
    for (std::size_t child = element + 1; child < elements[element].end;
         child = elements[child].end) {
        children.push_back(child);
    }
    return children;
}

// An element and everything inside it. A value is written with its length,
// so that no text it holds can pass for the markers around it. Iterative:
// a hostile document may nest elements deeper than a stack reaches.
void append_own_text(const Elements& elements, std::size_t element, std::string& text) {
    std::vector<std::size_t> open_ends;
    const std::size_t last = elements[element].end;
    for (std::size_t index = element; index < last; ++index) {
        while (!open_ends.empty() && open_ends.back() <= index) {
            text += '>';
            open_ends.pop_back();
        }
        const SourceElement& own = elements[index];
        text += '<';
        text += qualified_name(own.prefix, own.local_name);
        for (const AttributeText& attribute : sorted_attributes(own)) {
            text += ' ';
            text += attribute.name;
            text += '=';
            text += integer_text(attribute.value.size());
            text += ':';
            text += attribute.value;
        }
        open_ends.push_back(own.end);
    }
    text.append(open_ends.size(), '>');
}

std::string own_text(const Elements& elements, std::size_t element) {
    std::string text;
    append_own_text(elements, element, text);
    return text;
}

std::string face_name(const SourceElement& face) {
    FaceView view;
    view.index = value_of(face, "Index");
    return face_label(view);
}

bool has_children(const Elements& elements, std::size_t element) {
    return elements[element].end > element + 1;
}

// The vertices of an outline: a plate's point, a Sontrak path's Vertex.
bool is_vertex(const SourceElement& element) {
    return element.local_name == "point" || element.local_name == "Vertex";
}

bool holds_only_vertices(const Elements& elements, std::size_t element) {
    if (!has_children(elements, element)) return false;
    for (const std::size_t child : children_of(elements, element)) {
        if (!is_vertex(elements[child])) return false;
    }
    return true;
}

// Gathers the words of an element that holds parts: the panel itself, and
// a Sontrak panel's faces, whose parts are named after the face.
class WordCollector {
public:
    explicit WordCollector(const Elements& elements) : elements_(elements) {}

    void holder(std::size_t element, const std::string& prefix) {
        for (AttributeText& attribute : sorted_attributes(elements_[element])) {
            // A face's Index is already in the name of everything it holds.
            if (!prefix.empty() && attribute.name == "Index") continue;
            attribute.name.insert(0, prefix);
            words_.attributes.push_back(std::move(attribute));
        }
        const std::vector<std::size_t> children = children_of(elements_, element);
        std::map<std::string_view, std::size_t> occurrences;
        for (const std::size_t child : children) ++occurrences[elements_[child].local_name];
        for (const std::size_t child : children) {
            const SourceElement& own = elements_[child];
            if (prefix.empty() && own.local_name == "PanelFace") {
                holder(child, face_name(own) + " ");
                continue;
            }
            const std::string name = prefix + std::string(own.local_name);
            if (!has_children(elements_, child)) {
                // An empty container (`<grooves/>`) lists nothing; a part
                // standing on its own (`<VerticalDrill …/>`) is one entry.
                PartList& list = lists_[name];
                if (!own.attributes.empty()) list.entries.push_back(own_text(elements_, child));
                continue;
            }
            for (AttributeText& attribute : sorted_attributes(own)) {
                attribute.name.insert(0, name + " ");
                words_.attributes.push_back(std::move(attribute));
            }
            PartList& list = lists_[name];
            // One outline is one shape; several of a name are parts like any.
            list.outline =
                occurrences[own.local_name] == 1 && holds_only_vertices(elements_, child);
            for (const std::size_t part : children_of(elements_, child))
                list.entries.push_back(own_text(elements_, part));
        }
    }

    PanelWords finish() && {
        for (auto& [name, list] : lists_) {
            list.name = name;
            words_.lists.push_back(std::move(list));
        }
        std::stable_sort(
            words_.attributes.begin(), words_.attributes.end(),
            [](const AttributeText& a, const AttributeText& b) { return a.name < b.name; });
        return std::move(words_);
    }

private:
    const Elements& elements_;
    PanelWords words_;
    std::map<std::string, PartList> lists_;
};

}  // namespace

PanelWords panel_words(const PanelReport& report) {
    const Elements elements = source_elements(report);
    if (elements.empty()) return {};
    WordCollector collector(elements);
    collector.holder(0, "");
    return std::move(collector).finish();
}

std::string panel_own_text(const PanelReport& report) {
    const Elements elements = source_elements(report);
    if (elements.empty()) return {};
    return own_text(elements, 0);
}

}  // namespace dravel::findings
