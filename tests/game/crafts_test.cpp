// The three workbench crafts and the display cabinet on their test scene, as a
// player meets them: what the requirement tips say and that they use nothing,
// the fish-lamp tiles cut and laid out solved, the shuffle and the countdown,
// winning and losing by taps, closing mid-puzzle; the Luban-lock deal, taps
// and confirm; the mugwort hammer and its fading picture; the cabinet during
// and after a visit; and the visit each first-made piece announces.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"
#include "tests/game/game_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/PictureSize.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/MenuCtrl.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/AiCaoManager.h"
#include "game/workshop/CabinetDisplay.h"
#include "game/workshop/CraftSteps.h"
#include "game/workshop/WorkshopGameManager.h"
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"
#include "game/workshop/fish_light_puzzle/PuzzlePiece.h"
#include "game/workshop/luban_sequence/LuBanSequenceManager.h"
#include "game/workshop/luban_sequence/StepSequence.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Checks the crafts in two layers: pure functions against tables of numbers, then the loaded scene
// played by taps. In the scene tests Start prepares the stored keys and the bag, an Open helper
// brings a craft's panel up, and taps and frames drive the managers, whose state, item counts,
// stored keys and visible objects are then compared. Frames have a fixed length of a sixtieth of a
// second, so durations are written as frame counts. Start and reopening a panel replace scene
// objects, so managers, tiles and cards have to be fetched again afterwards.
constexpr const char* kScene = "CraftTestScene";
constexpr const char* kPanel = "/Canvas/FishLightWorkPanel";
constexpr const char* kLuBanPanel = "/Canvas/LuBanWorkPanel";
constexpr int kBamboo = int(ItemID::xizhutiao), kPaper = int(ItemID::xuanzhi), kGlue = int(ItemID::glue);
constexpr int kPaint = int(ItemID::yanliao), kRedwood = int(ItemID::hongmu), kMugwort = int(ItemID::aicao);
constexpr int kCotton = int(ItemID::mianhua), kCloth = int(ItemID::fangbu);

// --- Pure steps: layout, cut, label, deal ---------------------------------------

TEST(PuzzleLayout, TilesAreSquareAndHugTheTopLeftCorner) {
    struct Case {
        const char* name;
        eng::Vec2 container;
        float size;
        eng::Vec2 first, middle;
    };
    // The shorter side sets the tile size: (300 - 2 x 5) / 3 = 96.6667. Positions count from the
    // container's centre, so at 400 x 300 the first tile is at x = -200 + 48.3333 = -151.6667, and
    // the middle one is a tile and a gap further, at -151.6667 + 101.6667 = -50. Spare room is
    // left at the right or the bottom.
    for (const Case& c : {Case{"300 x 300", {300, 300}, 96.6667f, {-101.6667f, 101.6667f}, {0, 0}},
                          Case{"400 x 300", {400, 300}, 96.6667f, {-151.6667f, 101.6667f}, {-50, 0}},
                          Case{"300 x 400 (tall)", {300, 400}, 96.6667f, {-101.6667f, 151.6667f}, {0, 50}}}) {
        SCOPED_TRACE(c.name);
        TileLayout t = LayTiles(c.container, 3, 5);
        EXPECT_NEAR(t.size, c.size, 1e-3);
        EXPECT_NEAR(t.At(0, 0, 5).x, c.first.x, 1e-3);
        EXPECT_NEAR(t.At(0, 0, 5).y, c.first.y, 1e-3);
        EXPECT_NEAR(t.At(1, 1, 5).x, c.middle.x, 1e-3);
        EXPECT_NEAR(t.At(1, 1, 5).y, c.middle.y, 1e-3);
        // Row 2 lies below row 0: y falls as the row number grows.
        EXPECT_LT(t.At(0, 2, 5).y, t.At(0, 0, 5).y);
    }
}

TEST(PuzzleCut, EachCellIsItsStripOfTheTextureWithRowZeroOnTop) {
    eng::Picture whole;
    whole.file = "art/crafts/fish_lamp.svg";
    whole.pixelsPerUnit = 50;
    // A 600 x 600 picture filling its texture: cell (x, y) starts at x·200 across
    // and, counted from the top, y·200 down (the bottom-up formula's mirror).
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // After the picture come its size in the texture, the texture's height, the column,
            // the row and the tiles per side. The texture's height matters because the picture is
            // placed from the bottom of the texture while the cut is measured from the top.
            eng::Picture t = CutTile(whole, {600, 600}, 600, x, y, 3);
            EXPECT_TRUE(t.hasRect);
            EXPECT_EQ(t.file, whole.file);
            EXPECT_FLOAT_EQ(t.pixelRect.x, 200.0f * float(x));
            EXPECT_FLOAT_EQ(t.pixelRect.y, 200.0f * float(y));
            EXPECT_FLOAT_EQ(t.pixelRect.w, 200);
            EXPECT_FLOAT_EQ(t.pixelRect.h, 200);
            EXPECT_FLOAT_EQ(t.pivot.x, 0.5f);
            EXPECT_FLOAT_EQ(t.pivot.y, 0.5f);
            EXPECT_FLOAT_EQ(t.pixelsPerUnit, 50);
        }
    // A 400 x 300 picture in the lower-left of an 800 x 500 texture: the bottom
    // strip (row 2) starts at the texture's bottom, 500 − 100 = 400 from its top,
    // and row 0 sits 200 above it.
    eng::Picture bottomRow = CutTile(whole, {400, 300}, 500, 1, 2, 3);
    // A third of 400 is not a whole number of pixels, so column 1 starts at 133.333 and the cut is
    // not rounded; hence the tolerance.
    EXPECT_NEAR(bottomRow.pixelRect.x, 133.333f, 1e-3);
    EXPECT_NEAR(bottomRow.pixelRect.y, 400, 1e-3);
    EXPECT_NEAR(bottomRow.pixelRect.w, 133.333f, 1e-3);
    EXPECT_NEAR(bottomRow.pixelRect.h, 100, 1e-3);
    EXPECT_NEAR(CutTile(whole, {400, 300}, 500, 0, 0, 3).pixelRect.y, 200, 1e-3);
}

