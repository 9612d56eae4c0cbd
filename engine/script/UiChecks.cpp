// Checks on the interface: a label's text, a group's alpha, a button's
// interactable flag, an image's tint, and the phone rules of the whole canvas.
#include <cmath>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/script/ScriptCommands.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PhoneRules.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void AddUiChecks(ScriptTable& t) {
    // Buttons of at least 110 units and no overlaps in what the player sees
    // (engine/ui/PhoneRules.h); the failure lists every fault, one a line.
    t.Add({"expect phone rules",
           {},
           [](ScriptRunner& r, const ScriptArgs&) -> std::string {
               std::vector<PhoneRuleFault> faults = CheckPhoneRules(r.world());
               if (faults.empty()) return {};
               std::string out = "expect phone rules: " + std::to_string(faults.size()) + " fault(s):";
               for (const PhoneRuleFault& f : faults) out += "\n  " + f.text;
               return out;
           },
           true});
    // The same list written to the log, without failing: for surveying a screen.
    t.Add({"report phone rules", {}, [](ScriptRunner& r, const ScriptArgs&) -> std::string {
               std::vector<PhoneRuleFault> faults = CheckPhoneRules(r.world());
               r.world().log.Info("phone rules: " + std::to_string(faults.size()) + " fault(s)");
               for (const PhoneRuleFault& f : faults) r.world().log.Info("  " + f.text);
               return {};
           }});
    // The label of the object (its own, else the first below it), as the interface layer reads it.
    t.Add({"expect text",
           {PathArg(), TextArg("\"TEXT\"")},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               auto text = UiSystem::LabelText(a.Object(0));
               if (!text) return "expect text " + a.Text(0) + ": the object has no text label";
               if (*text != a.Text(1))
                   return "expect text " + a.Text(0) + ": expected \"" + a.Text(1) + "\", found \"" + *text +
                          "\"";
               return {};
           },
           true});
    t.Add({"expect alpha",
           {PathWith<CanvasGroup>("CanvasGroup"), FloatArg("VALUE"), FloatArg("TOL", 0)},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               const float alpha = a.Get<CanvasGroup>(0).alpha;
               if (std::fabs(double(alpha) - a.Double(1)) > a.Double(2)) {
                   char buf[32];
                   std::snprintf(buf, sizeof buf, "%.3f", double(alpha));
                   return "expect alpha " + a.Text(0) + ": expected " + a.Text(1) + " (to " + a.Text(2) +
                          "), found " + buf;
               }
               return {};
           },
           true});
    t.Add({"expect interactable",
           {PathWith<Button>("Button"), BoolArg()},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               const bool got = a.Get<Button>(0).interactable;
               if (got != a.Bool(1))
                   return "expect interactable " + a.Text(0) + ": expected " + a.Text(1) + ", found " +
                          (got ? "true" : "false");
               return {};
           },
           true});
    // Each channel to 0.02.
    t.Add({"expect color",
           {PathWith<Image>("Image"), FloatArg("R"), FloatArg("G"), FloatArg("B"), FloatArg("A")},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               const Color c = a.Get<Image>(0).color;
               const float got[4] = {c.r, c.g, c.b, c.a};
               for (size_t i = 0; i < 4; ++i)
                   if (std::fabs(double(got[i]) - a.Double(i + 1)) > 0.02) {
                       char buf[96];
                       std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f, %.3f)", double(got[0]),
                                     double(got[1]), double(got[2]), double(got[3]));
                       return "expect color " + a.Text(0) + ": expected (" + a.Text(1) + ", " + a.Text(2) +
                              ", " + a.Text(3) + ", " + a.Text(4) + "), found " + buf;
                   }
               return {};
           },
           true});
}

}  // namespace eng
