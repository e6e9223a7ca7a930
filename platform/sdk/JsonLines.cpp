#include "platform/sdk/JsonLines.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace sdk {

namespace {

// One file of one folder. Made on the first line for it and never changed, so that the writer may
// read it outside the lock.
struct Target {
    uint64_t folderGeneration;
    std::string fileName;
    std::filesystem::path path;
};

// Lines queued for the writer: their texts back to back, each line's target and where it ends.
// The main thread fills one batch while the writer writes the other; the two are swapped, never
// freed, so a line costs its sender a copy into memory that is already there, and nothing the
// sender allocated is freed on the writer's thread.
struct Batch {
    struct Line {
        const Target* target;
        size_t end;
    };
    std::string text;
    std::vector<Line> lines;
    void Clear() {
        // A burst far above the usual gives its memory back rather than keep it for the run.
        constexpr size_t kKeepText = size_t(1) << 20, kKeepLines = 8192;
        if (text.capacity() > kKeepText) std::string().swap(text);
        if (lines.capacity() > kKeepLines) std::vector<Line>().swap(lines);
        text.clear();
        lines.clear();
    }
};

// The writer is background work: its wake-ups never preempt the main thread, and it yields the
// processor to it when both want it (as a phone's background threads do).
void RunInBackground() {
#ifdef __linux__
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
}

struct Writer {
    std::mutex mutex;
    std::condition_variable wake, drained;
    Batch queued, writing; // `writing` belongs to the writer's thread between swaps
    std::deque<Target> targets;
    std::filesystem::path folder; // none until the host (or a test) names one: lines are dropped
    uint64_t folderGeneration = 0;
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
    // The target of fileName in the current folder (under the lock).
    const Target* TargetFor(const std::string& fileName) {
        for (const auto& t : targets)
            if (t.folderGeneration == folderGeneration && t.fileName == fileName) return &t;
        targets.push_back({folderGeneration, fileName, folder / fileName});
        return &targets.back();
    }
    void Run() {
        RunInBackground();
        std::unique_lock lock(mutex);
        for (;;) {
            // The writer looks for lines every 50 ms (or when asked to flush): a report then costs its
            // sender a queue push, not a wake-up of this thread.
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop || flushWanted; });
            flushWanted = false;
            if (queued.lines.empty() && !stop) continue;
            if (queued.lines.empty() && stop) return;
            std::swap(queued, writing);
            busy = true;
            lock.unlock();
            Write(writing);
            writing.Clear();
            lock.lock();
            busy = false;
            drained.notify_all();
        }
    }
    static void Write(const Batch& batch) {
        // Consecutive lines of one file go in one open.
        size_t begin = 0;
        for (size_t i = 0; i < batch.lines.size();) {
            const Target* target = batch.lines[i].target;
            std::error_code ec;
            std::filesystem::create_directories(target->path.parent_path(), ec);
            std::ofstream out(target->path, std::ios::app | std::ios::binary);
            size_t end = begin;
            for (; i < batch.lines.size() && batch.lines[i].target == target; ++i)
                end = batch.lines[i].end;
            if (out) out.write(batch.text.data() + begin, static_cast<std::streamsize>(end - begin));
            begin = end;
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
    ++w.folderGeneration;
    // The targets of earlier folders go once no queued line points at them any more.
    if (w.queued.lines.empty() && !w.busy) w.targets.clear();
}

std::filesystem::path JsonLines::Folder() {
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    return w.folder;
}

void JsonLines::Append(const std::string& fileName, nlohmann::ordered_json record) {
    // The text is made on the sender's thread, where the record was built and is freed.
    const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto& w = TheWriter();
    std::lock_guard lock(w.mutex);
    if (w.folder.empty()) return;
    const Target* target = w.TargetFor(fileName);
    w.queued.text += text;
    w.queued.text += '\n';
    w.queued.lines.push_back({target, w.queued.text.size()});
}

void JsonLines::Flush() {
    auto& w = TheWriter();
    std::unique_lock lock(w.mutex);
    if (w.queued.lines.empty() && !w.busy) return;
    w.flushWanted = true;
    w.wake.notify_all();
    w.drained.wait(lock, [&] { return w.queued.lines.empty() && !w.busy; });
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
