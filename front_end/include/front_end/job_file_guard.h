#pragma once

// dravel is where a careless drop lands: Explorer hands it every file that
// was dropped, so the second job would be taken for the output. Before
// anything is written, an output that is a job file is refused.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace dravel {

// How much of an existing output is read to tell what it is.
inline constexpr std::size_t job_sniff_size = std::size_t{64} << 10;

// Whether a file that begins with these bytes is a Mirelda panel list: its
// root element is `patchs` (with any prefix). A byte-order mark (UTF-8, or
// UTF-16 in either order), an XML declaration, a document type, comments,
// processing instructions and white space before it are passed over; the
// markup is ASCII in UTF-8 and GBK alike. A beginning that ends before the
// root element's name does is not taken for one.
bool begins_as_panel_list(std::string_view beginning);

// "拒绝写入 {output}: 它是 Mirelda 板件清单，写入会使这份清单丢失"
std::string panel_list_output_message(std::string_view output);

// Refuses an output that is the input itself (by identity, however either
// path is written) or that is an existing panel list. Any other existing
// file, a converted document among them, may be replaced.
Result<void> refuse_to_destroy_job(const std::string& output, const std::string& input);

}  // namespace dravel
