// Who says a dialogue line, and the words shown for it under a name plate.
//
// The player's lines are written with an action in full-width brackets and a
// full-width colon, "（推开门）：\r\n张伯，早上好！", the colon standing where a
// name would stand. With a name plate that says "我" the colon and the break
// after it go; the action stays, since it tells what the player does:
// "（推开门）张伯，早上好！". A line marked so is the player's even where the
// node's speaker flag was never set (the girl's chains leave it false).
//
// `SpeakerLine` sits on a dialogue panel's text label. The controllers show a
// node through SpeakerLine::ShowOn, which fills the label and the plate and
// adds the line to the scene's history (DialogueHistory); on a label without
// one it shows the node's content as it is.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Text.h"
#include "game/dialogue/DialogueMsg.h"

namespace game {

struct SpokenLine {
    bool byPlayer = false;
    std::string text;  // the words as shown, without the colon marker
};

// The speaker and shown words of a line's content.
SpokenLine SpokenLineOf(std::string_view content, bool isPlayerSay);
inline SpokenLine SpokenLineOf(const DialogueMsg& node) {
    return SpokenLineOf(node.content, node.isPlayerSay);
}

class SpeakerLine : public eng::Behaviour {
  public:
    // --- Scene-data fields ---
    eng::Ref<eng::Text> namePlate;  // required: the plate's label
    std::string speakerName;        // the other side: "张伯", "姑娘", "掌柜", "顾客"
    std::string playerName = "我";

    // Fields: namePlate (required), speakerName, playerName ("我").
    static void DescribeFields(eng::Fields<SpeakerLine>& f);

    // Shows the node on this label and its speaker on the plate, and records it.
    void Show(const DialogueMsg& node);
    // A line of the other side that is not a node (the fair's customers).
    void ShowOther(const std::string& text);
    // The name shown for a line.
    const std::string& NameFor(bool byPlayer) const { return byPlayer ? playerName : speakerName; }

    // The controllers' way to show a node on `label`.
    static void ShowOn(eng::Text& label, const DialogueMsg& node);
    static void ShowOtherOn(eng::Text& label, const std::string& text);

  private:
    void Put(const std::string& name, const std::string& text);
};

}  // namespace game