TEST(PuzzleTimeLabel, WholeMinutesAndSecondsWithTwoDigits) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Fractions are cut off and never rounded up: 59.99 shows 00:59, and half a second already
    // shows 00:00 although time is left. Minutes are split off at 60, so 125 becomes 02:05.
    for (Case c : {Case{60, "01:00"}, Case{59.99f, "00:59"}, Case{125, "02:05"}, Case{0.5f, "00:00"},
                   Case{0, "00:00"}, Case{600, "10:00"}, Case{9.0f, "00:09"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(PuzzleTimeText(c.seconds), std::string("剩余时间: ") + c.shown);
    }
}

TEST(PictureSize, SvgRootAndPngHeader) {
    const fs::path dir = jxtest::FreshDataDir("crafts_picture_size");
    // Writes the bytes under the given name, replacing an earlier file, and returns the path so
    // the call can be passed straight to the reader.
    auto write = [&](const char* name, const std::string& bytes) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return (dir / name).string();
    };
    // The explicit length of 24 is needed because the bytes contain zeros, at which a plain string
    // literal would end. Width and height are the last eight bytes, highest byte first: 0x012c is
    // 300 and 0x64 is 100.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\x2c\0\0\0\x64", 24);
    EXPECT_EQ(eng::ImageFileSize(write("a.png", png)).value_or(eng::Vec2{}).x, 300);
    EXPECT_EQ(eng::ImageFileSize(write("a.png", png)).value_or(eng::Vec2{}).y, 100);
    // Twenty bytes end right after the width, so the height is missing and no size may be
    // returned. The fake file on the next line is longer than 24 bytes and must be refused for its
    // lack of a PNG signature.
    EXPECT_FALSE(eng::ImageFileSize(write("short.png", png.substr(0, 20))));
    EXPECT_FALSE(eng::ImageFileSize(write("fake.png", "not a png at all, really not")));
    // The size comes from the third and fourth numbers of the viewBox; without a viewBox there is
    // no size.
    auto svg = eng::ImageFileSize(write("v.svg", "<svg viewBox=\"0 0 640 480\"></svg>"));
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->x, 640);
    EXPECT_FALSE(eng::ImageFileSize(write("none.svg", "<svg></svg>")));
    EXPECT_FALSE(eng::ImageFileSize((dir / "missing.png").string()));
}

TEST(ListRandom, TheFirstSourceAlwaysEndsLastAndTheRestVaryUniformly) {
    // The fixed seed makes the counts below the same on every run.
    eng::Random rng(7);
    std::map<std::vector<char>, int> seen;
    const std::vector<char> sources{'A', 'B', 'C'};
    for (int i = 0; i < 2000; ++i) {
        std::vector<char> r = ListRandom(sources, rng);
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r.back(), 'A');
        ++seen[r];
    }
    ASSERT_EQ(seen.size(), 2u);  // B C A and C B A only
    // Two equally likely orders in 2000 draws give about 1000 each with a standard deviation near
    // 22, so 120 leaves wide room for chance but catches a lopsided shuffle.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 120);
    // An empty list gives an empty result, and a single source comes back as it is.
    EXPECT_TRUE(ListRandom(std::vector<int>{}, rng).empty());
    EXPECT_EQ(ListRandom(std::vector<int>{5}, rng), std::vector<int>{5});
}

// --- The scene ------------------------------------------------------------------

