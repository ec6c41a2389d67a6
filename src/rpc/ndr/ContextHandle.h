#pragma once
// An RPC context handle: 20 opaque bytes (u32 attributes + GUID) that only the
// server interprets. All zeros is the null handle.

#include <algorithm>
#include <array>
#include <cstdint>

namespace tollmere::rpc::ndr {

struct ContextHandle {
    std::array<uint8_t, 20> bytes {};

    bool isNull() const
    {
        return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
    }
    friend bool operator==(const ContextHandle&, const ContextHandle&) = default;
};

} // namespace tollmere::rpc::ndr
