/*
 * Carries OSC messages from the audio thread to the window's text through a ring with one writer
 * and one reader. Post fills the slot at mWrite and then moves mWrite on; Drain formats the slots
 * from mRead up to mWrite, has Apply add each line and then moves mRead on. Each thread stores
 * only its own counter, so no lock is needed.
 */
#include "OscMonitor.h"

#include "OscError.h"
#include "OscMessage.h"

#include <cstring>
#include <sstream>

bool OscMonitor::Listen(void* monitor, OscMessage& message) {
    static_cast<OscMonitor*>(monitor)->Post(message);
    return false;
}

bool OscMonitor::Post(const OscMessage& delivered) {
    if (delivered.address == nullptr) return false;
    // The arguments are read from a copy: listeners after this one see the message untouched.
    OscMessage message = delivered;
    const uint32_t write = mWrite.load(std::memory_order_relaxed);
    // The unsigned difference stays right when the counters wrap: write 2 and read 4294967295 give
    // 3 waiting records. The acquire load ensures that Drain has finished with a slot before it is
    // refilled.
    if (write - mRead.load(std::memory_order_acquire) >= static_cast<uint32_t>(kSlots)) return false;
    Record& record = mRing[write % kSlots];
    record.count = 0;
    try {
        for (char tag = message.peekTag(); tag != '\0'; tag = message.peekTag()) {
            // Any other tag is a parse error: refused here without raising it.
            if (tag != 'i' && tag != 'f') return false;
            // Arguments past the sixteenth are still read, because a bad tag after them must
            // refuse the whole message.
            const bool shown = record.count < kMaxValues;
            const size_t index = static_cast<size_t>(record.count);
            if (tag == 'f') {
                const float value = message.nextFloat();
                if (shown) record.floats[index] = value;
            } else {
                const int32_t value = message.nextInt();
                if (shown) record.ints[index] = value;
            }
            if (shown) record.tags[static_cast<size_t>(record.count++)] = tag;
        }
    } catch (const OSC::TParseError&) {
        // Too few bytes for an argument.
        return false;
    }
    const size_t length = strnlen(message.address, kAddressSize - 1);
    std::memcpy(record.address.data(), message.address, length);
    record.address[length] = '\0';
    // Stored last, so that Drain sees only complete records; after an early return the half-filled
    // slot is simply used again.
    mWrite.store(write + 1, std::memory_order_release);
    return true;
}

std::string OscMonitor::FormatLine(const Record& record) {
    std::ostringstream line;
    line << record.address.data() << ' ';
    for (int32_t i = 0; i < record.count; ++i) {
        const size_t index = static_cast<size_t>(i);
        if (record.tags[index] == 'f')
            line << record.floats[index] << ' ';
        else
            line << record.ints[index] << ' ';
    }
    line << '\n';
    return line.str();
}

bool OscMonitor::Drain() {
    const std::string before = mText;
    const uint32_t write = mWrite.load(std::memory_order_acquire);
    for (uint32_t read = mRead.load(std::memory_order_relaxed); read != write; ++read) {
        Apply(FormatLine(mRing[read % kSlots]));
        mRead.store(read + 1, std::memory_order_release);
    }
    return mText != before;
}

void OscMonitor::Apply(const std::string& line) {
    if (mMode == kNewLine) {
        mText = line;
    } else if (mMode == kAppendLine) {
        mText += line;
        // Everything up to the sixth line feed from the end goes, so that five lines remain.
        size_t feed = mText.size();
        // With six lines the sixth step finds the feed that ends the first line, and that line
        // goes; with five lines no sixth feed is found and the text stays.
        for (int32_t feeds = 0; feeds <= kAppendLines; ++feeds) {
            if (feed == 0) return;
            feed = mText.rfind('\n', feed - 1);
            if (feed == std::string::npos) return;
        }
        mText.erase(0, feed + 1);
    }
}

void OscMonitor::Choose(int32_t item) {
    if (item == kClear)
        mText.clear();
    else
        mMode = item;
}
