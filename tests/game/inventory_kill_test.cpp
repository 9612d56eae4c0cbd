// The bag's save file under kills: a child process plays the inventory test
// scene and adds and uses items in a loop, writing the file after each change;
// it is killed with SIGKILL at a random moment, a few hundred times in a row,
// each child starting from what the last one left. After every kill the file
// (or, were it unreadable, its backup) must decode to a state that the child
// really wrote - never a torn file, never a lost bag.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/nrbf/Nrbf.h"
#include "engine/scene/World.h"
#include "engine/store/AtomicFile.h"
#include "game/inventory/InventorySystem.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using eng::nrbf::SavedItem;
using Bag = std::vector<SavedItem>;

constexpr int kKills = 300;
// Which item each step touches; every fifth step uses instead of adding.
constexpr int kSequence[] = {3, 8, 3, 10, 0, 3, 8, 11, 4, 10, 3};
constexpr int kSequenceLength = int(std::size(kSequence));

bool IsUse(long step) {
    return step % 5 == 4;
}
int IdOf(long step) {
    return kSequence[step % kSequenceLength];
}

// The child: load the scene (which loads the bag), say so, then change the bag
// until killed.
[[noreturn]] void RunChild(const fs::path& dir, int readyFd) {
    alarm(20);  // never outlive a parent that failed to kill
    {
        eng::World world(gametest::GameWorldOptions(dir));
        gametest::BuildGameWorld(world);
        if (!world.LoadScene("InventoryTestScene") || !InventorySystem::instance.Get()) _exit(3);
        char ready = 'r';
        if (write(readyFd, &ready, 1) != 1) _exit(4);
        close(readyFd);
        InventorySystem* inv = InventorySystem::instance.Get();
        for (long step = 0;; ++step) {
            if (IsUse(step))
                inv->UseItem(IdOf(step));
            else
                inv->AddItem(IdOf(step));
            inv->world().log.Clear();  // the log is kept in memory; do not let it grow
        }
    }
}

// What the bag holds after the child's steps 0..n-1, starting from `start`.
class Model {
  public:
    Model(Bag start, const std::map<int, std::string>& names) : bag_(std::move(start)), names_(names) {}
    void Step(long step) {
        int id = IdOf(step);
        auto it = bag_.begin();
        while (it != bag_.end() && it->id != id) ++it;
        if (IsUse(step)) {
            if (it == bag_.end()) return;
            if (--it->count == 0) bag_.erase(it);
        } else if (it != bag_.end()) {
            ++it->count;
        } else {
            bag_.push_back({id, names_.at(id), 1});
        }
    }
    const Bag& bag() const { return bag_; }

  private:
    Bag bag_;
    const std::map<int, std::string>& names_;
};

std::optional<Bag> Decode(const fs::path& p) {
    auto bytes = eng::ReadFile(p, nullptr);
    if (!bytes) return std::nullopt;
    auto r = eng::nrbf::DecodeInventory(*bytes);
    if (!r.ok()) return std::nullopt;
    return r.items;
}

int TempFiles(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("inventory.dat.tmp.", 0) == 0) ++n;
    return n;
}

TEST(InventoryKill, AKilledWriterAlwaysLeavesABagItWrote) {
    // Per process: other build folders may run this test at the same time.
    const fs::path dir = fs::path(::testing::TempDir()) / ("inventory_kill_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::map<int, std::string> names;
    {
        eng::World world(gametest::GameWorldOptions(dir));
        gametest::BuildGameWorld(world);
        ASSERT_TRUE(world.LoadScene("InventoryTestScene"));
        const auto& items = InventorySystem::instance->allItems;
        for (size_t i = 0; i < items.size(); ++i) names[int(i)] = items[i].name;
    }
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::mt19937 rng(20240611);
    // A write costs a few milliseconds here (two fsyncs); the kills land anywhere
    // from before the first write to a few writes in.
    std::uniform_int_distribution<int> delayUs(0, 15000);
    Bag last;  // nothing written yet: an empty bag
    int fromBackup = 0, midWrite = 0, progressed = 0;
    const auto started = std::chrono::steady_clock::now();

    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunChild(dir, fds[1]);
        }
        close(fds[1]);
        char ready = 0;
        ssize_t got = read(fds[0], &ready, 1);
        close(fds[0]);
        if (got == 1) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1) << "the child died before it was ready, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // A killed writer leaves at most its two temporary files (the new file and
        // the backup's link); each load clears those of dead writers, so they never
        // pile up. On a busy machine a dead writer's process id can already belong
        // to another process when the next child loads, which keeps that writer's
        // files one round longer: allow one earlier writer's pair besides the last.
        const int temps = TempFiles(dir);
        ASSERT_LE(temps, 4) << "kill " << round << ": temporary files pile up";
        if (temps > 0) ++midWrite;

        // What the next child will load: the file, else its backup.
        std::optional<Bag> now = Decode(dir / "inventory.dat");
        if (!now) {
            now = Decode(dir / "inventory.dat.bak");
            if (now) ++fromBackup;
        }
        ASSERT_TRUE(now || (!fs::exists(dir / "inventory.dat") && !fs::exists(dir / "inventory.dat.bak")))
            << "kill " << round << ": neither inventory.dat nor inventory.dat.bak decodes";
        if (!now) now = Bag{};
        if (fs::exists(dir / "inventory.dat.bak")) {
            ASSERT_TRUE(Decode(dir / "inventory.dat.bak"))
                << "kill " << round << ": the backup does not decode";
        }

        // It must be one of the states the child went through.
        Model model(last, names);
        bool found = model.bag() == *now;
        for (long step = 0; !found && step < 200000; ++step) {
            model.Step(step);
            found = model.bag() == *now;
        }
        ASSERT_TRUE(found) << "kill " << round << ": the file holds a bag the child never wrote";
        if (*now != last) ++progressed;
        last = *now;
    }
    eng::RemoveStaleTempFiles(dir / "inventory.dat");
    EXPECT_EQ(TempFiles(dir), 0);
    EXPECT_EQ(fromBackup, 0) << "a rename over the old file never leaves it unreadable";
    EXPECT_GE(progressed, kKills / 10) << "too few children wrote anything before the kill to test much";

    fs::remove_all(dir);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "%d kills in %.1f s: %d mid-write, %d made progress, %d read from the backup; final bag %zu kinds\n",
        kKills, seconds, midWrite, progressed, fromBackup, last.size());
}

}  // namespace
}  // namespace game
