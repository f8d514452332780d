#include "platform/zip/zip_folder.h"
#include "platform/system/fechamento.h"
#include "pasta_imutavel.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// How many files this process holds open.
int abertos() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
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

bool troca(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

// Where the packing saw the size it tells: at the file's open (nothing of it read), the bytes it
// read before the file ended, or at the end of what it was to read.
enum class Visto { AoAbrir, Lidos, AoFim };

QString achado(qint64 bytes, Visto visto) {
    return QString::number(bytes) + (visto == Visto::AoAbrir ? " bytes ao ser aberto para compactar"
                                     : visto == Visto::Lidos  ? " bytes lidos para compactar"
                                                              : " bytes ao fim da leitura");
}

QString mudouMensagem(const QString& path, qint64 gravados, qint64 bytes, Visto visto) {
    return QStringLiteral(
               "O arquivo %1 não é mais o que esta geração gravou (%2 bytes gravados, %3): outro programa "
               "ou outra estação gravou nele depois. O arquivo compactado não foi gravado")
        .arg(path)
        .arg(gravados)
        .arg(achado(bytes, visto));
}

QString documentoMudouMensagem(const QString& path, qint64 listados, qint64 bytes, Visto visto) {
    return QStringLiteral(
               "O arquivo %1 mudou enquanto era compactado (%2 bytes ao ser listado, %3): outro programa ou "
               "outra estação gravou nele. O arquivo compactado não foi gravado")
        .arg(path)
        .arg(listados)
        .arg(achado(bytes, visto));
}

zipper::Expected gravado(const QByteArray& dados) {
    return {dados.size(),
            quint32(crc32_z(0, reinterpret_cast<const Bytef*>(dados.constData()), size_t(dados.size())))};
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

// Each listed name is found step by step below the folder: what is missing, not a regular file, a
// folder reached through a link, or a name that leaves the folder is refused by name before
// anything is written.
TEST(ZipFiles, WhatIsNotARegularFileOfTheFolderIsRefusedByName) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/LEIS/LEI.DOC", "lei");
    put(dir.filePath("FORA.TXT"), "de outro usuário");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/FILA").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder + "/LEIS", folder + "/ATALHO"));
    const bool dispositivo =
        ::mknod(QFile::encodeName(folder + "/NULO").constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const compartilhada::Pasta pasta = abre(folder);
    zipper::zipFiles(pasta, {"IDE.TXT"}, "BALANCETE_03.ZIP");
    const QByteArray antes = bytes(folder + "/BALANCETE_03.ZIP");

    const QString inexistente = " para compactar: arquivo inexistente";
    const QString incomum = " não é um arquivo comum e não foi compactado";
    const QString fora = " não é um arquivo da pasta " + folder + " e não foi compactado";
    const struct {
        QString nome;
        QString mensagem;
    } casos[] = {
        {"ANL0325.TXT", "Não foi possível ler " + folder + "/ANL0325.TXT" + inexistente},
        {"NAOHA/IDE.TXT", "Não foi possível ler " + folder + "/NAOHA/IDE.TXT" + inexistente},
        {"IDE.TXT/LEI.DOC", "Não foi possível ler " + folder + "/IDE.TXT/LEI.DOC" + inexistente},
        {"LEIS", folder + "/LEIS" + incomum},
        {"FILA", folder + "/FILA" + incomum},
        {"NULO", dispositivo ? folder + "/NULO" + incomum : QString()},
        {"ATALHO/LEI.DOC",
         "A pasta " + folder +
             "/ATALHO é um link simbólico (atalho), não uma pasta: nada foi compactado através dele"},
        {"../FORA.TXT", "../FORA.TXT" + fora},
        {dir.filePath("FORA.TXT"), dir.filePath("FORA.TXT") + fora},
        {"LEIS//LEI.DOC", "LEIS//LEI.DOC" + fora},
        {"./IDE.TXT", "./IDE.TXT" + fora},
    };
    for (const auto& c : casos) {
        if (c.mensagem.isEmpty()) continue;  // no device can be made here
        SCOPED_TRACE(c.nome.toStdString());
        QString falha;
        semTravar([&] {
            falha = falhaDe([&] { zipper::zipFiles(pasta, {"IDE.TXT", c.nome}, "BALANCETE_03.ZIP"); });
        });
        EXPECT_EQ(falha, c.mensagem);
        EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), antes);
        EXPECT_EQ(temporarios(folder), QStringList());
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

// A write refused midway (here past the process's file size limit, as a full disk refuses it) is
// told by the system's error and the folder; the temporary file goes and the older archive stays.
TEST(ZipFiles, AWriteRefusedMidwayIsToldByTheSystemsError) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    QByteArray aleatorio(1024 * 1024, '\0');
    QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(aleatorio.data()), aleatorio.size() / 4);
    put(folder + "/REC0325.TXT", aleatorio);
    put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
    const compartilhada::Pasta pasta = abre(folder);

    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limite), 0);
    rlimit baixo = limite;
    baixo.rlim_cur = 64 * 1024;
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &baixo), 0);
    int erro = 0;
    QString falha, pastaDoErro;
    try {
        zipper::zipFiles(pasta, {"REC0325.TXT"}, "BALANCETE_03.ZIP");
    } catch (const zipper::ZipError& e) {
        erro = e.systemError();
        falha = e.message();
        pastaDoErro = e.path();
    }
    ::setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, sinal);

    EXPECT_EQ(erro, EFBIG) << falha.toStdString();
    EXPECT_EQ(pastaDoErro, folder);
    EXPECT_TRUE(
        falha.startsWith("Não foi possível gravar o arquivo compactado " + folder + "/BALANCETE_03.ZIP: "))
        << falha.toStdString();
    EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
    EXPECT_EQ(temporarios(folder), QStringList());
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

