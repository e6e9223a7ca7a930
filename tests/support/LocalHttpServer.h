// A real HTTP server on 127.0.0.1 for the tests of the HTTP client and the attribution client: it
// records every request (path, raw target, query, content type, body) and answers with what the
// test told it for a path (status, body, an optional delay before the answer).
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

namespace testsupport {

class LocalHttpServer {
public:
    struct Seen {
        std::string path, target, contentType, body;
        std::multimap<std::string, std::string> params; // decoded query
    };
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
        std::string contentType = "application/json";
    };

    LocalHttpServer() {
        server_.set_tcp_nodelay(true);
        server_.Post(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Answer a;
            {
                std::lock_guard lock(mutex_);
                Seen s{req.path, req.target, req.get_header_value("Content-Type"), req.body, {}};
                for (const auto& [k, v] : req.params)
                    s.params.emplace(k, v);
                seen_.push_back(std::move(s));
                auto it = answers_.find(req.path);
                if (it != answers_.end())
                    a = it->second;
                else if (auto any = answers_.find("*"); any != answers_.end())
                    a = any->second;
            }
            if (a.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
            res.status = a.status;
            res.set_content(a.body, a.contentType.c_str());
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalHttpServer() {
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The answer for one path ("*": every path without its own).
    void SetAnswer(const std::string& path, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(a);
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<Seen> seen(const std::string& pathPrefix) const {
        std::vector<Seen> out;
        for (auto& s : seen())
            if (s.path.rfind(pathPrefix, 0) == 0) out.push_back(s);
        return out;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    std::map<std::string, Answer> answers_;
};

// A port on 127.0.0.1 that nothing listens on (bound and closed at once).
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace testsupport
