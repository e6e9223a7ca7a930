/*
 * Maps each property type onto the preference store's integer, float or string calls. 64-bit
 * numbers and dates travel as decimal text, parsed on each read. The base class's Value and
 * SetValue lead here, and Increase uses that same pair.
 */
#include "framework/persistence/Property.h"

#include "framework/persistence/StoredNumber.h"
#include "platform/storage/PreferenceStore.h"

namespace Orvane::PersistenceStorage {
namespace {

storage::PreferenceStore& Store() {
    return storage::PreferenceStore::Instance();
}

} // namespace

bool BoolProperty::Get() const {
    // A stored 2 reads as false even when the default is true.
    return Store().GetInt(propertyName, defaultValue ? 1 : 0) == 1;
}

void BoolProperty::Set(const bool& value) {
    Store().SetInt(propertyName, value ? 1 : 0);
}

int IntProperty::Get() const {
    return Store().GetInt(propertyName, defaultValue);
}

void IntProperty::Set(const int& value) {
    Store().SetInt(propertyName, value);
}

void IntProperty::Increase(int n) {
    // Adding 1 at 2147483647 stores -2147483648.
    SetValue(WrappingAdd(Value(), n));
}

float FloatProperty::Get() const {
    return Store().GetFloat(propertyName, defaultValue);
}

void FloatProperty::Set(const float& value) {
    Store().SetFloat(propertyName, value);
}

std::string StringProperty::Get() const {
    return Store().GetString(propertyName, defaultValue);
}

void StringProperty::Set(const std::string& value) {
    Store().SetString(propertyName, value);
}

std::int64_t LongProperty::Get() const {
    // The fallback "0" parses, so value_or acts on malformed text alone: with default 5, an absent
    // key gives 0.
    return ParseDecimal(Store().GetString(propertyName, "0")).value_or(defaultValue);
}

void LongProperty::Set(const std::int64_t& value) {
    Store().SetString(propertyName, std::to_string(value));
}

void LongProperty::Increase(std::int64_t n) {
    SetValue(WrappingAdd(Value(), n));
}

DateTime DateTimeProperty::Get() const {
    const std::optional<std::int64_t> binary = ParseDecimal(Store().GetString(propertyName, ""));
    if (!binary) return defaultValue;
    // A number can parse yet decode to ticks past year 9999, hence this second fallback.
    return DateTime::FromBinary(*binary).value_or(defaultValue);
}

void DateTimeProperty::Set(const DateTime& value) {
    // Raw ticks of -1 have no binary form; a zero-date default then writes "0".
    std::optional<std::int64_t> binary = value.ToBinary();
    if (!binary) binary = defaultValue.ToBinary();
    // Neither the date nor its default has a binary form: nothing sensible to write.
    if (binary) Store().SetString(propertyName, std::to_string(*binary));
}

} // namespace Orvane::PersistenceStorage