// The caller's last word before the archive goes in place (the run reads its folder's hold there):
// called once the archive is written whole, and an exception it raises leaves the older archive as
// it was and no temporary file; otherwise the archive replaces the older one.
TEST(ZipFiles, TheCallerCanStopTheArchiveRightBeforeItGoesInPlace) {
    struct Recusa {};
    for (const bool recusa : {true, false}) {
        SCOPED_TRACE(recusa);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        QStringList vistos;
        const auto antesDePor = [&] {
            vistos = temporarios(folder);
            if (recusa) throw Recusa{};
        };
        bool recusado = false;
        try {
            zipper::zipFiles(abre(folder), {"IDE.TXT"}, "BALANCETE_03.ZIP", {}, {}, antesDePor);
        } catch (const Recusa&) {
            recusado = true;
        }
        EXPECT_EQ(recusado, recusa);
        ASSERT_EQ(vistos.size(), 1);  // the archive written whole under its temporary name
        if (recusa) {
            EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        } else {
            EXPECT_EQ(zipper::readArchive(folder + "/BALANCETE_03.ZIP").at(0).data, "10IDE\r\n");
        }
        EXPECT_EQ(temporarios(folder), QStringList());
    }
}

// A file whose writer told what it held is packed only while it holds that: another size or other
// bytes of the same size fail the packing naming it, and the older archive stays.
TEST(ZipFiles, AFileChangedSinceItWasWrittenIsNotPacked) {
    const struct {
        const char* nome;
        QByteArray escrito;
        QByteArray atual;
    } casos[] = {
        {"IDE.TXT", "10IDE\r\n", "10IDE\r\n"},  {"IDE.TXT", "10IDE\r\n", "10IDE\r\n99EXTRA\r\n"},
        {"IDE.TXT", "10IDE\r\n", "10IDX\r\n"},  {"LEIS/LEI 12.DOC", "lei de 2025", "lei de 2026"},
        {"LEIS/LEI 12.DOC", "lei de 2025", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + c.atual.toStdString());
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/REC0325.TXT", "10REC\r\n");
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        put(folder + "/" + c.nome, c.atual);
        const QHash<QString, zipper::Expected> esperados{{c.nome, gravado(c.escrito)},
                                                         {"REC0325.TXT", gravado("10REC\r\n")}};
        const QString falha = falhaDe([&] {
            zipper::zipFiles(abre(folder), {"REC0325.TXT", c.nome}, "BALANCETE_03.ZIP", esperados);
        });
        if (c.atual == c.escrito) {
            EXPECT_EQ(falha, QString());
            EXPECT_EQ(zipper::readArchive(folder + "/BALANCETE_03.ZIP")[1].data, c.atual);
        } else {
            // Another size is seen as the file is opened; other bytes of the same size, as they are read.
            EXPECT_EQ(falha, mudouMensagem(folder + "/" + c.nome, c.escrito.size(), c.atual.size(),
                                           c.atual.size() == c.escrito.size() ? Visto::Lidos : Visto::AoAbrir));
            EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        }
        EXPECT_EQ(temporarios(folder), QStringList());
    }
}

