// A player's worst day: the game is killed (SIGKILL) at random moments of an autopilot run of
// levels A to B, and what it left on disk is checked after every kill.
//
//   killtrials --trials N [--jobs J] [--levels A-B] [--dir BASE] [--seed S]
//
// A third of the kills land shortly after a payment or a boat completion, where the saves are
// busiest; the rest anywhere in the run. After each kill:
//   - both database files pass SQLite's integrity check;
//   - the stored level counter is the one in play or the next (no level lost, none skipped);
//   - every unit on disk is either in the player's totals or in what it paid for, never both and
//     never neither: the units in "player_data" plus the units collected by the level's sites
//     match the units the running game held when that "player_data" was written (the lab's
//     experiments bought in the level count at their price: its site's record names the one on
//     offer, so those before it, from the first one the level offered, were paid);
//   - a level the game had not reached yet when it died starts fresh: no site opens paid.
//
// The child (the same program with --child) plays and writes one ledger line per frame to its
// standard output: the level counter, the units it holds (totals plus what the sites collected
// plus the lab's purchases) and a hash of the "player_data" record the save file holds at the end
// of that frame; and once per level the lab's price list: the first experiment the level offers
// and each experiment's price in units.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/Lab.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/game/GMgr.h"
#include "gameplay/items/ResourceMgr.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"
#include "tests/e2e/support/Autopilot.h"
#include "tests/e2e/support/GameSession.h"
#include "tests/e2e/support/Install.h"

namespace fs = std::filesystem;
using Orvane::GMgr;
using Orvane::PersistenceStorage::Storage;

namespace {

constexpr const char* kPlayerKey = "player_data";
constexpr const char* kSiteKeyPrefix = "unlockable_";
const char* const kTotalsFields[] = {"resourceWood",     "resourceBrick", "resourceCorn",   "resourceStone",
                                     "resourceTitanium", "resourceOil",   "resourceIridium"};

// The units of a "player_data" record: the sum of its seven totals (0 when absent or unreadable).
long long PlayerUnits(const std::string& text) {
    if (text.empty()) return 0;
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return 0;
    long long sum = 0;
    for (const char* f : kTotalsFields)
        if (j.contains(f) && j[f].is_number_integer()) sum += j[f].get<long long>();
    return sum;
}

// The units a site's record says it collected.
long long SiteUnits(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("requiredResources") || !j["requiredResources"].is_array()) return 0;
    long long sum = 0;
    for (const auto& line : j["requiredResources"])
        if (line.is_object() && line.contains("collectedAmount") &&
            line["collectedAmount"].is_number_integer())
            sum += line["collectedAmount"].get<long long>();
    return sum;
}

// The experiment a lab's site record names, or -1 (no such record, or not a lab's).
int SiteLabIndex(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("LabIndex") || !j["LabIndex"].is_number_integer()) return -1;
    return j["LabIndex"].get<int>();
}

