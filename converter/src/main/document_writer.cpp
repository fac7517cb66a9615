/*
 * Gathers the pieces of a document into large blocks and sends them to standard output or to a
 * file. `write` fills the buffer and `send` passes full loads on, opening the file at the first
 * one. `finish` must come last: it sends the remainder and commits the file.
 */
#include "main/document_writer.h"

#include <utility>

#include "main/platform.h"

namespace dravel {
namespace {

// Large enough that a write costs little more than its copy, small enough
// to stay in the cache while it fills.
constexpr std::size_t write_size = std::size_t{1} << 20;

}  // namespace

DocumentWriter::DocumentWriter(std::optional<std::string> path) : path_(std::move(path)) {}

DocumentWriter DocumentWriter::to_standard_output() { return DocumentWriter(std::nullopt); }

DocumentWriter DocumentWriter::to_file(std::string path) { return DocumentWriter(std::move(path)); }

Result<void> DocumentWriter::send(std::string_view bytes) {
    if (!path_) {
        if (auto written = platform::write_stream(platform::Stream::output, bytes); !written) {
            return fail("无法写入标准输出: " + written.error());
        }
        return success();
    }
    if (!file_) {
        Result<OutputFile> opened = OutputFile::open(*path_);
        if (!opened) return std::move(opened).take_error();
        file_.emplace(std::move(opened).value());
    }
    return file_->append(bytes);
}

Result<void> DocumentWriter::write(std::string_view piece) {
    if (pending_.size() + piece.size() < write_size) {
        if (pending_.capacity() < write_size) pending_.reserve(write_size);
        pending_ += piece;
        return success();
    }
    // The buffered bytes go first to keep the order: with 1,000,000 waiting, a piece of 100,000
    // would pass 1,048,576, so the million is sent and the piece starts the next load.
    if (!pending_.empty()) {
        if (auto sent = send(pending_); !sent) return sent;
        pending_.clear();
    }
    if (piece.size() >= write_size) return send(piece);
    pending_ += piece;
    return success();
}

Result<void> DocumentWriter::finish() {
    // An empty document still needs one send, as that is what opens the file.
    if (!pending_.empty() || (path_ && !file_)) {
        if (auto sent = send(pending_); !sent) return sent;
        pending_.clear();
    }
    if (file_) return file_->commit();
    return success();
}

}  // namespace dravel
