#pragma once
// UTF-8 (our API) <-> UTF-16 (the wire). Invalid input is refused, never
// replaced, so a malformed name cannot silently address another key.

#include <optional>
#include <string>
#include <string_view>

namespace tollmere::rpc::io {

std::optional<std::u16string> utf8ToUtf16(std::string_view text);
std::optional<std::string> utf16ToUtf8(std::u16string_view text);

} // namespace tollmere::rpc::io
