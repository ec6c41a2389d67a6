/*
 * Checks the socket helpers. takeLine removes one newline-terminated line from a buffer and leaves
 * any unfinished tail in place. sendAll writes a whole message, and reports failure once the other
 * end is closed.
 */
#include "browse/protocol/WireSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>

using namespace tollmere::browse;

TEST(WireSocket, TakesWholeLinesAndKeepsAPartialOne)
{
    std::string received = "DOMAINS\n\nSERV";
    // The second call returns the blank line as an empty string. That differs from nullopt, which
    // means no complete line is waiting.
    EXPECT_EQ(wire::takeLine(received), "DOMAINS");
    EXPECT_EQ(wire::takeLine(received), "");
    EXPECT_EQ(wire::takeLine(received), std::nullopt);
    EXPECT_EQ(received, "SERV") << "the rest of a line waits for its next bytes";
}

TEST(WireSocket, SendsEverythingAndFailsOnceThePeerHasGone)
{
    std::array<int, 2> pair {};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair.data()), 0);
    ASSERT_TRUE(wire::sendAll(pair[0], "SERVERS\n"));
    std::array<char, 16> buffer {};
    ASSERT_EQ(read(pair[1], buffer.data(), buffer.size()), 8);
    EXPECT_EQ(std::string(buffer.data(), 8), "SERVERS\n");

    close(pair[1]);
    // A signal here would end the whole test program.
    EXPECT_FALSE(wire::sendAll(pair[0], "DOMAINS\n"));
    close(pair[0]);
}
