#pragma once
// One remote call: encodes the request, sends it, waits for the reply (within
// the session's call time-out) and decodes it. Returns the code of whichever
// of these failed; the server's own return value stays in the response.

#include "rpc/net/PipeSession.h"

#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

namespace tollmere::rpc {

template <class Request, class Response, class Decode>
uint32_t roundTrip(net::PipeSession& session,
                   const Request& request,
                   Response& response,
                   std::stop_token stop,
                   Decode decodeReply)
{
    std::vector<uint8_t> stub;
    if (const uint32_t refused = encode(request, stub)) {
        return refused;
    }
    std::vector<uint8_t> reply;
    if (const uint32_t failed = session.call(request.opnum, std::move(stub), reply, stop)) {
        return failed;
    }
    return decodeReply(std::span<const uint8_t>(reply), response);
}

template <class Request, class Response>
uint32_t roundTrip(net::PipeSession& session, const Request& request, Response& response, std::stop_token stop)
{
    return roundTrip(session, request, response, stop, [](std::span<const uint8_t> reply, Response& decoded) {
        return decode(reply, decoded);
    });
}

} // namespace tollmere::rpc
