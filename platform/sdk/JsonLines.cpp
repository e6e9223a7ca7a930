#include "platform/sdk/JsonLines.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/engine/Threads.h"

namespace sdk {

namespace {

// The JSON library's own compact writer, made once per thread over a scratch text: a value's text
// costs no allocation beyond the value's, and the writer's start-up (it reads the locale) is paid
// once.
struct LibraryWriter {
    std::string text;
    nlohmann::detail::serializer<nlohmann::ordered_json> serializer{
        nlohmann::detail::output_adapter<char>(text), ' ', nlohmann::json::error_handler_t::replace};
    void Dump(const nlohmann::ordered_json& value, std::string& out) {
        text.clear();
        serializer.dump(value, false, false, 0);
        out += text;
    }
};

LibraryWriter& ThreadLibraryWriter() {
    thread_local LibraryWriter w;
    return w;
}

// Bytes the library writes as they are: printable ASCII but the quote and the backslash.
bool Plain(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

void AppendString(std::string& out, std::string_view text) {
    if (Plain(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    ThreadLibraryWriter().Dump(nlohmann::ordered_json(std::string(text)), out);
}

// The buffers of a thread's lines; a line made while another is open takes the next one.
struct LineBuffers {
    std::deque<std::string> buffers;
    size_t used = 0;
};

LineBuffers& ThreadLineBuffers() {
    thread_local LineBuffers b;
    return b;
}

std::string& TakeLineBuffer() {
    auto& b = ThreadLineBuffers();
    if (b.used == b.buffers.size()) engine::MakeRoom(b.buffers.emplace_back(), 2048);
    std::string& s = b.buffers[b.used++];
    s.clear();
    return s;
}

// One file of one folder. Made on the first line for it and never changed, so that the writer may
// read it while senders add others.
struct Target {
    uint64_t folderGeneration;
    std::string fileName;
    std::filesystem::path path;
};

// Lines queued for the writer: their texts back to back, each line's target and where it ends.
// Senders fill one batch while the writer writes the other; the two change hands, never freed, so
// a line costs its sender a copy into memory that is already there (made and touched up front for
// more than a level's lines).
struct Batch {
    struct Line {
        const Target* target;
        size_t end;
    };
    static constexpr size_t kText = size_t(64) << 10, kLines = 1024;
    std::string text;
    std::vector<Line> lines;
    Batch() {
        engine::MakeRoom(text, kText);
        lines.resize(kLines);
        lines.clear();
    }
    void Clear() {
        // A burst far above the usual gives its memory back rather than keep it for the run (the
        // writer makes the usual room again, so that the senders' next lines find it ready).
        constexpr size_t kKeepText = size_t(1) << 20, kKeepLines = 8192;
        if (text.capacity() > kKeepText) {
            std::string fresh;
            engine::MakeRoom(fresh, kText);
            text.swap(fresh);
        }
        if (lines.capacity() > kKeepLines) {
            std::vector<Line> fresh(kLines);
            fresh.clear();
            lines.swap(fresh);
        }
        text.clear();
        lines.clear();
    }
};

// The senders and the writer share no lock: a background thread that lost the processor while
// holding one would stall the main thread's next report. Which batch the senders fill, whether the
// other is with the writer and whether a sender is at work are three bits of one atomic word that
// each side changes with a single exchange, so neither ever waits for the other. Senders (one at a
// time, under their own lock) mark the word busy, append to the batch it names and, when the
// writer holds no batch, hand the filled one over as they unmark it; the writer looks every 50 ms
// (or when a flush wakes it), writes the batch it was handed and gives it back by clearing its
// bit. Lines that a sender left in its batch and then went quiet for a whole look are taken by the
// writer itself, in one exchange that fails while a sender is at work.
struct Writer {
    static constexpr uint32_t kFilling = 1, kHanded = 2, kBusy = 4;
    std::mutex sendMutex; // among senders only; the writer never takes it
    Batch batches[2];
    std::atomic<uint32_t> state{0};     // kFilling: the senders' batch; kHanded: the other is the writer's
    std::atomic<uint64_t> linesSent{0}; // changed under sendMutex, read by the writer
    std::deque<Target> targets;         // under sendMutex
    std::filesystem::path folder;       // none until the host (or a test) names one: lines are dropped
    uint64_t folderGeneration = 0;

    std::mutex wakeMutex; // the writer's sleep and a flush's wait; senders do not take it to report
    std::condition_variable wake, drained;
    bool flushWanted = false;
    bool stop = false;
    std::thread thread;

    Writer() {
        thread = std::thread([this] { Run(); });
    }
    ~Writer() {
        Flush();
        {
            std::lock_guard lock(wakeMutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    // A sender's turn (under sendMutex): marks the word busy and answers the batch to fill.
    Batch& Begin() { return batches[state.fetch_or(kBusy, std::memory_order_acquire) & kFilling]; }
    // Ends the turn, handing the batch over when the writer holds none and it has lines.
    void End() {
        uint32_t now = state.load(std::memory_order_relaxed);
        for (;;) {
            uint32_t next = now & ~kBusy;
            if (!(now & kHanded) && !batches[now & kFilling].lines.empty())
                next = (next ^ kFilling) | kHanded;
            if (state.compare_exchange_weak(now, next, std::memory_order_acq_rel, std::memory_order_relaxed))
                return;
        }
    }
    // The target of fileName in the current folder (under sendMutex).
    const Target* TargetFor(std::string_view fileName) {
        for (const auto& t : targets)
            if (t.folderGeneration == folderGeneration && t.fileName == fileName) return &t;
        targets.push_back({folderGeneration, std::string(fileName), folder / fileName});
        return &targets.back();
    }
    void Append(std::string_view fileName, std::string_view text) {
        std::lock_guard lock(sendMutex);
        if (folder.empty()) return;
        const Target* target = TargetFor(fileName);
        Batch& filling = Begin();
        filling.text += text;
        filling.text += '\n';
        filling.lines.push_back({target, filling.text.size()});
        linesSent.store(linesSent.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        End();
    }
    // Whether every line sent so far is written; hands over what waits when it can (under sendMutex).
    bool Idle() {
        const bool empty = Begin().lines.empty();
        End();
        return empty && !(state.load(std::memory_order_acquire) & kHanded);
    }
    void Flush() {
        for (;;) {
            {
                std::lock_guard lock(sendMutex);
                if (Idle()) return;
            }
            std::unique_lock lock(wakeMutex);
            flushWanted = true;
            wake.notify_all();
            drained.wait(lock, [this] { return !(state.load(std::memory_order_acquire) & kHanded); });
        }
    }
    void Run() {
        // The writer is background work.
        engine::RunInBackground();
        uint64_t seenAtLastLook = 0, written = 0;
        std::unique_lock lock(wakeMutex);
        for (;;) {
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop || flushWanted; });
            flushWanted = false;
            const bool stopping = stop;
            lock.unlock();
            uint32_t now = state.load(std::memory_order_acquire);
            const uint64_t sent = linesSent.load(std::memory_order_relaxed);
            if (!(now & (kHanded | kBusy)) && sent != written && sent == seenAtLastLook) {
                // The sender has been quiet since the last look: take what it left behind.
                if (state.compare_exchange_strong(now, (now ^ kFilling) | kHanded, std::memory_order_acq_rel))
                    now = (now ^ kFilling) | kHanded;
            }
            seenAtLastLook = sent;
            if (now & kHanded) {
                Batch& batch = batches[(now & kFilling) ^ kFilling];
                Write(batch);
                written += batch.lines.size();
                batch.Clear();
                state.fetch_and(~kHanded, std::memory_order_release);
            }
            lock.lock();
            drained.notify_all();
            if (stopping) return;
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

// ---- the text ----

void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ > 0 && depth_ <= kDepth) {
        if (hasMember_[depth_ - 1]) *out_ += ',';
        hasMember_[depth_ - 1] = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    Separate();
    *out_ += '{';
    if (depth_ < kDepth) hasMember_[depth_] = false;
    ++depth_;
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    *out_ += '}';
    if (depth_ > 0) --depth_;
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    Separate();
    AppendString(*out_, key);
    *out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    Separate();
    AppendString(*out_, text);
    return *this;
}

JsonWriter& JsonWriter::Int(long long value) {
    Separate();
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out_->append(buf, end);
    return *this;
}

JsonWriter& JsonWriter::Number(double value) {
    Separate();
    ThreadLibraryWriter().Dump(nlohmann::ordered_json(value), *out_);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    Separate();
    *out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    Separate();
    *out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::Value(const nlohmann::ordered_json& value) {
    Separate();
    ThreadLibraryWriter().Dump(value, *out_);
    return *this;
}

JsonLine::JsonLine() : JsonWriter(TakeLineBuffer()) {}

JsonLine::~JsonLine() {
    --ThreadLineBuffers().used;
}

// ---- the queue ----

void JsonLines::SetFolder(const std::filesystem::path& folder) {
    auto& w = TheWriter();
    w.Flush();
    std::lock_guard lock(w.sendMutex);
    w.folder = folder;
    ++w.folderGeneration;
    // The targets of earlier folders go once no queued line points at them any more.
    if (w.Idle()) w.targets.clear();
}

std::filesystem::path JsonLines::Folder() {
    auto& w = TheWriter();
    std::lock_guard lock(w.sendMutex);
    return w.folder;
}

void JsonLines::Append(std::string_view fileName, const nlohmann::ordered_json& record) {
    JsonLine line;
    line.Value(record);
    AppendLine(fileName, line);
}

void JsonLines::AppendText(std::string_view fileName, std::string_view text) {
    TheWriter().Append(fileName, text);
}

void JsonLines::Flush() {
    TheWriter().Flush();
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
