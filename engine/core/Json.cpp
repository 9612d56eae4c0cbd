#include "engine/core/Json.h"

#include <fstream>
#include <sstream>

namespace eng {

namespace {

// Line and column (from 1) of byte `offset` of `text`.
std::string LineColumn(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::string JsonDepthError(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels at " + LineColumn(text, i);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return {};
}

std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& name,
                                        std::string& error) {
    if (std::string deep = JsonDepthError(text); !deep.empty()) {
        error = name + ": " + deep;
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's byte counts from 1 and points just past the fault.
        error = name + ": bad JSON syntax at " + LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        return std::nullopt;
    } catch (const nlohmann::json::out_of_range& e) {
        // A number beyond a double ("1e400"). The library quotes it but does not
        // say where, so the first place the text holds it is named.
        const std::string what = e.what();
        const size_t open = what.find("parsing '"), close = what.rfind('\'');
        std::string number;
        if (open != std::string::npos && close > open + 9) number = what.substr(open + 9, close - open - 9);
        const size_t at = number.empty() ? std::string::npos : text.find(number);
        error = name + ": number out of range" + (number.empty() ? "" : " (" + number + ")") +
                (at == std::string::npos ? "" : " at " + LineColumn(text, at));
        return std::nullopt;
    }
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& name,
                                           std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    if (!in) {
        error = name + ": cannot be read";
        return std::nullopt;
    }
    return ParseJson(ss.str(), name, error);
}

}  // namespace eng