unsigned long long TextHash(const std::string& text) {
    // FNV-1a: the same in the child and the parent, whatever the standard library does.
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// ---------------------------------------------------------------- the child: play and keep a ledger

// What the level's sites collected so far.
long long SiteUnitsInPlay() {
    long long units = 0;
    if (auto gm = GMgr::Instance())
        if (auto* level = gm->currentLevel.Get())
            for (const auto& ref : level->allUnlockables)
                if (auto* site = ref.Get())
                    for (const auto& line : site->requiredResources)
                        units += line.collectedAmount;
    return units;
}

// The level's lab, when it stands.
const Orvane::Lab* LabInPlay() {
    auto gm = GMgr::Instance();
    auto* level = gm ? gm->currentLevel.Get() : nullptr;
    const engine::GameObject* g = level ? level->lab.Get() : nullptr;
    return g && g->activeInHierarchy() ? g->GetComponent<Orvane::Lab>() : nullptr;
}

long long Price(const Orvane::Lab::LabResource& experiment) {
    long long units = 0;
    for (const auto& line : experiment.requiredResources)
        units += line.requiredAmount;
    return units;
}

// The first experiment the level offers: the ones before it stand since earlier levels.
int FirstOffered(const Orvane::Lab& lab) {
    int n = 0;
    for (const auto& experiment : lab.labResources)
        n += experiment.unlockAtLevel < Storage::LevelTotal.Value();
    return n;
}

// The lab's experiments bought in this level and moved on from: their price was paid.
long long LabUnitsInPlay() {
    const Orvane::Lab* lab = LabInPlay();
    if (!lab) return 0;
    long long units = 0;
    const int count = static_cast<int>(lab->labResources.size());
    for (int i = FirstOffered(*lab); i < lab->currentUnlockableIndex && i < count; ++i)
        units += Price(lab->labResources[static_cast<size_t>(i)]);
    return units;
}

// The units the running game holds: its totals plus what the level's sites collected. While the
// level counter has risen and the old level still stands, the game holds the next level as it
// will start: nothing (the totals are cleared and the new level's sites are fresh).
long long UnitsInPlay() {
    auto gm = GMgr::Instance();
    if (gm && gm->CurrentLevelNumber() != Storage::LevelTotal.Value()) return 0;
    long long units = SiteUnitsInPlay() + LabUnitsInPlay();
    if (auto rm = Orvane::ResourceMgr::Instance())
        for (int t = 1; t <= 8; ++t)
            units += rm->GetResourceCount(static_cast<Orvane::PickableType>(t));
    return units;
}

int RunChild(const fs::path& dir, int first, int last, unsigned seed) {
    fs::create_directories(dir);
    if (first > 0) {
        e2e::WriteStartLevel(dir, first);
    }
    e2e::GameSession session(dir, seed);
    e2e::Autopilot pilot;
    std::string out;
    bool wasRunning = false;
    long long previousSites = 0;
    int framesPastTheEnd = 0;
    int labListed = -1; // the level whose lab's price list was written
    auto flush = [&out] {
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
            if (n <= 0) std::_Exit(3);
            done += static_cast<size_t>(n);
        }
        out.clear();
    };
    for (long long frame = 0;; ++frame) {
        pilot.Step();
        session.Frame();
        auto gm = GMgr::Instance();
        const bool running = gm && gm->GameRunning;
        const int level = Storage::LevelTotal.Value();
        // The level's own lab: not the old one still standing after the counter rose.
        const Orvane::Lab* lab = gm && gm->CurrentLevelNumber() == level ? LabInPlay() : nullptr;
        if (running && lab && labListed != level) {
            labListed = level;
            out += "L " + std::to_string(level) + " " + std::to_string(FirstOffered(*lab));
            for (const auto& experiment : lab->labResources)
                out += " " + std::to_string(Price(experiment));
            out += "\n";
        }
        const long long sites = SiteUnitsInPlay() + LabUnitsInPlay();
        if (running && sites > previousSites) out += "E pay\n";
        if (wasRunning && !running) out += "E boat\n";
        wasRunning = running;
        previousSites = sites;
        const std::string player = storage::SaveFile::Instance().Load(kPlayerKey).value_or("");
        char line[96];
        std::snprintf(line, sizeof line, "F %d %lld %llx\n", level, UnitsInPlay(), TextHash(player));
        out += line;
        // Each frame's lines reach the pipe before the next frame runs, so the ledger is never
        // behind what the game could have written by more than the frame being played.
        flush();
        // Past the last level the game plays on a while, so that a kill aimed at the last boat's
        // end show or the next level's first saves still finds it running.
        if (level > last && ++framesPastTheEnd > 1200) break;
    }
    return 0;
}

// ---------------------------------------------------------------- the parent: kill and check

struct LedgerFrame {
    int level;
    long long units;
    unsigned long long playerHash;
};

struct Ledger {
    std::vector<LedgerFrame> frames;
    std::vector<std::pair<std::string, size_t>> events; // kind, frames seen before it
    // Per level: the first experiment its lab offers and each experiment's price.
    std::map<int, std::pair<int, std::vector<long long>>> labs;
    std::string partial;

