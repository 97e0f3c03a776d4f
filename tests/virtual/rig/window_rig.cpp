/*
 * Builds a window for tests around a folder of its own, optionally with a firmware image file in
 * it. It routes every event of the simulated world through around_handler into the form's handlers
 * and records each control property change with the world's time. load and run_for go through
 * handle, so a program end stops them without escaping the test, and the destructor removes the
 * folder with all it holds.
 */
#include "rig/window_rig.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "image/image_reader.h"

namespace r462xe::testing {

// The name is random, and a name some other rig holds is never reused.
std::string fresh_rig_folder() {
    // Seeded once and shared by every rig in the process; create_directory returns false when the
    // name already exists, so a taken name just draws another number.
    static std::mt19937_64 random(std::random_device{}());
    const auto temp = std::filesystem::temp_directory_path();
    while (true) {
        const auto folder = temp / ("r462xe-rig-" + std::to_string(random()));
        if (std::filesystem::create_directory(folder)) return folder.string();
    }
}

std::string demo_image(unsigned seed) {
    std::mt19937 random(seed);
    // kImageBytes long; the same seed always yields the same bytes, since mt19937 is deterministic
    // and only the low 8 bits of each draw are kept.
    std::string image(kImageBytes, '\0');
    for (char& byte : image) byte = static_cast<char>(random() & 0xFF);
    return image;
}

const std::string& WindowRig::default_image() {
    // Built on first use with seed 1, then shared by every rig that takes the default.
    static const std::string image = demo_image();
    return image;
}

WindowRig::WindowRig(const std::string* image_bytes) : folder(fresh_rig_folder()) {
    world.window.folder = folder;
    if (image_bytes != nullptr) {
        image = *image_bytes;
        // Written only when a pointer is given; with nullptr, image stays empty and no file is
        // made.
        std::ofstream(image_path(), std::ios::binary) << image;
    }
    // Every event of the simulated world, wired here once.
    world.timer.set_on_tick(
        [this] { around_handler("Timer1_Timer", [this] { form.Timer1_Timer(); }); });
    world.port.set_OnComm(
        [this] { around_handler("MSComm1_OnComm", [this] { form.MSComm1_OnComm(); }); });
    form.COM1.set_on_click([this] { around_handler("COM1_Click", [this] { form.COM1_Click(); }); });
    // The close request returns Form_Unload's answer directly, without going through
    // around_handler.
    world.window.on_close_request = [this] { return form.Form_Unload(); };
    for (Control* control : form.all()) {
        control->add_listener([this](const Control& changed, Property property) {
            changes.push_back({world.now(), change_line(changed, property)});
        });
    }
}

WindowRig::~WindowRig() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string WindowRig::image_path() const {
    return (std::filesystem::path(folder) / kImageFileName).string();
}

void WindowRig::load() {
    handle([this] { form.Form_Load(); });
}

void WindowRig::run_for(double seconds) {
    // The end is fixed before any event runs, so handlers that move the clock do not stretch the
    // wait.
    const double end = world.now() + seconds;
    handle([&] { world.events.run_until(end); });
}

std::vector<std::string> WindowRig::changes_of(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& change : changes) {
        // rfind at position 0 is a starts-with test: "Label7.caption" matches only changes whose
        // line begins with it.
        if (change.line.rfind(prefix, 0) == 0) found.push_back(change.line);
    }
    return found;
}

std::vector<std::string> WindowRig::message_titles() const {
    std::vector<std::string> titles;
    for (const auto& message : world.messages.shown) titles.push_back(message.title);
    return titles;
}

}  // namespace r462xe::testing
