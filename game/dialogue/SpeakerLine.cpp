/*
 * Separates a line's speaker from its shown words and sends both to the screen and the history.
 * Show and ShowOther meet in Put, so label and history get the same text. The static entry points
 * look for a SpeakerLine beside the label and otherwise set the text alone, with no history entry.
 */
#include "game/dialogue/SpeakerLine.h"

#include "game/dialogue/DialogueHistory.h"

namespace game {

namespace {
constexpr std::string_view kOpen = "（";
constexpr std::string_view kCloseColon = "）：";
}  // namespace

SpokenLine SpokenLineOf(std::string_view content, bool isPlayerSay) {
    // The marker: an opening bracket first, and its closing bracket followed by
    // a colon before any other bracket opens.
    if (content.starts_with(kOpen)) {
        const size_t close = content.find(kCloseColon);
        // Without a second opening bracket find returns npos, the largest size_t, so the test
        // holds. In "（a）b（c）：" the second bracket opens before the match, and the line stays
        // unmarked.
        if (close != std::string_view::npos && content.find(kOpen, kOpen.size()) > close) {
            // Offsets count bytes: in UTF-8 "（a）：\nb" has close 4 and action 7, and rest starts at
            // 10, giving "（a）b".
            const size_t action = close + std::string_view("）").size();
            std::string_view rest = content.substr(close + kCloseColon.size());
            // At most one break goes, with the pair tested first; further breaks stay in the text.
            if (rest.starts_with("\r\n"))
                rest.remove_prefix(2);
            else if (rest.starts_with("\n"))
                rest.remove_prefix(1);
            std::string text(content.substr(0, action));
            text += rest;
            return {true, std::move(text)};
        }
    }
    return {isPlayerSay, std::string(content)};
}

void SpeakerLine::DescribeFields(eng::Fields<SpeakerLine>& f) {
    f.Required("namePlate", &SpeakerLine::namePlate);
    f.Field("speakerName", &SpeakerLine::speakerName);
    f.Field("playerName", &SpeakerLine::playerName);
}

void SpeakerLine::Put(const std::string& name, const std::string& text) {
    if (eng::Text* label = object().Get<eng::Text>()) label->SetText(text);
    if (eng::Text* plate = namePlate.Get()) plate->SetText(name);
    DialogueHistory::Record(name, text);
}

void SpeakerLine::Show(const DialogueMsg& node) {
    SpokenLine line = SpokenLineOf(node);
    Put(NameFor(line.byPlayer), line.text);
}

void SpeakerLine::ShowOther(const std::string& text) {
    Put(speakerName, text);
}

void SpeakerLine::ShowOn(eng::Text& label, const DialogueMsg& node) {
    if (SpeakerLine* speaker = label.object().Get<SpeakerLine>())
        speaker->Show(node);
    else
        label.SetText(node.content);
}

void SpeakerLine::ShowOtherOn(eng::Text& label, const std::string& text) {
    if (SpeakerLine* speaker = label.object().Get<SpeakerLine>())
        speaker->ShowOther(text);
    else
        label.SetText(text);
}

}  // namespace game
