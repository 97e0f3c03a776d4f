#include "qt/window_system.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "system/end_signals.h"
#include "system/user_data_folders.h"

namespace r462xe {

namespace {

// A path in the bytes Qt uses for file names, so that any letters survive.
std::filesystem::path native_path(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::filesystem::path(
        std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

QtWindowSystem::QtWindowSystem(std::optional<QString> lock_name)
    : lock_name_(std::move(lock_name)) {}

QtWindowSystem::~QtWindowSystem() = default;

InstanceClaim QtWindowSystem::claim_instance() {
    if (!lock_name_) return {InstanceClaim::Outcome::First};
    if (!instance_)
        instance_ = std::make_unique<QtInstanceLock>(*lock_name_, [this] { bring_to_front(); });
    return instance_->claim();
}

void QtWindowSystem::bring_to_front() {
    // A window that the load has not shown yet appears by itself in a moment.
    if (!window_ || !window_->isVisible()) return;
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->raise();
    window_->activateWindow();
    // A message box waiting for its OK stays above the window.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}

std::filesystem::path QtWindowSystem::program_folder() {
    const QString folder = folder_override_ ? QDir(*folder_override_).absolutePath()
                                            : QApplication::applicationDirPath();
    return native_path(QDir::toNativeSeparators(folder));
}

std::vector<std::filesystem::path> QtWindowSystem::user_data_folders() {
    if (folder_override_) return {};
    return r462xe::user_data_folders();
}

void QtWindowSystem::show_window() {
    if (window_) window_->show();
}

void QtWindowSystem::unload_window() {
    if (window_) window_->close();
}

// Ends at once, even from deep inside nested waits and message boxes: no handler below this call
// resumes and no destructor runs. So release what others can see first, and flush.
int QtWindowSystem::let_go(int exit_status, int signal) {
    if (on_ending_) on_ending_();
    const int status = exit_status_ ? exit_status_(signal) : exit_status;
    if (instance_) instance_->release();
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

void QtWindowSystem::end_program(int exit_status) {
    std::_Exit(let_go(exit_status));
}

void QtWindowSystem::end_by_signal(int signal) {
    std::fprintf(stderr, "%s: ended by signal %s\n",
                 qPrintable(QCoreApplication::applicationName()), end_signal_name(signal).c_str());
    std::_Exit(let_go(exit_status_of_signal(signal), signal));
}

}  // namespace r462xe