// A game world on a fresh data folder with the craft test scene loaded after
// the stored keys and the bag have been prepared.
class CraftTest : public ::testing::Test {
  protected:
    CraftTest() : dir(jxtest::FreshDataDir("crafts_test")) {}
    ~CraftTest() override {
        // The world is closed before its folder goes. The error_code form of remove_all reports a
        // failure without throwing, which matters inside a destructor.
        world.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Stores the stage and keys, fills the bag (through a first load of the
    // scene, whose inventory writes the save file) and loads the scene afresh.
    void Start(GameStage stage, const std::map<int, int>& bag = {},
               const std::map<std::string, int>& keys = {}) {
        // Every case starts from an empty data folder.
        world.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        world = gametest::MakeGameWorld(dir);
        // The stage and the keys are stored before the first load, so both loads of the scene find
        // them.
        world->prefs().SetInt(kGameStageKey, int(stage));
        for (const auto& [k, v] : keys) world->prefs().SetInt(k, v);
        ASSERT_TRUE(world->LoadScene(kScene));
        for (const auto& [id, n] : bag)
            for (int i = 0; i < n; ++i) inv()->AddItem(id);
        // The second load makes the scene start from the stored keys and the saved bag, as on a
        // later visit. Managers fetched before this point belong to the scene that has gone.
        ASSERT_TRUE(world->LoadScene(kScene));
        Frames(1);
        // A failed ASSERT returns from Start only and is recorded as a failure; the calling test
        // carries on.
        ASSERT_NE(puzzle(), nullptr);
        ASSERT_NE(luBan(), nullptr);
        ASSERT_NE(aiCao(), nullptr);
    }
    void Frames(int n) {
        // Each step is a sixtieth of a second, so 60 frames make one second of game time.
        for (int i = 0; i < n; ++i) world->Frame(eng::Time::kHeadlessFrame);
    }
    // A tap at the centre of the object, hit-tested as a finger would be.
    void Tap(eng::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        eng::Vec2 at = o->CanvasRect().Center();
        // Press and release fall into separate frames. A tap therefore costs two frames, which the
        // frame counts in the tests below include.
        world->input.PointerDown(at);
        Frames(1);
        world->input.PointerUp(at);
        Frames(1);
    }
    void Tap(const std::string& path) { Tap(world->Find(path)); }

    // The managers are looked up on each call and not kept, because loading the scene replaces
    // them.
    InventorySystem* inv() const { return InventorySystem::instance.Get(); }
    PuzzleManager* puzzle() const { return PuzzleManager::instance.Get(); }
    LuBanSequenceManager* luBan() const { return LuBanSequenceManager::instance.Get(); }
    AiCaoManager* aiCao() const { return AiCaoManager::instance.Get(); }
    WorkshopGameManager* hub() const { return WorkshopGameManager::instance.Get(); }
    float chouBei() const { return ChouBeiSyatem::instance.Get()->ChouBeiValue; }
    int Count(int id) const { return inv()->ItemCount(id); }
    // A missing key reads as 0, so a piece never made and a flag stored as 0 look the same.
    int Key(const char* k) const { return world->prefs().GetInt(k, 0); }
    bool Active(const std::string& path) const {
        // A path that leads to no object counts as inactive.
        eng::SceneObject* o = world->Find(path);
        return o && o->activeInHierarchy();
    }
    std::string Label(const std::string& path) const {
        eng::SceneObject* o = world->Find(path);
        // Finds the text on the object or below it, so the path may name a label or a panel that
        // holds one. The question mark stands for no text found.
        auto* t = o ? o->GetInChildren<eng::Text>() : nullptr;
        return t ? t->text() : "?";
    }
    std::vector<std::string> Effects() {
        std::vector<std::string> out;
        // The history also holds other kinds of records; only effects are kept, in the order of
        // the history.
        for (const auto& r : gametest::Sound(*world).history())
            if (r.kind == eng::AudioRecord::Effect) out.push_back(r.clip);
        return out;
    }
    bool Played(const std::string& clip) {
        auto e = Effects();
        return std::find(e.begin(), e.end(), clip) != e.end();
    }
    // An announcement needs both the hub's message flag and the visible dark mask.
    bool VisitAnnounced() const { return hub()->haveMsg && Active("/Canvas/DarkMask"); }

    // --- Fish lamp ---
    static std::map<int, int> LampBag(int bamboo = 10, int paper = 2, int glue = 1) {
        // The defaults are exactly one lamp's worth, so a test changes one number to fall short or
        // to have strips left over.
        return {{kBamboo, bamboo}, {kPaper, paper}, {kGlue, glue}};
    }
    // Presses the fish-lamp button and waits until the tiles are built.
    void OpenLamp() {
        Tap("/Canvas/Crafts/FishLightMakeBtn");
        // puzzleStart is set by the press and cleared once the tiles exist. The limit of 120
        // frames, two seconds, makes an opening that never finishes fail at the ASSERT below and
        // not hang.
        for (int i = 0; i < 120 && puzzle()->puzzleStart; ++i) Frames(1);
        ASSERT_FALSE(puzzle()->puzzleStart);
    }
    // Presses start and runs the shuffle to its end; the frames it took.
    int Shuffle() {
        Tap(std::string(kPanel) + "/StartBtn");
        // Starts at 2 for the frames the tap has used. The loop gives up at 600 frames, ten
        // seconds, so a shuffle that never ends cannot hang the test.
        int frames = 2;
        while (!puzzle()->isPuzzling && frames < 600) {
            Frames(1);
            ++frames;
        }
        return frames;
    }
    std::vector<PuzzlePiece*> Tiles() const {
        std::vector<PuzzlePiece*> out;
        // Goes through the grid column by column and skips empty references, so the list is empty
        // before any tiles are built.
        for (const auto& column : puzzle()->puzzlePieces)
            for (const auto& r : column)
                if (r.Get()) out.push_back(r.Get());
        return out;
    }
    // Taps pairs until every tile stands in its solved cell, as a player reading the picture would.
    void SolveByTaps() {
        // Each round puts at least one tile into its solved cell and disturbs no correct one, so
        // nine tiles need at most eight rounds. The guard of 20 stops a faulty swap from looping
        // for ever, and a win ends the loop by clearing isPuzzling.
        for (int guard = 0; guard < 20 && puzzle()->isPuzzling; ++guard) {
            std::vector<PuzzlePiece*> tiles = Tiles();
            auto wrong =
                std::find_if(tiles.begin(), tiles.end(), [](PuzzlePiece* p) { return !p->IsInCorrectPos(); });
            if (wrong == tiles.end()) break;
            // The tile standing where the wrong one belongs.
            auto there = std::find_if(tiles.begin(), tiles.end(), [&](PuzzlePiece* p) {
                // Positions are floats and are compared by squared distance: below 1e-6 means
                // closer than a thousandth of a unit.
                eng::Vec2 d = p->currentPos - (*wrong)->targetPos;
                return d.x * d.x + d.y * d.y < 1e-6f;
            });
            ASSERT_NE(there, tiles.end());
            // The first tap selects the wrong tile and the second swaps it with the one in its
            // place.
            Tap(&(*wrong)->object());
            Tap(&(*there)->object());
        }
    }

    // --- Luban lock ---
    static std::map<std::string, int> LuBanKeys(int pieces = 3, int tool = 1) {
        // The defaults are exactly what the lock asks for: three memory pieces and one tool. These
        // live in stored keys, while the redwood comes from the bag.
        return {{"luBanMemPieces", pieces}, {kLuBanToolGetKey, tool}};
    }
    std::vector<StepSequence*> Cards() const {
        std::vector<StepSequence*> out;
        // The cards come in the order of their container, which is the order the player sees.
        for (eng::SceneObject* o : luBan()->Cards()) out.push_back(o->Get<StepSequence>());
        return out;
    }
    std::vector<int> StepOrder() const {
        std::vector<int> out;
        for (StepSequence* s : Cards()) out.push_back(s->stepIndex);
        return out;
    }
    // Presses the Luban-lock button and waits for the panel to slide in.
    void OpenLuBan() {
        // The tap is followed by forty frames, two thirds of a second, for the slide.
        Tap("/Canvas/Crafts/LuBanMakeBtn");
        Frames(40);
    }
    // Puts the cards into the right order by tapping pairs.
    void OrderByTaps() {
        // Fills the places from left to right. Swapping the right card into a place touches only
        // that place and a later one, so finished places stay finished: 2 1 3 becomes 1 2 3 at the
        // first place and the second is then skipped.
        for (int place = 1; place <= 8; ++place) {
            // Read again for each place, because the last swap changed the order.
            std::vector<StepSequence*> cards = Cards();
            if (cards[size_t(place - 1)]->stepIndex == place) continue;
            // The search result is used without a check, so the deal must hold each of the steps 1
            // to 8.
            StepSequence* right = *std::find_if(cards.begin(), cards.end(),
                                                [&](StepSequence* s) { return s->stepIndex == place; });
            Tap(&cards[size_t(place - 1)]->object());
            Tap(&right->object());
        }
    }

    fs::path dir;
    std::unique_ptr<eng::World> world;
};

// --- Fish lamp --------------------------------------------------------------------

TEST_F(CraftTest, FishLampWithoutEveryMaterialShowsTheFourLineTipAndUsesNothing) {
    struct Case {
        const char* name;
        int bamboo, paper, glue;
    };
    // Each case lacks just one unit of one material and has enough of the others, so each
    // requirement is tested alone.
    for (const Case& c : {Case{"9 strips", 9, 2, 1}, Case{"1 paper", 10, 1, 1}, Case{"no glue", 10, 2, 0}}) {
        SCOPED_TRACE(c.name);
        Start(GameStage::fishLight, LampBag(c.bamboo, c.paper, c.glue));
        Tap("/Canvas/Crafts/FishLightMakeBtn");
        EXPECT_TRUE(Active("/Canvas/WorkTip"));
        EXPECT_EQ(Label("/Canvas/WorkTip/Text"), "制作鱼灯需要以下材料：\n细竹条 x10\n宣纸 x2\n白胶 x1");
        EXPECT_FALSE(Active(kPanel));
        EXPECT_FALSE(puzzle()->puzzleStart);
        // The counts must equal what was put in, so a refused craft takes nothing, not even the
        // materials that were sufficient.
        EXPECT_EQ(Count(kBamboo), c.bamboo);
        EXPECT_EQ(Count(kPaper), c.paper);
        EXPECT_EQ(Count(kGlue), c.glue);
    }
}

TEST_F(CraftTest, FishLampTilesAreBuiltSolvedOnceThePanelHasSlidIn) {
    Start(GameStage::fishLight, LampBag());
    Tap("/Canvas/Crafts/FishLightMakeBtn");
    EXPECT_TRUE(Active(kPanel));
    EXPECT_TRUE(puzzle()->puzzleStart);
    EXPECT_TRUE(Tiles().empty());  // not while the panel slides
    // Taps the button's place a second time while the first opening is still running; there must
    // still be nine tiles afterwards, not two sets.
    OpenLamp();
    ASSERT_EQ(Tiles().size(), 9u);
    EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 01:00");
    // The 600 × 600 container: tiles of (600 − 10) / 3, the first at the top-left.
    const float size = (600.0f - 10.0f) / 3.0f;
    PuzzlePiece* first = puzzle()->PieceAt(0, 0);
    EXPECT_NEAR(first->object().RectSize().x, size, 1e-3);
    // With tiles of 196.667 the first centre is at x = 98.333 - 300 = -201.667, and y is the same
    // distance above the middle.
    EXPECT_NEAR(first->anchoredPosition().x, size / 2 - 300, 1e-3);
    EXPECT_NEAR(first->anchoredPosition().y, 300 - size / 2, 1e-3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            PuzzlePiece* p = puzzle()->PieceAt(x, y);
            EXPECT_TRUE(p->IsInCorrectPos());
            // Cell (x, y) of the 600 × 600 picture, from the top.
            const eng::Picture& pic = p->object().Get<eng::Image>()->picture;
            EXPECT_FLOAT_EQ(pic.pixelRect.x, 200.0f * float(x));
            EXPECT_FLOAT_EQ(pic.pixelRect.y, 200.0f * float(y));
            EXPECT_GE(p->object().RectSize().x, 110.0f);  // the workshop's touch target
        }
    // The clock waits for the shuffle.
    Frames(120);
    // Two seconds have passed, so a running clock would show 00:58.
    EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 01:00");
    EXPECT_FALSE(puzzle()->isPuzzling);
}

TEST_F(CraftTest, FishLampContainerGeometryDecidesTileSizeAndPlace) {
    struct Case {
        const char* name;
        eng::Vec2 container;
        float firstX, firstY;
    };
    for (const Case& c : {Case{"300 x 300", {300, 300}, -101.667f, 101.667f},
                          Case{"400 x 300", {400, 300}, -151.667f, 101.667f}}) {
        SCOPED_TRACE(c.name);
        Start(GameStage::fishLight, LampBag());
        // The container is resized before the panel is opened, since the layout is worked out when
        // the tiles are built.
        world->Find(std::string(kPanel) + "/PuzzleContainer")->rect->sizeDelta = c.container;
        OpenLamp();
        EXPECT_NEAR(puzzle()->PieceAt(0, 0)->object().RectSize().x, 96.667f, 1e-3);
        EXPECT_NEAR(puzzle()->PieceAt(0, 0)->anchoredPosition().x, c.firstX, 1e-3);
        EXPECT_NEAR(puzzle()->PieceAt(0, 0)->anchoredPosition().y, c.firstY, 1e-3);
        // The next tile lies one tile and one gap away, 96.667 + 5 = 101.667, in both directions,
        // which brings the middle row to y = 0.
        EXPECT_NEAR(puzzle()->PieceAt(1, 1)->anchoredPosition().x, c.firstX + 101.667f, 1e-3);
        EXPECT_NEAR(puzzle()->PieceAt(1, 1)->anchoredPosition().y, 0, 1e-3);
    }
}

TEST_F(CraftTest, ShuffleMakesTwentySwapsOverAtLeastTwoSecondsAndIgnoresTaps) {
    Start(GameStage::fishLight, LampBag());
    OpenLamp();
    // Before the shuffle a tap does nothing.
    Tap(&puzzle()->PieceAt(0, 0)->object());
    EXPECT_EQ(puzzle()->puzzleToSwap.Get(), nullptr);
    EXPECT_FLOAT_EQ(puzzle()->PieceAt(0, 0)->alpha(), 1);

    Tap(std::string(kPanel) + "/StartBtn");
    int frames = 2;
    std::set<eng::Handle> moved;
    while (!puzzle()->isPuzzling && frames < 600) {
        // A tap during the shuffle is ignored.
        if (frames == 40) {
            Tap(&puzzle()->PieceAt(1, 1)->object());
            // The tap has used two frames that the counter would otherwise miss.
            frames += 2;
            EXPECT_EQ(puzzle()->puzzleToSwap.Get(), nullptr);
        }
        Frames(1);
        ++frames;
        EXPECT_LE(puzzle()->shuffleIndex, 20);
    }
    EXPECT_EQ(puzzle()->shuffleIndex, 20);
    // Twenty swaps at 0.1 s make two seconds, which is 120 frames.
    EXPECT_GE(frames, 120);  // 20 swaps, at least 0.1 s apart
    EXPECT_TRUE(puzzle()->isPuzzling);
    // Grid cells and tiles moved together: each cell's tile stands where the cell lies.
    const TileLayout layout = LayTiles({600, 600}, 3, 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // PieceAt goes by grid cell and anchoredPosition by what is on screen. A swap that
            // updated only one of them would show here as a tile away from its cell's place.
            eng::Vec2 p = puzzle()->PieceAt(x, y)->anchoredPosition(), want = layout.At(x, y, 5);
            EXPECT_NEAR(p.x, want.x, 1e-3);
            EXPECT_NEAR(p.y, want.y, 1e-3);
        }
    EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 01:00");
    // A second press of start changes nothing now.
    Tap(std::string(kPanel) + "/StartBtn");
    EXPECT_FALSE(puzzle()->shuffling());
}

TEST_F(CraftTest, RandomSwapNeverPairsACellWithItself) {
    Start(GameStage::fishLight, LampBag());
    OpenLamp();
    // If both cells were drawn freely, one swap in nine would pair a cell with itself, so 300
    // swaps without one leave practically no room for luck.
    for (int i = 0; i < 300; ++i) {
        std::map<PuzzlePiece*, eng::Vec2> before;
        for (PuzzlePiece* p : Tiles()) before[p] = p->anchoredPosition();
        puzzle()->RandomSwap();
        int moved = 0;
        // A proper swap moves exactly two tiles, and a cell paired with itself would move none.
        // Exact comparison works because tiles left alone keep the very same floats.
        for (PuzzlePiece* p : Tiles())
            if (p->anchoredPosition().x != before[p].x || p->anchoredPosition().y != before[p].y) ++moved;
        ASSERT_EQ(moved, 2) << "swap " << i;
    }
}

TEST_F(CraftTest, CountdownRunsAfterTheShuffleAndTapsSelectAndSwap) {
    Start(GameStage::fishLight, LampBag());
    OpenLamp();
    Shuffle();
    // Ninety frames are 1.5 s, leaving 58.5 s, and the label cuts off the half.
    Frames(90);
    EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 00:58");  // 1.5 s gone
    // Fetched after the shuffle, as PieceAt names whichever tile now lies in the cell. The two
    // cells differ in row and column, so both coordinates have to change in the swap.
    PuzzlePiece* a = puzzle()->PieceAt(0, 0);
    PuzzlePiece* b = puzzle()->PieceAt(2, 1);
    eng::Vec2 pa = a->anchoredPosition(), pb = b->anchoredPosition();
    Tap(&a->object());
    EXPECT_EQ(puzzle()->puzzleToSwap.Get(), a);
    EXPECT_FLOAT_EQ(a->alpha(), 0.8f);
    Tap(&a->object());  // again: deselected, nothing moves
    EXPECT_EQ(puzzle()->puzzleToSwap.Get(), nullptr);
    EXPECT_FLOAT_EQ(a->alpha(), 1);
    EXPECT_EQ(a->anchoredPosition().x, pa.x);
    Tap(&a->object());
    Tap(&b->object());
    EXPECT_EQ(a->anchoredPosition().x, pb.x);
    EXPECT_EQ(a->anchoredPosition().y, pb.y);
    EXPECT_EQ(b->anchoredPosition().x, pa.x);
    // currentPos has to follow the visible position, because solving is judged from it and not
    // from the picture.
    EXPECT_EQ(a->currentPos.x, pb.x);
    EXPECT_FLOAT_EQ(a->alpha(), 1);
    EXPECT_FLOAT_EQ(b->alpha(), 1);
    EXPECT_EQ(puzzle()->puzzleToSwap.Get(), nullptr);
}

TEST_F(CraftTest, SolvingByTapsWinsAndUsesOnlyTheStrips) {
    struct Case {
        const char* name;
        int paint;
    };
    for (const Case& c : {Case{"with paint", 2}, Case{"without paint", 0}}) {
        SCOPED_TRACE(c.name);
        // Two strips more than one lamp needs, so the 2 left at the end show that exactly ten were
        // used.
        auto bag = LampBag(12);
        if (c.paint) bag[kPaint] = c.paint;
        Start(GameStage::fishLight, bag);
        OpenLamp();
        Shuffle();
        SolveByTaps();
        EXPECT_FALSE(puzzle()->isPuzzling);
        EXPECT_TRUE(puzzle()->lightFinish);
        EXPECT_EQ(Key(kLightFinishKey), 1);
        // A win adds 10 to the starting 50.
        EXPECT_FLOAT_EQ(chouBei(), 60);
        EXPECT_TRUE(Played("success"));
        EXPECT_FALSE(Played("failed"));
        EXPECT_TRUE(Active(std::string(kPanel) + "/SuccessPanel"));
        EXPECT_EQ(Count(kBamboo), 2);
        EXPECT_EQ(Count(kPaper), 2);
        EXPECT_EQ(Count(kGlue), 1);
        EXPECT_EQ(Count(kPaint), c.paint);
        // The button for more lamps appears only when there is paint in the bag, and winning does
        // not use any of that paint.
        EXPECT_EQ(Active(std::string(kPanel) + "/MoreLightBtn"), c.paint > 0);
        // The story moves on: Uncle Zhang's second visit is announced.
        EXPECT_TRUE(VisitAnnounced());
        // The cabinet shows the lamp at once.
        Frames(1);
        EXPECT_TRUE(Active("/Canvas/Cabinet/FishLight"));
        // After a win the fish-lamp button does nothing.
        world->Find("/Canvas/WorkTip")->SetActive(false);
        // The tip and the panel are both hidden first, so either one becoming active again would
        // show that the button still reacts.
        world->Find(kPanel)->SetActive(false);
        Tap("/Canvas/Crafts/FishLightMakeBtn");
        EXPECT_FALSE(Active(kPanel));
        EXPECT_FALSE(Active("/Canvas/WorkTip"));
        EXPECT_FALSE(puzzle()->puzzleStart);
    }
}

TEST_F(CraftTest, RunningOutOfTimeLosesAtZero) {
    Start(GameStage::fishLight, LampBag(10));
    OpenLamp();
    Shuffle();
    // 59.5 seconds leave half a second: the label already says 00:00, but the round is still open
    // until the remaining time itself reaches zero.
    Frames(59 * 60 + 30);
    EXPECT_TRUE(puzzle()->isPuzzling);
    EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 00:00");  // half a second left
    // Thirty frames remain, and one more allows for the rounding that builds up while a frame's
    // length is subtracted thousands of times.
    Frames(31);
    EXPECT_FALSE(puzzle()->isPuzzling);
    EXPECT_EQ(puzzle()->remainingTime, 0);
    EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 00:00");
    // A loss takes 5 from the starting 50 and uses up the ten strips, while paper and glue stay in
    // the bag.
    EXPECT_FLOAT_EQ(chouBei(), 45);
    EXPECT_TRUE(Played("failed"));
    EXPECT_TRUE(Active(std::string(kPanel) + "/FailedPanel"));
    EXPECT_EQ(Count(kBamboo), 0);
    EXPECT_EQ(Count(kPaper), 2);
    EXPECT_EQ(Count(kGlue), 1);
    EXPECT_FALSE(puzzle()->lightFinish);
    EXPECT_EQ(Key(kLightFinishKey), 0);
    EXPECT_FALSE(VisitAnnounced());
    // Taps after the end are ignored, and start does not begin a second round.
    Tap(&puzzle()->PieceAt(0, 0)->object());
    EXPECT_EQ(puzzle()->puzzleToSwap.Get(), nullptr);
    MenuCtrl::menuCtrl->CloseWorkshop_FishLightWorkPanel();
    Tap(std::string(kPanel) + "/StartBtn");
    // Longer than the two seconds a shuffle needs at the least, so a second round would have had
    // time to begin.
    Frames(200);
    EXPECT_FALSE(puzzle()->isPuzzling);
    EXPECT_FLOAT_EQ(chouBei(), 45);
}

TEST_F(CraftTest, ClosingMidPuzzleStopsTheClockAndUsesNothing) {
    struct Case {
        const char* name;
        bool duringShuffle;
    };
    for (const Case& c : {Case{"while counting down", false}, Case{"while shuffling", true}}) {
        SCOPED_TRACE(c.name);
        Start(GameStage::fishLight, LampBag());
        OpenLamp();
        if (c.duringShuffle) {
            Tap(std::string(kPanel) + "/StartBtn");
            // Half a second after the tap the shuffle, which takes at least two seconds, is
            // certainly still running.
            Frames(30);
        } else {
            Shuffle();
            Frames(120);
        }
        Tap(std::string(kPanel) + "/CloseBtn");
        EXPECT_FALSE(puzzle()->isPuzzling);
        // The text at the moment of closing is kept for comparison, as it depends on the case:
        // 01:00 in the shuffle, less once the clock has run.
        const std::string shown = Label(std::string(kPanel) + "/TimeText");
        // Seventy seconds are more than a whole round, so a clock that kept running would have
        // reached zero and brought the loss, its sound and its penalty.
        Frames(70 * 60);
        EXPECT_FALSE(puzzle()->isPuzzling);
        EXPECT_FALSE(Active(kPanel));
        EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), shown);
        EXPECT_EQ(Count(kBamboo), 10);
        EXPECT_FLOAT_EQ(chouBei(), 50);
        EXPECT_FALSE(Played("failed"));
        EXPECT_FALSE(Played("success"));
        // Opening again builds fresh tiles at the full time.
        OpenLamp();
        EXPECT_EQ(Tiles().size(), 9u);
        EXPECT_EQ(Label(std::string(kPanel) + "/TimeText"), "剩余时间: 01:00");
        Frames(1);
        // Tiles() counts the grid while this counts the objects in the container. Nine here, after
        // a frame, means the tiles of the closed round are gone and not just forgotten.
        EXPECT_EQ(world->Find(std::string(kPanel) + "/PuzzleContainer")->ChildCount(), 9u);
    }
}

