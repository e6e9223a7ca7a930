#pragma once

#include "framework/persistence/DateTime.h"

#include <cstdint>
#include <string>

namespace Orvane::PersistenceStorage {

// A persistent value: a key in the preference store and the value read when the key is absent.
// Every read and write of Value goes to the store; nothing is kept in the object, so a value
// written by anyone is the value read next.
template <typename T>
class Property {
public:
    using ValueType = T;

    // Stores the key and default; touches nothing in the store.
    Property(std::string propertyName, T defaultValue)
        : propertyName(std::move(propertyName)), defaultValue(std::move(defaultValue)) {}
    virtual ~Property() = default;

    // The stored value (the default when there is none).
    T Value() const { return Get(); }
    // Writes value to the store at once.
    void SetValue(const T& value) { Set(value); }

    // The key in the preference store.
    const std::string propertyName;
    // The value read when the key is absent (or, for dates, unreadable).
    const T defaultValue;

protected:
    virtual T Get() const = 0;
    virtual void Set(const T& value) = 0;
};

// Stored as the integer 1 or 0; true exactly when the stored integer is 1.
class BoolProperty : public Property<bool> {
public:
    using Property::Property;

protected:
    bool Get() const override;
    void Set(const bool& value) override;
};

// Stored as an integer.
class IntProperty : public Property<int> {
public:
    using Property::Property;

    // Value = Value + n: one read, then one write (wrapping around int's range).
    void Increase(int n);

protected:
    int Get() const override;
    void Set(const int& value) override;
};

// Stored as a float.
class FloatProperty : public Property<float> {
public:
    using Property::Property;

protected:
    float Get() const override;
    void Set(const float& value) override;
};

// Stored as a text.
class StringProperty : public Property<std::string> {
public:
    using Property::Property;

protected:
    std::string Get() const override;
    void Set(const std::string& value) override;
};

// Stored as decimal text. An absent key reads as 0, whatever the default; a text that is not a
// decimal 64-bit number reads as the default.
class LongProperty : public Property<std::int64_t> {
public:
    using Property::Property;

    // Value = Value + n: one read, then one write (wrapping around the 64-bit range).
    void Increase(std::int64_t n);

protected:
    std::int64_t Get() const override;
    void Set(const std::int64_t& value) override;
};

// Stored as the decimal text of the date's 64-bit binary form (see DateTime::FromBinary).
// Absent, unparsable or undecodable text reads as the default, silently; a date that cannot be
// encoded writes the default's encoding instead.
//
// A read decodes the stored text once and keeps the date until the store's value under the key
// changes (by any property object or any other way into the store) or the local zone does, so
// reading it stays a read of the store at the cost of a few comparisons.
class DateTimeProperty : public Property<DateTime> {
public:
    using Property::Property;

protected:
    DateTime Get() const override;
    void Set(const DateTime& value) override;

private:
    // What the local zone was when a date was decoded (the C library's zone after tzset).
    struct Zone {
        const char* standardName = nullptr;
        const char* daylightName = nullptr;
        long offset = 0;
        int daylight = 0;
        friend bool operator==(const Zone&, const Zone&) = default;
    };
    static Zone CurrentZone();

    // The last date read and what it was decoded from; generation 0 is never a store's.
    struct Cache {
        std::uint64_t generation = 0;
        std::uint64_t stamp = 0;
        Zone zone;
        DateTime value;
    };
    mutable Cache cache_;
};

} // namespace Orvane::PersistenceStorage
