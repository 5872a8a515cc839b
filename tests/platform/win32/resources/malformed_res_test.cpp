// SPDX-License-Identifier: MIT
// Truncated, damaged and random .res files: every load answers false or the full answer, and
// never reads outside the buffer (the sanitizer build of these tests checks the second part).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"
#include "platform/win32/resources/src/resfile_records.h"
#include "res/module.h"
#include "tests/platform/win32/resources/res_fixture.h"

namespace {

using restest::Bytes;
using restest::ResBuilder;
using win32::ResourceModule;

// Everything one module answers, so that two modules can be compared in one go.
struct Answers {
    std::vector<bool> found;
    std::vector<std::string> summaries;
};

std::string Summary(const win32::DialogTemplate& d) {
    std::string s = d.title + "|" + d.faceName + "|" + std::to_string(d.items.size());
    for (const auto& item : d.items)
        s += "|" + std::to_string(item.id) + item.text;
    return s;
}

Answers AskEverything(const ResourceModule& module, const std::vector<int>& dialogs,
                      const std::vector<UINT>& strings, int accelerators, int icon) {
    Answers a;
    auto note = [&a](bool ok, const std::string& summary) {
        a.found.push_back(ok);
        a.summaries.push_back(ok ? summary : "");
    };
    for (int id : dialogs) {
        win32::DialogTemplate dialog;
        bool ok = module.LoadDialog(id, dialog);
        note(ok, Summary(dialog));
    }
    for (UINT id : strings) {
        std::string text;
        bool ok = module.LoadString(id, text);
        note(ok, text);
    }
    std::vector<win32::AcceleratorEntry> table;
    bool ok = module.LoadAccelerators(accelerators, table);
    note(ok, std::to_string(table.size()));
    std::vector<win32::IconImageInfo> images;
    ok = module.LoadIconGroup(icon, images);
    note(ok, std::to_string(images.size()));
    std::vector<BYTE> file;
    ok = module.LoadIconFile(icon, file);
    note(ok, std::string(file.begin(), file.end()));
    win32::VersionInfo version;
    ok = module.LoadVersion(version);
    note(ok, std::to_string(version.strings.size()));
    return a;
}

Answers AskSmall(const ResourceModule& m) {
    return AskEverything(m, {7}, {19}, 7, 9);
}
Answers AskKorvane(const ResourceModule& m) {
    return AskEverything(m, {100, 102}, {101}, 102, 128);
}

// Cuts `whole` at every length (each copy in a buffer of exactly that size, so that an overread
// is an overread) and checks that a found resource is always the complete one, and that the
// last record (answer number `lastAnswer`) is not found before its data is all there.
void CheckEveryTruncation(const Bytes& whole, std::size_t lastDataEnd, std::size_t lastAnswer,
                          const std::function<Answers(const ResourceModule&)>& ask) {
    Answers full = ask(ResourceModule(whole.data(), whole.size()));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        Bytes cut(whole.begin(), whole.begin() + length);
        Answers answers = ask(ResourceModule(cut.data(), cut.size()));
        for (std::size_t i = 0; i < answers.found.size(); ++i) {
            if (!answers.found[i])
                continue;
            EXPECT_EQ(answers.summaries[i], full.summaries[i]) << "length " << length;
        }
        if (length < lastDataEnd) {
            EXPECT_FALSE(answers.found[lastAnswer]) << "length " << length;
        }
    }
}

TEST(MalformedRes, SmallModuleIsReadWhole) {
    ResBuilder small = restest::SmallModule();
    Answers answers = AskSmall(ResourceModule(small.bytes().data(), small.bytes().size()));
    const std::vector<bool> kFound = {true, true, true, true, true, false};  // no version
    EXPECT_EQ(answers.found, kFound);
    EXPECT_EQ(answers.summaries[0], "T|F|1|1OK");
    EXPECT_EQ(answers.summaries[1], "Hi");
}

TEST(MalformedRes, SmallModuleCutAtEveryLength) {
    ResBuilder small = restest::SmallModule();
    CheckEveryTruncation(small.bytes(), small.dataEnd(), 3, AskSmall);  // the icon group
}

TEST(MalformedRes, CompiledModuleCutAtEveryLength) {
    win32::ResourceRecord version;
    ASSERT_TRUE(restest::FindKorvaneRecord(win32::RES_TYPE_VERSION, 1, version));
    std::size_t versionEnd = version.data + version.size - restest::KorvaneRecordBytes().data();
    CheckEveryTruncation(restest::KorvaneBytes(), versionEnd, 6,
                         AskKorvane);  // the version comes last
}

// One damage to the small module and the answers it leaves; the others stay as in a whole file.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&, const ResBuilder&)> damage;
    std::vector<bool> found;  // dialog, string, accelerators, icon group, icon file, version
};

