#!/usr/bin/env bash
# `jiangxin --validate` on the shipped assets (every scene and template must
# pass), then on a copy broken in several ways at once: every break must be
# listed, each with its file and object path, and the exit code must be 1.
# Usage: validate.sh BUILD_DIR
set -uo pipefail

# shellcheck source=common.bash
source "$(dirname "$0")/common.bash"

command -v python3 >/dev/null || { echo "SKIP python3 is needed to break the copy"; exit 77; }

# The asset folders the build-tree binary reads: the generated ones (sounds,
# fonts), then the hand-written ones.
note="$build/app/jiangxin-assets.txt"
gen=$(sed -n 1p "$note")
src=$(sed -n 2p "$note")

validate() {
  out=$(timeout 60 "$game" --validate "$@" 2>&1)
  rc=$?
}

validate
if [ "$rc" -eq 0 ] && [[ "$out" == *"checked: no problems"* ]]; then
  pass "the shipped assets validate: ${out##*$'\n'}"
else
  fail "the shipped assets: exit $rc:"$'\n'"$out"
fi

cp -r "$src" "$work/assets"
validate --assets "$work/assets" --assets "$gen"
if [ "$rc" -eq 0 ]; then pass "an unbroken copy validates"; else fail "an unbroken copy: exit $rc:"$'\n'"$out"; fi

# --- The breaks, all in the one copy ---
a="$work/assets"
rm "$a/art/bamboo_forest/gate.svg"
echo "not a picture" > "$a/art/bamboo_forest/sky.svg"
printf '{"name": "GuideLine", "children": [\n' > "$a/templates/workshop/GuideLine.json"
python3 - "$a" <<'PY'
import json, sys
root = sys.argv[1]

def load(name):
    with open(f"{root}/scenes/{name}.json", encoding="utf-8") as f:
        return json.load(f)

def save(name, data):
    with open(f"{root}/scenes/{name}.json", "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)

def find(data, path):
    objs, obj = data["objects"], None
    for part in path.strip("/").split("/"):
        obj = next(o for o in objs if o.get("name") == part)
        objs = obj.get("children", [])
    return obj

def behaviour(obj, type_):
    return next(b for b in obj["behaviours"] if b["type"] == type_)

market = load("MarketScene")
behaviour(find(market, "/Fair"), "GameManager")["reputationText"] = "/Canvas/Reputation/Gone"
behaviour(find(market, "/Canvas/BackBtn"), "Button")["onClick"][0]["arg"] = "WorkshopScen"
save("MarketScene", market)

shop = load("MaterialShopScene")
behaviour(find(shop, "/Canvas/Stock/BuyGlueBtn"), "Button")["onClick"][0]["call"] = "OnBuyGlewBtnClick"
save("MaterialShopScene", shop)

wetland = load("WetlandScene")
systems = next(o for o in wetland["objects"] if o.get("include") == "templates/rig/Systems.json")
systems["set"]["AudioManager.sfxClips"] = ["panelOut", "catch", "success", "flip", "click"]
save("WetlandScene", wetland)
PY

validate --assets "$work/assets" --assets "$gen"
if [ "$rc" -eq 1 ]; then pass "the broken copy exits 1"; else fail "the broken copy exits $rc, not 1"; fi
summary=${out##*$'\n'}
[[ "$summary" == "jiangxin --validate: "*" problems"* ]] || fail "no summary line last: $summary"

# Each break: a regular expression one line of the report must match.
while IFS='|' read -r what want; do
  [ -z "$what" ] && continue
  if grep -Eq -- "$want" <<<"$out"; then pass "$what"; else fail "$what: no line matches $want"; fi
done <<'CASES'
a missing picture|^scenes/BambooForestScene\.json: /[^:]+: [A-Za-z]+\.picture: picture not found: art/bamboo_forest/gate\.svg$
a picture that cannot be read|^scenes/BambooForestScene\.json: /[^:]+: [A-Za-z]+\.picture: the picture art/bamboo_forest/sky\.svg cannot be read
a dangling object path|^scenes/MarketScene\.json: /Fair: GameManager\.reputationText: no object at /Canvas/Reputation/Gone$
a button bound to an operation that does not exist|^scenes/MaterialShopScene\.json: /Canvas/Stock/BuyGlueBtn: Button\.onClick: no behaviour on /Shop has the operation OnBuyGlewBtnClick$
the loader given an unknown scene name|^scenes/MarketScene\.json: /Canvas/BackBtn: Button\.onClick: LoadManager\.LoadNextScene\("WorkshopScen"\): no scene named WorkshopScen
a scene missing an effect its code plays|^scenes/WetlandScene\.json: /[^:]+: MistInPoision: plays the effect "failed", which is not in the scene's effects
a malformed JSON file, with its place|^templates/workshop/GuideLine\.json: bad JSON syntax at line 2, column [0-9]+$
the scene that includes the malformed file|^templates/workshop/GuideLine\.json: bad JSON syntax at line 2, column [0-9]+ \(included from scenes/WorkshopScene\.json\)$
CASES

# Nothing else is reported: each line names one of the breaks (the wetland's
# list lacks "failed" for nothing but the mist; the paths into the guide line
# fail with the file that held it).
others=$(grep -v -e 'gate\.svg' -e 'sky\.svg' -e 'Reputation/Gone' -e 'OnBuyGlewBtnClick' -e 'WorkshopScen"' \
  -e '"failed"' -e 'GuideLine' -e '^jiangxin --validate: ' <<<"$out")
if [ -z "$others" ]; then pass "no line but the breaks"; else fail "lines that name no break:"$'\n'"$others"; fi

echo "$out" | sed 's/^/  | /'
[ "$fails" -eq 0 ] || { echo "$fails failed"; exit 1; }
echo "all passed"
