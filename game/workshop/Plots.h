// The nine paragraphs of the prologue, plot1 → plot2 → … → plot9 → end, as
// one chain of PlotMsg nodes built once at first use, last node first, so each
// node is complete when made. PrologueStart walks the chain and compares the
// nodes by identity to know when the story picture changes; the tests read it.
#pragma once

#include "game/dialogue/PlotMsg.h"

namespace game {

struct Plots {
    static const Plots& Get();

    // Declared last to first: members are built in this order, so every
    // node's successor already exists when the node is made.
    const PlotMsg plot9;
    const PlotMsg plot8;
    const PlotMsg plot7;
    const PlotMsg plot6;
    const PlotMsg plot5;
    const PlotMsg plot4;
    const PlotMsg plot3;
    const PlotMsg plot2;
    const PlotMsg plot1;

    Plots(const Plots&) = delete;
    Plots& operator=(const Plots&) = delete;

  private:
    Plots();
};

}  // namespace game
