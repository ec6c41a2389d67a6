/*
 * Asks for HKEY_LOCAL_MACHINE with no server name, sending only the access mask. A successful
 * reply must carry a non-null handle.
 */
#include "rpc/winreg/OpenLocalMachine.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const OpenLocalMachineRequest& request, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.nullPointer();           // [in,unique] ServerName
    w.u32(request.samDesired); // [in] samDesired
    stub = w.take();
    return w.error();
}

uint32_t decode(std::span<const uint8_t> stub, OpenLocalMachineResponse& response)
{
    ndr::NdrReader r(stub);
    response.phKey = r.contextHandle(); // [out] phKey
    response.returnValue = r.u32();     // error_status_t
    // Trailing bytes, a short reply, or success with a null handle all become RpcBadStubData.
    if (!r.finish() || (response.returnValue == 0 && response.phKey.isNull())) {
        return win32::RpcBadStubData;
    }
    return 0;
}

} // namespace tollmere::rpc::winreg
