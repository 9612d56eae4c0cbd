/*
 * Runs a timed tile-swapping puzzle from the opening of its panel to the payout. An opening
 * request only sets a flag; the per-frame tick builds a solved grid once the panel is no longer
 * sliding. A second request starts the shuffle routine, which turns the countdown on when it
 * finishes. Pressed tiles then call back to exchange places and test for completion, so a win
 * comes from a press and a loss from the tick, and both end in GameOver. The flags puzzleStart,
 * readyToShuffle_ and isPuzzling hold these phases in order.
 */
#include "game/workshop/fish_light_puzzle/PuzzleManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/PictureSize.h"
#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemID.h"
#include "game/system/PanelAnim.h"
#include "game/workshop/CraftSteps.h"
#include "game/workshop/fish_light_puzzle/PuzzlePiece.h"

namespace game {

eng::Slot<PuzzleManager> PuzzleManager::instance;

// Both parts are rounded down: 59.9 s reads 00:59, and the label already shows 00:00 during the
// last second.
std::string PuzzleTimeText(float remainingTime) {
    int minutes = int(std::floor(remainingTime / 60.0f));
    int seconds = int(std::floor(std::fmod(remainingTime, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return std::string("剩余时间: ") + buf;
}

// n must be at least 1, since it divides. The tiles share what the n - 1 gaps leave: a 410 × 310
// container with n = 3 and spacing 5 allows 133.3 across but 100 down, so the size is 100, the
// start is (-155, 105) and the spare width stays on the right.
TileLayout LayTiles(eng::Vec2 containerSize, int n, float spacing) {
    const float w = containerSize.x, h = containerSize.y;
    TileLayout t;
    t.size = std::min((w - spacing * float(n - 1)) / float(n), (h - spacing * float(n - 1)) / float(n));
    t.start = {t.size / 2 - w / 2, h / 2 - t.size / 2};
    return t;
}

eng::Picture CutTile(const eng::Picture& whole, eng::Vec2 pictureSize, float textureHeight, int x, int y,
                     int n) {
    const float cellW = pictureSize.x / float(n), cellH = pictureSize.y / float(n);
    const float left = float(x) * pictureSize.x / float(n);
    // With a 300 × 300 picture filling its texture and n = 3, row 0 has bottom 200 and a top-down
    // y of 300 - 200 - 100 = 0; row 2 has bottom 0 and y 200.
    const float bottom = pictureSize.y - cellH * float(y + 1);  // counted up from the texture's bottom
    eng::Picture tile;
    tile.file = whole.file;
    tile.hasRect = true;
    tile.pixelRect = {left, textureHeight - bottom - cellH, cellW, cellH};
    tile.pivot = {0.5f, 0.5f};
    tile.pixelsPerUnit = whole.pixelsPerUnit;
    return tile;
}

void PuzzleManager::DescribeFields(eng::Fields<PuzzleManager>& f) {
    f.PlaysEffect("success").PlaysEffect("failed");  // the puzzle won or lost
    f.Field("gridSize", &PuzzleManager::gridSize);
    f.Field("pieceSpacing", &PuzzleManager::pieceSpacing);
    f.Required("puzzleImage", &PuzzleManager::puzzleImage);
    f.Field("puzzleTime", &PuzzleManager::puzzleTime);
    f.Required("fishLightWorkPanel", &PuzzleManager::fishLightWorkPanel);
    f.Required("puzzleContainer", &PuzzleManager::puzzleContainer);
    f.Required("puzzlePiecePrefab", &PuzzleManager::puzzlePiecePrefab);
    f.Required("timeText", &PuzzleManager::timeText);
    f.Required("workTipPanel", &PuzzleManager::workTipPanel);
    f.Required("workTipTextUI", &PuzzleManager::workTipTextUI);
    f.Field("workTipText", &PuzzleManager::workTipText);
    f.Required("successPanel", &PuzzleManager::successPanel);
    f.Required("failedPanel", &PuzzleManager::failedPanel);
    f.Required("moreLightBtn", &PuzzleManager::moreLightBtn);
    f.Op("StartFishLightPuzzle", &PuzzleManager::StartFishLightPuzzle);
    f.Op("StartShuffle", &PuzzleManager::StartShuffle);
}

void PuzzleManager::OnCreate() {
    // A duplicate returns before registered_ is set, which keeps its OnTick idle.
    if (PuzzleManager* other = instance.Get(); other && other != this) {
        world().Destroy(&object());
        return;
    }
    instance.Set(this);
    registered_ = true;
    lightFinish = Prefs().GetInt(kLightFinishKey, 0) == 1;
    // LayTiles and CutTile divide by this number and the tile grid is sized with it, so zero or
    // less must not get past here.
    if (gridSize < 1) {
        Log().Warning("PuzzleManager: gridSize " + std::to_string(gridSize) + " makes no tiles; 1 is used");
        gridSize = 1;
    }
}

void PuzzleManager::OnStart() {
    if (eng::SceneObject* panel = fishLightWorkPanel.Get())
        fishLightWorkPanelAnim.Set(panel->Get<PanelAnim>());
}

void PuzzleManager::OnTick() {
    if (!registered_) return;
    if (isPuzzling) {
        remainingTime -= Time().deltaTime();
        bool timeUp = remainingTime <= 0;
        // Clamped before the label is written, so it ends on 00:00 and not on a negative time.
        // GameOver clears isPuzzling, so the loss is counted once.
        if (timeUp) remainingTime = 0;
        UpdateTimeText();
        if (timeUp) GameOver(false);
    }
    if (puzzleStart) {
        // An empty reference, from a missing panel or PanelAnim, counts as arrived, so the tiles
        // are built without waiting.
        const PanelAnim* slide = fishLightWorkPanelAnim.Get();
        if (!slide || !slide->isInAnimating) {
            puzzleStart = false;
            InitializePuzzle();
        }
    }
}

// Only reads the bag. The bamboo is taken in GameOver, so an attempt closed without a result costs
// nothing.
bool PuzzleManager::CheckEnoughMaterial() const {
    return craft::BagCount(*this, int(ItemID::xizhutiao)) >= kBambooNeeded &&
           craft::BagCount(*this, int(ItemID::xuanzhi)) >= kPaperNeeded &&
           craft::BagCount(*this, int(ItemID::glue)) >= kGlueNeeded;
}

void PuzzleManager::StartFishLightPuzzle() {
    if (eng::SceneObject* failed = failedPanel.Get()) failed->SetActive(false);
    if (lightFinish) return;
    if (!CheckEnoughMaterial()) {
        craft::ShowWorkTip(workTipPanel, workTipTextUI, workTipText);
        return;
    }
    craft::SlideIn(fishLightWorkPanel);
    puzzleStart = true;
}

// Replaces the previous tiles with a new solved grid. readyToShuffle_ is set only after the last
// tile, so when the container, the template or its PuzzlePiece is missing, StartShuffle has no
// effect.
void PuzzleManager::InitializePuzzle() {
    for (auto& column : puzzlePieces)
        for (auto& piece : column)
            if (PuzzlePiece* p = piece.Get()) world().Destroy(&p->object());
    const int n = gridSize;
    puzzlePieces.assign(size_t(n), std::vector<eng::Ref<PuzzlePiece>>(size_t(n)));
    readyToShuffle_ = false;

    eng::SceneObject* container = puzzleContainer.Get();
    if (!container || puzzlePiecePrefab.empty()) {
        Log().Error("PuzzleManager: no puzzle container or tile template; no tiles are built");
        return;
    }
    const TileLayout layout = LayTiles(container->RectSize(), n, pieceSpacing);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            eng::SceneObject* copy = world().Instantiate(puzzlePiecePrefab, container);
            auto* piece = copy ? copy->Get<PuzzlePiece>() : nullptr;
            if (!piece) {
                Log().Error("PuzzleManager: the tile template carries no PuzzlePiece");
                if (copy) world().Destroy(copy);
                return;
            }
            // Size and position must come before Initialize, which records the present position as
            // the solved one. UpdatePos then sets currentPos to match.
            piece->SetSize(layout.size, layout.size);
            piece->SetAnchoredPosition(layout.At(x, y, pieceSpacing));
            piece->Initialize(gridSize);
            piece->UpdatePos();
            piece->SetImage(GetPieceSprite(x, y, gridSize));
            puzzlePieces[size_t(x)][size_t(y)].Set(piece);
        }
    }
    readyToShuffle_ = true;
    remainingTime = puzzleTime;
    UpdateTimeText();
}

eng::Picture PuzzleManager::GetPieceSprite(int x, int y, int n) const {
    std::optional<eng::Vec2> texture = eng::PictureTextureSize(world(), puzzleImage);
    if (!texture) {
        Log().Warning("PuzzleManager: the size of the puzzle picture \"" + puzzleImage.file +
                      "\" cannot be read; the tiles show no picture");
        return {};
    }
    eng::Vec2 size =
        puzzleImage.hasRect ? eng::Vec2{puzzleImage.pixelRect.w, puzzleImage.pixelRect.h} : *texture;
    return CutTile(puzzleImage, size, texture->y, x, y, n);
}

void PuzzleManager::UpdateTimeText() {
    if (eng::Text* label = timeText.Get()) label->SetText(PuzzleTimeText(remainingTime));
}

PuzzlePiece* PuzzleManager::PieceAt(int x, int y) const {
    if (x < 0 || y < 0 || size_t(x) >= puzzlePieces.size() || size_t(y) >= puzzlePieces[size_t(x)].size())
        return nullptr;
    return puzzlePieces[size_t(x)][size_t(y)].Get();
}

void PuzzleManager::StartShuffle() {
    if (!canStartWork || lightFinish) return;
    // Only freshly built tiles are shuffled, and only once: not before the tiles
    // exist, not while a shuffle runs, not once the countdown has started.
    if (!readyToShuffle_ || shuffle_.Running() || isPuzzling) return;
    readyToShuffle_ = false;
    shuffle_ = StartRoutine(ShuffleRoutine());
}

// Adds up frame times and restarts from zero after each swap, so a frame makes at most one swap
// and the excess is dropped. With frames of 0.03 s a swap comes every fourth frame, at 0.12 s, and
// 20 swaps take about 2.4 s.
eng::Routine PuzzleManager::ShuffleRoutine() {
    shuffleIndex = 0;
    float timer = 0;
    while (true) {
        if (shuffleIndex >= shuffleCount) {
            isPuzzling = true;
            co_return;
        }
        timer += Time().deltaTime();
        if (timer >= kShuffleInterval) {
            RandomSwap();
            ++shuffleIndex;
            timer = 0;
        }
        co_await eng::NextFrame{};
    }
}

void PuzzleManager::RandomSwap() {
    const int n = int(puzzlePieces.size());
    if (n < 2) return;  // one cell has nothing to swap with
    eng::Random rng = Random().Fresh();
    int x1 = rng.Range(0, n);
    int y1 = rng.Range(0, n);
    int x2 = rng.Range(0, n);
    int y2 = rng.Range(0, n);
    // Only the second cell is drawn again until it differs from the first. With a single cell this
    // loop would not end, hence the test on n above.
    while (x2 == x1 && y2 == y1) {
        x2 = rng.Range(0, n);
        y2 = rng.Range(0, n);
    }
    eng::Ref<PuzzlePiece> piece1 = puzzlePieces[size_t(x1)][size_t(y1)];
    eng::Ref<PuzzlePiece> piece2 = puzzlePieces[size_t(x2)][size_t(y2)];
    // The grid entries change along with the positions here. Taps call SwapPieces alone and leave
    // the grid as it is; the win check still works because it asks each tile about its own
    // position.
    puzzlePieces[size_t(x2)][size_t(y2)] = piece1;
    puzzlePieces[size_t(x1)][size_t(y1)] = piece2;
    SwapPieces(piece1.Get(), piece2.Get());
}

void PuzzleManager::SwapPieces(PuzzlePiece* piece1, PuzzlePiece* piece2) {
    if (!piece1 || !piece2) return;
    eng::Vec2 p1 = piece1->anchoredPosition();
    piece1->SetAnchoredPosition(piece2->anchoredPosition());
    piece2->SetAnchoredPosition(p1);
    // IsInCorrectPos compares the stored currentPos, so it has to be refreshed after every move.
    piece1->UpdatePos();
    piece2->UpdatePos();
}

// An empty grid or a missing tile is no win. Call this only after a player's swap: a freshly built
// grid is solved and would win at once.
void PuzzleManager::CheckPuzzleCompleted() {
    if (puzzlePieces.empty()) return;
    for (const auto& column : puzzlePieces)
        for (const auto& ref : column) {
            const PuzzlePiece* piece = ref.Get();
            if (!piece || !piece->IsInCorrectPos()) return;
        }
    GameOver(true);
}

// Points and materials stay untouched. Once a shuffle has begun, readyToShuffle_ is false, so
// playing again takes a new grid from StartFishLightPuzzle.
void PuzzleManager::StopPuzzle() {
    isPuzzling = false;
    if (shuffle_.Running()) StopRoutine(shuffle_);
}

void PuzzleManager::GameOver(bool isWin) {
    isPuzzling = false;
    if (isWin) {
        LightSuccessFinish();
        // The member blocks further openings and shuffles in this scene; the saved value restores
        // it in OnCreate.
        lightFinish = true;
        Prefs().SetInt(kLightFinishKey, 1);
    } else {
        craft::ReduceChouBei(*this, kLosePoints);
        craft::SlideIn(failedPanel);
        craft::PlaySfx(*this, "failed");
    }
    // Paid after a win and a loss alike: from 25 strips, two losses leave 5 and the next opening
    // stops at the tip.
    craft::UseItems(*this, int(ItemID::xizhutiao), kBambooNeeded);
    if (isWin) craft::PieceMade(*this, GameStage::fishLight);
}

void PuzzleManager::LightSuccessFinish() {
    craft::AddChouBei(*this, kWinPoints);
    craft::SlideIn(successPanel);
    craft::PlaySfx(*this, "success");
    // Paint probe: adding one tells whether paint was already held; the unit
    // is taken away again at once, so the bag ends as it was.
    if (InventorySystem* bag = InventorySystem::instance.Get()) {
        if (bag->AddItem(int(ItemID::yanliao)))
            if (eng::SceneObject* btn = moreLightBtn.Get()) btn->SetActive(true);
        // Outside the if, so the probe unit is taken back whatever AddItem returned.
        bag->UseItem(int(ItemID::yanliao));
    }
}

}  // namespace game
