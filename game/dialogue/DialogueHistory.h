// The lines shown so far in this scene, to read again: every dialogue label
// with a SpeakerLine adds each line it shows (speaker and words, in order),
// and the history panel lists them, a page of rows at a time, dragged up and
// down to reach earlier or later lines. The panel opens from the "记录" button
// of each dialogue panel and draws above the whole scene over a dimmed
// backdrop, which also keeps taps and keys from the dialogue while it is open;
// its close button or Escape (the phone's back key) closes it.
//
// `DialogueHistory` sits on an object that is always active (the template's
// root, /Canvas/History), so it keeps the lines even while its panel is
// hidden; it registers in `instance`, which reads empty once its scene is
// gone, so each scene starts with an empty history. `HistoryDrag` sits on the
// list's area and turns drags into scrolling.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"

namespace game {

class DialogueHistory : public eng::Behaviour {
  public:
    static eng::Slot<DialogueHistory> instance;

    struct Entry {
        std::string name;  // empty for a line without a speaker
        std::string text;
    };

    // --- Scene-data fields ---
    eng::Ref<eng::SceneObject> panel;  // required: what Open shows and Close hides
    std::vector<eng::Ref<eng::SceneObject>>
        rows;                       // one page, top first; children "Name" and "Line" with a Text each
    eng::Ref<eng::Text> emptyText;  // shown while no line was shown yet
    eng::Ref<eng::Text> pageText;   // "第 3–7 句，共 12 句"
    float rowHeight = 130;          // canvas units of drag per row

    // Fields as above. Ops: Open, Close.
    static void DescribeFields(eng::Fields<DialogueHistory>& f);

    // Registers in `instance` unless a live history holds it.
    void OnCreate() override;
    // Escape (the phone's back key) closes the open panel.
    void OnTick() override;

    // Adds a line to the scene's history, if the scene has one.
    static void Record(const std::string& name, const std::string& text);
    // True while the scene's history panel is showing.
    static bool IsOpen();

    void Add(const std::string& name, const std::string& text);
    // Shows the panel at the newest lines.
    void Open();
    void Close();
    bool isOpen() const;
    // Moves the page by `count` rows: positive towards newer lines. Stops at either end.
    void ScrollBy(int count);

    const std::vector<Entry>& entries() const { return entries_; }
    // The index of the entry in the top row.
    int first() const { return first_; }
    int lastFirst() const;

  private:
    void Refresh();
    std::vector<Entry> entries_;
    int first_ = 0;
};

// On each dialogue panel's "记录" button: opens the scene's history. Found at
// the click, so a panel template can be used in a scene without a history (a
// test bench), where the button only logs that there is none.
class HistoryOpener : public eng::Behaviour {
  public:
    // Op: Open.
    static void DescribeFields(eng::Fields<HistoryOpener>& f);
    void Open();
};

// Drags on the history's list scroll it: dragging up by one row height shows
// one newer line, dragging down one older.
class HistoryDrag : public eng::Behaviour, public eng::PointerHandler {
  public:
    eng::Ref<DialogueHistory> history;  // required

    static void DescribeFields(eng::Fields<HistoryDrag>& f);

    bool PointerInteractable() const override { return enabled(); }
    void HandlePointerDown(const eng::PointerEvent& e) override;
    void HandlePointerDrag(const eng::PointerEvent& e) override;

  private:
    float anchorY_ = 0;  // where the drag stood when it last moved the page
};

}  // namespace game
