#include "platform/zip/zip_folder.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void put(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

TEST(ZipFolder, PacksEveryFileButArchivesAndReadsBack) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    QByteArray big;
    for (int i = 0; i < 20000; ++i) big += "10REGISTRO " + QByteArray::number(i) + "\r\n";
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/REC0325.TXT", big);
    put(folder + "/LEIS/LEI 12.DOC", "\xD0\xCF binario");
    put(folder + "/BALANCETE_02.ZIP", "arquivo de outro mês");
    put(folder + "/antigo.zip", "x");

    const QString archive = folder + "/BALANCETE_03.ZIP";
    const QStringList written = zipper::zipFolder(folder, archive);
    EXPECT_EQ(written, (QStringList{"IDE.TXT", "LEIS/LEI 12.DOC", "REC0325.TXT"}));

    const auto entries = zipper::readArchive(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "IDE.TXT");
    EXPECT_EQ(entries[0].data, "10IDE\r\n");
    EXPECT_EQ(entries[2].data, big);
    EXPECT_LT(QFileInfo(archive).size(), big.size() / 3);  // deflated

    QProcess unzip;
    unzip.start("unzip", {"-tq", archive});
    if (unzip.waitForStarted() && unzip.waitForFinished()) {
        EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    }

    // A second run replaces the archive and still leaves archives out.
    put(folder + "/IDE.TXT", "10IDE NOVO\r\n");
    zipper::zipFolder(folder, archive);
    EXPECT_EQ(zipper::readArchive(archive)[0].data, "10IDE NOVO\r\n");
    EXPECT_FALSE(QFile::exists(folder + "/.ordax-zip-BALANCETE_03.ZIP"));
}

TEST(ZipFolder, FailuresRaiseAndKeepTheOldArchive) {
    QTemporaryDir dir;
    EXPECT_THROW(zipper::zipFolder(dir.filePath("nao_existe"), dir.filePath("x.zip")), zipper::ZipError);

    const QString folder = dir.filePath("PPA_LDO_LOA");
    QDir().mkpath(folder);
    const QString archive = folder + "/PPA_LDO_LOA.ZIP";
    EXPECT_THROW(zipper::zipFolder(folder, archive), zipper::ZipError);  // nothing to pack
    EXPECT_FALSE(QFile::exists(archive));

    put(folder + "/IDE.TXT", "10IDE\r\n");
    zipper::zipFolder(folder, archive);
    const QByteArray before = [&] {
        QFile f(archive);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A failed run (here: nothing left to pack) leaves the previous archive as it was.
    QFile::remove(folder + "/IDE.TXT");
    EXPECT_THROW(zipper::zipFolder(folder, archive), zipper::ZipError);
    QFile f(archive);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);

    // A target that cannot be replaced raises and leaves no temporary file behind.
    put(folder + "/IDE.TXT", "10IDE\r\n");
    QDir().mkpath(folder + "/SUB.ZIP/x");
    EXPECT_THROW(zipper::zipFolder(folder, folder + "/SUB.ZIP"), zipper::ZipError);
    EXPECT_FALSE(QFile::exists(folder + "/.ordax-zip-SUB.ZIP"));
}
