// SPDX-License-Identifier: MIT
#include "tests/cli/report/log_files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace reporttest {

using Json = nlohmann::ordered_json;

// Builds board records as JSON and puts them into files of a temporary folder that lives as long
// as its LogFolder. Record lays the changes over a full set of default fields, and OlderRecord
// strips its result. WriteRecords turns records into lines and hands them to Write.
Json Record(const Json& changes) {
    Json record = {{"time", "2025-03-04T09:15:02.318Z"},
                   {"port", "/dev/pts/20"},
                   {"device", "/dev/pts/20"},
                   {"adapter", "A12"},
                   {"board", 1},
                   {"outcome", "confirmed"},
                   {"blocks_confirmed", 40},
                   {"seconds", 3.31},
                   {"reason", nullptr},
                   {"image", "fw.hex"},
                   {"image_sha256", std::string(64, 'b')},
                   {"record_id", "5b0c0f6e-3f1a-4c55-9d2e-7a5b9b0c1d2e"},
                   {"order", "1234"},
                   {"operator", "li"},
                   {"station", "line-1"},
                   {"korvane_version", "1.1.0"},
                   {"unit_serial", 1000},
                   {"firmware_sha256", std::string(64, 'a')}};
    for (const auto& [name, value] : changes.items()) {
        // Only a null in the changes removes a field; the default reason stays in the record as a
        // null.
        if (value.is_null())
            record.erase(name);
        else
            record[name] = value;
    }
    return record;
}

Json OlderRecord(const Json& changes) {
    Json record = Record(changes);
    // Runs after the changes, so a change to one of these fields is lost.
    for (const char* name : {"record_id", "order", "operator", "station", "korvane_version",
                             "unit_serial", "firmware_sha256"})
        record.erase(name);
    return record;
}

LogFolder::LogFolder() {
    // A writable array, because mkdtemp puts the folder's name in place of the X's.
    char pattern[] = "/tmp/korvane-report-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("no folder for the test's logs");
    dir_ = pattern;
}

LogFolder::~LogFolder() {
    // A destructor must not throw, so a failed removal ends the run.
    if (std::system(("rm -rf '" + dir_ + "'").c_str()) != 0)
        std::abort();
}

std::string LogFolder::Write(const std::string& name, const std::string& text) const {
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned. An earlier file of that name is replaced.
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
}

std::string LogFolder::WriteRecords(const std::string& name,
                                    const std::vector<Json>& records) const {
    std::string text;
    for (const Json& record : records)
        text += record.dump() + "\n";
    return Write(name, text);
}

std::string ReadText(const std::string& path) {
    // Binary keeps line ends as they are, which the CSV test depends on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace reporttest
