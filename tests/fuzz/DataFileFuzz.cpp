// The template and scene loader with every game type registered: any file either builds or
// fails with a LoadError, and leaves nothing behind but what the next input's fresh engine ends.
// The input is written as one template and as one scene of a data folder that is the game's own
// (linked in) plus those two files, so it may name the game's templates, constants and assets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/engine/Types.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path& Root() {
    static fs::path root;
    return root;
}

void RemoveRoot() {
    std::error_code ec;
    fs::remove_all(Root(), ec);
}

// A data folder of links to the game's data, with scenes/ and fuzz/ folders of its own.
void MakeDataFolder() {
    const fs::path data = fuzz::SourceDir() / "data";
    Root() = fs::temp_directory_path() / ("wc_fuzz_data_" + std::to_string(getpid()));
    RemoveRoot();
    fs::create_directories(Root() / "fuzz");
    fs::create_directories(Root() / "scenes");
    for (const fs::directory_entry& e : fs::directory_iterator(data))
        if (e.path().filename() != "scenes") fs::create_symlink(e.path(), Root() / e.path().filename());
    for (const fs::directory_entry& e : fs::directory_iterator(data / "scenes"))
        fs::create_symlink(e.path(), Root() / "scenes" / e.path().filename());
    std::atexit(RemoveRoot);
}

void WriteFile(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeDataFolder();
    fuzz::StartGame(Root());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(Root() / "fuzz" / "Input.json", data, size);
    WriteFile(Root() / "scenes" / "FuzzInput.json", data, size);
    fuzz::FreshWorld();
    try {
        engine::Resources::LoadTemplate("fuzz/Input");
    } catch (const engine::LoadError&) {
    }
    fuzz::FreshWorld();
    try {
        engine::Resources::BuildScene(*engine::Engine::ActiveScene(), "FuzzInput");
    } catch (const engine::LoadError&) {
    }
    fuzz::EndWorld();
    return 0;
}
