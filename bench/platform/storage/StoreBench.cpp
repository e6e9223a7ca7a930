// Costs of the preference store and the save file as the game meets them: reads from memory,
// writes through to a file in WAL mode (no fsync on the caller's path).
#include "platform/storage/PreferenceStore.h"
#include "platform/storage/SaveFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch data folder for one benchmark, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "wc-storage-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A store holding the game's usual few dozen keys.
void Fill(storage::PreferenceStore& store) {
    for (int i = 0; i < 40; ++i)
        store.SetInt("key_" + std::to_string(i), i);
    store.SetInt("PreviousWeaponUnlockedLevel", 3);
    store.SetString("AB_GA_CohortName", "Default");
}

void BM_PreferenceGetIntShortKey(benchmark::State& state) {
    ScratchDir dir;
    storage::PreferenceStore store;
    store.Open(dir.Path());
    Fill(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt("key_7", 0));
}
BENCHMARK(BM_PreferenceGetIntShortKey);

void BM_PreferenceGetIntLongKey(benchmark::State& state) {
    ScratchDir dir;
    storage::PreferenceStore store;
    store.Open(dir.Path());
    Fill(store);
    const std::string key = "PreviousWeaponUnlockedLevel";
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetInt(key, -1));
}
BENCHMARK(BM_PreferenceGetIntLongKey);

void BM_PreferenceGetString(benchmark::State& state) {
    ScratchDir dir;
    storage::PreferenceStore store;
    store.Open(dir.Path());
    Fill(store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.GetString("AB_GA_CohortName", ""));
}
BENCHMARK(BM_PreferenceGetString);

void BM_PreferenceSetInt(benchmark::State& state) {
    ScratchDir dir;
    storage::PreferenceStore store;
    store.Open(dir.Path());
    Fill(store);
    int value = 0;
    for (auto _ : state)
        store.SetInt("TotalPlaytime", ++value);
}
BENCHMARK(BM_PreferenceSetInt);

// A record the size of a factory's or the player's (a few hundred bytes of JSON).
std::string Record(int n) {
    std::string text = R"({"index":)" + std::to_string(n) + R"(,"unlocked":true,"input":[)";
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i * n % 97) + ",";
    text += R"(0],"production":{"count":12,"timer":3.25,"upgrades":[1,2,3]}})";
    return text;
}

// Twenty level objects' records, each saved once under `prefix` and its number, as a level's
// objects have saved theirs before play goes on.
void SaveRecords(storage::SaveFile& file, const std::string& prefix, std::string (&records)[20]) {
    for (int i = 0; i < 20; ++i) {
        records[i] = Record(i);
        file.Save(prefix + std::to_string(i), records[i]);
    }
}

void BM_SaveFileSave(benchmark::State& state) {
    ScratchDir dir;
    storage::SaveFile file;
    file.Open(dir.Path());
    // Rewritten in turn as they are during play.
    std::string records[20];
    SaveRecords(file, "factory_", records);
    const std::string keys[] = {"factory_3", "unlockable_7", "lumberman_1", "player_data"};
    int n = 0;
    for (auto _ : state) {
        file.Save(keys[n % 4], records[n % 20]);
        ++n;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(records[0].size()));
}
BENCHMARK(BM_SaveFileSave);

// A build-site payment as the game makes it: the site's record and the player's totals in one
// group, so one transaction.
void BM_SaveFileGroupOfTwo(benchmark::State& state) {
    ScratchDir dir;
    storage::SaveFile file;
    file.Open(dir.Path());
    std::string records[20];
    SaveRecords(file, "unlockable_", records);
    int n = 0;
    for (auto _ : state) {
        storage::SaveFile::Group group(file);
        file.Save("unlockable_" + std::to_string(n % 20), records[(n + 1) % 20]);
        file.Save("player_data", records[n % 20]);
        ++n;
    }
}
BENCHMARK(BM_SaveFileGroupOfTwo);

// The stores' writes of a stretch of play, in the mix a level's run makes them: per round two
// build-site payments, one save of the player's totals, the playtime's seconds, and the removal
// of a record that is already gone (a level's start clears the records it does not keep).
void BM_PlayWrites(benchmark::State& state) {
    ScratchDir dir;
    storage::PreferenceStore prefs;
    storage::SaveFile save;
    prefs.Open(dir.Path());
    save.Open(dir.Path());
    Fill(prefs);
    std::string records[20];
    SaveRecords(save, "unlockable_", records);
    int n = 0;
    for (auto _ : state) {
        for (int site = 0; site < 2; ++site) {
            storage::SaveFile::Group group(save);
            save.Save("unlockable_" + std::to_string((n + site) % 20), records[(n + site + 1) % 20]);
            save.Save("player_data", records[(n + site) % 20]);
        }
        save.Save("player_data", records[(n + 7) % 20]);
        prefs.SetInt("TotalPlaytime", n);
        save.DeleteKey("unlockable_gone");
        ++n;
    }
}
BENCHMARK(BM_PlayWrites);

// What a launch pays for the stores: both opened (on a new data folder, or on the files of an
// earlier session) and their first writes, as the game makes them at start. The closes are not
// timed.
void OpenBothAndWrite(const fs::path& dir, storage::PreferenceStore& prefs, storage::SaveFile& save) {
    prefs.Open(dir);
    save.Open(dir);
    prefs.SetInt("first_game_launch", 0);
    save.Save("player_data", Record(1));
}

void BM_OpenNewDataFolder(benchmark::State& state) {
    ScratchDir root;
    int n = 0;
    for (auto _ : state) {
        storage::PreferenceStore prefs;
        storage::SaveFile save;
        OpenBothAndWrite(root.Path() / std::to_string(n++), prefs, save);
        state.PauseTiming();
        prefs.Close();
        save.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenNewDataFolder)->Unit(benchmark::kMillisecond);

void BM_OpenEarlierSession(benchmark::State& state) {
    ScratchDir dir;
    {
        storage::PreferenceStore prefs;
        storage::SaveFile save;
        OpenBothAndWrite(dir.Path(), prefs, save);
        Fill(prefs);
    }
    for (auto _ : state) {
        storage::PreferenceStore prefs;
        storage::SaveFile save;
        OpenBothAndWrite(dir.Path(), prefs, save);
        state.PauseTiming();
        prefs.Close();
        save.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEarlierSession)->Unit(benchmark::kMillisecond);

void BM_SaveFileLoad(benchmark::State& state) {
    ScratchDir dir;
    storage::SaveFile file;
    file.Open(dir.Path());
    file.Save("player_data", Record(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(file.Load("player_data"));
}
BENCHMARK(BM_SaveFileLoad);

} // namespace
