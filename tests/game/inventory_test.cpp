// The bag on its test scene: what the slots show after adding and using, when
// the save file is written and when it is not, what comes back after a scene
// load or a restart, the backup file, damaged files, the debug reset and the
// button handlers.
#include <gtest/gtest.h>

#include "tests/game/game_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/nrbf/Nrbf.h"
#include "engine/scene/World.h"
#include "engine/store/AtomicFile.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/inventory/ItemUse.h"
#include "game/system/DeleteDataDubug.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using eng::nrbf::SavedItem;

constexpr const char* kScene = "InventoryTestScene";
constexpr const char* kSaved = "背包数据保存成功";
constexpr const char* kNotHeld = "背包里没有这个物品，无法使用";
constexpr int kPaper = int(ItemID::xuanzhi);
constexpr int kBamboo = int(ItemID::xizhutiao);
constexpr int kPaint = int(ItemID::yanliao);

std::vector<uint8_t> Bytes(const fs::path& p) {
    return eng::ReadFile(p, nullptr).value_or(std::vector<uint8_t>{});
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::optional<std::vector<SavedItem>> Decode(const fs::path& p) {
    auto bytes = eng::ReadFile(p, nullptr);
    if (!bytes) return std::nullopt;
    auto r = eng::nrbf::DecodeInventory(*bytes);
    if (!r.ok()) return std::nullopt;
    return r.items;
}

// A World on a fresh data folder with the inventory test scene loaded; it can
// load the scene again or be torn down and built again on the same folder.
class InventoryTest : public ::testing::Test {
  protected:
    InventoryTest() : dir(FreshDir()) { Start(); }
    ~InventoryTest() override {
        Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static fs::path FreshDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Per process too: other build folders may run these tests at the same time.
        std::string name = std::string("inventory_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';
        fs::path d = fs::path(::testing::TempDir()) / name;
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }
    void Start() {
        world = gametest::MakeGameWorld(dir);
        ASSERT_TRUE(world->LoadScene(kScene));
        ASSERT_NE(inv(), nullptr);
    }
    void Stop() { world.reset(); }
    // The app quits and starts again on the same data folder.
    void Restart() {
        world->SendAppQuit();
        Stop();
        Start();
    }
    void Frame() { world->Frame(eng::Time::kHeadlessFrame); }

    InventorySystem* inv() const { return InventorySystem::instance.Get(); }
    eng::SceneObject* container() const { return world->Find("/Canvas/BagPanel/SlotContainer"); }
    eng::Log& log() { return world->log; }
    fs::path file() const { return dir / "inventory.dat"; }
    fs::path backup() const { return dir / "inventory.dat.bak"; }

    // The slots still in the container, in order, as "name:label".
    std::vector<std::string> Slots() const {
        std::vector<std::string> out;
        for (const auto& c : container()->children()) {
            if (c->destroyPending()) continue;
            auto* t = c->GetInChildren<eng::Text>();
            out.push_back(c->name + ":" + (t ? t->text() : "?"));
        }
        return out;
    }

    fs::path dir;
    std::unique_ptr<eng::World> world;
};

TEST_F(InventoryTest, AddingANewItemMakesASlotLabelledOneAtTheEndAndAgainRelabelsIt) {
    EXPECT_TRUE(log().Contains("no path"));
    EXPECT_FALSE(inv()->AddItem(kBamboo));
    EXPECT_FALSE(inv()->AddItem(kPaper));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):1", "宣纸(Clone):1"}));
    EXPECT_EQ(inv()->ItemCount(kPaper), 1);

    EXPECT_TRUE(inv()->AddItem(kPaper));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):1", "宣纸(Clone):2"}));
    EXPECT_EQ(inv()->ItemCount(kPaper), 2);
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kBamboo, "细竹条", 1}, {kPaper, "宣纸", 2}}));
    EXPECT_EQ(log().Count(kSaved), 3);
}

