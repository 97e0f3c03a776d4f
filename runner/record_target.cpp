#include "runner/record_target.h"

#include <system_error>

#include "text/path_text.h"

namespace r462xe::runner {

namespace {

// The same file, however either path is written (a link, "..", another case where the system
// ignores it): by the system's identity of files when both exist; when neither does, by the place
// each would be made.
bool same_file(const std::filesystem::path& one, const std::filesystem::path& other) {
    std::error_code error;
    const bool one_exists = std::filesystem::exists(one, error);
    const bool other_exists = std::filesystem::exists(other, error);
    if (one_exists && other_exists) {
        const bool same = std::filesystem::equivalent(one, other, error);
        return same && !error;
    }
    if (one_exists || other_exists) return false;
    const auto one_place = std::filesystem::weakly_canonical(one, error);
    if (error) return false;
    const auto other_place = std::filesystem::weakly_canonical(other, error);
    return !error && one_place == other_place;
}

}  // namespace

std::string record_target_refusal(const std::filesystem::path& record,
                                  const std::vector<KeptFile>& kept) {
    for (const KeptFile& file : kept) {
        if (!file.path.empty() && same_file(record, file.path))
            return "it is " + file.what + " " + path_text(file.path, file.what);
    }
    std::error_code error;
    if (std::filesystem::is_fifo(record, error))
        return "it is a FIFO, whose opening would wait for a reader; record into a file";
    return "";
}

}  // namespace r462xe::runner
