// Gives each finger on a touch screen a small number of its own, the pointer id
// the Input uses (1 to Input::kMaxFingers), for as long as it stays down. The
// SDL backend owns one: the device's own finger ids are arbitrary 64-bit
// values, per touch device, and can be reused once a finger lifts.
#pragma once

#include <array>
#include <cstdint>

#include "engine/input/Input.h"

namespace eng {

class FingerNumbers {
  public:
    // A finger went down: the lowest free number, or 0 when all are taken (the
    // finger is then ignored until it lifts). A finger already down keeps its number.
    int Down(int64_t device, int64_t finger);
    // The number of a finger that is down, or 0.
    int Find(int64_t device, int64_t finger) const;
    // A finger lifted: its number (now free), or 0 when it had none.
    int Up(int64_t device, int64_t finger);
    // Frees every number (the window lost its fingers).
    void Clear() { slots_ = {}; }

  private:
    struct Slot {
        bool used = false;
        int64_t device = 0, finger = 0;
    };
    std::array<Slot, Input::kMaxFingers> slots_{};
};

}  // namespace eng
