// Our Linux enumeration calls where they need no network: their buffers, their
// arguments and handles.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/Win32.h"
#include "platform/linux/BrowseHelper.h"
#include "platform/linux/BrowseHelperPath.h"
#include "platform/linux/EnumPacking.h"
#include "platform/linux/NetworkPresence.h"

using namespace tollmere::platform;

namespace {

// Builds count domain records whose names are nameLength characters long, the last being 'A' + i
// mod 26 so neighbours differ. Odd indices carry a comment and even ones an empty comment, so
// packed record sizes alternate by the 8 bytes the comment and its terminator take.
std::vector<NetworkResource> domains(std::size_t count, std::size_t nameLength = 6)
{
    std::vector<NetworkResource> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(nameLength, 'W');
        name.back() = static_cast<char>('A' + i % 26);
        out.push_back({RESOURCEDISPLAYTYPE_DOMAIN,
                       RESOURCEUSAGE_CONTAINER,
                       name,
                       i % 2 ? "comment" : "",
                       "Microsoft Windows Network"});
    }
    return out;
}

// Copies the record out with memcpy because the buffer may sit at an odd address (see the one-byte
// offset below), where reading through a NETRESOURCEA pointer directly would be misaligned.
NETRESOURCEA recordAt(const BYTE* buffer, std::size_t index)
{
    NETRESOURCEA record;
    std::memcpy(&record, buffer + index * sizeof record, sizeof record);
    return record;
}

// True when pointer lies in [buffer, buffer + size); used to show that every string a record
// points at was packed into the caller's buffer.
bool inside(const void* pointer, const BYTE* buffer, std::size_t size)
{
    const auto* p = static_cast<const BYTE*>(pointer);
    return p >= buffer && p < buffer + size;
}

struct PackCase {
    const char* what;
    std::size_t resources;
    std::size_t nameLength;
    // Number of records asked for; packResources overwrites it with the number written.
    DWORD count;
    // Buffer size in bytes; with ERROR_MORE_DATA, packResources replaces it with the size it
    // needs.
    DWORD size;
    DWORD result;
    DWORD packed; // or, with ERROR_MORE_DATA, the size asked for
};

class ResourceBuffer : public testing::TestWithParam<PackCase>
{
};

} // namespace

TEST_P(ResourceBuffer, HoldsRecordsAndTheirStrings)
{
    const auto& param = GetParam();
    const auto resources = domains(param.resources, param.nameLength);
    // One byte off alignment: the records must not depend on the caller's.
    std::vector<BYTE> storage(param.size + 1, 0xCC);
    BYTE* buffer = storage.data() + 1;
    // Index of the first resource not yet packed; each successful call advances it by the records
    // written.
    std::size_t next = 0;
    DWORD count = param.count;
    DWORD size = param.size;
    ASSERT_EQ(packResources(resources, next, count, buffer, size), param.result);
    EXPECT_EQ(storage[0], 0xCC) << "nothing written before the buffer";
    // When not even the first record fits, only the needed size comes back and next stays at 0, so
    // a retry with a bigger buffer starts from the same resource.
    if (param.result == ERROR_MORE_DATA) {
        EXPECT_EQ(size, param.packed);
        EXPECT_EQ(next, 0u);
        return;
    }
    ASSERT_EQ(count, param.packed);
    EXPECT_EQ(next, param.packed);
    for (DWORD i = 0; i < count; ++i) {
        const NETRESOURCEA record = recordAt(buffer, i);
        EXPECT_EQ(record.dwDisplayType, RESOURCEDISPLAYTYPE_DOMAIN);
        EXPECT_EQ(record.dwUsage, RESOURCEUSAGE_CONTAINER);
        EXPECT_EQ(record.lpLocalName, nullptr);
        // Each string pointer must point into the caller's buffer, within the size that was handed
        // in.
        ASSERT_TRUE(inside(record.lpRemoteName, buffer, param.size));
        EXPECT_EQ(std::string(record.lpRemoteName), resources[i].remoteName);
        ASSERT_TRUE(inside(record.lpProvider, buffer, param.size));
        EXPECT_STREQ(record.lpProvider, "Microsoft Windows Network");
        // Here an empty comment comes back as a null pointer rather than an empty string, while
        // the name and provider are filled in for every record.
        if (resources[i].comment.empty()) {
            EXPECT_EQ(record.lpComment, nullptr);
        } else {
            ASSERT_TRUE(inside(record.lpComment, buffer, param.size));
            EXPECT_EQ(std::string(record.lpComment), resources[i].comment);
        }
    }
}

