/*
 * Checks the NDR reader on short hand-made stubs: its alignment, and its refusal of counts and
 * context handles that run past the data. Also checks the UTF-8 and UTF-16 conversions in both
 * directions.
 */
#include "Hex.h"

#include "rpc/io/Utf16.h"
#include "rpc/ndr/NdrReader.h"

#include <gtest/gtest.h>

namespace tollmere::rpc::test {
namespace {

// Alignment is counted from the start of the stub, not from the last field.
TEST(NdrReader, AlignsFieldsFromStartOfStub)
{
    // The 7 takes offset 0 and three padding bytes follow. The u32 at offset 4 reads 2a 00 00 00
    // as 42, and finish then sees all 8 bytes used.
    const auto stub = fromHex("07 00 00 00 2a 00 00 00");
    ndr::NdrReader r(stub);
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.u32(), 42u);
    EXPECT_TRUE(r.finish());
}

TEST(NdrReader, RefusesCountBeyondRemainingBytes)
{
    // Max count 8, offset 0 and actual count 8 claim eight bytes, but only 01 02 03 04 remain. So
    // nothing is returned, even though 8 is under the limit of 100.
    const auto stub = fromHex("08 00 00 00 00 00 00 00 08 00 00 00 01 02 03 04");
    ndr::NdrReader r(stub);
    uint32_t maxCount = 0;
    EXPECT_TRUE(r.conformantVaryingBytes(maxCount, 100).empty());
    EXPECT_FALSE(r.finish());
}

TEST(NdrReader, ContextHandleNeedsAllTwentyBytes)
{
    // Nineteen bytes, one short of a context handle.
    const std::vector<uint8_t> stub(19, 1);
    ndr::NdrReader r(stub);
    EXPECT_TRUE(r.contextHandle().isNull());
    EXPECT_FALSE(r.ok());
}

struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

const Utf16Case utf16Cases[] = {
    {"Ascii", "SYSTEM\\Cdrom", u"SYSTEM\\Cdrom"},
    {"Latin1", "Caf\xC3\xA9", u"Caf\u00E9"},
    {"ThreeByte", "\xE2\x82\xAC", u"\u20AC"},
    {"SurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"Empty", "", u""},
};

class Utf16RoundTrip : public testing::TestWithParam<Utf16Case>
{
};

TEST_P(Utf16RoundTrip, BothWays)
{
    EXPECT_EQ(io::utf8ToUtf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(io::utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Text, Utf16RoundTrip, testing::ValuesIn(utf16Cases), [](const auto& testCase) {
    return std::string(testCase.param.name);
});

TEST(Utf16, LoneSurrogateIsNotText)
{
    // A lone high or low surrogate gives an empty optional rather than replacement text.
    EXPECT_FALSE(io::utf16ToUtf8(std::u16string(1, char16_t(0xD800))).has_value());
    EXPECT_FALSE(io::utf16ToUtf8(std::u16string(1, char16_t(0xDC00))).has_value());
}

} // namespace
} // namespace tollmere::rpc::test
