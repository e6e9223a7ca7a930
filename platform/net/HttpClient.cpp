#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include <curl/curl.h>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Threads.h"

namespace net {

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Keeps the reason phrase of the last status line (a redirect or "100 Continue" may come first).
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        auto* reason = static_cast<std::string*>(user);
        size_t code = line.find(' ');
        size_t text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
        if (text == std::string::npos)
            reason->clear();
        else
            reason->assign(line, text + 1); // into the room the answer already has
        while (!reason->empty() && (reason->back() == '\r' || reason->back() == '\n'))
            reason->pop_back();
    }
    return size * count;
}

void GlobalInit() {
    static const bool once = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)once;
}

// The request texts a slot holds without growing (the main thread fills them); a longer one grows
// it once, and it keeps that size. The answer's texts are the worker's to grow.
constexpr size_t kUrlBytes = 768, kContentBytes = 512, kTypeBytes = 64;

// How soon the idle worker looks for new requests: at first right after its last one, then ever
// less often, up to the longest pause (what a request made after a quiet spell may wait). After
// a whole quiet second it sleeps until the next request wakes it, so a game that sends nothing
// keeps no thread waking up on the phone.
constexpr std::chrono::microseconds kFirstPause{250};
constexpr std::chrono::microseconds kLongestPause{20000};
constexpr std::chrono::microseconds kQuietBeforeSleep{1000000};

} // namespace

// Requests [delivered, posted) hold slots: the main thread fills slot `posted % kSlots` and then
// publishes it by moving `posted`; the worker takes them in order and publishes each answer by
// moving `answered`; the main thread runs the callbacks of [delivered, answered) at a dispatcher
// tick and frees the slots by moving `delivered`. Each count has one writer.
struct HttpClient::Shared {
    struct Slot {
        std::string url, content, contentType;
        Callback done;       // made, run and freed on the main thread
        HttpResponse answer; // written by the worker, read on the main thread
    };
    struct Waiting {
        std::string url, content, contentType;
        Callback done;
    };
    Slot slots[kSlots];
    std::atomic<uint64_t> posted{0}, answered{0};
    uint64_t delivered = 0; // main thread
    std::atomic<bool> stop{false};
    // The worker's sleep between looks. A request wakes it only when it has gone to sleep for good
    // after a quiet spell (`asleep`): the one system call of the main thread's, once a spell.
    std::mutex sleepMutex;
    std::condition_variable sleeping;
    std::atomic<bool> asleep{false};
    std::atomic<bool> deliveryQueued{false};
    std::deque<Waiting> waiting; // main thread: requests made while every slot was taken
    bool delivering = false;     // main thread
    size_t inFlight = 0;         // main thread: posted or waiting, callback not yet run

    Shared() {
        for (Slot& s : slots) {
            engine::MakeRoom(s.url, kUrlBytes);
            engine::MakeRoom(s.content, kContentBytes);
            engine::MakeRoom(s.contentType, kTypeBytes);
        }
    }
    // Whether a slot is free for the next request (main thread).
    bool Room() const { return posted.load(std::memory_order_relaxed) - delivered < kSlots; }
    void Publish(std::string_view url, std::string_view content, std::string_view contentType,
                 Callback& done) {
        const uint64_t n = posted.load(std::memory_order_relaxed);
        Slot& s = slots[n % kSlots];
        s.url.assign(url);
        s.content.assign(content);
        s.contentType.assign(contentType);
        s.done = std::move(done);
        posted.store(n + 1, std::memory_order_seq_cst); // the worker finds it at its next look
        // The worker says it sleeps before it looks a last time, and the request was published
        // before this reads it: one of the two sees the other.
        if (asleep.load(std::memory_order_seq_cst)) {
            { std::lock_guard lock(sleepMutex); }
            sleeping.notify_one();
        }
    }
    // Moves waiting requests into the slots freed (main thread).
    void Refill() {
        while (!waiting.empty() && Room() && !stop.load(std::memory_order_relaxed)) {
            Waiting& w = waiting.front();
            Publish(w.url, w.content, w.contentType, w.done);
            waiting.pop_front();
        }
    }
    // Runs the callbacks of the answers come so far, in the order the requests were made (main
    // thread, at a dispatcher tick).
    static void Deliver(const std::shared_ptr<Shared>& self) {
        Shared& d = *self;
        // Cleared before the answers are read: an answer the worker publishes from here on either
        // is read below or queues another delivery.
        d.deliveryQueued.store(false);
        if (d.delivering) return; // a callback ticked the dispatcher: the call under it reads on
        d.delivering = true;
        while (d.delivered < d.answered.load()) {
            Slot& s = d.slots[d.delivered % kSlots];
            Callback done = std::move(s.done);
            s.done = nullptr;
            --d.inFlight;
            // The slot stays taken while its callback runs, which may post again. One callback
            // that throws is logged; the ones after it still run.
            try {
                if (done) engine::Guarded(nullptr, "dispatched action", [&] { done(s.answer); });
            } catch (...) { // a data error goes on to fail the load; the answers after it wait
                ++d.delivered;
                d.delivering = false;
                if (d.delivered < d.answered.load() && !d.deliveryQueued.exchange(true))
                    engine::MainThreadDispatcher::Enqueue([self] { Deliver(self); });
                d.Refill();
                throw;
            }
            ++d.delivered;
        }
        d.delivering = false;
        d.Refill();
    }
};