TEST_F(InventoryTest, UsingTheLastUnitRemovesTheEntryAndDestroysItsSlot) {
    inv()->AddItem(kBamboo);
    inv()->AddItem(kPaper);
    inv()->UseItem(kBamboo);
    EXPECT_EQ(inv()->ItemCount(kBamboo), 0);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"宣纸(Clone):1"}));
    Frame();
    EXPECT_EQ(container()->ChildCount(), 1u);
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kPaper, "宣纸", 1}}));
}

TEST_F(InventoryTest, UsingAnItemNotHeldOnlyLogsAndLeavesTheFileUntouched) {
    // No file yet: none is made.
    inv()->UseItem(kPaper);
    EXPECT_EQ(log().Count(kNotHeld), 1);
    EXPECT_FALSE(fs::exists(file()));

    inv()->AddItem(kBamboo);
    const std::vector<uint8_t> before = Bytes(file());
    struct stat st0 {};
    ASSERT_EQ(::stat(file().c_str(), &st0), 0);
    const int writes = log().Count(kSaved);

    inv()->UseItem(kPaper);
    struct stat st1 {};
    ASSERT_EQ(::stat(file().c_str(), &st1), 0);
    EXPECT_EQ(log().Count(kNotHeld), 2);
    EXPECT_EQ(log().Count(kSaved), writes);
    EXPECT_EQ(Bytes(file()), before);
    // A write would have renamed a new file into place: another inode, another time.
    EXPECT_EQ(st1.st_ino, st0.st_ino);
    EXPECT_EQ(st1.st_mtim.tv_sec, st0.st_mtim.tv_sec);
    EXPECT_EQ(st1.st_mtim.tv_nsec, st0.st_mtim.tv_nsec);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):1"}));
}

TEST_F(InventoryTest, UsingTenOfTwelveWritesTheFileTenTimes) {
    for (int i = 0; i < 12; ++i) inv()->AddItem(kBamboo);
    const int writes = log().Count(kSaved);
    for (int i = 0; i < 10; ++i) inv()->UseItem(kBamboo);
    EXPECT_EQ(log().Count(kSaved) - writes, 10);
    EXPECT_EQ(inv()->itemsSaved.size(), 1u);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):2"}));
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kBamboo, "细竹条", 2}}));
}

// The fish-lamp paint probe adds and at once uses again; the result of AddItem
// tells whether the item was held, and the bag ends as it was.
TEST_F(InventoryTest, AddThenUseLeavesTheBagAsItWas) {
    struct Case {
        int heldBefore;
        bool wantResult;
    };
    for (Case c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE("held before: " + std::to_string(c.heldBefore));
        inv()->DeleteAllItem();
        for (const auto& s : container()->children()) world->Destroy(s.get());
        Frame();
        inv()->AddItem(kBamboo);
        for (int i = 0; i < c.heldBefore; ++i) inv()->AddItem(kPaint);
        const std::vector<std::string> before = Slots();

        EXPECT_EQ(inv()->AddItem(kPaint), c.wantResult);
        inv()->UseItem(kPaint);
        EXPECT_EQ(inv()->ItemCount(kPaint), c.heldBefore);
        EXPECT_EQ(Slots(), before);
        Frame();
        EXPECT_EQ(Slots(), before);
    }
}

// A slot destroyed in this frame is still in the tree until the frame ends; the
// item added again in the same frame must relabel its new slot, not the old one.
TEST_F(InventoryTest, AnItemUsedUpAndAddedTwiceInOneFrameLabelsItsNewSlot) {
    inv()->AddItem(kPaper);
    inv()->UseItem(kPaper);
    inv()->AddItem(kPaper);
    inv()->AddItem(kPaper);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"宣纸(Clone):2"}));
    Frame();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"宣纸(Clone):2"}));
}

