/*
 * Adapts QtProgram to the runner's front end: most calls pass straight to the program's message
 * boxes, window system, event loop or error log. Times count from the clock that main started
 * before anything else. The runner's periodic work runs on its own QTimer, whose timeout calls the
 * tick that start_ticks stored. A file's SHA-256 comes from reading it through QCryptographicHash.
 */
#include "qt/runner_front_end.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <cmath>

#include "qt/window.h"

namespace r462xe {

QtRunnerFrontEnd::QtRunnerFrontEnd(QtProgram& program, const QElapsedTimer& started)
    : program_(program), started_(started) {
    QObject::connect(&ticks_, &QTimer::timeout, [this] {
        // tick_ stays empty until start_ticks sets it.
        if (tick_) tick_();
    });
}

double QtRunnerFrontEnd::since_start() {
    // Nanoseconds to seconds: 1500000000 ns gives 1.5.
    return static_cast<double>(started_.nsecsElapsed()) / 1e9;
}

int QtRunnerFrontEnd::run_events() {
    return QApplication::exec();
}

void QtRunnerFrontEnd::run_handler(const char* name, const std::function<void()>& body) {
    r462xe::run_handler(program_.error_log(), name, body);
}

void QtRunnerFrontEnd::answer_boxes_after(double seconds) {
    program_.messages().set_auto_answer(seconds);
}

void QtRunnerFrontEnd::observe_boxes(runner::BoxObserver observer) {
    program_.messages().set_observer(std::move(observer));
}

void QtRunnerFrontEnd::start_ticks(double seconds, std::function<void()> tick) {
    tick_ = std::move(tick);
    // Seconds rounded to whole milliseconds, e.g. 0.25 gives 250; a later call replaces the
    // interval and restarts the timer.
    ticks_.setInterval(static_cast<int>(std::lround(seconds * 1000)));
    ticks_.start();
}

void QtRunnerFrontEnd::set_program_folder(const std::string& folder) {
    // decodeName turns the bytes of a file name into a QString the way Qt decodes local file
    // names.
    program_.window_system().set_program_folder(
        QFile::decodeName(QByteArray::fromStdString(folder)));
}

std::optional<std::string> QtRunnerFrontEnd::sha256_of(const std::filesystem::path& file) {
    QFile image(QString::fromStdWString(file.wstring()));
    // A file that cannot be opened has no hash.
    if (!image.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read that fails part-way also gives no hash rather than one of part of the file.
    if (!hash.addData(&image)) return std::nullopt;
    // Lowercase hex, 64 characters.
    return hash.result().toHex().toStdString();
}

void QtRunnerFrontEnd::set_exit_status(std::function<int(int)> exit_status) {
    program_.window_system().set_exit_status(std::move(exit_status));
}

}  // namespace r462xe