namespace {

// Sends one request and writes its answer into the slot (worker thread).
void Perform(HttpClient::Shared::Slot& r, const HttpSettings& settings) {
    HttpResponse& out = r.answer;
    out.status = 0;
    out.reason.clear();
    out.body.clear();
    out.transportError = false;
    out.url.assign(r.url);
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.transportError = true;
        out.reason = "cannot start a request";
        return;
    }
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + r.contentType).c_str());
    headers = curl_slist_append(headers, "Expect:");
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.content.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.content.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https peer must show a certificate that the system trusts, for the host it was asked for.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out.reason);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        // Refused, timed out, cut short: no status. What came of the body is dropped.
        out.transportError = true;
        out.status = 0;
        out.body.clear();
        out.reason = error[0] ? error : curl_easy_strerror(rc);
    } else {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        out.status = static_cast<int>(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

} // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(settings), shared_(std::make_shared<Shared>()) {
    GlobalInit();
    worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    shared_->stop.store(true);
    shared_->inFlight -= shared_->waiting.size();
    shared_->waiting.clear();
    { std::lock_guard lock(shared_->sleepMutex); }
    shared_->sleeping.notify_all();
    if (worker_.joinable()) worker_.join();
}

void HttpClient::Post(std::string_view url, std::string_view content, std::string_view contentType,
                      Callback done) {
    Shared& s = *shared_;
    ++s.inFlight;
    if (s.waiting.empty() && s.Room()) {
        s.Publish(url, content, contentType, done);
        return;
    }
    s.waiting.push_back({std::string(url), std::string(content), std::string(contentType), std::move(done)});
}

size_t HttpClient::InFlight() const {
    return shared_->inFlight;
}

void HttpClient::Run() {
    engine::RunInBackground();
    Shared& s = *shared_;
    uint64_t taken = 0;
    int idleLooks = 0;
    std::chrono::microseconds quiet{0};
    for (;;) {
        if (s.stop.load()) return;
        if (taken == s.posted.load(std::memory_order_acquire)) {
            if (quiet >= kQuietBeforeSleep) {
                // A quiet second: sleep until a request (or the client's end) wakes the worker.
                s.asleep.store(true, std::memory_order_seq_cst);
                std::unique_lock lock(s.sleepMutex);
                s.sleeping.wait(
                    lock, [&] { return s.stop.load() || taken != s.posted.load(std::memory_order_seq_cst); });
                s.asleep.store(false, std::memory_order_relaxed);
                quiet = std::chrono::microseconds{0};
                idleLooks = 0;
                continue;
            }
            // Nothing new: look again soon after a request, less often the longer none comes.
            const auto pause = std::min(kLongestPause, kFirstPause * (1 << std::min(idleLooks, 16)));
            ++idleLooks;
            quiet += pause;
            std::unique_lock lock(s.sleepMutex);
            s.sleeping.wait_for(lock, pause, [&] { return s.stop.load(); });
            continue;
        }
        idleLooks = 0;
        quiet = std::chrono::microseconds{0};
        Shared::Slot& slot = s.slots[taken % kSlots];
        Perform(slot, settings_);
        s.answered.store(++taken);
        // One dispatcher action runs every answer come by its tick; the answers outlive the client.
        if (!s.deliveryQueued.exchange(true))
            engine::MainThreadDispatcher::Enqueue([shared = shared_] { Shared::Deliver(shared); });
    }
}

std::string EscapeDataString(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string StatusName(int status) {
    static const std::map<int, const char*> names = {{100, "Continue"},
                                                     {101, "SwitchingProtocols"},
                                                     {200, "OK"},
                                                     {201, "Created"},
                                                     {202, "Accepted"},
                                                     {203, "NonAuthoritativeInformation"},
                                                     {204, "NoContent"},
                                                     {205, "ResetContent"},
                                                     {206, "PartialContent"},
                                                     {300, "Ambiguous"},
                                                     {301, "Moved"},
                                                     {302, "Redirect"},
                                                     {303, "RedirectMethod"},
                                                     {304, "NotModified"},
                                                     {305, "UseProxy"},
                                                     {307, "RedirectKeepVerb"},
                                                     {308, "PermanentRedirect"},
                                                     {400, "BadRequest"},
                                                     {401, "Unauthorized"},
                                                     {402, "PaymentRequired"},
                                                     {403, "Forbidden"},
                                                     {404, "NotFound"},
                                                     {405, "MethodNotAllowed"},
                                                     {406, "NotAcceptable"},
                                                     {407, "ProxyAuthenticationRequired"},
                                                     {408, "RequestTimeout"},
                                                     {409, "Conflict"},
                                                     {410, "Gone"},
                                                     {411, "LengthRequired"},
                                                     {412, "PreconditionFailed"},
                                                     {413, "RequestEntityTooLarge"},
                                                     {414, "RequestUriTooLong"},
                                                     {415, "UnsupportedMediaType"},
                                                     {416, "RequestedRangeNotSatisfiable"},
                                                     {417, "ExpectationFailed"},
                                                     {421, "MisdirectedRequest"},
                                                     {422, "UnprocessableEntity"},
                                                     {426, "UpgradeRequired"},
                                                     {429, "TooManyRequests"},
                                                     {500, "InternalServerError"},
                                                     {501, "NotImplemented"},
                                                     {502, "BadGateway"},
                                                     {503, "ServiceUnavailable"},
                                                     {504, "GatewayTimeout"},
                                                     {505, "HttpVersionNotSupported"}};
    auto it = names.find(status);
    return it == names.end() ? std::to_string(status) : it->second;
}

} // namespace net
