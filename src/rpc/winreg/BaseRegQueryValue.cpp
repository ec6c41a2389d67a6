/*
 * Writes the query as four unique in/out pointers, offering lpcbData bytes of empty buffer. The
 * reply is read back with the data limited to that offer, and a successful reply must report a
 * type and a size that agree with the data.
 */
#include "rpc/winreg/BaseRegQueryValue.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encode(const BaseRegQueryValueRequest& request, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.contextHandle(request.hKey);           // [in] hKey
    w.rrpUnicodeString(request.lpValueName); // [in] lpValueName
    w.referent();                            // [in,out,unique] lpType
    w.u32(0);
    w.referent(); // [in,out,unique,size_is,length_is] lpData
    // The buffer goes out empty; only its maximum count, the offered size, tells the server how
    // much it may return.
    w.conformantVaryingBytes(request.lpcbData, {});
    w.referent(); // [in,out,unique] lpcbData
    w.u32(request.lpcbData);
    w.referent(); // [in,out,unique] lpcbLen
    w.u32(0);
    stub = w.take();
    return w.error();
}

uint32_t decode(std::span<const uint8_t> stub, uint32_t offered, BaseRegQueryValueResponse& response)
{
    ndr::NdrReader r(stub);
    response = {};
    if (r.uniquePointer()) { // lpType
        response.lpType = r.u32();
    }
    if (r.uniquePointer()) { // lpData
        uint32_t maxCount = 0;
        // Data longer than offered makes the reader fail, which finish() then reports.
        const auto data = r.conformantVaryingBytes(maxCount, offered);
        response.lpData.assign(data.begin(), data.end());
    }
    if (r.uniquePointer()) { // lpcbData
        response.lpcbData = r.u32();
    }
    if (r.uniquePointer()) { // lpcbLen
        response.lpcbLen = r.u32();
    }
    response.returnValue = r.u32();
    if (!r.finish()) {
        return win32::RpcBadStubData;
    }
    // Only success is checked for consistency. For example, lpcbData 8 with 4 data bytes is
    // rejected, while an ERROR_MORE_DATA reply keeps its lpcbData as the size the server needs.
    if (response.returnValue == 0) {
        // Success must say what it returned, and say it consistently.
        if (!response.lpType || !response.lpcbData || *response.lpcbData != response.lpData.size()
            || (response.lpcbLen && *response.lpcbLen != response.lpData.size())) {
            return win32::RpcBadStubData;
        }
    }
    return 0;
}

} // namespace tollmere::rpc::winreg
