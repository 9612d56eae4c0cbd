/*
 * Runs the fair as a loop of callbacks: StartGame spawns the first customer, that customer's leave
 * callback spawns the next, and reputation reaching the target ends the loop. AddReputation is the
 * one place that changes the score, so it also redraws the bar and tests for the win. Customers
 * and scene objects are held by handles that are looked up again at each use, so a missing one
 * just skips its step.
 */
#include "game/market/GameManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/market/Customer.h"

namespace game {

eng::Slot<GameManager> GameManager::Instance;

void GameManager::DescribeFields(eng::Fields<GameManager>& f) {
    f.Field("targetReputation", &GameManager::targetReputation);
    f.Field("reputationText", &GameManager::reputationText);
    f.Field("gameStateText", &GameManager::gameStateText);
    f.Field("startButton", &GameManager::startButton);
    f.Field("customerUI", &GameManager::customerUI);
    f.Field("reputationFillRect", &GameManager::reputationFillRect);
    f.Field("maxReputationFillWidth", &GameManager::maxReputationFillWidth);
    f.Field("customerPrefab", &GameManager::customerPrefab);
    f.Field("customerSpawnPoint", &GameManager::customerSpawnPoint);
    f.Op("StartGame", &GameManager::StartGame);
}

void GameManager::OnCreate() {
    // The first live manager keeps the slot; a later one destroys its whole object and returns
    // before Set, so the handle customers use is not replaced.
    if (Instance.Get() && Instance.Get() != this) {
        world().Destroy(&object());
        return;
    }
    Instance.Set(this);
}

void GameManager::OnStart() {
    UpdateUI();
    if (eng::SceneObject* ui = customerUI.Get()) ui->SetActive(false);
}

void GameManager::UpdateUI() {
    if (eng::Text* t = reputationText.Get()) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%d/%d", currentReputation_, targetReputation);
        t->SetText(buf);
    }
    if (eng::SceneObject* fill = reputationFillRect.Get(); fill && fill->rect) {
        // A target of 0 or less is won from the start: the bar shows full.
        const float share = targetReputation > 0 ? float(currentReputation_) / float(targetReputation) : 1.0f;
        // With 35 of 100 and a width of 200 the bar becomes 70 wide; the float casts above keep
        // the division from truncating to 0.
        fill->rect->sizeDelta.x = maxReputationFillWidth * share;
    }
}

void GameManager::StartGame() {
    // A second call while the fair runs would otherwise send another customer alongside the first.
    if (isGameStarted_) return;
    isGameStarted_ = true;
    if (eng::Button* b = startButton.Get()) b->object().SetActive(false);
    if (eng::SceneObject* ui = customerUI.Get()) ui->SetActive(true);
    if (eng::Text* t = gameStateText.Get()) t->SetText("");
    SpawnCustomer();
}

void GameManager::SpawnCustomer() {
    eng::SceneObject* spawn = customerSpawnPoint.Get();
    if (customerPrefab.empty() || !spawn) return;
    // The copy joins the spawn point's parent, so the scene decides where
    // customers draw: under the counter and the panels, not over the
    // loading screen and the closing panel as a copy at the top level would.
    eng::SceneObject* copy = world().Instantiate(customerPrefab, spawn->WorldPosition(), spawn->parent());
    if (!copy) return;
    copy->localRotation = 0;
    if (Customer* c = copy->Get<Customer>()) {
        // The callback holds a weak handle instead of `this`, so a customer leaving after the
        // manager is gone does nothing.
        eng::Ref<GameManager> self(this);
        c->OnCustomerLeftCallback = [self] {
            if (GameManager* m = self.Get()) m->OnCustomerLeft();
        };
        activeCustomers_.emplace_back(c);
    }
}

void GameManager::OnCustomerLeft() {
    if (!isGameEnded) SpawnCustomer();
}

void GameManager::AddReputation(int amount) {
    // Reputation stays between 0 and the target: 90 + 25 against 100 gives 100. The inner max
    // keeps the upper bound from falling below the lower, which std::clamp does not allow.
    currentReputation_ = std::clamp(currentReputation_ + amount, 0, std::max(0, targetReputation));
    UpdateUI();
    if (currentReputation_ >= targetReputation && !isGameEnded) EndGame();
}

void GameManager::EndGame() {
    isGameStarted_ = false;
    // Set before the customers are destroyed, so a leave callback that still arrives finds the
    // fair over and sends no replacement.
    isGameEnded = true;
    if (eng::Text* t = gameStateText.Get()) t->SetText(kWinText);
    if (eng::SceneObject* ui = customerUI.Get()) ui->SetActive(false);
    for (const eng::Ref<Customer>& ref : activeCustomers_)
        if (Customer* c = ref.Get()) world().Destroy(&c->object());
    activeCustomers_.clear();
}

void GameManager::RemoveCustomer(Customer* c) {
    const eng::Ref<Customer> ref(c);
    std::erase_if(activeCustomers_, [&](const eng::Ref<Customer>& r) { return r == ref; });
}

std::vector<Customer*> GameManager::activeCustomers() const {
    std::vector<Customer*> out;
    for (const eng::Ref<Customer>& ref : activeCustomers_)
        if (Customer* c = ref.Get()) out.push_back(c);
    return out;
}

}  // namespace game
