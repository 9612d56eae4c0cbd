// The interface rules every screen of the game keeps on a phone, checked on
// the live canvas: every button a player can tap is at least 110 canvas units
// in its smaller side, and no two buttons or labels of what the player sees
// overlap. "What the player sees" is the top layer: everything drawn from the
// topmost element that covers the whole canvas and takes taps (a panel's
// dimmed backdrop, a full-screen picture) upwards; below such a backdrop the
// scene is dimmed and out of reach, so it does not count. Elements off the
// canvas (a panel resting at its hidden place) and fully transparent ones do
// not count either; a button's own label and icon lie inside it by design.
//
// The canvas is letterboxed whole into every window shape (16:9, 4:3, 20:9),
// so these rules hold in canvas units at every aspect alike. The script runner
// reads it for `expect phone rules`; tests call it directly.
#pragma once

#include <string>
#include <vector>

namespace eng {

class World;

inline constexpr float kMinButtonSide = 110;

// One broken rule, said as a player's tester would: what, where, by how much.
struct PhoneRuleFault {
    std::string text;
};

// Every fault on the current canvas, in drawing order; empty when it is clean.
std::vector<PhoneRuleFault> CheckPhoneRules(World& world);

}  // namespace eng
