#pragma once

#include <string>
#include <string_view>

namespace dravel {

// Windows takes both "/" and "\" as separators and knows drives ("D:") and
// network roots ("\\server\share"); POSIX has only "/".
enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle native_path_style = PathStyle::windows;
#else
inline constexpr PathStyle native_path_style = PathStyle::posix;
#endif

// The input path with its extension replaced by "Sontrak.xml", in the input's
// folder. A path that ends in a root, a drive or ".." is given back unchanged.
std::string default_output_path(std::string_view input, PathStyle style);

// The same rule with another extension (given without its leading dot).
std::string path_with_extension(std::string_view input, PathStyle style,
                                std::string_view extension);

// The default output of the reverse direction: a trailing ".Sontrak.xml" (any
// case) becomes ".Mirelda.xml", any other extension is replaced by
// "Mirelda.xml" as above.
std::string reverse_output_path(std::string_view input, PathStyle style);

// `name` inside `folder`, with one separator between them ("\" on Windows).
std::string path_in_folder(std::string_view folder, std::string_view name, PathStyle style);

// The folder that holds `path` as written ("a/b" for "a/b/c.xml", "/" for
// "/c.xml"), or the empty text for a bare name.
std::string parent_folder(std::string_view path, PathStyle style);

}  // namespace dravel