TEST_F(InventoryTest, TheSlotsComeBackInOrderOfAcquisitionAfterASceneLoadOrARestart) {
    struct Way {
        const char* name;
        std::function<void()> reopen;
    };
    const Way ways[] = {
        {"scene load", [this] { ASSERT_TRUE(world->LoadScene(kScene)); }},
        {"restart", [this] { Restart(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        inv()->DeleteAllItem();
        inv()->AddItem(kPaint);
        inv()->AddItem(kBamboo);
        inv()->AddItem(kPaper);
        inv()->AddItem(kBamboo);
        inv()->UseItem(kPaint);
        inv()->AddItem(kPaint);  // now acquired after the others
        inv()->AddItem(kBamboo);
        way.reopen();
        ASSERT_NE(inv(), nullptr);
        EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):3", "宣纸(Clone):1", "颜料(Clone):1"}));
        EXPECT_TRUE(log().Contains("细竹条3"));
        EXPECT_TRUE(log().Contains("背包数据从存档加载: inventory.dat"));
        // The reloaded slots are wired to their own items.
        auto* paperSlot = container()->Find("宣纸(Clone)");
        ASSERT_NE(paperSlot, nullptr);
        paperSlot->Get<eng::Button>()->Click();
        EXPECT_EQ(inv()->descriptionText->text(), inv()->allItems[kPaper].description);
    }
}

TEST_F(InventoryTest, QuittingWritesTheFile) {
    inv()->AddItem(kPaper);
    fs::remove(file());
    world->SendAppQuit();
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kPaper, "宣纸", 1}}));
}

TEST_F(InventoryTest, TheDebugResetDeletesEveryKeyAndEmptiesTheBagFile) {
    inv()->AddItem(kPaper);
    inv()->AddItem(kBamboo);
    world->prefs().SetInt("gameStageInt", 2);
    world->prefs().SetFloat("bgmValue", 0.3f);
    world->Find("/Debug")->Get<DeleteDataDubug>()->DeleteData();

    EXPECT_FALSE(world->prefs().HasKey("gameStageInt"));
    EXPECT_FALSE(world->prefs().HasKey("bgmValue"));
    EXPECT_EQ(Decode(file()), std::vector<SavedItem>{});
    EXPECT_EQ(inv()->ItemCount(kPaper), 0);
    // The slots on screen stay until the next inventory is made.
    EXPECT_EQ(Slots().size(), 2u);

    Restart();
    EXPECT_FALSE(world->prefs().HasKey("gameStageInt"));
    EXPECT_TRUE(log().Contains("背包数据加载成功"));
    EXPECT_TRUE(Slots().empty());
}

TEST_F(InventoryTest, TheFruitButtonsEachUseOneOfTheirItem) {
    struct Case {
        void (ItemUse::*handler)();
        const char* text;
        int id;
    };
    const Case cases[] = {
        {&ItemUse::UseApple, "Use apple", kAppleId},
        {&ItemUse::UseEgg, "Use egg", kEggId},
        {&ItemUse::UseOrange, "Use orange", kOrangeId},
    };
    ItemUse* handlers = world->Find("/Debug")->Get<ItemUse>();
    for (int id : {kAppleId, kEggId, kOrangeId}) {
        inv()->AddItem(id);
        inv()->AddItem(id);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        (handlers->*c.handler)();
        EXPECT_TRUE(log().Contains(c.text));
        for (int id : {kAppleId, kEggId, kOrangeId})
            EXPECT_EQ(inv()->ItemCount(id), id <= c.id ? 1 : 2) << id;
    }
}

TEST_F(InventoryTest, LuBanCheckShowsOnlyWhatTheKeysAllow) {
    world->prefs().SetInt("luBanMemSecondPiece", 1);
    world->prefs().SetInt("luBanToolGet", 1);
    world->prefs().SetInt("luBanMemThirdPiece", 2);
    inv()->LuBanCheck();
    EXPECT_FALSE(inv()->luBanMemPiece1->activeSelf());
    EXPECT_TRUE(inv()->luBanMemPiece2->activeSelf());
    EXPECT_FALSE(inv()->luBanMemPiece3->activeSelf());
    EXPECT_TRUE(inv()->tool->activeSelf());
}