constexpr DWORD kRecord = sizeof(NETRESOURCEA);
static_assert(kRecord == 48, "the 2,048-byte case below counts 64-bit records");
// sizeof a string literal counts its terminator, so this is the packed length of the provider
// string.
constexpr DWORD kProvider = sizeof("Microsoft Windows Network");

// A record takes 48 bytes, plus the name length + 1, plus kProvider, plus 8 when it has a comment;
// that is 81 bytes for a six-character name with no comment, which SizeQuery gets back from a size
// of 0. In AllThatFit a 25th record would need 2,121 of the 2,048 bytes. A 200-character name
// needs 48 + 201 + kProvider, more than the 100 bytes offered. A count of 0xFFFFFFFF asks for as
// many as fit, and all 70 fit in 65,536 bytes. No resources left gives ERROR_NO_MORE_ITEMS, and a
// count of 0 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ResourceBuffer,
    testing::Values(PackCase {"AllFit", 3, 6, 64, 2048, NO_ERROR, 3},
                    PackCase {"CountLimits", 10, 6, 4, 2048, NO_ERROR, 4},
                    // 81 and 89 bytes by turns (every other one has a comment): 24 fill 2,040 bytes.
                    PackCase {"AllThatFitIn2048Bytes", 64, 6, 64, 2048, NO_ERROR, 24},
                    PackCase {"AsManyAsRequested", 70, 6, 0xFFFFFFFF, 65536, NO_ERROR, 70},
                    PackCase {"NotEvenOneFits", 1, 200, 64, 100, ERROR_MORE_DATA, kRecord + 201 + kProvider},
                    PackCase {"SizeQuery", 1, 6, 64, 0, ERROR_MORE_DATA, kRecord + 7 + kProvider},
                    PackCase {"NothingLeft", 0, 6, 64, 2048, ERROR_NO_MORE_ITEMS, 0},
                    PackCase {"CountZeroRefused", 3, 6, 0, 2048, ERROR_INVALID_PARAMETER, 0}),
    [](const testing::TestParamInfo<PackCase>& testInfo) { return std::string(testInfo.param.what); });

// 60 domains in 2,048-byte batches: indices 0 to 23 fill the first, 24 to 47 the second and 48 to
// 59 the third. The fourth call finds next at 60 and returns ERROR_NO_MORE_ITEMS. next carries the
// position from one call to the next.
TEST(ResourceBuffer, EnumerationGoesOnWhereTheLastBatchEnded)
{
    const auto resources = domains(60);
    std::size_t next = 0;
    std::vector<std::string> seen;
    // Aligned the way a real caller's buffer would be, unlike the offset buffer above.
    alignas(NETRESOURCEA) std::array<BYTE, 2048> buffer {};
    for (;;) {
        // count and size are in-out parameters, so both are reset before every call.
        DWORD count = 64;
        DWORD size = buffer.size();
        const DWORD result = packResources(resources, next, count, buffer.data(), size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(result, static_cast<DWORD>(NO_ERROR));
        for (DWORD i = 0; i < count; ++i)
            seen.emplace_back(recordAt(buffer.data(), i).lpRemoteName);
    }
    ASSERT_EQ(seen.size(), resources.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], resources[i].remoteName);
}