const std::vector<bool> kNothing(6, false);

bool NothingFound(const Answers& answers) {
    return std::none_of(answers.found.begin(), answers.found.end(), [](bool f) { return f; });
}

std::size_t DialogData(const ResBuilder& b) {
    return b.dataOffset(restest::SMALL_DIALOG);
}

std::vector<DamageCase> DamageCases() {
    using namespace restest;
    return {
        {"no leading empty record",
         [](Bytes& r, const ResBuilder&) { r.erase(r.begin(), r.begin() + 32); }, kNothing},
        {"leading record with data", [](Bytes& r, const ResBuilder&) { Poke32(r, 0, 4); },
         kNothing},
        {"data size past the end",
         [](Bytes& r, const ResBuilder& b) { Poke32(r, DialogData(b) - 32, 0xFFFFFFFF); },
         kNothing},
        {"header size below its fields",
         [](Bytes& r, const ResBuilder& b) { Poke32(r, DialogData(b) - 28, 8); }, kNothing},
        {"header size past the end",
         [](Bytes& r, const ResBuilder& b) { Poke32(r, DialogData(b) - 28, 0xFFFFFFF0); },
         kNothing},
        {"trailing bytes",
         [](Bytes& r, const ResBuilder&) {
             r.insert(r.end(), {1, 2, 3});
         },
         kNothing},
        {"type name without terminator",
         [](Bytes& r, const ResBuilder&) {
             r.resize(32 + 8);
             r.insert(r.end(), 64, 'A');
         },
         kNothing},
        {"dialog without the extended signature",
         [](Bytes& r, const ResBuilder& b) { Poke16(r, DialogData(b) + 2, 0); },
         {false, true, true, true, true, false}},
        {"dialog with more items than it holds",
         [](Bytes& r, const ResBuilder& b) { Poke16(r, DialogData(b) + 16, 2); },
         {false, true, true, true, true, false}},
        {"string longer than its bundle",
         [](Bytes& r, const ResBuilder& b) { Poke16(r, b.dataOffset(SMALL_STRINGS) + 6, 0x7FFF); },
         {true, false, true, true, true, false}},
        {"accelerator table without its last mark",
         [](Bytes& r, const ResBuilder& b) { Poke16(r, b.dataOffset(SMALL_ACCEL), FVIRTKEY); },
         {true, true, false, true, true, false}},
        {"icon group naming a missing image",
         [](Bytes& r, const ResBuilder& b) { Poke16(r, b.dataOffset(SMALL_GROUP) + 18, 2); },
         {true, true, true, false, false, false}},
        {"cursor group where an icon group belongs",
         [](Bytes& r, const ResBuilder& b) { Poke16(r, b.dataOffset(SMALL_GROUP) + 2, 2); },
         {true, true, true, false, false, false}},
    };
}

TEST(MalformedRes, DamageIsRefusedWhereItLies) {
    const ResBuilder small = restest::SmallModule();
    const Answers whole = AskSmall(ResourceModule(small.bytes().data(), small.bytes().size()));
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        Bytes damaged = small.bytes();
        c.damage(damaged, small);
        Answers answers = AskSmall(ResourceModule(damaged.data(), damaged.size()));
        EXPECT_EQ(answers.found, c.found);
        for (std::size_t i = 0; i < c.found.size(); ++i) {
            if (c.found[i]) {
                EXPECT_EQ(answers.summaries[i], whole.summaries[i]) << i;
            }
        }
    }
}

TEST(MalformedRes, RandomBytesAreRefused) {
    std::mt19937 random(20260101);
    for (int round = 0; round < 300; ++round) {
        Bytes garbage(1 + random() % 600);
        for (BYTE& b : garbage)
            b = static_cast<BYTE>(random());
        if (round % 2 == 1) {  // behind a proper leading record, to reach the next header
            Bytes lead = ResBuilder().bytes();
            garbage.insert(garbage.begin(), lead.begin(), lead.end());
        }
        ResourceModule module(garbage.data(), garbage.size());
        EXPECT_TRUE(NothingFound(AskSmall(module))) << "round " << round;
        EXPECT_TRUE(NothingFound(AskKorvane(module))) << "round " << round;
    }
}

// Every byte of a valid file replaced by a few telling values: the loads may answer either
// way, but must not read outside the buffer or fail to return.
TEST(MalformedRes, EveryByteChangedStaysInBounds) {
    const Bytes whole = restest::SmallModule().bytes();
    std::size_t answered = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (BYTE value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes changed = whole;
            changed[at] = value;
            answered += AskSmall(ResourceModule(changed.data(), changed.size())).found.size();
        }
    }
    EXPECT_EQ(answered, whole.size() * 5 * 6);
}

}  // namespace
