// SPDX-License-Identifier: MIT
// Unit serials from the station's own state file: one local range, --unit-serial-from (for a
// new file) to --unit-serial-to. The file is locked for as long as the source lives and changed
// only by whole replacement (StateFileCalls.h), so a crash leaves it as it was before or after a
// change, never between.
#ifndef KORVANE_CLI_SERIALS_LOCALSERIALSOURCE_H
#define KORVANE_CLI_SERIALS_LOCALSERIALSOURCE_H

#include <memory>
#include <string>

#include "cli/serials/StateFileCalls.h"
#include "cli/serials/UnitSerialSource.h"

namespace cli {

class LocalSerialSource : public UnitSerialSource {
public:
    // Locks and reads `path`, or makes it with the range `first` to `last` when it is missing.
    // An existing file keeps its own next number; `last` becomes its range's end. Null with
    // `error` when another station holds the file, or it cannot be read, made or understood.
    static std::unique_ptr<LocalSerialSource> Open(const std::string& path, uint64_t first,
                                                   uint64_t last, std::string* error);
    ~LocalSerialSource() override;
    LocalSerialSource(const LocalSerialSource&) = delete;
    LocalSerialSource& operator=(const LocalSerialSource&) = delete;

    SerialTake ReserveNext(const RecordFor& record, uint64_t* number, std::string* error) override;
    bool MarkLogged(uint64_t number, std::string* error) override;
    bool GiveBack(uint64_t number, std::string* error) override;
    uint64_t Remaining() const override { return state_.Remaining(); }
    std::optional<uint64_t> Next() const override;
    std::vector<ReservedSerial> Unlogged() const override { return unlogged_; }

private:
    LocalSerialSource(std::string path, StateLock lock, UnitSerialState state);
    // Saves `changed` and makes it the state; on failure the state stays as it was.
    bool Save(UnitSerialState changed, std::string* error);

    std::string path_;
    StateLock lock_;
    UnitSerialState state_;
    std::vector<ReservedSerial> unlogged_;
};

// The one number `flash --unit-serial N` writes: given as asked, never taken from or returned
// to a state file.
class GivenSerialSource : public UnitSerialSource {
public:
    explicit GivenSerialSource(uint64_t number) : number_(number) {}

    SerialTake ReserveNext(const RecordFor& record, uint64_t* number, std::string* error) override;
    bool MarkLogged(uint64_t, std::string*) override { return true; }
    bool GiveBack(uint64_t, std::string*) override;
    uint64_t Remaining() const override { return taken_ ? 0 : 1; }
    std::optional<uint64_t> Next() const override;
    std::vector<ReservedSerial> Unlogged() const override { return {}; }

private:
    uint64_t number_;
    bool taken_ = false;
};

}  // namespace cli

#endif