TEST_F(CraftTest, ExtraLampsPanelRecordsTheLampsForTheCabinet) {
    Start(GameStage::fishLight, LampBag());
    EXPECT_FALSE(Active("/Canvas/Cabinet/MoreFishLight"));
    // Opening the panel is itself what records the extra lamps; nothing has to be made or
    // confirmed in it.
    MenuCtrl::menuCtrl->OpenWorkshop_MoreLightPanel();
    EXPECT_EQ(Key(kMoreFishLightGetKey), 1);
    EXPECT_TRUE(puzzle()->moreLightFinish);
    EXPECT_TRUE(Active("/Canvas/MoreLightPanel"));
    // The cabinet catches up on the next frame.
    Frames(1);
    EXPECT_TRUE(Active("/Canvas/Cabinet/MoreFishLight"));
}

// --- Luban lock ---------------------------------------------------------------------

TEST_F(CraftTest, LuBanLockWithoutEveryMaterialShowsItsTipAndUsesNothing) {
    struct Case {
        const char* name;
        int pieces, redwood, tool;
    };
    // Again one requirement is missing per case. The pieces and the tool come from stored keys and
    // the redwood from the bag, so both sources are tested.
    for (const Case& c :
         {Case{"two memory pieces", 2, 5, 1}, Case{"4 redwood", 3, 4, 1}, Case{"no tool", 3, 5, 0}}) {
        SCOPED_TRACE(c.name);
        Start(GameStage::luBan, {{kRedwood, c.redwood}}, LuBanKeys(c.pieces, c.tool));
        Tap("/Canvas/Crafts/LuBanMakeBtn");
        EXPECT_TRUE(Active("/Canvas/WorkTip"));
        EXPECT_EQ(Label("/Canvas/WorkTip/Text"), "制作鲁班锁需要：\n鲁班锁记忆碎片 x3\n红木 x5\n木工工具 x1");
        EXPECT_FALSE(Active(kLuBanPanel));
        EXPECT_TRUE(Cards().empty());
        EXPECT_EQ(Count(kRedwood), c.redwood);
        EXPECT_EQ(Key("luBanMemPieces"), c.pieces);
    }
}

