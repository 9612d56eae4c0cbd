// The fair manager: the player's reputation and its target, the start and the
// end of the fair, and the customers, one at a time, the next sent as soon as
// the previous one leaves. It lives and dies with the fair scene; the live
// one holds the static slot `Instance`, through which customers add
// reputation and the ending (EndManager) watches `isGameEnded`. Nothing it
// does is stored: reputation starts at 0 each time the scene opens.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Values.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace game {

class Customer;

class GameManager : public eng::Behaviour {
  public:
    static eng::Slot<GameManager> Instance;

    int targetReputation = 100;
    eng::Ref<eng::Text> reputationText;             // optional: "35/100"
    eng::Ref<eng::Text> gameStateText;              // optional: the fair's state message
    eng::Ref<eng::Button> startButton;              // optional: hidden once the fair starts
    eng::Ref<eng::SceneObject> customerUI;          // optional: the shared customer panel
    eng::Ref<eng::SceneObject> reputationFillRect;  // optional: its width shows the reputation
    float maxReputationFillWidth = 200.0f;
    eng::Template customerPrefab;                   // optional: without it nobody comes
    eng::Ref<eng::SceneObject> customerSpawnPoint;  // optional: without it nobody comes
    bool isGameEnded = false;

    static constexpr const char* kWinText = "恭喜！你成功获得了足够的声望！";

    static void DescribeFields(eng::Fields<GameManager>& f);

    void OnCreate() override;
    void OnStart() override;

    void StartGame();
    void AddReputation(int amount);
    void RemoveCustomer(Customer* c);
    void OnCustomerLeft();

    int currentReputation() const { return currentReputation_; }
    bool isGameStarted() const { return isGameStarted_; }
    // The customers alive in the scene that the manager knows of.
    std::vector<Customer*> activeCustomers() const;

  private:
    void SpawnCustomer();
    void EndGame();
    void UpdateUI();

    int currentReputation_ = 0;
    bool isGameStarted_ = false;
    std::vector<eng::Ref<Customer>> activeCustomers_;
};

}  // namespace game
