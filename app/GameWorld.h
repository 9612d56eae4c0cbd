// The one place a game world is put together: the engine's systems joined to a
// World in frame order, and the behaviour names scene data may use (the
// engine's and the game's). app/main.cpp builds its World with it, and so does
// the game tests' shared fixture, so a new system is one line here and every
// test plays with the same parts as the game.
#pragma once

#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/sdl/Presenter.h"

namespace eng {
class World;
}

namespace app {

struct GameWorldOptions {
    // Opens a window, or headless the offscreen renderer; off: nothing is
    // drawn and screenshots fail (logic tests, a future check-only run).
    bool display = false;
    eng::PresenterOptions presenter;  // used when `display` is set
    eng::AudioOptions audio;          // `silent` never opens the sound device
};

// Adds, in this order (which is each frame phase's order): the interface
// (UiSystem), physics (Box2D), animation, audio (SDL_mixer) and, when asked,
// the display; then registers every behaviour. False when a display was asked
// for and none could be opened (`error` says why): the World is complete
// without it and plays on.
bool BuildGameWorld(eng::World& world, const GameWorldOptions& options, std::string* error = nullptr);

// Sets the C library's allocator up for a long session, once per process, before
// the first picture is drawn. Pictures and their rasters are buffers of hundreds
// of KB made and freed all through play (a customer's picture is rasterised
// afresh at each step of its grow-in); glibc would otherwise raise its mmap
// threshold after the first such free and carve them from the heap from then on,
// where the gaps they leave keep the resident size creeping up for hours. Buffers
// from 128 KB up are mapped and unmapped on their own instead. Elsewhere (another
// C library) nothing changes.
void SetUpAllocatorForLongRuns();

}  // namespace app
