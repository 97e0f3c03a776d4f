#include "sim/world.h"

namespace r462xe::sim {

Meter& World::add_meter(int com, MeterIdentity identity, MeterFaults faults) {
    VirtualLine* line = port.line(com);
    if (line == nullptr) line = &add_port(com);
    auto& meter = meters_[com];
    meter = std::make_unique<Meter>(*line, std::move(identity), std::move(faults));
    Meter* model = meter.get();
    line->set_device([model](std::uint8_t byte, int baud) { model->receive(byte, baud); });
    return *meter;
}

void World::switch_off_meter(int com) {
    Meter& model = meter(com);
    // A power cycle drops what the meter was about to send; then its line leads nowhere.
    model.power_cycle();
    line(com).set_device([](std::uint8_t, int) {});
}

void World::switch_on_meter(int com) {
    Meter* model = &meter(com);
    model->power_cycle();
    line(com).set_device([model](std::uint8_t byte, int baud) { model->receive(byte, baud); });
}

}  // namespace r462xe::sim