// What is on disk when the inventory is made, and what it must load and log.
TEST_F(InventoryTest, DamagedOrMissingFilesFallBackToTheBackup) {
    const std::vector<uint8_t> good =
        eng::nrbf::EncodeInventory({{kBamboo, "细竹条", 4}, {kPaper, "宣纸", 1}});
    const std::vector<uint8_t> older = eng::nrbf::EncodeInventory({{kBamboo, "细竹条", 3}});
    const std::vector<uint8_t> torn(good.begin(), good.begin() + long(good.size() / 2));
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> main, bak;
        std::vector<std::string> slots;
        std::vector<const char*> logs;
        int errors;
    };
    const Case cases[] = {
        {"good file",
         good,
         older,
         {"细竹条(Clone):4", "宣纸(Clone):1"},
         {"背包数据从存档加载: inventory.dat"},
         0},
        {"torn file", torn, older, {"细竹条(Clone):3"}, {"背包数据从备份加载: inventory.dat.bak"}, 1},
        {"junk file", junk, older, {"细竹条(Clone):3"}, {"背包数据从备份加载: inventory.dat.bak"}, 1},
        {"empty file", std::vector<uint8_t>{}, older, {"细竹条(Clone):3"}, {"背包数据从备份加载"}, 1},
        {"no file", std::nullopt, older, {"细竹条(Clone):3"}, {"背包数据从备份加载: inventory.dat.bak"}, 0},
        {"torn file, torn backup", torn, torn, {}, {}, 2},
        {"torn file, no backup", torn, std::nullopt, {}, {}, 1},
        {"neither", std::nullopt, std::nullopt, {}, {"no path"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"inventory.dat", "inventory.dat.bak", "inventory.dat.corrupt"})
            fs::remove(dir / f);
        if (c.main) WriteBytes(file(), *c.main);
        if (c.bak) WriteBytes(backup(), *c.bak);
        log().Clear();
        ASSERT_TRUE(world->LoadScene(kScene));
        EXPECT_EQ(Slots(), c.slots);
        for (const char* l : c.logs) EXPECT_TRUE(log().Contains(l)) << l;
        EXPECT_EQ(log().Count("加载背包数据失败: "), c.errors);
        EXPECT_EQ(log().Contains("no path"), !c.main && !c.bak);
        // A file that does not decode is kept aside, so the next save keeps the good backup.
        if (c.errors > 0 && c.main) {
            EXPECT_EQ(Bytes(dir / "inventory.dat.corrupt"), *c.main);
            inv()->AddItem(kPaint);
            if (c.bak == older) {
                EXPECT_EQ(Bytes(backup()), older);
            }
        }
    }
}

// An entry whose id has no definition stops the slots there, but every entry
// stays in the list and goes back into the next save: nothing is lost.
TEST_F(InventoryTest, AnUnknownIdInTheFileStopsTheSlotsButLosesNothing) {
    const std::vector<SavedItem> saved = {{kBamboo, "细竹条", 2}, {99, "怪东西", 1}, {kPaper, "宣纸", 5}};
    WriteBytes(file(), eng::nrbf::EncodeInventory(saved));
    ASSERT_TRUE(world->LoadScene(kScene));
    EXPECT_TRUE(log().Contains("加载背包数据失败: "));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):2"}));
    EXPECT_EQ(inv()->ItemCount(kPaper), 5);
    inv()->AddItem(kBamboo);
    EXPECT_EQ(Decode(file()),
              (std::vector<SavedItem>{{kBamboo, "细竹条", 3}, {99, "怪东西", 1}, {kPaper, "宣纸", 5}}));
}

TEST_F(InventoryTest, AFailedWriteIsLoggedAndTheBagInMemoryStays) {
    // A folder made where the file should be after the bag was loaded: the rename
    // over it fails.
    fs::remove(file());
    fs::create_directories(file() / "blocker");
    EXPECT_FALSE(inv()->AddItem(kPaper));
    EXPECT_TRUE(log().Contains("保存背包数据失败: "));
    EXPECT_EQ(inv()->ItemCount(kPaper), 1);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"宣纸(Clone):1"}));
    // Once the way is clear, the next change writes everything.
    fs::remove_all(file());
    inv()->AddItem(kPaper);
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kPaper, "宣纸", 2}}));
}

