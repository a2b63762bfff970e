#pragma once
// The little-endian fields of Access (Jet) pages, for the tests and benchmarks
// that build or damage Access files byte by byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quilvarte::test {

inline std::uint16_t get16(const std::string& bytes, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}
inline std::uint32_t get32(const std::string& bytes, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}
inline void put16(std::string& bytes, std::size_t at, std::uint16_t v) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
}
inline void put32(std::string& bytes, std::size_t at, std::uint32_t v) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
}

} // namespace quilvarte::test
