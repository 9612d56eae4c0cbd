// The frame clock. The World advances it once per frame; behaviours read it
// through their scene. Frame time is the real time since the last frame, capped
// at 1/3 s, times the global time scale; game time is the sum of frame times.
#pragma once

#include <algorithm>
#include <cstdint>

namespace eng {

class Time {
  public:
    static constexpr float kFixedStep = 0.02f;       // physics step, seconds of scaled time
    static constexpr float kMaxFrame = 1.0f / 3.0f;  // a stall never counts for more than this
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;

    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Seconds of scaled time since start.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = std::max(0.0f, s); }
    int64_t frameCount() const { return frameCount_; }
    float fixedDeltaTime() const { return kFixedStep; }

    // Called by the World at the start of a frame with the real seconds elapsed.
    void Advance(float realSeconds) {
        unscaledDeltaTime_ = std::clamp(realSeconds, 0.0f, kMaxFrame);
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        time_ += deltaTime_;
        unscaledTime_ += unscaledDeltaTime_;
        ++frameCount_;
    }

  private:
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0;
    int64_t frameCount_ = 0;
};

}  // namespace eng
