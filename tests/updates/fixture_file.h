// Reads a test fixture from tests/updates/fixtures (also from a Windows test under Wine).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<uint8_t> readFixture(const std::string& relativePath) {
    const std::string path = std::string(LUMEO_UPDATE_FIXTURES) + "/" + relativePath;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("missing fixture " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