// A file of the run replaced by a larger one (a huge sparse file, made in an instant) is refused
// when it is opened, and one that grows while it is read is read only as far as it was written:
// the packing never reads past what the run wrote, and names the file.
TEST(ZipFiles, NothingPastWhatTheRunWroteIsRead) {
    constexpr qint64 kTiB = qint64(1) << 40;
    const QByteArray rec = QByteArray("10REC\r\n").repeated(1 << 20);  // 7 MB: told midway
    const struct {
        const char* caso;
        bool durante;  // grown while it is read, rather than replaced before
    } casos[] = {{"trocado antes", false}, {"crescido durante a leitura", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/REC0325.TXT", rec);
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        const QString alvo = folder + "/REC0325.TXT";
        if (!c.durante) {
            ASSERT_TRUE(QFile::remove(alvo));
            put(alvo, "");
            ASSERT_EQ(::truncate(QFile::encodeName(alvo).constData(), kTiB), 0);
        }
        const QHash<QString, zipper::Expected> esperados{{"IDE.TXT", gravado("10IDE\r\n")},
                                                         {"REC0325.TXT", gravado(rec)}};
        qint64 maisLido = 0;
        bool cresceu = false;
        QString falha;
        semTravar([&] {
            falha = falhaDe([&] {
                zipper::zipFiles(abre(folder), {"IDE.TXT", "REC0325.TXT"}, "BALANCETE_03.ZIP", esperados,
                                 [&](qint64 feitos, qint64, const QString& entrada) {
                                     maisLido = std::max(maisLido, feitos);
                                     if (c.durante && !cresceu && entrada == "REC0325.TXT" && feitos > 7) {
                                         cresceu = true;
                                         EXPECT_EQ(::truncate(QFile::encodeName(alvo).constData(), kTiB), 0);
                                     }
                                     return true;
                                 });
            });
        });
        EXPECT_EQ(cresceu, c.durante);
        EXPECT_EQ(falha, mudouMensagem(alvo, rec.size(), kTiB, c.durante ? Visto::AoFim : Visto::AoAbrir));
        EXPECT_LE(maisLido, 7 + rec.size());
        EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        EXPECT_EQ(temporarios(folder), QStringList());
    }
}

// A document (a file without expected bytes) is read only as far as its size when listed: one that
// grew or shrank after it was listed or while it is read, or was swapped for a huge sparse file as
// the packing reached it, fails the packing naming it, without reading it through. The progress never
// tells more done than its total, and the older archive stays.
TEST(ZipFiles, ADocumentChangedSinceItWasListedIsNamedNotReadThrough) {
    constexpr qint64 kTiB = qint64(1) << 40;
    const QByteArray lei = QByteArray("LEI 12 DE 2025\r\n").repeated(1 << 19);  // 8 MB: told midway
    const auto redimensiona = [](const QString& alvo, qint64 tamanho) {
        EXPECT_EQ(::truncate(QFile::encodeName(alvo).constData(), tamanho), 0);
    };
    enum Quando { DepoisDeListado, AoSerAlcancado, DuranteALeitura };
    const struct {
        const char* caso;
        Quando quando;
        std::function<void(const QString& alvo)> muda;
        qint64 achado;  // the size told; -1: the bytes read up to the change
        Visto visto;
    } casos[] = {
        {"cresceu depois de listado", DepoisDeListado,
         [&](const QString& alvo) { redimensiona(alvo, lei.size() + 5); }, lei.size() + 5, Visto::AoAbrir},
        {"encolheu depois de listado", DepoisDeListado, [&](const QString& alvo) { redimensiona(alvo, 100); },
         100, Visto::AoAbrir},
        {"encolheu durante a leitura", DuranteALeitura,
         [&](const QString& alvo) { redimensiona(alvo, 1024 * 1024); }, -1, Visto::Lidos},
        {"trocado por um arquivo enorme ao ser alcançado", AoSerAlcancado,
         [&](const QString& alvo) {
             const QString enorme = alvo + ".enorme";
             put(enorme, "");
             redimensiona(enorme, kTiB);
             EXPECT_EQ(::rename(QFile::encodeName(enorme).constData(), QFile::encodeName(alvo).constData()), 0);
         },
         kTiB, Visto::AoAbrir},
        {"cresceu durante a leitura", DuranteALeitura, [&](const QString& alvo) { redimensiona(alvo, kTiB); },
         kTiB, Visto::AoFim},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/LEIS/LEI 12.DOC", lei);
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        const QString alvo = folder + "/LEIS/LEI 12.DOC";
        const QHash<QString, zipper::Expected> esperados{{"IDE.TXT", gravado("10IDE\r\n")}};
        bool mudou = false;
        qint64 lidosAoMudar = -1, maisFeito = 0, total = 0;
        QString falha;
        semTravar([&] {
            falha = falhaDe([&] {
                zipper::zipFiles(
                    abre(folder), {"IDE.TXT", "LEIS/LEI 12.DOC"}, "BALANCETE_03.ZIP", esperados,
                    [&](qint64 feitos, qint64 t, const QString& entrada) {
                        maisFeito = std::max(maisFeito, feitos);
                        total = t;
                        const bool agora =
                            c.quando == DepoisDeListado ? entrada == "IDE.TXT"
                            : c.quando == AoSerAlcancado ? entrada == "LEIS/LEI 12.DOC"
                                                          : entrada == "LEIS/LEI 12.DOC" && feitos > 7;
                        if (agora && !mudou) {
                            mudou = true;
                            lidosAoMudar = feitos - 7;
                            c.muda(alvo);
                        }
                        return true;
                    });
            });
        });
        EXPECT_TRUE(mudou);
        EXPECT_EQ(total, 7 + lei.size());
        EXPECT_LE(maisFeito, total);
        EXPECT_EQ(falha, documentoMudouMensagem(alvo, lei.size(), c.achado >= 0 ? c.achado : lidosAoMudar, c.visto));
        EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        EXPECT_EQ(temporarios(folder), QStringList());
    }
}

// Something another program or workstation renamed over the temporary file's name while the archive
// was written is not the packing's own: whether the packing finds it at the end or fails first for
// another reason, what stands at that name is left as it is, and the older archive stays.
TEST(ZipFiles, WhatIsRenamedOverTheTemporaryFileIsLeftWhereItIs) {
    const struct {
        const char* caso;
        bool outraFalha;  // a listed file also gone, which fails the packing before its end
    } casos[] = {{"achado ao fim", false}, {"compactação que falha antes", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/REC0325.TXT", "10REC\r\n");
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        const QString alheio = folder + "/de-outra-estacao.txt";
        put(alheio, "de outra estação");
        QByteArray temporario;
        compartilhada::defineGanchoCriacao([&](int, const QByteArray& nome) {
            if (nome.startsWith(".ordax-zip-BALANCETE_03.ZIP")) temporario = nome;
        });
        const auto solta = qScopeGuard([] { compartilhada::defineGanchoCriacao({}); });
        bool renomeado = false;
        const QString falha = falhaDe([&] {
            zipper::zipFiles(abre(folder), {"IDE.TXT", "REC0325.TXT"}, "BALANCETE_03.ZIP", {},
                             [&](qint64, qint64, const QString&) {
                                 if (!renomeado && !temporario.isEmpty()) {
                                     renomeado = ::rename(QFile::encodeName(alheio).constData(),
                                                          QFile::encodeName(folder) + "/" + temporario) == 0;
                                     if (c.outraFalha) QFile::remove(folder + "/REC0325.TXT");
                                 }
                                 return true;
                             });
        });
        compartilhada::defineGanchoCriacao({});
        ASSERT_TRUE(renomeado);
        const QString nome = folder + "/" + QString::fromUtf8(temporario);
        EXPECT_EQ(falha, c.outraFalha
                             ? "Não foi possível ler " + folder + "/REC0325.TXT para compactar: arquivo inexistente"
                             : "O arquivo temporário " + nome +
                                   " foi trocado por outro programa ou outra estação enquanto era gravado: o "
                                   "arquivo compactado não foi gravado");
        EXPECT_EQ(bytes(nome), "de outra estação");
        EXPECT_EQ(temporarios(folder), QStringList{QString::fromUtf8(temporario)});
        EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
    }
}

// A close of the archive that reports a write error (as a share does) is no archive: the older one
// stays, and the failure names the archive and is told as the folder's.
TEST(ZipFiles, AnArchiveWhoseCloseFailsIsNotPutInPlace) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
    compartilhada::defineGanchoFechamento([](const QString& nome) {
        return nome.startsWith(QLatin1String(zipper::kPrefixoTemporario) + "BALANCETE_03.ZIP") ? EIO : 0;
    });
    const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoFechamento(nullptr); });
    int sistema = 0;
    QString falha;
    try {
        zipper::zipFiles(abre(folder), {"IDE.TXT"}, "BALANCETE_03.ZIP");
    } catch (const zipper::ZipError& e) {
        falha = e.message();
        sistema = e.systemError();
    }
    EXPECT_TRUE(falha.startsWith("Não foi possível gravar o arquivo compactado " + folder + "/BALANCETE_03.ZIP"))
        << falha.toStdString();
    EXPECT_EQ(sistema, EIO);
    EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
    EXPECT_EQ(temporarios(folder), QStringList());
}

