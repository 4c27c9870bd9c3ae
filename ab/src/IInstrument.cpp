/*
 * Answers a host's queries about an instrument with defaults and keeps the tables that translate
 * between host indices and parameters. The value text, the text parsing and the tables all take
 * their facts from getParameterProperties, so a derived class that overrides it changes all three
 * together. open fills the tables, and with mapping on, mapIndex and findParameter fill them on
 * first use if the flat one is empty. With mapping off, neither lookup touches the tables.
 */
#include "IInstrument.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QX::AB {

namespace {
std::string printed(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.3f", static_cast<double>(value));
    return text;
}
} // namespace

std::int32_t IInstrument::open() {
    buildMap();
    return 1;
}

// A null or unknown text gives 0, which the host can tell from the outright refusal -1.
std::int32_t IInstrument::canDo(const char* text) const {
    if (text == nullptr) return 0;
    for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                            "receiveVstMidiEvent", "receiveVstTimeInfo"})
        if (std::strcmp(text, yes) == 0) return 1;
    if (std::strcmp(text, "offline") == 0 || std::strcmp(text, "noRealTime") == 0) return -1;
    if (std::strcmp(text, "conformsToWindowRules") == 0) return 1;
    return 0;
}

void IInstrument::getProductName(NameRecord& record) const {
    record.kind = 3;
    record.text = mDescription.productName;
    // Pads or cuts to exactly length bytes: "Tessorn" with length 10 gets three NULs, with length
    // 4 becomes "Tess". A negative length keeps the name whole.
    if (record.length >= 0) record.text.resize(static_cast<std::size_t>(record.length), '\0');
}

void IInstrument::getChannelName(std::int32_t index, std::string& text) const {
    char buffer[32];
    // %2d pads one-digit indices with a space. The longest 32-bit number makes 22 characters, so
    // the buffer is large enough.
    std::snprintf(buffer, sizeof buffer, "MIDI-Chan. %2d", index);
    text = buffer;
}

std::int32_t IInstrument::getParameterProperties(std::int32_t index, ParameterInfo& info) {
    // nameLimit is input from the caller; at 0 or below no name is fetched and info.name keeps
    // what it held.
    if (info.nameLimit > 0) {
        std::string name;
        getParameterName(index, info.nameLimit, name);
        if (name.size() > static_cast<std::size_t>(info.nameLimit))
            name.resize(static_cast<std::size_t>(info.nameLimit));
        info.name = name;
    }
    info.label.clear();
    info.flags[0] = 1;
    info.channelMode = 0;
    info.groupIndex = 0;
    info.parameterNumber = index;
    info.parameterIndex = index;
    info.minimum = 0.0f;
    info.maximum = 1.0f;
    info.defaultValue = 0.5f;
    for (std::int32_t& s : info.spare)
        s = 0;
    info.reserved2 = -1;
    return 1;
}

std::int32_t IInstrument::setParameterRaw(std::int32_t a, std::int32_t b, std::int32_t c, float d,
                                          std::int32_t, std::int32_t) {
    // Reorders the arguments: c is the parameter index, d the value, b the channel. The last two
    // arguments are ignored.
    setParameter(c, d, b, a);
    return 1;
}

void IInstrument::getParameterDisplay(std::int32_t index, std::string& text) {
    text = printed(getParameter(0, index));
}

void IInstrument::getParameterValueText(std::int32_t index, float x, std::string& text) {
    ParameterInfo info;
    // The fresh record has nameLimit 0, so only the range is read and no name is asked for.
    getParameterProperties(index, info);
    // Scales x onto the range: with -10 to 10, x = 0.25 prints "-5.000".
    text = printed(info.minimum + (info.maximum - info.minimum) * x);
}

bool IInstrument::setParameterFromText(std::int32_t index, const char* text, float& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // strtod skips leading blanks and stops at the first character it can't use, so " 0.75x" reads
    // as 0.75; end stays at text only if no number was found.
    if (end == text) return false;
    ParameterInfo info;
    getParameterProperties(index, info);
    // An empty range would divide by zero below. On each false return value is left as it was.
    if (info.maximum == info.minimum) return false;
    value = static_cast<float>((number - info.minimum) / (info.maximum - info.minimum));
    return true;
}

