// SPDX-License-Identifier: MIT
// Logs written for a report's tests: board records as a station of this version or an older one
// writes them, and lines that are none, in files of a folder that goes with the test.
#ifndef KORVANE_TESTS_CLI_REPORT_LOG_FILES_H
#define KORVANE_TESTS_CLI_REPORT_LOG_FILES_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace reporttest {

// A board's record as this version's station writes it: `changes` replace or add fields (a null
// value removes one, as an older station would not have written it).
nlohmann::ordered_json Record(
    const nlohmann::ordered_json& changes = nlohmann::ordered_json::object());

// The same, with the fields only this version's station writes taken away.
nlohmann::ordered_json OlderRecord(
    const nlohmann::ordered_json& changes = nlohmann::ordered_json::object());

class LogFolder {
public:
    LogFolder();
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // Writes `text` as the file `name` and gives its path.
    std::string Write(const std::string& name, const std::string& text) const;
    std::string WriteRecords(const std::string& name,
                             const std::vector<nlohmann::ordered_json>& records) const;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

std::string ReadText(const std::string& path);

}  // namespace reporttest

#endif
