#include "platform/sdk/JsonLines.h"

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

namespace sdk {

namespace {

struct Writer {
    std::mutex mutex;
    std::condition_variable wake, drained;
    std::deque<std::pair<std::filesystem::path, std::string>> queue;
    std::filesystem::path folder; // none until the host (or a test) names one: lines are dropped
    bool busy = false;
    bool stop = false;
    std::thread thread;

    Writer() {
        thread = std::thread([this] { Run(); });
    }
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (queue.empty() && stop) return;
            auto batch = std::move(queue);
            queue.clear();
            busy = true;
            lock.unlock();
            // Consecutive lines of one file go in one open.
            for (size_t i = 0; i < batch.size();) {
                const auto& path = batch[i].first;
                std::error_code ec;
                std::filesystem::create_directories(path.parent_path(), ec);
                std::ofstream out(path, std::ios::app | std::ios::binary);
                for (; i < batch.size() && batch[i].first == path; ++i)
                    if (out) out << batch[i].second << '\n';
            }
            lock.lock();
            busy = false;
            drained.notify_all();
        }
    }
};

Writer& TheWriter() {
    static Writer w;
    return w;
}

} // namespace

void JsonLines::SetFolder(const std::filesystem::path& folder) {
    Flush();
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    w.folder = folder;
}

std::filesystem::path JsonLines::Folder() {
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    return w.folder;
}

void JsonLines::Append(const std::string& fileName, const nlohmann::ordered_json& record) {
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto& w = TheWriter();
    {
        std::lock_guard lock(w.mutex);
        if (w.folder.empty()) return;
        w.queue.emplace_back(w.folder / fileName, std::move(line));
    }
    w.wake.notify_one();
}

void JsonLines::Flush() {
    auto& w = TheWriter();
    std::unique_lock lock(w.mutex);
    w.drained.wait(lock, [&] { return w.queue.empty() && !w.busy; });
}

std::vector<nlohmann::json> JsonLines::Read(const std::string& fileName) {
    Flush();
    std::vector<nlohmann::json> out;
    std::ifstream in(Folder() / fileName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        out.push_back(nlohmann::json::parse(line, nullptr, false));
    }
    return out;
}

} // namespace sdk
