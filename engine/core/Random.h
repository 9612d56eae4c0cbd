// The shared uniform random generator. Headless runs seed it from `--seed`, and
// every "fresh generator" the game asks for is derived from that seed in turn,
// so a scripted run repeats exactly.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 0x6a69616e67ull) { Seed(seed); }
    void Seed(uint64_t seed) {
        engine_.seed(seed);
        derived_ = 0;
        seed_ = seed;
    }
    // Uniform integer in [minInclusive, maxExclusive); min when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
        return d(engine_);
    }
    // Uniform float in [min, max].
    float RangeF(float min, float max) {
        std::uniform_real_distribution<float> d(min, max);
        return d(engine_);
    }
    // A new generator whose seed follows from this one's seed and how many were made.
    Random Fresh() { return Random(seed_ * 6364136223846793005ull + 1442695040888963407ull * ++derived_); }
    uint64_t seed() const { return seed_; }

  private:
    std::mt19937_64 engine_;
    uint64_t seed_ = 0;
    uint64_t derived_ = 0;
};

}  // namespace eng
