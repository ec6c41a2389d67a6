/*
 * Writes the open-key request as handle, subkey, options and access mask. It reads back the handle
 * and the return value, and requires that success carries a non-null handle.
 */
#include "rpc/winreg/BaseRegOpenKey.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const BaseRegOpenKeyRequest& request, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.contextHandle(request.hKey);        // [in] hKey
    w.rrpUnicodeString(request.lpSubKey); // [in] lpSubKey
    w.u32(request.dwOptions);             // [in] dwOptions
    w.u32(request.samDesired);            // [in] samDesired
    stub = w.take();
    return w.error();
}

uint32_t decode(std::span<const uint8_t> stub, BaseRegOpenKeyResponse& response)
{
    ndr::NdrReader r(stub);
    response.phkResult = r.contextHandle(); // [out] phkResult
    response.returnValue = r.u32();
    // A nonzero returnValue is passed through in response with status 0, even when the handle is
    // null.
    if (!r.finish() || (response.returnValue == 0 && response.phkResult.isNull())) {
        return win32::RpcBadStubData;
    }
    return 0;
}

} // namespace tollmere::rpc::winreg
