#include "game/register.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bamboo_forest/BambooForestInteract.h"
#include "game/bamboo_forest/LubanMemoryPieces.h"
#include "game/bamboo_forest/MemoryPieceGet.h"
#include "game/bamboo_forest/MountainParallax.h"
#include "game/bamboo_forest/NewBehaviourScript.h"
#include "game/compliance/LocalVerifier.h"
#include "game/compliance/SingleDemo.h"
#include "game/compliance/VerifySession.h"
#include "game/demo/DemoCounter.h"
#include "game/demo/DemoMover.h"
#include "game/dialogue/DialogueDemo.h"
#include "game/field/CamFollow.h"
#include "game/field/CustomInputManager.h"
#include "game/field/ItemFloat.h"
#include "game/field/MovementButton.h"
#include "game/field/PlayerMove.h"
#include "game/inventory/InventorySystem.h"
#include "game/inventory/ItemPickUp.h"
#include "game/inventory/ItemUse.h"
#include "game/system/AudioManager.h"
#include "game/system/ChouBeiSyatem.h"
#include "game/system/DeleteDataDubug.h"
#include "game/system/GuideManager.h"
#include "game/system/InteractCtrl.h"
#include "game/system/LoadManager.h"
#include "game/system/MenuCtrl.h"
#include "game/system/PromptByInput.h"
#include "game/system/PanelAnim.h"
#include "game/system/PreviousLoadPanel.h"
#include "game/workshop/MsgCtrl.h"
#include "game/workshop/PrologueStart.h"
#include "game/workshop/WorkshopGameManager.h"
#include "game/workshop/WorkshopInteract.h"
#include "game/workshop/ZhangBoEventCtrl.h"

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
    r.Register<ZhangBoEventCtrl>("ZhangBoEventCtrl");
    r.Register<PrologueStart>("PrologueStart");
    r.Register<LoadManager>("LoadManager");
    r.Register<PreviousLoadPanel>("PreviousLoadPanel");
    r.Register<ItemPickUp>("ItemPickUp");
    r.Register<CamFollow>("CamFollow");
    r.Register<MountainParallax>("MountainParallax");
    r.Register<ItemFloat>("ItemFloat");
    r.Register<NewBehaviourScript>("NewBehaviourScript");
    r.Register<ChouBeiSyatem>("ChouBeiSyatem");
    r.Register<MenuCtrl>("MenuCtrl");
    r.Register<PromptByInput>("PromptByInput");
    r.Register<SingleDemo>("SingleDemo");
}

