// SPDX-License-Identifier: MIT
#include "cli/image/FirmwareImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/image/FileSystem.h"
#include "cli/image/IntelHex.h"

namespace cli {
namespace {

// A HEX file of the whole chip is about 15 KB; anything far beyond cannot be an image of it.
constexpr size_t kMaxFileBytes = 1 << 20;

// Lowers only the tail of `text`, so `suffix` must come in lower case: "APP.HEX" ends with ".hex".
// The range test folds ASCII letters alone, whatever the locale.
bool EndsWith(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    std::string tail = text.substr(text.size() - suffix.size());
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == suffix;
}

bool NamedLikeHex(const std::string& name) {
    return EndsWith(name, ".hex") || EndsWith(name, ".ihx");
}

// Takes the size as text so that standard input, whose full size is never learned, can pass "more
// than 1048576".
std::string TooLarge(const std::string& size) {
    return size + " bytes, far too large for a " + std::to_string(IMAGE_MAX_BYTES) + "-byte chip";
}

// A pipe says nothing of its size: what comes beyond the limit is refused all the same.
bool ReadStandardInput(std::vector<uint8_t>* content, std::string* reason) {
    // One byte beyond the limit is enough to tell the cases apart: 1048576 bytes pass, while a
    // count of 1048577 proves the input too large without reading the rest.
    std::vector<uint8_t> buffer(kMaxFileBytes + 1);
    size_t count = 0;
    while (count < buffer.size()) {
        const size_t read = std::fread(buffer.data() + count, 1, buffer.size() - count, stdin);
        // A pipe may deliver in pieces, so a short read goes round again; 0 means the end or an
        // error, which ferror tells apart below.
        if (read == 0)
            break;
        count += read;
    }
    if (std::ferror(stdin)) {
        *reason = std::string("cannot read standard input: ") + std::strerror(errno);
        return false;
    }
    if (count > kMaxFileBytes) {
        *reason = TooLarge("more than " + std::to_string(kMaxFileBytes));
        return false;
    }
    // Only the bytes read are handed on. The zeros left in the buffer would otherwise count
    // towards the image's length.
    content->assign(buffer.begin(), buffer.begin() + static_cast<long>(count));
    return true;
}

// The lookup comes first, so a device or folder is refused without being opened, and a file whose
// reported size is over the limit is refused before its content is loaded.
bool ReadImageFile(const std::string& path, std::vector<uint8_t>* content, std::string* reason) {
    FileFacts facts;
    if (!LookUpFile(path, &facts)) {
        *reason = std::strerror(errno);
        return false;
    }
    if (!facts.regular) {
        *reason = "not a regular file";
        return false;
    }
    if (facts.size > kMaxFileBytes) {
        *reason = TooLarge(std::to_string(facts.size));
        return false;
    }
    if (!ReadWholeFile(path, content)) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

// Keeps a binary at its own length, without padding; ChipBytesSha256 adds the zeros itself.
bool TakeBinary(const std::vector<uint8_t>& content, std::vector<uint8_t>* bytes,
                std::string* reason) {
    switch (CheckImageLength(content.size())) {
        case IMAGE_EMPTY:
            *reason = "the file is empty";
            return false;
        case IMAGE_TOO_LONG:
            *reason = std::to_string(content.size()) + " bytes, more than the " +
                      std::to_string(IMAGE_MAX_BYTES) + " the chip holds";
            return false;
        default:
            *bytes = content;
            return true;
    }
}

}  // namespace

// A line of 0 is left out, since such a reason concerns the whole file.
std::string ImageError::Describe() const {
    std::string text = file;
    if (line > 0)
        text += ":" + std::to_string(line);
    return text + ": " + reason;
}

// `image` counts only when this returns true: its format is set before the content is checked, so
// a refusal can leave it changed.
bool ParseFirmwareImage(const std::string& name, const std::vector<uint8_t>& content,
                        FirmwareImage* image, ImageError* error) {
    *error = {name, 0, ""};
    // The content decides; the name only tells a damaged HEX file from a binary.
    if (LooksLikeIntelHex(content) || NamedLikeHex(name)) {
        HexRefusal refusal;
        image->format = ImageFormat::kIntelHex;
        // The capacity passed here holds HEX data to the chip's size, and a file without data
        // bytes is refused there too, so this path needs no CheckImageLength.
        if (ParseIntelHex(content, IMAGE_MAX_BYTES, &image->bytes, &refusal))
            return true;
        // Under another name the user may have meant a binary: say why it is read as HEX.
        const std::string why = NamedLikeHex(name)
                                    ? ""
                                    : " (the file begins with the record mark ':', so it is read "
                                      "as Intel HEX)";
        *error = {name, refusal.line, refusal.reason + why};
        return false;
    }
    image->format = ImageFormat::kBinary;
    return TakeBinary(content, &image->bytes, &error->reason);
}

// Only the exact argument "-" means standard input; a file of that name can be given as "./-".
std::string ImageName(const std::string& path) {
    return path == kStandardInputArg ? kStandardInputName : path;
}

// Piped input is parsed under the name "<stdin>", which has no HEX ending, so its content alone
// decides the format.
bool ReadFirmwareImage(const std::string& path, FirmwareImage* image, ImageError* error) {
    std::vector<uint8_t> content;
    std::string reason;
    const bool read = path == kStandardInputArg ? ReadStandardInput(&content, &reason)
                                                : ReadImageFile(path, &content, &reason);
    if (!read) {
        *error = {ImageName(path), 0, reason};
        return false;
    }
    return ParseFirmwareImage(ImageName(path), content, image, error);
}

}  // namespace cli
