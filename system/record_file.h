// A file of records, one per line, that several programs may append to at once: each record goes
// in whole or not at all, and never mixes with another's. A record that the file cannot take now
// waits beside it (upload/record_keeping.h).
#pragma once

#include <filesystem>
#include <string>

#include "upload/record_keeping.h"

namespace r462xe {

// Appends `record` to `file`, after `header` when the file is new or empty, and makes the file's
// folders when missing. The file is locked while it is written; a write that fails part way is
// cut off again.
RecordWrite append_record(const std::filesystem::path& file, const std::string& header,
                          const std::string& record);

// The system's files of records: opened without waiting on a device or a pipe, locked, read and
// written, a failed write cut back.
class SystemRecordFiles : public RecordFiles {
  public:
    std::unique_ptr<HeldRecordFile> hold(const std::filesystem::path& file, bool make,
                                         std::string& why_not) override;
};

// How long a program waits for another to finish its record before it gives up.
inline constexpr int kRecordLockWaitMilliseconds = 2000;
inline constexpr int kRecordLockRetryMilliseconds = 10;
inline constexpr const char* kRecordFileLocked = "another program kept the file locked";
inline constexpr const char* kNoRecordFolder = "the system names no folder for it";
// A device, a pipe or a folder where the file should be: writing to it could block the program
// or vanish.
inline constexpr const char* kNotARegularFile = "it is not a regular file";
// A write failed part way and could not be cut off again.
inline constexpr const char* kEndsInAPart = "; the file now ends in a part of this record";

}  // namespace r462xe
