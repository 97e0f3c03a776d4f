// Counts how deep calls that dispatch events (or show boxes) run inside each other: one level up
// while a Nesting lives, down again however its scope is left, also by an exception.
#pragma once

namespace r462xe {

class Nesting {
  public:
    explicit Nesting(int& level) : level_(level) { ++level_; }
    ~Nesting() { --level_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    int& level_;
};

}  // namespace r462xe