// The whole folder swapped with another of the same file names after the run opened it: the
// packing reads and writes in the folder it holds, wherever that now is; the other folder is left
// byte for byte as it was.
TEST(ZipFiles, TheHeldFolderIsPackedWhereverItWasMoved) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    const QString outra = dir.filePath("OUTRA");
    put(folder + "/IDE.TXT", "10IDE DESTA GERAÇÃO\r\n");
    put(folder + "/LEIS/LEI 12.DOC", "lei desta geração");
    put(outra + "/IDE.TXT", "10IDE DE OUTRA ESTAÇÃO\r\n");
    put(outra + "/LEIS/LEI 12.DOC", "lei de outra estação");
    const compartilhada::Pasta pasta = abre(folder);
    ASSERT_TRUE(troca(folder, outra));

    EXPECT_EQ(zipper::zipFiles(pasta, {"IDE.TXT", "LEIS/LEI 12.DOC"}, "BALANCETE_03.ZIP"),
              (QStringList{"IDE.TXT", "LEIS/LEI 12.DOC"}));
    const auto entradas = zipper::readArchive(outra + "/BALANCETE_03.ZIP");
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0].data, "10IDE DESTA GERAÇÃO\r\n");
    EXPECT_EQ(entradas[1].data, "lei desta geração");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"IDE.TXT", "LEIS"}));
    EXPECT_EQ(QDir(folder + "/LEIS").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"LEI 12.DOC"});
    EXPECT_EQ(bytes(folder + "/IDE.TXT"), "10IDE DE OUTRA ESTAÇÃO\r\n");
    EXPECT_EQ(bytes(folder + "/LEIS/LEI 12.DOC"), "lei de outra estação");
}

