// The crafts fair: the question pools and the customer draw, the fair manager
// (start, reputation, the win), customers answered right and wrong through
// taps on the shared panel, the leave delay, app pause, the slide-and-fade
// panel on the shared runner (also when its panel is destroyed mid-slide),
// the panel fades and the ending. The scene is tests/data/scenes/fair_test.json
// with the customer template tests/data/templates/fair_customer.json.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"
#include "tests/game/game_fixture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioPlayers.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/market/CoroutineRunner.h"
#include "game/market/Customer.h"
#include "game/market/CustomerDataGenerator.h"
#include "game/market/CustomerVisual.h"
#include "game/market/GameManager.h"
#include "game/market/PanelAnim1.h"
#include "game/market/PurchaseResultUI.h"
#include "game/system/AudioManager.h"
#include "game/system/EndManager.h"
#include "game/system/PanelFadeOut.h"

namespace game {
namespace {

// Time in these tests moves only by this fixed step, so a frame count reads as a duration: 30
// frames are 0.5 s and 120 frames are 2 s. The counts below are chosen to fall just before or just
// after such moments, and changing the step would shift them.
constexpr float kFrame = 1.0f / 60;
constexpr const char* kWin = "恭喜！你成功获得了足够的声望！";
constexpr const char* kLeft = "顾客离开了，没有购买商品";

// --- The question pools and the draw -------------------------------------

TEST(CustomerDataGenerator, EveryPoolHoldsFiveQuestionsOfItsOwnGoods) {
    // Pairs each goods with the address of its pool, so PoolOf is checked for returning the very
    // same object and not an equal copy. The draw tests depend on that, because customers hold
    // pointers into these pools.
    const std::pair<ItemType, const CustomerDataGenerator::Pool*> pools[] = {
        {ItemType::FishLamp, &CustomerDataGenerator::fishLampQuestions()},
        {ItemType::LubanLock, &CustomerDataGenerator::lubanLockQuestions()},
        {ItemType::MugwortHammer, &CustomerDataGenerator::mugwortHammerQuestions()},
    };
    std::set<std::string> texts;
    for (const auto& [item, pool] : pools) {
        EXPECT_EQ(&CustomerDataGenerator::PoolOf(item), pool);
        for (const QuestionData& q : *pool) {
            SCOPED_TRACE(q.questionText);
            EXPECT_EQ(q.relatedItem, item);
            // The fixture's Answer turns this index into a button letter by adding it to 'A', so 0
            // to 2 is the range that leads to AnswerA, AnswerB or AnswerC.
            EXPECT_GE(q.correctAnswerIndex, 0);
            EXPECT_LE(q.correctAnswerIndex, 2);
            EXPECT_FALSE(q.answerA.empty() || q.answerB.empty() || q.answerC.empty());
            texts.insert(q.questionText);
        }
    }
    // A set drops duplicates, so 3 pools of 5 give 15 only if no question text is repeated, within
    // a pool or between two of them.
    EXPECT_EQ(texts.size(), 15u);
    // Zero-based right options: the two pools' first questions differ in it.
    EXPECT_EQ(CustomerDataGenerator::fishLampQuestions()[0].correctAnswerIndex, 1);
    EXPECT_EQ(CustomerDataGenerator::fishLampQuestions()[0].answerB, "竹篾");
    EXPECT_EQ(CustomerDataGenerator::lubanLockQuestions()[0].correctAnswerIndex, 0);
    EXPECT_EQ(CustomerDataGenerator::lubanLockQuestions()[0].answerA, "春秋时期");
    // Only the last mugwort question lacks its question mark.
    EXPECT_EQ(CustomerDataGenerator::mugwortHammerQuestions()[4].questionText, "艾草锤一般采用什么方式使用");
    for (const std::string& t : texts) {
        // The full-width question mark takes three bytes in UTF-8, hence the comparison of the
        // last three bytes. The size test comes first because size() is unsigned and the
        // subtraction would wrap around for a shorter text.
        const bool marked = t.size() >= 3 && t.compare(t.size() - 3, 3, "？") == 0;
        EXPECT_EQ(marked, t != "艾草锤一般采用什么方式使用") << t;
    }
}

TEST(CustomerDataGenerator, ACustomerAsksThreeDistinctQuestionsOfItsGoodsEachEquallyLikely) {
    // A fixed seed makes the counts the same on each run, so the tolerances below cannot fail now
    // and then by chance.
    eng::Random random(7);
    std::map<ItemType, int> goods;
    // Both maps are keyed by the address of the pool entry: drawn counts a question at whatever
    // place it was asked, asFirst only when it opened the conversation.
    std::map<const QuestionData*, int> drawn, asFirst;
    constexpr int kCustomers = 6000;
    for (int i = 0; i < kCustomers; ++i) {
        CustomerData c = CustomerDataGenerator::GenerateRandomCustomer(random);
        ++goods[c.interestedItem];
        EXPECT_TRUE(c.customerName.empty());
        ASSERT_EQ(c.questions.size(), 3u);
        EXPECT_EQ(std::set<const QuestionData*>(c.questions.begin(), c.questions.end()).size(), 3u);
        const CustomerDataGenerator::Pool& pool = CustomerDataGenerator::PoolOf(c.interestedItem);
        for (const QuestionData* q : c.questions) {
            // The pool is contiguous, so a pointer from data() up to but not including data() +
            // size() is one of its own entries. A copied question, or one from another goods'
            // pool, would fall outside.
            ASSERT_GE(q, pool.data());
            ASSERT_LT(q, pool.data() + pool.size());
            ++drawn[q];
        }
        ++asFirst[c.questions[0]];
    }
    // An even draw gives 6000 / 3 = 2000 customers for each goods. The standard deviation is about
    // 37, so 150 leaves room for roughly four of them.
    for (const auto& [item, n] : goods) EXPECT_NEAR(n, kCustomers / 3, 150) << int(item);
    // Each goods' customers draw 3 of 5: a question comes in 3/5 of them, first in 1/5.
    for (const auto& [q, n] : drawn) EXPECT_NEAR(n, goods[q->relatedItem] * 3 / 5, 90) << q->questionText;
    // With about 2000 customers for a goods, each of its questions should come first about 400
    // times. A draw that favoured the front of the pool would put its first entries far outside
    // the margin of 70.
    for (const auto& [q, n] : asFirst) EXPECT_NEAR(n, goods[q->relatedItem] / 5, 70) << q->questionText;
}

TEST(CustomerDataGenerator, TheDrawStopsWhenThePoolRunsOutAndRepeatsForASeed) {
    const auto& pool = CustomerDataGenerator::lubanLockQuestions();
    eng::Random random(3);
    // Asks for 9 out of 5. The result is capped at the pool's size, and five distinct pointers out
    // of five entries mean that each entry was taken exactly once.
    auto all = CustomerDataGenerator::GetRandomQuestions(pool.data(), 5, 9, random);
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(std::set<const QuestionData*>(all.begin(), all.end()).size(), 5u);
    EXPECT_TRUE(CustomerDataGenerator::GetRandomQuestions(pool.data(), 5, 0, random).empty());

    // Two separate generators with one seed must stay in step over 20 customers. The question
    // vectors hold pointers, so comparing them checks for the same pool entries in the same order.
    eng::Random a(11), b(11);
    for (int i = 0; i < 20; ++i) {
        CustomerData x = CustomerDataGenerator::GenerateRandomCustomer(a);
        CustomerData y = CustomerDataGenerator::GenerateRandomCustomer(b);
        EXPECT_EQ(x.interestedItem, y.interestedItem);
        EXPECT_EQ(x.questions, y.questions);
    }
}

TEST(ItemType, OpeningLinesAndReputationPerSale) {
    struct Case {
        ItemType item;
        const char* line;
        int reputation;
    };
    // The last row casts a number that is none of the three goods. Both functions must answer it
    // with a neutral value, an empty line and 0 reputation.
    const Case cases[] = {
        {ItemType::FishLamp, "我想了解一下鱼灯。", 15},
        {ItemType::LubanLock, "我对鲁班锁很感兴趣。", 20},
        {ItemType::MugwortHammer, "我想看看艾草锤。", 25},
        {ItemType(3), "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpeningLine(c.item), c.line);
        EXPECT_EQ(ReputationPerSale(c.item), c.reputation);
    }
}

// --- The fair scene --------------------------------------------------------

class FairTest : public ::testing::Test {
  protected:
    FairTest() : dataDir_(jxtest::FreshDataDir("fair_test")) {}
    ~FairTest() override {
        // The World goes first, so nothing in it is still using the directory when it is removed.
        // The removal takes an error_code because an exception leaving a destructor would end the
        // whole test run.
        Close();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    void SetUp() override { Open(); }

    // SetUp calls this with seed 1, and a test may call it again for another seed or a clean
    // start. The old World is destroyed each time, so pointers taken from it are invalid
    // afterwards, while the data directory is kept. beforeLoad runs once the game world is built
    // but before the scene loads, which is the moment to set stored values that objects read as
    // they start.
    void Open(uint64_t seed = 1, const std::function<void(eng::World&)>& beforeLoad = {}) {
        Close();
        // The scene is test data; the pictures and the music are the game's own.
        eng::WorldOptions o = gametest::GameWorldOptions(dataDir_, {JX_TEST_DATA});
        o.seed = seed;
        world = std::make_unique<eng::World>(o);
        gametest::BuildGameWorld(*world);
        device = &gametest::Sound(*world);
        if (beforeLoad) beforeLoad(*world);
        // A failing ASSERT in a helper returns from the helper only. In SetUp that also skips the
        // test body, but a test that calls Open itself carries on.
        ASSERT_TRUE(world->LoadScene("fair_test")) << LogText();
        fair = GameManager::Instance.Get();
        ASSERT_NE(fair, nullptr);
        Frames(1);
    }
    void Close() {
        // The device belongs to the World, so the pointer is cleared before its owner is
        // destroyed.
        device = nullptr;
        world.reset();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(kFrame);
    }
    // The condition is tested before each frame and once more after the last, so nothing runs if
    // it already holds, and a condition that comes true in the final frame still counts. A limit
    // of 120 allows 2 s.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // A tap as a player makes it: down in one frame, up in the next.
    void TapAt(eng::Vec2 p) {
        world->input.PointerDown(p);
        Frames(1);
        world->input.PointerUp(p);
        Frames(1);
    }
    // Goes through the pointer input at the centre of the control instead of calling its handler.
    // Each tap uses up two frames, which matters wherever a test counts time.
    void Tap(const std::string& path) {
        eng::SceneObject* o = world->Find(path);
        ASSERT_NE(o, nullptr) << path;
        TapAt(o->CanvasRect().Center());
    }
    // A missing object or label gives a text that names the path. The comparison then fails with a
    // readable message, and a missing label cannot be mistaken for an empty one.
    std::string Label(const std::string& path) const {
        eng::SceneObject* o = world->Find(path);
        return o && o->Get<eng::Text>() ? o->Get<eng::Text>()->text() : "<no label " + path + ">";
    }
    // A path that finds no object also reads as inactive, so a false result alone does not show
    // that the object exists.
    bool Active(const std::string& path) const {
        eng::SceneObject* o = world->Find(path);
        return o && o->activeInHierarchy();
    }
    std::string LogText() const {
        std::string s;
        for (const auto& e : world->log.Entries()) s += e.text + "\n";
        return s;
    }
    // Counts entries equal to the whole line, not ones that contain it. The log belongs to the
    // World, so the count starts again from zero after each Open.
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const auto& e : world->log.Entries()) n += e.text == line;
        return n;
    }
    // Returns null for no customer and also for several, so a non-null result means that exactly
    // one is in the fair.
    Customer* Only() const {
        auto all = fair->activeCustomers();
        return all.size() == 1 ? all[0] : nullptr;
    }
    // Counts the objects in the scene, while activeCustomers() is the manager's own list. Tests
    // look at both, since a copy could remain in one after it has left the other.
    int CustomersInScene() const { return int(world->FindAll("/Customer(Clone)").size()); }

    // Starts the fair, lets the customer walk up and the panel slide in, and
    // taps through its two opening lines: the first question is on screen.
    Customer* StartAndReachFirstQuestion() {
        Tap("/StartBtn");
        return ReachFirstQuestion();
    }
    Customer* ReachFirstQuestion() {
        Customer* c = nullptr;
        // The condition also stores the customer, so c holds whoever the last check found. The
        // expectation does not stop the function, and the null return lets the calling test stop
        // with its own ASSERT.
        EXPECT_TRUE(FramesUntil(
            [&] {
                c = Only();
                return c && c->isInteracting();
            },
            120));
        if (!c) return nullptr;
        Frames(35);  // the panel's slide in (0.5 s) is over
        EXPECT_EQ(Label("/CustomerUI/Dialogue/Line"), OpeningLine(c->customerData().interestedItem));
        // The first tap moves from the line about the goods to the asking line. The second ends
        // the dialogue mode and puts question 0 on the label, which is the state that Answer
        // needs.
        TapAt({600, 450});
        EXPECT_EQ(Label("/CustomerUI/Dialogue/Line"), Customer::kAskLine);
        TapAt({600, 450});
        EXPECT_FALSE(c->inDialogueMode());
        EXPECT_EQ(Label("/CustomerUI/Dialogue/Line"), c->customerData().questions[0]->questionText);
        return c;
    }
    // Taps the right (or a wrong) answer of the question on screen.
    void Answer(Customer* c, bool right) {
        // The question is looked up at the moment of the call, so the index must still name one of
        // the customer's three questions. A test that taps after the conversation is over has to
        // use Tap directly.
        const QuestionData& q = *c->customerData().questions[size_t(c->currentQuestionIndex())];
        // A wrong pick is the next option, wrapping round. If the right index is 2, then (2 + 1) %
        // 3 = 0 and AnswerA is tapped; if it is 1, the right tap goes to AnswerB and the wrong one
        // to AnswerC.
        const int pick = right ? q.correctAnswerIndex : (q.correctAnswerIndex + 1) % 3;
        Tap(std::string("/CustomerUI/Dialogue/Answer") + char('A' + pick));
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<eng::World> world;
    eng::AudioDevice* device = nullptr;  // owned by the World
    GameManager* fair = nullptr;
};

TEST_F(FairTest, TheSceneOpensWaitingForTheStartButton) {
    EXPECT_EQ(Label("/Reputation"), "0/100");
    EXPECT_FALSE(Active("/CustomerUI"));
    EXPECT_TRUE(Active("/StartBtn"));
    EXPECT_EQ(fair->activeCustomers().size(), 0u);
    // The stall: the counter picture from its resource, the backdrop tinted.
    eng::SceneObject* counter = world->Find("/Counter");
    EXPECT_TRUE(counter->activeSelf());
    EXPECT_EQ(counter->Get<eng::Image>()->picture.file, "resources/柜台.svg");
    EXPECT_EQ(world->Find("/Backdrop")->Get<eng::Image>()->color, (eng::Color{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_EQ(LogCount("加载柜台图片成功"), 1);
    EXPECT_EQ(LogCount("设置背景颜色成功"), 1);
}

TEST_F(FairTest, PressingStartTwiceSpawnsOneCustomer) {
    Tap("/StartBtn");
    // A direct call, so the second start reaches the manager whatever state the button is in after
    // the tap.
    fair->StartGame();
    Frames(2);
    EXPECT_TRUE(fair->isGameStarted());
    EXPECT_FALSE(Active("/StartBtn"));
    EXPECT_TRUE(Active("/CustomerUI"));
    EXPECT_EQ(Label("/State"), "");
    EXPECT_EQ(fair->activeCustomers().size(), 1u);
    EXPECT_EQ(CustomersInScene(), 1);
}

TEST_F(FairTest, RightRightBuysAfterTwoQuestionsAndTheThirdIsNeverShown) {
    Customer* c = StartAndReachFirstQuestion();
    ASSERT_NE(c, nullptr);
    const int worth = ReputationPerSale(c->customerData().interestedItem);
    Answer(c, true);
    // Each right answer adds 50% and the sale happens at 100%, so two right answers are enough in
    // whatever order they come.
    EXPECT_EQ(Label("/CustomerUI/DesireText"), "购买欲望: 50%");
    EXPECT_EQ(Label("/CustomerUI/Dialogue/Line"), c->customerData().questions[1]->questionText);
    Answer(c, true);
    EXPECT_TRUE(c->hasPurchased());
    EXPECT_TRUE(c->isDestroying());
    EXPECT_EQ(Label("/CustomerUI/DesireText"), "购买欲望: 100%");
    EXPECT_FLOAT_EQ(world->Find("/CustomerUI/DesireBar/Fill")->rect->sizeDelta.x, 480);
    EXPECT_EQ(Label("/Result/Text"), "购买成功！");
    EXPECT_EQ(Label("/Reputation"), std::to_string(worth) + "/100");
    // The leave after a sale keeps the conversation's state and panel in place.
    EXPECT_EQ(LogCount("已经在销毁过程中，忽略EndInteraction调用"), 1);
    EXPECT_EQ(c->currentState(), Customer::CustomerState::Interacting);
    // The leave takes two seconds from the sale: 118 frames on, the customer
    // is still there; by 122 it has gone and the next one has come.
    const eng::Ref<Customer> buyer(c);
    // Kept as a copy to compare on every frame of the wait. The check inside the loop would catch
    // the third question even if it were on screen for a single frame.
    const std::string second = c->customerData().questions[1]->questionText;
    for (int i = 0; i < 118; ++i) {
        ASSERT_EQ(Label("/CustomerUI/Dialogue/Line"), second) << "frame " << i;
        Frames(1);
    }
    // The customer is asked for through the Ref, which gives null once the object is gone. The raw
    // pointer c must not be used after that.
    EXPECT_TRUE(buyer.Get());
    Frames(4);
    EXPECT_FALSE(buyer.Get());
    EXPECT_EQ(LogCount("立即销毁顾客对象"), 1);
    EXPECT_NE(Only(), nullptr);
    // Searches for a part of the line, so an answer to a third question would be found whichever
    // option it names.
    for (const auto& e : world->log.Entries()) EXPECT_EQ(e.text.find("回答第3个问题"), std::string::npos);
}

TEST_F(FairTest, AtMostOneRightAnswerLeavesWithTheFailureMessageAfterTheThird) {
    struct Case {
        std::vector<bool> answers;
        const char* desire;
        bool buys;
    };
    // These are the six answer sequences that get as far as a third question. The other two begin
    // with two right answers and buy before it, which the test above covers.
    const Case cases[] = {
        {{false, false, false}, "购买欲望: 0%", false}, {{true, false, false}, "购买欲望: 50%", false},
        {{false, true, false}, "购买欲望: 50%", false}, {{false, false, true}, "购买欲望: 50%", false},
        {{false, true, true}, "购买欲望: 100%", true},  {{true, false, true}, "购买欲望: 100%", true},
    };
    for (const Case& k : cases) {
        std::string name;
        for (bool r : k.answers) name += r ? 'R' : 'W';
        SCOPED_TRACE(name);
        // A fresh World for each case brings the reputation and the log counts back to zero, so
        // the exact counts below hold for every row.
        Open();
        Customer* c = StartAndReachFirstQuestion();
        ASSERT_NE(c, nullptr);
        const int worth = ReputationPerSale(c->customerData().interestedItem);
        for (size_t i = 0; i < k.answers.size(); ++i) {
            EXPECT_EQ(Label("/CustomerUI/Dialogue/Line"), c->customerData().questions[i]->questionText);
            Answer(c, k.answers[i]);
        }
        EXPECT_EQ(Label("/CustomerUI/DesireText"), k.desire);
        EXPECT_EQ(c->hasPurchased(), k.buys);
        EXPECT_EQ(Label("/Result/Text"), k.buys ? "购买成功！" : kLeft);
        EXPECT_EQ(fair->currentReputation(), k.buys ? worth : 0);
        // Without a sale the customer starts for the exit at once and the interaction ends. A
        // buyer instead stays in the interacting state until its leave is over.
        if (!k.buys) {
            EXPECT_EQ(c->currentState(), Customer::CustomerState::MovingToExit);
            EXPECT_FALSE(c->isInteracting());
            Frames(40);  // the panel slid out and lets the pointer through
            EXPECT_LT(world->Find("/CustomerUI/Dialogue")->Get<eng::CanvasGroup>()->alpha, 0.01f);
            EXPECT_EQ(LogCount("CustomerBehavior协程结束"), 1);
        }
        // Both branches run 140 frames after the last answer, since the failing one has already
        // used 40. That is about 2.3 s, past the two-second leave.
        Frames(k.buys ? 140 : 100);
        EXPECT_EQ(LogCount("立即销毁顾客对象"), 1);
        EXPECT_NE(Only(), nullptr);
        EXPECT_NE(Only(), c);
    }
}

TEST_F(FairTest, AnswersDuringTheLeaveDelayChangeNoReputation) {
    Customer* c = StartAndReachFirstQuestion();
    ASSERT_NE(c, nullptr);
    Answer(c, true);
    Answer(c, true);
    const int after = fair->currentReputation();
    ASSERT_GT(after, 0);
    // Every button once more while the customer waits to leave; the third
    // question's buttons still carry the second's labels.
    for (char b : std::string("ABC")) Tap(std::string("/CustomerUI/Dialogue/Answer") + b);
    EXPECT_EQ(fair->currentReputation(), after);
    // Shows that the extra taps were really taken as answers, so the unchanged reputation is not
    // just the result of dead buttons. AnswerA would count as answer 0 to question 3 and AnswerB
    // as answer 1 to question 4; one of the two lines is enough.
    EXPECT_GE(LogCount("回答第4个问题，答案索引：1") + LogCount("回答第3个问题，答案索引：0"), 1);
    Frames(130);
    EXPECT_EQ(fair->currentReputation(), after);
    EXPECT_EQ(LogCount("立即销毁顾客对象"), 1);
    EXPECT_EQ(LogCount("调用离开回调"), 1);
}

TEST_F(FairTest, OpeningLinesAdvanceOnATapOnAnotherControl) {
    Tap("/StartBtn");
    Customer* c = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (c = Only()) && c->isInteracting(); }, 120));
    EXPECT_FALSE(Active("/CustomerUI/Dialogue/AnswerA"));
    // The back button is outside the dialogue panel, yet a tap on it moves the conversation on.
    // The opening lines therefore do not depend on the panel itself being hit.
    Tap("/Back");
    EXPECT_EQ(Label("/CustomerUI/Dialogue/Line"), Customer::kAskLine);
    Tap("/Back");
    EXPECT_TRUE(Active("/CustomerUI/Dialogue/AnswerA"));
    EXPECT_EQ(Label("/CustomerUI/Dialogue/AnswerA/Label"), c->customerData().questions[0]->answerA);
}

TEST_F(FairTest, ReachingTheTargetClampsEndsTheFairOnceAndClearsTheCustomers) {
    fair->StartGame();
    Frames(2);
    ASSERT_EQ(CustomersInScene(), 1);
    // The bar is 200 wide when full, so 90 of 100 gives 180. The next sale would make 115, which
    // is cut to 100 and fills the bar exactly.
    fair->AddReputation(90);
    EXPECT_EQ(Label("/Reputation"), "90/100");
    EXPECT_FLOAT_EQ(world->Find("/RepBar/Fill")->rect->sizeDelta.x, 180);
    fair->AddReputation(25);
    EXPECT_EQ(Label("/Reputation"), "100/100");
    EXPECT_FLOAT_EQ(world->Find("/RepBar/Fill")->rect->sizeDelta.x, 200);
    EXPECT_TRUE(fair->isGameEnded);
    EXPECT_FALSE(fair->isGameStarted());
    EXPECT_EQ(Label("/State"), kWin);
    EXPECT_FALSE(Active("/CustomerUI"));
    // Destroyed objects leave the scene at the end of a frame, so the count is taken only after
    // one more has run.
    Frames(1);
    EXPECT_EQ(CustomersInScene(), 0);
    EXPECT_TRUE(fair->activeCustomers().empty());
    // Later sales leave it at the target and do not end it again.
    world->Find("/State")->Get<eng::Text>()->SetText("marker");
    fair->AddReputation(20);
    EXPECT_EQ(Label("/Reputation"), "100/100");
    // An ending that ran a second time would have written the winning text over the marker.
    EXPECT_EQ(Label("/State"), "marker");
    fair->AddReputation(-500);  // and nothing takes it below 0
    EXPECT_EQ(Label("/Reputation"), "0/100");
}

TEST_F(FairTest, AWinningSaleEndsTheFairAndNoCustomerComesAfter) {
    fair->StartGame();
    fair->AddReputation(95);  // the next sale, whatever its goods, wins
    // The start button is not tapped here because the fair is already running. The smallest sale
    // is worth 15, so 95 plus any sale passes 100.
    Customer* c = ReachFirstQuestion();
    ASSERT_NE(c, nullptr);
    Answer(c, true);
    Answer(c, true);
    EXPECT_TRUE(fair->isGameEnded);
    EXPECT_EQ(Label("/State"), kWin);
    EXPECT_EQ(Label("/Reputation"), "100/100");
    EXPECT_EQ(CustomersInScene(), 0);  // destroyed at the end of the winning frame
    // Five seconds is well beyond the two-second leave, so a successor due at the end of that
    // leave would have appeared by now.
    Frames(300);
    EXPECT_EQ(CustomersInScene(), 0);
    EXPECT_FALSE(Active("/CustomerUI"));
    EXPECT_EQ(LogCount("立即销毁顾客对象"), 0);  // its leave died with it: no callback
}

TEST_F(FairTest, AfterTheWinALeavingCustomersCallbackSpawnsNoOne) {
    fair->StartGame();
    Frames(2);
    Customer* c = Only();
    ASSERT_NE(c, nullptr);
    // Takes a copy of the callback. The win destroys the customer, so reading the callback through
    // c afterwards would touch a dead object.
    auto leave = c->OnCustomerLeftCallback;
    fair->AddReputation(100);
    Frames(1);
    leave();
    Frames(2);
    EXPECT_EQ(CustomersInScene(), 0);
    EXPECT_FALSE(Active("/CustomerUI"));
}

TEST_F(FairTest, ASecondResultIsHiddenWhenTheFirstOnesHideRuns) {
    PurchaseResultUI* result = world->Find("/Result")->Get<PurchaseResultUI>();
    EXPECT_EQ(Label("/Result/Text"), "");
    EXPECT_FALSE(Active("/Result/Bg"));
    result->ShowPurchaseSuccess();
    EXPECT_EQ(world->Find("/Result/Text")->Get<eng::Text>()->color(), (eng::Color{0, 1, 0, 1}));
    EXPECT_TRUE(Active("/Result/Bg"));
    Frames(60);
    result->ShowPurchaseFailure();
    EXPECT_EQ(Label("/Result/Text"), kLeft);
    EXPECT_EQ(world->Find("/Result/Text")->Get<eng::Text>()->color(), (eng::Color{1, 0, 0, 1}));
    // With the 60 frames above this makes 122, or 2.03 s since the success message but only 1.03 s
    // since the failure message. Showing a second result does not restart the wait.
    Frames(62);  // two seconds after the first: the first one's hide takes the second away
    EXPECT_EQ(Label("/Result/Text"), "");
    EXPECT_FALSE(Active("/Result/Bg"));
}

TEST_F(FairTest, WithoutTheCustomerTemplateStartingShowsThePanelAndSpawnsNobody) {
    // An empty template must stop only the spawning. The start still goes through and opens the
    // panel.
    fair->customerPrefab = {};
    fair->StartGame();
    Frames(2);
    EXPECT_TRUE(Active("/CustomerUI"));
    EXPECT_EQ(CustomersInScene(), 0);
}

TEST_F(FairTest, PausingTheAppAfterTheLastAnswerRemovesTheCustomerOnce) {
    Customer* c = StartAndReachFirstQuestion();
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 3; ++i) Answer(c, false);
    // The second pause comes when the removal has already been set off. If each pause removed the
    // customer anew, the two log counts below would be above 1 and more than one successor could
    // appear.
    world->SendAppPause(true);
    world->SendAppPause(false);
    world->SendAppPause(true);
    // Runs past the two seconds of the ordinary leave as well, so a leave still waiting beside the
    // pause would show up as a second removal.
    Frames(130);
    EXPECT_EQ(LogCount("立即销毁顾客对象"), 1);
    EXPECT_EQ(LogCount("调用离开回调"), 1);
    EXPECT_EQ(CustomersInScene(), 1);  // exactly one next customer
    EXPECT_NE(Only(), c);
}

TEST_F(FairTest, QuittingTheAppDestroysAWaitingCustomerAndForceDestroyActsOnce) {
    fair->StartGame();
    Frames(2);
    Customer* c = Only();
    ASSERT_NE(c, nullptr);
    c->ForceDestroy();
    c->ForceDestroy();
    EXPECT_EQ(LogCount("强制销毁顾客"), 1);
    // One frame is enough for the destroyed customer to go and the next to take its place. After
    // quitting, by contrast, no successor may come.
    Frames(1);
    Customer* next = Only();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, c);
    world->SendAppQuit();
    Frames(1);
    EXPECT_EQ(LogCount("应用退出时强制销毁顾客"), 1);
    EXPECT_EQ(CustomersInScene(), 0);
    EXPECT_TRUE(fair->activeCustomers().empty());
}

TEST_F(FairTest, ACustomerPicksOneOfThreeLooksAndGrowsIn) {
    fair->StartGame();
    // No frame has run since the start, so this also shows that the first customer is made inside
    // StartGame.
    Customer* c = Only();
    ASSERT_NE(c, nullptr);
    CustomerVisual* look = c->object().Get<CustomerVisual>();
    eng::SceneObject* sprite = c->object().Find("Look");
    EXPECT_NEAR(sprite->localScale.x, 0.5f, 0.02f);  // grown from half size when it is made
    Frames(1);
    const std::string name = look->lookName();
    ASSERT_TRUE(name == "顾客1" || name == "顾客2" || name == "顾客3") << name;
    EXPECT_EQ(sprite->Get<eng::Image>()->picture.file, "resources/UI/" + name + ".svg");
    EXPECT_EQ(LogCount("加载顾客形象: " + name), 1);
    Frames(16);  // with the first step at the copy and the frame above: 0.3 s of the 0.6 s
    // The growth goes from 0.5 to 1, so half way through its time the scale is 0.75.
    EXPECT_NEAR(sprite->localScale.x, 0.75f, 0.02f);
    // Brings the total to 38 frames, or 0.63 s, past the end of the 0.6 s growth. The scale can
    // then be compared exactly.
    Frames(20);
    EXPECT_EQ(sprite->localScale, (eng::Vec2{1, 1}));
    EXPECT_EQ(LogCount("顾客入场动画完成"), 1);
}

TEST_F(FairTest, EveryLookIsDrawnForASeedAndAMissingPictureOnlyWarns) {
    std::set<std::string> seen;
    // Stops as soon as all three looks have been seen, with at most 12 seeds tried. Each seed
    // needs its own World because the seed is given when the World is made.
    for (uint64_t seed = 1; seed <= 12 && seen.size() < 3; ++seed) {
        Open(seed);
        fair->StartGame();
        Frames(1);
        seen.insert(Only()->object().Get<CustomerVisual>()->lookName());
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(eng::LoadResourcePicture(*world, "UI/顾客4"));
    // A name that climbs out of the resource folder gives an empty result too, just like a picture
    // that does not exist.
    EXPECT_FALSE(eng::LoadResourcePicture(*world, "../scenes/fair_test"));
}

// --- The slide-and-fade panel on the runner ------------------------------

TEST_F(FairTest, TheDialoguePanelSlidesAndFadesInAndOutOnTheRunner) {
    PanelAnim1* panel = world->Find("/CustomerUI/Dialogue")->Get<PanelAnim1>();
    eng::CanvasGroup* group = panel->object().Get<eng::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(panel->hiddenPos(), (panel->originalPos() + eng::Vec2{0, 2200}));
    EXPECT_EQ(panel->object().rect->anchoredPosition, panel->hiddenPos());
    EXPECT_EQ(group->alpha, 0);
    // While hidden, the panel must let the pointer through, or an invisible panel could swallow
    // taps meant for other controls.
    EXPECT_FALSE(group->blocksRaycasts);
    world->Find("/CustomerUI")->SetActive(true);
    panel->PlayInAnim();
    // Counted while the slide is running, so the lower count further down shows that its routine
    // ended and was not left on the runner.
    const size_t routines = world->routines().RunningCount();
    Frames(15);  // a quarter second: the curve's middle
    EXPECT_NEAR(group->alpha, 0.5f, 0.06f);
    EXPECT_FALSE(group->interactable);
    // 15 + 16 = 31 frames, or 0.52 s, just past the 0.5 s slide. Position and alpha have then
    // reached their end values, so they are compared exactly.
    Frames(16);
    EXPECT_EQ(panel->object().rect->anchoredPosition, panel->originalPos());
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable && group->blocksRaycasts);
    EXPECT_LT(world->routines().RunningCount(), routines);
    // Hiding the panel's object does not stop an animation on the runner.
    panel->PlayOutAnim();
    world->Find("/CustomerUI")->SetActive(false);
    Frames(31);
    EXPECT_EQ(panel->object().rect->anchoredPosition, panel->hiddenPos());
    EXPECT_EQ(group->alpha, 0);
    // The slide out hides the panel by position and alpha alone and leaves its own active flag
    // set.
    EXPECT_TRUE(panel->object().activeSelf());
}

TEST_F(FairTest, APanelDestroyedMidSlideIsNotTouchedAndItsAnimationEnds) {
    // A panel of a customer's own, destroyed half way through its slide (run
    // this under AddressSanitizer: a touch after the destroy is a use after free).
    eng::SceneObject* obj = world->CreateObject("OwnPanel");
    // The slide moves the anchored position of this rectangle, so an object made in code has to be
    // given one first.
    obj->rect = eng::RectPlacement{};
    PanelAnim1* panel = obj->Add<PanelAnim1>();
    CoroutineRunner* runner = CoroutineRunner::Instance.Get();
    ASSERT_NE(runner, nullptr);
    panel->PlayInAnim();
    Frames(10);
    const size_t running = world->routines().RunningCount();
    world->Destroy(obj);
    Frames(2);
    // The animation runs on the shared runner, not on the panel, so destroying the panel does not
    // stop it by itself. Exactly one routine fewer means that it noticed and ended, while the
    // others went on.
    EXPECT_EQ(world->routines().RunningCount(), running - 1);
    EXPECT_EQ(CoroutineRunner::Instance.Get(), runner);
    // And the shared panel, destroyed while a customer slides it in.
    fair->StartGame();
    ASSERT_TRUE(FramesUntil([&] { return Only() && Only()->isInteracting(); }, 120));
    Frames(5);
    world->Destroy(world->Find("/CustomerUI/Dialogue"));
    // A full second, twice the length of the slide, so each step the animation would still have
    // made falls within these frames.
    Frames(60);
    EXPECT_EQ(world->Find("/CustomerUI/Dialogue"), nullptr);
}

TEST_F(FairTest, TheRunnerSurvivesASceneSwitchAndASecondOneGivesWay) {
    CoroutineRunner* runner = CoroutineRunner::Instance.Get();
    // Loads the scene a second time over the living runner. Afterwards the instance must be the
    // same object, and only one may be found at its path.
    ASSERT_TRUE(world->LoadScene("fair_test"));
    Frames(1);
    EXPECT_EQ(CoroutineRunner::Instance.Get(), runner);
    EXPECT_EQ(world->FindAll("/Runner").size(), 1u);
}

// --- Panel fades and the ending -------------------------------------------

// A panel with PanelFadeOut made in code; `shown` says whether it starts active.
PanelFadeOut* MakeFadePanel(eng::World& w, bool autoFadeOut) {
    eng::SceneObject* obj = w.CreateObject("FadePanel");
    // The object is inactive before the component is added, and it is returned that way. The
    // caller activates it once autoFadeOut is set, and the fade's time counts from then.
    obj->SetActive(false);
    obj->rect = eng::RectPlacement{};
    obj->Add<eng::CanvasGroup>();
    PanelFadeOut* f = obj->Add<PanelFadeOut>();
    f->autoFadeOut = autoFadeOut;
    return f;
}

TEST_F(FairTest, APanelFadesItselfOutOnceAfterASecond) {
    PanelFadeOut* f = MakeFadePanel(*world, true);
    eng::SceneObject& panel = f->object();
    eng::CanvasGroup* g = panel.Get<eng::CanvasGroup>();
    panel.SetActive(true);
    struct Step {
        int frames;  // run this many more frames, then
        float alpha;
        bool active;
    };
    // Shown at 0: up until 1.0 s, a linear fall to 0 at 2.0 s, hidden at 2.5 s.
    const Step steps[] = {{58, 1, true}, {32, 0.5f, true}, {31, 0, true}, {25, 0, true}, {6, 0, false}};
    // The steps add up to frames 58, 90, 121, 146 and 152, which are 0.97, 1.5, 2.02, 2.43 and
    // 2.53 s. The last two lie on either side of the hiding at 2.5 s.
    int at = 0;
    for (const Step& s : steps) {
        Frames(s.frames);
        at += s.frames;
        SCOPED_TRACE("frame " + std::to_string(at));
        // One frame changes the alpha by 1/60, about 0.017, so the tolerance allows for a shift of
        // two frames.
        EXPECT_NEAR(g->alpha, s.alpha, 0.04f);
        EXPECT_EQ(panel.activeSelf(), s.active);
    }
    // Shown again, it stays.
    g->alpha = 1;
    panel.SetActive(true);
    // 200 frames are 3.3 s, longer than the whole 2.5 s cycle, so a second automatic fade would
    // have finished by now.
    Frames(200);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(g->alpha, 1);
}

TEST_F(FairTest, FadesStandStillAtTimeScaleZero) {
    PanelFadeOut* f = MakeFadePanel(*world, true);
    f->object().SetActive(true);
    world->time.SetTimeScale(0);
    Frames(300);
    EXPECT_EQ(f->timer(), 0);
    EXPECT_FALSE(f->faded());
    world->time.SetTimeScale(1);
    // 70 frames are 1.17 s, past the one-second wait but well before the end of the fade. The
    // second freeze therefore catches the alpha on its way down.
    Frames(70);
    EXPECT_TRUE(f->faded());
    world->time.SetTimeScale(0);
    const float alpha = f->object().Get<eng::CanvasGroup>()->alpha;
    Frames(100);
    EXPECT_EQ(f->object().Get<eng::CanvasGroup>()->alpha, alpha);
    EXPECT_TRUE(f->object().activeSelf());
}

TEST_F(FairTest, FadingInAVisiblePanelDropsItToZeroAndRaisesItOverASecond) {
    PanelFadeOut* f = MakeFadePanel(*world, false);
    eng::SceneObject& panel = f->object();
    panel.SetActive(true);
    eng::CanvasGroup* g = panel.Get<eng::CanvasGroup>();
    Frames(5);
    ASSERT_EQ(g->alpha, 1);
    f->PanelFadeIn(&panel);
    EXPECT_LT(g->alpha, 0.05f);  // the first step has run inside the call
    // The step made inside the call plus 29 frames is 30 steps, half of the one-second rise. The
    // 31 frames after that carry it just past the end, where alpha is exactly 1.
    Frames(29);
    EXPECT_NEAR(g->alpha, 0.5f, 0.04f);
    Frames(31);
    EXPECT_EQ(g->alpha, 1);
    // Fading out through it: 0 at 1.0 s, hidden at 1.5 s.
    f->PanelFadeOutF(&panel);
    Frames(60);
    EXPECT_EQ(g->alpha, 0);
    EXPECT_TRUE(panel.activeSelf());
    // 91 frames since the call are 1.52 s, just beyond the moment of hiding. The half second
    // between reaching zero and being hidden is the same as in the automatic fade.
    Frames(31);
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(FairTest, TheEndLocksTheBackButtonAndAfterThreePointThreeSecondsFadesInWithTheEndingMusic) {
    // The stored volume has to be in place before the scene loads, so it is set in the hook. This
    // World replaces the one from SetUp.
    Open(1, [](eng::World& w) { w.prefs().SetFloat("bgmValue", 0.2f); });
    AudioManager* audio = AudioManager::Instance.Get();
    ASSERT_NE(audio, nullptr);
    EXPECT_FLOAT_EQ(audio->musicPlayer()->volume, 0.2f);
    eng::Button* back = world->Find("/Back")->Get<eng::Button>();
    EndManager* end = world->Find("/End")->Get<EndManager>();
    eng::SceneObject* panel = world->Find("/EndPanel");
    Frames(30);
    EXPECT_TRUE(back->interactable);
    fair->AddReputation(100);  // between frames: the next frame is the first after the end
    Frames(1);
    EXPECT_FALSE(back->interactable);
    // Starts at 1 because one frame has already run since the win. The limit of 400 keeps the loop
    // from running for ever if the ending does not start.
    int waited = 1;
    while (!end->endStageStarted() && waited < 400) {
        EXPECT_FALSE(panel->activeSelf()) << waited;
        Frames(1);
        ++waited;
    }
    // timer > 3.3 first holds in frame 199 (198 frames make 3.3 s, and not more).
    EXPECT_GE(waited, 198);
    EXPECT_LE(waited, 199);
    EXPECT_TRUE(panel->activeSelf());
    eng::CanvasGroup* g = panel->Get<eng::CanvasGroup>();
    EXPECT_LT(g->alpha, 0.05f);
    EXPECT_EQ(audio->bgmClip.name, "end_bgm");
    EXPECT_EQ(device->musicClip(), "end_bgm");
    EXPECT_FLOAT_EQ(audio->musicPlayer()->volume, 1.0f);
    // The ending plays its music at full volume, but the player's stored setting must stay at 0.2.
    EXPECT_FLOAT_EQ(world->prefs().GetFloat("bgmValue", -1), 0.2f);
    // Read after the ending music has started. The same number 360 frames later shows that the
    // ending did not start it again.
    const int plays = device->PlayCount("end_bgm", eng::AudioRecord::Music);
    Frames(60);
    EXPECT_EQ(g->alpha, 1);
    Frames(300);  // nothing repeats, the button stays locked, the panel stays up
    EXPECT_EQ(device->PlayCount("end_bgm", eng::AudioRecord::Music), plays);
    EXPECT_FALSE(back->interactable);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(g->alpha, 1);
}

}  // namespace
}  // namespace game
