/*
 * Checks the line protocol that carries browse answers and requests, and the builder of smb URLs
 * for workgroups. An answer is written as a header line with status and count, then one line per
 * entry. The first test reads it back the way a reader would: it splits on newlines and hands each
 * piece to parseHeader, then to parseEntry. So the escaping must keep newlines, NUL bytes and
 * other awkward bytes out of the raw text. Parameterised cases list lines that every parser must
 * refuse, and workgroup names that must be percent-encoded or rejected.
 */
#include "browse/protocol/BrowseWire.h"

#include <gtest/gtest.h>

#include "browse/smb/SmbUrl.h"

using namespace tollmere::browse;

TEST(BrowseWire, NamesSurviveTheTripWhateverTheirBytes)
{
    wire::Answer answer;
    answer.status = 6118;
    // The names hold a newline followed by text shaped like a header, a percent sign and quotes, a
    // carriage return, non-ASCII bytes and an embedded NUL. The length constructor keeps all 8
    // bytes of the NUL name, where a plain literal would stop at the NUL. An empty comment field
    // is covered too.
    answer.entries = {{wire::Kind::Workgroup, "LABNET", "HOST1"},
                      {wire::Kind::DnsDomain, "example.test", ""},
                      {wire::Kind::Computer, "A B\nSTATUS 0 9", "100% \"lab\""},
                      {wire::Kind::Computer, "R\xC3\xA9SEAU\r", std::string("nul\0byte", 8)}};
    const std::string text = wire::answerText(answer);
    // With 4 entries the text must hold exactly 5 newlines, one for the header and one per entry.
    // An unescaped newline inside any name would raise the count.
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    ASSERT_EQ(lines, 1 + answer.entries.size()) << "a name must never add or end a line";

    wire::Answer back;
    std::size_t start = 0;
    std::size_t end = text.find('\n');
    // Only the header's count decides how many entry lines are read after it, not the length of
    // the text.
    const auto header = wire::parseHeader(text.substr(start, end - start));
    ASSERT_TRUE(header);
    back.status = header->status;
    // Each entry line runs from just past the previous newline to the next one. substr with end -
    // start takes that line without its terminator.
    for (std::size_t i = 0; i < header->count; ++i) {
        start = end + 1;
        end = text.find('\n', start);
        const auto entry = wire::parseEntry(text.substr(start, end - start));
        ASSERT_TRUE(entry) << text.substr(start, end - start);
        back.entries.push_back(*entry);
    }
    // Comparing whole Answers checks status, kinds, names and comments byte for byte after the
    // round trip.
    EXPECT_EQ(back, answer);
}

TEST(BrowseWire, RequestsRoundTrip)
{
    // The last request hides a newline and a second verb inside the domain. requestLine must keep
    // it on one line, and it must parse back to the same domain, not to two requests.
    for (const wire::Request& request : {wire::Request {wire::Request::Verb::Domains, ""},
                                         wire::Request {wire::Request::Verb::Servers, ""},
                                         wire::Request {wire::Request::Verb::Servers, "LABNET"},
                                         wire::Request {wire::Request::Verb::Servers, "evil\nDOMAINS"}}) {
        std::string line = wire::requestLine(request);
        // requestLine ends with exactly one newline. It is dropped here because parseRequest takes
        // a line without its terminator.
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(wire::parseRequest(line), request) << line;
    }
}

struct RefusedLine {
    const char* what;
    const char* line;
};

class BrowseWireRefuses : public testing::TestWithParam<RefusedLine>
{
};

// None of these texts is a valid request, header or entry, so each of the three parsers must
// return nothing rather than a partial result.
TEST_P(BrowseWireRefuses, MalformedLines)
{
    const std::string line = GetParam().line;
    EXPECT_FALSE(wire::parseRequest(line));
    EXPECT_FALSE(wire::parseHeader(line));
    EXPECT_FALSE(wire::parseEntry(line));
}

// From the cases: a domain must not be empty, an escape needs a percent sign and two hex digits,
// and names hold no raw blank. The header count must be a non-negative decimal with nothing after
// it, and 100001 is refused. An entry needs a known kind letter and a comment field after the
// name.
INSTANTIATE_TEST_SUITE_P(Lines,
                         BrowseWireRefuses,
                         testing::Values(RefusedLine {"Empty", ""},
                                         RefusedLine {"UnknownVerb", "DELETE LABNET"},
                                         RefusedLine {"EmptyDomain", "SERVERS "},
                                         RefusedLine {"ShortEscape", "SERVERS LAB%4"},
                                         RefusedLine {"BadEscape", "SERVERS LAB%G0"},
                                         RefusedLine {"RawBlankInName", "SERVERS LAB NET"},
                                         RefusedLine {"CountTooLarge", "STATUS 0 100001"},
                                         RefusedLine {"NegativeCount", "STATUS 0 -1"},
                                         RefusedLine {"TrailingJunk", "STATUS 0 1x"},
                                         RefusedLine {"UnknownKind", "X NAME "},
                                         RefusedLine {"NoCommentField", "C NAME"}),
                         [](const testing::TestParamInfo<RefusedLine>& testInfo) {
                             return std::string(testInfo.param.what);
                         });

struct UrlCase {
    const char* what;
    std::string workgroup;
    const char* url; // nullptr: refused
};

class WorkgroupUrl : public testing::TestWithParam<UrlCase>
{
};

TEST_P(WorkgroupUrl, KeepsTheNameInsideTheServerField)
{
    // workgroupUrl returns either a whole URL or nothing. Characters that mean something in an smb
    // URL (blank, @, ;, &, = and %) are percent-encoded, so the name stays inside the server part.
    // Slash, colon, backslash, wildcard, question mark, control bytes and empty names are refused.
    const auto url = smb::workgroupUrl(GetParam().workgroup);
    if (GetParam().url == nullptr) {
        // gtest evaluates the streamed message only when the check fails, so *url is read only
        // when a URL came back.
        EXPECT_FALSE(url) << *url;
    } else {
        ASSERT_TRUE(url);
        EXPECT_EQ(*url, GetParam().url);
    }
}

// Fifteen bytes is accepted and sixteen refused, the length limit of NetBIOS names.
INSTANTIATE_TEST_SUITE_P(Names,
                         WorkgroupUrl,
                         testing::Values(UrlCase {"Plain", "LABNET", "smb://LABNET"},
                                         UrlCase {"Blank", "MY GROUP", "smb://MY%20GROUP"},
                                         UrlCase {"UserPart", "admin@HOST1", "smb://admin%40HOST1"},
                                         UrlCase {"DomainPart", "WG;admin", "smb://WG%3Badmin"},
                                         UrlCase {"OptionPart", "WG&x=1", "smb://WG%26x%3D1"},
                                         UrlCase {"Percent", "WG%41", "smb://WG%2541"},
                                         UrlCase {"FifteenBytes", "ABCDEFGHIJKLMNO", "smb://ABCDEFGHIJKLMNO"},
                                         UrlCase {"SixteenBytes", "ABCDEFGHIJKLMNOP", nullptr},
                                         UrlCase {"Empty", "", nullptr},
                                         UrlCase {"Slash", "WG/share", nullptr},
                                         UrlCase {"Colon", "HOST1:139", nullptr},
                                         UrlCase {"Wildcard", "*", nullptr},
                                         UrlCase {"Question", "WG?x", nullptr},
                                         UrlCase {"Control", "WG\x01", nullptr},
                                         UrlCase {"Backslash", "WG\\x", nullptr}),
                         [](const testing::TestParamInfo<UrlCase>& testInfo) {
                             return std::string(testInfo.param.what);
                         });
