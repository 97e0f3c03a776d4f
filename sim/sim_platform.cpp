#include "sim/sim_platform.h"

#include <cmath>
#include <stdexcept>

#include "front_end/nesting.h"

namespace r462xe::sim {

void SimEventLoop::do_events() {
    const Nesting nesting(dispatch_depth_);
    scheduler_.run_due();
}

void SimEventLoop::wait_for_events(double deadline) {
    const Nesting nesting(dispatch_depth_);
    dispatch(deadline);
}

void SimEventLoop::dispatch(double deadline) {
    if (scheduler_.run_due()) return;
    // Nothing pending: time moves to the next event, or to the first microsecond whose reading
    // lies past the deadline.
    auto past_deadline = static_cast<Micros>(std::floor(deadline * 1e6));
    while (static_cast<double>(past_deadline) / 1e6 <= deadline) ++past_deadline;
    scheduler_.advance_towards(past_deadline);
    scheduler_.run_due();
}

void SimEventLoop::run_until(double seconds) {
    while (now() < seconds) dispatch(seconds);
}

void SimTimer::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ++generation_;
    if (enabled) schedule_tick();
}

void SimTimer::schedule_tick() {
    const unsigned generation = generation_;
    scheduler_.after(kTimer1IntervalSeconds, [this, generation] {
        if (!enabled_ || generation != generation_) return;
        ++ticks_;
        if (on_tick_) on_tick_();
        if (enabled_ && generation == generation_) schedule_tick();
    });
}

void SimMessageBoxes::show(const std::string& text, const std::string& title, MsgIcon icon,
                           const std::string& details) {
    const Nesting on_screen(showing_);
    shown.push_back({events_.now(), text, title, icon, details});
    const ShownMessage message = shown.back();
    if (on_show) on_show(message);
    // The box's own loop, as a modal box runs one: not a dispatch of the window's procedures.
    events_.run_until(events_.now() + answer_after);
}

void SimWindowSystem::show_window() {
    if (refuse_show) throw std::runtime_error("the window cannot be shown");
    shown = true;
}

void SimWindowSystem::unload_window() {
    if (on_close_request && on_close_request()) ++close_refusals;
}

void SimWindowSystem::end_program(int status) {
    ended = true;
    ended_with = exit_status ? exit_status(0) : status;
    throw ProgramEnded{};
}

void SimSleepInhibitor::hold(const std::string& why) {
    calls.push_back({events_.now(), true, why});
}

void SimSleepInhibitor::release() {
    calls.push_back({events_.now(), false, {}});
}

namespace {
class SimHeldFile : public HeldRecordFile {
  public:
    explicit SimHeldFile(std::string& text) : text_(text) {}
    std::string end(FileEnd& end) override {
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
    if (const auto held = held_elsewhere.find(file); held != held_elsewhere.end())
        why_not = held->second;
    if (!why_not.empty()) return nullptr;
    auto text = texts.find(file);
    if (text == texts.end()) {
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
