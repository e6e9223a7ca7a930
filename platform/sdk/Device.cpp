/*
 * Answers for the phone's services out of the SDK case. The referrer details are built on the
 * caller's thread, then handed to the callback on a detached thread after a delay; a shared count
 * of unfinished threads lets a caller wait for them. The advertising id and the device id are
 * answered directly on the calling thread.
 */
#include "platform/sdk/Device.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/sdk/SdkCases.h"

namespace sdk {

namespace {

std::mutex idleMutex;
std::condition_variable idleCv;
// Callbacks asked for and not yet returned; read and changed under idleMutex.
int running = 0;

} // namespace

void InstallReferrer::GetInstallReferrerInfo(Callback callback) {
    const ReferrerCase c = SdkCases::Current().referrer;
    // Returns before the count is raised, so WaitIdle does not wait for an answer that will not
    // come.
    if (c.never) return; // the service disconnected, or the plugin could not make its client
    InstallReferrerDetails d;
    if (c.errorCode) d.error = InstallReferrerDetails::Error{*c.errorCode, c.errorException};
    // An error leaves all the detail fields empty.
    if (!d.error) {
        d.installReferrer = c.referrer;
        d.referrerClickTimestampSeconds = c.referrerClickTimestamp;
        d.installBeginTimestampSeconds = c.installBeginTimestamp;
        d.referrerClickTimestampServerSeconds = c.referrerClickTimestampServer;
        d.installBeginTimestampServerSeconds = c.installBeginTimestampServer;
        d.installVersion = c.installVersion;
        d.googlePlayInstant = c.googlePlayInstant;
    }
    d.unreadable = c.detailsThrow;
    {
        std::lock_guard lock(idleMutex);
        // Counted before the thread exists, so a WaitIdle right after this call already waits for
        // it.
        ++running;
    }
    std::thread([d, callback = std::move(callback), delay = c.delaySeconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        if (callback) callback(d);
        // Taken only after the callback returns, so callbacks do not hold up one another or new
        // requests.
        std::lock_guard lock(idleMutex);
        --running;
        idleCv.notify_all();
    }).detach();
}

void InstallReferrer::WaitIdle() {
    std::unique_lock lock(idleMutex);
    // Must not be reached from inside a callback: that callback's own count would still be up and
    // the wait would not end.
    idleCv.wait(lock, [] { return running == 0; });
}

AdvertisingIdInfo AdvertisingId::GetAdvertisingIdInfo() {
    const AdvertisingCase c = SdkCases::Current().advertising;
    if (c.fails) throw std::runtime_error("java.io.IOException: Google Play services not available");
    return {c.id, c.limitTracking};
}

} // namespace sdk

namespace sdk {

std::string DeviceUniqueIdentifier() {
    return DeviceUniqueIdentifierText();
}

const std::string& DeviceUniqueIdentifierText() {
    if (const auto& id = SdkCases::Current().deviceId) return *id;
    // Worked out on the first call that finds no id in the case, then kept for the run.
    static const std::string machine = [] {
        std::string text;
        std::ifstream in("/etc/machine-id");
        std::getline(in, text);
        // A missing or empty file leaves the text empty, so a fixed name is hashed instead.
        if (text.empty()) text = "woodcutter-device";
        // 32 hexadecimal characters, as the phone's own id is sent.
        const size_t h1 = std::hash<std::string>{}(text), h2 = std::hash<std::string>{}(text + "#");
        // Two 16-digit halves and the closing null. Zero padding keeps the length fixed: a hash of
        // 0x1f is written as 000000000000001f.
        char buf[33];
        std::snprintf(buf, sizeof buf, "%016zx%016zx", h1, h2);
        return std::string(buf);
    }();
    return machine;
}

} // namespace sdk
