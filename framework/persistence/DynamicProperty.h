#pragma once

#include "framework/persistence/StoredNumber.h"
#include "platform/storage/PreferenceStore.h"

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace Orvane::PersistenceStorage {

// The text a keyed property appends to its base name for one member: texts as they are, whole
// numbers in decimal, a missing member (an empty optional or a null text) as nothing. Other key
// types provide a DynamicKeyText overload of their own, found next to the type.
inline std::string DynamicKeyText(std::string_view key) {
    return std::string(key);
}
inline std::string DynamicKeyText(const char* key) {
    return key != nullptr ? std::string(key) : std::string();
}
template <std::integral I>
requires(!std::same_as<I, bool> && !std::same_as<I, char>) std::string DynamicKeyText(I key) {
    return std::to_string(key);
}
template <typename U>
std::string DynamicKeyText(const std::optional<U>& key) {
    return key ? DynamicKeyText(*key) : std::string();
}

// A family of persistent values under one base name: member k lives under the store key
// propertyName followed directly by the text of k. Like Property, every access reaches the store.
template <typename K, typename T>
class DynamicProperty {
public:
    using KeyType = K;
    using ValueType = T;

    // Stores the base name and default; touches nothing in the store.
    DynamicProperty(std::string baseName, T fallback)
        : propertyName(std::move(baseName)), defaultValue(std::move(fallback)) {}
    virtual ~DynamicProperty() = default;

    // The stored value of member key (the default when there is none).
    T Value(const K& key) const { return Get(key); }
    // Writes the value of member key to the store at once.
    void SetValue(const K& key, const T& value) { Set(key, value); }

    // The store key of member key.
    std::string StoreKey(const K& key) const { return propertyName + DynamicKeyText(key); }

    // The base of every member's store key.
    const std::string propertyName;
    // The value read when a member's key is absent.
    const T defaultValue;

protected:
    virtual T Get(const K& key) const = 0;
    virtual void Set(const K& key, const T& value) = 0;

    static storage::PreferenceStore& Store() { return storage::PreferenceStore::Instance(); }
};

// Members stored as the integer 1 or 0; true exactly when the stored integer is 1.
template <typename K>
class DynamicBoolProperty : public DynamicProperty<K, bool> {
public:
    using DynamicProperty<K, bool>::DynamicProperty;

protected:
    bool Get(const K& key) const override {
        return this->Store().GetInt(this->StoreKey(key), this->defaultValue ? 1 : 0) == 1;
    }
    void Set(const K& key, const bool& value) override {
        this->Store().SetInt(this->StoreKey(key), value ? 1 : 0);
    }
};

// Members stored as integers.
template <typename K>
class DynamicIntProperty : public DynamicProperty<K, int> {
public:
    using DynamicProperty<K, int>::DynamicProperty;

    // Value(key) = Value(key) + n: one read, then one write (wrapping around int's range).
    void Increase(const K& key, int n) { this->SetValue(key, WrappingAdd(this->Value(key), n)); }

protected:
    int Get(const K& key) const override {
        return this->Store().GetInt(this->StoreKey(key), this->defaultValue);
    }
    void Set(const K& key, const int& value) override { this->Store().SetInt(this->StoreKey(key), value); }
};

// Members stored as texts.
template <typename K>
class DynamicStringProperty : public DynamicProperty<K, std::string> {
public:
    using DynamicProperty<K, std::string>::DynamicProperty;

protected:
    std::string Get(const K& key) const override {
        return this->Store().GetString(this->StoreKey(key), this->defaultValue);
    }
    void Set(const K& key, const std::string& value) override {
        this->Store().SetString(this->StoreKey(key), value);
    }
};

} // namespace Orvane::PersistenceStorage
