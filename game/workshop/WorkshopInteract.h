// An interaction point of the workshop or the bamboo forest: while the player
// stands within `interactDistance` it shows its prompt and on-screen interact
// button; a press of its key (or of the on-screen button, through
// InteractCtrl) opens its panel, the next press closes it, and walking away
// closes it too. Opening hides the guide line for good and, on a Luban memory
// piece point, collects the piece (MemoryPieceGet). The two memory piece points,
// named "oldTree_0" and "WoodChips", serve once: after their first close they
// hide their prompt and button and switch themselves off.
//
// Scene data sets the references and the range; the panel's close button may
// call CancelDownState so that the next press opens the panel again. A panel
// closed by anything else (its own close button, the menu opening another
// panel) counts as closed by the point at the next frame.
// Distances are measured in world units on x and y: an interface object (one
// with a rectangle) is placed in the world through the main camera.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/system/InteractCtrl.h"

namespace game {

class PanelAnim;

class WorkshopInteract : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::SceneObject> guideText;    // may be empty: the guide line hidden at the first open
    eng::Ref<eng::SceneObject> promptText;   // shown while the player is in range
    eng::Ref<eng::SceneObject> interactBtn;  // the on-screen interact button, shown in range
    eng::Ref<eng::SceneObject> panelUI;      // the panel this point opens (carries a PanelAnim)
    float interactDistance = 2.0f;           // world units
    KeyCode interactionKey{eng::Key::E};
    // The player whose position is measured; unset: the scene's PlayerMove, else
    // the object tagged "Player".
    eng::Ref<eng::SceneObject> player;

    // --- Run-time state ---
    eng::Ref<PanelAnim> panelAnim;  // taken from panelUI on creation
    bool isPlayerInRange = false;   // the player was in range on the last frame
    bool panelIsDown = false;       // this point's panel is open

    // Fields: guideText, promptText, interactBtn, panelUI, interactDistance (2),
    // interactionKey ("E"), player. Op: CancelDownState.
    static void DescribeFields(eng::Fields<WorkshopInteract>& f);

    // On creation: takes the panel's PanelAnim, hides the button, prompt and panel.
    void OnCreate() override;
    // Every frame: range test, then a press opens or closes the panel.
    void OnTick() override;

    // For a close control on the panel: the next press opens it again.
    void CancelDownState();

    // The names of the points that serve only once.
    static bool IsOneShotName(const std::string& name);
    // A position on the field, in world units (see the header comment).
    static eng::Vec2 FieldPosition(const eng::SceneObject& obj);

  private:
    void OpenPanel();
    void ClosePanel();
    eng::SceneObject* PlayerObject();
    eng::Ref<eng::SceneObject> taggedPlayer_;
};

}  // namespace game
