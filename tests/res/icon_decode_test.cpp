// SPDX-License-Identifier: MIT
// The icon as the window layer sees it: Qt's icon reader decodes all nine images. Qt applies
// the AND mask of 4 and 8 bpp images only (it takes 24 bpp ones for alpha-carrying), so the
// corners are checked there; compiled_resources_test checks every mask in the bytes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <vector>

#include "res/module.h"

namespace {

TEST(CompiledIconDecoding, QtReadsEveryImage) {
    std::vector<BYTE> file;
    ASSERT_TRUE(win32::ProgramResources().LoadIconFile(128, file));
    QByteArray data(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()));
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "ico");
    ASSERT_EQ(reader.imageCount(), 9);
    const int sizes[] = {48, 48, 48, 32, 32, 32, 16, 16, 16};
    const bool masked[] = {true, true, false, true, true, false, true, true, false};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(reader.jumpToImage(i));
        QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        int size = sizes[i];
        EXPECT_EQ(image.size(), QSize(size, size));
        if (masked[i]) {
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // outside the pins
        }
        QRgb centre = image.pixel(size / 2, size / 2);
        EXPECT_EQ(qAlpha(centre), 255);
        EXPECT_GT(qGreen(centre), qRed(centre));  // the arrow is green
    }
}

}  // namespace
