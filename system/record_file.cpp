// What appending a record does on every system: a file to write, and its folders made first.
#include "system/record_file.h"

#include <system_error>

#include "text/system_words.h"

namespace r462xe {

RecordWrite append_record(const std::filesystem::path& file, const std::string& header,
                          const std::string& record) {
    if (file.empty()) return {.why_unwritten = kNoRecordFolder};
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return {.why_unwritten = system_words(error.message())};
    SystemRecordFiles files;
    return append_keeping_aside(files, file, header, record);
}

}  // namespace r462xe