// What a colleague swaps in at the moment the packing reaches an entry (its sub-folder for a link
// to a folder outside, the file for a link, a pipe or a folder) is refused by name: the bytes of
// what lies outside the held tree never go into an archive, and a pipe is not waited on.
TEST(ZipFiles, WhatIsSwappedInAsAnEntryIsReachedIsNeverRead) {
    const QByteArray privado = "privado de outro usuário";
    const struct {
        const char* alvo;  // below the folder, swapped for what `poe` makes beside it
        std::function<bool(const QString& fora, const QString& aoLado)> poe;
        const char* mensagem;  // %1: the folder
    } casos[] = {
        {"LEIS", [](const QString& fora, const QString& t) { return QFile::link(fora, t); },
         "A pasta %1/LEIS é um link simbólico (atalho), não uma pasta: nada foi compactado através dele"},
        {"LEIS/LEI 12.DOC",
         [](const QString& fora, const QString& t) { return QFile::link(fora + "/LEI 12.DOC", t); },
         "%1/LEIS/LEI 12.DOC é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na "
         "pasta o "
         "próprio arquivo no lugar do link"},
        {"LEIS/LEI 12.DOC",
         [](const QString&, const QString& t) {
             return ::mkfifo(QFile::encodeName(t).constData(), 0600) == 0;
         },
         "%1/LEIS/LEI 12.DOC não é um arquivo comum e não foi compactado"},
        {"LEIS/LEI 12.DOC", [](const QString&, const QString& t) { return QDir().mkpath(t + "/x"); },
         "%1/LEIS/LEI 12.DOC não é um arquivo comum e não foi compactado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        const QString fora = dir.filePath("FORA");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/LEIS/LEI 12.DOC", "lei da geração");
        put(fora + "/LEI 12.DOC", privado);
        const QString alvo = folder + "/" + c.alvo;
        const QString aoLado = QFileInfo(alvo).absolutePath() + "/.troca";
        ASSERT_TRUE(c.poe(fora, aoLado));
        const compartilhada::Pasta pasta = abre(folder);
        bool trocado = false;
        const zipper::Progress progress = [&](qint64, qint64, const QString& entrada) {
            if (entrada == "LEIS/LEI 12.DOC" && !trocado) trocado = troca(alvo, aoLado);
            return true;
        };
        QString falha;
        semTravar([&] {
            falha = falhaDe([&] {
                zipper::zipFiles(pasta, {"IDE.TXT", "LEIS/LEI 12.DOC"}, "BALANCETE_03.ZIP", {}, progress);
            });
        });
        EXPECT_TRUE(trocado);
        // Refused by name, or packed from the held tree as it was before the swap.
        if (!falha.isEmpty()) {
            EXPECT_EQ(falha, QString(c.mensagem).arg(folder));
            EXPECT_FALSE(QFile::exists(folder + "/BALANCETE_03.ZIP"));
        } else {
            const auto entradas = zipper::readArchive(folder + "/BALANCETE_03.ZIP");
            ASSERT_EQ(entradas.size(), 2u);
            EXPECT_EQ(entradas[1].data, "lei da geração");
        }
        EXPECT_EQ(temporarios(folder), QStringList());
        EXPECT_EQ(bytes(fora + "/LEI 12.DOC"), privado);
    }
}