    void Feed(const char* data, size_t n) {
        partial.append(data, n);
        size_t start = 0;
        for (;;) {
            size_t end = partial.find('\n', start);
            if (end == std::string::npos) break;
            std::string line = partial.substr(start, end - start);
            start = end + 1;
            if (line.rfind("F ", 0) == 0) {
                LedgerFrame f{};
                if (std::sscanf(line.c_str(), "F %d %lld %llx", &f.level, &f.units, &f.playerHash) == 3)
                    frames.push_back(f);
            } else if (line.rfind("L ", 0) == 0) {
                std::istringstream in(line.substr(2));
                int level = 0, first = 0;
                std::vector<long long> prices;
                if (in >> level >> first) {
                    for (long long price = 0; in >> price;)
                        prices.push_back(price);
                    labs[level] = {first, prices};
                }
            } else if (line.rfind("E ", 0) == 0) {
                events.emplace_back(line.substr(2), frames.size());
            }
        }
        partial.erase(0, start);
    }
    size_t Count(const std::string& kind) const {
        size_t n = 0;
        for (const auto& e : events)
            n += e.first == kind;
        return n;
    }
};

struct OnDisk {
    bool prefsExist = false, saveExist = false;
    std::string prefsIntegrity = "ok", saveIntegrity = "ok";
    int level = 0;
    std::string player;
    long long siteUnits = 0;
    int labIndex = -1; // the experiment the lab's site record names
    bool siteRecords = false;
    std::string levelRecords; // the save file's note of which level its records belong to
};

std::string IntegrityCheck(sqlite3* db) {
    std::string result;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return std::string("cannot check: ") + sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!result.empty()) result += "; ";
        result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    return result;
}

