/*
 * Takes one customer through its visit, from spawn to removal. OnStart draws the customer's data
 * and starts CustomerBehavior, which awaits the walk and then opens the talk. From there input
 * drives it: taps seen in OnTick empty the dialogue queue, and once it is empty the answer buttons
 * call AnswerQuestion, which asks the next question or ends the visit. DelayedLeave and
 * ForceDestroy share isDestroying_, so the first of them to set it does the leaving and later
 * requests return early.
 */
#include "game/market/Customer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/dialogue/DialogueHistory.h"
#include "game/dialogue/SpeakerLine.h"
#include "game/market/CustomerDataGenerator.h"
#include "game/market/GameManager.h"
#include "game/market/PanelAnim1.h"
#include "game/market/PurchaseResultUI.h"

namespace game {

namespace {

// A number in its shortest plain form: 0, 50, 100, 2, 0.1.
std::string Short(double v) {
    // %g keeps six significant digits and drops trailing zeros, so 50.0 gives "50", and 0.1f,
    // which widens to 0.10000000149, still gives "0.1".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

void Customer::DescribeFields(eng::Fields<Customer>& f) {
    f.Field("moveSpeed", &Customer::moveSpeed);
    f.Field("customerNameText", &Customer::customerNameText);
    f.Field("answerAButton", &Customer::answerAButton);
    f.Field("answerBButton", &Customer::answerBButton);
    f.Field("answerCButton", &Customer::answerCButton);
    f.Field("desireFillRect", &Customer::desireFillRect);
    f.Field("maxFillWidth", &Customer::maxFillWidth);
    f.Field("desireText", &Customer::desireText);
    f.Field("purchaseResultUI", &Customer::purchaseResultUI);
    f.Field("dialogueText", &Customer::dialogueText);
    f.Field("dialoguePanel", &Customer::dialoguePanel);
    f.Field("shopPosition", &Customer::shopPosition);
    f.Field("dialoguePanelAnim", &Customer::dialoguePanelAnim);
    f.Op("ForceDestroy", &Customer::ForceDestroy);
}

void Customer::OnStart() {
    InitializeCustomer();
    StartRoutine(CustomerBehavior());
    // The layout is rebuilt before the position and size are read, because the hidden place is
    // derived from the height: shown at y 0 with a height of 300, the panel hides at y -300. A
    // panel without a rect is left where it is.
    if (eng::SceneObject* panel = dialoguePanel.Get(); panel && panel->rect) {
        if (eng::LayoutGroup* layout = panel->Get<eng::LayoutGroup>()) layout->Rebuild();
        dialogueShownPos_ = panel->rect->anchoredPosition;
        dialogueHiddenPos_ = dialogueShownPos_ - eng::Vec2{0, panel->RectSize().y};
        panel->rect->anchoredPosition = dialogueHiddenPos_;
    }
}

void Customer::InitializeCustomer() {
    customerData_ = CustomerDataGenerator::GenerateRandomCustomer(Random());
    // This can only shorten the list, so it never adds null question pointers, which ShowQuestion
    // would dereference.
    if (maxQuestions < QuestionCount()) customerData_.questions.resize(size_t(maxQuestions));
    if (eng::Text* t = customerNameText.Get()) t->SetText(customerData_.customerName);
    UpdateDesireUI();
}

eng::Routine Customer::CustomerBehavior() {
    const eng::SceneObject* shop = shopPosition.Get();
    // The target is read once, so a stall that moves later is not followed. Without a stall the
    // target is the customer's own position, and the walk ends at its first distance check.
    const eng::Vec3 target = shop ? shop->WorldPosition() : object().WorldPosition();
    eng::RoutineHandle walk = StartRoutine(MoveToPosition(target));
    co_await walk;
    // The state must be Interacting before the loop below tests it, or this routine would end at
    // once.
    currentState_ = CustomerState::Interacting;
    StartInteraction();
    while (currentState_ == CustomerState::Interacting) co_await eng::NextFrame{};
    Log().Info("CustomerBehavior协程结束");
}

eng::Routine Customer::MoveToPosition(eng::Vec3 target) {
    for (;;) {
        const eng::Vec3 pos = object().WorldPosition();
        const eng::Vec3 d = target - pos;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The negated test also ends the walk when the distance is NaN, which a plain "distance <=
        // 0.1f" would not.
        if (!(distance > 0.1f)) break;
        const eng::Vec3 direction = distance < 0.00001f ? eng::Vec3{} : d * (1.0f / distance);
        // Scaling by the frame time makes the speed independent of the frame rate: at 5 units per
        // second, a frame of 0.01 s moves 0.05 units.
        object().SetWorldPosition(pos + direction * (moveSpeed * Time().deltaTime()));
        co_await eng::NextFrame{};
    }
    // The loop stops up to 0.1 units short; this closes the gap so the customer stands exactly on
    // the target.
    object().SetWorldPosition(target);
}

void Customer::StartInteraction() {
    if (PanelAnim1* anim = dialoguePanelAnim.Get()) {
        anim->object().SetActive(true);
        anim->PlayInAnim();
    }
    isInteracting_ = true;
    dialogueQueue_.clear();
    inDialogueMode_ = true;
    // The order matters, as lines are shown from the front: first the wanted goods, then the
    // request to answer. The buttons stay hidden until ShowQuestion turns them on.
    dialogueQueue_.push_back(OpeningLine(customerData_.interestedItem));
    dialogueQueue_.emplace_back(kAskLine);
    SetAnswerButtonsActive(false);
    ShowNextDialogue();
    if (GameManager* m = GameManager::Instance.Get())
        if (eng::SceneObject* ui = m->customerUI.Get()) ui->SetActive(true);
}

// Shows one line per call, and the call that finds the queue empty starts the questions. With the
// two opening lines, the second tap therefore brings up question 0.
void Customer::ShowNextDialogue() {
    if (dialogueQueue_.empty()) {
        inDialogueMode_ = false;
        currentQuestionIndex_ = 0;
        ShowQuestion();
        return;
    }
    // The text is moved out first because pop_front destroys the front element.
    std::string line = std::move(dialogueQueue_.front());
    dialogueQueue_.pop_front();
    if (eng::Text* t = dialogueText.Get()) SpeakerLine::ShowOtherOn(*t, line);
    waitingForDialogueClick_ = true;
}

void Customer::OnTick() {
    // Any tap goes on, as do Space and Enter, but not while the history of the
    // lines is open over the fair.
    const eng::Input& in = Input();
    const bool goOn =
        in.PointerPressedThisFrame() || in.GetKeyDown(eng::Key::Space) || in.GetKeyDown(eng::Key::Return);
    if (inDialogueMode_ && waitingForDialogueClick_ && goOn && !DialogueHistory::IsOpen()) {
        // Cleared before the call, since ShowNextDialogue sets it again for the next line. In the
        // other order the new wait would be wiped and further taps ignored.
        waitingForDialogueClick_ = false;
        ShowNextDialogue();
    }
    if (!isDestroying_ && currentQuestionIndex_ >= maxQuestions && Time().time() > 10.0) {
        Log().Info("超时强制销毁顾客");
        ForceDestroy();
    }
}

void Customer::SetAnswerButtonsActive(bool active) {
    for (const eng::Ref<eng::Button>* ref : {&answerAButton, &answerBButton, &answerCButton})
        if (eng::Button* b = ref->Get()) b->object().SetActive(active);
}

void Customer::ShowQuestion() {
    SetAnswerButtonsActive(true);
    if (!(currentQuestionIndex_ < QuestionCount())) return;
    const QuestionData& q = *customerData_.questions[size_t(currentQuestionIndex_)];
    if (eng::Text* t = dialogueText.Get()) SpeakerLine::ShowOtherOn(*t, q.questionText);
    const eng::Ref<eng::Button>* buttons[] = {&answerAButton, &answerBButton, &answerCButton};
    const std::string* answers[] = {&q.answerA, &q.answerB, &q.answerC};
    const eng::Ref<Customer> self(this);
    // The buttons, the answers and correctAnswerIndex share the order A, B, C as 0, 1, 2, so the
    // captured i can be compared directly with the right index.
    for (int i = 0; i < 3; ++i) {
        eng::Button* b = buttons[i]->Get();
        if (!b) continue;
        if (eng::Text* label = b->object().GetInChildren<eng::Text>()) label->SetText(*answers[i]);
        // The buttons belong to the shared panel and outlive this customer:
        // the handler names it by handle, and the next customer replaces it.
        b->RemoveAllListeners();
        b->AddListener([self, i] {
            if (Customer* c = self.Get()) c->AnswerQuestion(i);
        });
    }
}

// Scores one answer and picks the next step. Two right answers in a row take desire from 0 to 50
// to 100, so the sale comes after question two and the third is not asked. A wrong answer costs
// nothing.
void Customer::AnswerQuestion(int answerIndex) {
    Log().Info("回答第" + std::to_string(currentQuestionIndex_ + 1) + "个问题，答案索引：" +
               std::to_string(answerIndex));
    // A press after the last question has index 3 of 3 and stops here, before it could read past
    // the end of the list.
    if (!(currentQuestionIndex_ < QuestionCount())) return;
    const QuestionData& q = *customerData_.questions[size_t(currentQuestionIndex_)];
    const bool right = answerIndex == q.correctAnswerIndex;
    Log().Info(std::string("答案是否正确：") + (right ? "True" : "False"));
    if (right) {
        const float before = currentDesire_;
        currentDesire_ += 50;
        Log().Info("答对了！购物欲望从" + Short(before) + "增加到" + Short(currentDesire_));
    }
    // Keeps desire within 0 to 100, so the bar cannot grow wider than maxFillWidth.
    currentDesire_ = std::clamp(currentDesire_, 0.0f, 100.0f);
    UpdateDesireUI();
    ++currentQuestionIndex_;
    Log().Info("当前问题索引：" + std::to_string(currentQuestionIndex_) + "，总问题数：" +
               std::to_string(QuestionCount()));
    if (currentDesire_ >= 100) {
        Log().Info("购物欲望满100%，立即购买并离开");
        PurchaseItem();
        EndInteraction();
    } else if (currentQuestionIndex_ < QuestionCount()) {
        Log().Info("还有问题，继续问下一个");
        ShowQuestion();
    } else {
        EndInteraction();
    }
}

void Customer::UpdateDesireUI() {
    if (eng::SceneObject* fill = desireFillRect.Get(); fill && fill->rect)
        fill->rect->sizeDelta.x = maxFillWidth * currentDesire_ / 100.0f;
    if (eng::Text* t = desireText.Get()) {
        // nearbyint rounds halves to the even neighbour in the default rounding mode.
        const long shown = std::lrint(std::nearbyint(currentDesire_));
        t->SetText("购买欲望: " + std::to_string(shown) + "%");
    }
}

void Customer::PurchaseItem() {
    if (isDestroying_) {
        Log().Info("已经在销毁过程中，忽略PurchaseItem调用");
        return;
    }
    Log().Info("PurchaseItem被调用 - 购买商品");
    // EndInteraction reads this to leave out the failure message after a sale.
    hasPurchased_ = true;
    if (PurchaseResultUI* r = purchaseResultUI.Get()) r->ShowPurchaseSuccess();
    if (GameManager* m = GameManager::Instance.Get())
        m->AddReputation(ReputationPerSale(customerData_.interestedItem));
    Log().Info("开始延迟销毁流程");
    StartRoutine(DelayedLeave(2.0f));
}

void Customer::EndInteraction() {
    if (isDestroying_) {
        Log().Info("已经在销毁过程中，忽略EndInteraction调用");
        return;
    }
    Log().Info("EndInteraction被调用 - 结束交互");
    isInteracting_ = false;
    currentState_ = CustomerState::MovingToExit;
    if (!hasPurchased_)
        if (PurchaseResultUI* r = purchaseResultUI.Get()) r->ShowPurchaseFailure();
    Log().Info("开始延迟销毁流程");
    StartRoutine(DelayedLeave(2.0f));
    if (PanelAnim1* anim = dialoguePanelAnim.Get()) anim->PlayOutAnim();
}

void Customer::HideCustomerUI() {
    if (GameManager* m = GameManager::Instance.Get())
        if (eng::SceneObject* ui = m->customerUI.Get()) ui->SetActive(false);
}

eng::Routine Customer::DelayedLeave(float delay) {
    if (isDestroying_) {
        Log().Info("已经在销毁过程中，忽略重复调用");
        co_return;
    }
    // Set before the wait, so a second start during the delay returns above and the leave callback
    // does not run twice.
    isDestroying_ = true;
    Log().Info("开始延迟销毁，等待" + Short(delay) + "秒");
    co_await eng::Seconds{delay};
    Log().Info("延迟结束，开始销毁流程");
    HideCustomerUI();
    if (OnCustomerLeftCallback) {
        Log().Info("调用离开回调");
        OnCustomerLeftCallback();
    }
    Log().Info("立即销毁顾客对象");
    world().Destroy(&object());
}

// Ends the visit without a delay or a result message. It sets the flag itself because it does not
// go through DelayedLeave, and does nothing if a leave is already under way.
void Customer::ForceDestroy() {
    if (isDestroying_) return;
    Log().Info("强制销毁顾客");
    isDestroying_ = true;
    HideCustomerUI();
    if (OnCustomerLeftCallback) OnCustomerLeftCallback();
    world().Destroy(&object());
}

void Customer::OnAppPause(bool paused) {
    if (!paused) return;
    // A customer still in the middle of its questions, with nothing bought, stays through the
    // pause.
    if (!isDestroying_ && (hasPurchased_ || currentQuestionIndex_ >= maxQuestions)) {
        Log().Info("应用暂停时强制销毁顾客");
        StartRoutine(DelayedLeave(0.1f));
    }
}

void Customer::OnAppQuit() {
    if (isDestroying_) return;
    Log().Info("应用退出时强制销毁顾客");
    // The leave callback is not called here, so quitting does not report a departure through it.
    world().Destroy(&object());
}

void Customer::OnDestroyed() {
    Log().Info("顾客对象销毁：OnDestroyed 已执行");
    if (GameManager* m = GameManager::Instance.Get()) m->RemoveCustomer(this);
}

}  // namespace game
