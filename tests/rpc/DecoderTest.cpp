// Reply stubs: the captured ones decode to what the server meant; malformed,
// truncated and lying ones are RPC_X_BAD_STUB_DATA, never a crash.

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

using Stub = std::vector<uint8_t>;

// Each decoder reduced to "decode result, returnValue" for the tables below.
using Decoder = std::function<uint32_t(const Stub&, uint32_t& returnValue)>;

// Fits every response whose winreg::decode takes only the stub to the Decoder shape. The server's
// returnValue is copied out whatever decode returned, and expectOutcome decides whether to look at
// it.
template <typename Response>
Decoder decoderFor()
{
    return [](const Stub& stub, uint32_t& returnValue) {
        Response response;
        const uint32_t result = winreg::decode(stub, response);
        returnValue = response.returnValue;
        return result;
    };
}

// BaseRegQueryValue's decode also needs the buffer size the request offered, captured by value for
// each case. QueryValueMoreThanOffered decodes the same dword capture that passes with 4 but
// offers 2, and must be refused.
Decoder queryValueDecoder(uint32_t offered)
{
    return [offered](const Stub& stub, uint32_t& returnValue) {
        winreg::BaseRegQueryValueResponse response;
        const uint32_t result = winreg::decode(stub, offered, response);
        returnValue = response.returnValue;
        return result;
    };
}

// InitEx is decoded by initshutdown::decode, which decoderFor cannot reach because it calls
// winreg::decode.
Decoder initExDecoder()
{
    return [](const Stub& stub, uint32_t& returnValue) {
        initshutdown::InitExResponse response;
        const uint32_t result = initshutdown::decode(stub, response);
        returnValue = response.returnValue;
        return result;
    };
}

// expectedResult is what decode itself returns. expectedReturnValue is the server's own status
// carried in the stub, and it is compared only when decode returns 0.
struct ReplyCase {
    const char* name;
    Stub stub;
    Decoder decoder;
    uint32_t expectedResult;
    uint32_t expectedReturnValue;
};

// These twenty handle bytes are the prefix of the hand-built CreateKey replies, and they equal the
// handle in the existing-key capture, as CreateKeyReportsHandleAndDisposition checks.
const Stub handle = fromHex("01 00 00 00 bc 51 ad ed 56 9e d6 4a b7 33 a2 f1 9f 10 5a bd");
// The NullHandle cases pair this handle with a success status and expect the reply to be refused.
const Stub zeroHandle(20, 0);

