/*
 * Collects the pieces of a document in a buffer of up to 1 MiB and passes them on in larger
 * blocks. With a path they go to an output file opened at the first block; without one they are
 * held, in memory up to 64 MiB and after that in an anonymous file. Held bytes reach standard
 * output only in finish(), so a conversion that fails midway prints no partial document. Callers
 * write the pieces in order and then call finish(), which also commits the file.
 */
#include "front_end/document_writer.h"

#include <cstring>
#include <utility>

#include "front_end/file_trouble.h"
#include "front_end/platform.h"

namespace dravel {
namespace {

// Large enough that a write costs little more than its copy, small enough
// to stay in the cache while it fills.
constexpr std::size_t write_size = std::size_t{1} << 20;

// Most documents stay in memory; a large one costs a copy on the disk rather
// than its whole size in memory on top of the conversion's own.
constexpr std::size_t held_in_memory = std::size_t{64} << 20;

Result<void> holding_failure(const std::string& description) {
    return fail(io_failure(description), "无法暂存要输出到标准输出的文档: " + description);
}

}  // namespace

DocumentWriter::DocumentWriter(std::optional<std::string> path, FailureWording wording)
    : path_(std::move(path)), wording_(wording) {}

DocumentWriter DocumentWriter::to_standard_output() {
    return DocumentWriter(std::nullopt, FailureWording::fixed);
}

DocumentWriter DocumentWriter::to_file(std::string path, FailureWording wording) {
    return DocumentWriter(std::move(path), wording);
}

Result<void> DocumentWriter::hold(std::string_view bytes) {
    if (!spill_ && held_.size() + bytes.size() <= held_in_memory) {
        held_ += bytes;
        return success();
    }
    // The first block that would pass the limit moves everything held so far into the anonymous
    // file, ahead of the new bytes, so the order is kept. From then on each block goes there,
    // however small.
    if (!spill_) {
        Result<platform::AnonymousFile> created = platform::AnonymousFile::create();
        if (!created) return holding_failure(created.error());
        spill_.emplace(std::move(created).value());
        if (auto written = spill_->write(held_); !written) return holding_failure(written.error());
        spilled_ = held_.size();
        // Swapping with an empty string gives the memory back, which clear() need not do.
        std::string().swap(held_);
    }
    if (auto written = spill_->write(bytes); !written) return holding_failure(written.error());
    spilled_ += bytes.size();
    return success();
}

Result<void> DocumentWriter::release_held() {
    const auto to_output = [](std::string_view bytes) -> Result<void> {
        if (auto written = platform::write_stream(platform::Stream::output, bytes); !written) {
            return fail(io_failure(written.error()), "无法写入标准输出: " + written.error());
        }
        return success();
    };
    if (!spill_) return held_.empty() ? success() : to_output(held_);
    // Read back in whole UTF-8 characters, as a console needs them.
    std::string piece(write_size, '\0');
    std::size_t carried = 0;
    for (std::uint64_t offset = 0; offset < spilled_;) {
        Result<std::size_t> count =
            spill_->read_at(offset, piece.data() + carried, piece.size() - carried);
        if (!count) return holding_failure(count.error());
        // A read of nothing before spilled_ is reached would repeat forever, so it counts as a
        // failure.
        if (count.value() == 0) return holding_failure("failed to read whole buffer");
        offset += count.value();
        std::size_t end = carried + count.value();
        std::size_t cut = end;
        // While more bytes follow, the last character is held back if it is not ASCII, whole or
        // not. A piece ending in E4 B8, two bytes of a three-byte character, is cut before E4 and
        // those two bytes start the next piece.
        if (offset < spilled_) {
            while (cut > 0 && (static_cast<unsigned char>(piece[cut - 1]) & 0xC0) == 0x80) --cut;
            if (cut > 0 && static_cast<unsigned char>(piece[cut - 1]) >= 0xC0) --cut;
            // Without a character start to cut at, everything is sent; carrying it all would leave
            // no room to read into.
            if (cut == 0) cut = end;
        }
        if (auto sent = to_output(std::string_view(piece).substr(0, cut)); !sent) return sent;
        carried = end - cut;
        std::memmove(piece.data(), piece.data() + cut, carried);
    }
    return success();
}

Result<void> DocumentWriter::send(std::string_view bytes) {
    if (!path_) return hold(bytes);
    if (!file_) {
        Result<OutputFile> opened = OutputFile::open(*path_, wording_);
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
    if (!pending_.empty()) {
        if (auto sent = send(pending_); !sent) return sent;
        pending_.clear();
    }
    // A piece of 1 MiB or more skips the buffer, but only after the pending bytes before it have
    // been sent.
    if (piece.size() >= write_size) return send(piece);
    pending_ += piece;
    return success();
}

Result<void> DocumentWriter::finish() {
    // An empty document still has to open its file, so an empty buffer is sent when nothing has
    // been opened yet.
    if (!pending_.empty() || (path_ && !file_)) {
        if (auto sent = send(pending_); !sent) return sent;
        pending_.clear();
    }
    if (!path_) return release_held();
    if (file_) return file_->commit();
    return success();
}

}  // namespace dravel
