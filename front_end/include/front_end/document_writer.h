#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "front_end/output_file.h"
#include "front_end/platform.h"

namespace dravel {

// Where dravel's document goes while it is converted: standard output, or
// the output file. The file is opened only when the first piece arrives, so
// a conversion that fails before its first piece leaves the output location
// untouched and reports its own error first. Standard output cannot be taken
// back, so its document is held (in memory up to a bound, then in an
// anonymous temporary file) and written out only once the conversion has
// succeeded: a failure at any point leaves standard output empty.
// Pieces are gathered into large writes, never split: each write is whole
// UTF-8 text, as a console needs. Errors are the messages for standard
// error; a writer dropped without a successful `finish` leaves the output
// path as it was.
class DocumentWriter {
public:
    static DocumentWriter to_standard_output();
    // `wording`: how a failure to write the file is told (dravel's fixed text,
    // or the operator's programs' explained one).
    static DocumentWriter to_file(std::string path, FailureWording wording = FailureWording::fixed);

    // The conversion's sink.
    Result<void> write(std::string_view piece);
    // Writes what is left and puts the file in place.
    Result<void> finish();

private:
    DocumentWriter(std::optional<std::string> path, FailureWording wording);
    Result<void> send(std::string_view bytes);

    Result<void> hold(std::string_view bytes);
    Result<void> release_held();

    std::optional<std::string> path_;  // none for standard output
    FailureWording wording_;
    std::optional<OutputFile> file_;
    std::string pending_;
    // Standard output's document so far: `held_` alone until it outgrows the
    // bound, then all of it in `spill_`.
    std::string held_;
    std::optional<platform::AnonymousFile> spill_;
    std::uint64_t spilled_ = 0;
};

}  // namespace dravel
