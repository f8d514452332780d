/*
 * Checks version parsing without a real executable: an image is built in memory for a known
 * version, then parsed back whole, cut short or damaged, and finally read from disk. Input with no
 * readable version gives an empty optional.
 */
#include "platform/system/pe_version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sys::FileVersion;

TEST(PeVersion, ReadsTheVersionItWasBuiltWith) {
    // 65535 is the largest value a 16-bit part can hold, so truncation or sign extension shows up
    // here.
    for (const FileVersion& v :
         {FileVersion{8, 0, 0, 157}, FileVersion{8, 0, 1, 0}, FileVersion{65535, 1, 2, 65535}}) {
        const auto read = sys::parseFileVersion(sys::buildVersionedImage(v));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, v);
    }
}

TEST(PeVersion, DamagedOrForeignFilesHaveNoVersion) {
    const QByteArray good = sys::buildVersionedImage({8, 0, 0, 157});
    // Every truncation point must give "no version", never a crash or a wrong number.
    for (qsizetype n = 0; n < good.size(); n += 7) {
        const auto v = sys::parseFileVersion(good.left(n));
        // A cut that leaves the version data intact may still parse, but then only to the exact
        // version built.
        if (v) {
            EXPECT_EQ(*v, (FileVersion{8, 0, 0, 157})) << n;
        }
    }
    EXPECT_FALSE(sys::parseFileVersion(good.left(0x200)).has_value());
    QByteArray noSignature = good;
    // The replacement is also four bytes long, so every later offset stays put.
    noSignature.replace(QByteArray("\xBD\x04\xEF\xFE", 4), QByteArray(4, '\0'));
    EXPECT_FALSE(sys::parseFileVersion(noSignature).has_value());
    EXPECT_FALSE(sys::parseFileVersion("#!/bin/sh\necho ola\n").has_value());
    QByteArray badOffset = good;
    // The header offset at 0x3C is little-endian: 0xFF low and 0x7F high point it far past the
    // end.
    badOffset[0x3C] = char(0xFF);
    badOffset[0x3F] = char(0x7F);
    EXPECT_FALSE(sys::parseFileVersion(badOffset).has_value());
}

TEST(PeVersion, ReadsFromFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("vorma8.exe");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sys::buildVersionedImage({8, 0, 0, 157}));
    // Closing flushes the buffered bytes before the path is opened again.
    f.close();
    EXPECT_EQ(sys::readFileVersion(path), (FileVersion{8, 0, 0, 157}));
    EXPECT_FALSE(sys::readFileVersion(dir.filePath("nao_existe.exe")).has_value());
}
