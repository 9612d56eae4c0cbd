// Checks on an animation controller: a boolean parameter, the current state.
#include "engine/anim/Animator.h"
#include "engine/scene/World.h"
#include "engine/script/ScriptCommands.h"
#include "engine/script/ScriptRunner.h"

namespace eng {

// Both rows hand back an empty string for a pass and a full sentence for a failure. Neither lambda
// runs a frame, so they judge the animator as it stands when the row is reached.
void AddAnimChecks(ScriptTable& t) {
    t.Add({"expect anim",
           {PathWith<Animator>("animation controller"), TextArg("PARAMETER"), BoolArg()},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               Animator& anim = a.Get<Animator>(0);
               // Asked before the value is read, so a mistyped parameter fails under its own name
               // and not as a wrong true or false.
               if (!anim.HasParameter(a.Text(1)))
                   return "expect anim " + a.Text(0) + ": no parameter \"" + a.Text(1) + "\"";
               bool got = anim.GetBool(a.Text(1));
               // The parsed boolean is compared, while the message repeats the expected word as
               // the script wrote it.
               if (got != a.Bool(2))
                   return "expect anim " + a.Text(0) + " " + a.Text(1) + ": expected " + a.Text(2) +
                          ", found " + (got ? "true" : "false");
               return {};
           },
           true});
    t.Add({"expect state",
           {PathWith<Animator>("animation controller"), TextArg("STATE")},
           [](ScriptRunner&, const ScriptArgs& a) -> std::string {
               // The comparison is exact, so a difference in letter case fails.
               const std::string& got = a.Get<Animator>(0).CurrentStateName();
               if (got != a.Text(1))
                   return "expect state " + a.Text(0) + ": expected \"" + a.Text(1) + "\", found \"" + got +
                          "\"";
               return {};
           },
           true});
}

}  // namespace eng
