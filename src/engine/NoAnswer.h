#pragma once
#include <cstdint>

namespace tollmere::engine {

// Codes that mean a request may have reached the computer but no verdict came back:
// whether it was carried out is unknown. A refusal or a failure to connect is an answer.
inline bool IsNoAnswer(std::uint32_t code)
{
    switch (code) {
    case 59:   // ERROR_UNEXP_NET_ERR
    case 64:   // ERROR_NETNAME_DELETED
    case 109:  // ERROR_BROKEN_PIPE
    case 121:  // ERROR_SEM_TIMEOUT
    case 995:  // ERROR_OPERATION_ABORTED
    case 1236: // ERROR_CONNECTION_ABORTED
    case 1460: // ERROR_TIMEOUT
    case 1726: // RPC_S_CALL_FAILED
    case 1818: // RPC_S_CALL_CANCELLED
        return true;
    default:
        return false;
    }
}

} // namespace tollmere::engine
