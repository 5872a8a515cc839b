// SPDX-License-Identifier: MIT
#include "tools/devsim/json_writer.h"

#include <cstdio>

namespace devsim {

// Builds JSON text in one string by putting the comma before a value, not after it. Every key,
// value and opening bracket first goes through Separate, which decides from first_ and after_key_
// whether a comma is due. Nesting is not tracked, so the caller must match its brackets and give
// each key a value.
void JsonWriter::Open(char bracket) {
    Separate();
    text_.push_back(bracket);
    first_ = true;
}

void JsonWriter::Close(char bracket) {
    text_.push_back(bracket);
    // The closed container is itself a value, even when empty, so what follows it needs a comma.
    first_ = false;
}

void JsonWriter::Key(const char* key) {
    Separate();
    Quote(key);
    text_.push_back(':');
    after_key_ = true;
}

void JsonWriter::String(const std::string& value) {
    Separate();
    Quote(value);
}

void JsonWriter::Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    Raw(buffer);
}

void JsonWriter::Integer(long long value) {
    Raw(std::to_string(value));
}

void JsonWriter::Bool(bool value) {
    Raw(value ? "true" : "false");
}

void JsonWriter::StringField(const char* key, const std::string& value) {
    Key(key);
    String(value);
}

void JsonWriter::NumberField(const char* key, double value) {
    Key(key);
    Number(value);
}

void JsonWriter::IntegerField(const char* key, long long value) {
    Key(key);
    Integer(value);
}

void JsonWriter::BoolField(const char* key, bool value) {
    Key(key);
    Bool(value);
}

void JsonWriter::Raw(const std::string& value) {
    Separate();
    text_ += value;
}

void JsonWriter::Separate() {
    // The value after a key belongs to the colon just written and takes no comma.
    if (after_key_) {
        after_key_ = false;
    } else if (!first_) {
        text_.push_back(',');
    }
    first_ = false;
}

void JsonWriter::Quote(const std::string& value) {
    text_.push_back('"');
    for (char c : value) {
        if (c == '"' || c == '\\') {
            // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays as it is.
            text_.push_back('\\');
            text_.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            text_ += escape;
        } else {
            text_.push_back(c);
        }
    }
    text_.push_back('"');
}

}  // namespace devsim
