#include "platform/sdk/JsonLines.h"

#include <chrono>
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
    std::deque<std::pair<std::filesystem::path, nlohmann::ordered_json>> queue;
    std::filesystem::path folder; // none until the host (or a test) names one: lines are dropped
    bool busy = false;
    bool flushWanted = false;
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
            // The writer looks for lines every 50 ms (or when asked to flush): a report then costs its
            // sender a queue push, not a wake-up of this thread.
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop || flushWanted; });
            flushWanted = false;
            if (queue.empty() && !stop) continue;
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
                // The text is made here, off the sender's thread.
                for (; i < batch.size() && batch[i].first == path; ++i)
                    if (out)
                        out << batch[i].second.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                            << '\n';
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

void JsonLines::Append(const std::string& fileName, nlohmann::ordered_json record) {
    auto& w = TheWriter();
    {
        std::lock_guard lock(w.mutex);
        if (w.folder.empty()) return;
        w.queue.emplace_back(w.folder / fileName, std::move(record));
    }
}

void JsonLines::Flush() {
    auto& w = TheWriter();
    std::unique_lock lock(w.mutex);
    if (w.queue.empty() && !w.busy) return;
    w.flushWanted = true;
    w.wake.notify_all();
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