TEST_F(CraftTest, LuBanDealPutsTheFirstTemplateLastAndNumbersThePlaces) {
    // The scene's first template is step 3.
    std::set<std::vector<int>> orders;
    for (uint64_t seed : {1, 2, 3, 4, 5}) {
        Start(GameStage::luBan, {{kRedwood, 5}}, LuBanKeys());
        // The deal draws from the world's random numbers, so the seed has to be set after Start
        // has made the world and before the panel opens.
        world->random.Seed(seed);
        OpenLuBan();
        EXPECT_TRUE(Active(kLuBanPanel));
        EXPECT_TRUE(luBan()->isSequencing);
        std::vector<StepSequence*> cards = Cards();
        ASSERT_EQ(cards.size(), 8u);
        EXPECT_EQ(cards.back()->stepIndex, 3);
        for (size_t i = 0; i < cards.size(); ++i) {
            // curIndex counts places from 1, whereas the list is indexed from 0.
            EXPECT_EQ(cards[i]->curIndex, int(i) + 1);
            EXPECT_EQ(luBan()->curStepSequence[i].Get(), cards[i]);
            EXPECT_GE(cards[i]->object().RectSize().x, 110.0f);
        }
        orders.insert(StepOrder());
        EXPECT_EQ(Count(kRedwood), 5);  // dealing uses nothing
    }
    // The last card is fixed, so differing orders among the five seeds show that the other seven
    // are really shuffled.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(CraftTest, LuBanTapsSelectDeselectAndSwapKeepingListAndContainerTogether) {
    Start(GameStage::luBan, {{kRedwood, 5}}, LuBanKeys());
    OpenLuBan();
    const std::string description = std::string(kLuBanPanel) + "/Description";
    // Two cards far apart and away from the ends; the direct swaps further down add neighbours and
    // end cards.
    StepSequence* a = Cards()[1];
    StepSequence* b = Cards()[6];
    Tap(&a->object());
    EXPECT_EQ(luBan()->sequenceToSwep.Get(), a);
    EXPECT_FLOAT_EQ(a->alpha(), 0.8f);
    EXPECT_EQ(Label(description), a->description);
    Tap(&a->object());  // again: deselected, no swap
    EXPECT_EQ(luBan()->sequenceToSwep.Get(), nullptr);
    EXPECT_FLOAT_EQ(a->alpha(), 1);
    EXPECT_EQ(Cards()[1], a);
    EXPECT_EQ(Label(description), a->description);  // the label keeps its text
    Tap(&a->object());
    Tap(&b->object());
    EXPECT_EQ(Cards()[1], b);
    EXPECT_EQ(Cards()[6], a);
    EXPECT_FLOAT_EQ(a->alpha(), 1);
    EXPECT_FLOAT_EQ(b->alpha(), 1);
    EXPECT_EQ(luBan()->sequenceToSwep.Get(), nullptr);
    // More swaps, neighbours and ends included: the list follows the container.
    for (auto [i, j] : {std::pair{0, 7}, std::pair{3, 4}, std::pair{7, 6}, std::pair{2, 2}}) {
        // Called directly, without taps, so that even a card paired with itself can be tried: {2,
        // 2} must leave the order whole, and {7, 6} names the later card first.
        luBan()->SwapSteps(Cards()[size_t(i)], Cards()[size_t(j)]);
        std::vector<StepSequence*> cards = Cards();
        for (size_t k = 0; k < cards.size(); ++k) {
            // The manager's list, the container's order and each card's place number hold the same
            // order in three forms, and every swap must change them together.
            EXPECT_EQ(luBan()->curStepSequence[k].Get(), cards[k]);
            EXPECT_EQ(cards[k]->curIndex, int(k) + 1);
        }
    }
}