// Something that is not a file where a save goes would make every later save
// fail; at load it is moved aside like a damaged file and the bag saves again.
TEST_F(InventoryTest, AFolderInPlaceOfASaveIsMovedAsideAndSavingWorksAgain) {
    const std::vector<uint8_t> older = eng::nrbf::EncodeInventory({{kBamboo, "细竹条", 3}});
    const std::vector<uint8_t> good = eng::nrbf::EncodeInventory({{kPaper, "宣纸", 2}});
    const fs::path corrupt = dir / "inventory.dat.corrupt";
    const fs::path backupAside = dir / "inventory.dat.bak.corrupt";
    struct Case {
        const char* what;
        bool fileIsFolder, backupIsFolder, olderCorruptFile;
        std::vector<std::string> slots;  // what loads
        std::vector<SavedItem> saved;    // the file after adding one paint
    };
    const Case cases[] = {
        {"a folder as the file, a good backup",
         true,
         false,
         false,
         {"细竹条(Clone):3"},
         {{kBamboo, "细竹条", 3}, {kPaint, "颜料", 1}}},
        {"a folder as the file where an older damaged file was kept",
         true,
         false,
         true,
         {"细竹条(Clone):3"},
         {{kBamboo, "细竹条", 3}, {kPaint, "颜料", 1}}},
        {"a folder as the backup, a good file",
         false,
         true,
         false,
         {"宣纸(Clone):2"},
         {{kPaper, "宣纸", 2}, {kPaint, "颜料", 1}}},
        {"folders as both", true, true, false, {}, {{kPaint, "颜料", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& p : {file(), backup(), corrupt, backupAside}) fs::remove_all(p);
        if (c.fileIsFolder)
            fs::create_directories(file() / "inner");
        else
            WriteBytes(file(), good);
        if (c.backupIsFolder)
            fs::create_directories(backup() / "inner");
        else
            WriteBytes(backup(), older);
        if (c.olderCorruptFile) WriteBytes(corrupt, {'o', 'l', 'd'});
        log().Clear();
        ASSERT_TRUE(world->LoadScene(kScene));
        EXPECT_EQ(Slots(), c.slots);
        EXPECT_EQ(fs::is_directory(corrupt / "inner"), c.fileIsFolder);
        EXPECT_EQ(fs::is_directory(backupAside / "inner"), c.backupIsFolder);
        EXPECT_TRUE(log().Contains("已移到"));
        log().Clear();
        inv()->AddItem(kPaint);
        EXPECT_FALSE(log().Contains("保存背包数据失败")) << log().Entries().back().text;
        EXPECT_EQ(Decode(file()), c.saved);
    }
}

// What a slot shows for counts a bag never reaches in play, only a damaged or
// hand-made save: at most four characters, so no label runs into the next slot.
// The counts themselves are kept and saved again unchanged.
TEST_F(InventoryTest, CountLabelsStayWithinFourCharacters) {
    const std::vector<SavedItem> saved = {
        {kBamboo, "细竹条", 999},         {kPaper, "宣纸", 1000},
        {kPaint, "颜料", 2147483647},     {int(ItemID::glue), "白胶", 0},
        {int(ItemID::aicao), "艾草", -1}, {int(ItemID::mianhua), "棉花", -2147483648}};
    WriteBytes(file(), eng::nrbf::EncodeInventory(saved));
    ASSERT_TRUE(world->LoadScene(kScene));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):999", "宣纸(Clone):999+", "颜料(Clone):999+",
                                                 "白胶(Clone):0", "艾草(Clone):0", "棉花(Clone):0"}));
    inv()->AddItem(kBamboo);
    EXPECT_EQ(Slots()[0], "细竹条(Clone):999+");
    EXPECT_EQ(inv()->ItemCount(kBamboo), 1000);
    inv()->UseItem(kBamboo);
    EXPECT_EQ(Slots()[0], "细竹条(Clone):999");
    EXPECT_EQ(Decode(file()), saved);
}

