/*
 * Checks that HkeyTraits::isPredefined recognises every predefined root key in the form
 * <windows.h> gives it. A second test checks that a key opened through UniqueHkey::receive is not
 * treated as predefined and that reset closes it.
 */
#include <gtest/gtest.h>

#include "platform/Handles.h"

using tollmere::platform::HkeyTraits;
using tollmere::platform::UniqueHkey;

// name becomes the suffix of each generated test's name.
struct KeyCase {
    const char* name;
    HKEY key;
};

class PredefinedKeys : public testing::TestWithParam<KeyCase>
{
};

// <windows.h> sign-extends the predefined keys on 64-bit Windows (0xFFFFFFFF80000002):
// a check written against the 32-bit values would close HKEY_LOCAL_MACHINE.
TEST_P(PredefinedKeys, AreRecognisedInTheirWindowsForm)
{
    EXPECT_TRUE(HkeyTraits::isPredefined(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Windows,
                         PredefinedKeys,
                         testing::Values(KeyCase {"ClassesRoot", HKEY_CLASSES_ROOT},
                                         KeyCase {"CurrentUser", HKEY_CURRENT_USER},
                                         KeyCase {"LocalMachine", HKEY_LOCAL_MACHINE},
                                         KeyCase {"Users", HKEY_USERS},
                                         KeyCase {"PerformanceData", HKEY_PERFORMANCE_DATA},
                                         KeyCase {"CurrentConfig", HKEY_CURRENT_CONFIG},
                                         KeyCase {"DynData", HKEY_DYN_DATA}),
                         [](const testing::TestParamInfo<KeyCase>& testInfo) {
                             // Produces names such as
                             // Windows/PredefinedKeys.AreRecognisedInTheirWindowsForm/LocalMachine.
                             return std::string(testInfo.param.name);
                         });

TEST(OpenedKey, IsOwnedAndClosedByUniqueHkey)
{
    UniqueHkey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, key.receive()), ERROR_SUCCESS);
    const HKEY raw = key.get();
    // An opened key must not count as predefined, because the reset below is expected to close it.
    EXPECT_FALSE(HkeyTraits::isPredefined(raw));
    DWORD subKeys = 0;
    EXPECT_EQ(
        RegQueryInfoKeyA(
            raw, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        ERROR_SUCCESS);
    key.reset();
    // The same raw handle now fails with ERROR_INVALID_HANDLE, which shows that reset closed it.
    EXPECT_EQ(
        RegQueryInfoKeyA(
            raw, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        ERROR_INVALID_HANDLE)
        << "the key was not closed";
}
