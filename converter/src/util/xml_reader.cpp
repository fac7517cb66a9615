#include "util/xml_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/utf8.h"
#include "util/xml_bytes.h"
#include "util/xml_fault.h"
#include "util/xml_outline.h"

namespace dravel::xml {
namespace {

constexpr std::string_view xml_namespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view xmlns_namespace = "http://www.w3.org/2000/xmlns/";

// Distinct (prefix, namespace name) pairs a document may declare, the
// predeclared xml pair included.
constexpr std::size_t namespace_limit = 65536;

// Above this many attributes on one element, duplicates are found through a
// hash table instead of comparing each attribute with all those before it.
constexpr std::size_t linear_duplicate_limit = 16;
// Bytes from which a fragment's arrays are sized before it is read.
constexpr std::size_t large_fragment = std::size_t{64} * 1024;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text is valid UTF-8 when it comes from the input decoder; anything
// else reads as U+FFFD one byte at a time.
CodePoint decode_at(std::string_view text, std::size_t offset) {
    return decode_utf8_at(text, offset);
}

bool is_xml_char(char32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    return c != 0xFFFE && c != 0xFFFF;
}

bool is_name_start(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(char32_t c) {
    if (is_name_start(c)) return true;
    if (c < 0x80) return (c >= '0' && c <= '9') || c == '-' || c == '.';
    return c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

struct ByteCounts {
    std::size_t first = 0;
    std::size_t second = 0;
};

// How often two byte values occur in the text, eight bytes at a time: a byte
// of x = word ^ pattern is zero exactly where the word holds the value, and
// ((x & 0x7F..) + 0x7F..) | x has the high bit of such a byte clear and of
// every other byte set. The multiplication adds up the flags of the eight
// bytes in the top byte.
ByteCounts count_bytes(std::string_view text, char first, char second) {
    constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t high_bits = 0x8080808080808080ull;
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const auto zero_bytes = [&](std::uint64_t x) {
        const std::uint64_t flags = (~(((x & low_bits) + low_bits) | x) & high_bits) >> 7;
        return static_cast<std::size_t>((flags * ones) >> 56);
    };
    const std::uint64_t first_pattern = ones * static_cast<unsigned char>(first);
    const std::uint64_t second_pattern = ones * static_cast<unsigned char>(second);
    ByteCounts counts;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the instructions: each
    // byte lane counts its matches (a match compares to -1) for at most 255
    // blocks, and the lanes are then summed into the totals.
    const __m128i first_bytes = _mm_set1_epi8(first);
    const __m128i second_bytes = _mm_set1_epi8(second);
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= text.size()) {
        const std::size_t blocks = std::min<std::size_t>((text.size() - i) / 16, 255);
        __m128i first_lanes = zero;
        __m128i second_lanes = zero;
        for (std::size_t block = 0; block < blocks; ++block, i += 16) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            first_lanes = _mm_sub_epi8(first_lanes, _mm_cmpeq_epi8(bytes, first_bytes));
            second_lanes = _mm_sub_epi8(second_lanes, _mm_cmpeq_epi8(bytes, second_bytes));
        }
        const auto lane_sum = [&](__m128i lanes) {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                   static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
        };
        counts.first += lane_sum(first_lanes);
        counts.second += lane_sum(second_lanes);
    }
#endif
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        counts.first += zero_bytes(word ^ first_pattern);
        counts.second += zero_bytes(word ^ second_pattern);
    }
    for (; i < text.size(); ++i) {
        counts.first += text[i] == first;
        counts.second += text[i] == second;
    }
    return counts;
}

struct QualifiedName {
    std::string_view prefix;
    std::string_view local;
    std::size_t end = 0;
};

// A prefix binding in scope; `element` is the element that declared it.
struct Binding {
    std::string_view uri;
    std::uint32_t element;
};

// (prefix, namespace name) pair for the document-wide namespace count; the
// default namespace has no prefix.
struct NamespacePair {
    bool has_prefix;
    std::string_view prefix;
    std::string_view uri;
    bool operator==(const NamespacePair&) const = default;
};

struct NamespacePairHash {
    std::size_t operator()(const NamespacePair& pair) const {
        const std::size_t h = std::hash<std::string_view>{}(pair.prefix);
        return (h * 31 + std::hash<std::string_view>{}(pair.uri)) ^ (pair.has_prefix ? 1u : 0u);
    }
};

// Whether reading goes on. The fault that stopped it waits in the parser,
// so that the hot paths pass a flag in a register and nothing else.
struct [[nodiscard]] Status {
    bool ok = true;
    explicit operator bool() const { return ok; }
};

// An element's name as written, prefix included (":plate" is written "plate").
std::string_view written_name(std::string_view prefix, std::string_view local) {
    if (prefix.empty()) return local;
    return {prefix.data(), static_cast<std::size_t>(local.data() + local.size() - prefix.data())};
}

// What a run of the parser keeps:
// - tree: the whole document's elements and attributes;
// - outline: only the open elements and the tag being read, with where the
//   watched elements stand; every check of the tree run is made;
// - fragment: the tree of one element that an outline run has read
//   whole, without resolving namespaces again, whose declarations may stand
//   outside it;
// - checked_fragment: the tree of one element that an outline run passed
//   over, checked as the tree run checks it.
enum class Mode { tree, outline, fragment, checked_fragment };

class Parser {
public:
    Parser(std::string_view text, Document& document, Mode mode)
        : text_(text), document_(document), mode_(mode) {
        namespaces_seen_.insert({true, "xml", xml_namespace});
    }

    // The outline run's record: which names to watch and where to put them,
    // and whether their elements are passed over rather than read (never
    // when they are to be keyed).
    void watch(std::span<const WatchedName> watched, Outline& outline, bool pass_over) {
        watched_ = watched;
        outline_ = &outline;
        outline.spans.assign(watched.size(), {});
        pass_over_watched_ =
            pass_over && std::none_of(watched.begin(), watched.end(), [](const WatchedName& name) {
                return static_cast<bool>(name.key);
            });
    }

    Status run();
    // Goes on from where a run stopped at its meeting point.
    Status run_on();

