/*
 * Maps each typed property onto the preference store's integer, float and string entries. Value
 * and SetValue in the base class arrive here as Get and Set, which go through the one shared store
 * instance. 64-bit numbers and dates travel as decimal text, and only dates keep a decoded copy,
 * checked against the store on each read.
 */
#include "framework/persistence/Property.h"

#include "framework/persistence/StoredNumber.h"
#include "platform/storage/PreferenceStore.h"

#include <ctime>

namespace Orvane::PersistenceStorage {
namespace {

storage::PreferenceStore& Store() {
    return storage::PreferenceStore::Instance();
}

} // namespace

bool BoolProperty::Get() const {
    // A stored 2 reads as false, even when the default is true.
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
    // At the top of the range, 2147483647 + 1 stores -2147483648.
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
    return ParseDecimal(Store().GetString(propertyName, "0")).value_or(defaultValue);
}

void LongProperty::Set(const std::int64_t& value) {
    Store().SetString(propertyName, std::to_string(value));
}

void LongProperty::Increase(std::int64_t n) {
    SetValue(WrappingAdd(Value(), n));
}

DateTimeProperty::Zone DateTimeProperty::CurrentZone() {
    return {tzname[0], tzname[1], timezone, daylight};
}

DateTime DateTimeProperty::Get() const {
    const storage::PreferenceStore& store = Store();
    const Zone zone = CurrentZone();
    // Generation 0 marks a cache never filled. The zone names compare by pointer, not by text.
    if (cache_.generation != 0 && cache_.zone == zone) {
        // Nothing in the store changed, or other keys did and this one kept its stamp.
        if (cache_.generation == store.Generation()) return cache_.value;
        if (store.StampOf(propertyName) == cache_.stamp) {
            // Taking over the current generation lets the next read return at the first
            // comparison, without looking up the stamp.
            cache_.generation = store.Generation();
            return cache_.value;
        }
    }
    const std::optional<std::int64_t> binary = ParseDecimal(store.GetString(propertyName, ""));
    const DateTime value = binary ? DateTime::FromBinary(*binary).value_or(defaultValue) : defaultValue;
    // A default that stood in for unreadable text is cached too, so the same bad text is not
    // parsed on every read.
    cache_ = Cache{store.Generation(), store.StampOf(propertyName), zone, value};
    return value;
}

void DateTimeProperty::Set(const DateTime& value) {
    std::optional<std::int64_t> binary = value.ToBinary();
    // The cache is left alone here; the next Get notices the write through the key's stamp.
    if (!binary) binary = defaultValue.ToBinary();
    // Neither the date nor its default has a binary form: nothing sensible to write.
    if (binary) Store().SetString(propertyName, std::to_string(*binary));
}

} // namespace Orvane::PersistenceStorage
