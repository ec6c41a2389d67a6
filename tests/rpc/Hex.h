#pragma once
// Captured bytes are kept as hex text in tests/data/rpc/.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tollmere::rpc::test {

std::vector<uint8_t> fromHex(std::string_view text);
std::vector<uint8_t> loadHex(const std::string& name);
std::string toHex(const std::vector<uint8_t>& bytes);

} // namespace tollmere::rpc::test