namespace {

struct ServersPackCase {
    const char* what;
    DWORD level;
    // Preferred maximum in bytes; MAX_PREFERRED_LENGTH lets every entry in.
    DWORD prefmaxlen;
    NET_API_STATUS result;
    // Entries expected in the buffer; total is checked separately against the size of kServers.
    DWORD read;
};

class ServerBuffer : public testing::TestWithParam<ServersPackCase>
{
};

// Three entries of type 3, with a comment only on the first.
const std::vector<ServerEntry> kServers = {{u"HOST1", u"lab HOST1", 3}, {u"HOST2", u"", 3}, {u"HOST4", u"", 3}};

} // namespace

TEST_P(ServerBuffer, HoldsTheEntriesThatFit)
{
    LPBYTE buffer = nullptr;
    // Starts at 99 so the test sees packServers overwrite it, including with 0.
    DWORD read = 99;
    DWORD total = 0;
    ASSERT_EQ(packServers(kServers, GetParam().level, GetParam().prefmaxlen, &buffer, read, total), GetParam().result);
    EXPECT_EQ(read, GetParam().read);
    // total is not checked for an unknown level; for every other result it must count all entries,
    // even when fewer fit.
    if (GetParam().result != ERROR_INVALID_LEVEL) {
        EXPECT_EQ(total, kServers.size());
    }
    // When nothing is packed, no buffer is handed back, so there is nothing to free.
    if (read == 0) {
        EXPECT_EQ(buffer, nullptr);
        return;
    }
    ASSERT_NE(buffer, nullptr);
    for (DWORD i = 0; i < read; ++i) {
        if (GetParam().level == 100) {
            // Records form an array at the start of the buffer, in the order of kServers.
            const auto& record = reinterpret_cast<const SERVER_INFO_100*>(buffer)[i];
            EXPECT_EQ(record.sv100_platform_id, PLATFORM_ID_NT);
            EXPECT_EQ(std::u16string(record.sv100_name), kServers[i].name);
        } else {
            const auto& record = reinterpret_cast<const SERVER_INFO_101*>(buffer)[i];
            EXPECT_EQ(std::u16string(record.sv101_name), kServers[i].name);
            EXPECT_EQ(std::u16string(record.sv101_comment), kServers[i].comment);
            EXPECT_EQ(record.sv101_type, 3u);
        }
    }
    // The buffer from packServers is released through NetApiBufferFree, which must report success.
    EXPECT_EQ(NetApiBufferFree(buffer), NERR_Success);
}

// PreferredMaximumHoldsOne allows exactly one SERVER_INFO_101 plus the UTF-16 strings of HOST1 and
// its comment with terminators (12 and 20 bytes). HOST2 would need another record and name, so one
// entry is read and ERROR_MORE_DATA returned. A limit of 8 bytes holds no record, so nothing is
// read and no buffer comes back. Levels other than 100 and 101 give ERROR_INVALID_LEVEL.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ServerBuffer,
    testing::Values(ServersPackCase {"Level101", 101, MAX_PREFERRED_LENGTH, NERR_Success, 3},
                    ServersPackCase {"Level100", 100, MAX_PREFERRED_LENGTH, NERR_Success, 3},
                    ServersPackCase {"PreferredMaximumHoldsOne",
                                     101,
                                     sizeof(SERVER_INFO_101) + sizeof(u"HOST1") + sizeof(u"lab HOST1"),
                                     ERROR_MORE_DATA,
                                     1},
                    ServersPackCase {"PreferredMaximumHoldsNone", 101, 8, ERROR_MORE_DATA, 0},
                    ServersPackCase {"OtherLevel", 102, MAX_PREFERRED_LENGTH, ERROR_INVALID_LEVEL, 0}),
    [](const testing::TestParamInfo<ServersPackCase>& testInfo) { return std::string(testInfo.param.what); });

