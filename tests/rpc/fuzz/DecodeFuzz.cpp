// libFuzzer target for everything that reads bytes from the server: the first
// byte picks a decoder, the rest is the reply. A crash, an over-read (ASan) or
// undefined behaviour (UBSan) is a finding; a refusal is the expected outcome.

#include "initshutdown/InitEx.h"
#include "pdu/Pdu.h"
#include "winreg/BaseInitiateSystemShutdownEx.h"
#include "winreg/BaseRegCloseKey.h"
#include "winreg/BaseRegCreateKey.h"
#include "winreg/BaseRegOpenKey.h"
#include "winreg/BaseRegQueryValue.h"
#include "winreg/BaseRegSetValue.h"
#include "winreg/OpenLocalMachine.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace tollmere::rpc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::span<const uint8_t> stub(data + 1, size - 1);
    switch (data[0] % 10) {
    case 0: {
        winreg::OpenLocalMachineResponse response;
        winreg::decode(stub, response);
        break;
    }
    case 1: {
        winreg::BaseRegCreateKeyResponse response;
        winreg::decode(stub, response);
        break;
    }
    case 2: {
        winreg::BaseRegOpenKeyResponse response;
        winreg::decode(stub, response);
        break;
    }
    case 3: {
        winreg::BaseRegCloseKeyResponse response;
        winreg::decode(stub, response);
        break;
    }
    case 4: {
        winreg::BaseRegSetValueResponse response;
        winreg::decode(stub, response);
        break;
    }
    case 5: {
        // The offered size comes from the input too: a server may answer any.
        winreg::BaseRegQueryValueResponse response;
        const uint32_t offered = stub.size() >= 1 ? stub[0] * 16u : 0u;
        winreg::decode(stub, offered, response);
        break;
    }
    case 6: {
        winreg::BaseInitiateSystemShutdownExResponse response;
        winreg::decode(stub, response);
        break;
    }
    case 7: {
        initshutdown::InitExResponse response;
        initshutdown::decode(stub, response);
        break;
    }
    case 8: {
        std::span<const uint8_t> body;
        pdu::parseReply(stub, body);
        break;
    }
    case 9:
        pdu::parseBindReply(stub);
        break;
    }
    return 0;
}
