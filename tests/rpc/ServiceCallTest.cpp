// The service control calls as Samba's marshalling makes and reads them, compared with
// stubs made by impacket's independent MS-SCMR code (its alignment padding is not zero;
// Samba's is, and a reader ignores it).

#include "Hex.h"
#include "rpc/shim/svcctl.h"
#include "rpc/svcctl/ServiceCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace tollmere::rpc::test {
namespace {

using svcctl::ServiceRequest;
using svcctl::ServiceResponse;

// Builds a request for the given opnum whose 20-byte handle is that one byte repeated, so the
// handle shows up in the expected hex as a run of 01 or 02.
ServiceRequest request(uint16_t opnum, uint8_t handleByte)
{
    ServiceRequest r;
    r.opnum = opnum;
    std::fill(std::begin(r.call.handle), std::end(r.call.handle), handleByte);
    return r;
}

// One encoding check: name becomes the test's suffix, and hex is the stub the independent encoder
// made.
struct EncodeCase {
    const char* name;
    ServiceRequest request;
    const char* hex;
};

ServiceRequest openManager()
{
    ServiceRequest r;
    r.opnum = SHIM_SVCCTL_OPEN_SC_MANAGER_W;
    r.call.access = 1;
    return r;
}

ServiceRequest openService()
{
    auto r = request(SHIM_SVCCTL_OPEN_SERVICE_W, 0x01);
    r.call.name = "RemoteRegistry";
    r.call.access = 0x37;
    return r;
}

ServiceRequest changeStartType()
{
    auto r = request(SHIM_SVCCTL_CHANGE_SERVICE_CONFIG_W, 0x02);
    r.call.start_type = 3;
    return r;
}

ServiceRequest control()
{
    auto r = request(SHIM_SVCCTL_CONTROL_SERVICE, 0x02);
    r.call.control = 1;
    return r;
}

ServiceRequest queryConfig()
{
    auto r = request(SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W, 0x02);
    r.call.offered = 8192;
    return r;
}

class ServiceEncode : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(ServiceEncode, MatchesAnIndependentEncoder)
{
    std::vector<uint8_t> stub;
    ASSERT_EQ(svcctl::encode(GetParam().request, stub), 0u);
    // Both sides go through toHex, so a mismatch prints as comparable lines of sixteen lowercase
    // pairs, and the case or spacing of the expected string does not matter.
    EXPECT_EQ(toHex(stub), toHex(fromHex(GetParam().hex)));
}

// In the OpenServiceW stub, 0f000000 appears as both counts around a zero offset: 15 is the 14
// characters of RemoteRegistry plus its terminator. The 30 string bytes end at offset 62, so two
// zero bytes pad to 64 before access 0x37. The offered 8192 of QueryServiceConfigW is 0x2000,
// written as 00200000.
INSTANTIATE_TEST_SUITE_P(
    Calls,
    ServiceEncode,
    testing::Values(EncodeCase {"OpenSCManagerW", openManager(), "000000000000000001000000"},
                    EncodeCase {"OpenServiceW",
                                openService(),
                                "0101010101010101010101010101010101010101"
                                "0f000000000000000f000000"
                                "520065006d006f0074006500520065006700690073007400720079000000"
                                "0000"
                                "37000000"},
                    EncodeCase {"ChangeServiceConfigW",
                                changeStartType(),
                                "0202020202020202020202020202020202020202"
                                "ffffffff03000000ffffffff"
                                "000000000000000000000000000000000000000000000000000000000000000000000000"},
                    EncodeCase {"ControlService",
                                control(),
                                "0202020202020202020202020202020202020202"
                                "01000000"},
                    EncodeCase {"QueryServiceConfigW",
                                queryConfig(),
                                "0202020202020202020202020202020202020202"
                                "00200000"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Decodes the hex into a response for the opnum and checks the returned status, which is 0 unless
// given. A mismatch is recorded, but the response is still returned for further checks.
ServiceResponse decoded(uint16_t opnum, const char* hex, uint32_t expectedStatus = 0)
{
    ServiceResponse response;
    response.opnum = opnum;
    EXPECT_EQ(svcctl::decode(fromHex(hex), response), expectedStatus);
    return response;
}

TEST(ServiceDecode, ReadsTheStartTypeOfAFullConfiguration)
{
    // The needed size is the second-to-last word, 60000000, which is 96, and the last word is the
    // result, 0.
    const auto r = decoded(SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W,
                           "200000000400000001000000369700000000000000000000000000006eae00003804000005000000"
                           "000000000500000043003a005c0078000000abab0c000000000000000c0000004c006f0063006100"
                           "6c00530079007300740065006d000000100000000000000010000000520065006d006f0074006500"
                           "20005200650067006900730074007200790000006000000000000000");
    EXPECT_EQ(r.call.config_start_type, 4u);
    EXPECT_EQ(r.call.needed, 96u);
    EXPECT_EQ(r.call.result, 0u);
}

// Windows' answer to a buffer too small: no strings, the size needed, 122.
TEST(ServiceDecode, ReadsTheSizeNeededOfAShortBufferReply)
{
    // Only the last two words carry data: ac000000 is 172 needed, and 7a000000 is 122 as the
    // result.
    const auto r = decoded(SHIM_SVCCTL_QUERY_SERVICE_CONFIG_W,
                           "000000000000000000000000000000000000000000000000000000000000000000000000ac0000007a000000");
    EXPECT_EQ(r.call.needed, 172u);
    EXPECT_EQ(r.call.result, 122u);
}

TEST(ServiceDecode, ReadsStateHandleAndRefusal)
{
    EXPECT_EQ(
        decoded(SHIM_SVCCTL_QUERY_SERVICE_STATUS, "2000000004000000010000000000000000000000000000000000000000000000")
            .call.state,
        4u);
    // A 24-byte reply: a 20-byte handle, then a zero result. The handle is copied out exactly as
    // given.
    const auto opened = decoded(SHIM_SVCCTL_OPEN_SERVICE_W, "000000000102030405060708090a0b0c0d0e0f1000000000");
    EXPECT_EQ(std::vector<uint8_t>(std::begin(opened.call.out_handle), std::end(opened.call.out_handle)),
              fromHex("000000000102030405060708090a0b0c0d0e0f10"));
    // The last word, 24040000, read little-endian, is 0x424, which is 1060; an all-zero handle
    // comes before it.
    EXPECT_EQ(decoded(SHIM_SVCCTL_OPEN_SERVICE_W, "000000000000000000000000000000000000000024040000").call.result,
              1060u);
}

TEST(ServiceDecode, RefusesShortAndOverlongStubs)
{
    // Here are 8 bytes where the status reply above has 32, and 25 bytes where the open reply has
    // 24. Both the short stub and the one-byte-long stub are refused with 1783. 1783 is 0x6F7, the
    // value the fault table maps to bad stub data.
    decoded(SHIM_SVCCTL_QUERY_SERVICE_STATUS, "2000000004000000", 1783u);
    decoded(SHIM_SVCCTL_OPEN_SERVICE_W, "000000000102030405060708090a0b0c0d0e0f100000000000", 1783u);
}

} // namespace
} // namespace tollmere::rpc::test
