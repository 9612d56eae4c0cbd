#include "app/GameWorld.h"

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "game/register.h"
#include "game/system/BackKey.h"

namespace app {

// The __GLIBC__ macro comes from the C library's headers, so a standard include must precede its
// checks.
void SetUpAllocatorForLongRuns() {
#if defined(__GLIBC__)
    // A fixed threshold also turns glibc's adjusting of it off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bool BuildGameWorld(eng::World& world, const GameWorldOptions& options, std::string* error) {
    world.Add<eng::UiSystem>();
    world.Add<eng::Physics>(std::make_unique<eng::PhysicsSystem>(world));
    world.Add<eng::AnimSystem>();
    world.Add<game::BackKey>();  // Escape / the phone's back key closes the top panel
    eng::RegisterEngineBehaviours(world.registry);
    game::RegisterBehaviours(world.registry);
    bool shown = true;
    if (options.display) {
        std::string why;
        if (std::unique_ptr<eng::Presenter> presenter =
                eng::Presenter::Create(world, options.presenter, why)) {
            world.Add<eng::Display>(std::move(presenter));
        } else {
            if (error) *error = why;
            shown = false;
        }
    }
    // The sound comes after the display, so it is closed before it when the
    // World goes (newest first): closing the device waits out its last
    // buffers (SDL's audio thread sleeps two of them, about 50 ms), and the
    // painter's raster workers, told to stop as the World starts closing,
    // finish the picture they are on during that wait instead of after it.
    world.Add<eng::Audio>(std::make_unique<eng::AudioDevice>(world, options.audio));
    return shown;
}

}  // namespace app
