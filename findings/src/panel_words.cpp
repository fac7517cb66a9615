#include "findings/panel_words.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "base/output_text.h"
#include "util/xml_node.h"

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

std::vector<AttributeText> sorted_attributes(xml::Node element) {
    std::vector<AttributeText> attributes;
    attributes.reserve(element.attributes().size());
    for (const xml::Attribute& attribute : element.attributes()) {
        attributes.push_back(
            AttributeText{qualified_name(attribute.prefix(), attribute.local_name()),
                          std::string(attribute.value)});
    }
    std::sort(attributes.begin(), attributes.end(),
              [](const AttributeText& a, const AttributeText& b) { return a.name < b.name; });
    return attributes;
}

// An element and everything inside it. A value is written with its length,
// so that no text it holds can pass for the markers around it. Iterative:
// a hostile document may nest elements deeper than a stack reaches.
void append_own_text(const xml::Document& document, xml::Node element, std::string& text) {
    std::vector<std::uint32_t> open_ends;
    const std::uint32_t last = document.elements[element.index()].end;
    for (std::uint32_t index = element.index(); index < last; ++index) {
        while (!open_ends.empty() && open_ends.back() <= index) {
            text += '>';
            open_ends.pop_back();
        }
        const xml::Element& own = document.elements[index];
        text += '<';
        text += qualified_name(own.prefix, own.local_name);
        for (const AttributeText& attribute : sorted_attributes(xml::Node(document, index))) {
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

std::string own_text(const xml::Document& document, xml::Node element) {
    std::string text;
    append_own_text(document, element, text);
    return text;
}

std::string face_name(xml::Node face) {
    FaceView view;
    view.index = face.value("Index");
    return face_label(view);
}

bool has_children(xml::Node element) {
    const auto children = element.child_elements();
    return children.begin() != children.end();
}

// The vertices of an outline: a plate's point, a Sontrak path's Vertex.
bool is_vertex(xml::Node element) {
    return element.name() == "point" || element.name() == "Vertex";
}

bool holds_only_vertices(xml::Node element) {
    if (!has_children(element)) return false;
    for (xml::Node child : element.child_elements()) {
        if (!is_vertex(child)) return false;
    }
    return true;
}

// Gathers the words of an element that holds parts: the panel itself, and
// a Sontrak panel's faces, whose parts are named after the face.
class WordCollector {
public:
    explicit WordCollector(const xml::Document& document) : document_(document) {}

    void holder(xml::Node element, const std::string& prefix) {
        for (AttributeText& attribute : sorted_attributes(element)) {
            // A face's Index is already in the name of everything it holds.
            if (!prefix.empty() && attribute.name == "Index") continue;
            attribute.name.insert(0, prefix);
            words_.attributes.push_back(std::move(attribute));
        }
        std::map<std::string_view, std::size_t> occurrences;
        for (xml::Node child : element.child_elements()) ++occurrences[child.name()];
        for (xml::Node child : element.child_elements()) {
            if (prefix.empty() && child.name() == "PanelFace") {
                holder(child, face_name(child) + " ");
                continue;
            }
            const std::string name = prefix + std::string(child.name());
            if (!has_children(child)) {
                // An empty container (`<grooves/>`) lists nothing; a part
                // standing on its own (`<VerticalDrill …/>`) is one entry.
                PartList& list = lists_[name];
                if (!child.attributes().empty()) list.entries.push_back(own_text(document_, child));
                continue;
            }
            for (AttributeText& attribute : sorted_attributes(child)) {
                attribute.name.insert(0, name + " ");
                words_.attributes.push_back(std::move(attribute));
            }
            PartList& list = lists_[name];
            // One outline is one shape; several of a name are parts like any.
            list.outline = occurrences[child.name()] == 1 && holds_only_vertices(child);
            for (xml::Node part : child.child_elements())
                list.entries.push_back(own_text(document_, part));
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
    const xml::Document& document_;
    PanelWords words_;
    std::map<std::string, PartList> lists_;
};

}  // namespace

PanelWords panel_words(const PanelReport& report) {
    if (report.source == nullptr || report.source->elements.empty()) return {};
    WordCollector collector(*report.source);
    collector.holder(xml::root(*report.source), "");
    return std::move(collector).finish();
}

std::string panel_own_text(const PanelReport& report) {
    if (report.source == nullptr || report.source->elements.empty()) return {};
    return own_text(*report.source, xml::root(*report.source));
}

}  // namespace dravel::findings
