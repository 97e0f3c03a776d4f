#include "win32/window_system.h"

#include <cstdio>
#include <system_error>

#include "system/user_data_folders.h"
#include "win32/program_path.h"

namespace r462xe {

Win32WindowSystem::Win32WindowSystem(std::optional<std::wstring> instance_name)
    : instance_name_(std::move(instance_name)) {}

Win32WindowSystem::~Win32WindowSystem() = default;

InstanceClaim Win32WindowSystem::claim_instance() {
    if (!instance_name_) return {};
    if (!instance_) {
        // The running instance shows a window of the same class as this one.
        wchar_t window_class[256] = L"";
        if (window_)
            GetClassNameW(window_, window_class, static_cast<int>(std::size(window_class)));
        instance_ = std::make_unique<Win32InstanceLock>(*instance_name_, window_class);
    }
    if (instance_->take()) return {};
    if (!instance_->first_answered())
        return {.outcome = InstanceClaim::Outcome::Unanswered,
                .why = "its window does not respond"};
    return {.outcome = InstanceClaim::Outcome::AnotherRuns};
}

std::filesystem::path Win32WindowSystem::program_folder() {
    if (folder_override_) {
        std::error_code error;
        const auto folder = std::filesystem::absolute(*folder_override_, error);
        return error ? *folder_override_ : folder;
    }
    return program_path().parent_path();
}

std::vector<std::filesystem::path> Win32WindowSystem::user_data_folders() {
    if (folder_override_) return {};
    return r462xe::user_data_folders();
}

void Win32WindowSystem::show_window() {
    if (!window_) return;
    // As the one who started the program asked (a shortcut may ask for a minimized window).
    ShowWindow(window_, SW_SHOWDEFAULT);
    UpdateWindow(window_);
}

void Win32WindowSystem::unload_window() {
    if (window_) SendMessageW(window_, WM_CLOSE, 0, 0);
}

// Ends at once, even from deep inside nested waits and message boxes: no handler below this call
// resumes and no destructor runs. So flush and release what others can see first.
int Win32WindowSystem::let_go(int status, int signal) {
    const int verdict = exit_status_ ? exit_status_(signal) : status;
    std::fflush(stdout);
    std::fflush(stderr);
    if (instance_) instance_->release();
    return verdict;
}

void Win32WindowSystem::end_program(int status) {
    ExitProcess(static_cast<UINT>(let_go(status)));
}

void Win32WindowSystem::end_by_signal(int signal) {
    ExitProcess(static_cast<UINT>(let_go(exit_status_of_signal(signal), signal)));
}

}  // namespace r462xe