    // An outline shared between two threads: both runs read up to `branch`,
    // the '<' of the first watched element, and note the elements open
    // there. The first half's run stops at `meeting`, a later '<', when it
    // gets there with elements of the same names open; the second half's
    // run goes on from `meeting` as soon as it is at `branch`, in the state
    // the first gets there in. No namespace may be in scope at either point:
    // nothing else of the state lasts from one piece of markup to the next
    // (but the counts toward the reader's limits).
    void share(std::size_t branch, std::size_t meeting, bool second_half) {
        mark_ = branch;
        branch_ = branch;
        meeting_ = meeting;
        second_half_ = second_half;
    }
    // Whether the run stopped at, or went on from, the meeting point.
    bool met() const { return met_; }

    // The fault that stopped a failed run.
    const ReaderError& error() const { return *error_; }
    // False when a run stopped without a fault: an outline gave up passing
    // over an element's content.
    bool failed() const { return error_.has_value(); }

private:
    struct OpenElement {
        std::uint32_t element;
        std::uint32_t last_child;
        std::size_t first_declaration;       // index into declared_
        std::uint32_t watched = no_element;  // outline: the watched name, if any
    };

    // A second default namespace declaration in a start tag: a duplicate
    // attribute, reported in attribute order at the tag's end.
    struct DuplicateDefault {
        std::size_t attributes_before = std::string_view::npos;
        std::size_t name_offset = 0;
    };

    // The start tag being read: where its attributes begin in the document
    // and what its namespace declarations have shown so far.
    struct StartTag {
        std::size_t first_attribute = 0;
        bool has_default_declaration = false;
        DuplicateDefault duplicate_default;
    };

    void reserve_arrays();
    Status parse_declaration();
    Status parse_markup();
    Status parse_start_tag(std::size_t lt);
    std::uint32_t add_element(const QualifiedName& name);
    Status parse_attribute(std::size_t& i, StartTag& tag);
    Status parse_end_tag(std::size_t lt);
    Status parse_comment(std::size_t lt);
    Status parse_cdata(std::size_t lt);
    Status parse_processing_instruction(std::size_t lt);
    Status parse_text();
    Status parse_attribute_value(char quote, std::string_view& value);
    Status parse_reference(std::size_t amp, char32_t& character, std::size_t& end);
    Status declare_namespace(bool is_default, std::string_view prefix, std::string_view uri,
                             std::size_t name_offset);
    Status check_tag_names(const Element& element, std::size_t name_offset,
                           DuplicateDefault duplicate);
    bool read_name(std::size_t start, std::size_t& end) const;
    void close_element(std::uint32_t index, std::size_t first_declaration);
    std::uint32_t watched_name(std::string_view local_name) const;
    void start_watched(std::uint32_t name, std::uint32_t index, std::size_t lt);
    void end_watched(std::uint32_t name);
    std::size_t pass_over_content(std::size_t i) const;
    std::size_t other_markup_end(std::size_t lt) const;
    Status pass_over_element(std::uint32_t watched, std::size_t lt, const QualifiedName& name);
    std::size_t start_tag_end(std::size_t i) const;
    Status finish_start_tag(std::uint32_t index, std::size_t lt, std::string_view local_name,
                            bool self_closing, std::size_t first_declaration,
                            std::size_t first_stored);

    bool read_qualified_name(std::size_t start, QualifiedName& name) const;
    bool read_any_qualified_name(std::size_t start, QualifiedName& name) const;
    std::size_t skip_spaces(std::size_t i) const {
        while (i < text_.size() && is_space(text_[i])) ++i;
        return i;
    }

    // The '=' and the opening quote of an attribute or pseudo-attribute value,
    // with white space around the '='; `i` ends just past the quote. The end
    // of input anywhere here ends the stream.
    Status read_equals_and_quote(std::size_t& i, char& quote) {
        const std::size_t size = text_.size();
        if (i == size) return fault(ReaderFault::end_of_stream);
        if (text_[i] != '=') return fault(ReaderFault::expected_character, i, "=");
        i = skip_spaces(i + 1);
        if (i == size) return fault(ReaderFault::end_of_stream);
        quote = text_[i];
        if (quote != '"' && quote != '\'') return fault(ReaderFault::expected_quote, i);
        ++i;
        return {};
    }
    bool starts_with_at(std::size_t i, std::string_view s) const {
        return text_.substr(i).starts_with(s);
    }
    // The input ends part-way through `expected` (or right at `i`), so what
    // is open there is unterminated rather than wrong.
    bool ends_within(std::size_t i, std::string_view expected) const {
        return text_.size() - i < expected.size() && expected.starts_with(text_.substr(i));
    }
    bool is_non_xml_at(std::size_t i) const { return !is_xml_char(decode_at(text_, i).value); }
    std::optional<std::string_view> resolve(std::string_view prefix) const;