TEST_F(CraftTest, LuBanRightOrderWinsAndWrongOrderLoses) {
    struct Case {
        const char* name;
        bool right;
    };
    for (const Case& c : {Case{"right order", true}, Case{"wrong order", false}}) {
        SCOPED_TRACE(c.name);
        // Seven redwood leave 2 after a judged attempt, which uses five whether it wins or loses.
        Start(GameStage::luBan, {{kRedwood, 7}}, LuBanKeys());
        OpenLuBan();
        if (c.right) OrderByTaps();
        // Dealt as it came, the order is wrong: step 3 (the first template) lies last.
        ASSERT_EQ(StepOrder() == (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}), c.right);
        Tap(std::string(kLuBanPanel) + "/ConfirmBtn");
        EXPECT_FALSE(luBan()->isSequencing);
        EXPECT_EQ(Count(kRedwood), 2);
        // A win adds 10 to the starting 50 and a loss takes 5.
        EXPECT_FLOAT_EQ(chouBei(), c.right ? 60 : 45);
        EXPECT_EQ(Key(kLuBanGetKey), c.right ? 1 : 0);
        EXPECT_EQ(luBan()->luBanFinish, c.right);
        EXPECT_TRUE(Played(c.right ? "success" : "failed"));
        EXPECT_TRUE(world->log.Contains(c.right ? "success" : "unsuccess"));
        EXPECT_TRUE(Active(std::string(kLuBanPanel) + (c.right ? "/SuccessPanel" : "/FailedPanel")));
        EXPECT_EQ(VisitAnnounced(), c.right);
        // Taps after the result are ignored.
        StepSequence* first = Cards()[0];
        // Kept so that the two taps below can be shown to move nothing; before the result they
        // would have swapped the first and the sixth card.
        std::vector<int> order = StepOrder();
        world->Find(std::string(kLuBanPanel) + (c.right ? "/SuccessPanel" : "/FailedPanel"))
            ->SetActive(false);
        Tap(&first->object());
        Tap(&Cards()[5]->object());
        EXPECT_EQ(luBan()->sequenceToSwep.Get(), nullptr);
        EXPECT_FLOAT_EQ(first->alpha(), 1);
        EXPECT_EQ(StepOrder(), order);
        Frames(1);
        EXPECT_EQ(Active("/Canvas/Cabinet/LuBan"), c.right);
    }
}

