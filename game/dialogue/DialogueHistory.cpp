/*
 * Collects dialogue lines and shows them a page at a time. Record finds the scene's history
 * through the slot and appends to it, even while the panel is hidden. Opening, dragging and adding
 * to an open panel all end in Refresh, which redraws the rows from first_, the index of the top
 * entry.
 */
#include "game/dialogue/DialogueHistory.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace game {

eng::Slot<DialogueHistory> DialogueHistory::instance;

void DialogueHistory::DescribeFields(eng::Fields<DialogueHistory>& f) {
    f.Required("panel", &DialogueHistory::panel);
    f.Field("rows", &DialogueHistory::rows);
    f.Field("emptyText", &DialogueHistory::emptyText);
    f.Field("pageText", &DialogueHistory::pageText);
    f.Field("rowHeight", &DialogueHistory::rowHeight);
    f.Op("Open", &DialogueHistory::Open);
    f.Op("Close", &DialogueHistory::Close);
}

void DialogueHistory::OnCreate() {
    if (!instance.Get()) instance.Set(this);
}

void DialogueHistory::OnTick() {
    if (isOpen() && Input().GetKeyDown(eng::Key::Escape)) Close();
}

void DialogueHistory::Record(const std::string& name, const std::string& text) {
    // Without a live history the line is dropped silently, so callers need no check of their own.
    if (DialogueHistory* h = instance.Get()) h->Add(name, text);
}

bool DialogueHistory::IsOpen() {
    DialogueHistory* h = instance.Get();
    return h && h->isOpen();
}

void DialogueHistory::Add(const std::string& name, const std::string& text) {
    entries_.push_back({name, text});
    // The page stays where the reader left it; only the rows and the total are redrawn.
    if (isOpen()) Refresh();
}

bool DialogueHistory::isOpen() const {
    eng::SceneObject* p = panel.Get();
    return p && p->activeInHierarchy();
}

int DialogueHistory::lastFirst() const {
    // With 12 entries and 5 rows the last page starts at 7; with 3 entries the difference is -2
    // and becomes 0. The casts to int matter, as an unsigned difference would wrap round.
    return std::max(0, int(entries_.size()) - int(rows.size()));
}

void DialogueHistory::Open() {
    if (eng::SceneObject* p = panel.Get()) p->SetActive(true);
    first_ = lastFirst();
    Refresh();
}

void DialogueHistory::Close() {
    if (eng::SceneObject* p = panel.Get()) p->SetActive(false);
}

void DialogueHistory::ScrollBy(int count) {
    const int moved = std::clamp(first_ + count, 0, lastFirst());
    if (moved == first_) return;
    first_ = moved;
    Refresh();
}

void DialogueHistory::Refresh() {
    for (size_t i = 0; i < rows.size(); ++i) {
        eng::SceneObject* row = rows[i].Get();
        if (!row) continue;
        // Row i shows entry first_ + i; rows past the last entry are hidden.
        const size_t at = size_t(first_) + i;
        const bool filled = at < entries_.size();
        row->SetActive(filled);
        if (!filled) continue;
        if (eng::SceneObject* name = row->Find("Name"))
            if (auto* t = name->Get<eng::Text>()) t->SetText(entries_[at].name);
        if (eng::SceneObject* line = row->Find("Line"))
            if (auto* t = line->Get<eng::Text>()) t->SetText(entries_[at].text);
    }
    if (eng::Text* t = emptyText.Get()) t->object().SetActive(entries_.empty());
    if (eng::Text* t = pageText.Get()) {
        if (entries_.empty()) {
            t->SetText({});
        } else {
            // Indices count from 0 but the label from 1: first_ 7 with 5 rows and 12 entries reads
            // 8 to 12.
            const int shownLast = std::min(int(entries_.size()), first_ + int(rows.size()));
            t->SetText("第 " + std::to_string(first_ + 1) + "–" + std::to_string(shownLast) + " 句，共 " +
                       std::to_string(entries_.size()) + " 句");
        }
    }
}

void HistoryOpener::DescribeFields(eng::Fields<HistoryOpener>& f) {
    f.Op("Open", &HistoryOpener::Open);
}

void HistoryOpener::Open() {
    if (DialogueHistory* h = DialogueHistory::instance.Get())
        h->Open();
    else
        Log().Warning("the history button: this scene has no DialogueHistory");
}

void HistoryDrag::DescribeFields(eng::Fields<HistoryDrag>& f) {
    f.Required("history", &HistoryDrag::history);
}

void HistoryDrag::HandlePointerDown(const eng::PointerEvent& e) {
    anchorY_ = e.position.y;
}

void HistoryDrag::HandlePointerDrag(const eng::PointerEvent& e) {
    DialogueHistory* h = history.Get();
    // Written as a negated test so that NaN is turned away along with zero and negative heights
    // before the division.
    if (!h || !(h->rowHeight > 0)) return;
    // Canvas y points up: a finger moving up pulls the list up, towards newer lines.
    const float moved = e.position.y - anchorY_;
    // Truncation goes towards zero, so both directions need a full row: at height 130, a drag of
    // 300 moves 2 rows and one of -100 moves none.
    const int rowsMoved = int(std::trunc(moved / h->rowHeight));
    if (rowsMoved == 0) return;
    h->ScrollBy(rowsMoved);
    // Only whole rows are taken off, so the remaining 40 of that 300 counts towards the next row.
    // The anchor advances even when ScrollBy stops at an end, so dragging back responds without
    // first undoing the excess.
    anchorY_ += float(rowsMoved) * h->rowHeight;
}

}  // namespace game
