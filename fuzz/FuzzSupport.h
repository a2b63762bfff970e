#pragma once
// What the fuzz targets share: the fuzzer's bytes as a file, since the parsers
// under test read files the way the operator's files are read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quilvarte::fuzz {

/// A file of this process in the temporary folder, rewritten for each input.
inline std::filesystem::path inputFile(const char* name, const std::uint8_t* data,
                                       std::size_t size) {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quilvarte-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

} // namespace quilvarte::fuzz