namespace {

// Builds a global-scope container record; the struct's string fields are non-const char pointers,
// hence the const_casts on the literals.
NETRESOURCEA container(DWORD displayType, const char* remote, const char* provider = "Microsoft Windows Network")
{
    // Value-initialised, so the local name and the comment stay null.
    NETRESOURCEA resource {};
    resource.dwScope = RESOURCE_GLOBALNET;
    resource.dwDisplayType = displayType;
    resource.dwUsage = RESOURCEUSAGE_CONTAINER;
    resource.lpRemoteName = const_cast<LPSTR>(remote);
    resource.lpProvider = const_cast<LPSTR>(provider);
    return resource;
}

struct OpenCase {
    const char* what;
    DWORD scope;
    DWORD type;
    DWORD usage;
    // nullopt passes a null resource, the same argument TheNetworkLevelHoldsTheOneProvider uses to
    // open the top level.
    std::optional<NETRESOURCEA> resource;
    DWORD result;
};

class OpenRefused : public testing::TestWithParam<OpenCase>
{
};

} // namespace

// Refused before any listing, so without the network.
TEST_P(OpenRefused, WithTheCodeWindowsGives)
{
    // A non-null starting value shows that a refusal writes nullptr into the handle rather than
    // leaving it as it was.
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x77));
    auto resource = GetParam().resource;
    // Cleared so the GetLastError check proves that WNetOpenEnumA set the error code itself.
    SetLastError(0);
    EXPECT_EQ(
        WNetOpenEnumA(GetParam().scope, GetParam().type, GetParam().usage, resource ? &*resource : nullptr, &handle),
        GetParam().result);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(GetLastError(), GetParam().result);
}

// The connected scope, a type of 7 and a usage bit of 0x100 are refused on the arguments alone. A
// share marked connectable is not a container, and a container from another provider is a bad
// provider. The shares of a computer are not listed here, and a domain record with neither name
// nor provider is not a container.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    OpenRefused,
    testing::Values(
        OpenCase {"ConnectedScope", RESOURCE_CONNECTED, RESOURCETYPE_ANY, 0, std::nullopt, ERROR_NOT_SUPPORTED},
        OpenCase {"UnknownType", RESOURCE_GLOBALNET, 7, 0, std::nullopt, ERROR_INVALID_PARAMETER},
        OpenCase {"UnknownUsage", RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0x100, std::nullopt, ERROR_INVALID_PARAMETER},
        OpenCase {"NotAContainer",
                  RESOURCE_GLOBALNET,
                  RESOURCETYPE_ANY,
                  0,
                  [] {
                      auto r = container(RESOURCEDISPLAYTYPE_SHARE, "\\\\HOST1\\pub");
                      r.dwUsage = RESOURCEUSAGE_CONNECTABLE;
                      return r;
                  }(),
                  ERROR_NOT_CONTAINER},
        OpenCase {"OtherProvider",
                  RESOURCE_GLOBALNET,
                  RESOURCETYPE_ANY,
                  0,
                  container(RESOURCEDISPLAYTYPE_DOMAIN, "LABNET", "Web Client Network"),
                  ERROR_BAD_PROVIDER},
        OpenCase {"SharesOfAComputer",
                  RESOURCE_GLOBALNET,
                  RESOURCETYPE_ANY,
                  0,
                  container(RESOURCEDISPLAYTYPE_SERVER, "\\\\HOST1"),
                  ERROR_NOT_SUPPORTED},
        OpenCase {"DomainWithoutName",
                  RESOURCE_GLOBALNET,
                  RESOURCETYPE_ANY,
                  0,
                  container(RESOURCEDISPLAYTYPE_DOMAIN, nullptr, nullptr),
                  ERROR_NOT_CONTAINER}),
    [](const testing::TestParamInfo<OpenCase>& testInfo) { return std::string(testInfo.param.what); });

