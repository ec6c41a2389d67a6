// Whole PDUs as a server sends them: responses give their stub, faults and
// refused binds the Win32 code a Windows client would see.

#include "Hex.h"

#include "rpc/Win32Error.h"
#include "rpc/pdu/Pdu.h"

#include <gtest/gtest.h>

namespace tollmere::rpc::test {
namespace {

TEST(PduReply, ResponseYieldsItsStub)
{
    // The stub taken out of the whole captured response must equal the separately saved stub, byte
    // for byte.
    const auto pdu = loadHex("pdu-response-OpenLocalMachine.hex");
    std::span<const uint8_t> stub;
    ASSERT_EQ(pdu::parseReply(pdu, stub), 0u);
    EXPECT_EQ(std::vector<uint8_t>(stub.begin(), stub.end()), loadHex("reply-OpenLocalMachine.hex"));
}

TEST(PduReply, UnknownOpnumFaultIsProcnumOutOfRange)
{
    std::span<const uint8_t> stub;
    EXPECT_EQ(pdu::parseReply(loadHex("pdu-fault-opnum200.hex"), stub), win32::RpcProcnumOutOfRange);
    // A fault returns its mapped code and leaves the stub empty.
    EXPECT_TRUE(stub.empty());
}

struct MalformedPdu {
    const char* name;
    std::size_t offset; // byte of the captured response to change
    uint8_t value;
};

// Each row breaks one field of the captured response's header, found by its offset: the version
// bytes, the packet type, the data representation, the fragment length both up and down, the auth
// length and the alloc hint. Every row must give bad stub data and no stub.
const MalformedPdu malformedPdus[] = {
    {"WrongVersion", 0, 4},
    {"WrongMinorVersion", 1, 1},
    {"RequestNotReply", 2, 0},
    {"BindAckNotReply", 2, 12},
    {"BigEndianData", 4, 0x00},
    {"FragLengthTooLong", 8, 0x31},
    {"FragLengthTooShort", 8, 0x2f},
    {"AuthTrailerClaimed", 10, 0x10},
    {"AllocHintBelowStub", 16, 0x04},
};

class PduReplyMalformed : public testing::TestWithParam<MalformedPdu>
{
};

TEST_P(PduReplyMalformed, IsBadStubData)
{
    auto pdu = loadHex("pdu-response-OpenLocalMachine.hex");
    pdu[GetParam().offset] = GetParam().value;
    std::span<const uint8_t> stub;
    EXPECT_EQ(pdu::parseReply(pdu, stub), win32::RpcBadStubData);
    EXPECT_TRUE(stub.empty());
}

INSTANTIATE_TEST_SUITE_P(Headers, PduReplyMalformed, testing::ValuesIn(malformedPdus), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

TEST(PduReply, FaultWithStatusZeroIsBadStubData)
{
    auto pdu = loadHex("pdu-fault-opnum200.hex");
    // Bytes 24 to 27 hold the fault's status. A fault that claims status 0 is refused as bad stub
    // data rather than read as success.
    std::fill(pdu.begin() + 24, pdu.begin() + 28, 0);
    std::span<const uint8_t> stub;
    EXPECT_EQ(pdu::parseReply(pdu, stub), win32::RpcBadStubData);
}

TEST(PduReply, TruncatedPdusAreBadStubData)
{
    for (const char* name : {"pdu-response-OpenLocalMachine.hex", "pdu-fault-opnum200.hex"}) {
        const auto full = loadHex(name);
        // Every strict prefix, from zero bytes to one byte short of the whole, must fail cleanly.
        for (std::size_t length = 0; length < full.size(); ++length) {
            const std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<long>(length));
            std::span<const uint8_t> stub;
            EXPECT_EQ(pdu::parseReply(prefix, stub), win32::RpcBadStubData) << name << " length " << length;
        }
    }
}

TEST(PduBind, AcceptedContextIsSuccess)
{
    EXPECT_EQ(pdu::parseBindReply(loadHex("pdu-bindack-winreg.hex")), 0u);
}

// Samba refuses a wrong interface with BIND_ACK result 2, not BIND_NAK.
TEST(PduBind, RejectedContextInBindAckIsUnknownInterface)
{
    EXPECT_EQ(pdu::parseBindReply(loadHex("pdu-bindack-rejected.hex")), win32::RpcUnknownIf);
}

TEST(PduBind, BindNakIsUnknownInterface)
{
    // A hand-made BIND_NAK with type 0x0d and fragment length 0x12, which matches the 18 bytes
    // given.
    const auto nak = fromHex("05 00 0d 03 10 00 00 00 12 00 00 00 01 00 00 00 04 00");
    EXPECT_EQ(pdu::parseBindReply(nak), win32::RpcUnknownIf);
}

TEST(PduBind, TruncatedBindAckIsBadStubData)
{
    const auto full = loadHex("pdu-bindack-winreg.hex");
    // As with the replies, every prefix of a good BIND_ACK is refused.
    for (std::size_t length = 0; length < full.size(); ++length) {
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + static_cast<long>(length));
        EXPECT_EQ(pdu::parseBindReply(prefix), win32::RpcBadStubData) << "length " << length;
    }
}

TEST(PduBind, SecondaryAddressLongerThanPduIsBadStubData)
{
    auto pdu = loadHex("pdu-bindack-winreg.hex");
    // Bytes 24 and 25 are the secondary address length. 0xffff claims 65535 bytes, far past the
    // end of the PDU.
    pdu[24] = 0xff;
    pdu[25] = 0xff;
    EXPECT_EQ(pdu::parseBindReply(pdu), win32::RpcBadStubData);
}

} // namespace
} // namespace tollmere::rpc::test