OnDisk ReadDisk(const fs::path& dir) {
    OnDisk d;
    sqlite3* db = nullptr;
    const fs::path prefs = dir / "prefs.db", save = dir / "save.db";
    if (fs::exists(prefs) &&
        sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        d.prefsExist = true;
        d.prefsIntegrity = IntegrityCheck(db);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'level_total'", -1, &st, nullptr) ==
            SQLITE_OK) {
            if (sqlite3_step(st) == SQLITE_ROW) d.level = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    db = nullptr;
    if (fs::exists(save) && sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        d.saveExist = true;
        d.saveIntegrity = IntegrityCheck(db);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM records", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                const unsigned char* v = sqlite3_column_text(st, 1);
                std::string value = v ? reinterpret_cast<const char*>(v) : "";
                if (key == kPlayerKey) d.player = value;
                if (key == "level_records") d.levelRecords = value;
                if (key.rfind(kSiteKeyPrefix, 0) == 0) {
                    d.siteRecords = true;
                    d.siteUnits += SiteUnits(value);
                    d.labIndex = std::max(d.labIndex, SiteLabIndex(value));
                }
            }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    // A launch completes a level change that the kill cut short after the save file's step (its
    // records already wiped for the next level): the level that launch would play.
    auto note = nlohmann::json::parse(d.levelRecords.empty() ? "null" : d.levelRecords, nullptr, false);
    if (note.is_object() && note.contains("from") && note.contains("level") &&
        note["from"].is_number_integer() && note["level"].is_number_integer() &&
        note["from"].get<int>() == d.level)
        d.level = note["level"].get<int>();
    return d;
}

// The units one frame can add by itself (a frame's pickups), beyond the ledger's last frame.
constexpr long long kOneFrameSlack = 64;
// The units one frame can take from the player into what these trials do not count: a factory
// pad's largest handful (40) and a few meals for the workers. Both leave the totals in the same
// write as the factory's or the worker's record, so the record of a cut-short frame may hold
// that much less than the last logged frame.
constexpr long long kOneFrameSpend = 48;

// What one kill left, as the checks found it.
struct Verdict {
    // Empty when what the kill left is sound; otherwise what is wrong.
    std::string failure;
    // Which check failed: "integrity", "level" (a level lost or skipped), "units" (a unit both
    // paid and kept, or neither), "fresh" (a new level opened paid), or "ok".
    std::string check = "ok";
    // The files that were there to check, and how many of them passed the integrity check.
    int files = 0, filesOk = 0;
    // The kill left the next level to be opened by the relaunch (its sites were checked fresh).
    bool newLevel = false;
};

Verdict Fail(Verdict v, const char* check, std::string failure) {
    v.check = check;
    v.failure = std::move(failure);
    return v;
}

Verdict Check(const Ledger& ledger, const OnDisk& d) {
    Verdict v;
    v.files = d.prefsExist + d.saveExist;
    v.filesOk = (d.prefsExist && d.prefsIntegrity == "ok") + (d.saveExist && d.saveIntegrity == "ok");
    if (d.prefsIntegrity != "ok") return Fail(v, "integrity", "prefs.db integrity: " + d.prefsIntegrity);
    if (d.saveIntegrity != "ok") return Fail(v, "integrity", "save.db integrity: " + d.saveIntegrity);
    if (ledger.frames.empty()) return v; // died before its first frame: nothing to hold yet
    const int inPlay = ledger.frames.back().level;
    if (d.level != inPlay && d.level != inPlay + 1)
        return Fail(v, "level",
                    "level counter " + std::to_string(d.level) + " on disk, " + std::to_string(inPlay) +
                        " in play");
    long long labUnits = 0;
    if (auto lab = ledger.labs.find(d.level); lab != ledger.labs.end() && d.labIndex >= 0) {
        const auto& prices = lab->second.second;
        for (int i = lab->second.first; i < d.labIndex && i < static_cast<int>(prices.size()); ++i)
            labUnits += prices[static_cast<size_t>(i)];
    }
    const long long units = PlayerUnits(d.player) + d.siteUnits + labUnits;
    const unsigned long long hash = TextHash(d.player);
    // The frames of the stored level, and the last run of them whose save file held this record.
    long long firstOfLevel = -1;
    for (size_t i = 0; i < ledger.frames.size(); ++i)
        if (ledger.frames[i].level == d.level) {
            firstOfLevel = static_cast<long long>(i);
            break;
        }
    if (firstOfLevel < 0) {
        // The game died on its way into a level it never played a frame of: it must start fresh.
        v.newLevel = true;
        if (d.siteUnits != 0)
            return Fail(v, "fresh", "a new level opens with " + std::to_string(d.siteUnits) + " units paid");
        if (PlayerUnits(d.player) != 0 && d.level != inPlay)
            return Fail(v, "units",
                        "a new level opens with the previous level's " +
                            std::to_string(PlayerUnits(d.player)) + " units in the totals");
        return v;
    }
    // The same record text can stand at several moments of a level (the same totals held twice);
    // the units on disk must fit one of them. A record written during frame f holds the units
    // the game had between the end of frame f - 1 and the end of frame f.
    std::vector<std::pair<long long, long long>> windows;
    const size_t count = ledger.frames.size();
    for (size_t i = static_cast<size_t>(firstOfLevel); i < count; ++i) {
        const LedgerFrame& f = ledger.frames[i];
        if (f.level != d.level || f.playerHash != hash) continue;
        if (i > static_cast<size_t>(firstOfLevel) && ledger.frames[i - 1].playerHash == hash &&
            ledger.frames[i - 1].level == d.level)
            continue; // inside a run: its first frame is the write
        const long long before = i > static_cast<size_t>(firstOfLevel) ? ledger.frames[i - 1].units : 0;
        windows.emplace_back(std::min(before, f.units), std::max(before, f.units));
    }
    // Written in the frame the kill cut short: a new record holds what the last logged frame held,
    // less at most what one frame hands to a factory or a worker and plus at most one frame's
    // pickups; the last frame's record written again holds just what that frame held.
    const LedgerFrame& last = ledger.frames.back();
    if (last.level == d.level) {
        if (last.playerHash == hash)
            windows.emplace_back(last.units, last.units);
        else
            windows.emplace_back(last.units - kOneFrameSpend, last.units + kOneFrameSlack);
    } else if (windows.empty()) {
        windows.emplace_back(0, kOneFrameSlack);
    }
    for (const auto& [low, high] : windows)
        if (units >= low && units <= high) return v;
    std::ostringstream s;
    s << "units on disk " << units << " (totals " << PlayerUnits(d.player) << ", sites " << d.siteUnits
      << ", lab " << labUnits << ") fit no moment that record was written at (";
    for (size_t i = 0; i < windows.size() && i < 4; ++i)
        s << (i ? ", " : "") << windows[i].first << ".." << windows[i].second;
    s << (windows.size() > 4 ? ", ..." : "") << "), level " << d.level;
    return Fail(v, "units", s.str());
}

struct Calibration {
    double seconds = 4;
    size_t pays = 1, boats = 1;
};

// Runs the child until `shouldKill` says so (checked as ledger lines arrive and every 0.2 ms),
// kills it, and returns its ledger. Returns with the child's own exit when it ends first.
Ledger RunAndKill(const std::string& self, const fs::path& dir, int first, int last, unsigned seed,
                  const std::function<bool(const Ledger&, double)>& shouldKill, bool* endedByItself) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    const std::string levels = std::to_string(first) + "-" + std::to_string(last);
    const std::string seedText = std::to_string(seed);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
        ::execl(self.c_str(), self.c_str(), "--child", dir.c_str(), "--levels", levels.c_str(), "--seed",
                seedText.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    Ledger ledger;
    const auto start = std::chrono::steady_clock::now();
    char buf[65536];
    bool killed = false, eof = false;
    while (!eof) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!killed && shouldKill(ledger, elapsed)) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        pollfd p{fds[0], POLLIN, 0};
        int r = ::poll(&p, 1, killed ? 100 : 0);
        if (r > 0) {
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0)
                eof = true;
            else
                ledger.Feed(buf, static_cast<size_t>(n));
        } else if (!killed) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *endedByItself = !killed || !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return ledger;
}

