#include "platform/zip/zip_folder.h"
#include "pasta_imutavel.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void put(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the packing raised, or empty when it wrote the archive.
QString falhaDe(const std::function<void()>& compacta) {
    try {
        compacta();
    } catch (const zipper::ZipError& e) {
        return e.message();
    }
    return QString();
}

compartilhada::Pasta abre(const QString& folder) {
    compartilhada::Pasta pasta;
    EXPECT_EQ(compartilhada::Pasta::abre(folder, pasta), 0) << folder.toStdString();
    return pasta;
}

QStringList nomes(const QString& archive) {
    QStringList n;
    for (const auto& e : zipper::readArchive(archive)) n << e.name;
    return n;
}

// The temporary files (and whatever else of their prefix) that stand in the folder.
QStringList temporarios(const QString& folder) {
    return QDir(folder).entryList({QLatin1String(zipper::kPrefixoTemporario) + u'*'},
                                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Runs `f` on a thread of its own, as the program packs; one that hangs (a pipe opened, a device
// read) ends the test program instead of leaving ctest waiting.
void semTravar(const std::function<void()>& f) {
    std::packaged_task<void()> tarefa(f);
    auto fim = tarefa.get_future();
    std::thread t(std::move(tarefa));
    if (fim.wait_for(std::chrono::seconds(60)) == std::future_status::timeout) {
        std::fprintf(stderr, "A compactação não terminou em 60 s: travou\n");
        std::_Exit(1);
    }
    t.join();
    fim.get();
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
    EXPECT_EQ(temporarios(folder), QStringList());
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
    EXPECT_EQ(temporarios(folder), QStringList());
}

// The walk takes the regular files of the folder's own tree: a link (to a folder or a file outside)
// is neither followed nor packed, a pipe is not opened, an old lock file and leftovers stay out.
TEST(ZipFolder, WalksTheTreeWithoutFollowingLinks) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/LEIS/LEI 12.DOC", "lei");
    put(folder + "/.ordax-zip.lock", "4242\nordax\nestacao\n");
    put(folder + "/.ordax-zip-BALANCETE_02.ZIP-0123456789abcdef", "PK pela metade");
    put(dir.filePath("FORA/SEGREDO.TXT"), "de outro usuário");
    ASSERT_TRUE(QFile::link(dir.filePath("FORA"), folder + "/ATALHO"));
    ASSERT_TRUE(QFile::link(dir.filePath("FORA/SEGREDO.TXT"), folder + "/LEIS/SEGREDO.TXT"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/FILA").constData(), 0600), 0);

    QStringList escritos;
    semTravar([&] { escritos = zipper::zipFolder(folder, folder + "/BALANCETE_03.ZIP"); });
    EXPECT_EQ(escritos, (QStringList{"IDE.TXT", "LEIS/LEI 12.DOC"}));
    EXPECT_EQ(nomes(folder + "/BALANCETE_03.ZIP"), escritos);
}

TEST(ZipFiles, PacksTheGivenFilesOnly) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/REC0325.TXT", "10REC\r\n");
    put(folder + "/OPS1125.TXT", "10OPS DE OUTRO MÊS\r\n");
    put(folder + "/SUP012325.doc", "lei");
    const QString archive = folder + "/BALANCETE_03.ZIP";
    const compartilhada::Pasta pasta = abre(folder);
    // In the order given.
    EXPECT_EQ(zipper::zipFiles(pasta, {"REC0325.TXT", "IDE.TXT", "SUP012325.doc"}, "BALANCETE_03.ZIP"),
              (QStringList{"REC0325.TXT", "IDE.TXT", "SUP012325.doc"}));
    EXPECT_EQ(nomes(archive), (QStringList{"REC0325.TXT", "IDE.TXT", "SUP012325.doc"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"BALANCETE_03.ZIP", "IDE.TXT", "OPS1125.TXT", "REC0325.TXT", "SUP012325.doc"}));

    // A listed file that is gone, or one outside the folder, fails the archive and keeps the old one.
    const QByteArray antes = bytes(archive);
    put(dir.filePath("FORA.TXT"), "x");
    EXPECT_THROW(zipper::zipFiles(pasta, {"IDE.TXT", "ANL0325.TXT"}, "BALANCETE_03.ZIP"), zipper::ZipError);
    EXPECT_THROW(zipper::zipFiles(pasta, {"IDE.TXT", dir.filePath("FORA.TXT")}, "BALANCETE_03.ZIP"),
                 zipper::ZipError);
    EXPECT_THROW(zipper::zipFiles(pasta, {}, "BALANCETE_03.ZIP"), zipper::ZipError);
    EXPECT_EQ(bytes(archive), antes);
}

// A packing killed midway leaves its temporary files behind: the clean-up removes them and only
// them (not a link, a folder or another hidden file of the folder).
TEST(ZipFiles, LeftoversOfAKilledPackingAreRemoved) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/.ordax-zip-BALANCETE_11.ZIP.Xa91Qz", "PK pela metade");
    put(folder + "/.ordax-zip-BALANCETE_11.ZIP", "PK pela metade");
    put(folder + "/.outro-oculto", "do usuário");
    put(dir.filePath("vitima.txt"), "do outro usuário");
    ASSERT_TRUE(QFile::link(dir.filePath("vitima.txt"), folder + "/.ordax-zip-BALANCETE_12.ZIP"));
    ASSERT_TRUE(QDir().mkpath(folder + "/.ordax-zip-BALANCETE_13.ZIP"));

    EXPECT_EQ(zipper::removeLeftovers(abre(folder)), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{".ordax-zip-BALANCETE_12.ZIP", ".ordax-zip-BALANCETE_13.ZIP", ".outro-oculto",
                           "IDE.TXT"}));
    EXPECT_EQ(bytes(dir.filePath("vitima.txt")), "do outro usuário");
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
    const compartilhada::Pasta pasta = abre(folder);
    for (const char* link : {"SUP012325.doc", "LEI.doc"}) {
        SCOPED_TRACE(link);
        try {
            zipper::zipFiles(pasta, {"IDE.TXT", link}, "BALANCETE_03.ZIP");
            ADD_FAILURE() << "compactou o link";
        } catch (const zipper::ZipError& e) {
            EXPECT_EQ(
                e.message().toStdString(),
                (folder + "/" + link +
                 " é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na pasta o "
                 "próprio arquivo no lugar do link")
                    .toStdString());
        }
        EXPECT_FALSE(QFile::exists(folder + "/BALANCETE_03.ZIP"));
    }
}

// A link standing where the packing puts a file of its own or where it expects the folder: at the
// archive's name, or in place of the folder, it is refused by name before anything is written; at
// a name of the temporary files' prefix it is left alone (the temporary file takes a new name of
// its own, and the clean-up removes regular files only). What it points to stays as it was, and
// so does the link.
TEST(ZipFiles, LinksInPlaceOfThePackingsOwnFilesAreRefusedOrLeftAlone) {
    const struct {
        const char* nome;      // the link, in the folder ("" for the folder itself)
        const char* mensagem;  // nullptr: the archive is written
    } casos[] = {
        {".ordax-zip-BALANCETE_03.ZIP", nullptr},
        {".ordax-zip-BALANCETE_11.ZIP.Xa91Qz", nullptr},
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
        const QString falha = falhaDe([&] {
            if (*c.nome == 0) {
                zipper::zipFolder(folder, folder + "/BALANCETE_03.ZIP");
            } else {
                zipper::zipFiles(abre(folder), {"IDE.TXT"}, "BALANCETE_03.ZIP");
            }
        });
        if (c.mensagem) {
            EXPECT_TRUE(falha.startsWith((*c.nome ? link : "A pasta " + link) + c.mensagem))
                << falha.toStdString();
        } else {
            EXPECT_EQ(falha, QString());
            EXPECT_EQ(zipper::readArchive(folder + "/BALANCETE_03.ZIP")[0].data, "10IDE\r\n");
            EXPECT_EQ(zipper::removeLeftovers(abre(folder)), 0);
        }
        EXPECT_EQ(bytes(fora + "/vitima.txt"), "do outro usuário");
        EXPECT_EQ(QDir(fora).entryList(QDir::Files | QDir::Hidden), (QStringList{"IDE.TXT", "vitima.txt"}));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// A folder that refuses the archive is told by the system's error and the folder (made so for
// real: the immutable flag stops root too). The probe that finds why is created exclusively: a link
// planted under its name is named, and what it points to is not truncated.
TEST(ZipFiles, TheFolderProbeNeverWritesThroughALink) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(dir.filePath("vitima.txt"), "do outro usuário");
    const compartilhada::Pasta pasta = abre(folder);
    {
        ASSERT_TRUE(Imutavel(folder, true)) << "sem suporte ao atributo imutável";
        const auto libera = qScopeGuard([&] { Imutavel(folder, false); });
        try {
            zipper::zipFiles(pasta, {"IDE.TXT"}, "BALANCETE_03.ZIP");
            ADD_FAILURE() << "gravou na pasta imutável";
        } catch (const zipper::ZipError& e) {
            EXPECT_EQ(e.systemError(), EPERM) << e.message().toStdString();
            EXPECT_EQ(e.path(), folder);
        }
    }
    const QString sonda = folder + "/.ordax-zip-sonda-" + QString::number(::getpid());
    ASSERT_TRUE(QFile::link(dir.filePath("vitima.txt"), sonda));
    ASSERT_TRUE(Imutavel(folder, true)) << "sem suporte ao atributo imutável";
    const auto libera = qScopeGuard([&] { Imutavel(folder, false); });
    const QString falha = falhaDe([&] { zipper::zipFiles(pasta, {"IDE.TXT"}, "BALANCETE_03.ZIP"); });
    EXPECT_TRUE(falha.startsWith(sonda + " é um link simbólico (atalho)")) << falha.toStdString();
    EXPECT_EQ(bytes(dir.filePath("vitima.txt")), "do outro usuário");
}

// The packing takes no lock: a `.ordax-zip.lock` left by an older version of the program, or put
// there by someone else, is neither opened nor removed, whatever it is. A link to a pipe (which an
// open would wait on) or to /dev/zero (which a read would never end) makes a packing that touched
// it hang, which the guard turns into a failure.
TEST(ZipFiles, ALockFileInTheFolderIsNeitherReadNorRemoved) {
    const struct {
        const char* caso;
        std::function<bool(const QString& dir, const QString& trava)> poe;
    } casos[] = {
        {"arquivo",
         [](const QString&, const QString& trava) {
             QFile f(trava);
             return f.open(QIODevice::WriteOnly) && f.write("4242\nordax\nestacao-que-caiu\n") > 0;
         }},
        {"link para um pipe",
         [](const QString& dir, const QString& trava) {
             return ::mkfifo(QFile::encodeName(dir + "/fila").constData(), 0600) == 0 &&
                    QFile::link(dir + "/fila", trava);
         }},
        {"link para /dev/zero",
         [](const QString&, const QString& trava) { return QFile::link("/dev/zero", trava); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/.ordax-zip-BALANCETE_03.ZIP-0123456789abcdef", "PK pela metade");
        const QString trava = folder + "/.ordax-zip.lock";
        ASSERT_TRUE(c.poe(dir.path(), trava));
        const QFileInfo antes(trava);
        const QByteArray conteudo = antes.isSymLink() ? QByteArray() : bytes(trava);

        QStringList arquivos, pastaInteira;
        int removidos = -1;
        semTravar([&] {
            const compartilhada::Pasta pasta = abre(folder);
            removidos = zipper::removeLeftovers(pasta);
            arquivos = zipper::zipFiles(pasta, {"IDE.TXT"}, "BALANCETE_03.ZIP");
            pastaInteira = zipper::zipFolder(folder, folder + "/BALANCETE_04.ZIP");
        });
        EXPECT_EQ(removidos, 1);
        EXPECT_EQ(arquivos, QStringList{"IDE.TXT"});
        EXPECT_EQ(pastaInteira, QStringList{"IDE.TXT"});
        EXPECT_EQ(nomes(folder + "/BALANCETE_04.ZIP"), QStringList{"IDE.TXT"});
        const QFileInfo depois(trava);
        EXPECT_EQ(depois.isSymLink(), antes.isSymLink());
        EXPECT_EQ(depois.symLinkTarget(), antes.symLinkTarget());
        if (!antes.isSymLink()) {
            EXPECT_EQ(bytes(trava), conteudo);
        }
    }
}