    // Stops the reading at its first fault, for `return fault(…);`.
    Status fault(ReaderFault kind, std::size_t offset = 0, std::string_view quoted = {},
                 std::string_view found = {}) {
        error_.emplace(kind, offset, quoted, found);
        return Status{false};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    Document& document_;
    const Mode mode_;
    std::optional<ReaderError> error_;
    // Counted apart from the arrays, which an outline run keeps short.
    std::uint64_t element_total_ = 0;
    std::uint64_t attribute_total_ = 0;

    std::span<const WatchedName> watched_;
    Outline* outline_ = nullptr;
    bool pass_over_watched_ = false;
    // An outline shared between two threads: the next point to look out
    // for, the two points, and the names open at the branch.
    std::size_t mark_ = std::string_view::npos;
    std::size_t branch_ = std::string_view::npos;
    std::size_t meeting_ = std::string_view::npos;
    bool second_half_ = false;
    bool met_ = false;
    std::vector<std::pair<std::string_view, std::string_view>> branch_path_;
    bool at_shared_point();
    std::vector<std::pair<std::string_view, std::string_view>> open_path() const;

    std::vector<OpenElement> open_;
    std::vector<std::size_t> open_spans_;     // outline: the watched elements open, innermost last
    std::vector<std::string_view> tag_uris_;  // namespace names of the current tag's attributes
    std::vector<std::uint32_t> slot_table_;   // duplicate search for tags with many attributes

    // Namespace scopes: per prefix (the empty key stands for the default
    // namespace) the stack of bindings in scope, and the keys in the order
    // they were declared so that closing an element can drop its own.
    std::unordered_map<std::string_view, std::vector<Binding>> bindings_;
    std::vector<std::string_view> declared_;
    std::unordered_set<NamespacePair, NamespacePairHash> namespaces_seen_;
};

// A plain XML name (colons allowed anywhere), as processing-instruction
// targets and entity references use.
bool Parser::read_name(std::size_t start, std::size_t& end) const {
    if (start == text_.size()) return false;
    const CodePoint first = decode_at(text_, start);
    if (!is_name_start(first.value)) return false;
    std::size_t i = start + first.length;
    while (i < text_.size()) {
        if (byte_class(text_[i]) & ascii_name) {
            ++i;
            continue;
        }
        const CodePoint cp = decode_at(text_, i);
        if (!is_name_char(cp.value)) break;
        i += cp.length;
    }
    end = i;
    return true;
}

// Kept apart from the general way so that the common case, read for every
// tag and attribute, costs no call.
inline bool Parser::read_qualified_name(std::size_t start, QualifiedName& name) const {
    // Nearly every name is plain ASCII without a prefix: a letter or '_',
    // then letters, digits, '-', '_' and '.'. Anything else takes the
    // general way from the start.
    if (start < text_.size()) {
        const char first = text_[start];
        if ((byte_class(first) & ascii_name) && !(first >= '0' && first <= '9') && first != '-' &&
            first != '.') {
            std::size_t end = start + 1;
            end = past_blocks(text_, end, ascii_name_bytes);
            while (end < text_.size() && (byte_class(text_[end]) & ascii_name)) ++end;
            if (end == text_.size() ||
                (text_[end] != ':' && static_cast<unsigned char>(text_[end]) < 0x80)) {
                name.prefix = text_.substr(start, 0);  // empty, but where the name starts
                name.local = text_.substr(start, end - start);
                name.end = end;
                return true;
            }
        }
    }
    return read_any_qualified_name(start, name);
}

[[gnu::noinline]] bool Parser::read_any_qualified_name(std::size_t start,
                                                       QualifiedName& name) const {
    std::size_t i = start;
    std::size_t colon = std::string_view::npos;
    while (i < text_.size()) {
        const char c = text_[i];
        if (byte_class(c) & ascii_name) {
            ++i;
        } else if (c == ':') {
            if (colon != std::string_view::npos) return false;
            colon = i;
            ++i;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            const CodePoint cp = decode_at(text_, i);
            if (!is_name_char(cp.value)) break;
            i += cp.length;
        } else {
            break;
        }
    }
    const auto starts_name = [&](std::string_view part) {
        return !part.empty() && is_name_start(decode_at(part, 0).value);
    };
    if (colon == std::string_view::npos) {
        name.prefix = text_.substr(start, 0);  // empty, but where the name starts
        name.local = text_.substr(start, i - start);
    } else {
        name.prefix = text_.substr(start, colon - start);
        name.local = text_.substr(colon + 1, i - colon - 1);
        if (!name.prefix.empty() && !starts_name(name.prefix)) return false;
    }
    if (!starts_name(name.local)) return false;
    name.end = i;
    return true;
}

Status Parser::run() {
    // A fragment's tree is reused plate after plate and grows as needed; only
    // a large one is sized first, so that its arrays are not copied as they grow.
    if (mode_ == Mode::tree || (mode_ != Mode::outline && text_.size() >= large_fragment)) {
        reserve_arrays();
    }
    if (starts_with_at(0, "\xEF\xBB\xBF")) pos_ = 3;
    if (starts_with_at(pos_, "<?xml") && pos_ + 5 < text_.size() && is_space(text_[pos_ + 5])) {
        if (Status status = parse_declaration(); !status) return status;
    }
    return run_on();
}

Status Parser::run_on() {
    while (pos_ < text_.size()) {
        if (pos_ >= mark_ && at_shared_point()) {
            if (!second_half_) return Status{false};
            continue;
        }
        const char c = text_[pos_];
        Status status;
        if (c == '<') {
            status = parse_markup();
        } else if (!open_.empty()) {
            status = parse_text();
        } else if (is_space(c)) {
            ++pos_;
        } else {
            status = fault(ReaderFault::unknown_token, pos_);
        }
        if (!status) return status;
    }
    if (element_total_ == 0) return fault(ReaderFault::no_root);
    if (!open_.empty()) return fault(ReaderFault::root_not_closed);
    return {};
}

// Sizes the element and attribute arrays once, so that a large document's
// arrays are never copied while they grow. Every element starts with '<' and
// takes at least three characters, every attribute has an '=' and takes at
// least five, so the bounds are never too small. Reserving is only a speed-up:
// when the address space is not there, the arrays grow as they go.
void Parser::reserve_arrays() {
    const ByteCounts counts = count_bytes(text_, '<', '=');
    try {
        document_.elements.reserve(std::min(counts.first, text_.size() / 3));
        document_.attributes.reserve(std::min(counts.second, text_.size() / 5));
    } catch (const std::bad_alloc&) {
    }
}

// At or past the point looked out for; true where the first half's run
// stops, or where the second half's has gone on from the meeting point.
bool Parser::at_shared_point() {
    const std::size_t mark = std::exchange(mark_, std::string_view::npos);
    if (pos_ != mark || !declared_.empty()) return false;
    if (mark == branch_) {
        if (second_half_) {
            // What the first half finds up to here is its own.
            for (std::vector<ElementSpan>& spans : outline_->spans) spans.clear();
            pos_ = meeting_;
            met_ = true;
            return true;
        }
        branch_path_ = open_path();
        mark_ = meeting_;
        return false;
    }
    met_ = open_path() == branch_path_;
    return met_;
}

std::vector<std::pair<std::string_view, std::string_view>> Parser::open_path() const {
    std::vector<std::pair<std::string_view, std::string_view>> path;
    for (const OpenElement& open : open_) {
        const Element& element = document_.elements[open.element];
        path.emplace_back(element.prefix, element.local_name);
    }
    return path;
}

Status Parser::parse_declaration() {
    // `<?xml` and one white space character are already known to be there.
    // Its values are checked for characters but not interpreted: the text
    // is UTF-8 whatever the declaration says. Input that ends while a
    // pseudo-attribute's name, '=' or value is awaited ends the stream;
    // once they are complete, only the missing '?>' is reported.
    const std::size_t size = text_.size();
    std::size_t i = skip_spaces(pos_ + 6);
    const auto read_pseudo_attribute = [&](std::string_view name) -> Status {
        i = skip_spaces(i + name.size());
        char quote = 0;
        if (Status status = read_equals_and_quote(i, quote); !status) return status;
        while (true) {
            if (i == size) return fault(ReaderFault::end_of_stream);
            const char c = text_[i];
            if (c == quote) break;
            if (c == '<') return fault(ReaderFault::unescaped_less_than, i);
            if ((byte_class(c) & special_in_text) && is_non_xml_at(i)) {
                return fault(ReaderFault::non_xml_character, i);
            }
            ++i;
        }
        ++i;
        return {};
    };
    if (!starts_with_at(i, "version")) {
        return ends_within(i, "version") ? fault(ReaderFault::end_of_stream)
                                         : fault(ReaderFault::expected_text, i, "version");
    }
    if (Status status = read_pseudo_attribute("version"); !status) return status;
    for (std::string_view name : {std::string_view("encoding"), std::string_view("standalone")}) {
        const std::size_t after_space = skip_spaces(i);
        if (after_space > i && after_space < size && ends_within(after_space, name)) {
            return fault(ReaderFault::end_of_stream);
        }
        if (after_space > i && starts_with_at(after_space, name)) {
            i = after_space;
            if (Status status = read_pseudo_attribute(name); !status) return status;
        }
    }
    i = skip_spaces(i);
    if (!starts_with_at(i, "?>")) {
        return fault(ReaderFault::expected_text, ends_within(i, "?>") ? size : i, "?>");
    }
    pos_ = i + 2;
    return {};
}

Status Parser::parse_markup() {
    const std::size_t lt = pos_;
    if (lt + 1 == text_.size()) return fault(ReaderFault::end_of_stream);
    const bool in_prolog = element_total_ == 0;
    const bool in_content = !open_.empty();
    switch (text_[lt + 1]) {
        case '?':
            if (starts_with_at(lt, "<?xml") && lt + 5 < text_.size() && is_space(text_[lt + 5])) {
                return fault(ReaderFault::unexpected_declaration, lt);
            }
            return parse_processing_instruction(lt);
        case '!':
            if (starts_with_at(lt, "<!--")) return parse_comment(lt);
            if (in_content && starts_with_at(lt, "<![CDATA[")) return parse_cdata(lt);
            if (in_prolog && starts_with_at(lt, "<!DOCTYPE")) return fault(ReaderFault::doctype);
            return fault(ReaderFault::unknown_token, lt);
        case '/': return parse_end_tag(lt);
        default:
            if (!in_prolog && !in_content) return fault(ReaderFault::unknown_token, lt);
            return parse_start_tag(lt);
    }
}

Status Parser::parse_comment(std::size_t lt) {
    std::size_t i = lt + 4;
    while (true) {
        if (i == text_.size()) return fault(ReaderFault::expected_text, i, "-->");
        const char c = text_[i];
        if (c == '-' && i + 1 < text_.size() && text_[i + 1] == '-') {
            if (i + 2 == text_.size()) {
                return fault(ReaderFault::expected_text, text_.size(), "-->");
            }
            if (text_[i + 2] != '>') return fault(ReaderFault::double_hyphen_in_comment, lt);
            pos_ = i + 3;
            return {};
        }
        if ((byte_class(c) & special_in_text) && is_non_xml_at(i)) {
            return fault(ReaderFault::non_xml_character, i);
        }
        ++i;
    }
}

Status Parser::parse_cdata(std::size_t lt) {
    std::size_t i = lt + 9;
    while (true) {
        if (i == text_.size()) return fault(ReaderFault::expected_text, i, "]]>");
        const char c = text_[i];
        if (c == ']' && starts_with_at(i, "]]>")) {
            pos_ = i + 3;
            return {};
        }
        if ((byte_class(c) & special_in_text) && is_non_xml_at(i)) {
            return fault(ReaderFault::non_xml_character, i);
        }
        ++i;
    }
}

Status Parser::parse_processing_instruction(std::size_t lt) {
    const std::size_t target = lt + 2;
    if (target == text_.size()) return fault(ReaderFault::end_of_stream);
    std::size_t i = 0;
    if (!read_name(target, i)) return fault(ReaderFault::invalid_name, target);
    if (!starts_with_at(i, "?>")) {
        // Content must be set off from the target by white space.
        if (i == text_.size() || !is_space(text_[i])) {
            return fault(ReaderFault::expected_text, ends_within(i, "?>") ? text_.size() : i, "?>");
        }
        while (true) {
            if (i == text_.size()) return fault(ReaderFault::expected_text, i, "?>");
            const char c = text_[i];
            if (c == '?' && starts_with_at(i, "?>")) break;
            if ((byte_class(c) & special_in_text) && is_non_xml_at(i)) {
                return fault(ReaderFault::non_xml_character, i);
            }
            ++i;
        }
    }
    pos_ = i + 2;
    return {};
}

Status Parser::parse_text() {
    std::size_t i = pos_;
    const std::size_t size = text_.size();
    while (i < size) {
        const char c = text_[i];
        if (!(byte_class(c) & special_in_text)) {
            ++i;
            continue;
        }
        if (c == '<') break;
        if (c == '&') {
            char32_t character;
            if (Status status = parse_reference(i, character, i); !status) return status;
            continue;
        }
        if (c == ']') {
            if (starts_with_at(i, "]]>")) return fault(ReaderFault::cdata_end_in_text, i);
        } else if (is_non_xml_at(i)) {
            return fault(ReaderFault::non_xml_character, i);
        }
        ++i;
    }
    pos_ = i;
    return {};
}

Status Parser::parse_reference(std::size_t amp, char32_t& character, std::size_t& end) {
    std::size_t i = amp + 1;
    const std::size_t size = text_.size();
    if (i == size) return fault(ReaderFault::malformed_reference, amp);
    if (text_[i] == '#') {
        ++i;
        unsigned base = 10;
        if (i < size && text_[i] == 'x') {
            base = 16;
            ++i;
        }
        const std::size_t digits = i;
        std::uint64_t value = 0;
        bool too_large = false;
        while (i < size) {
            const char c = text_[i];
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (base == 16 && c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (base == 16 && c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                break;
            }
            if (!too_large) {
                value = value * base + digit;
                too_large = value > 0xFFFFFFFFu;
            }
            ++i;
        }
        if (i == digits || i == size || text_[i] != ';' || too_large) {
            return fault(ReaderFault::malformed_reference, amp);
        }
        const auto code = static_cast<char32_t>(value);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            character = 0xFFFD;
        } else if (!is_xml_char(code)) {
            return fault(ReaderFault::malformed_reference, amp);
        } else {
            character = code;
        }
        end = i + 1;
        return {};
    }
    const std::size_t name_start = i;
    if (!read_name(name_start, i) || i == size || text_[i] != ';') {
        return fault(ReaderFault::malformed_reference, amp);
    }
    const std::string_view name = text_.substr(name_start, i - name_start);
    if (name == "amp") {
        character = '&';
    } else if (name == "lt") {
        character = '<';
    } else if (name == "gt") {
        character = '>';
    } else if (name == "quot") {
        character = '"';
    } else if (name == "apos") {
        character = '\'';
    } else {
        return fault(ReaderFault::unknown_entity, amp, name);
    }
    end = i + 1;
    return {};
}

Status Parser::parse_attribute_value(char quote, std::string_view& value) {
    // pos_ stands after the opening quote. The value stays a view into the
    // text unless a reference or a line break forces a rewritten copy.
    const std::size_t start = pos_;
    const std::size_t size = text_.size();
    std::string* rewritten = nullptr;
    std::size_t run = start;
    std::size_t i = start;
    const auto rewrite = [&](std::size_t upto) -> std::string& {
        if (rewritten == nullptr) rewritten = &document_.storage.emplace_back();
        rewritten->append(text_.data() + run, upto - run);
        return *rewritten;
    };
    while (true) {
        i = past_blocks(text_, i, ordinary_value_bytes);
        if (i == size) return fault(ReaderFault::end_of_stream);
        const char c = text_[i];
        if (!(byte_class(c) & special_in_value)) {
            ++i;
            continue;
        }
        if (c == quote) break;
        switch (c) {
            case '"':
            case '\'': ++i; break;
            case '<': return fault(ReaderFault::unescaped_less_than, i);
            case '&': {
                char32_t character;
                std::size_t end;
                if (Status status = parse_reference(i, character, end); !status) return status;
                append_utf8(rewrite(i), character);
                i = run = end;
                break;
            }
            case '\t':
            case '\n':
            case '\r': {
                rewrite(i).push_back(' ');
                i += (c == '\r' && i + 1 < size && text_[i + 1] == '\n') ? 2 : 1;
                run = i;
                break;
            }
            default:
                if (is_non_xml_at(i)) return fault(ReaderFault::non_xml_character, i);
                ++i;
                break;
        }
    }
    if (rewritten == nullptr) {
        value = text_.substr(start, i - start);
    } else {
        rewrite(i);
        value = *rewritten;
    }
    pos_ = i + 1;
    return {};
}

std::optional<std::string_view> Parser::resolve(std::string_view prefix) const {
    if (prefix == "xml") return xml_namespace;
    const auto found = bindings_.find(prefix);
    if (found == bindings_.end() || found->second.empty()) return std::nullopt;
    return found->second.back().uri;
}

Status Parser::declare_namespace(bool is_default, std::string_view prefix, std::string_view uri,
                                 std::size_t name_offset) {
    if (uri == xmlns_namespace) return fault(ReaderFault::xmlns_uri_declared, name_offset);
    if (!is_default && prefix == "xml") {
        if (uri != xml_namespace) return fault(ReaderFault::xml_prefix_wrong_uri, name_offset);
    } else if (uri == xml_namespace) {
        return fault(ReaderFault::xml_uri_other_prefix, name_offset);
    }
    const std::string_view key = is_default ? std::string_view() : prefix;
    const auto element = static_cast<std::uint32_t>(document_.elements.size() - 1);
    std::vector<Binding>& scope = bindings_[key];
    // A second default declaration is a duplicate attribute, found at the tag's end.
    if (!is_default && !scope.empty() && scope.back().element == element) {
        return fault(ReaderFault::namespace_redefined, name_offset, key);
    }
    if (namespaces_seen_.insert({!is_default, key, uri}).second &&
        namespaces_seen_.size() > namespace_limit) {
        return fault(ReaderFault::too_many_namespaces);
    }
    scope.push_back({uri, element});
    declared_.push_back(key);
    return {};
}

// Appends the element of a start tag and links it to its parent.
std::uint32_t Parser::add_element(const QualifiedName& name) {
    const auto index = static_cast<std::uint32_t>(document_.elements.size());
    ++element_total_;
    Element& element = document_.elements.emplace_back();
    element.prefix = name.prefix;
    element.local_name = name.local;
    element.first_attribute = static_cast<std::uint32_t>(document_.attributes.size());
    // An outline's closed elements are gone: it links nothing.
    if (!open_.empty() && mode_ != Mode::outline) {
        OpenElement& parent = open_.back();
        element.parent = parent.element;
        if (parent.last_child == no_element) {
            document_.elements[parent.element].first_child = index;
        } else {
            document_.elements[parent.last_child].next_sibling = index;
        }
        parent.last_child = index;
    }
    return index;
}

Status Parser::parse_start_tag(std::size_t lt) {
    const std::size_t name_offset = lt + 1;
    QualifiedName name;
    if (!read_qualified_name(name_offset, name)) {
        return fault(ReaderFault::invalid_name, name_offset);
    }
    if (name.prefix == "xmlns") return fault(ReaderFault::xmlns_prefix_used, name_offset);
    if (element_total_ >= no_element - 1) return fault(ReaderFault::too_many_nodes);
    if (pass_over_watched_) {
        if (const std::uint32_t watched = watched_name(name.local); watched != no_element) {
            return pass_over_element(watched, lt, name);
        }
    }

    const std::uint32_t index = add_element(name);
    if (mode_ == Mode::outline && element_total_ == 1) outline_->root_name = name.local;
    const std::size_t first_declaration = declared_.size();
    const std::size_t first_stored = document_.storage.size();
    StartTag tag;
    tag.first_attribute = document_.attributes.size();

    std::size_t i = name.end;
    const std::size_t size = text_.size();
    bool self_closing = false;
    while (true) {
        if (i == size) return fault(ReaderFault::end_of_stream);
        char c = text_[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/') {
            ++i;
            if (i == size) return fault(ReaderFault::end_of_stream);
            if (text_[i] != '>') return fault(ReaderFault::expected_character, i, ">");
            ++i;
            self_closing = true;
            break;
        }
        if (!is_space(c)) return fault(ReaderFault::expected_whitespace, i);
        i = skip_spaces(i);
        if (i == size) return fault(ReaderFault::end_of_stream);
        c = text_[i];
        if (c == '>' || c == '/') continue;
        if (Status status = parse_attribute(i, tag); !status) return status;
    }
    pos_ = i;

    Element& finished = document_.elements[index];
    finished.attribute_count =
        static_cast<std::uint32_t>(document_.attributes.size() - finished.first_attribute);
    if (mode_ != Mode::fragment) {
        if (Status status = check_tag_names(finished, name_offset, tag.duplicate_default);
            !status) {
            return status;
        }
    }
    return finish_start_tag(index, lt, name.local, self_closing, first_declaration, first_stored);
}

// What follows a start tag read whole and checked: an outline notes a
// watched element and drops the tag's attributes; a self-closing element
// closes at once, any other opens.
Status Parser::finish_start_tag(std::uint32_t index, std::size_t lt, std::string_view local_name,
                                bool self_closing, std::size_t first_declaration,
                                std::size_t first_stored) {
    std::uint32_t watched = no_element;
    if (mode_ == Mode::outline) {
        watched = watched_name(local_name);
        if (watched != no_element) start_watched(watched, index, lt);
        // The tag's attributes have been checked and keyed; only namespace
        // names, which stay bound, keep their rewritten text.
        document_.attributes.resize(document_.elements[index].first_attribute);
        document_.elements[index].attribute_count = 0;
        if (declared_.size() == first_declaration) document_.storage.resize(first_stored);
    }
    if (self_closing) {
        if (watched != no_element) end_watched(watched);
        close_element(index, first_declaration);
    } else {
        open_.push_back({index, no_element, first_declaration, watched});
    }
    return {};
}

// One attribute of a start tag, name at `i`; leaves `i` after its value.
// Namespace declarations are bound, not stored.
Status Parser::parse_attribute(std::size_t& i, StartTag& tag) {
    const std::size_t attribute_offset = i;
    QualifiedName attribute_name;
    if (!read_qualified_name(i, attribute_name)) return fault(ReaderFault::invalid_name, i);
    const bool is_declaration = attribute_name.prefix == "xmlns";
    const bool is_default_declaration =
        attribute_name.prefix.empty() && attribute_name.local == "xmlns";
    if (is_declaration && attribute_name.local == "xmlns") {
        return fault(ReaderFault::xmlns_prefix_used, attribute_offset);
    }
    i = skip_spaces(attribute_name.end);
    char quote = 0;
    if (Status status = read_equals_and_quote(i, quote); !status) return status;
    pos_ = i;
    std::string_view value;
    if (Status status = parse_attribute_value(quote, value); !status) return status;
    i = pos_;
    if (is_declaration || is_default_declaration) {
        // A fragment's namespaces were checked by the outline run, and what
        // they bind may be declared outside it.
        if (mode_ == Mode::fragment) return {};
        if (Status status = declare_namespace(is_default_declaration, attribute_name.local, value,
                                              attribute_offset);
            !status) {
            return status;
        }
        // A prefix declared twice has already failed; `xmlns` twice is an
        // unprefixed attribute given twice.
        if (is_default_declaration && std::exchange(tag.has_default_declaration, true) &&
            tag.duplicate_default.attributes_before == std::string_view::npos) {
            tag.duplicate_default = {document_.attributes.size() - tag.first_attribute,
                                     attribute_offset};
        }
        return {};
    }
    if (attribute_total_ >= 0xFFFFFFFFu) return fault(ReaderFault::too_many_attributes);
    if (attribute_name.end - attribute_offset >= 0xFFFFFFFFu) {
        return fault(ReaderFault::invalid_name, attribute_offset);
    }
    const bool has_colon = attribute_name.local.data() != attribute_name.prefix.data();
    ++attribute_total_;
    document_.attributes.push_back(
        {attribute_name.local.data(), static_cast<std::uint32_t>(attribute_name.local.size()),
         has_colon ? static_cast<std::uint32_t>(attribute_name.prefix.size() + 1) : 0u, value});
    return {};
}

// Resolves the prefixes of the finished start tag and looks for duplicate
// attributes, in attribute order, the element's own prefix last.
Status Parser::check_tag_names(const Element& element, std::size_t name_offset,
                               DuplicateDefault duplicate) {
    const Attribute* attributes = document_.attributes.data() + element.first_attribute;
    const std::size_t count = element.attribute_count;
    // Names keep their start in the text, even an empty prefix.
    const auto offset_of = [&](const Attribute& attribute) {
        return static_cast<std::size_t>(attribute.prefix().data() - text_.data());
    };
    const auto duplicate_attribute = [&](std::string_view local, std::size_t offset) {
        return fault(ReaderFault::duplicate_attribute, offset, local);
    };
    // An unprefixed attribute is in no namespace, told apart from any
    // namespace name (even an empty one) by having no prefix.
    const auto same_name = [&](std::size_t j, std::size_t k) {
        const Attribute& a = attributes[j];
        const Attribute& b = attributes[k];
        if (a.local_size != b.local_size || (a.local_size > 0 && a.local[0] != b.local[0])) {
            return false;
        }
        return a.local_name() == b.local_name() && a.prefix().empty() == b.prefix().empty() &&
               tag_uris_[j] == tag_uris_[k];
    };
    // Few attributes are compared with those before them; many go through an
    // open-addressing table of attribute numbers (0 marks a free slot).
    const bool hashed = count > linear_duplicate_limit;
    std::size_t mask = 0;
    if (hashed) {
        std::size_t slots = 1;
        while (slots < 2 * count) slots *= 2;
        slot_table_.assign(slots, 0);
        mask = slots - 1;
    }
    tag_uris_.clear();
    for (std::size_t k = 0; k < count; ++k) {
        if (k == duplicate.attributes_before) {
            return duplicate_attribute("xmlns", duplicate.name_offset);
        }
        const Attribute& attribute = attributes[k];
        std::string_view uri;
        if (!attribute.prefix().empty()) {
            const auto resolved = resolve(attribute.prefix());
            if (!resolved) {
                return fault(ReaderFault::unknown_prefix, offset_of(attribute), attribute.prefix());
            }
            uri = *resolved;
        }
        tag_uris_.push_back(uri);
        bool is_duplicate = false;
        if (hashed) {
            const std::size_t hash = std::hash<std::string_view>{}(attribute.local_name()) * 31 +
                                     std::hash<std::string_view>{}(uri);
            std::size_t slot = hash & mask;
            while (slot_table_[slot] != 0 && !is_duplicate) {
                is_duplicate = same_name(slot_table_[slot] - 1, k);
                slot = (slot + 1) & mask;
            }
            if (!is_duplicate) slot_table_[slot] = static_cast<std::uint32_t>(k + 1);
        } else {
            for (std::size_t j = 0; j < k && !is_duplicate; ++j) is_duplicate = same_name(j, k);
        }
        if (is_duplicate) return duplicate_attribute(attribute.local_name(), offset_of(attribute));
    }
    if (duplicate.attributes_before == count) {
        return duplicate_attribute("xmlns", duplicate.name_offset);
    }
    if (!element.prefix.empty() && !resolve(element.prefix)) {
        return fault(ReaderFault::unknown_prefix, name_offset, element.prefix);
    }
    return {};
}

void Parser::close_element(std::uint32_t index, std::size_t first_declaration) {
    document_.elements[index].end = static_cast<std::uint32_t>(document_.elements.size());
    while (declared_.size() > first_declaration) {
        bindings_[declared_.back()].pop_back();
        declared_.pop_back();
    }
    // An outline keeps only the open elements: what closes is the last.
    if (mode_ == Mode::outline) document_.elements.pop_back();
}

// The end of an element whose start tag ends just before `i`, found by the
// markup alone: for well-formed content, just past the '>' of its end tag;
// npos when the content holds a watched element or the input ends first.
// Nothing is checked here: the content is read in full later, as a tree of
// its own, and a document whose content is not well formed is read again
// from the start.
std::size_t Parser::pass_over_content(std::size_t i) const {
    const std::size_t size = text_.size();
    std::size_t depth = 1;
    while (true) {
        const void* lt = i < size ? std::memchr(text_.data() + i, '<', size - i) : nullptr;
        if (lt == nullptr) return std::string_view::npos;
        i = static_cast<std::size_t>(static_cast<const char*>(lt) - text_.data());
        if (i + 1 >= size) return std::string_view::npos;
        const char next = text_[i + 1];
        if (next == '/' || next == '?' || next == '!') {
            i = other_markup_end(i);
            if (i == std::string_view::npos || (next == '/' && --depth == 0)) return i;
            continue;
        }
        // A start tag: its name up to white space, '/' or '>', the local
        // part after a colon.
        std::size_t name_end = i + 1;
        while (name_end < size && !is_space(text_[name_end]) && text_[name_end] != '/' &&
               text_[name_end] != '>') {
            ++name_end;
        }
        std::string_view name = text_.substr(i + 1, name_end - i - 1);
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        if (watched_name(name) != no_element) return std::string_view::npos;
        i = start_tag_end(name_end);
        if (i == std::string_view::npos) return i;
        if (text_[i - 2] != '/') ++depth;
    }
}

// A watched element passed over whole, its start tag too, by its markup
// alone: the element is read and checked on its own later.
Status Parser::pass_over_element(std::uint32_t watched, std::size_t lt, const QualifiedName& name) {
    if (++element_total_ == 1) outline_->root_name = name.local;
    std::size_t end = start_tag_end(name.end);
    if (end != std::string_view::npos && text_[end - 2] != '/') end = pass_over_content(end);
    if (end == std::string_view::npos) return Status{false};
    outline_->spans[watched].push_back({lt, end, {}});
    pos_ = end;
    return {};
}

// Just past the end tag, comment, CDATA section or processing instruction
// whose '<' is at `lt`, by its closing characters alone; npos when the input
// ends first or the markup is none of these.
std::size_t Parser::other_markup_end(std::size_t lt) const {
    const auto past = [&](std::size_t from, std::string_view closing) {
        if (from > text_.size()) return std::string_view::npos;
        const std::size_t found = text_.find(closing, from);
        return found == std::string_view::npos ? found : found + closing.size();
    };
    switch (text_[lt + 1]) {
        case '/': return past(lt + 2, ">");
        case '?': return past(lt + 2, "?>");
        default:
            if (starts_with_at(lt, "<!--")) return past(lt + 4, "-->");
            if (starts_with_at(lt, "<![CDATA[")) return past(lt + 9, "]]>");
            return std::string_view::npos;
    }
}

// Just past the '>' that ends a start tag, found outside quoted values from
// `i` on; npos when the input ends first.
std::size_t Parser::start_tag_end(std::size_t i) const {
    const std::size_t size = text_.size();
    const char* const data = text_.data();
    while (true) {
        i = past_blocks(text_, i, bytes_before_quote_or_tag_end);
        while (i < size && data[i] != '>' && data[i] != '"' && data[i] != '\'') ++i;
        if (i >= size) return std::string_view::npos;
        if (data[i] == '>') return i + 1;
        const void* quote = std::memchr(data + i + 1, data[i], size - i - 1);
        if (quote == nullptr) return std::string_view::npos;
        i = static_cast<std::size_t>(static_cast<const char*>(quote) - data) + 1;
    }
}

std::uint32_t Parser::watched_name(std::string_view local_name) const {
    for (std::size_t i = 0; i < watched_.size(); ++i) {
        if (watched_[i].local_name == local_name) return static_cast<std::uint32_t>(i);
    }
    return no_element;
}

// Its attributes are still there: the key is read from them.
void Parser::start_watched(std::uint32_t name, std::uint32_t index, std::size_t lt) {
    std::vector<ElementSpan>& spans = outline_->spans[name];
    ElementSpan& span = spans.emplace_back();
    span.begin = lt;
    if (watched_[name].key) span.key = watched_[name].key(Node(document_, index), spans.size() - 1);
    open_spans_.push_back(spans.size() - 1);
}

// Called with pos_ just past the element's end.
void Parser::end_watched(std::uint32_t name) {
    outline_->spans[name][open_spans_.back()].end = pos_;
    open_spans_.pop_back();
}

Status Parser::parse_end_tag(std::size_t lt) {
    const std::size_t name_offset = lt + 2;
    if (name_offset == text_.size()) return fault(ReaderFault::end_of_stream);
    QualifiedName name;
    if (!read_qualified_name(name_offset, name)) {
        return fault(ReaderFault::invalid_name, name_offset);
    }
    // The name is matched as soon as it is read: a wrong or unexpected close
    // tag is reported before anything that follows its name.
    if (open_.empty()) return fault(ReaderFault::unexpected_close_tag, lt);
    const OpenElement open = open_.back();
    const Element& element = document_.elements[open.element];
    if (element.prefix != name.prefix || element.local_name != name.local) {
        return fault(ReaderFault::close_tag_mismatch, lt,
                     written_name(element.prefix, element.local_name),
                     written_name(name.prefix, name.local));
    }
    const std::size_t i = skip_spaces(name.end);
    if (i == text_.size()) return fault(ReaderFault::end_of_stream);
    if (text_[i] != '>') return fault(ReaderFault::expected_character, i, ">");
    pos_ = i + 1;
    if (open.watched != no_element) end_watched(open.watched);
    close_element(open.element, open.first_declaration);
    open_.pop_back();
    return {};
}

}  // namespace

Result<Document> parse_document(std::string_view text) {
    Document document;
    Parser parser(text, document, Mode::tree);
    if (!parser.run()) return reader_failure(parser.error(), text);
    return document;
}

namespace {

// Below this size a text is outlined on one thread: a thread costs more
// than the half it would read.
constexpr std::size_t smallest_text_outlined_in_halves = std::size_t{1} << 22;

// The '<' of the first start tag of a watched name from `from` on, or npos.
// It is only a guess (it may stand in a comment or a value): a run of the
// reader must meet it. One look at each '<' for every name: a name that the
// document never holds is not looked for to its end.
std::size_t watched_start_from(std::string_view text, std::span<const WatchedName> watched,
                               std::size_t from) {
    for (std::size_t i = text.find('<', from); i != std::string_view::npos;
         i = text.find('<', i + 1)) {
        const std::string_view rest = text.substr(i + 1);
        for (const WatchedName& name : watched) {
            if (rest.size() > name.local_name.size() && rest.starts_with(name.local_name)) {
                const char after = rest[name.local_name.size()];
                if (is_space(after) || after == '>' || after == '/') return i;
            }
        }
    }
    return std::string_view::npos;
}

Result<Outline> outline_failure(const Parser& parser, std::string_view text) {
    if (!parser.failed()) return fail("the content of an element could not be passed over");
    return reader_failure(parser.error(), text);
}

// The second half, from `meeting` on, is outlined on a thread of its own
// while this one reads the first; where this run meets it in the state it
// was in at `branch`, the halves join. Where it does not, or the second
// half does not read, this run goes on alone, and its error is the
// document's first. Nothing when no thread could be started.
std::optional<Result<Outline>> outline_in_halves(std::string_view text,
                                                 std::span<const WatchedName> watched,
                                                 std::size_t branch, std::size_t meeting) {
    // Whatever may throw before the second half's thread is joined is done
    // before it starts, but the reading itself.
    Document open_elements;
    Outline outline;
    Parser parser(text, open_elements, Mode::outline);
    parser.watch(watched, outline, true);
    parser.share(branch, meeting, false);
    Outline second;
    bool second_read = false;
    std::exception_ptr second_failure;
    std::optional<std::thread> second_run;
    try {
        second_run.emplace([&] {
            try {
                Document second_open;
                Parser second_parser(text, second_open, Mode::outline);
                second_parser.watch(watched, second, true);
                second_parser.share(branch, meeting, true);
                second_read = second_parser.run() && second_parser.met();
            } catch (...) {
                second_failure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    Status status;
    try {
        status = parser.run();
    } catch (...) {
        second_run->join();
        throw;
    }
    second_run->join();
    if (second_failure) std::rethrow_exception(second_failure);
    if (!status && parser.met()) {
        if (second_read) {
            for (std::size_t name = 0; name < outline.spans.size(); ++name) {
                std::vector<ElementSpan>& spans = outline.spans[name];
                std::vector<ElementSpan>& rest = second.spans[name];
                spans.insert(spans.end(), std::make_move_iterator(rest.begin()),
                             std::make_move_iterator(rest.end()));
            }
            return outline;
        }
        status = parser.run_on();
    }
    if (!status) return outline_failure(parser, text);
    return outline;
}

}  // namespace

Result<Outline> outline_document(std::string_view text, std::span<const WatchedName> watched,
                                 OutlineReading reading, unsigned threads) {
    const bool pass_over =
        reading == OutlineReading::pass_over_watched_content &&
        std::none_of(watched.begin(), watched.end(),
                     [](const WatchedName& name) { return static_cast<bool>(name.key); });
    if (pass_over && threads > 1 && text.size() >= smallest_text_outlined_in_halves) {
        const std::size_t branch = watched_start_from(text, watched, 0);
        const std::size_t meeting = watched_start_from(text, watched, text.size() / 2);
        if (branch < meeting && meeting != std::string_view::npos) {
            if (auto shared = outline_in_halves(text, watched, branch, meeting)) {
                return std::move(*shared);
            }
        }
    }
    Document open_elements;
    Outline outline;
    Parser parser(text, open_elements, Mode::outline);
    parser.watch(watched, outline, reading == OutlineReading::pass_over_watched_content);
    if (!parser.run()) return outline_failure(parser, text);
    return outline;
}

Result<void> parse_fragment(std::string_view text, Document& document, FragmentReading reading) {
    document.elements.clear();
    document.attributes.clear();
    document.storage.clear();
    Parser parser(text, document,
                  reading == FragmentReading::check ? Mode::checked_fragment : Mode::fragment);
    if (!parser.run()) return reader_failure(parser.error(), text);
    return success();
}

}  // namespace dravel::xml
