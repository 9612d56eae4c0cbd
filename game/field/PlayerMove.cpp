#include "game/field/PlayerMove.h"

#include <cstdint>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBehaviours.h"
#include "engine/scene/World.h"
#include "engine/ui/SpriteRenderer.h"
#include "game/field/CustomInputManager.h"
#include "game/system/MenuCtrl.h"
#include "game/system/PanelAnim.h"

namespace game {

eng::Slot<PlayerMove> PlayerMove::instance;

void PlayerMove::DescribeFields(eng::Fields<PlayerMove>& f) {
    f.Field("moveSpeed", &PlayerMove::moveSpeed);
    f.Field("jumpForce", &PlayerMove::jumpForce);
    f.Field("groundCheck", &PlayerMove::groundCheck_);
    f.Field("groundCheckRadius", &PlayerMove::groundCheckRadius_);
    f.Field("groundLayer", &PlayerMove::groundLayer_);
    f.Field("bag", &PlayerMove::bag_);
    f.Field("isInteracting", &PlayerMove::isInteracting);
    f.Op("Jump", &PlayerMove::Jump);
    f.Op("Landing", &PlayerMove::Landing);
    f.Op("LandSetFalse", &PlayerMove::LandSetFalse);
    f.Op("ResetCatch", &PlayerMove::ResetCatch);
    f.Op("StartInteract", &PlayerMove::StartInteract);
    f.Op("EndInteract", &PlayerMove::EndInteract);
}

void PlayerMove::OnCreate() {
    // The slot empties with the previous scene's player, so each scene's player
    // takes over; a second player in the same scene leaves the first in charge.
    if (!instance.Get()) instance.Set(this);
    rb_.Set(object().Get<eng::Rigidbody2D>());
    animator_.Set(object().Get<eng::Animator>());
}

void PlayerMove::OnStart() {
    // Code that builds a player may add the body and the animator after this behaviour.
    if (!rb_.Get()) rb_.Set(object().Get<eng::Rigidbody2D>());
    if (!animator_.Get()) animator_.Set(object().Get<eng::Animator>());
    const std::string where = "PlayerMove: " + object().Path();
    if (!rb_.Get()) Log().Warning(where + " has no Rigidbody2D; it will not move");
    if (!animator_.Get()) Log().Warning(where + " has no Animator; its animation will not change");
    if (!groundCheck_.Get()) Log().Warning(where + " has no groundCheck; it never stands on ground");
}

eng::Animator* PlayerMove::animator() const {
    return animator_.Get();
}
eng::Rigidbody2D* PlayerMove::body() const {
    return rb_.Get();
}

void PlayerMove::SetBool(const char* parameter, bool value) {
    if (eng::Animator* a = animator_.Get()) a->SetBool(parameter, value);
}

void PlayerMove::OnTick() {
    if (isInteracting) return;

    isGround = false;
    if (eng::SceneObject* feet = groundCheck_.Get())
        if (eng::Physics* physics = world().Get<eng::Physics>())
            isGround = physics->OverlapCircle(feet->WorldPosition().xy(), groundCheckRadius_,
                                              uint32_t(groundLayer_)) != nullptr;

    moveInput_ = CustomInputManager::GetAxis("Horizontal", Input());

    if (isGround) {
        SetBool("land", true);
        SetBool("running", moveInput_ != 0.0f);
    }
    if (isGround && CustomInputManager::jumpPressed) {
        CustomInputManager::jumpPressed = false;
        SetBool("prejump", true);
    }
    float vy = rb_.Get() ? rb_->velocity().y : 0.0f;
    if (vy < 0.0f && !isGround) {
        SetBool("falling", true);
        SetBool("jumping", false);
        SetBool("land", false);
    }
    if (vy > 0.0f && !isGround) SetBool("land", false);

    if ((moveInput_ > 0.0f && !facingRight_) || (moveInput_ < 0.0f && facingRight_)) Flip();

    BagKey();
}

void PlayerMove::OnPhysicsTick() {
    eng::Rigidbody2D* rb = rb_.Get();
    if (!rb) return;
    float vx = isInteracting ? 0.0f : moveSpeed * moveInput_;
    rb->SetVelocity({vx, rb->velocity().y});
}

// A half turn about the vertical axis, seen from the side: whatever hangs off
// the character to one side (a hand, a held tool, and everything on it) moves
// to the other side and leans the other way, and the pictures show their other
// face. Done by mirroring the subtree's placements and the sprites' flipX
// rather than with a negative scale, so no collider or child ever carries a
// mirrored scale. Points straight below the centre (the feet) stay put.
void PlayerMove::Flip() {
    facingRight_ = !facingRight_;
    auto turn = [](eng::SceneObject& o, bool isRoot, auto& self) -> void {
        if (!isRoot) {
            o.localPosition.x = -o.localPosition.x;
            o.localRotation = -o.localRotation;
        }
        for (eng::SpriteRenderer* s : o.GetAll<eng::SpriteRenderer>()) s->flipX = !s->flipX;
        for (const auto& c : o.children()) self(*c, false, self);
    };
    turn(object(), true, turn);
}

// Tab opens the bag panel, or closes it when it is shown. It goes through the
// scene's menu controller, like the bag button, so the bag opened by Tab is
// the one panel showing; the panel's PanelAnim drops a request made while it
// is still sliding.
void PlayerMove::BagKey() {
    if (!Input().GetKeyDown(eng::Key::Tab)) return;
    MenuCtrl* menu = MenuCtrl::menuCtrl.Get();
    if (!menu) {
        Log().Warning("PlayerMove: the bag key needs the scene's MenuCtrl; the bag stays as it is");
        return;
    }
    eng::SceneObject* bag = bag_.Get();
    if (bag && bag->activeSelf())
        menu->CloseWorkshop_BagPanel();
    else
        menu->OpenWorkshop_BagPanel();
}

void PlayerMove::Jump() {
    SetBool("prejump", false);
    SetBool("jumping", true);
    if (eng::Rigidbody2D* rb = rb_.Get()) rb->SetVelocity({rb->velocity().x, jumpForce});
}

void PlayerMove::Landing() {
    SetBool("falling", false);
}
void PlayerMove::LandSetFalse() {
    SetBool("land", false);
}
void PlayerMove::ResetCatch() {
    SetBool("catch", false);
}
void PlayerMove::StartInteract() {
    isInteracting = true;
}

void PlayerMove::EndInteract() {
    isInteracting = false;
    SetBool("dizzy", false);
}

}  // namespace game
