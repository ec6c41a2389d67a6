/*
 * Loads a captured message byte for byte from the TOLLMERE_BROWSE_TEST_DATA directory, and throws
 * when the file cannot be opened.
 */
#include "Fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tollmere::browse::testing {

std::string capturedMessage(const std::string& name)
{
    std::ifstream file(std::string(TOLLMERE_BROWSE_TEST_DATA) + "/" + name, std::ios::binary);
    if (!file)
        throw std::runtime_error("no captured message " + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace tollmere::browse::testing
