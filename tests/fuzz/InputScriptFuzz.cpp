// The --script parser: any text either reads as steps the player could make or is refused with
// a std::runtime_error that names the script and the line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::Text(data, size);
    try {
        const engine::InputScript script = engine::InputScript::Parse(text, "fuzz.jsonl");
        for (const engine::InputScript::Step& s : script.steps()) {
            // What the parser accepts, playback can use: finite times, drags and positions.
            if (!std::isfinite(s.t) || s.t < 0 || !std::isfinite(s.over) || s.over < 0) std::abort();
            if (s.button < 0 || s.button >= engine::Input::kMouseButtons) std::abort();
            if (s.position && (!std::isfinite(s.position->x) || !std::isfinite(s.position->y))) std::abort();
        }
        if (!std::isfinite(script.Duration())) std::abort();
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).rfind("fuzz.jsonl:", 0) != 0) std::abort();
    }
    return 0;
}
