/*
 * Writes the parameter layout that both shutdown calls share. Their replies are read as just a
 * return value, with nothing allowed after it.
 */
#include "rpc/winreg/ShutdownStub.h"

#include "rpc/Win32Error.h"
#include "rpc/ndr/NdrReader.h"
#include "rpc/ndr/NdrWriter.h"

namespace tollmere::rpc::winreg {

uint32_t encodeShutdown(const ShutdownParameters& parameters, std::vector<uint8_t>& stub)
{
    ndr::NdrWriter w;
    w.nullPointer();                    // [in,unique] ServerName
    // An empty message is sent as a NULL pointer, so the server sees no message rather than an
    // empty one.
    if (parameters.lpMessage.empty()) { // [in,unique] lpMessage
        w.nullPointer();
    } else {
        w.referent();
        w.rrpUnicodeString(parameters.lpMessage);
    }
    w.u32(parameters.dwTimeout);                   // [in] dwTimeout
    // Each flag goes out as a single byte, 1 or 0.
    w.u8(parameters.bForceAppsClosed ? 1 : 0);     // [in] bForceAppsClosed
    w.u8(parameters.bRebootAfterShutdown ? 1 : 0); // [in] bRebootAfterShutdown
    w.u32(parameters.dwReason);                    // [in] dwReason
    stub = w.take();
    return w.error();
}

uint32_t decodeReturnValue(std::span<const uint8_t> stub, uint32_t& returnValue)
{
    ndr::NdrReader r(stub);
    returnValue = r.u32();
    return r.finish() ? 0 : win32::RpcBadStubData;
}

} // namespace tollmere::rpc::winreg
