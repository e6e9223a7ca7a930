// Stored dates and saved timers as the preference store hands them back. The input is up to four
// lines: the stored finish moment of a timer (decimal text of a date's binary form), its stored
// running flag, a duration "hours minutes seconds" to start it with, and seconds to add to the
// date. Every date read is valid, and a UTC or unspecified date survives its binary form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "framework/persistence/DateTime.h"
#include "framework/persistence/Property.h"
#include "framework/persistence/SavedTimerProperty.h"
#include "framework/persistence/StoredNumber.h"
#include "framework/persistence/TimeData.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace Orvane::PersistenceStorage;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; lines.size() < 4 && std::getline(in, line);)
        lines.push_back(line);
    lines.resize(4);
    return lines;
}

void CheckDate(const DateTime& d) {
    if (!d.IsValid()) std::abort();
    (void)d.Year(), (void)d.Month(), (void)d.Day(), (void)d.Hour(), (void)d.Minute(), (void)d.Second();
    const auto binary = d.ToBinary();
    if (!binary) std::abort();
    if (d.Kind() != DateTimeKind::Local && DateTime::FromBinary(*binary) != d) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving, so local dates meet repeated and skipped hours.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    fuzz::StartGame(fuzz::SourceDir() / "data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> line = Lines(fuzz::Text(data, size));
    storage::PreferenceStore& store = storage::PreferenceStore::Instance();
    store.DeleteAll();
    store.SetString(std::string(SavedTimerProperty::FinishTimePrefix) + "Fuzz", line[0]);
    if (auto flag = ParseDecimal<int>(line[1]))
        store.SetInt(std::string(SavedTimerProperty::EnabledPrefix) + "Fuzz", *flag);

    // The stored date itself, as every date property reads it.
    const DateTimeProperty stored(std::string(SavedTimerProperty::FinishTimePrefix) + "Fuzz", DateTime());
    const DateTime date = stored.Value();
    CheckDate(date);
    double seconds = 0;
    std::istringstream(line[3]) >> seconds;
    CheckDate(date.AddSeconds(seconds));
    CheckDate(date.ToUniversalTime());
    CheckDate(date.ToLocalTime());
    (void)date.ToSystemClock();

    // A timer made over the stored values, ticked, started, ticked and finished.
    fuzz::FreshWorld();
    SavedTimerProperty timer("Fuzz");
    CheckDate(timer.GetFinishDate());
    (void)timer.GetFinishTime();
    timer.nextVisualUpdate = -1;
    timer.Update();
    TimeData duration;
    std::istringstream(line[2]) >> duration.hours >> duration.minutes >> duration.seconds;
    timer.Start(duration);
    CheckDate(timer.GetFinishDate());
    timer.nextVisualUpdate = -1;
    timer.Update();
    timer.Finish();
    fuzz::EndWorld();
    return 0;
}
