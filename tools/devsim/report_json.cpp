// SPDX-License-Identifier: MIT
#include "tools/devsim/report_json.h"

#include "tools/devsim/hex.h"
#include "tools/devsim/json_writer.h"

namespace devsim {

namespace {

// Turns a report into one JSON object: totals first, then the downloads with their frames, replies
// and violations, then the boards if there are some. Each record type has a writer that opens and
// closes its own object, and WriteList puts a row of them under a key. They all append to the same
// JsonWriter, so the order of calls is the order of fields, and each Open needs its Close. A frame
// must have at least six bytes, because its command is read from index 5.
void WriteFrame(JsonWriter* json, const FrameRecord& frame) {
    json->Open('{');
    json->NumberField("first_ms", frame.first_ms);
    json->NumberField("time_ms", frame.time_ms);
    json->StringField("command", CommandName(frame.bytes[5]));
    json->BoolField("well_formed", frame.well_formed);
    json->StringField("bytes", HexString(frame.bytes));
    json->Close('}');
}

// The write sizes add up to the length of the written bytes, so a reader can tell where they were
// cut: 12 bytes cut at 4 give [4, 8].
void WriteReply(JsonWriter* json, const ReplyRecord& reply) {
    json->Open('{');
    json->NumberField("time_ms", reply.time_ms);
    json->IntegerField("number", reply.number);
    json->StringField("kind", reply.kind);
    json->StringField("frame", HexString(reply.frame));
    json->StringField("written", HexString(reply.written));
    json->Key("writes");
    json->Open('[');
    for (size_t size : reply.writes) {
        json->Integer(static_cast<long long>(size));
    }
    json->Close(']');
    json->Close('}');
}

// Carries both the identifier and the readable text of the kind. The frame number is an index into
// the frames list of the same download, and -1 is written as it stands when no frame is concerned.
void WriteViolation(JsonWriter* json, const Violation& violation) {
    json->Open('{');
    json->NumberField("time_ms", violation.time_ms);
    json->StringField("kind", ViolationId(violation.kind));
    json->StringField("text", ViolationText(violation.kind));
    json->IntegerField("frame", violation.frame);
    json->StringField("detail", violation.detail);
    json->Close('}');
}

// write_item is called with the writer and one item, so the record writers here can be passed by
// name. An empty list still writes its key, with [] as the value.
template <typename Item, typename WriteItem>
void WriteList(JsonWriter* json, const char* key, const std::vector<Item>& items,
               WriteItem write_item) {
    json->Key(key);
    json->Open('[');
    for (const Item& item : items) {
        write_item(json, item);
    }
    json->Close(']');
}

void WriteCounts(JsonWriter* json, const Download& download) {
    json->IntegerField("sync_count", download.sync_count);
    json->IntegerField("ignored_syncs", download.ignored_syncs);
    json->IntegerField("blocks_stored", download.blocks_stored);
    json->Key("missing_blocks");
    json->Open('[');
    // Lists the gaps and not the stored blocks, so a full download gives []. If blocks 0 to 37
    // were stored, this gives [38, 39]. block_stored is created with kBlockCount entries, which
    // keeps the index in range.
    for (int block = 0; block < kBlockCount; ++block) {
        if (!download.block_stored[block]) {
            json->Integer(block);
        }
    }
    json->Close(']');
}

// While a download runs, its end reads "running" and ended_ms has no meaning yet. The image starts
// out as zeros, so missing_blocks is what tells a block of zeros from one that was not stored.
void WriteDownload(JsonWriter* json, const Download& download) {
    json->Open('{');
    json->NumberField("started_ms", download.started_ms);
    json->NumberField("ended_ms", download.ended_ms);
    json->StringField("end", EndReasonId(download.end));
    json->BoolField("greeted", download.greeted);
    json->BoolField("completed", download.completed);
    WriteCounts(json, download);
    json->StringField("image", HexString(download.image));
    WriteList(json, "frames", download.frames, WriteFrame);
    WriteList(json, "replies", download.replies, WriteReply);
    WriteList(json, "violations", download.violations, WriteViolation);
    json->Close('}');
}

// The download number is an index into the downloads list, or -1 before the board has one.
// ended_ms counts only when ended is true.
void WriteBoard(JsonWriter* json, const BoardRecord& board) {
    json->Open('{');
    json->IntegerField("board", board.number);
    json->BoolField("misbehaving", board.misbehaving);
    json->NumberField("inserted_ms", board.inserted_ms);
    json->BoolField("ended", board.ended);
    json->NumberField("ended_ms", board.ended_ms);
    json->IntegerField("download", board.download);
    json->BoolField("completed", board.completed);
    json->IntegerField("chatter_writes", board.chatter_writes);
    json->IntegerField("stray_host_bytes", board.stray_host_bytes);
    json->Close('}');
}

}  // namespace

std::string ReportToJson(const Report& report) {
    JsonWriter json;
    json.Open('{');
    // Comes from the same function as the process's exit status, so the two agree unless writing
    // the report file failed.
    json.IntegerField("exit_code", ReportExitCode(report));
    json.IntegerField("completed_downloads", report.CompletedCount());
    json.IntegerField("violation_count", static_cast<long long>(report.ViolationCount()));
    WriteList(&json, "downloads", report.downloads, WriteDownload);
    // Without a production line the key is left out, not written as an empty list.
    if (!report.boards.empty()) {
        WriteList(&json, "boards", report.boards, WriteBoard);
    }
    json.Close('}');
    return json.text() + "\n";
}

}  // namespace devsim
