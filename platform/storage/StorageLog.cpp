#include "platform/storage/StorageLog.h"

#include <cstdio>
#include <mutex>

namespace storage {
namespace {

std::mutex& LoggerMutex() {
    static std::mutex mutex;
    return mutex;
}

Logger& CurrentLogger() {
    static Logger logger;
    return logger;
}

} // namespace

void SetLogger(Logger logger) {
    std::lock_guard lock(LoggerMutex());
    CurrentLogger() = std::move(logger);
}

void Log(const std::string& line) {
    // The background flusher logs too, so lines are serialised here.
    std::lock_guard lock(LoggerMutex());
    if (CurrentLogger()) {
        CurrentLogger()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace storage
