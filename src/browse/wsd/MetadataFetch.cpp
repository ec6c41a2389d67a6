/*
 * Runs all metadata posts at once on one libcurl multi handle. Each post gets an easy handle whose
 * Transfer collects the body through collect. perform and poll drive the handles until none is
 * running, and each finished transfer is matched back to its post through CURLOPT_PRIVATE.
 */
#include "browse/wsd/MetadataFetch.h"

#include <curl/curl.h>

#include <memory>

namespace tollmere::browse::wsd {
namespace {

// The state of one post. Its address is handed to libcurl as write data and as private data, so
// the vector holding these is never resized once handles exist.
struct Transfer {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy {nullptr, &curl_easy_cleanup};
    std::string received;
    std::size_t maxBytes = 0;
    bool tooLong = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // For example, with maxBytes 65536, 60000 bytes already held and 8000 arriving, the transfer
    // stops; libcurl treats a short return as a write error.
    if (transfer->received.size() + bytes > transfer->maxBytes) {
        transfer->tooLong = true;
        return 0; // ends the transfer
    }
    transfer->received.append(data, bytes);
    return bytes;
}

using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

std::vector<std::optional<std::string>>
postAll(const std::vector<Post>& posts, std::chrono::milliseconds timeout, std::size_t maxBytes)
{
    // There is one slot per post from the start, so a post that never runs stays empty; no posts
    // or no multi handle gives results that are all empty.
    std::vector<std::optional<std::string>> results(posts.size());
    const std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi || posts.empty())
        return results;
    const Headers headers(curl_slist_append(nullptr, "Content-Type: application/soap+xml; charset=utf-8"),
                          &curl_slist_free_all);
    if (!headers)
        return results;

    std::vector<Transfer> transfers(posts.size());
    for (std::size_t i = 0; i < posts.size(); ++i) {
        Transfer& transfer = transfers[i];
        transfer.maxBytes = maxBytes;
        transfer.easy.reset(curl_easy_init());
        CURL* easy = transfer.easy.get();
        if (easy == nullptr)
            continue;
        curl_easy_setopt(easy, CURLOPT_URL, posts[i].url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Hosts on the local network: never through a proxy from the environment.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        // Timeouts without signals: the helper runs this beside other threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
        // The size is set before COPYPOSTFIELDS, which then copies that many bytes of the body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(posts[i].body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, posts[i].body.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
        // A handle that cannot join the multi is dropped, and its post stays empty.
        if (curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
            transfer.easy.reset();
    }

    int running = 0;
    do {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        // Waits at most 100 ms for activity; each transfer's own time limit bounds the loop as a
        // whole.
        if (running > 0 && curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr) != CURLM_OK)
            break;
    } while (running > 0);

    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        char* privateData = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
        auto* transfer = reinterpret_cast<Transfer*>(privateData);
        if (transfer == nullptr || message->data.result != CURLE_OK || status != 200 || transfer->tooLong)
            continue;
        // The pointer difference gives the post's index; for example, the third Transfer yields
        // index 2.
        results[static_cast<std::size_t>(transfer - transfers.data())] = std::move(transfer->received);
    }
    // Handles leave the multi before the transfers, and then the multi, are destroyed on return.
    for (auto& transfer : transfers)
        if (transfer.easy)
            curl_multi_remove_handle(multi.get(), transfer.easy.get());
    return results;
}

} // namespace tollmere::browse::wsd
