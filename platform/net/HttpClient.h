// The asynchronous HTTP client: requests go out on a worker thread of the client (libcurl), and
// every answer, transport failures included, comes back on the main thread through the
// main-thread dispatcher. The worker is background work: it runs below the main thread's
// priority, and a request goes back to the main thread with its answer, so that what the main
// thread allocated is freed there too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace net {

struct HttpResponse {
    int status = 0;     // the HTTP status; 0 when no answer came (refused, time-out, bad address)
    std::string reason; // the status line's reason phrase, or the transport error's text
    std::string body;   // the whole answer's body
    bool transportError = false;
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
    void Post(std::string url, std::string content, std::string contentType, Callback done);

    const HttpSettings& settings() const { return settings_; }
    // Requests queued or in flight (main thread).
    size_t InFlight() const;

private:
    struct Request {
        std::string url, content, contentType;
        Callback done;
    };
    void Run();
    HttpResponse Perform(const Request& r) const;

    HttpSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    // Shared with the answers waiting in the dispatcher, which may outlive the client.
    std::shared_ptr<std::atomic<size_t>> inFlight_ = std::make_shared<std::atomic<size_t>>(0);
    bool stop_ = false;
    std::thread worker_;
};

// A URI data string (RFC 3986): unreserved characters stay, every other byte is %XX (upper hex).
std::string EscapeDataString(const std::string& value);
// The name of an HTTP status in the platform's status enumeration ("OK", "NotFound",
// "InternalServerError"...), or its number when it has none.
std::string StatusName(int status);

} // namespace net
