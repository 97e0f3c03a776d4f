#include "day_bench.h"

#include <filesystem>
#include <fstream>

#include "image/image_reader.h"
#include "rig/window_rig.h"

namespace r462xe::campaign {

Bench::Bench() : image(testing::WindowRig::default_image()), folder_(testing::fresh_rig_folder()) {
    world.window.folder = folder_;
    std::ofstream(std::filesystem::path(folder_) / kImageFileName, std::ios::binary) << image;
    // The world's events reach whichever window runs now.
    world.timer.set_on_tick([this] { form_->Timer1_Timer(); });
    world.port.set_OnComm([this] { form_->MSComm1_OnComm(); });
    world.window.on_close_request = [this] { return form_->Form_Unload(); };
}

Bench::~Bench() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void Bench::start_window() {
    form_ = std::make_unique<Form1>(world.platform());
    form_->COM1.set_on_click([this] { form_->COM1_Click(); });
    world.window.ended = false;
    ++windows;
    form_->Form_Load();
}

void Bench::program_ended() {
    world.timer.set_enabled(false);
    try {
        if (world.port.PortOpen()) world.port.set_PortOpen(false);
    } catch (const PortError&) {
        // A port whose device has gone is let go of all the same.
    }
}

}  // namespace r462xe::campaign
