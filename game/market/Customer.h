// One visitor at the crafts fair, copied by GameManager from the customer
// template at the spawn point. It walks to the stall, says which goods it
// wants, asks up to three of that goods' questions on the shared customer
// panel; each right answer adds 50 desire, and at 100 it buys at once (adding
// reputation), otherwise it leaves after the third question. Either way it is
// destroyed 2 s later and the manager sends the next one. Its removal can be
// started by a sale, the end of the talk, an app pause or quit, a time-out or
// ForceDestroy, and takes effect once (`isDestroying`).
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/market/CustomerData.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace game {

class PanelAnim1;
class PurchaseResultUI;

class Customer : public eng::Behaviour {
  public:
    enum class CustomerState { MovingToShop = 0, Interacting = 1, MovingToExit = 2 };

    // Every reference is optional: a step that needs an unset one skips it.
    float moveSpeed = 5.0f;
    eng::Ref<eng::Text> customerNameText;
    eng::Ref<eng::Button> answerAButton, answerBButton, answerCButton;  // each with a label below it
    // The "tap to go on" hint of the panel: it stands where the answers come,
    // so it hides while they show and shows again when they go.
    eng::Ref<eng::SceneObject> tapHint;
    eng::Ref<eng::SceneObject> desireFillRect;
    float maxFillWidth = 480.0f;
    eng::Ref<eng::Text> desireText;
    eng::Ref<PurchaseResultUI> purchaseResultUI;
    eng::Ref<eng::Text> dialogueText;
    eng::Ref<eng::SceneObject> dialoguePanel;
    eng::Ref<eng::SceneObject> shopPosition;
    std::function<void()> OnCustomerLeftCallback;  // set by GameManager
    eng::Ref<PanelAnim1> dialoguePanelAnim;

    static constexpr int maxQuestions = 3;
    static constexpr const char* kAskLine = "请回答几个问题，让我更好地了解这个产品。";

    static void DescribeFields(eng::Fields<Customer>& f);

    void OnStart() override;
    void OnTick() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;
    void OnDestroyed() override;

    void ForceDestroy();

    // --- Read by tests and scripts ---
    const CustomerData& customerData() const { return customerData_; }
    int currentQuestionIndex() const { return currentQuestionIndex_; }
    float currentDesire() const { return currentDesire_; }
    bool hasPurchased() const { return hasPurchased_; }
    bool isDestroying() const { return isDestroying_; }
    bool isInteracting() const { return isInteracting_; }
    bool inDialogueMode() const { return inDialogueMode_; }
    CustomerState currentState() const { return currentState_; }
    eng::Vec2 dialogueShownPos() const { return dialogueShownPos_; }
    eng::Vec2 dialogueHiddenPos() const { return dialogueHiddenPos_; }

  private:
    void InitializeCustomer();
    void StartInteraction();
    void ShowNextDialogue();
    void ShowQuestion();
    void AnswerQuestion(int answerIndex);
    void PurchaseItem();
    void EndInteraction();
    void UpdateDesireUI();
    void SetAnswerButtonsActive(bool active);
    void HideCustomerUI();
    int QuestionCount() const { return int(customerData_.questions.size()); }
    eng::Routine CustomerBehavior();
    eng::Routine MoveToPosition(eng::Vec3 target);
    eng::Routine DelayedLeave(float delay);

    eng::Vec2 dialogueHiddenPos_{}, dialogueShownPos_{};
    CustomerData customerData_;
    int currentQuestionIndex_ = 0;
    float currentDesire_ = 0;
    bool isInteracting_ = false;
    bool hasPurchased_ = false;
    bool isDestroying_ = false;
    std::deque<std::string> dialogueQueue_;
    bool waitingForDialogueClick_ = false;
    bool inDialogueMode_ = false;
    CustomerState currentState_ = CustomerState::MovingToShop;
};

}  // namespace game
