// How a record goes into a file of records that several programs append to, and what becomes of
// it when the file cannot take it now: it waits in a file beside it, and goes in, oldest first,
// with the next record that the file takes. Nothing here touches the system: the system's files,
// or the simulated world's, come through RecordFiles.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace r462xe {

// How a file ends now.
struct FileEnd {
    bool empty = true;
    char last = '\n';  // its last byte, when it is not empty
};

// A file of records that this program holds open and locked until it lets go of it (destroys
// it). Each call returns the system's reason when it failed; empty when it did what it says.
class HeldRecordFile {
  public:
    virtual ~HeldRecordFile() = default;
    virtual std::string end(FileEnd& end) = 0;
    virtual std::string read_all(std::string& text) = 0;
    // Appends `text` whole; a write that fails part way is cut off again, and the reason says
    // when even that failed.
    virtual std::string append(const std::string& text) = 0;
    // Cuts the file to nothing. It stays: another program may be waiting for its lock.
    virtual std::string empty_out() = 0;
};

// The files of records as a system keeps them.
class RecordFiles {
  public:
    virtual ~RecordFiles() = default;
    // Opens `file` and locks it, waiting a while for another program's lock, making it when it
    // is missing and `make` says so. Refuses anything but a regular file, without waiting on it.
    // Null when it is not held: `why_not` says why, or is empty for a missing file not made.
    virtual std::unique_ptr<HeldRecordFile> hold(const std::filesystem::path& file, bool make,
                                                 std::string& why_not) = 0;
};

// Where an appended record went.
struct RecordWrite {
    std::string why_unwritten{};            // empty: the record is in the file
    std::filesystem::path kept_aside_in{};  // not empty: the record waits there for the file
};

// The file where records wait for `file`: beside it, with its name and ".pending".
std::filesystem::path pending_file_of(const std::filesystem::path& file);

// Appends `record` to `file` on a line of its own, after `header` when the file is empty, and
// after the records that wait for the file, oldest first; when the file cannot take it, keeps it
// aside with those.
RecordWrite append_keeping_aside(RecordFiles& files, const std::filesystem::path& file,
                                 const std::string& header, const std::string& record);

}  // namespace r462xe
