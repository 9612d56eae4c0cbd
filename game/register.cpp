#include "game/register.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/script/ScriptRunner.h"
#include "game/demo/DemoCounter.h"
#include "game/demo/DemoMover.h"
#include "game/dialogue/DialogueDemo.h"
#include "game/field/CustomInputManager.h"
#include "game/field/MovementButton.h"
#include "game/field/PlayerMove.h"
#include "game/system/AudioManager.h"
#include "game/system/PanelAnim.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemUse.h"
#include "game/system/DeleteDataDubug.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/bamboo_forest/BambooForestInteract.h"
#include "game/bamboo_forest/LubanMemoryPieces.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/system/GuideManager.h"
#include "game/system/InteractCtrl.h"
#include "game/workshop/MsgCtrl.h"
#include "game/workshop/WorkshopInteract.h"
#include "game/workshop/WorkshopGameManager.h"

namespace game {

void RegisterBehaviours(eng::BehaviourRegistry& r) {
    r.Register<DemoCounter>("DemoCounter");
    r.Register<DemoMover>("DemoMover");
    r.Register<WorkshopGameManager>("WorkshopGameManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<DialogueDemo>("DialogueDemo");
    r.Register<PanelAnim>("PanelAnim");
    r.Register<InventorySystem>("InventorySystem");
    r.Register<ItemUse>("ItemUse");
    r.Register<DeleteDataDubug>("DeleteDataDubug");
    r.Register<PlayerMove>("PlayerMove");
    r.Register<CustomInputManager>("CustomInputManager");
    r.Register<MovementButton>("MovementButton");
    r.Register<WorkshopInteract>("WorkshopInteract");
    r.Register<InteractCtrl>("InteractCtrl");
    r.Register<GuideManager>("GuideManager");
    r.Register<MsgCtrl>("MsgCtrl");
    r.Register<BambooForestInteract>("BambooForestInteract");
    r.Register<MemoryPieceGet>("MemoryPieceGet");
    r.Register<LubanMemoryPieces>("LubanMemoryPieces");
}

void AddScriptCommands(eng::ScriptRunner& runner, eng::World& world) {
    // expect bag ID N: the current scene's inventory holds N of item ID.
    runner.AddCommand("bag", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 2) return "usage: expect bag ID N";
        int id = 0, want = 0;
        try {
            id = std::stoi(args[0]);
            want = std::stoi(args[1]);
        } catch (...) {
            return "usage: expect bag ID N  (two whole numbers)";
        }
        InventorySystem* inv = InventorySystem::instance.Get();
        if (!inv) return "expect bag " + args[0] + ": this scene has no inventory (InventorySystem)";
        int got = inv->ItemCount(id);
        if (got != want)
            return "expect bag " + args[0] + ": expected " + args[1] + ", found " + std::to_string(got);
        return {};
    });
    // expect color PATH R G B A: the Image on PATH is tinted that colour (to 0.02).
    runner.AddCommand("color", [&world](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 5) return "usage: expect color PATH R G B A";
        float want[4];
        try {
            for (int i = 0; i < 4; ++i) want[i] = std::stof(args[size_t(i) + 1]);
        } catch (...) {
            return "usage: expect color PATH R G B A  (four numbers)";
        }
        eng::SceneObject* o = world.Find(args[0]);
        if (!o) return "expect color " + args[0] + ": no such object";
        eng::Image* img = o->Get<eng::Image>();
        if (!img) return "expect color " + args[0] + ": the object has no Image";
        const eng::Color c = img->color;
        const float got[4] = {c.r, c.g, c.b, c.a};
        for (int i = 0; i < 4; ++i)
            if (std::fabs(got[i] - want[i]) > 0.02f) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f, %.3f)", double(got[0]), double(got[1]),
                              double(got[2]), double(got[3]));
                return "expect color " + args[0] + ": expected (" + args[1] + ", " + args[2] + ", " + args[3] +
                       ", " + args[4] + "), found " + buf;
            }
        return {};
    });
}

}  // namespace game
