// SPDX-License-Identifier: MIT
// Choosing the image: sizes accepted and rejected with their boxes, and a rejected choice that
// leaves the earlier one in place, down to the bytes a start then sends.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "tests/download/download_fixture.h"

using testsupport::RunModal;

namespace {

// A file of `size` bytes without writing them all: the large ones are sparse.
std::string MakeFileOfSize(const std::string& dir, uint64_t size) {
    std::string path = dir + "/sized.bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file)
        return path;
    EXPECT_EQ(ftruncate(fileno(file), static_cast<off_t>(size)), 0);
    std::fclose(file);
    return path;
}

// A name in the folder that exists but no program can open for reading: a socket.
std::string MakeUnopenableFile(const std::string& dir) {
    std::string path = dir + "/socket.bin";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);  // the name stays behind
    return path;
}

struct SizeCase {
    const char* name;
    uint64_t size;
    const char* answer;  // the button pressed in the box
    const char* box;     // nullptr: accepted, no box
    std::vector<std::string> buttons;
};

// Named in test listings by its name alone.
inline void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class ImageSize : public DownloadTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(ImageSize, IsAcceptedOrRejectedWithItsBox) {
    const SizeCase& c = GetParam();
    std::string path = MakeFileOfSize(m_dir, c.size);
    m_boxes->SetAnswer(c.answer);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        bool accepted = c.box == nullptr;
        EXPECT_EQ(dlg.m_bFileReady != FALSE, accepted);
        EXPECT_EQ(Enabled(dlg, IDC_BTN_START), accepted);
        EXPECT_EQ(WindowText(dlg.m_staticFile.m_hWnd), accepted ? "sized.bin" : "尚未添加文件!");
        EXPECT_EQ(dlg.m_strImagePath.Std(), accepted ? path : "");
    });
    EXPECT_EQ(m_files->Answered(), 1);
    if (!c.box) {
        EXPECT_TRUE(m_boxes->Boxes().empty());
        return;
    }
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text, c.box);
    EXPECT_EQ(m_boxes->Boxes()[0].buttons, c.buttons);
}

const std::vector<std::string> kOk = {"确定"};
const std::vector<std::string> kYesNo = {"是(&Y)", "否(&N)"};

INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageSize,
    testing::Values(
        SizeCase{"Empty", 0, "", "文件为空，请重新选择文件！", kOk},
        SizeCase{"OneByte", 1, "", nullptr, {}}, SizeCase{"Capacity", 5120, "", nullptr, {}},
        SizeCase{"OneOverAnsweredYes", 5121, "是", "文件太长，请重新选择文件！", kYesNo},
        SizeCase{"OneOverAnsweredNo", 5121, "否", "文件太长，请重新选择文件！", kYesNo},
        // 32-bit lengths would make these empty and 1 byte long.
        SizeCase{"FourGiB", uint64_t{1} << 32, "", "文件太长，请重新选择文件！", kYesNo},
        SizeCase{"FourGiBAndOne", (uint64_t{1} << 32) + 1, "", "文件太长，请重新选择文件！",
                 kYesNo}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// A FIFO of that name: opening it to read would wait for a writer, reading it would never end.
std::string MakeFifo(const std::string& dir) {
    std::string path = dir + "/fifo.bin";
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

struct RejectedChoice {
    const char* name;
    std::function<std::string(const std::string& dir)> make;
    const char* boxEnd;  // how the rejection's box text ends
};

// Named in test listings by its name alone.
inline void PrintTo(const RejectedChoice& c, std::ostream* out) {
    *out << c.name;
}

class RejectedChoiceKeepsTheEarlierFile : public DownloadTest,
                                          public testing::WithParamInterface<RejectedChoice> {
protected:
    std::string MakeRejected() { return GetParam().make(m_dir); }
};

TEST_P(RejectedChoiceKeepsTheEarlierFile, AndStartSendsTheEarlierFile) {
    StartDevice();
    std::vector<uint8_t> image = Pattern(700);
    std::string good = WriteImage(image, "good.bin");
    std::string rejected = MakeRejected();
    FifoUnblocker unblocker(rejected);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, good);
        AddFile(dlg, rejected);
        ASSERT_EQ(m_boxes->Boxes().size(), 1u) << "the rejection";
        std::string text = m_boxes->Boxes()[0].text;
        std::string end = GetParam().boxEnd;
        EXPECT_TRUE(text.size() >= end.size() &&
                    text.compare(text.size() - end.size(), end.size(), end) == 0)
            << text;
        EXPECT_EQ(dlg.m_strImagePath.Std(), good);
        EXPECT_EQ(WindowText(dlg.m_staticFile.m_hWnd), "good.bin");
        EXPECT_TRUE(Enabled(dlg, IDC_BTN_START));
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(2, 20000));
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(m_files->Answered(), 2);
    EXPECT_EQ(BoxTexts().back(), "下载完成！校验无误！");
    devsim::Download d = LastDownload();
    EXPECT_TRUE(d.completed);
    image.resize(5120, 0);
    EXPECT_EQ(d.image, image);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RejectedChoiceKeepsTheEarlierFile,
    testing::Values(
        RejectedChoice{"Empty", [](const std::string& dir) { return MakeFileOfSize(dir, 0); },
                       "文件为空，请重新选择文件！"},
        RejectedChoice{"TooLong", [](const std::string& dir) { return MakeFileOfSize(dir, 5121); },
                       "文件太长，请重新选择文件！"},
        RejectedChoice{"Unopenable", [](const std::string& dir) { return MakeUnopenableFile(dir); },
                       "：无法访问该文件。"},
        // Refused at once as no regular file, with the box of a file that cannot be opened.
        RejectedChoice{"Fifo", MakeFifo, "：文件无效。"}),
    [](const testing::TestParamInfo<RejectedChoice>& info) { return info.param.name; });
