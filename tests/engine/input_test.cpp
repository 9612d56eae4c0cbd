// Pointers: each finger is tracked on its own, the primary pointer is the first
// one down while no other is, a tap between two frames still shows as a press
// and a release; and the backend's finger numbering.
#include <gtest/gtest.h>

#include "engine/input/FingerNumbers.h"
#include "engine/input/Input.h"

namespace {

using eng::FingerNumbers;
using eng::Input;

// Feeds what happened since the last frame, then opens the next frame.
void NextFrame(Input& in) {
    in.EndFrame();
    in.BeginFrame();
}

TEST(InputPointers, TheFirstPointerDownIsPrimaryUntilItLifts) {
    Input in;
    in.PointerDown(2, {10, 10});
    NextFrame(in);
    EXPECT_EQ(in.primaryPointer(), 2);
    EXPECT_TRUE(in.PointerPressedThisFrame());
    EXPECT_TRUE(in.AnyKeyDown());

    // A second finger: a pointer of its own, not a primary press.
    in.PointerDown(1, {-50, 0});
    NextFrame(in);
    EXPECT_EQ(in.primaryPointer(), 2);
    EXPECT_FALSE(in.PointerPressedThisFrame());
    EXPECT_TRUE(in.Pointer(1).pressed);
    EXPECT_TRUE(in.Pointer(1).held);
    EXPECT_TRUE(in.AnyKeyDown()) << "any touch counts";
    EXPECT_EQ(in.PointerPosition(), (eng::Vec2{10, 10}));

    // The primary lifts: its release is seen; the other finger does not take over.
    in.PointerUp(2, {12, 12});
    NextFrame(in);
    EXPECT_TRUE(in.PointerReleasedThisFrame());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.Pointer(1).held);
    NextFrame(in);
    EXPECT_FALSE(in.PointerReleasedThisFrame());

    // The next pointer down while none is primary becomes the primary one.
    in.PointerDown(Input::kMouse, {0, 100});
    NextFrame(in);
    EXPECT_EQ(in.primaryPointer(), Input::kMouse);
    EXPECT_TRUE(in.PointerPressedThisFrame());
    EXPECT_EQ(in.PointerPosition(), (eng::Vec2{0, 100}));
}

TEST(InputPointers, ATapBetweenTwoFramesShowsBothEdgesAndKeepsThePrimary) {
    Input in;
    in.PointerDown(1, {0, 0});
    in.PointerUp(1, {0, 0});
    in.PointerDown(3, {5, 5});  // a second finger lands before the frame
    NextFrame(in);
    EXPECT_EQ(in.primaryPointer(), 1) << "the tapped finger's press is the primary one this frame";
    EXPECT_TRUE(in.PointerPressedThisFrame());
    EXPECT_TRUE(in.PointerReleasedThisFrame());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.Pointer(3).pressed);
    NextFrame(in);
    EXPECT_FALSE(in.Pointer(3).pressed);
    EXPECT_TRUE(in.Pointer(3).held);
}

TEST(InputPointers, UnknownPointerIdsAreIgnored) {
    Input in;
    for (int id : {-1, Input::kPointers, 1000}) {
        in.PointerDown(id, {1, 1});
        in.PointerMove(id, {2, 2});
        NextFrame(in);
        EXPECT_FALSE(in.Pointer(id).held);
        EXPECT_FALSE(in.AnyKeyDown());
        in.PointerUp(id, {1, 1});
    }
}

TEST(FingerNumbersTest, FingersGetTheLowestFreeNumberAndKeepIt) {
    FingerNumbers f;
    EXPECT_EQ(f.Down(7, 900), 1);
    EXPECT_EQ(f.Down(7, 901), 2);
    EXPECT_EQ(f.Down(8, 900), 3) << "the same finger id on another device is another finger";
    EXPECT_EQ(f.Down(7, 900), 1) << "a repeated down keeps its number";
    EXPECT_EQ(f.Up(7, 900), 1);
    EXPECT_EQ(f.Find(7, 900), 0);
    EXPECT_EQ(f.Up(7, 900), 0) << "a second up has no number";
    EXPECT_EQ(f.Down(7, 555), 1) << "a freed number is reused";
    EXPECT_EQ(f.Find(7, 901), 2);
}

TEST(FingerNumbersTest, FingersBeyondTheLimitAreIgnored) {
    FingerNumbers f;
    for (int i = 0; i < Input::kMaxFingers; ++i) EXPECT_EQ(f.Down(1, i), i + 1);
    EXPECT_EQ(f.Down(1, 99), 0);
    EXPECT_EQ(f.Find(1, 99), 0);
    EXPECT_EQ(f.Up(1, 99), 0);
    f.Clear();
    EXPECT_EQ(f.Down(1, 99), 1);
}

}  // namespace
