// The window system on Win32: the one instance of the program a user runs, its folders, the
// window's show and close, and the program's end.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform.h"
#include "win32/instance_lock.h"

namespace r462xe {

class Win32WindowSystem : public WindowSystem {
  public:
    // `instance_name`: the name under which running instances of this user recognise each
    // other; none skips the check, so that unattended runs can go side by side.
    explicit Win32WindowSystem(std::optional<std::wstring> instance_name);
    ~Win32WindowSystem() override;

    // Another instance of this user runs: its window has then been brought to the front.
    InstanceClaim claim_instance() override;
    std::filesystem::path program_folder() override;
    // The user's local application data folder; none when --folder names the one folder to use.
    std::vector<std::filesystem::path> user_data_folders() override;
    void show_window() override;
    void unload_window() override;
    [[noreturn]] void end_program(int status) override;
    // Ends as a signal that asks the program to end does elsewhere: with 128 plus its number.
    [[noreturn]] void end_by_signal(int signal);

    void set_window(HWND window) { window_ = window; }
    // The folder to report instead of the executable's.
    void set_program_folder(std::filesystem::path folder) { folder_override_ = std::move(folder); }
    // The exit status the program ends with, in place of the one the window asks for (an
    // unattended run's verdict).
    void set_exit_status(std::function<int(int)> exit_status) {
        exit_status_ = std::move(exit_status);
    }

  private:
    // Whatever ends the program lets go first; returns the status it ends with. `signal`: the
    // console event that ends it, 0 when none does.
    int let_go(int status, int signal = 0);

    std::optional<std::wstring> instance_name_;
    std::unique_ptr<Win32InstanceLock> instance_;
    HWND window_ = nullptr;
    std::optional<std::filesystem::path> folder_override_;
    std::function<int(int)> exit_status_;
};

}  // namespace r462xe
