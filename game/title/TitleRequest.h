// Whether the workshop opens with its title screen: a service the app adds to
// the World for a player's launch (a window and no script, or `--title`), and
// the `launch` script row adds for a script that asks for the title. The
// title screen takes the request when it is created, so only the first
// workshop of a run shows it: coming back from a field scene, or the restart
// after 新游戏, opens the hub at once. Runs without the service (headless
// runs, scripts, tests) never show the title.
#pragma once

namespace game {

struct TitleRequest {
    // Set until a title screen has shown for it.
    bool showAtLaunch = true;
};

}  // namespace game
