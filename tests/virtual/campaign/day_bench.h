// A bench for a whole day: one simulated world, the firmware image beside the program, and the
// window, which the technician may close and start again. Each start is a new window on the
// same world: the meters, the cables and the update history stay.
#pragma once

#include <memory>
#include <string>

#include "app/form1.h"
#include "sim/world.h"

namespace r462xe::campaign {

class Bench {
  public:
    Bench();
    ~Bench();
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // A new window, wired to the world's events, and its load sequence.
    void start_window();
    Form1& form() { return *form_; }
    // The program has ended (the window closed): the system lets go of its port.
    void program_ended();

    sim::World world;
    const std::string image;
    int windows = 0;

  private:
    std::string folder_;
    std::unique_ptr<Form1> form_;
};

}  // namespace r462xe::campaign