TEST_F(CraftTest, ClosingTheLuBanPanelRemovesTheCardsAndUsesNothing) {
    Start(GameStage::luBan, {{kRedwood, 5}}, LuBanKeys());
    OpenLuBan();
    // Leaves a card selected on purpose, so the last check can show that the selection does not
    // survive into the next deal.
    Tap(&Cards()[0]->object());
    Tap(std::string(kLuBanPanel) + "/CloseBtn");
    EXPECT_FALSE(luBan()->isSequencing);
    EXPECT_TRUE(Cards().empty());
    // Cards() is empty right after closing, but the container's children are counted only after a
    // frame has passed.
    Frames(1);
    EXPECT_EQ(world->Find(std::string(kLuBanPanel) + "/SequenceContainer")->ChildCount(), 0u);
    EXPECT_EQ(Count(kRedwood), 5);
    EXPECT_FLOAT_EQ(chouBei(), 50);
    // Confirming with nothing laid out judges nothing.
    luBan()->CheckSequenceRight();
    EXPECT_EQ(Count(kRedwood), 5);
    // Opening again deals eight fresh cards; the old selection is gone.
    Frames(40);
    // A plain tap and not OpenLuBan: the eight cards must be there straight after it, without
    // waiting for the panel to slide in.
    Tap("/Canvas/Crafts/LuBanMakeBtn");
    EXPECT_EQ(Cards().size(), 8u);
    EXPECT_EQ(luBan()->sequenceToSwep.Get(), nullptr);
}

// --- Mugwort hammer and cabinet -----------------------------------------------------

