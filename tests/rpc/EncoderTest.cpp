// Request stubs must match, byte for byte, what Samba's own client sends.

#include "Hex.h"

#include "rpc/Win32Error.h"
#include "rpc/initshutdown/InitEx.h"
#include "rpc/winreg/BaseInitiateSystemShutdownEx.h"
#include "rpc/winreg/BaseRegCloseKey.h"
#include "rpc/winreg/BaseRegCreateKey.h"
#include "rpc/winreg/BaseRegOpenKey.h"
#include "rpc/winreg/BaseRegQueryValue.h"
#include "rpc/winreg/BaseRegSetValue.h"
#include "rpc/winreg/OpenLocalMachine.h"

#include <gtest/gtest.h>

#include <functional>

namespace tollmere::rpc::test {
namespace {

// Copies the leading handle.bytes.size() bytes of a captured request, where hKey sits first. The
// encoder then reproduces the capture's handle, so the comparison really tests the other fields.
// The capture must be at least that long.
ndr::ContextHandle handleFrom(const std::vector<uint8_t>& stub)
{
    ndr::ContextHandle handle;
    std::copy_n(stub.begin(), handle.bytes.size(), handle.bytes.begin());
    return handle;
}

struct EncodeCase {
    const char* name;
    // File name handed to loadHex; the same capture may serve more than one case.
    const char* captured;
    // Encodes the request that produced the capture; the handle comes from it.
    std::function<uint32_t(const std::vector<uint8_t>& captured, std::vector<uint8_t>& stub)> encode;
};

// Each case must fill exactly the fields that produced its capture. Anything left unset relies on
// the request's default encoding the same way.
const EncodeCase encodeCases[] = {
    {"OpenLocalMachine",
     "request-OpenLocalMachine.hex",
     [](const auto&, auto& stub) { return winreg::encode(winreg::OpenLocalMachineRequest {}, stub); }},
    {"BaseRegCreateKey",
     "request-BaseRegCreateKey.hex",
     [](const auto& captured, auto& stub) {
         winreg::BaseRegCreateKeyRequest request;
         request.hKey = handleFrom(captured);
         request.lpSubKey = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
         request.samDesired = 3;
         return winreg::encode(request, stub);
     }},
    {"BaseRegSetValue",
     "request-BaseRegSetValue.hex",
     [](const auto& captured, auto& stub) {
         winreg::BaseRegSetValueRequest request;
         request.hKey = handleFrom(captured);
         request.lpValueName = "Start";
         request.dwType = winreg::RegDword;
         request.lpData = {3, 0, 0, 0};
         return winreg::encode(request, stub);
     }},
    {"BaseRegQueryValue",
     "request-BaseRegQueryValue.hex",
     [](const auto& captured, auto& stub) {
         winreg::BaseRegQueryValueRequest request;
         request.hKey = handleFrom(captured);
         request.lpValueName = "Start";
         request.lpcbData = 4;
         return winreg::encode(request, stub);
     }},
    {"BaseInitiateSystemShutdownEx",
     "request-BaseInitiateSystemShutdownEx.hex",
     [](const auto&, auto& stub) {
         // dwTimeout is set to 0 here, while InitEx below leaves it at its default and must still
         // match the same capture.
         winreg::BaseInitiateSystemShutdownExRequest request;
         request.dwTimeout = 0;
         request.bForceAppsClosed = true;
         request.bRebootAfterShutdown = true;
         request.dwReason = 0x80000000;
         return winreg::encode(request, stub);
     }},
    {"BaseInitiateSystemShutdownExWithMessage",
     "request-BaseInitiateSystemShutdownEx-message.hex",
     [](const auto&, auto& stub) {
         // Same flags as the case above, plus a message; the timeout is left at its default.
         winreg::BaseInitiateSystemShutdownExRequest request;
         request.lpMessage = "Pa test msg, 1!";
         request.bForceAppsClosed = true;
         request.bRebootAfterShutdown = true;
         request.dwReason = 0x80000000;
         return winreg::encode(request, stub);
     }},
    // InitShutdown's InitEx takes the same parameters in the same layout.
    {"InitEx",
     "request-BaseInitiateSystemShutdownEx.hex",
     [](const auto&, auto& stub) {
         // Built against the BaseInitiateSystemShutdownEx capture, so the InitEx encoder must
         // produce those same bytes with lpMessage and dwTimeout left at their defaults.
         initshutdown::InitExRequest request;
         request.bForceAppsClosed = true;
         request.bRebootAfterShutdown = true;
         request.dwReason = 0x80000000;
         return initshutdown::encode(request, stub);
     }},
};

class EncoderMatchesCapture : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncoderMatchesCapture, ByteForByte)
{
    const auto captured = loadHex(GetParam().captured);
    std::vector<uint8_t> stub;
    // Encoding must succeed before the bytes are compared; ASSERT stops the case otherwise.
    ASSERT_EQ(GetParam().encode(captured, stub), 0u);
    EXPECT_EQ(toHex(stub), toHex(captured));
}

INSTANTIATE_TEST_SUITE_P(Operations, EncoderMatchesCapture, testing::ValuesIn(encodeCases), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

TEST(Encoder, CloseKeySendsTheHandleAlone)
{
    winreg::BaseRegCloseKeyRequest request;
    // Setting the first and last of the 20 bytes shows that the handle is copied whole and in
    // order, with nothing before or after it.
    request.hKey.bytes[0] = 1;
    request.hKey.bytes[19] = 0xAB;
    std::vector<uint8_t> stub;
    ASSERT_EQ(winreg::encode(request, stub), 0u);
    EXPECT_EQ(stub, std::vector<uint8_t>(request.hKey.bytes.begin(), request.hKey.bytes.end()));
}

TEST(Encoder, OpenKeyWritesOptionsAndAccessAfterTheName)
{
    winreg::BaseRegOpenKeyRequest request;
    request.lpSubKey = "A";
    std::vector<uint8_t> stub;
    ASSERT_EQ(winreg::encode(request, stub), 0u);
    // handle 20, string header 8, array header 12, "A\0" padded to 4, options, access
    const auto tail = fromHex("04 00 04 00 00 00 02 00 02 00 00 00 00 00 00 00 02 00 00 00"
                              "41 00 00 00 00 00 00 00 19 00 02 00");
    // Size is checked first, so a shorter or longer stub fails plainly instead of misaligning the
    // tail comparison.
    ASSERT_EQ(stub.size(), 20 + tail.size());
    EXPECT_EQ(std::vector<uint8_t>(stub.begin() + 20, stub.end()), tail);
}

TEST(Encoder, NonAsciiNamesTravelAsUtf16)
{
    winreg::BaseRegSetValueRequest request;
    // U+1F600 takes two UTF-16 units, so name lengths count units rather than code points.
    request.lpValueName = "\xC3\xA9\xF0\x9F\x98\x80"; // U+00E9, U+1F600 (a surrogate pair)
    request.lpData = {1};
    std::vector<uint8_t> stub;
    ASSERT_EQ(winreg::encode(request, stub), 0u);
    const auto name = fromHex("08 00 08 00 00 00 02 00 04 00 00 00 00 00 00 00 04 00 00 00"
                              "e9 00 3d d8 00 de 00 00");
    // Only the name field after the 20-byte handle is compared; the rest of the stub is not.
    EXPECT_EQ(std::vector<uint8_t>(stub.begin() + 20, stub.begin() + 20 + static_cast<long>(name.size())), name);
}

struct RefusedName {
    const char* name;
    std::string text;
    uint32_t expected;
};

// 32767 characters are refused while 32766 pass in LongestNameThatFitsIsAccepted. With the
// terminator, 32767 UTF-16 units take 65534 bytes, and one more unit would go past the 16-bit
// limit of 65535.
const RefusedName refusedNames[] = {
    {"EmbeddedNul", std::string("Start\0Other", 11), win32::InvalidParameter},
    {"TooLongForU16Length", std::string(32767, 'a'), win32::InvalidParameter},
    {"TruncatedUtf8", "Sta\xC3", win32::NoUnicodeTranslation},
    {"OverlongUtf8", "\xC0\xAF", win32::NoUnicodeTranslation},
    {"EncodedSurrogate", "\xED\xA0\x80", win32::NoUnicodeTranslation},
    {"BeyondUnicode", "\xF4\x90\x80\x80", win32::NoUnicodeTranslation},
};

// gtest prints a parameter with this overload. Printing only the name keeps the 32767-character
// text out of failure output.
void PrintTo(const RefusedName& refused, std::ostream* out)
{
    *out << refused.name;
}

class EncoderRefusesName : public testing::TestWithParam<RefusedName>
{
};

TEST_P(EncoderRefusesName, AndProducesNoRequest)
{
    winreg::BaseRegCreateKeyRequest request;
    request.lpSubKey = GetParam().text;
    // The stub is filled with one byte beforehand, so the test proves a refused encode empties the
    // output rather than leaving it untouched.
    std::vector<uint8_t> stub {0xAA}; // a caller's earlier stub must not survive either
    EXPECT_EQ(winreg::encode(request, stub), GetParam().expected);
    EXPECT_TRUE(stub.empty()) << stub.size() << " bytes of a refused request";
}

INSTANTIATE_TEST_SUITE_P(Names, EncoderRefusesName, testing::ValuesIn(refusedNames), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

TEST(Encoder, LongestNameThatFitsIsAccepted)
{
    winreg::BaseRegCreateKeyRequest request;
    // This is the boundary partner of TooLongForU16Length: one character fewer is accepted.
    request.lpSubKey = std::string(32766, 'a');
    std::vector<uint8_t> stub;
    EXPECT_EQ(winreg::encode(request, stub), 0u);
}

} // namespace
} // namespace tollmere::rpc::test
