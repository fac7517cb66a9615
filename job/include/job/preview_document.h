#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "viewer/preview_page.h"

namespace dravel::view {

// Reads the bytes of a file as the job to preview, through the one flow of a
// job of every program. The conversion core decides what it is: a document
// with Sontrak panels and no plate is a production document, whose panels
// are shown as they are; anything else is a Mirelda panel list, converted in
// memory as dravel converts it, each plate's findings and conversion lines
// with its card. The findings are those of every program; the error texts
// are dravel's.
Result<PreviewJob> read_job(std::string_view bytes, std::string_view source_name);

// read_job, then the page as one text.
Result<std::string> preview_document(std::string_view bytes, std::string_view source_name);

}  // namespace dravel::view
