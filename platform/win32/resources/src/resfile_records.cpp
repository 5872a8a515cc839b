// SPDX-License-Identifier: MIT
// Walking the record list of a .res file. Each record: DataSize, HeaderSize, TYPE, NAME (each
// 0xFFFF + number or a UTF-16 string), DWORD alignment, DataVersion, MemoryFlags, LanguageId,
// Version, Characteristics; then the data, padded to a DWORD. A 32-bit .res opens with an
// empty record, which tells it apart from the 16-bit format.
#include "platform/win32/resources/src/resfile_records.h"

#include <vector>

namespace win32 {
namespace {

// Reads the record at the reader's offset and leaves the reader at the next record.
bool ReadRecord(ByteReader& reader, const BYTE* file, ResourceRecord& out) {
    std::size_t start = reader.Offset();
    DWORD dataSize = 0, headerSize = 0, dataVersion = 0, version = 0, characteristics = 0;
    WORD memoryFlags = 0;
    ResourceRecord record;
    if (!reader.ReadDword(dataSize) || !reader.ReadDword(headerSize) ||
        !reader.ReadNameOrOrdinal(record.type) || !reader.ReadNameOrOrdinal(record.name)) {
        return false;
    }
    reader.AlignToDword();
    if (!reader.ReadDword(dataVersion) || !reader.ReadWord(memoryFlags) ||
        !reader.ReadWord(record.language) || !reader.ReadDword(version) ||
        !reader.ReadDword(characteristics)) {
        return false;
    }
    std::size_t parsed = reader.Offset() - start;
    if (headerSize < parsed || !reader.Seek(start) || !reader.Skip(headerSize))
        return false;
    record.data = file + reader.Offset();
    record.size = dataSize;
    if (!reader.Skip(dataSize))
        return false;
    reader.AlignToDword();  // the last record's padding may be missing: nothing follows it
    out = std::move(record);
    return true;
}

bool IsLeadingEmptyRecord(const ResourceRecord& record) {
    return record.size == 0 && record.type.isOrdinal && record.type.ordinal == 0;
}

bool Matches(const NameOrOrdinal& id, int number) {
    if (number == ANY_RESOURCE_NAME)
        return true;
    return id.isOrdinal && id.ordinal == number;
}

bool ReadAllRecords(const BYTE* file, std::size_t size, std::vector<ResourceRecord>& out) {
    if (file == nullptr || size == 0)
        return false;
    ByteReader reader(file, size);
    std::vector<ResourceRecord> records;
    while (reader.Remaining() > 0) {
        ResourceRecord record;
        if (!ReadRecord(reader, file, record))
            return false;
        records.push_back(std::move(record));
    }
    if (records.empty() || !IsLeadingEmptyRecord(records.front()))
        return false;
    out = std::move(records);
    return true;
}

}  // namespace

bool FindResourceRecord(const BYTE* file, std::size_t size, WORD type, int name,
                        ResourceRecord& out) {
    std::vector<ResourceRecord> records;
    if (!ReadAllRecords(file, size, records))
        return false;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const ResourceRecord& record = records[i];
        if (Matches(record.type, type) && Matches(record.name, name)) {
            out = record;
            return true;
        }
    }
    return false;
}

}  // namespace win32
