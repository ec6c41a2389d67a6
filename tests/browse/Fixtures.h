#pragma once
// Messages captured from the lab's wsdd hosts (tests/browse/data).
#include <string>

namespace tollmere::browse::testing {

std::string capturedMessage(const std::string& name);

} // namespace tollmere::browse::testing