// A kill between the two renames of a save leaves the file and its backup as
// one file under two names; the next save keeps it as the backup and leaves no
// temporary file in the data folder.
TEST_F(InventoryTest, ASaveAfterAKillBetweenItsTwoRenamesLeavesNoTemporary) {
    const std::vector<uint8_t> bag = eng::nrbf::EncodeInventory({{kBamboo, "细竹条", 3}});
    fs::remove(backup());
    WriteBytes(file(), bag);
    ASSERT_EQ(::link(file().c_str(), backup().c_str()), 0);
    ASSERT_TRUE(world->LoadScene(kScene));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"细竹条(Clone):3"}));
    inv()->AddItem(kBamboo);
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kBamboo, "细竹条", 4}}));
    EXPECT_EQ(Bytes(backup()), bag);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

TEST_F(InventoryTest, ASecondInventoryInTheSceneStaysUnregisteredAndDoesNotSaveAtQuit) {
    InventorySystem* first = inv();
    first->AddItem(kPaper);
    auto* other = world->CreateObject("OtherInventory");
    auto* second = other->Add<InventorySystem>();
    EXPECT_EQ(inv(), first);
    EXPECT_TRUE(log().Contains("second inventory"));
    second->itemsSaved.clear();  // stale compared with the registered one
    world->SendAppQuit();
    EXPECT_EQ(Decode(file()), (std::vector<SavedItem>{{kPaper, "宣纸", 1}}));
    // Its scene gone, the slot reads empty.
    ASSERT_TRUE(world->LoadScene("DemoScene"));
    EXPECT_EQ(inv(), nullptr);
}

// Item definitions are checked when the scene loads: a slot must be findable by
// its name and have a button and a count label, and every override of the
// catalogue's slot template must name a real object, behaviour and field.
class InventoryData : public ::testing::Test {
  protected:
    InventoryData()
        : scratch(fs::path(::testing::TempDir()) / ("inventory_data_" + std::to_string(::getpid()))) {
        fs::create_directories(scratch / "data");
        fs::create_directories(scratch / "templates");
        world = gametest::MakeGameWorld(scratch / "save", {scratch});
    }
    ~InventoryData() override {
        world.reset();
        fs::remove_all(scratch);
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(scratch / file, std::ios::binary) << text;
    }
    // Builds a scene whose inventory reads `allItems`; the errors, one a line.
    std::string Build(const nlohmann::json& allItems) {
        // The references the inventory requires all name one stand-in object.
        nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
            {"name": "Inventory", "behaviours": [{"type": "InventorySystem", "bagSlot": "/Bag",
                "descriptionText": "/Bag", "luBanMemPiece1": "/Bag", "luBanMemPiece2": "/Bag",
                "luBanMemPiece3": "/Bag", "tool": "/Bag"}]},
            {"name": "Bag", "behaviours": [{"type": "Text"}]}]})");
        scene["objects"][0]["behaviours"][0]["allItems"] = allItems;
        std::vector<std::string> errors;
        world->BuildScene("BadItems", scene, out, errors);
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        return all;
    }

    fs::path scratch;
    std::unique_ptr<eng::World> world;
    std::vector<std::unique_ptr<eng::SceneObject>> out;
};

TEST_F(InventoryData, TheCatalogueGivesEveryItemTheOneSlotTemplateWithItsOwnIcon) {
    ASSERT_EQ(Build("data/items.json"), "");
    const auto& items = out.at(0)->Get<InventorySystem>()->allItems;
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[kPaper].name, "宣纸");
    EXPECT_EQ(items[kPaper].icon_UI.file, "templates/bag/Slot.json");
    auto* slot = world->Instantiate(items[kPaper].icon_UI);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->name, "宣纸(Clone)");
    EXPECT_EQ(slot->Find("Icon")->Get<eng::Image>()->picture.file, "art/items/xuanzhi.svg");
    EXPECT_NE(slot->Get<eng::Button>(), nullptr);
}

