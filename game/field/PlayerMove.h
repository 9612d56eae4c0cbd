// The player controller: a side-view physics body that runs left and right,
// jumps and falls. Each frame it tests the ground under its feet, reads the
// merged horizontal input (CustomInputManager), turns to face its way and
// feeds the character's animation booleans; each physics step it sets the
// body's horizontal speed outright. Jumping is split in two: the frame tick only
// raises "prejump" and the prejump clip's event calls Jump, which lifts the body.
//
// One per field or workshop scene, reachable through `instance` (MovementButton
// reads isGround there). The workshop hub and the story switch the whole
// behaviour off to hold the player still; pickups and hazards set "catch" and
// "dizzy"; animation events call Jump, Landing, LandSetFalse and ResetCatch.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Animator;
class Rigidbody2D;
}  // namespace eng

namespace game {

class PlayerMove : public eng::Behaviour {
  public:
    static eng::Slot<PlayerMove> instance;

    float moveSpeed = 5.0f;   // units per second at full input
    float jumpForce = 10.0f;  // upward speed at lift-off

    bool isGround = false;       // the feet touch ground this frame
    bool isInteracting = false;  // interaction lock: no steering, no flip, no bag key

    static void DescribeFields(eng::Fields<PlayerMove>& f);

    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;
    void OnPhysicsTick() override;

    // Called by animation events and scene controls.
    void Jump();
    void Landing();
    void LandSetFalse();
    void ResetCatch();
    void StartInteract();
    void EndInteract();

    // Read-only views for checks and tools.
    bool facingRight() const { return facingRight_; }
    float moveInput() const { return moveInput_; }
    eng::Animator* animator() const;
    eng::Rigidbody2D* body() const;

  private:
    void Flip();
    void BagKey();
    void SetBool(const char* parameter, bool value);

    // Scene data.
    eng::Ref<eng::SceneObject> groundCheck_;  // the feet point
    float groundCheckRadius_ = 0.2f;
    int groundLayer_ = 0;             // mask: bit n set = layer n counts as ground
    eng::Ref<eng::SceneObject> bag_;  // the bag panel (carries a PanelAnim)

    // Taken at creation.
    eng::Ref<eng::Rigidbody2D> rb_;
    eng::Ref<eng::Animator> animator_;

    float moveInput_ = 0.0f;  // written by the frame tick, read by the physics tick
    bool facingRight_ = true;
};

}  // namespace game
