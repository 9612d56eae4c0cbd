#include "game/workshop/WorkshopInteract.h"

#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/Camera2D.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/field/PlayerMove.h"
#include "game/system/PanelAnim.h"

namespace game {

namespace {

void SetShown(const eng::Ref<eng::SceneObject>& ref, bool shown) {
    if (eng::SceneObject* o = ref.Get()) o->SetActive(shown);
}

// Canvas units per world unit when a scene has no camera: the camera's own
// default (half the 1080-unit canvas over 5.4 units).
constexpr float kDefaultCanvasPerWorld = 100.0f;

}  // namespace

void WorkshopInteract::DescribeFields(eng::Fields<WorkshopInteract>& f) {
    f.Field("guideText", &WorkshopInteract::guideText);
    f.Field("promptText", &WorkshopInteract::promptText);
    f.Field("interactBtn", &WorkshopInteract::interactBtn);
    f.Field("panelUI", &WorkshopInteract::panelUI);
    f.Field("interactDistance", &WorkshopInteract::interactDistance);
    f.Field("interactionKey", &WorkshopInteract::interactionKey);
    f.Field("player", &WorkshopInteract::player);
    f.Op("CancelDownState", &WorkshopInteract::CancelDownState);
}

bool WorkshopInteract::IsOneShotName(const std::string& name) {
    return name == "oldTree_0" || name == "WoodChips";
}

eng::Vec2 WorkshopInteract::FieldPosition(const eng::SceneObject& obj) {
    if (!obj.rect) return obj.WorldPosition().xy();
    eng::Vec2 canvas = obj.CanvasPosition();
    if (eng::Camera2D* cam = eng::Camera2D::Main(obj.world())) return cam->CanvasToWorld(canvas);
    return canvas * (1.0f / kDefaultCanvasPerWorld);
}

void WorkshopInteract::OnCreate() {
    if (eng::SceneObject* panel = panelUI.Get()) {
        panelAnim.Set(panel->Get<PanelAnim>());
        if (!panelAnim.Get())
            Log().Warning("WorkshopInteract: the panel " + panel->Path() + " of " + object().Path() +
                          " has no PanelAnim; it is shown and hidden without sliding");
    }
    SetShown(interactBtn, false);
    SetShown(promptText, false);
    SetShown(panelUI, false);
}

eng::SceneObject* WorkshopInteract::PlayerObject() {
    if (eng::SceneObject* p = player.Get()) return p;
    if (PlayerMove* move = PlayerMove::instance.Get()) return &move->object();
    // No player controller (a test bench): the object tagged "Player", looked up
    // once and again only after it went away.
    eng::SceneObject* tagged = taggedPlayer_.Get();
    if (!tagged || tagged->destroyPending()) {
        auto found = world().FindWithTag("Player");
        tagged = found.empty() ? nullptr : found.front();
        taggedPlayer_.Set(tagged);
    }
    return tagged;
}

void WorkshopInteract::OnTick() {
    eng::SceneObject* p = PlayerObject();
    if (!p) return;
    // The panel went away by other means (its own close button, the menu
    // opening another panel): the point is closed, as after a second press,
    // so the next press opens it again and a one-shot point is done with.
    if (panelIsDown) {
        eng::SceneObject* panel = panelUI.Get();
        if (panel && !panel->activeSelf()) {
            panelIsDown = false;
            if (IsOneShotName(object().name)) {
                SetShown(promptText, false);
                SetShown(interactBtn, false);
                SetEnabled(false);
                return;
            }
        }
    }
    eng::Vec2 d = FieldPosition(object()) - FieldPosition(*p);
    bool inRange = std::sqrt(d.x * d.x + d.y * d.y) <= interactDistance;

    if (!inRange) {
        if (isPlayerInRange) {
            isPlayerInRange = false;
            SetShown(promptText, false);
            SetShown(interactBtn, false);
            eng::SceneObject* panel = panelUI.Get();
            if (panel && panel->activeSelf()) ClosePanel();
        }
        return;
    }

    if (!isPlayerInRange) {
        isPlayerInRange = true;
        SetShown(promptText, true);
        SetShown(interactBtn, true);
    }
    InteractCtrl* relay = InteractCtrl::instance.Get();
    bool press = Input().GetKeyDown(interactionKey.key) || (relay && relay->interact);
    if (!press) return;
    if (!panelIsDown)
        OpenPanel();
    else
        ClosePanel();
    // The on-screen press is spent on this point; later points this frame do not see it.
    if (relay) relay->interact = false;
}

void WorkshopInteract::OpenPanel() {
    if (PanelAnim* anim = panelAnim.Get())
        anim->PlayInAnim();
    else
        SetShown(panelUI, true);
    panelIsDown = true;
    if (MemoryPieceGet* piece = object().Get<MemoryPieceGet>()) piece->GetPiece();
    eng::SceneObject* guide = guideText.Get();
    if (guide && guide->activeSelf()) guide->SetActive(false);
}

void WorkshopInteract::ClosePanel() {
    if (PanelAnim* anim = panelAnim.Get())
        anim->PlayOutAnim();
    else
        SetShown(panelUI, false);
    panelIsDown = false;
    if (IsOneShotName(object().name)) {
        SetShown(promptText, false);
        SetShown(interactBtn, false);
        SetEnabled(false);
    }
}

void WorkshopInteract::CancelDownState() {
    panelIsDown = false;
}

}  // namespace game
