#pragma once
// Posts the metadata Gets of a probe over HTTP, all at once, each bounded in time
// and size. libcurl does the HTTP.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tollmere::browse::wsd {

struct Post {
    std::string url;
    std::string body;
};

// The body of each 200 answer, in the order of `posts`; nothing for a post that
// failed, timed out, answered otherwise or sent more than `maxBytes`.
// curl_global_init must have run before.
std::vector<std::optional<std::string>>
postAll(const std::vector<Post>& posts, std::chrono::milliseconds timeout, std::size_t maxBytes);

} // namespace tollmere::browse::wsd
