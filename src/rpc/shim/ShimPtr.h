#pragma once
// The one owner of each shim object: its C free function does the talloc_free.
// Shim objects belong to the network thread; so do these pointers.

#include "rpc/shim/shim.h"

#include <memory>

namespace tollmere::rpc::shim {

using ShimLoop = std::unique_ptr<shim_loop, decltype(&shim_loop_free)>;
using ShimPipe = std::unique_ptr<shim_pipe, decltype(&shim_pipe_free)>;
using ShimConnect = std::unique_ptr<shim_connect, decltype(&shim_connect_free)>;

inline ShimLoop makeShimLoop()
{
    return ShimLoop(shim_loop_new(), &shim_loop_free);
}

inline ShimPipe adoptShimPipe(shim_pipe* pipe)
{
    return ShimPipe(pipe, &shim_pipe_free);
}

inline ShimConnect adoptShimConnect(shim_connect* request)
{
    return ShimConnect(request, &shim_connect_free);
}

} // namespace tollmere::rpc::shim
