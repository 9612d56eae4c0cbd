// Internal to the MS-NRBF reader and the inventory decoder: a fault found at a
// byte offset is thrown as a Fault and turned into the error text at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace eng::nrbf {

struct Fault {
    size_t offset;
    std::string what;
};

[[noreturn]] inline void Fail(size_t offset, std::string what) {
    throw Fault{offset, std::move(what)};
}

inline std::string Num(int64_t v) {
    return std::to_string(v);
}

}  // namespace eng::nrbf
