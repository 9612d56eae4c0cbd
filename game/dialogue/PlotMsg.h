// One paragraph of the prologue and its successor (null at the end). The
// prologue's holder builds its nine nodes once, last first; the prologue
// controller walks them and compares them by identity to change pictures.
#pragma once

#include <string>
#include <utility>

namespace game {

class PlotMsg {
  public:
    const std::string content;
    const PlotMsg* const nextMsg;

    PlotMsg(std::string content, const PlotMsg* nextMsg) : content(std::move(content)), nextMsg(nextMsg) {}
    PlotMsg(const PlotMsg&) = delete;
    PlotMsg& operator=(const PlotMsg&) = delete;
};

}  // namespace game
