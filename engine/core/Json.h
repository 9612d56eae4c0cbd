// The one reader of every JSON data file the game opens: scene data, templates,
// item catalogues, animation controllers and the preference store. It refuses
// text nested deeper than kMaxJsonDepth before the JSON library builds
// anything, because the library copies and destroys a document recursively and
// a hostile file of a few thousand nested brackets would overflow the stack.
// Messages say where a person finds the fault in an editor: line and column.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

// Arrays and objects inside one another, counted from the outermost. Honest data
// stays far below: a scene of 64 nested objects is about 130 levels deep.
inline constexpr int kMaxJsonDepth = 512;

// Empty when no array or object in `text` lies deeper than `maxDepth`; else
// "nested deeper than N levels at line L, column C". Brackets inside strings do
// not count. It does not check the syntax otherwise: the parser does that next.
std::string JsonDepthError(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses data; on failure `error` reads "NAME: bad JSON syntax at line L, column C",
// "NAME: number out of range (1e400) at line L, column C" or "NAME: nested deeper than ...".
std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& name, std::string& error);
// Reads and parses a data file; "NAME: cannot be read" when it cannot be opened.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& name,
                                           std::string& error);

}  // namespace eng