// Each file is open only while its bytes are read: a thousand and more files pack under an open
// files limit far below their number, and none is left open.
TEST(ZipFiles, AnyNumberOfFilesPackUnderALowOpenFilesLimit) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    QStringList arquivos;
    for (int i = 0; i < 1100; ++i) {
        arquivos << QStringLiteral("LEIS/LEI %1.DOC").arg(i, 4, 10, QChar(u'0'));
        put(folder + "/" + arquivos.last(), "lei " + QByteArray::number(i));
    }
    const compartilhada::Pasta pasta = abre(folder);
    const int antes = abertos();
    rlimit limite{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limite), 0);
    rlimit baixo = limite;
    baixo.rlim_cur = 128;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &baixo), 0);
    const auto restaura = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &limite); });

    const QString falha = falhaDe([&] { zipper::zipFiles(pasta, arquivos, "LEIS.ZIP"); });
    EXPECT_EQ(falha, QString());
    EXPECT_EQ(abertos(), antes);
    const auto entradas = zipper::readArchive(folder + "/LEIS.ZIP");
    ASSERT_EQ(entradas.size(), 1100u);
    EXPECT_EQ(entradas[0].name, "LEIS/LEI 0000.DOC");
    EXPECT_EQ(entradas[1099].name, "LEIS/LEI 1099.DOC");
    EXPECT_EQ(entradas[1099].data, "lei 1099");
}

namespace {

struct Aviso {
    qint64 feitos;
    qint64 total;
    QString entrada;
};

// A folder of a small file, one of some megabytes and another small one; their names, in order.
QStringList pastaComArquivoGrande(const QString& folder, qint64& total) {
    QByteArray grande;
    for (int i = 0; grande.size() < 9 * 1024 * 1024 + 123; ++i)
        grande += "10REGISTRO " + QByteArray::number(i) + "\r\n";
    put(folder + "/IDE.TXT", "10IDE\r\n");
    put(folder + "/REC0325.TXT", grande);
    put(folder + "/LEIS/LEI 12.DOC", "lei");
    total = 7 + grande.size() + 3;
    return {"IDE.TXT", "REC0325.TXT", "LEIS/LEI 12.DOC"};
}

}  // namespace

