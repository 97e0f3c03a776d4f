// The campaigns' dice: draws from mt19937's own output only. Its sequence is fixed by the
// standard, while the standard distributions may differ between libraries, and a seed must
// replay anywhere.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace r462xe::campaign {

class Dice {
  public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    // lo to hi, both included.
    int between(int lo, int hi) {
        return lo + static_cast<int>(engine_() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    double real(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }
    bool chance(double p) { return real(0, 1) < p; }
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[static_cast<std::size_t>(between(0, static_cast<int>(from.size()) - 1))];
    }

  private:
    std::mt19937 engine_;
};

}  // namespace r462xe::campaign
