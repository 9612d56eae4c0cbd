// The World's systems as typed services: found by the type they were added
// under (an interface or their own), joined to the frame in the order added
// and taken out of it when removed, told the World is closing before any of
// them goes, and destroyed newest first before the World's objects, so a
// behaviour going away with the World finds no system that is already half gone.
#include "tests/engine/core_fixture.h"

namespace {

using coretest::CoreTest;
using coretest::Events;
using coretest::Record;
using Strings = std::vector<std::string>;

// An interface and the one implementation a test adds under it.
class Greeter {
  public:
    virtual ~Greeter() = default;
    virtual std::string Greet() const = 0;
};

// A plain service that is not part of the frame and is built without the World.
struct Counter {
    explicit Counter(int start) : value(start) {}
    int value;
};

// Records its frame points and its end, as "NAME:what"; on destruction it
// also notes whether the World still hands it out.
class Noting : public eng::System, public Greeter {
  public:
    Noting(eng::World& world, std::string name) : world_(world), name_(std::move(name)) {}
    ~Noting() override {
        Record(name_ + ":destroyed" + (world_.Get<Noting>() == this ? " (still found)" : ""));
    }
    std::string Greet() const override { return "hello from " + name_; }
    void PointerEvents() override { Record(name_ + ":pointer"); }
    void Draw() override { Record(name_ + ":draw"); }
    void Closing() override { Record(name_ + ":closing" + (world_.Get<Counter>() ? "" : " (counter gone)")); }

  private:
    eng::World& world_;
    std::string name_;
};

// The same, reachable under its own type.
class Other : public Noting {
  public:
    using Noting::Noting;
};

// Records, when destroyed, which services its World still had.
class Watcher : public eng::Behaviour {
  public:
    void OnDestroyed() override {
        Record(std::string("watcher:destroyed, noting ") + (world().Get<Noting>() ? "there" : "gone") +
               ", counter " + (world().Get<Counter>() ? "there" : "gone"));
    }
};

class ServicesTest : public CoreTest {};

TEST_F(ServicesTest, AServiceIsFoundByTheTypeItWasAddedUnder) {
    EXPECT_EQ(world->Get<Counter>(), nullptr) << "nothing before it is added";
    Counter& counter = world->Add<Counter>(41);
    EXPECT_EQ(world->Get<Counter>(), &counter);
    EXPECT_EQ(counter.value, 41) << "built from the arguments alone when it takes no World";

    Noting& noting = world->Add<Greeter>(std::make_unique<Noting>(*world, "a"));
    ASSERT_EQ(world->Get<Greeter>(), &noting);
    EXPECT_EQ(world->Get<Greeter>()->Greet(), "hello from a");
    EXPECT_EQ(world->Get<Noting>(), nullptr) << "an implementation is found only under the key it was given";
}

TEST_F(ServicesTest, SystemsJoinTheFrameInTheOrderAddedAndLeaveItWhenRemoved) {
    world->Add<Noting>("first");
    world->Add<Other>("second");
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"first:pointer", "second:pointer", "first:draw", "second:draw"}));

    Events().clear();
    world->Remove<Noting>();
    EXPECT_EQ(Events(), (Strings{"first:destroyed"})) << "removed and destroyed at once, no longer found";
    EXPECT_EQ(world->Get<Noting>(), nullptr);
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"first:destroyed", "second:pointer", "second:draw"}));

    Events().clear();
    world->Remove<Noting>();  // nothing left under that key
    EXPECT_TRUE(Events().empty());
}

TEST_F(ServicesTest, TheWorldTellsItsSystemsItIsClosingThenDestroysThemNewestFirstBeforeItsObjects) {
    world->Add<Noting>("old");
    world->Add<Counter>(0);
    world->Add<Other>("new");
    world->CreateObject("Watched")->Add<Watcher>();
    world.reset();
    // Every system hears it before any service goes, even one added before it.
    EXPECT_EQ(Events(), (Strings{"new:closing", "old:closing", "new:destroyed", "old:destroyed",
                                 "watcher:destroyed, noting gone, counter gone"}));
}

}  // namespace