int RunParent(const std::string& self, int trials, int jobs, int first, int last, const fs::path& base,
              unsigned seed) {
    fs::create_directories(base);
    // One whole run first: how long it takes and how many payments and boats it holds.
    Calibration cal;
    {
        const fs::path dir = base / "calibration";
        fs::remove_all(dir);
        bool ended = false;
        const auto t0 = std::chrono::steady_clock::now();
        Ledger l = RunAndKill(
            self, dir, first, last, seed, [](const Ledger&, double) { return false; }, &ended);
        cal.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cal.pays = std::max<size_t>(1, l.Count("pay"));
        cal.boats = std::max<size_t>(1, l.Count("boat"));
        fs::remove_all(dir);
        std::printf("calibration: %.2f s, %zu frames, %zu payments, %zu boats\n", cal.seconds,
                    l.frames.size(), l.Count("pay"), l.Count("boat"));
        if (l.frames.empty()) {
            std::fprintf(stderr, "the child played no frame\n");
            return 1;
        }
    }

    // Workers run trials side by side, each reporting one line per trial through a pipe.
    std::vector<std::pair<pid_t, int>> workers;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            FILE* out = ::fdopen(fds[1], "w");
            std::mt19937 rng(seed * 7919u + static_cast<unsigned>(w));
            for (int t = w; t < trials; t += jobs) {
                const fs::path dir = base / ("trial-" + std::to_string(t));
                fs::remove_all(dir);
                std::string kind;
                std::function<bool(const Ledger&, double)> rule;
                // Every worker runs its share of each kind (the aimed kills wait for their moment and
                // take longer than the rest).
                const int mine = t / jobs;
                if (mine % 3 == 0) {
                    // Shortly after a payment or a boat completion: the saves' busiest moments.
                    const bool boat = (mine / 3) % 2 == 1;
                    kind = boat ? "boat" : "payment";
                    const size_t total = boat ? cal.boats : cal.pays;
                    const size_t which = std::uniform_int_distribution<size_t>(1, total)(rng);
                    // Counted in frames, so the moment is the same whatever the machine's load:
                    // boats through the end show, the next level's load and its first saves;
                    // payments through the next saves of the site and of the player (6 s).
                    const size_t delay = std::uniform_int_distribution<size_t>(0, boat ? 900 : 400)(rng);
                    const std::string ev = boat ? "boat" : "pay";
                    rule = [ev, which, delay](const Ledger& l, double) {
                        size_t seen = 0;
                        for (const auto& e : l.events)
                            if (e.first == ev && ++seen == which) return l.frames.size() >= e.second + delay;
                        return false;
                    };
                } else {
                    kind = "random";
                    const double at = std::uniform_real_distribution<double>(0, cal.seconds)(rng);
                    rule = [at](const Ledger&, double now) { return now >= at; };
                }
                bool ended = false;
                Ledger l = RunAndKill(self, dir, first, last, seed, rule, &ended);
                Verdict v;
                if (!ended) v = Check(l, ReadDisk(dir));
                std::fprintf(out, "%d %s %s %zu %d %d %d %s %s\n", t, kind.c_str(),
                             ended ? "ended" : "killed", l.frames.size(), v.files, v.filesOk,
                             v.newLevel ? 1 : 0, v.check.c_str(),
                             v.failure.empty() ? "ok" : v.failure.c_str());
                std::fflush(out);
                if (v.failure.empty()) fs::remove_all(dir);
            }
            std::fclose(out);
            std::_Exit(0);
        }
        ::close(fds[1]);
        workers.emplace_back(pid, fds[0]);
    }

    std::map<std::string, int> byKind, failuresByKind, failuresByCheck;
    int killed = 0, failures = 0, ended = 0, files = 0, filesOk = 0, newLevels = 0;
    for (auto& [pid, fd] : workers) {
        FILE* in = ::fdopen(fd, "r");
        char line[1024];
        while (std::fgets(line, sizeof line, in)) {
            int t = 0, trialFiles = 0, trialFilesOk = 0, newLevel = 0;
            char kind[32], how[32], check[32];
            size_t frames = 0;
            int consumed = 0;
            if (std::sscanf(line, "%d %31s %31s %zu %d %d %d %31s %n", &t, kind, how, &frames, &trialFiles,
                            &trialFilesOk, &newLevel, check, &consumed) < 8)
                continue;
            std::string verdict = line + consumed;
            if (!verdict.empty() && verdict.back() == '\n') verdict.pop_back();
            byKind[kind]++;
            if (std::string(how) == "ended") {
                ++ended;
                continue;
            }
            ++killed;
            files += trialFiles;
            filesOk += trialFilesOk;
            newLevels += newLevel;
            if (verdict != "ok") {
                ++failures;
                failuresByKind[kind]++;
                failuresByCheck[check]++;
                std::printf("trial %d (%s, killed after %zu frames): %s\n", t, kind, frames, verdict.c_str());
            }
        }
        std::fclose(in);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    std::printf("%d trials: %d killed, %d ran to their end before the kill\n", trials, killed, ended);
    for (const auto& [kind, n] : byKind)
        std::printf("  %-8s %5d trials, %d failed\n", kind.c_str(), n, failuresByKind[kind]);
    std::printf("integrity_check: %d of %d files ok\n", filesOk, files);
    std::printf("units both paid and kept, or neither: %d\n", failuresByCheck["units"]);
    std::printf("levels lost or skipped: %d\n", failuresByCheck["level"]);
    std::printf("new levels opened paid: %d of %d kills that left a new level to open\n",
                failuresByCheck["fresh"], newLevels);
    std::printf("%s\n", failures == 0 ? "every kill left a sound save" : "FAILED");
    return failures == 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr, "usage: killtrials --trials N [--jobs J] [--levels A-B] [--dir BASE] [--seed S]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int trials = 0, jobs = 4, first = 0, last = 16;
    unsigned seed = 1;
    fs::path base = fs::temp_directory_path() / "woodcutter-killtrials";
    std::optional<fs::path> childDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--child" && (v = next()))
            childDir = v;
        else if (a == "--trials" && (v = next()))
            trials = std::atoi(v);
        else if (a == "--jobs" && (v = next()))
            jobs = std::max(1, std::atoi(v));
        else if (a == "--levels" && (v = next())) {
            if (std::sscanf(v, "%d-%d", &first, &last) != 2 || first < 0 || last < first) return Usage();
        } else if (a == "--dir" && (v = next()))
            base = v;
        else if (a == "--seed" && (v = next()))
            seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else
            return Usage();
    }
    if (childDir) return RunChild(*childDir, first, last, seed);
    if (trials <= 0) return Usage();
    return RunParent(fs::canonical("/proc/self/exe").string(), trials, jobs, first, last, base, seed);
}
