#include "platform/zip/zip_folder.h"
#include "pasta_imutavel.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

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

namespace {

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A process of its own that takes the folder's packing lock and dies without letting it go, as a
// program killed while it packs.
bool travaEMorre(const QString& folder) {
    QProcess filho;
    filho.start(ZIP_TRAVA_E_MORRE, {folder + "/.ordax-zip.lock"});
    return filho.waitForFinished(30000) && filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0 &&
           QFile::exists(folder + "/.ordax-zip.lock");
}

}  // namespace

TEST(ZipFiles, PacksTheGivenFilesOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/REC0325.TXT", "10REC\r\n");
    put(folder + "/OPS1125.TXT", "10OPS DE OUTRO MÊS\r\n");
    put(folder + "/SUP012325.doc", "lei");
    const QString archive = folder + "/BALANCETE_03.ZIP";
    // Relative names and absolute paths inside the folder, in the order given.
    EXPECT_EQ(zipper::zipFiles(folder, {folder + "/REC0325.TXT", "IDE.TXT", "SUP012325.doc"}, archive),
              (QStringList{"REC0325.TXT", "IDE.TXT", "SUP012325.doc"}));
    QStringList nomes;
    for (const auto& e : zipper::readArchive(archive)) nomes << e.name;
    EXPECT_EQ(nomes, (QStringList{"REC0325.TXT", "IDE.TXT", "SUP012325.doc"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"BALANCETE_03.ZIP", "IDE.TXT", "OPS1125.TXT", "REC0325.TXT", "SUP012325.doc"}));

    // A listed file that is gone, or one outside the folder, fails the archive and keeps the old one.
    const QByteArray antes = bytes(archive);
    put(dir.filePath("FORA.TXT"), "x");
    EXPECT_THROW(zipper::zipFiles(folder, {"IDE.TXT", "ANL0325.TXT"}, archive), zipper::ZipError);
    EXPECT_THROW(zipper::zipFiles(folder, {"IDE.TXT", dir.filePath("FORA.TXT")}, archive), zipper::ZipError);
    EXPECT_THROW(zipper::zipFiles(folder, {}, archive), zipper::ZipError);
    EXPECT_EQ(bytes(archive), antes);
}

// A packing killed midway leaves its temporary files and its lock behind: the next packing of the
// folder, or its clean-up, takes the lock over and removes them.
TEST(ZipFiles, LeftoversOfAKilledPackingAreRemoved) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/.ordax-zip-BALANCETE_11.ZIP.Xa91Qz", "PK pela metade");
    put(folder + "/.ordax-zip-BALANCETE_11.ZIP", "PK pela metade");
    put(folder + "/.outro-oculto", "do usuário");
    ASSERT_TRUE(travaEMorre(folder));

    // While a live packing holds the lock, nothing of it is touched.
    {
        QLockFile viva(folder + "/.ordax-zip.lock");
        viva.setStaleLockTime(0);
        ASSERT_TRUE(viva.tryLock(5000));
        EXPECT_EQ(zipper::removeLeftovers(folder), 0);
        EXPECT_TRUE(QFile::exists(folder + "/.ordax-zip-BALANCETE_11.ZIP.Xa91Qz"));
        // The killed one's lock again, as it was left.
        viva.unlock();
    }
    ASSERT_TRUE(travaEMorre(folder));

    EXPECT_EQ(zipper::removeLeftovers(folder), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{".outro-oculto", "IDE.TXT"}));

    // The same when the next packing comes first.
    put(folder + "/.ordax-zip-BALANCETE_11.ZIP.Yb02Rw", "PK pela metade");
    zipper::zipFiles(folder, {"IDE.TXT"}, folder + "/BALANCETE_10.ZIP");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".outro-oculto", "BALANCETE_10.ZIP", "IDE.TXT"}));
}

// Regular files only: a symbolic link standing where a file to pack is expected (to a file outside
// the folder, or to a file of the folder) is never followed; the error names it and no archive is
// written.
TEST(ZipFiles, ALinkIsNeverFollowed) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(dir.filePath("segredo.txt"), "o que o link aponta");
    ASSERT_TRUE(QFile::link(dir.filePath("segredo.txt"), folder + "/SUP012325.doc"));
    ASSERT_TRUE(QFile::link(folder + "/IDE.TXT", folder + "/LEI.doc"));
    for (const char* link : {"SUP012325.doc", "LEI.doc"}) {
        SCOPED_TRACE(link);
        try {
            zipper::zipFiles(folder, {"IDE.TXT", link}, folder + "/BALANCETE_03.ZIP");
            ADD_FAILURE() << "compactou o link";
        } catch (const zipper::ZipError& e) {
            EXPECT_EQ(e.message().toStdString(),
                      (folder + "/" + link +
                       " é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na pasta o "
                       "próprio arquivo no lugar do link")
                          .toStdString());
        }
        EXPECT_FALSE(QFile::exists(folder + "/BALANCETE_03.ZIP"));
    }
}

