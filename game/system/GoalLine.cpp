/*
 * Each tick reads the story keys, the held counts and the waiting visitor into a fresh GoalState,
 * turns it into text and shows or hides the flag button and the strip to match. Nothing but the
 * player's open or closed choice carries over between ticks.
 */
#include "game/system/GoalLine.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventorySystem.h"
#include "game/title/TitleScreen.h"
#include "game/workshop/WorkshopGameManager.h"

namespace game {

void GoalLine::DescribeFields(eng::Fields<GoalLine>& f) {
    f.Required("toggle", &GoalLine::toggle);
    f.Required("line", &GoalLine::line);
    f.Required("label", &GoalLine::label);
    f.Field("place", &GoalLine::place);
    f.Field("hiddenUnder", &GoalLine::hiddenUnder);
    f.Op("Toggle", &GoalLine::Toggle);
}

void GoalLine::OnCreate() {
    if (place == "workshop")
        here_ = GoalPlace::workshop;
    else if (place == "bambooForest")
        here_ = GoalPlace::bambooForest;
    else if (place == "wetland")
        here_ = GoalPlace::wetland;
    else
        Log().Error("GoalLine: " + object().Path() + ": place \"" + place +
                    "\" is not workshop, bambooForest or wetland; reading it as the workshop");
}

// Without an inventory the counts stay zero, and without a workshop hub visitorWaiting stays
// false, so scenes lacking either still get a goal.
GoalState GoalLine::ReadState() const {
    GoalState s = GoalState::FromPrefs(Prefs());
    if (const InventorySystem* bag = InventorySystem::instance.Get())
        for (int id = 0; id < kItemKinds; ++id) s.bag[size_t(id)] = bag->ItemCount(id);
    if (const WorkshopGameManager* hub = WorkshopGameManager::instance.Get()) s.visitorWaiting = hub->haveMsg;
    return s;
}

// Calls SetActive only on a change, since this runs every frame.
static void SetShown(const eng::Ref<eng::SceneObject>& ref, bool shown) {
    if (eng::SceneObject* o = ref.Get(); o && o->activeSelf() != shown) o->SetActive(shown);
}

void GoalLine::OnTick() {
    const TitleScreen* title = TitleScreen::instance.Get();
    bool covered = title && title->holding();
    for (const auto& panel : hiddenUnder)
        if (const eng::SceneObject* p = panel.Get(); p && p->activeInHierarchy()) covered = true;
    // An empty text hides both parts but leaves open_ alone, so a strip the player had open comes
    // back by itself once the cover goes.
    std::string text = covered ? std::string() : GoalText(ReadState(), here_);
    SetShown(toggle, !text.empty());
    SetShown(line, !text.empty() && open_);
    if (!text.empty())
        if (eng::Text* t = label.Get()) t->SetText(std::move(text));
}

void GoalLine::Toggle() {
    open_ = !open_;
    SetShown(line, open_);
}

}  // namespace game