// The progress is told on the packing's thread at each entry and at most a few megabytes apart,
// against the total of the files' sizes.
TEST(ZipFiles, ProgressIsToldAtEachEntryAndEveryFewMegabytes) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("BALANCETE");
    qint64 total = 0;
    const QStringList arquivos = pastaComArquivoGrande(folder, total);
    std::vector<Aviso> avisos;
    std::thread::id fio;
    semTravar([&] {
        fio = std::this_thread::get_id();
        zipper::zipFiles(abre(folder), arquivos, "BALANCETE_03.ZIP", {},
                         [&](qint64 feitos, qint64 t, const QString& e) {
                             EXPECT_EQ(std::this_thread::get_id(), fio);
                             avisos.push_back({feitos, t, e});
                             return true;
                         });
    });
    ASSERT_FALSE(avisos.empty());
    QStringList entradas;
    int doGrande = 0;
    constexpr qint64 kPasso = 4 * 1024 * 1024 + 64 * 1024;  // 4 MB and a read's worth
    for (size_t i = 0; i < avisos.size(); ++i) {
        EXPECT_EQ(avisos[i].total, total);
        if (entradas.isEmpty() || entradas.last() != avisos[i].entrada) entradas << avisos[i].entrada;
        if (avisos[i].entrada == "REC0325.TXT") ++doGrande;
        if (i > 0) {
            EXPECT_GE(avisos[i].feitos, avisos[i - 1].feitos);
            EXPECT_LE(avisos[i].feitos - avisos[i - 1].feitos, kPasso);
        }
    }
    EXPECT_EQ(entradas, arquivos);
    EXPECT_EQ(avisos.front().feitos, 0);
    EXPECT_EQ(avisos[1].feitos, 7);  // REC0325.TXT begins after IDE.TXT
    EXPECT_GE(doGrande, 3);          // its start, and past 4 and 8 MB
    EXPECT_EQ(avisos.back().feitos, total - 3);
}