TEST(EnumerationHandles, UnknownOnesAreRefused)
{
    // A value WNetOpenEnumA never handed out; enumerating it, closing it, or closing nullptr are
    // all refused with ERROR_INVALID_HANDLE.
    const auto unknown = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x12345));
    DWORD count = 64;
    DWORD size = 2048;
    std::array<BYTE, 2048> buffer {};
    EXPECT_EQ(WNetEnumResourceA(unknown, &count, buffer.data(), &size), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WNetCloseEnum(unknown), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WNetCloseEnum(nullptr), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(EnumerationHandles, TheNetworkLevelHoldsTheOneProvider)
{
    // Opening the top level needs a real network interface, so the test is skipped without one.
    if (!networkPresent())
        GTEST_SKIP() << "no network interface here";
    HANDLE handle = nullptr;
    ASSERT_EQ(WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &handle), static_cast<DWORD>(NO_ERROR));
    alignas(NETRESOURCEA) std::array<BYTE, 2048> buffer {};
    DWORD count = 64;
    DWORD size = buffer.size();
    // The top level holds one record, the provider itself, marked as a network container.
    ASSERT_EQ(WNetEnumResourceA(handle, &count, buffer.data(), &size), static_cast<DWORD>(NO_ERROR));
    ASSERT_EQ(count, 1u);
    const NETRESOURCEA provider = recordAt(buffer.data(), 0);
    EXPECT_STREQ(provider.lpRemoteName, "Microsoft Windows Network");
    EXPECT_STREQ(provider.lpProvider, "Microsoft Windows Network");
    EXPECT_EQ(provider.dwDisplayType, RESOURCEDISPLAYTYPE_NETWORK);
    EXPECT_TRUE(provider.dwUsage & RESOURCEUSAGE_CONTAINER);
    // The first call overwrote count and size, so both are reset.
    count = 64;
    size = buffer.size();
    // The second batch is empty because the one provider has already been returned.
    EXPECT_EQ(WNetEnumResourceA(handle, &count, buffer.data(), &size), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(WNetCloseEnum(handle), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(WNetCloseEnum(handle), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << "closed once only";
}

struct ServerEnumCase {
    const char* what;
    // Server to ask; a non-null name is refused with ERROR_NOT_SUPPORTED.
    const char16_t* server;
    DWORD level;
    // When true, a null pointer is passed in place of the buffer pointer's address.
    bool nullBuffer;
    // Starting value of the resume handle; 7 is refused.
    DWORD resume;
    NET_API_STATUS result;
};

class ServerEnumRefused : public testing::TestWithParam<ServerEnumCase>
{
};

TEST_P(ServerEnumRefused, BeforeAsking)
{
    // A non-null starting value shows that a refusal sets the buffer pointer to nullptr.
    LPBYTE buffer = reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(0x77));
    DWORD read = 5;
    DWORD total = 5;
    DWORD resume = GetParam().resume;
    EXPECT_EQ(NetServerEnum(GetParam().server,
                            GetParam().level,
                            GetParam().nullBuffer ? nullptr : &buffer,
                            MAX_PREFERRED_LENGTH,
                            &read,
                            &total,
                            SV_TYPE_WORKSTATION,
                            u"LABNET",
                            &resume),
              GetParam().result);
    // With a null buffer argument there is no pointer to inspect.
    if (!GetParam().nullBuffer) {
        EXPECT_EQ(buffer, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         ServerEnumRefused,
                         testing::Values(ServerEnumCase {"OtherLevel", nullptr, 102, false, 0, ERROR_INVALID_LEVEL},
                                         ServerEnumCase {"RemoteServer", u"HOST1", 101, false, 0, ERROR_NOT_SUPPORTED},
                                         ServerEnumCase {"NoBuffer", nullptr, 101, true, 0, ERROR_INVALID_PARAMETER},
                                         ServerEnumCase {"Resuming", nullptr, 101, false, 7, ERROR_INVALID_PARAMETER}),
                         [](const testing::TestParamInfo<ServerEnumCase>& testInfo) {
                             return std::string(testInfo.param.what);
                         });

TEST(BrowseHelper, IsFoundWhereTheBuildPutIt)
{
    // browseHelperPath gives the helper program's location as the build placed it; the test checks
    // that the path is set and contains tollmere-browse.
    const std::string path = browseHelperPath();
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("tollmere-browse"), std::string::npos);
}
