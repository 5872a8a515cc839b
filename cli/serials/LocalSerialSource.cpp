// SPDX-License-Identifier: MIT
#include "cli/serials/LocalSerialSource.h"

#include <algorithm>

namespace cli {

std::unique_ptr<LocalSerialSource> LocalSerialSource::Open(const std::string& path, uint64_t first,
                                                           uint64_t last, std::string* error) {
    bool busy = false;
    const StateLock lock = TakeStateLock(path + ".lock", &busy, error);
    if (lock == -1) {
        if (busy)
            *error = "another station uses the unit serial state " + path + " (its lock " + path +
                     ".lock is held)";
        return nullptr;
    }
    std::string text;
    bool missing = false;
    UnitSerialState state;
    std::string why;
    const bool read = ReadStateFile(path, &text, &missing, &why);
    bool understood = read && ParseUnitSerialState(text, &state, &why);
    if (understood && state.ranges.front().source != "local") {
        why = "its first range is not the station's own (local)";
        understood = false;
    }
    if (!read && missing) {
        state.ranges.push_back({"local", first, last, first});
    } else if (!understood) {
        *error = read ? "the unit serial state " + path + " cannot be read: " + why : why;
        ReleaseStateLock(lock);
        return nullptr;
    } else {
        // The command line sets the end; what was given already stays given.
        SerialRange& own = state.ranges.front();
        own.last = own.next > last + 1 ? own.next - 1 : last;
    }
    std::unique_ptr<LocalSerialSource> source(new LocalSerialSource(path, lock, state));
    if (missing && !source->Save(state, error))
        return nullptr;
    return source;
}

LocalSerialSource::LocalSerialSource(std::string path, StateLock lock, UnitSerialState state)
    : path_(std::move(path)), lock_(lock), state_(std::move(state)), unlogged_(state_.reserved) {}

LocalSerialSource::~LocalSerialSource() {
    ReleaseStateLock(lock_);
}

bool LocalSerialSource::Save(UnitSerialState changed, std::string* error) {
    if (!ReplaceStateFile(path_, FormatUnitSerialState(changed), error))
        return false;
    state_ = std::move(changed);
    return true;
}

SerialTake LocalSerialSource::ReserveNext(const RecordFor& record, uint64_t* number,
                                          std::string* error) {
    UnitSerialState changed = state_;
    if (!TakeSerialNumber(&changed, number))
        return SerialTake::kUsedUp;
    changed.reserved.push_back({*number, record(*number)});
    return Save(std::move(changed), error) ? SerialTake::kTaken : SerialTake::kFailed;
}

bool LocalSerialSource::MarkLogged(uint64_t number, std::string* error) {
    UnitSerialState changed = state_;
    DropReservedSerial(&changed, number);
    return Save(std::move(changed), error);
}

bool LocalSerialSource::GiveBack(uint64_t number, std::string* error) {
    UnitSerialState changed = state_;
    if (!DropReservedSerial(&changed, number))
        return true;
    changed.returned.push_back(number);
    return Save(std::move(changed), error);
}

std::optional<uint64_t> LocalSerialSource::Next() const {
    return NextSerialNumber(state_);
}

SerialTake GivenSerialSource::ReserveNext(const RecordFor&, uint64_t* number, std::string*) {
    if (taken_)
        return SerialTake::kUsedUp;
    taken_ = true;
    *number = number_;
    return SerialTake::kTaken;
}

bool GivenSerialSource::GiveBack(uint64_t, std::string*) {
    taken_ = false;
    return true;
}

std::optional<uint64_t> GivenSerialSource::Next() const {
    return taken_ ? std::nullopt : std::optional<uint64_t>(number_);
}

}  // namespace cli
