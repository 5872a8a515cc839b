// SPDX-License-Identifier: MIT
#include "cli/report/LogSource.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/report/IsoTime.h"

namespace cli {
namespace {

using Json = nlohmann::json;

// A field that is there but of another kind makes the line no record: a reader that guessed
// would count a board it does not understand.
class Fields {
public:
    // Keeps a reference, so the object must outlive the reader.
    explicit Fields(const Json& object) : object_(object) {}

    // True when the field is absent as well, with `*value` left as it was; false only when the
    // field is of another kind. The other readers follow the same rule.
    bool Text(const char* name, std::string* value) {
        const Json* field = Find(name);
        if (field && !field->is_string())
            return Wrong(name, "text");
        if (field)
            *value = field->get<std::string>();
        return true;
    }

    // 3 is taken, but 3.0 is refused, since the parser holds it as a floating-point number.
    template <typename Number>
    bool Integer(const char* name, std::optional<Number>* value) {
        const Json* field = Find(name);
        if (field && !field->is_number_integer())
            return Wrong(name, "a whole number");
        if (field)
            *value = field->get<Number>();
        return true;
    }

    // Whole numbers are taken too: 12 is read as 12.0.
    bool Real(const char* name, std::optional<double>* value) {
        const Json* field = Find(name);
        if (field && !field->is_number())
            return Wrong(name, "a number");
        if (field)
            *value = field->get<double>();
        return true;
    }

    const std::string& Why() const { return why_; }

private:
    // Missing and null are the same: the log of an older version.
    const Json* Find(const char* name) const {
        // The pointer leads into the object itself; nothing is copied until a reader takes the
        // value.
        const auto it = object_.find(name);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }

    // The result is false each time, so that a reader can note the reason and fail in one
    // statement.
    bool Wrong(const char* name, const char* kind) {
        why_ = std::string("the field \"") + name + "\" is not " + kind;
        return false;
    }

    const Json& object_;
    std::string why_;
};

// The match is exact, case included; another word leaves `*outcome` unchanged.
bool OutcomeFrom(const std::string& word, BoardOutcome* outcome) {
    if (word == "confirmed")
        *outcome = BoardOutcome::kConfirmed;
    else if (word == "failed")
        *outcome = BoardOutcome::kFailed;
    else if (word == "unknown")
        *outcome = BoardOutcome::kUnknown;
    else
        return false;
    return true;
}

// A log of any length is read a line at a time, never held whole.
bool OpenLog(const std::string& path, std::ifstream* in, std::string* error) {
    // With an error code the check does not throw. If it fails, the path counts as no folder and
    // opening the file brings out the trouble.
    std::error_code ignored;
    if (std::filesystem::is_directory(std::filesystem::u8path(path), ignored)) {
        *error = "cannot read the log " + path + ": it is a folder";
        return false;
    }
    // Binary mode leaves line ends as they are in the file on every system; Read takes off the
    // '\r' itself.
    in->open(std::filesystem::u8path(path), std::ios::binary);
    if (!*in) {
        *error = "cannot read the log " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

// On false `board` may be partly filled, and fields the line lacks keep their old values, so a
// caller passes a fresh board for each line.
bool ParseLogLine(const std::string& line, LoggedBoard* board, std::string* why) {
    // Checked before parsing, so that a line with NUL bytes gets a reason of its own.
    if (line.find('\0') != std::string::npos) {
        *why = "not text";
        return false;
    }
    // The last argument turns exceptions off: bad JSON comes back as a discarded value.
    const Json object = Json::parse(line, nullptr, false);
    if (object.is_discarded()) {
        *why = "not JSON";
        return false;
    }
    if (!object.is_object()) {
        *why = "not a JSON object";
        return false;
    }
    Fields fields(object);
    std::string outcome;
    std::string time;
    // The checks stop at the first wrong field, and that one is named in `why`.
    if (!fields.Text("outcome", &outcome) || !fields.Text("port", &board->port) ||
        !fields.Text("time", &time)) {
        *why = fields.Why();
        return false;
    }
    // A missing outcome passes here and is caught by the next check, which gives it another reason
    // than an unknown word.
    if (!outcome.empty() && !OutcomeFrom(outcome, &board->outcome)) {
        *why = "outcome \"" + outcome + "\"";
        return false;
    }
    if (outcome.empty() || board->port.empty()) {
        *why = "no outcome or port";
        return false;
    }
    // A board without a time is still a record and its `time` stays empty; a time that is there
    // but cannot be read refuses the line.
    if (!time.empty() && !(board->time = ParseIsoTime(time))) {
        *why = "the time \"" + time + "\" is not ISO 8601";
        return false;
    }
    // None of these fields is required, but one of the wrong kind still refuses the line.
    if (!fields.Text("device", &board->device) || !fields.Text("adapter", &board->adapter) ||
        !fields.Integer("board", &board->board) ||
        !fields.Integer("blocks_confirmed", &board->blocksConfirmed) ||
        !fields.Real("seconds", &board->seconds) || !fields.Text("reason", &board->reason) ||
        !fields.Text("image", &board->image) || !fields.Text("image_sha256", &board->imageSha256) ||
        !fields.Text("record_id", &board->recordId) || !fields.Text("order", &board->order) ||
        !fields.Text("operator", &board->operatorName) ||
        !fields.Text("station", &board->station) ||
        !fields.Text("korvane_version", &board->korvaneVersion) ||
        !fields.Integer("unit_serial", &board->unitSerial) ||
        !fields.Text("firmware_sha256", &board->firmwareSha256)) {
        *why = fields.Why();
        return false;
    }
    return true;
}

// Boards go to `take` while the file is being read, so on false some may have been handed over
// already, from earlier files or from the failing one. Lines are added to `skipped` only once
// their file has been accepted.
bool LogSource::Read(const std::function<void(LoggedBoard&&)>& take,
                     std::vector<SkippedLine>* skipped, std::string* error) {
    for (const std::string& path : paths_) {
        std::ifstream in;
        if (!OpenLog(path, &in, error))
            return false;
        std::vector<SkippedLine> notRecords;
        long records = 0;
        bool tornOnly = true;  // every line that is no record is a last line cut short
        long number = 0;
        for (std::string line; std::getline(in, line);) {
            // getline reaches the end of the file only when no newline closes the line. Such a
            // line still counts as a record if it parses.
            const bool torn = in.eof();  // no end of line after it
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Blank lines are neither records nor skipped lines, but they do count in the line
            // numbers.
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            LoggedBoard board;
            std::string why;
            if (ParseLogLine(line, &board, &why)) {
                ++records;
                take(std::move(board));
            } else {
                tornOnly = tornOnly && torn;
                notRecords.push_back(
                    {path, number, torn ? "cut short (the last line has no end): " + why : why});
            }
        }
        // Reaching the end also stops the loop, so only bad() tells a failed read from a finished
        // one.
        if (in.bad()) {
            *error = "cannot read the log " + path + ": " + std::strerror(errno);
            return false;
        }
        // An empty file, or one whose single line was cut short, passes as a log without records.
        // `tornOnly` is false only after a line was put in `notRecords`, so front() exists here.
        if (records == 0 && !tornOnly) {
            const SkippedLine& first = notRecords.front();
            *error = path + " is not a station's log: line " + std::to_string(first.line) +
                     " is no board's record (" + first.why + ")";
            return false;
        }
        skipped->insert(skipped->end(), notRecords.begin(), notRecords.end());
    }
    return true;
}

}  // namespace cli
