// libFuzzer target for the one JSON reader every data file goes through
// (ParseJson with its nesting limit). A text it accepts must come back the
// same from our own writer; a text it refuses must say where.
#include <cstdint>
#include <string>

#include "engine/core/Json.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto parsed = eng::ParseJson(text, "fuzz.json", error);
    if (!parsed) {
        if (error.rfind("fuzz.json: ", 0) != 0 || error.find("line ") == std::string::npos)
            fuzz::Fail("a refusal that does not say where: " + error);
        return 0;
    }
    if (!eng::JsonDepthError(text).empty()) fuzz::Fail("a text nested past the limit was parsed");
    // What we read, we can write and read back unchanged.
    std::string again;
    const auto reread = eng::ParseJson(parsed->dump(), "again.json", again);
    if (!reread) fuzz::Fail("our own dump does not parse: " + again);
    if (*reread != *parsed) fuzz::Fail("dump and parse changed the document");
    return 0;
}
