/*
 * Makes a preview by running the shared job flow without a sink, so that only the findings and
 * cards are kept, and renders them as a page.
 */
#include "job/preview_document.h"

#include <utility>

#include "job/job_run.h"

namespace dravel::view {

Result<PreviewJob> read_job(std::string_view bytes, std::string_view source_name) {
    tool::JobRequest request;
    request.preview_source_name = std::string(source_name);
    auto ran = tool::run_job(bytes, request);
    if (!ran) return std::move(ran).take_error();
    // Naming a source makes the listener build a preview, so a successful run has one to
    // dereference.
    return std::move(*std::move(ran).value().preview);
}

Result<std::string> preview_document(std::string_view bytes, std::string_view source_name) {
    Result<PreviewJob> job = read_job(bytes, source_name);
    if (!job) return std::move(job).take_error();
    return preview_page(job.value());
}

}  // namespace dravel::view
