// libFuzzer target for everything that reads bytes from the server: the first
// byte picks a decoder, the rest is the reply. A crash, an over-read (ASan) or
// undefined behaviour (UBSan) is a finding; a refusal is the expected outcome.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzReaders.h"
#include "rpc/initshutdown/InitEx.h"
#include "rpc/pdu/Pdu.h"
#include "rpc/winreg/BaseInitiateSystemShutdownEx.h"
#include "rpc/winreg/BaseRegCloseKey.h"
#include "rpc/winreg/BaseRegCreateKey.h"
#include "rpc/winreg/BaseRegOpenKey.h"
#include "rpc/winreg/BaseRegQueryValue.h"
#include "rpc/winreg/BaseRegSetValue.h"
#include "rpc/winreg/OpenLocalMachine.h"

using namespace tollmere::rpc;

namespace {

// Each reply type's decode lives in the namespace of its operation.
template <class Response>
void reply(std::span<const uint8_t> stub)
{
    Response response;
    decode(stub, response);
}

void queryValue(std::span<const uint8_t> stub)
{
    // The offered size comes from the input too: a server may answer any.
    winreg::BaseRegQueryValueResponse response;
    const uint32_t offered = stub.size() >= 1 ? stub[0] * 16u : 0u;
    winreg::decode(stub, offered, response);
}

void pduReply(std::span<const uint8_t> stub)
{
    std::span<const uint8_t> body;
    pdu::parseReply(stub, body);
}

void bindReply(std::span<const uint8_t> stub)
{
    pdu::parseBindReply(stub);
}

constexpr std::array<tollmere::fuzz::Reader, 10> kReaders {{
    {"OpenLocalMachine", reply<winreg::OpenLocalMachineResponse>},
    {"BaseRegCreateKey", reply<winreg::BaseRegCreateKeyResponse>},
    {"BaseRegOpenKey", reply<winreg::BaseRegOpenKeyResponse>},
    {"BaseRegCloseKey", reply<winreg::BaseRegCloseKeyResponse>},
    {"BaseRegSetValue", reply<winreg::BaseRegSetValueResponse>},
    {"BaseRegQueryValue", queryValue},
    {"BaseInitiateSystemShutdownEx", reply<winreg::BaseInitiateSystemShutdownExResponse>},
    {"InitEx", reply<initshutdown::InitExResponse>},
    {"pdu-reply", pduReply},
    {"pdu-bind-reply", bindReply},
}};

} // namespace

std::span<const tollmere::fuzz::Reader> tollmere::fuzz::readers()
{
    return kReaders;
}
