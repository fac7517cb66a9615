#pragma once

#include <string>
#include <string_view>

#include "preview_page.h"
#include "util/result.h"

namespace dravel::view {

// Reads the bytes of a file as the job to preview. The root element decides
// what it is: a Mirelda panel list (root `patchs`) is converted in memory as
// dravel would convert it, each plate's log lines and skip reason go with its
// card; anything else is read as a Sontrak production document. The error
// texts are those dravel gives for the same input.
Result<PreviewJob> read_job(std::string_view bytes, std::string_view source_name);

// read_job, then the page.
Result<std::string> preview_document(std::string_view bytes, std::string_view source_name);

}  // namespace dravel::view