// A stop asked by the progress (at an entry or amid a large file) ends the packing at once: no
// further progress, no temporary file, no file left open, and the older archive as it was.
TEST(ZipFiles, AStopAskedByTheProgressKeepsTheOlderArchive) {
    const struct {
        const char* caso;
        std::function<bool(const Aviso&)> para;
    } casos[] = {
        {"primeira entrada", [](const Aviso& a) { return a.entrada == "IDE.TXT"; }},
        {"início do arquivo grande", [](const Aviso& a) { return a.entrada == "REC0325.TXT"; }},
        {"meio do arquivo grande", [](const Aviso& a) { return a.entrada == "REC0325.TXT" && a.feitos > 7; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        qint64 total = 0;
        const QStringList arquivos = pastaComArquivoGrande(folder, total);
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        const compartilhada::Pasta pasta = abre(folder);
        const int antes = abertos();
        int depoisDeParar = -1;
        bool cancelado = false;
        QString falha = "compactou";
        try {
            zipper::zipFiles(pasta, arquivos, "BALANCETE_03.ZIP", {},
                             [&](qint64 feitos, qint64 t, const QString& e) {
                                 if (depoisDeParar >= 0)
                                     ++depoisDeParar;
                                 else if (c.para({feitos, t, e}))
                                     depoisDeParar = 0;
                                 return depoisDeParar < 0;
                             });
        } catch (const zipper::ZipError& e) {
            cancelado = e.cancelled();
            falha = e.message();
        }
        EXPECT_TRUE(cancelado) << falha.toStdString();
        EXPECT_EQ(depoisDeParar, 0);
        EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        EXPECT_EQ(temporarios(folder), QStringList());
        EXPECT_EQ(abertos(), antes);
    }
}

// A link planted at the very name the temporary file is being created under: the creation is
// exclusive and never goes through what stands at its name, so nothing is written into what the
// link points to. Once, it only makes that name taken: the packing takes another new name and the
// archive is written, which is right, since nothing of the packing's own is in the way and the
// colleague's link is left for its owner (the clean-up removes regular files only). At every new
// name, the packing fails telling that someone else took the name, and the older archive stays.
TEST(ZipFiles, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough) {
    const struct {
        int vezes;
        bool grava;
    } casos[] = {{1, true}, {1000, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vezes);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/IDE.TXT", "10IDE\r\n");
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        const QString vitima = dir.filePath("vitima.txt");
        put(vitima, "do outro usuário");
        int plantados = 0;
        compartilhada::defineGanchoCriacao([&](int fd, const QByteArray& nome) {
            if (nome.startsWith(".ordax-zip-BALANCETE_03.ZIP") && plantados < c.vezes &&
                ::symlinkat(QFile::encodeName(vitima).constData(), fd, nome.constData()) == 0)
                ++plantados;
        });
        const auto solta = qScopeGuard([] { compartilhada::defineGanchoCriacao({}); });
        const compartilhada::Pasta pasta = abre(folder);
        const QString falha = falhaDe([&] { zipper::zipFiles(pasta, {"IDE.TXT"}, "BALANCETE_03.ZIP"); });
        compartilhada::defineGanchoCriacao({});

        EXPECT_GE(plantados, 1);
        EXPECT_EQ(bytes(vitima), "do outro usuário");
        if (c.grava) {
            EXPECT_EQ(falha, QString());
            EXPECT_EQ(zipper::readArchive(folder + "/BALANCETE_03.ZIP")[0].data, "10IDE\r\n");
        } else {
            EXPECT_EQ(falha, "Não foi possível criar o arquivo compactado " + folder +
                                 "/BALANCETE_03.ZIP: " + compartilhada::motivoGravacao(EEXIST));
            EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        }
        // Only the planted links stand under the prefix, and they stay.
        EXPECT_EQ(zipper::removeLeftovers(pasta), 0);
        const QStringList restantes = temporarios(folder);
        EXPECT_EQ(restantes.size(), plantados);
        for (const QString& t : restantes)
            EXPECT_TRUE(QFileInfo(folder + "/" + t).isSymLink()) << t.toStdString();
    }
}

// A look-up that the share does not answer for a moment is tried again and the archive written; one
// that lasts is told as what it is, naming the file, and the older archive stays: of a file to pack,
// of what stands in the archive's place (nothing is replaced on a guess), of the archive just written.
TEST(ZipFiles, ALookUpThatFailsIsTriedAgainOrToldAsIs) {
    const struct {
        const char* caso;
        QByteArray alvo;
        int vezes;
        QString falha;  // %1: the folder
    } casos[] = {
        {"um arquivo, uma vez", "REC0325.TXT", 1, QString()},
        {"um arquivo, sempre", "REC0325.TXT", 1000,
         "Não foi possível ler %1/REC0325.TXT para compactar: erro de leitura no disco ou na rede"},
        {"o lugar do arquivo compactado, sempre", "BALANCETE_03.ZIP", 1000,
         "Não foi possível ver o que está no lugar do arquivo compactado %1/BALANCETE_03.ZIP (erro de leitura no "
         "disco ou na rede): o arquivo compactado não foi gravado"},
        {"o arquivo compactado gravado, ao conferi-lo", ".ordax-zip-BALANCETE", compartilhada::kTentativas,
         "Não foi possível gravar o arquivo compactado %1/BALANCETE_03.ZIP: erro de leitura ou gravação no disco"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString folder = dir.filePath("BALANCETE");
        put(folder + "/REC0325.TXT", "10REC\r\n");
        put(folder + "/BALANCETE_03.ZIP", "arquivo anterior");
        std::atomic<int> restantes{c.vezes};
        compartilhada::Compartilhamento share;
        share.reintentoMs = 1;
        share.falhaConsulta = [&](int, const QByteArray& nome) {
            return nome.startsWith(c.alvo) && restantes.fetch_sub(1) > 0 ? EIO : 0;
        };
        compartilhada::simulaCompartilhamento(std::move(share));
        const auto desfaz = qScopeGuard([] { compartilhada::simulaCompartilhamento({}); });
        const QString falha = falhaDe([&] { zipper::zipFiles(abre(folder), {"REC0325.TXT"}, "BALANCETE_03.ZIP"); });
        if (c.falha.isEmpty()) {
            EXPECT_EQ(falha, QString());
            EXPECT_EQ(nomes(folder + "/BALANCETE_03.ZIP"), QStringList{"REC0325.TXT"});
        } else {
            EXPECT_EQ(falha, c.falha.arg(folder));
            EXPECT_EQ(bytes(folder + "/BALANCETE_03.ZIP"), "arquivo anterior");
        }
        EXPECT_EQ(temporarios(folder), QStringList());
    }
}
