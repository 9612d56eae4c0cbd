/*
 * Hands out slot index plus one as a finger's number, leaving 0 to mean none.
 */
#include "engine/input/FingerNumbers.h"

namespace eng {

int FingerNumbers::Find(int64_t device, int64_t finger) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && slots_[i].device == device && slots_[i].finger == finger) return int(i) + 1;
    return 0;
}

int FingerNumbers::Down(int64_t device, int64_t finger) {
    // Without this lookup a repeated down would take a second slot, and one Up would free only the
    // first.
    if (int n = Find(device, finger)) return n;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i].used) {
            slots_[i] = {true, device, finger};
            return int(i) + 1;
        }
    return 0;
}

int FingerNumbers::Up(int64_t device, int64_t finger) {
    int n = Find(device, finger);
    if (n) slots_[size_t(n - 1)] = {};
    return n;
}

}  // namespace eng