TEST_F(InventoryData, AFaultyCatalogueIsReportedWithItsEntryAndTheSlotFile) {
    Write("templates/no_button.json",
          R"({"name": "S", "children": [{"name": "C", "behaviours": [{"type": "Text"}]}]})");
    auto catalogue = [](const std::string& slot, const std::string& item) {
        return R"({"slot": ")" + slot + R"(", "items": [)" + item + "]}";
    };
    const std::string good =
        R"({"id": 0, "name": "苹果", "description": "d", "set": {"Icon/Image.picture": "art/items/apple.svg"}})";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {catalogue("templates/bag/Slot.json", good), ""},
        {catalogue("templates/bag/Slot.json",
                   R"({"id": 0, "name": "苹果", "set": {"Icn/Image.picture": "art/items/apple.svg"}})"),
         "data/c.json: items[0] (苹果): templates/bag/Slot.json: /苹果: set \"Icn/Image.picture\": no object "
         "\"Icn\""},
        {catalogue("templates/bag/Slot.json",
                   R"({"id": 0, "name": "苹果", "set": {"Icon/Image.picture": "art/items/none.svg"}})"),
         "data/c.json: items[0] (苹果): templates/bag/Slot.json: /苹果/Icon: set \"Icon/Image.picture\": "
         "picture not found"},
        {catalogue("templates/bag/Slot.json", R"({"id": 3, "name": "苹果"})"),
         "items[0]: id: entry 0 gives id 3"},
        {catalogue("templates/bag/Slot.json", R"({"id": 0})"), "items[0]: name: an item needs a name"},
        {catalogue("templates/bag/Slot.json", R"({"id": 0, "name": "苹果", "icon": "x"})"),
         "items[0]: icon: unknown key"},
        {catalogue("templates/none.json", good), "template file not found: templates/none.json"},
        {catalogue("templates/no_button.json", good),
         "data/c.json: slot: the template templates/no_button.json has no Button"},
        {R"({"slot": "templates/bag/Slot.json", "items": [], "extra": 1})",
         "data/c.json: unknown key \"extra\""},
        {"[", "data/c.json: bad JSON syntax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("data/c.json", c.text);
        std::string errors = Build("data/c.json");
        if (*c.error == 0) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
    EXPECT_NE(Build("data/nothing.json").find("item catalogue not found: data/nothing.json"),
              std::string::npos);
}

TEST_F(InventoryData, AnInventoryWithoutItsBagPanelPartsDoesNotLoad) {
    nlohmann::json scene = nlohmann::json::parse(
        R"({"objects": [{"name": "Inventory", "behaviours": [{"type": "InventorySystem", "allItems": []}]}]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(world->BuildScene("NoBag", scene, out, errors));
    std::vector<std::string> want;
    for (const char* f :
         {"bagSlot", "descriptionText", "luBanMemPiece1", "luBanMemPiece2", "luBanMemPiece3", "tool"})
        want.push_back(std::string("scenes/NoBag.json: /Inventory: InventorySystem.") + f +
                       ": required, but not set");
    std::sort(errors.begin(), errors.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(errors, want);
}

TEST_F(InventoryData, ItemsListedInTheSceneWithTheirOwnTemplatesAreCheckedToo) {
    Write("templates/xuanzhi.json", R"({"name": "宣纸", "behaviours": [{"type": "Button"}],
        "children": [{"name": "Count", "behaviours": [{"type": "Text"}]}]})");
    struct Case {
        nlohmann::json item;
        const char* error;  // empty: loads
    };
    const Case cases[] = {
        {{{"id", 8}, {"name", "宣纸"}, {"icon_UI", "templates/xuanzhi.json"}, {"description", "纸"}}, ""},
        {{{"id", 8}, {"name", "纸"}, {"icon_UI", "templates/xuanzhi.json"}}, "not \"纸\" like its item"},
        {{{"id", 8}, {"name", "宣纸"}}, "needs an icon template"},
        {{{"id", 8}, {"icon_UI", "templates/xuanzhi.json"}}, "needs a name"},
        {{{"id", 8}, {"name", "宣纸"}, {"icon_UI", "templates/none.json"}}, "template file not found"},
        {{{"id", 8}, {"name", "宣纸"}, {"icon", "templates/xuanzhi.json"}}, "icon: unknown key"},
        {"宣纸", "expected an item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.dump());
        std::string errors = Build(nlohmann::json::array({c.item}));
        if (*c.error == 0) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
    EXPECT_NE(Build(5).find("expected the item catalogue's file name or a list of items"), std::string::npos);
}

}  // namespace
}  // namespace game
