/*
 * Writes the set-value request, with the data as a conformant byte array whose count is followed
 * by cbData taken from the same vector. The reply is only the return value.
 */
#include "rpc/winreg/BaseRegSetValue.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const BaseRegSetValueRequest& request, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.contextHandle(request.hKey);                       // [in] hKey
    w.rrpUnicodeString(request.lpValueName);             // [in] lpValueName
    w.u32(request.dwType);                               // [in] dwType
    w.conformantBytes(request.lpData);                   // [in,size_is(cbData)] lpData: ref, no referent id
    // cbData comes from lpData's size, so the two values on the wire always agree.
    w.u32(static_cast<uint32_t>(request.lpData.size())); // [in] cbData
    stub = w.take();
    return w.error();
}

uint32_t decode(std::span<const uint8_t> stub, BaseRegSetValueResponse& response)
{
    ndr::NdrReader r(stub);
    response.returnValue = r.u32();
    return r.finish() ? 0 : win32::RpcBadStubData;
}

} // namespace tollmere::rpc::winreg
