// What the app's loop and the script runner ask of the screen, as a World
// service: `world.Get<Display>()`. The SDL window and renderer (Presenter.h,
// in the platform target) is the one implementation; a World without a
// Display still plays, only nothing is shown and screenshots fail.
#pragma once

#include <string>

namespace eng {

class Display {
  public:
    virtual ~Display() = default;

    // Saves the last drawn frame as PNG (drawing one first if none was drawn
    // yet). False, with a log line, when it cannot.
    virtual bool SaveScreenshot(const std::string& pngPath) = 0;
    // Feeds the window's pending events to the World. False once the app must quit.
    virtual bool PumpEvents() = 0;
    // Minimised or in the background: the loop stops drawing and waits.
    virtual bool paused() const = 0;
    // Blocks on events for up to `maxMs` while paused; false once the app must quit.
    virtual bool WaitWhilePaused(int maxMs = 100) = 0;
    // Waits out the rest of a frame when vsync does not already pace the loop.
    virtual void WaitForNextFrame() = 0;
    // When the first frame was drawn and carried out by the renderer, in
    // milliseconds of std::chrono::steady_clock (CLOCK_MONOTONIC on Linux, so
    // another process can compare it with its own); 0 while none was drawn.
    virtual double firstFrameDrawnAtMs() const { return 0; }
};

}  // namespace eng
