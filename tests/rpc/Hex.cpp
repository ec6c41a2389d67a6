/*
 * Converts between bytes and hex text for the tests. fromHex pairs up hex digits and skips every
 * other character. loadHex reads a whole file from the rpc folder of the test data directory and
 * passes it to fromHex. toHex writes lowercase pairs, sixteen to a line.
 */
#include "Hex.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tollmere::rpc::test {

std::vector<uint8_t> fromHex(std::string_view text)
{
    std::vector<uint8_t> out;
    int pending = -1;
    for (char c : text) {
        int nibble = -1;
        if (c >= '0' && c <= '9') {
            nibble = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            nibble = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            nibble = c - 'A' + 10;
        } else {
            // Spaces, newlines and any other character are skipped, so "0x1f" leaves three digits
            // and throws below.
            continue;
        }
        if (pending < 0) {
            pending = nibble;
        } else {
            // The first digit of a pair is the high nibble: "2a" gives 2 * 16 + 10 = 42.
            out.push_back(static_cast<uint8_t>(pending * 16 + nibble));
            pending = -1;
        }
    }
    if (pending >= 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    return out;
}

std::vector<uint8_t> loadHex(const std::string& name)
{
    std::ifstream file(std::string(TOLLMERE_TEST_DATA_DIR) + "/rpc/" + name);
    if (!file) {
        throw std::runtime_error("missing test data " + name);
    }
    std::stringstream text;
    text << file.rdbuf();
    return fromHex(text.str());
}

std::string toHex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += (i % 16 == 15) ? '\n' : ' ';
    }
    return out;
}

} // namespace tollmere::rpc::test
