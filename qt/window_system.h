// The window system on Qt: the one instance of the program a user runs, its folders, the window's
// show and close, and the program's end.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "qt/instance_lock.h"
#include "ui/platform.h"

namespace r462xe {

class QtWindowSystem : public WindowSystem {
  public:
    // `lock_name`: the name under which running instances recognise each other; without one every
    // start is the first, so that unattended runs can go side by side.
    explicit QtWindowSystem(std::optional<QString> lock_name);
    ~QtWindowSystem() override;

    // Through the instance lock (see QtInstanceLock::claim).
    InstanceClaim claim_instance() override;
    std::filesystem::path program_folder() override;
    // None when the folder is given (an unattended run looks only there).
    std::vector<std::filesystem::path> user_data_folders() override;
    void show_window() override;
    void unload_window() override;
    [[noreturn]] void end_program(int exit_status) override;
    // Ends as end_program does, for a signal that asked the program to end: says so on standard
    // error and ends with 128 plus the signal's number, as a shell reports a killed program.
    [[noreturn]] void end_by_signal(int signal);

    // Runs as the program ends, before anything else is let go: what others would find held
    // after a sudden end (the serial port's lock file) is released here.
    void set_on_ending(std::function<void()> on_ending) { on_ending_ = std::move(on_ending); }
    void set_window(QWidget* window) { window_ = window; }
    // The folder to report instead of the executable's.
    void set_program_folder(const QString& folder) { folder_override_ = folder; }
    // The exit status the program ends with, in place of the one the window asks for (an
    // unattended run's verdict).
    void set_exit_status(std::function<int(int)> exit_status) {
        exit_status_ = std::move(exit_status);
    }

  private:
    // The window to the front, over any message box it shows, when a later start asks.
    void bring_to_front();
    // Lets go of everything others can see and returns the status the program ends with;
    // `signal`: the signal that ends it, 0 when none does.
    int let_go(int exit_status, int signal = 0);

    std::optional<QString> lock_name_;
    std::unique_ptr<QtInstanceLock> instance_;
    QPointer<QWidget> window_;
    std::optional<QString> folder_override_;
    std::function<int(int)> exit_status_;
    std::function<void()> on_ending_;
};

}  // namespace r462xe
