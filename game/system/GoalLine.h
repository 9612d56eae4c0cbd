// The goal line of the workshop and the field scenes: one short line saying
// what to do next (game/system/Goal.h works it out from the stage, the
// progress keys, the bag and, in the workshop, a waiting visitor), kept up to
// date every frame, so it changes the moment a pickup lands in the bag. It is
// open on entering the scene; its flag button (and the line itself) closes and
// opens it. Hidden while the title screen waits for a choice and whenever the
// story has no goal to show. Lives on templates/rig/GoalLine.json.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "game/system/Goal.h"

namespace eng {
class Text;
}

namespace game {

class GoalLine : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::SceneObject> toggle;  // the flag button, always there (required)
    eng::Ref<eng::SceneObject> line;    // the strip with the text (required)
    eng::Ref<eng::Text> label;          // the text on it (required)
    // Where the line is read: "workshop", "bambooForest" or "wetland".
    std::string place = "workshop";
    // Dialogue panels drawn over the foot of the screen: while one of them
    // shows, the line steps aside instead of sitting under its text.
    std::vector<eng::Ref<eng::SceneObject>> hiddenUnder;

    // Fields: toggle, line, label, place, hiddenUnder. Op: Toggle.
    static void DescribeFields(eng::Fields<GoalLine>& f);

    // Reads `place` (an unknown name is reported and read as the workshop).
    void OnCreate() override;
    // The goal of this frame; shows or hides the parts.
    void OnTick() override;

    // Opens or closes the line.
    void Toggle();

    bool open() const { return open_; }
    // What the game is read as this frame.
    GoalState ReadState() const;

  private:
    GoalPlace here_ = GoalPlace::workshop;
    bool open_ = true;
};

}  // namespace game
