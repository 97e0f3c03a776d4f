#include "upload/record_keeping.h"

namespace r462xe {

namespace {
constexpr const char* kLineEnd = "\r\n";

// What ends the last line of a file that ends in `last`: a hand's edit may leave it without its
// line end, or with half of it.
std::string line_end_after(char last) {
    if (last == '\n') return "";
    return last == '\r' ? "\n" : kLineEnd;
}

// Appends `text` to `held` on a line of its own, after `header` when the file is empty.
std::string append_on_a_line_of_its_own(HeldRecordFile& held, const std::string& header,
                                        const std::string& text) {
    FileEnd end;
    if (std::string why = held.end(end); !why.empty()) return why;
    return held.append((end.empty ? header : line_end_after(end.last)) + text);
}
}  // namespace

std::filesystem::path pending_file_of(const std::filesystem::path& file) {
    std::filesystem::path pending = file;
    pending += ".pending";
    return pending;
}

RecordWrite append_keeping_aside(RecordFiles& files, const std::filesystem::path& file,
                                 const std::string& header, const std::string& record) {
    const std::filesystem::path pending_file = pending_file_of(file);
    RecordWrite write;
    std::unique_ptr<HeldRecordFile> pending;
    if (auto held = files.hold(file, true, write.why_unwritten)) {
        // The file is held first, then the waiting records: every program takes the two locks
        // in this order, and one that keeps a record aside takes only the second.
        std::string why_not_pending;
        std::string waiting;
        pending = files.hold(pending_file, false, why_not_pending);
        // Waiting records that cannot be read now stay where they are for a later record.
        if (pending && !pending->read_all(waiting).empty()) {
            pending.reset();
            waiting.clear();
        }
        if (!waiting.empty()) waiting += line_end_after(waiting.back());
        write.why_unwritten = append_on_a_line_of_its_own(*held, header, waiting + record);
        if (write.why_unwritten.empty()) {
            // Should this fail, the records are in the file twice, never lost.
            if (!waiting.empty()) pending->empty_out();
            return write;
        }
    }
    std::string why_not_pending;
    if (!pending) pending = files.hold(pending_file, true, why_not_pending);
    if (pending && append_on_a_line_of_its_own(*pending, "", record).empty())
        write.kept_aside_in = pending_file;
    return write;
}

}  // namespace r462xe
