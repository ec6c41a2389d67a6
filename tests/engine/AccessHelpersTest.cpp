#include "engine/AccessHelpers.h"

#include <gtest/gtest.h>

#include "engine/RemoteRebootUnit.h"
#include "engine/Trim.h"

using namespace tollmere::engine;

TEST(Trim, RemovesControlCharactersAndBlanksAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\nHOST1 \x01"), "HOST1");
  EXPECT_EQ(Trim("  "), "");
  EXPECT_EQ(Trim("a b"), "a b");
}

struct DirectoryCase {
  const char* target;
  const char* directory;
};

class ShellDirectory : public testing::TestWithParam<DirectoryCase> {};

TEST_P(ShellDirectory, IsTheTargetUpToItsLastSeparator) {
  EXPECT_EQ(ShellDirectoryOf(GetParam().target), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(Targets, ShellDirectory,
                         testing::Values(DirectoryCase{"https://example.com/x?y=1", "https:"},
                                         DirectoryCase{"C:\\dir\\file.txt", "C:\\dir"},
                                         DirectoryCase{"C:\\file.txt", "C:\\"},
                                         DirectoryCase{"\\file.txt", "\\"},
                                         DirectoryCase{"\\\\server\\share", "\\\\server"},
                                         DirectoryCase{"\\\\file", "\\\\"},
                                         DirectoryCase{"file.txt", ""},
                                         DirectoryCase{"", ""}));

TEST(LastErrorText, IsTheSystemTextWithoutItsLineBreak) {
  SetLastError(5);
  const auto text = LastErrorText();
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
#ifndef _WIN32
  EXPECT_EQ(text, "Access is denied.");
#endif
}

TEST(LastErrorText, IsEmptyForACodeWithoutText) {
  SetLastError(0x2A2A2A);
  EXPECT_EQ(LastErrorText(), "");
}

struct ShutdownCodeCase {
  DWORD lastError;
  int expected;
};

class ShutdownErrorCodeMapping : public testing::TestWithParam<ShutdownCodeCase> {};

TEST_P(ShutdownErrorCodeMapping, MapsAccountAndNetworkProblems) {
  SetLastError(GetParam().lastError);
  EXPECT_EQ(ShutdownErrorCode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, ShutdownErrorCodeMapping,
                         testing::Values(ShutdownCodeCase{5, -1}, ShutdownCodeCase{1265, -1},
                                         ShutdownCodeCase{1327, -1}, ShutdownCodeCase{1300, -1},
                                         ShutdownCodeCase{1326, -1}, ShutdownCodeCase{1399, -1},
                                         ShutdownCodeCase{1400, 1400}, ShutdownCodeCase{1299, 1299},
                                         ShutdownCodeCase{49, 49}, ShutdownCodeCase{50, -2},
                                         ShutdownCodeCase{53, -2}, ShutdownCodeCase{59, -2},
                                         ShutdownCodeCase{60, 60}, ShutdownCodeCase{0, 0},
                                         ShutdownCodeCase{1115, 1115}));