// Joins the parts in order; an empty list gives an empty stub.
Stub concat(std::initializer_list<Stub> parts)
{
    Stub out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Every entry must decode to 0, including those whose server returnValue is non-zero, because a
// refused request still comes back as a well-formed reply. EveryTruncationIsBadStubData reuses
// this list, so each stub must also fail at every shorter length.
std::vector<ReplyCase> wellFormedReplies()
{
    return {
        // Captured replies.
        {"OpenLocalMachine",
         loadHex("reply-OpenLocalMachine.hex"),
         decoderFor<winreg::OpenLocalMachineResponse>(),
         0,
         0},
        {"CreateKeyExisting",
         loadHex("reply-BaseRegCreateKey-existing.hex"),
         decoderFor<winreg::BaseRegCreateKeyResponse>(),
         0,
         0},
        {"CreateKeyDenied",
         loadHex("reply-BaseRegCreateKey-denied.hex"),
         decoderFor<winreg::BaseRegCreateKeyResponse>(),
         0,
         5},
        {"OpenKeyMissing",
         loadHex("reply-BaseRegOpenKey-missing.hex"),
         decoderFor<winreg::BaseRegOpenKeyResponse>(),
         0,
         2},
        {"CloseKey", loadHex("reply-BaseRegCloseKey.hex"), decoderFor<winreg::BaseRegCloseKeyResponse>(), 0, 0},
        {"SetValueOk", loadHex("reply-BaseRegSetValue-ok.hex"), decoderFor<winreg::BaseRegSetValueResponse>(), 0, 0},
        {"SetValueDenied",
         loadHex("reply-BaseRegSetValue-denied.hex"),
         decoderFor<winreg::BaseRegSetValueResponse>(),
         0,
         5},
        {"QueryValueDword", loadHex("reply-BaseRegQueryValue-dword.hex"), queryValueDecoder(4), 0, 0},
        {"QueryValueMissing", loadHex("reply-BaseRegQueryValue-missing.hex"), queryValueDecoder(4), 0, 2},
        {"ShutdownRefused", fromHex("05 00 00 00"), decoderFor<winreg::BaseInitiateSystemShutdownExResponse>(), 0, 5},
        {"InitExOk", fromHex("00 00 00 00"), initExDecoder(), 0, 0},
        // A disposition pointer may be NULL.
        {"CreateKeyNullDisposition",
         concat({handle, fromHex("00 00 00 00 00 00 00 00")}),
         decoderFor<winreg::BaseRegCreateKeyResponse>(),
         0,
         0},
    };
}

// Every entry expects RpcBadStubData. The trailing 0 return value is compared only if decode
// wrongly returns 0, which already fails the case.
std::vector<ReplyCase> malformedReplies()
{
    const uint32_t bad = win32::RpcBadStubData;
    return {
        {"Empty", {}, decoderFor<winreg::BaseRegSetValueResponse>(), bad, 0},
        {"ThreeBytes", fromHex("00 00 00"), decoderFor<winreg::BaseRegSetValueResponse>(), bad, 0},
        {"TrailingByte", fromHex("00 00 00 00 00"), decoderFor<winreg::BaseRegSetValueResponse>(), bad, 0},
        {"SuccessWithNullHandle",
         concat({zeroHandle, fromHex("00 00 00 00")}),
         decoderFor<winreg::OpenLocalMachineResponse>(),
         bad,
         0},
        {"CreateKeySuccessWithNullHandle",
         concat({zeroHandle, fromHex("08 00 02 00 01 00 00 00 00 00 00 00")}),
         decoderFor<winreg::BaseRegCreateKeyResponse>(),
         bad,
         0},
        {"OpenKeySuccessWithNullHandle",
         concat({zeroHandle, fromHex("00 00 00 00")}),
         decoderFor<winreg::BaseRegOpenKeyResponse>(),
         bad,
         0},
        {"DispositionReferentWithoutValue",
         concat({handle, fromHex("08 00 02 00 00 00 00 00")}),
         decoderFor<winreg::BaseRegCreateKeyResponse>(),
         bad,
         0},
        {"QueryValueActualBeyondMax",
         fromHex("14 00 02 00 04 00 00 00 18 00 02 00 02 00 00 00 00 00 00 00 04 00 00 00 03 00 00 00"
                 "1c 00 02 00 04 00 00 00 20 00 02 00 04 00 00 00 00 00 00 00"),
         queryValueDecoder(4),
         bad,
         0},
        {"QueryValueMoreThanOffered", loadHex("reply-BaseRegQueryValue-dword.hex"), queryValueDecoder(2), bad, 0},
        {"QueryValueNonZeroOffset",
         fromHex("14 00 02 00 04 00 00 00 18 00 02 00 04 00 00 00 01 00 00 00 04 00 00 00 03 00 00 00"
                 "1c 00 02 00 04 00 00 00 20 00 02 00 04 00 00 00 00 00 00 00"),
         queryValueDecoder(4),
         bad,
         0},
        {"QueryValueHugeActualCount",
         fromHex("14 00 02 00 04 00 00 00 18 00 02 00 ff ff ff ff 00 00 00 00 ff ff ff ff 03 00 00 00"),
         queryValueDecoder(0xFFFFFFFF),
         bad,
         0},
        {"QueryValueSuccessSizeMismatch",
         fromHex("14 00 02 00 04 00 00 00 18 00 02 00 04 00 00 00 00 00 00 00 04 00 00 00 03 00 00 00"
                 "1c 00 02 00 08 00 00 00 20 00 02 00 04 00 00 00 00 00 00 00"),
         queryValueDecoder(8),
         bad,
         0},
        {"QueryValueSuccessWithoutType",
         fromHex("00 00 00 00 18 00 02 00 04 00 00 00 00 00 00 00 04 00 00 00 03 00 00 00"
                 "1c 00 02 00 04 00 00 00 20 00 02 00 04 00 00 00 00 00 00 00"),
         queryValueDecoder(4),
         bad,
         0},
    };
}

// returnValue starts at 0xFFFFFFFF and each decoder overwrites it from its response. It is
// compared only on success, so a refused stub needs no meaningful expected value.
void expectOutcome(const ReplyCase& c)
{
    uint32_t returnValue = 0xFFFFFFFF;
    const uint32_t result = c.decoder(c.stub, returnValue);
    EXPECT_EQ(result, c.expectedResult);
    if (result == 0) {
        EXPECT_EQ(returnValue, c.expectedReturnValue);
    }
}

class DecodeWellFormedReply : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(DecodeWellFormedReply, GivesServersReturnValue)
{
    expectOutcome(GetParam());
}

// Every proper prefix of a well-formed reply is a truncated one.
TEST_P(DecodeWellFormedReply, EveryTruncationIsBadStubData)
{
    // Lengths run from 0 up to size - 1, so the empty stub and every proper prefix are tried.
    // InitExOk's four bytes give lengths 0, 1, 2 and 3, and each must be RpcBadStubData.
    const auto& full = GetParam().stub;
    for (std::size_t length = 0; length < full.size(); ++length) {
        // The cast turns the unsigned length into the signed offset that iterator arithmetic
        // takes.
        const Stub prefix(full.begin(), full.begin() + static_cast<long>(length));
        uint32_t returnValue = 0;
        EXPECT_EQ(GetParam().decoder(prefix, returnValue), win32::RpcBadStubData) << "length " << length;
    }
}

// Both suites share the prefix Replies and are told apart by their fixtures. Case names become
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Replies,
                         DecodeWellFormedReply,
                         testing::ValuesIn(wellFormedReplies()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

class DecodeMalformedReply : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(DecodeMalformedReply, IsBadStubData)
{
    expectOutcome(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Replies,
                         DecodeMalformedReply,
                         testing::ValuesIn(malformedReplies()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A passing status could hide a misread field, so the decoded handle and disposition are compared
// as well.
TEST(DecodeReplyFields, CreateKeyReportsHandleAndDisposition)
{
    winreg::BaseRegCreateKeyResponse response;
    ASSERT_EQ(winreg::decode(loadHex("reply-BaseRegCreateKey-existing.hex"), response), 0u);
    EXPECT_EQ(Stub(response.phkResult.bytes.begin(), response.phkResult.bytes.end()), handle);
    ASSERT_TRUE(response.lpdwDisposition.has_value());
    EXPECT_EQ(*response.lpdwDisposition, winreg::RegOpenedExistingKey);
}

TEST(DecodeReplyFields, QueryValueReturnsTypeAndData)
{
    winreg::BaseRegQueryValueResponse response;
    // Offering 4 matches the four data bytes of the dword capture.
    ASSERT_EQ(winreg::decode(loadHex("reply-BaseRegQueryValue-dword.hex"), 4, response), 0u);
    EXPECT_EQ(response.lpType, winreg::RegDword);
    EXPECT_EQ(response.lpData, Stub({3, 0, 0, 0}));
}

// ERROR_MORE_DATA: no data, the needed size in lpcbData.
TEST(DecodeReplyFields, QueryValueMoreDataCarriesNeededSize)
{
    // With 4 offered, the server asks for 16. decode still succeeds because a MoreData reply is
    // well-formed, and lpData stays empty while lpcbData holds the needed size.
    const auto stub = fromHex("14 00 02 00 03 00 00 00 18 00 02 00 10 00 00 00 00 00 00 00 00 00 00 00"
                              "1c 00 02 00 10 00 00 00 20 00 02 00 00 00 00 00 ea 00 00 00");
    winreg::BaseRegQueryValueResponse response;
    ASSERT_EQ(winreg::decode(stub, 4, response), 0u);
    EXPECT_EQ(response.returnValue, win32::MoreData);
    EXPECT_EQ(response.lpcbData, 16u);
    EXPECT_TRUE(response.lpData.empty());
}

} // namespace
} // namespace tollmere::rpc::test
