/*
 * Carries out the runner's front end on a Win32Program. Most calls hand straight on to the
 * program's error log, message boxes, event loop or window system. Ticks come from a timer on a
 * message window of this object's own. sha256_of reads a file in chunks into a Sha256.
 */
#include "win32/runner_front_end.h"

#include <array>
#include <cmath>
#include <fstream>
#include <vector>

#include "text/path_text.h"
#include "win32/serial_device.h"
#include "win32/sha256.h"

namespace r462xe {

namespace {

constexpr UINT_PTR kTicksId = 1;

}  // namespace

Win32RunnerFrontEnd::Win32RunnerFrontEnd(Win32Program& program)
    : program_(program), ticks_([this](UINT message, WPARAM id, LPARAM) {
          // A WM_TIMER that comes in after stop_ticks does nothing, because ticking_ is then
          // false.
          if (message == WM_TIMER && id == kTicksId && ticking_ && tick_) tick_();
      }) {}

Win32RunnerFrontEnd::~Win32RunnerFrontEnd() {
    // The timer is killed here, while ticks_ and its window still exist.
    stop_ticks();
}

void Win32RunnerFrontEnd::run_handler(const char* name, const std::function<void()>& body) {
    r462xe::run_handler(program_.error_log(), name, body);
}

void Win32RunnerFrontEnd::answer_boxes_after(double seconds) {
    program_.messages().set_auto_answer(seconds);
}

void Win32RunnerFrontEnd::observe_boxes(runner::BoxObserver observer) {
    program_.messages().set_observer(std::move(observer));
}

void Win32RunnerFrontEnd::start_ticks(double seconds, std::function<void()> tick) {
    tick_ = std::move(tick);
    ticking_ = true;
    // Seconds are rounded to milliseconds, so 0.25 gives 250. A second start with the same id
    // replaces the running timer with the new period.
    SetTimer(ticks_.hwnd(), kTicksId, static_cast<UINT>(std::lround(seconds * 1000)), nullptr);
}

void Win32RunnerFrontEnd::stop_ticks() {
    if (!ticking_) return;
    ticking_ = false;
    KillTimer(ticks_.hwnd(), kTicksId);
}

void Win32RunnerFrontEnd::set_program_folder(const std::string& folder) {
    program_.window_system().set_program_folder(path_from_text(folder));
}

std::optional<std::string> Win32RunnerFrontEnd::sha256_of(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input) return std::nullopt;
    Sha256 hash;
    if (!hash.ready()) return std::nullopt;
    std::vector<char> chunk(1 << 16);
    // The file is read in 64 KiB chunks. For a 100000-byte file, the first read gets 65536 bytes
    // and the second gets 34464 and sets eof, which ends the loop.
    while (input) {
        input.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<std::size_t>(input.gcount());
        if (count > 0 && !hash.add(chunk.data(), count)) return std::nullopt;
    }
    // A stream that stopped without reaching eof failed partway through, so it gives no hash.
    if (!input.eof()) return std::nullopt;
    return hash.hex();
}

bool Win32RunnerFrontEnd::device_exists(const std::string& device) {
    return r462xe::device_exists(device);
}

void Win32RunnerFrontEnd::set_exit_status(std::function<int(int)> exit_status) {
    program_.window_system().set_exit_status(std::move(exit_status));
}

}  // namespace r462xe
