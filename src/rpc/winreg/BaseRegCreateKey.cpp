/*
 * Writes the create-key request in IDL order, always sending a disposition. It reads back the new
 * handle, the optional disposition and the return value, and rejects any reply that reports
 * success without a usable handle.
 */
#include "rpc/winreg/BaseRegCreateKey.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const BaseRegCreateKeyRequest& request, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.contextHandle(request.hKey);        // [in] hKey
    w.rrpUnicodeString(request.lpSubKey); // [in] lpSubKey
    // An empty class is written as the absent string rather than as a zero-length string.
    if (request.lpClass.empty()) {        // [in] lpClass
        w.emptyRrpUnicodeString();
    } else {
        w.rrpUnicodeString(request.lpClass);
    }
    w.u32(request.dwOptions);  // [in] dwOptions
    w.u32(request.samDesired); // [in] samDesired
    w.nullPointer();           // [in,unique] lpSecurityAttributes: default security
    w.referent();              // [in,out,unique] lpdwDisposition
    w.u32(request.lpdwDisposition);
    stub = w.take();
    return w.error();
}

uint32_t decode(std::span<const uint8_t> stub, BaseRegCreateKeyResponse& response)
{
    ndr::NdrReader r(stub);
    response.phkResult = r.contextHandle(); // [out] phkResult
    response.lpdwDisposition.reset();
    // A NULL pointer here leaves lpdwDisposition empty, since it was reset just above.
    if (r.uniquePointer()) { // [in,out,unique] lpdwDisposition
        response.lpdwDisposition = r.u32();
    }
    response.returnValue = r.u32();
    // Success with a null handle is treated as malformed: for example, a returnValue of 0 with an
    // all-null phkResult yields RpcBadStubData.
    if (!r.finish() || (response.returnValue == 0 && response.phkResult.isNull())) {
        return win32::RpcBadStubData;
    }
    return 0;
}

} // namespace tollmere::rpc::winreg