TEST_F(CraftTest, HammerUsesMugwortAndRedwoodAndFadesItsPictureInOverOneSecond) {
    // Exactly the amounts required. Mugwort and redwood are used up, while cotton and cloth are
    // only needed to be there.
    Start(GameStage::aiCao, {{kMugwort, 10}, {kRedwood, 5}, {kCotton, 1}, {kCloth, 1}});
    Tap("/Canvas/Crafts/AiCaoMakeBtn");
    EXPECT_TRUE(aiCao()->aiCaoFinish);
    EXPECT_EQ(Key(kAiCaoGetKey), 1);
    EXPECT_EQ(Count(kMugwort), 0);
    EXPECT_EQ(Count(kRedwood), 0);
    EXPECT_EQ(Count(kCotton), 1);
    EXPECT_EQ(Count(kCloth), 1);
    // Only cotton and cloth are left, so the slots of the two used-up items have to be gone too.
    EXPECT_EQ(world->Find("/Canvas/BagPanel/SlotContainer")->ChildCount(), 2u);
    // Making the hammer leaves the meter at its starting 50, unlike winning the other two crafts.
    EXPECT_FLOAT_EQ(chouBei(), 50);
    EXPECT_TRUE(VisitAnnounced());
    auto* group = world->Find("/Canvas/AiCaoWorkCG")->Get<eng::CanvasGroup>();
    EXPECT_TRUE(Active("/Canvas/AiCaoWorkCG"));
    // The tap's release frame has passed: two frames of the fade.
    EXPECT_NEAR(group->alpha, 1.0f / 60, 1e-4);  // the first step ran in the frame of the tap
    float last = group->alpha;
    // Each frame adds a sixtieth: after these 56 the alpha is 57/60 = 0.95, still below 1, and
    // five more frames carry it past the end, where it must stop at 1.
    for (int i = 0; i < 56; ++i) {
        Frames(1);
        EXPECT_GT(group->alpha, last);
        last = group->alpha;
    }
    EXPECT_LT(group->alpha, 1);
    Frames(5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // Two seconds later the picture is still shown; it neither fades out nor hides itself.
    Frames(120);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(Active("/Canvas/AiCaoWorkCG"));
    EXPECT_TRUE(Active("/Canvas/Cabinet/AiCao"));
    // A second press does nothing.
    Tap("/Canvas/Crafts/AiCaoMakeBtn");
    EXPECT_FALSE(Active("/Canvas/WorkTip"));
}

TEST_F(CraftTest, HammerWithoutEveryMaterialShowsItsTip) {
    struct Case {
        const char* name;
        std::map<int, int> bag;
    };
    // Cotton and cloth get cases of their own, because the hammer insists on them although it does
    // not use them up.
    for (const Case& c : {Case{"9 mugwort", {{kMugwort, 9}, {kRedwood, 5}, {kCotton, 1}, {kCloth, 1}}},
                          Case{"4 redwood", {{kMugwort, 10}, {kRedwood, 4}, {kCotton, 1}, {kCloth, 1}}},
                          Case{"no cotton", {{kMugwort, 10}, {kRedwood, 5}, {kCloth, 1}}},
                          Case{"no cloth", {{kMugwort, 10}, {kRedwood, 5}, {kCotton, 1}}}}) {
        SCOPED_TRACE(c.name);
        Start(GameStage::aiCao, c.bag);
        Tap("/Canvas/Crafts/AiCaoMakeBtn");
        EXPECT_TRUE(Active("/Canvas/WorkTip"));
        EXPECT_EQ(Label("/Canvas/WorkTip/Text"), "制作艾草锤需要：\n艾草 x10\n红木 x5\n棉花 x1\n纺布 x1");
        EXPECT_FALSE(aiCao()->aiCaoFinish);
        EXPECT_FALSE(Active("/Canvas/AiCaoWorkCG"));
        // Goes only through the items the case put into the bag; the missing one has no count to
        // compare.
        for (const auto& [id, n] : c.bag) EXPECT_EQ(Count(id), n);
    }
}

TEST_F(CraftTest, CabinetShowsEveryPieceMadeBeforeFromTheFirstFrame) {
    struct Case {
        const char* key;
        const char* piece;
    };
    for (const Case& c : {Case{kLightFinishKey, "FishLight"}, Case{kMoreFishLightGetKey, "MoreFishLight"},
                          Case{kLuBanGetKey, "LuBan"}, Case{kAiCaoGetKey, "AiCao"}}) {
        SCOPED_TRACE(c.piece);
        // The stage is a later one and the bag is empty, so the stored key alone must bring the
        // piece into the cabinet.
        Start(GameStage::market, {}, {{c.key, 1}});
        // Exactly the piece of the stored key may be visible. Checking all four also catches a key
        // that switches on a neighbour.
        for (const char* p : {"FishLight", "MoreFishLight", "LuBan", "AiCao"})
            EXPECT_EQ(Active(std::string("/Canvas/Cabinet/") + p), std::string(p) == c.piece) << p;
    }
}

TEST_F(CraftTest, AFinishedPieceDoesNothingOnLaterVisits) {
    // The lamp and the lock have everything they need, so their panels would open if the finished
    // flags were ignored. The hammer lacks mugwort, cotton and cloth, so it would show its tip.
    Start(GameStage::aiCao, {{kBamboo, 10}, {kPaper, 2}, {kGlue, 1}, {kRedwood, 5}},
          {{kLightFinishKey, 1},
           {kLuBanGetKey, 1},
           {kAiCaoGetKey, 1},
           {"luBanMemPieces", 3},
           {kLuBanToolGetKey, 1}});
    EXPECT_TRUE(puzzle()->lightFinish);
    EXPECT_TRUE(luBan()->luBanFinish);
    EXPECT_TRUE(aiCao()->aiCaoFinish);
    for (const char* btn : {"FishLightMakeBtn", "LuBanMakeBtn", "AiCaoMakeBtn"}) {
        SCOPED_TRACE(btn);
        Tap(std::string("/Canvas/Crafts/") + btn);
        EXPECT_FALSE(Active("/Canvas/WorkTip"));
        EXPECT_FALSE(Active(kPanel));
        EXPECT_FALSE(Active(kLuBanPanel));
        EXPECT_FALSE(Active("/Canvas/AiCaoWorkCG"));
    }
    EXPECT_EQ(Count(kBamboo), 10);
    EXPECT_EQ(Count(kRedwood), 5);
    EXPECT_FALSE(VisitAnnounced());
}

// --- The story ----------------------------------------------------------------------

TEST_F(CraftTest, APieceAnnouncesOnlyTheVisitOfItsOwnStage) {
    // stage is how far the stored story has come and craft is the piece reported as made; a visit
    // is announced only where the two belong together.
    struct Case {
        const char* name;
        GameStage stage;
        GameStage craft;
        bool announced;
    };
    for (const Case& c :
         {Case{"fish lamp at fishLight", GameStage::fishLight, GameStage::fishLight, true},
          Case{"Luban lock at luBan", GameStage::luBan, GameStage::luBan, true},
          Case{"hammer at aiCao", GameStage::aiCao, GameStage::aiCao, true},
          Case{"fish lamp made late, at luBan", GameStage::luBan, GameStage::fishLight, false},
          Case{"hammer at market", GameStage::market, GameStage::aiCao, false},
          Case{"Luban lock at market", GameStage::market, GameStage::luBan, false}}) {
        SCOPED_TRACE(c.name);
        Start(c.stage);
        EXPECT_FALSE(VisitAnnounced());
        // Reports the piece directly, without playing its puzzle. The fish-lamp manager is passed
        // for all three crafts, so the second argument alone decides which piece it is.
        craft::PieceMade(*puzzle(), c.craft);
        EXPECT_EQ(VisitAnnounced(), c.announced);
        // The message highlight must agree with the announcement, so a piece made at another stage
        // leaves no sign of a visit.
        EXPECT_EQ(Active("/Canvas/MsgHighLight"), c.announced);
    }
}

}  // namespace
}  // namespace game
