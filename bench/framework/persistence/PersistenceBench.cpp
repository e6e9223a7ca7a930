// Costs of the game's persistent values read and written through the Storage table.
#include "framework/persistence/Storage.h"
#include "platform/storage/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace Orvane::PersistenceStorage;

// The store on a scratch data folder, as the game opens it, for one benchmark.
class ScratchStore {
public:
    ScratchStore() {
        std::string pattern = (fs::temp_directory_path() / "wc-persistence-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        storage::PreferenceStore::Instance().Open(path_);
    }
    ~ScratchStore() {
        storage::PreferenceStore::Instance().OpenInMemory();
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
};

void BM_StorageLevelTotalRead(benchmark::State& state) {
    ScratchStore store;
    Storage::LevelTotal.SetValue(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(Storage::LevelTotal.Value());
}
BENCHMARK(BM_StorageLevelTotalRead);

void BM_StorageSoundEnabledReadAbsent(benchmark::State& state) {
    ScratchStore store;
    for (auto _ : state)
        benchmark::DoNotOptimize(Storage::SoundEnabled.Value());
}
BENCHMARK(BM_StorageSoundEnabledReadAbsent);

void BM_StorageCohortNameRead(benchmark::State& state) {
    ScratchStore store;
    Storage::AB_GA_CohortName.SetValue("B");
    for (auto _ : state)
        benchmark::DoNotOptimize(Storage::AB_GA_CohortName.Value());
}
BENCHMARK(BM_StorageCohortNameRead);

void BM_StorageDateRead(benchmark::State& state) {
    ScratchStore store;
    Storage::PreviousAppCameBackTime.SetValue(DateTime::Now());
    for (auto _ : state)
        benchmark::DoNotOptimize(Storage::PreviousAppCameBackTime.Value());
}
BENCHMARK(BM_StorageDateRead);

// A date read each time after another key changed (the store in memory, so the write is only the
// map's): the date is not decoded again, its key's stamp is compared.
void BM_StorageDateReadAfterAnotherKeyChanged(benchmark::State& state) {
    storage::PreferenceStore::Instance().OpenInMemory();
    Storage::PreviousAppCameBackTime.SetValue(DateTime::Now());
    int seconds = 0;
    for (auto _ : state) {
        Storage::TotalPlaytime.SetValue(++seconds);
        benchmark::DoNotOptimize(Storage::PreviousAppCameBackTime.Value());
    }
}
BENCHMARK(BM_StorageDateReadAfterAnotherKeyChanged);

// For comparison with the one above: the same write without the read.
void BM_StorageInMemoryIntWrite(benchmark::State& state) {
    storage::PreferenceStore::Instance().OpenInMemory();
    int seconds = 0;
    for (auto _ : state)
        Storage::TotalPlaytime.SetValue(++seconds);
}
BENCHMARK(BM_StorageInMemoryIntWrite);

// A date read each time after its own key was written: the stored text is decoded again.
void BM_StorageDateReadAfterItsKeyChanged(benchmark::State& state) {
    storage::PreferenceStore::Instance().OpenInMemory();
    const DateTime now = DateTime::Now();
    for (auto _ : state) {
        Storage::PreviousAppCameBackTime.SetValue(now);
        benchmark::DoNotOptimize(Storage::PreviousAppCameBackTime.Value());
    }
}
BENCHMARK(BM_StorageDateReadAfterItsKeyChanged);

void BM_StorageTotalPlaytimeWrite(benchmark::State& state) {
    ScratchStore store;
    int seconds = 0;
    for (auto _ : state)
        Storage::TotalPlaytime.SetValue(++seconds);
}
BENCHMARK(BM_StorageTotalPlaytimeWrite);

} // namespace