void AddScriptCommands(eng::ScriptRunner& runner, eng::World& world) {
    // expect alpha PATH VALUE TOL: the CanvasGroup on PATH has an alpha within TOL of VALUE.
    runner.AddCommand("alpha", [&world](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 3) return "usage: expect alpha PATH VALUE TOL";
        float want = 0, tol = 0;
        try {
            size_t used0 = 0, used1 = 0;
            want = std::stof(args[1], &used0);
            tol = std::stof(args[2], &used1);
            if (used0 != args[1].size() || used1 != args[2].size())
                throw std::invalid_argument("trailing text");
        } catch (...) {
            return "usage: expect alpha PATH VALUE TOL  (two numbers)";
        }
        eng::SceneObject* o = world.Find(args[0]);
        if (!o) return "expect alpha " + args[0] + ": no such object";
        eng::CanvasGroup* group = o->Get<eng::CanvasGroup>();
        if (!group) return "expect alpha " + args[0] + ": the object has no CanvasGroup";
        if (std::fabs(group->alpha - want) > tol) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.3f", double(group->alpha));
            return "expect alpha " + args[0] + ": expected " + args[1] + " (to " + args[2] + "), found " +
                   buf;
        }
        return {};
    });
    // expect interactable PATH true|false: the Button on PATH has its interactable flag so.
    runner.AddCommand("interactable", [&world](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 2 || (args[1] != "true" && args[1] != "false"))
            return "usage: expect interactable PATH true|false";
        eng::SceneObject* o = world.Find(args[0]);
        if (!o) return "expect interactable " + args[0] + ": no such object";
        eng::Button* button = o->Get<eng::Button>();
        if (!button) return "expect interactable " + args[0] + ": the object has no Button";
        const bool want = args[1] == "true";
        if (button->interactable != want)
            return "expect interactable " + args[0] + ": expected " + args[1] + ", found " +
                   (button->interactable ? "true" : "false");
        return {};
    });
    // expect textlen PATH N, or PATH MIN MAX: the label on PATH shows N (MIN to MAX)
    // 16-bit text units, the count the prologue's typewriter steps through.
    runner.AddCommand("textlen", [&world](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 2 && args.size() != 3) return "usage: expect textlen PATH N  or  PATH MIN MAX";
        int lo = 0, hi = 0;
        try {
            size_t used0 = 0, used1 = 0;
            lo = std::stoi(args[1], &used0);
            hi = args.size() == 3 ? std::stoi(args[2], &used1) : lo;
            if (used0 != args[1].size() || (args.size() == 3 && used1 != args[2].size()))
                throw std::invalid_argument("trailing text");
        } catch (...) {
            return "usage: expect textlen PATH N  or  PATH MIN MAX  (whole numbers)";
        }
        eng::SceneObject* o = world.Find(args[0]);
        if (!o) return "expect textlen " + args[0] + ": no such object";
        eng::Text* label = o->Get<eng::Text>();
        if (!label) return "expect textlen " + args[0] + ": the object has no Text";
        const int got = Utf16Length(label->text());
        if (got < lo || got > hi)
            return "expect textlen " + args[0] + ": expected " +
                   (lo == hi ? args[1] : args[1] + " to " + args[2]) + ", found " + std::to_string(got);
        return {};
    });
    // expect bag ID N: the current scene's inventory holds N of item ID.
    runner.AddCommand("bag", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 2) return "usage: expect bag ID N";
        int id = 0, want = 0;
        try {
            size_t used0 = 0, used1 = 0;
            id = std::stoi(args[0], &used0);
            want = std::stoi(args[1], &used1);
            if (used0 != args[0].size() || used1 != args[1].size())
                throw std::invalid_argument("trailing text");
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
    // call PATH OPERATION [ARG]: runs an operation of a behaviour on PATH, as a
    // button or event binding of the scene would (for instance a stage-start
    // hook of the hub, which a finished craft calls). ARG is a whole number or a word.
    runner.AddCommand("call", [&world](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 2 && args.size() != 3) return "usage: call PATH OPERATION [ARG]";
        eng::SceneObject* o = world.Find(args[0]);
        if (!o) return "call " + args[0] + ": no such object";
        eng::OpArg arg;
        if (args.size() == 3) {
            size_t used = 0;
            int n = 0;
            try {
                n = std::stoi(args[2], &used);
            } catch (...) {
                used = 0;
            }
            if (used == args[2].size())
                arg = n;
            else
                arg = args[2];
        }
        for (const auto& b : o->behaviours()) {
            if (const eng::OpFn* fn = world.registry.FindOp(*b, args[1])) {
                (*fn)(*b, arg);
                return {};
            }
        }
        return "call " + args[0] + ": no behaviour there has the operation " + args[1];
    });
    // verify user | verify none: writes or removes the offline verification
    // layer's record of a verified player in the data folder, read at the next
    // check. verify fail CODE: the layer reports failure CODE to the live
    // initialisation at the next frame.
    runner.AddCommand("verify", [&world](const std::vector<std::string>& args) -> std::string {
        const char* usage = "usage: verify user | verify none | verify fail CODE";
        if (args.size() == 1 && (args[0] == "user" || args[0] == "none")) {
            std::optional<VerifiedUser> user;
            if (args[0] == "user") user = VerifiedUser{"script-player", true};
            std::string error;
            if (!LocalVerifier::WriteRecord(world.options().dataDir, user, &error))
                return "verify " + args[0] + ": " + error;
            return {};
        }
        if (args.size() != 2 || args[0] != "fail") return usage;
        int code = 0;
        try {
            size_t used = 0;
            code = std::stoi(args[1], &used);
            if (used != args[1].size()) throw std::invalid_argument("trailing text");
        } catch (...) {
            return std::string(usage) + "  (CODE a whole number)";
        }
        VerifySession* session = VerifySession::instance.Get();
        if (!session) return "verify fail: no compliance gate has started the verification layer";
        auto* local = dynamic_cast<LocalVerifier*>(&session->verifier());
        if (!local) return "verify fail: this build does not use the offline verification layer";
        local->InjectFailure(code, "injected by the script");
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
                return "expect color " + args[0] + ": expected (" + args[1] + ", " + args[2] + ", " +
                       args[3] + ", " + args[4] + "), found " + buf;
            }
        return {};
    });
}

}  // namespace game
