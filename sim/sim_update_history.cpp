/*
 * Keeps the simulated record files as strings in a map. hold checks the refusals and then gives a
 * handle whose reads and writes go straight to that map's string, so a test sees each append as
 * soon as it is made. SimUpdateHistory appends through append_keeping_aside with its own files and
 * path, and reads its text, records and waiting file back from the same map. Its sha256 notes each
 * input and answers the digest the test set.
 */
#include "sim/sim_update_history.h"

namespace r462xe::sim {

namespace {
class SimHeldFile : public HeldRecordFile {
  public:
    explicit SimHeldFile(std::string& text) : text_(text) {}
    std::string end(FileEnd& end) override {
        // An empty file reports '\n' as its last character, as if its last line were ended.
        end = {.empty = text_.empty(), .last = text_.empty() ? '\n' : text_.back()};
        return "";
    }
    std::string read_all(std::string& text) override {
        text = text_;
        return "";
    }
    std::string append(const std::string& text) override {
        text_ += text;
        return "";
    }
    std::string empty_out() override {
        text_.clear();
        return "";
    }

  private:
    std::string& text_;
};
}  // namespace

std::unique_ptr<HeldRecordFile> SimRecordFiles::hold(const std::filesystem::path& file, bool make,
                                                     std::string& why_not) {
    why_not = refusal;
    // A file held elsewhere gives its own reason, which replaces the reason every file refuses
    // with.
    if (const auto held = held_elsewhere.find(file); held != held_elsewhere.end())
        why_not = held->second;
    if (!why_not.empty()) return nullptr;
    auto text = texts.find(file);
    if (text == texts.end()) {
        // Null with an empty why_not marks a missing file, as against a refused one.
        if (!make) return nullptr;
        text = texts.emplace(file, "").first;
    }
    return std::make_unique<SimHeldFile>(text->second);
}

RecordWrite SimUpdateHistory::append(const std::string& header, const std::string& record) {
    return append_keeping_aside(files, path, header, record);
}

std::string SimUpdateHistory::text() const {
    const auto text = files.texts.find(path);
    return text == files.texts.end() ? "" : text->second;
}

std::vector<std::string> SimUpdateHistory::records() const {
    const std::string all = text();
    std::vector<std::string> lines;
    // The first line is the header.
    std::size_t start = all.find("\r\n");
    // For "h\r\nA\r\nB\r\n" (9 chars) start goes 1, 3 ("A"), 6 ("B"), then 7+2 is not below 9 and
    // the loop stops. A last record without "\r\n" runs to the end because end is npos, and that
    // npos also ends the loop.
    while (start != std::string::npos && start + 2 < all.size()) {
        start += 2;
        const std::size_t end = all.find("\r\n", start);
        lines.push_back(all.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string SimUpdateHistory::waiting() const {
    const auto text = files.texts.find(pending_file_of(path));
    return text == files.texts.end() ? "" : text->second;
}

std::string SimUpdateHistory::sha256(const std::string& bytes) {
    hashed.push_back(bytes);
    return digest;
}

}  // namespace r462xe::sim
