/*
 * Each call fetches the store anew through Registry::instance(), so nothing is cached here and a
 * store created or destroyed between two calls is noticed. Reads look in the user's branch first
 * and then in the machine's; writes and deletions touch the user's only. Points have no form of
 * their own in the store: they pass as text through the string functions and are parsed on the way
 * back.
 */
#include "Settings.h"

#include "System/Registry_GP.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

using QX::GP::Registry;

// One integer as the "%i" conversion reads it (leading white space, sign, decimal, 0x hexadecimal or
// 0 octal). Answers false when there is none or it does not fit in 32 bits.
bool readInteger(const char*& text, int32_t* value) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an ERANGE left by
    // earlier code would reject a good number.
    errno = 0;
    long long v = std::strtoll(text, &end, 0);
    if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    // Moving the caller's pointer on lets the next call start right behind this number: in "3-4"
    // the second call begins at "-4".
    text = end;
    return true;
}

} // namespace

bool ParseSettingPoint(const char* text, TPoint* point) {
    if (text == nullptr || point == nullptr) return false;
    int32_t x = 0;
    int32_t y = 0;
    // Both numbers go into locals first, so "12", where only x can be read, leaves the caller's
    // point alone.
    if (!readInteger(text, &x) || !readInteger(text, &y)) return false;
    *point = TPoint(x, y);
    return true;
}

TStr GetSettingString(const TStr& name, const TStr& defaultValue) {
    Registry* store = Registry::instance();
    if (store == nullptr) return defaultValue;
    std::string value;
    if (!store->readString(name.GetText(), defaultValue.GetText(), &value, QX::GP::kScopeUserThenMachine))
        return defaultValue;
    TStr result;
    result.Assign(value.data(), static_cast<int>(value.size()));
    return result;
}

int GetSettingInt(const TStr& name, int defaultValue) {
    Registry* store = Registry::instance();
    if (store == nullptr) return defaultValue;
    int value = defaultValue;
    if (!store->readInt(name.GetText(), defaultValue, &value, QX::GP::kScopeUserThenMachine))
        return defaultValue;
    return value;
}

TPoint GetSettingPoint(const TStr& name, TPoint defaultValue) {
    TStr text = GetSettingString(name, TStr());
    TPoint point = defaultValue;
    // The empty default passed above stands for a missing value, so missing and empty texts take
    // the same way out.
    if (text.IsEmpty() || !ParseSettingPoint(text.GetText(), &point)) return defaultValue;
    return point;
}

void SetSettingString(const TStr& name, const TStr& value) {
    if (Registry* store = Registry::instance())
        store->writeString(name.GetText(),
                           std::string(value.GetText(), static_cast<size_t>(value.GetLength())), false);
}

void SetSettingInt(const TStr& name, int value) {
    if (Registry* store = Registry::instance()) store->writeInt(name.GetText(), value, false);
}

void SetSettingPoint(const TStr& name, TPoint value) {
    SetSettingString(name, TStr("%i %i", value.x, value.y));
}

void DeleteSetting(const TStr& name) {
    if (Registry* store = Registry::instance()) store->deleteValue(name.GetText(), false);
}