void IInstrument::buildMap() {
    // Maps are emptied but kept, so a rebuild reuses their slots.
    for (auto& map : mGroupMaps)
        if (map) map->clear();
    // At least one group, since the lookups divide by this count.
    const std::int32_t groups = std::max<std::int32_t>(1, mDescription.channelGroups);
    std::int32_t total = 0;
    for (std::int32_t g = -1; g < groups; ++g)
        total += getNumParameters(g);
    mFlatMap.assign(static_cast<std::size_t>(std::max(0, total)) * static_cast<std::size_t>(groups), 0);
    auto groupMap = [this](std::int32_t g) -> std::map<std::int32_t, std::int32_t>& {
        if (static_cast<std::size_t>(g) >= mGroupMaps.size())
            mGroupMaps.resize(static_cast<std::size_t>(g) + 1);
        if (!mGroupMaps[static_cast<std::size_t>(g)])
            mGroupMaps[static_cast<std::size_t>(g)] =
                std::make_unique<std::map<std::int32_t, std::int32_t>>();
        return *mGroupMaps[static_cast<std::size_t>(g)];
    };
    std::int32_t host = 0;
    for (std::int32_t e = 0; e < total; ++e) {
        ParameterInfo info;
        getParameterProperties(e, info);
        std::int32_t g = info.groupIndex, n = info.parameterNumber;
        if (g < 0) {
            g = 0;
            n = e;
        }
        if (g > 1024) g = 1024; // an index from the instrument never grows the table without bound
        if (info.channelMode == -1) {
            for (std::int32_t i = 0; i < groups; ++i) {
                // Value and position agree here: with 4 groups, parameter 3 in group 2 is stored
                // as 14 at entry 14.
                const std::size_t at = static_cast<std::size_t>(i + groups * e);
                if (at < mFlatMap.size()) mFlatMap[at] = i + groups * e;
                groupMap(g)[i + groups * n] = host++;
            }
        } else {
            const std::size_t at = static_cast<std::size_t>(e);
            // One entry for the whole parameter: with 4 groups, parameter 3 is stored as 12 at
            // entry 3, which mapIndex splits into 3 and 0.
            if (at < mFlatMap.size()) mFlatMap[at] = e * groups;
            groupMap(g)[n * groups] = host++;
        }
    }
}

void IInstrument::mapIndex(std::int32_t index, std::int32_t& group, std::int32_t& parameter) {
    if (!mMappingEnabled) {
        group = index;
        parameter = 0;
        return;
    }
    group = parameter = 0;
    if (getNumParameters(0) == 0) return;
    if (mFlatMap.empty()) buildMap();
    if (index < 0 || static_cast<std::size_t>(index) >= mFlatMap.size()) return;
    const std::int32_t groups = std::max<std::int32_t>(1, mDescription.channelGroups);
    // Undoes the packing of buildMap: with 4 groups, 14 gives 3 in group and 2 in parameter. So
    // group receives the parameter's index and parameter the channel group.
    group = mFlatMap[static_cast<std::size_t>(index)] / groups;
    parameter = mFlatMap[static_cast<std::size_t>(index)] % groups;
}

std::int32_t IInstrument::findParameter(std::int32_t a, std::int32_t b) {
    if (!mMappingEnabled) return a;
    if (getNumParameters(0) == 0) return 0;
    if (mFlatMap.empty()) buildMap();
    ParameterInfo info;
    getParameterProperties(a, info);
    const std::int32_t groups = std::max<std::int32_t>(1, mDescription.channelGroups);
    const std::int32_t g = info.groupIndex < 0 ? 0 : info.groupIndex;
    const std::int32_t n = info.parameterNumber;
    // Must be formed just as buildMap forms its keys, or the search misses: with 4 groups, number
    // 3 and b = 2 give 14, or 12 when the parameter isn't split by channel group.
    const std::int32_t key = info.channelMode == -1 ? b + n * groups : n * groups;
    if (static_cast<std::size_t>(g) >= mGroupMaps.size() || !mGroupMaps[static_cast<std::size_t>(g)])
        return -1;
    const auto& map = *mGroupMaps[static_cast<std::size_t>(g)];
    const auto it = map.find(key);
    return it != map.end() ? it->second : -1;
}

} // namespace QX::AB
