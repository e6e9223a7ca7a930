#include "platform/net/HttpClient.h"

#include <cctype>
#include <map>

#include <curl/curl.h>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/engine/Dispatcher.h"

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
        *reason = text == std::string::npos ? "" : line.substr(text + 1);
        while (!reason->empty() && (reason->back() == '\r' || reason->back() == '\n'))
            reason->pop_back();
    }
    return size * count;
}

// The calling thread becomes background work: its wake-ups never preempt the main thread, and it
// yields the processor to it when both want it (as a phone's background threads do).
void RunInBackground() {
#ifdef __linux__
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}

void GlobalInit() {
    static const bool once = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)once;
}

} // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {
    GlobalInit();
    worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        *inFlight_ -= queue_.size();
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void HttpClient::Post(std::string url, std::string content, std::string contentType, Callback done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(url), std::move(content), std::move(contentType), std::move(done)});
        ++*inFlight_;
    }
    wake_.notify_one();
}

size_t HttpClient::InFlight() const {
    return inFlight_->load();
}

void HttpClient::Run() {
    RunInBackground();
    for (;;) {
        Request r;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            r = std::move(queue_.front());
            queue_.pop_front();
        }
        HttpResponse answer = Perform(r);
        // The answer and the in-flight count change together on the main thread, and the request,
        // made there, goes back to be freed there.
        engine::MainThreadDispatcher::Enqueue(
            [count = inFlight_, r = std::move(r), answer = std::move(answer)] {
                if (count->load() > 0) --*count;
                if (r.done) r.done(answer);
            });
    }
}

HttpResponse HttpClient::Perform(const Request& r) const {
    HttpResponse out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.transportError = true;
        out.reason = "cannot start a request";
        return out;
    }
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + r.contentType).c_str());
    headers = curl_slist_append(headers, "Expect:");
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.content.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.content.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, settings_.totalTimeoutMs);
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
    return out;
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
