// Rows for the preference store: write a key as an earlier session would, check one.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/script/ScriptCommands.h"
#include "engine/script/ScriptRunner.h"
#include "engine/store/PrefsStore.h"

namespace eng {

// Every row goes through the World's own store, so a value set here is what code calling prefs()
// on that World reads next.
void AddPrefsCommands(ScriptTable& t) {
    t.Add({"set pref int", {TextArg("KEY"), IntArg("VALUE")}, [](ScriptRunner& r, const ScriptArgs& a) {
               r.world().prefs().SetInt(a.Text(0), a.Int(1));
               return std::string();
           }});
    t.Add({"set pref float", {TextArg("KEY"), FloatArg("VALUE")}, [](ScriptRunner& r, const ScriptArgs& a) {
               r.world().prefs().SetFloat(a.Text(0), a.Float(1));
               return std::string();
           }});
    t.Add({"expect pref missing",
           {TextArg("KEY")},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               if (r.world().prefs().HasKey(a.Text(0)))
                   return "expect pref missing " + a.Text(0) + ": the key is set";
               return {};
           },
           true});
    t.Add({"expect pref int",
           {TextArg("KEY"), IntArg("VALUE")},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               PrefsStore& prefs = r.world().prefs();
               const std::string where = "expect pref int " + a.Text(0);
               // A missing key must fail before the read. GetInt would answer with its fallback,
               // and a script expecting -2147483648 would then pass on a key that was never set.
               if (!prefs.HasKey(a.Text(0))) return where + ": expected " + a.Text(1) + ", found no such key";
               int got = prefs.GetInt(a.Text(0), INT32_MIN);
               if (got != a.Int(1))
                   return where + ": expected " + a.Text(1) + ", found " + std::to_string(got);
               return {};
           },
           true});
    // Equal to a relative 1e-6: the value went through a float.
    t.Add({"expect pref float",
           {TextArg("KEY"), FloatArg("VALUE")},
           [](ScriptRunner& r, const ScriptArgs& a) -> std::string {
               PrefsStore& prefs = r.world().prefs();
               const std::string where = "expect pref float " + a.Text(0);
               if (!prefs.HasKey(a.Text(0))) return where + ": expected " + a.Text(1) + ", found no such key";
               float want = a.Float(1);
               float got = prefs.GetFloat(a.Text(0), NAN);
               // The tolerance is relative only above 1: expecting 1000 allows 0.001 either way,
               // while expecting 0.5 allows 0.000001, because the scale never drops below 1. The
               // test is written as "not within" since every comparison with NaN is false, so a
               // NaN result fails here; turning it into a plain "greater than" would let NaN pass.
               if (!(std::fabs(got - want) <= 1e-6f * std::max(1.0f, std::fabs(want)))) {
                   char buf[64];
                   // Nine significant digits tell any two floats apart, so a near miss does not
                   // print as the expected value.
                   std::snprintf(buf, sizeof buf, "%.9g", double(got));
                   return where + ": expected " + a.Text(1) + ", found " + buf;
               }
               return {};
           },
           true});
}

}  // namespace eng
