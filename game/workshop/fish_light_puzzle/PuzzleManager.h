// The fish-lamp puzzle at the workbench. The fish-lamp button checks the bag
// (10 bamboo strips, 2 xuan paper, 1 white glue) and slides the work panel in;
// once it has arrived the lamp's picture is cut into a gridSize × gridSize grid
// of tiles laid out solved from the container's top-left corner, and the time
// label shows the full time. The start button shuffles them with 20 random
// swaps, one every 0.1 s at most, then the countdown runs and the player
// swaps pairs of tiles by tapping them. Restoring the picture wins (+10
// preparation, "lightFinish", the success panel, the extra-lamps button when
// paint is held); running out of time loses (−5, the failure panel). Either
// result uses the 10 bamboo strips; paper and glue are never used. Closing the
// panel (MenuCtrl::CloseWorkshop_FishLightWorkPanel) ends an attempt with no
// result. One per workshop scene; tiles and the workshop menu reach it
// through `instance`, the cabinet reads `lightFinish` and `moreLightFinish`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"

namespace eng {
class Text;
}

namespace game {

class PanelAnim;
class PuzzlePiece;

// "剩余时间: MM:SS": whole minutes and whole seconds left, each with at least two digits.
std::string PuzzleTimeText(float remainingTime);

// Where the tile of column x, row y (row 0 at the top) sits when solved, and
// how big the tiles are, in a W × H container with spacing s between n × n
// tiles: square tiles as large as both directions allow, the grid anchored at
// the container's top-left corner; positions are anchored positions (origin at
// the container's centre, y up).
struct TileLayout {
    float size = 0;
    eng::Vec2 start{};  // the position of column 0, row 0
    eng::Vec2 At(int x, int y, float spacing) const {
        return {start.x + (size + spacing) * float(x), start.y - (size + spacing) * float(y)};
    }
};
TileLayout LayTiles(eng::Vec2 containerSize, int n, float spacing);

// The part of a picture shown by the tile of cell (x, y): a rectangle of
// W′/n × H′/n texture pixels (W′ × H′ the picture's size) whose left edge is
// x·W′/n and whose bottom edge, counted up from the texture's bottom, is
// H′ − (H′/n)·(y + 1). `textureHeight` turns that into the top-down rectangle
// pictures carry. Pivot at the centre, the picture's pixels per unit.
eng::Picture CutTile(const eng::Picture& whole, eng::Vec2 pictureSize, float textureHeight, int x, int y,
                     int n);

class PuzzleManager : public eng::Behaviour {
  public:
    static constexpr int kDefaultGridSize = 3;
    static constexpr float kDefaultPieceSpacing = 5.0f;
    static constexpr float kDefaultPuzzleTime = 60.0f;
    static constexpr float kShuffleInterval = 0.1f;
    static constexpr int kBambooNeeded = 10, kPaperNeeded = 2, kGlueNeeded = 1;
    static constexpr float kWinPoints = 10.0f, kLosePoints = 5.0f;

    // The puzzle manager of the workshop scene; empty once its scene is gone.
    static eng::Slot<PuzzleManager> instance;

    // --- Scene data ---
    int gridSize = kDefaultGridSize;                // tiles per row and per column
    float pieceSpacing = kDefaultPieceSpacing;      // gap between neighbouring tiles, container units
    eng::Picture puzzleImage;                       // the fish lamp's picture
    float puzzleTime = kDefaultPuzzleTime;          // seconds allowed
    eng::Ref<eng::SceneObject> fishLightWorkPanel;  // the work panel (with a PanelAnim)
    eng::Ref<eng::SceneObject> puzzleContainer;     // the rectangle the tiles are laid out in
    eng::Template puzzlePiecePrefab;                // a PuzzlePiece, an Image and a CanvasGroup
    eng::Ref<eng::Text> timeText;
    eng::Ref<eng::SceneObject> workTipPanel;  // the requirement tip (sliding)
    eng::Ref<eng::Text> workTipTextUI;
    std::string workTipText = "制作鱼灯需要以下材料：\n细竹条 x10\n宣纸 x2\n白胶 x1";
    eng::Ref<eng::SceneObject> successPanel;  // sliding
    eng::Ref<eng::SceneObject> failedPanel;   // sliding
    eng::Ref<eng::SceneObject> moreLightBtn;  // shown after a win with paint in the bag

    // --- Run-time state ---
    // The tiles, indexed [column][row]; built by the initialisation.
    std::vector<std::vector<eng::Ref<PuzzlePiece>>> puzzlePieces;
    float remainingTime = 0;
    bool isPuzzling = false;             // the countdown runs and taps are accepted
    int shuffleIndex = 0;                // swaps done in the running shuffle
    int shuffleCount = 20;               // swaps per shuffle
    eng::Ref<PuzzlePiece> puzzleToSwap;  // the selected tile
    bool puzzleStart = false;            // the panel was opened and the tiles are still to be built
    eng::Ref<PanelAnim> fishLightWorkPanelAnim;
    bool canStartWork = true;
    bool lightFinish = false;      // the fish lamp is made ("lightFinish" == 1)
    bool moreLightFinish = false;  // the extra lamps were received (set by the workshop menu)

    // Fields: gridSize (3), pieceSpacing (5), puzzleImage, puzzleTime (60),
    // fishLightWorkPanel, puzzleContainer, puzzlePiecePrefab, timeText,
    // workTipPanel, workTipTextUI, workTipText, successPanel, failedPanel,
    // moreLightBtn. Ops: StartFishLightPuzzle, StartShuffle.
    static void DescribeFields(eng::Fields<PuzzleManager>& f);

    // Registers in `instance` (a second manager destroys its own object), reads "lightFinish".
    void OnCreate() override;
    // Finds the work panel's PanelAnim.
    void OnStart() override;
    // The countdown, then building the tiles once the panel has slid in.
    void OnTick() override;

    // The workbench's fish-lamp button.
    void StartFishLightPuzzle();
    // The work panel's start button: shuffles the freshly built tiles, then starts the countdown.
    void StartShuffle();
    // One shuffle step: two different random cells exchange their tiles.
    void RandomSwap();
    // The two tiles exchange their positions (a tile with itself: nothing changes).
    void SwapPieces(PuzzlePiece* piece1, PuzzlePiece* piece2);
    // Every tile in its solved cell: the puzzle is won.
    void CheckPuzzleCompleted();
    // Ends an attempt with no result: the countdown, taps and a running shuffle stop.
    void StopPuzzle();

    bool shuffling() const { return shuffle_.Running(); }
    // The tile at column x, row y, or null.
    PuzzlePiece* PieceAt(int x, int y) const;

  private:
    bool CheckEnoughMaterial() const;
    void InitializePuzzle();
    eng::Picture GetPieceSprite(int x, int y, int n) const;
    void UpdateTimeText();
    void GameOver(bool isWin);
    void LightSuccessFinish();
    eng::Routine ShuffleRoutine();

    bool registered_ = false;
    // Set when the tiles are built, cleared when they are shuffled: the start
    // button shuffles each built puzzle once, so an attempt that has ended
    // (with its clock at 0) cannot be restarted into an instant second result.
    bool readyToShuffle_ = false;
    eng::RoutineHandle shuffle_;
};

}  // namespace game
