// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_JSON_WRITER_H
#define KORVANE_TOOLS_DEVSIM_JSON_WRITER_H

// Writes JSON one value at a time; commas and the escaping of strings are its business.

#include <string>

namespace devsim {

class JsonWriter {
public:
    void Open(char bracket);  // '{' or '['
    void Close(char bracket);
    void Key(const char* key);
    void String(const std::string& value);
    void Number(double value);  // three decimals: times in milliseconds to the microsecond
    void Integer(long long value);
    void Bool(bool value);

    void StringField(const char* key, const std::string& value);
    void NumberField(const char* key, double value);
    void IntegerField(const char* key, long long value);
    void BoolField(const char* key, bool value);

    const std::string& text() const { return text_; }

private:
    void Raw(const std::string& value);
    void Separate();
    void Quote(const std::string& value);

    std::string text_;
    bool first_ = true;
    bool after_key_ = false;
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_JSON_WRITER_H