namespace {

// What the packing raised, or empty when it wrote the archive.
QString falhaDe(const std::function<void()>& compacta) {
    try {
        compacta();
    } catch (const zipper::ZipError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

// A link standing where the packing puts a file of its own (its lock, its temporary file, the
// archive, a leftover to remove) or where it expects the folder is refused by name before anything
// is written; what it points to stays as it was, and so does the link.
TEST(ZipFiles, LinksInPlaceOfThePackingsOwnFilesAreRefused) {
    const struct {
        const char* nome;  // the link, in the folder ("" for the folder itself)
        const char* mensagem;
    } casos[] = {
        {".ordax-zip.lock", " é um link simbólico (atalho) no lugar de um arquivo da compactação"},
        {".ordax-zip-BALANCETE_03.ZIP",
         " é um link simbólico (atalho) no lugar de um arquivo da compactação"},
        {".ordax-zip-BALANCETE_11.ZIP.Xa91Qz",
         " é um link simbólico (atalho) no lugar de um arquivo da compactação"},
        {"BALANCETE_03.ZIP", " é um link simbólico (atalho) no lugar de um arquivo da compactação"},
        {"", " é um link simbólico (atalho), não uma pasta: nada foi compactado através dele"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir dir;
        const QString fora = dir.filePath("FORA");
        put(fora + "/vitima.txt", "do outro usuário");
        put(fora + "/IDE.TXT", "10IDE DE OUTRA PASTA\r\n");
        const QString real = dir.filePath("REAL");
        put(real + "/IDE.TXT", "10IDE\r\n");
        QString folder = real;
        QString link = real + "/" + c.nome;
        if (*c.nome == 0) {
            folder = link = dir.filePath("BALANCETE");
            ASSERT_TRUE(QFile::link(fora, link));
        } else {
            ASSERT_TRUE(QFile::link(fora + "/vitima.txt", link));
        }
        const QString falha =
            falhaDe([&] { zipper::zipFiles(folder, {"IDE.TXT"}, folder + "/BALANCETE_03.ZIP"); });
        EXPECT_TRUE(falha.startsWith((*c.nome ? link : "A pasta " + link) + c.mensagem))
            << falha.toStdString();
        EXPECT_EQ(bytes(fora + "/vitima.txt"), "do outro usuário");
        EXPECT_EQ(QDir(fora).entryList(QDir::Files | QDir::Hidden), (QStringList{"IDE.TXT", "vitima.txt"}));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (*c.nome == '.') {
            EXPECT_EQ(falhaDe([&] { zipper::removeLeftovers(folder, true); }).left(link.size()), link);
            EXPECT_TRUE(QFileInfo(link).isSymLink());
        }
    }
}

// The probe that finds why a folder refuses the archive is created exclusively: a link planted
// under its name is named, and what it points to is not truncated.
TEST(ZipFiles, TheFolderProbeNeverWritesThroughALink) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(dir.filePath("vitima.txt"), "do outro usuário");
    const QString sonda = folder + "/.ordax-zip-sonda-" + QString::number(::getpid());
    ASSERT_TRUE(QFile::link(dir.filePath("vitima.txt"), sonda));
    ASSERT_TRUE(Imutavel(folder, true)) << "sem suporte ao atributo imutável";
    const auto libera = qScopeGuard([&] { Imutavel(folder, false); });
    const QString falha =
        falhaDe([&] { zipper::zipFiles(folder, {"IDE.TXT"}, folder + "/BALANCETE_03.ZIP"); });
    EXPECT_TRUE(falha.startsWith(sonda + " é um link simbólico (atalho)")) << falha.toStdString();
    EXPECT_EQ(bytes(dir.filePath("vitima.txt")), "do outro usuário");
}

// A packing lock of another workstation, recent: the packing does not wait for it, and only the
// run that holds the folder (the lock's run lost it) takes it over.
TEST(ZipFiles, ALockOfAnotherWorkstationIsNotWaitedForAndTheFoldersHolderTakesItOver) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/.ordax-zip-BALANCETE_03.ZIP.Xa91Qz", "PK pela metade");
    put(folder + "/.ordax-zip.lock", "4242\nordax\nestacao-que-caiu\n");
    const QString archive = folder + "/BALANCETE_03.ZIP";
    EXPECT_EQ(falhaDe([&] { zipper::zipFiles(folder, {"IDE.TXT"}, archive); }),
              "Outro arquivo compactado está sendo gravado em " + folder);
    EXPECT_EQ(zipper::removeLeftovers(folder), 0);
    EXPECT_FALSE(QFile::exists(archive));

    EXPECT_EQ(zipper::removeLeftovers(folder, true), 1);
    put(folder + "/.ordax-zip.lock", "4242\nordax\nestacao-que-caiu\n");
    EXPECT_EQ(zipper::zipFiles(folder, {"IDE.TXT"}, archive, {}, true), QStringList{"IDE.TXT"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"BALANCETE_03.ZIP", "IDE.TXT"}));
}
