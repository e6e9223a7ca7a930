// The asynchronous HTTP client: requests go out on a worker thread of the client (libcurl), and
// every answer, transport failures included, comes back on the main thread through the
// main-thread dispatcher. The worker is background work: it runs below the main thread's
// priority.
//
// What a request costs the main thread is a bounded hand-over: the texts are copied into one of a
// fixed ring of request slots whose memory was made and touched when the client was, and the slot
// is published with an atomic store. The worker is not woken for it while it is about: it looks
// for new requests on its own, soon after its last one and then ever less often (at least every
// 20 ms); after a quiet second it sleeps until the next request wakes it. The main thread and the
// worker share no lock but that wake-up's, the main thread makes no system call (but the first
// request after a quiet second) and allocates nothing to hand a request over (unless its texts
// are longer than a slot has held before), and the
// callback, made and freed on the main thread, never leaves it. More requests at once than there
// are slots wait, in order, in a queue of the main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace net {

struct HttpResponse {
    int status = 0;     // the HTTP status; 0 when no answer came (refused, time-out, bad address)
    std::string reason; // the status line's reason phrase, or the transport error's text
    std::string body;   // the whole answer's body
    bool transportError = false;
    std::string url; // the address the request went to
    // A 2xx answer.
    bool IsSuccessStatusCode() const { return status >= 200 && status <= 299; }
};

struct HttpSettings {
    long connectTimeoutMs = 5000; // to open the connection
    long totalTimeoutMs = 15000;  // for the whole request, answer included
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(HttpSettings settings = {});
    // Waits for the request in flight; requests still queued are dropped without an answer.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Posts `content` with the media type (a full Content-Type value) to url; `done` runs on the
    // main thread with the answer. Safe to call from the main thread only.
    void Post(std::string_view url, std::string_view content, std::string_view contentType, Callback done);

    const HttpSettings& settings() const { return settings_; }
    // Requests queued or in flight (main thread).
    size_t InFlight() const;

    // How many requests the slots hold at once.
    static constexpr size_t kSlots = 64;

    struct Shared; // the slots and their counts, kept by the client and by answers not yet delivered

private:
    void Run();

    HttpSettings settings_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

// A URI data string (RFC 3986): unreserved characters stay, every other byte is %XX (upper hex).
std::string EscapeDataString(const std::string& value);
// The name of an HTTP status in the platform's status enumeration ("OK", "NotFound",
// "InternalServerError"...), or its number when it has none.
std::string StatusName(int status);

} // namespace net
