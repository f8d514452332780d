#include "platform/system/pasta_compartilhada.h"
#include "compartilhamento_simulado.h"
#include "qt_printers.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

namespace {

bool escreve(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

}  // namespace

// What can stand at a name of a shared folder, and what writing, removing and reading it do: only a
// regular file (or nothing) is written, removed or read; nothing goes through a link, and the
// folder ends with no temporary file.
TEST(PastaCompartilhada, OnlyRegularFilesAreWrittenRemovedOrRead) {
    QTemporaryDir dir;
    const QString pasta = dir.filePath("BALANCETE");
    const QString fora = dir.filePath("fora.txt");
    const QString nome = pasta + "/FONTES_RECURSOS.XML";
    const struct {
        const char* caso;
        std::function<bool()> planta;
        int erro;  // of grava, remove and le alike; 0: a regular file or nothing
    } casos[] = {
        {"nada", [] { return true; }, 0},
        {"arquivo", [&] { return escreve(nome, "<antigo/>"); }, 0},
        {"link", [&] { return QFile::link(fora, nome); }, ELOOP},
        {"link para /dev/zero", [&] { return QFile::link("/dev/zero", nome); }, ELOOP},
        {"link sem destino", [&] { return QFile::link(dir.filePath("nenhum"), nome); }, ELOOP},
        {"pasta", [&] { return QDir().mkdir(nome); }, EISDIR},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(nome).constData(), 0600) == 0; }, EINVAL},
        {"link físico",
         [&] {
             return ::link(QFile::encodeName(fora).constData(), QFile::encodeName(nome).constData()) == 0;
         },
         EMLINK},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(pasta));
        ASSERT_TRUE(escreve(fora, "do outro usuário"));
        ASSERT_TRUE(c.planta());
        const compartilhada::Achado antes = compartilhada::achado(nome);

        QByteArray lido;
        const int erro = compartilhada::le(nome, 1024, lido);
        EXPECT_EQ(erro, c.erro == 0 && antes == compartilhada::Achado::Nada ? ENOENT : c.erro);
        if (antes == compartilhada::Achado::Arquivo && c.erro == 0) {
            EXPECT_EQ(lido, "<antigo/>");
        }

        EXPECT_EQ(compartilhada::grava(nome, "<novo/>"), c.erro);
        EXPECT_EQ(compartilhada::achado(nome), c.erro ? antes : compartilhada::Achado::Arquivo);
        if (c.erro == 0) {
            EXPECT_EQ(conteudo(nome), "<novo/>");
        }

        EXPECT_EQ(compartilhada::remove(nome), c.erro);
        EXPECT_EQ(compartilhada::achado(nome), c.erro ? antes : compartilhada::Achado::Nada);

        int fd = -1;
        EXPECT_EQ(compartilhada::cria(nome, fd), c.erro);
        EXPECT_EQ(fd >= 0, c.erro == 0);
        if (fd >= 0) ::close(fd);

        EXPECT_EQ(conteudo(fora), "do outro usuário");
        const QStringList restantes =
            QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(restantes, QStringList{"FONTES_RECURSOS.XML"});
    }
}

// A folder that is a link is refused for the files created in it; a file past the limit is not read.
TEST(PastaCompartilhada, AFolderLinkIsRefusedAndReadsStopAtTheLimit) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, dir.filePath("BALANCETE")));
    EXPECT_EQ(compartilhada::confirmaPasta(real), 0);
    EXPECT_EQ(compartilhada::confirmaPasta(dir.filePath("BALANCETE") + "/"), ELOOP);
    EXPECT_EQ(compartilhada::confirmaPasta(dir.filePath("nenhuma")), ENOENT);
    EXPECT_EQ(compartilhada::grava(dir.filePath("BALANCETE/IDE.TXT"), "10IDE"), ENOTDIR);
    int fd = -1;
    EXPECT_EQ(compartilhada::cria(dir.filePath("BALANCETE/IDE.TXT"), fd), ENOTDIR);
    EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    ASSERT_TRUE(escreve(real + "/grande.xml", QByteArray(1025, 'x')));
    QByteArray lido;
    EXPECT_EQ(compartilhada::le(real + "/grande.xml", 1024, lido), EFBIG);
    EXPECT_EQ(lido, QByteArray());
    EXPECT_EQ(compartilhada::le(real + "/grande.xml", 1025, lido), 0);
    EXPECT_EQ(lido, QByteArray(1025, 'x'));
}

namespace {

// Swaps two names of a folder at once, as a colleague renaming folders would.
bool troca(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

QStringList nomes(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// A held folder swapped for another (or for a link to another) after it was opened: every step
// still lands in the folder that was opened, and the other keeps its files byte for byte.
TEST(PastaCompartilhada, AHeldFolderSwappedMeanwhileChangesNothingElsewhere) {
    QTemporaryDir dir;
    const QString balancete = dir.filePath("BALANCETE");
    const QString outra = dir.filePath("outra");
    // The colleague's folder wherever it ends up: its files are looked at through a handle too.
    auto doColega = [](const compartilhada::Pasta& p, const char* nome) {
        QByteArray lido;
        p.le(QString::fromLatin1(nome), 100, lido);
        return lido;
    };
    const struct {
        const char* caso;
        std::function<bool()> troca;
    } casos[] = {
        {"pasta trocada por outra", [&] { return troca(balancete, outra); }},
        {"pasta trocada por um link para outra",
         [&] { return QFile::rename(balancete, dir.filePath("aparte")) && QFile::link(outra, balancete); }},
    };
    compartilhada::Pasta pasta;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(balancete));
        ASSERT_TRUE(QDir().mkpath(outra));
        ASSERT_TRUE(escreve(balancete + "/ARE1125.TXT", "da geração"));
        ASSERT_TRUE(escreve(outra + "/ARE1125.TXT", "do colega"));
        ASSERT_TRUE(escreve(outra + "/AOC1125.TXT", "do colega"));
        ASSERT_EQ(compartilhada::Pasta::abre(balancete, pasta), 0);
        compartilhada::Pasta colega;
        ASSERT_EQ(compartilhada::Pasta::abre(outra, colega), 0);

        ASSERT_TRUE(c.troca());
        EXPECT_EQ(pasta.grava("ARE1125.TXT", "novo"), 0);
        EXPECT_EQ(pasta.remove("AOC1125.TXT"), 0);
        int fd = -1;
        EXPECT_EQ(pasta.cria("LQD1125.TXT", fd), 0);
        if (fd >= 0) ::close(fd);
        QByteArray lido;
        EXPECT_EQ(pasta.le("ARE1125.TXT", 100, lido), 0);
        EXPECT_EQ(lido, "novo");
        QStringList listados, doOutro;
        std::vector<compartilhada::Pasta::Item> itens;
        pasta.lista(itens);
        for (const auto& i : itens) listados << i.nome;
        colega.lista(itens);
        for (const auto& i : itens) doOutro << i.nome;
        listados.sort();
        doOutro.sort();
        EXPECT_EQ(listados, (QStringList{"ARE1125.TXT", "LQD1125.TXT"}));
        EXPECT_EQ(doOutro, (QStringList{"AOC1125.TXT", "ARE1125.TXT"}));
        EXPECT_EQ(doColega(colega, "ARE1125.TXT"), "do colega");
        EXPECT_EQ(doColega(colega, "AOC1125.TXT"), "do colega");
    }

    // A sub-folder is opened by a handle of its own, never through a link.
    ASSERT_EQ(compartilhada::Pasta::abre(dir.filePath("aparte"), pasta), 0);
    ASSERT_TRUE(QFile::link(outra, dir.filePath("aparte/SUB")));
    compartilhada::Pasta sub;
    EXPECT_EQ(pasta.subpasta("SUB", sub), ELOOP);
    EXPECT_EQ(compartilhada::Pasta::abre(dir.filePath("aparte/SUB"), sub), ELOOP);
    EXPECT_EQ(compartilhada::Pasta::abre(dir.filePath("aparte/SUB"), sub, true), 0);
    bool criada = false;
    EXPECT_EQ(pasta.subpasta("NOVA", sub, true, &criada), 0);
    EXPECT_TRUE(criada);
    EXPECT_EQ(sub.grava("x.txt", "x"), 0);
    EXPECT_EQ(conteudo(dir.filePath("aparte/NOVA/x.txt")), "x");
}

// Whatever a stranger plants at the very name a file is being created under (caught by the
// creation hook) is never written through: a temporary name gives way to a new one, the file's own
// name tells what stands there.
TEST(PastaCompartilhada, WhatIsPlantedWhereAFileIsCreatedIsNeverWrittenThrough) {
    QTemporaryDir dir, fora;
    const QString alvo = fora.filePath("alvo.txt");
    ASSERT_TRUE(escreve(alvo, "do usuário"));
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
    int plantados = 0;
    std::function<void(int, const QByteArray&)> planta = [&](int fd, const QByteArray& nome) {
        ++plantados;
        ASSERT_EQ(::symlinkat(QFile::encodeName(alvo).constData(), fd, nome.constData()), 0);
    };
    compartilhada::defineGanchoCriacao([&](int fd, const QByteArray& nome) {
        if (planta) std::exchange(planta, nullptr)(fd, nome);
    });
    const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });

    EXPECT_EQ(pasta.grava("FONTES_RECURSOS.XML", "<novo/>"), 0);
    EXPECT_EQ(plantados, 1);
    EXPECT_EQ(conteudo(dir.filePath("FONTES_RECURSOS.XML")), "<novo/>");

    planta = [&](int fd, const QByteArray& nome) {
        ++plantados;
        ASSERT_EQ(::symlinkat(QFile::encodeName(alvo).constData(), fd, nome.constData()), 0);
    };
    int fd = -1;
    EXPECT_EQ(pasta.cria("ARE1125.TXT", fd), ELOOP);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(plantados, 2);
    EXPECT_FALSE(compartilhada::motivoGravacao(ELOOP).isEmpty());
    planta = [&](int fd, const QByteArray& nome) {
        ::close(::openat(fd, nome.constData(), O_WRONLY | O_CREAT, 0644));
    };
    EXPECT_EQ(pasta.cria("AOC1125.TXT", fd), EEXIST);
    EXPECT_TRUE(compartilhada::motivoGravacao(EEXIST).contains("criou um arquivo com esse nome"));
    EXPECT_EQ(conteudo(alvo), "do usuário");
}

// A file is put in place only where nothing stands, and removed only while it is what the caller
// judged: what another process put at the name meanwhile stays.
TEST(PastaCompartilhada, PublishingAndRemovingActOnlyOnWhatWasJudged) {
    QTemporaryDir dir;
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
    EXPECT_EQ(pasta.publica(".ordax-posse", "primeira"), 0);
    EXPECT_EQ(pasta.publica(".ordax-posse", "segunda"), EEXIST);
    EXPECT_EQ(conteudo(dir.filePath(".ordax-posse")), "primeira");

    auto eh = [](const QByteArray& esperado) {
        return [esperado](int fd, const struct stat& st) {
            QByteArray lido;
            return fd >= 0 && compartilhada::leAberto(fd, st, 100, lido) == 0 && lido == esperado;
        };
    };
    EXPECT_EQ(pasta.removeSe(".ordax-posse", eh("outra")), ESTALE);
    EXPECT_EQ(conteudo(dir.filePath(".ordax-posse")), "primeira");
    EXPECT_EQ(pasta.removeSe(".ordax-posse", eh("primeira")), 0);
    EXPECT_EQ(pasta.removeSe(".ordax-posse", eh("primeira")), ENOENT);
    EXPECT_EQ(nomes(dir.path()), QStringList{});

    // Names the folder holds as they are: one that is not UTF-8 comes without a decoded name.
    ASSERT_TRUE(escreve(dir.filePath("Lei 12.doc"), "lei"));
    ::close(::openat(pasta.fd(), "lat\xe9.doc", O_WRONLY | O_CREAT, 0644));
    std::vector<compartilhada::Pasta::Item> itens;
    EXPECT_EQ(pasta.lista(itens), 0);
    ASSERT_EQ(itens.size(), 2u);
    for (const auto& i : itens) {
        EXPECT_EQ(i.tipo, compartilhada::Achado::Arquivo);
        EXPECT_EQ(i.nome.isEmpty(), i.bruto == "lat\xe9.doc");
    }
    EXPECT_EQ(pasta.localiza("LEI 12.DOC"), "Lei 12.doc");
    EXPECT_EQ(pasta.localiza("nenhum.doc"), QString());
}

// Three runs at one hold: while the first judges what it set aside, another puts its own hold at the
// name, or what was set aside is swapped for something else. What was judged is the only thing ever
// removed, and what failed its check (or was never judged) stays: put back, or kept under a name that
// says so when the name is taken.
TEST(PastaCompartilhada, WhatFailsItsCheckIsNeverRemoved) {
    const struct {
        const char* caso;
        bool passa;  // what the check answers
        // Done while the check runs, given the folder and the name set aside.
        std::function<void(const QString& pasta, const QString& aparte)> durante;
        QStringList nomes;  // the folder's names after, the kept one by its prefix
        std::map<QString, QByteArray> conteudos;
    } casos[] = {
        {"outra reserva no lugar",
         false,
         [](const QString& pasta, const QString&) {
             ASSERT_TRUE(escreve(pasta + "/.ordax-posse", "terceira"));
         },
         {".ordax-mantido-.ordax-posse", ".ordax-posse"},
         {{".ordax-posse", "terceira"}, {".ordax-mantido-.ordax-posse", "segunda"}}},
        {"trocada enquanto era conferida",
         true,
         [](const QString& pasta, const QString& aparte) {
             ASSERT_TRUE(QFile::rename(pasta + "/" + aparte, pasta + "/guardada"));
             ASSERT_TRUE(escreve(pasta + "/" + aparte, "de outro"));
         },
         {".ordax-posse", "guardada"},
         {{".ordax-posse", "de outro"}, {"guardada", "segunda"}}},
        {"posta de volta",
         false,
         [](const QString&, const QString&) {},
         {".ordax-posse"},
         {{".ordax-posse", "segunda"}}},
        {"conferida", true, [](const QString&, const QString&) {}, {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        compartilhada::Pasta pasta;
        ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
        ASSERT_EQ(pasta.publica(".ordax-posse", "segunda"), 0);
        int conferidas = 0;
        const int erro = pasta.removeSe(".ordax-posse", [&](int fd, const struct stat& st) {
            ++conferidas;
            QByteArray lido;
            EXPECT_EQ(compartilhada::leAberto(fd, st, 100, lido), 0);
            EXPECT_EQ(lido, "segunda");
            const QStringList aparte =
                QDir(dir.path()).entryList({".ordax-aparte-.ordax-posse-*"}, QDir::Files | QDir::Hidden);
            EXPECT_EQ(aparte.size(), 1);
            if (aparte.size() == 1) c.durante(dir.path(), aparte.first());
            return c.passa;
        });
        EXPECT_EQ(conferidas, 1);
        EXPECT_EQ(erro, c.nomes.isEmpty() ? 0 : ESTALE);
        QStringList achados;
        for (const QString& n : nomes(dir.path())) {
            const QString nome = n.startsWith(".ordax-mantido-") ? n.left(n.lastIndexOf(u'-')) : n;
            achados << nome;
            if (c.conteudos.count(nome)) {
                EXPECT_EQ(conteudo(dir.filePath(n)), c.conteudos.at(nome)) << n.toStdString();
            }
        }
        EXPECT_EQ(achados, c.nomes);
    }
}

// Whatever the system answers is told in the user's words, one wording for each, never the system's
// own (English) text.
TEST(PastaCompartilhada, TheSystemsErrorsAreToldInTheUsersWords) {
    for (int erro = 1; erro < 134; ++erro) {
        SCOPED_TRACE(erro);
        const QString sistema = QString::fromLocal8Bit(std::strerror(erro));
        for (const QString& texto :
             {compartilhada::motivoLeitura(erro, 1024), compartilhada::motivoGravacao(erro)}) {
            EXPECT_FALSE(texto.isEmpty());
            EXPECT_FALSE(texto.contains(sistema, Qt::CaseInsensitive)) << texto.toStdString();
        }
    }
    EXPECT_EQ(compartilhada::motivoLeitura(EACCES, 1024), "sem permissão de leitura do arquivo");
    EXPECT_EQ(compartilhada::motivoGravacao(EACCES), "sem permissão de gravação na pasta");
    EXPECT_EQ(compartilhada::motivoGravacao(ENOSPC), compartilhada::motivoLeitura(ENOSPC, 1024));
    // A share's stale handle and an interrupted call are told, not numbered.
    for (const int erro : {ESTALE, EINTR}) {
        SCOPED_TRACE(erro);
        EXPECT_FALSE(compartilhada::motivoLeitura(erro, 1024).contains("do sistema"));
        EXPECT_FALSE(compartilhada::motivoGravacao(erro).contains("do sistema"));
    }
}

// A folder held is confirmed at its name only while that name is the very folder held: another
// folder or a link to it put there says otherwise.
TEST(PastaCompartilhada, ANameIsTheFolderHeldOnlyWhileItIsThatFolder) {
    QTemporaryDir dir;
    compartilhada::Pasta saida, balancete, outraVez;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), saida), 0);
    ASSERT_EQ(saida.subpasta("BALANCETE", balancete, true), 0);
    ASSERT_EQ(compartilhada::Pasta::abre(dir.filePath("BALANCETE"), outraVez), 0);
    EXPECT_TRUE(saida.nomeDe("BALANCETE", balancete));
    EXPECT_TRUE(balancete.mesma(outraVez));
    EXPECT_FALSE(balancete.mesma(saida));
    ASSERT_TRUE(QDir().rename(dir.filePath("BALANCETE"), dir.filePath("aparte")));
    ASSERT_TRUE(QFile::link(dir.filePath("aparte"), dir.filePath("BALANCETE")));
    EXPECT_FALSE(saida.nomeDe("BALANCETE", balancete));
    ASSERT_TRUE(QFile::remove(dir.filePath("BALANCETE")) && QDir().mkdir(dir.filePath("BALANCETE")));
    EXPECT_FALSE(saida.nomeDe("BALANCETE", balancete));
    EXPECT_TRUE(saida.nomeDe("aparte", balancete));
}

namespace {

nlink_t nomesDe(int pasta, const char* nome) {
    struct stat st {};
    return ::fstatat(pasta, nome, &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_nlink : 0;
}

}  // namespace

// Where the share has no exclusive rename, a file is published by a hard link, only where nothing
// stands: it has both names until the temporary one is removed, then one. What is put back after a
// failed check goes back the same way.
TEST(PastaCompartilhada, OnAShareWithoutExclusiveRenameAFileIsPublishedByALink) {
    QTemporaryDir dir;
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
    std::vector<nlink_t> nomesNaRemocao;
    CompartilhamentoSimulado share({true, 0, [&](int fd, const QByteArray& nome) {
                                        if (nome.startsWith(".ordax-novo-") ||
                                            nome.startsWith(".ordax-aparte-"))
                                            nomesNaRemocao.push_back(nomesDe(fd, ".ordax-posse"));
                                    }});
    EXPECT_EQ(pasta.publica(".ordax-posse", "primeira"), 0);
    EXPECT_EQ(pasta.publica(".ordax-posse", "segunda"), EEXIST);
    EXPECT_EQ(pasta.removeSe(".ordax-posse", [](int, const struct stat&) { return false; }), ESTALE);
    // Published with two names; the refused one's temporary went beside one name; put back with two.
    EXPECT_EQ(nomesNaRemocao, (std::vector<nlink_t>{2, 1, 2}));
    EXPECT_EQ(conteudo(dir.filePath(".ordax-posse")), "primeira");
    EXPECT_EQ(nomesDe(pasta.fd(), ".ordax-posse"), 1u);
    EXPECT_EQ(nomes(dir.path()), QStringList{".ordax-posse"});
}

// A whole file whose temporary another removes or replaces while its flush stalls on the share is
// told as such, never as a folder that no longer exists; what was put at the temporary's name is
// neither put in place nor removed. The folder itself removed is told as gone.
TEST(PastaCompartilhada, AWriteWhoseTemporaryWentIsToldAsSuch) {
    const struct {
        const char* caso;
        std::function<void(int pasta, const QByteArray& temporario)> durante;
        int erro;
        QStringList ficam;  // the folder's names after (the temporary's as ".ordax-novo-")
    } casos[] = {
        {"temporário apagado",
         [](int p, const QByteArray& t) { ::unlinkat(p, t.constData(), 0); },
         ESTALE,
         {"KAVROPARAM.INI"}},
        {"temporário trocado",
         [](int p, const QByteArray& t) {
             const int fd = ::openat(p, "de outro", O_WRONLY | O_CREAT | O_EXCL, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "de outro", 8), 8);
             ::close(fd);
             ASSERT_EQ(::renameat(p, "de outro", p, t.constData()), 0);
         },
         ESTALE,
         {".ordax-novo-", "KAVROPARAM.INI"}},
        {"pasta apagada",
         [](int p, const QByteArray& t) {
             ::unlinkat(p, t.constData(), 0);
             ::unlinkat(p, "KAVROPARAM.INI", 0);
         },
         ENOENT,
         {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString dados = dir.filePath("dados");
        ASSERT_TRUE(QDir().mkpath(dados));
        ASSERT_TRUE(escreve(dados + "/KAVROPARAM.INI", "[GERAL]\r\n"));
        compartilhada::Pasta pasta;
        ASSERT_EQ(compartilhada::Pasta::abre(dados, pasta), 0);
        const bool removePasta = c.erro == ENOENT;
        CompartilhamentoSimulado share({false, 0, {}, [&](int p, const QByteArray& t) {
                                            c.durante(p, t);
                                            if (removePasta) {
                                                ASSERT_TRUE(QDir().rmdir(dados));
                                            }
                                        }});
        const int erro = pasta.grava("KAVROPARAM.INI", "[GERAL]\r\nNOVO=1\r\n");
        EXPECT_EQ(erro, c.erro);
        const QString motivo = compartilhada::motivoGravacao(erro);
        EXPECT_EQ(motivo.contains("a pasta não existe mais"), removePasta) << motivo.toStdString();
        if (removePasta) continue;
        EXPECT_EQ(conteudo(dados + "/KAVROPARAM.INI"), "[GERAL]\r\n");
        QStringList achados;
        for (const QString& n : nomes(dados))
            achados << (n.startsWith(".ordax-novo-") ? QStringLiteral(".ordax-novo-") : n);
        EXPECT_EQ(achados, c.ficam);
        for (const QString& n : nomes(dados))
            if (n.startsWith(".ordax-novo-")) {
                EXPECT_EQ(conteudo(dados + "/" + n), "de outro");
            }
    }
}

// A look-up by name that the share answers with an error is never "nothing there": a momentary error
// (EIO, ESTALE, ETIMEDOUT, EINTR) is tried again, and one that lasts through the tries is answered as it
// is by every step (what stands there, a removal, a write over the name, a listing, a removal of what
// was judged, a path), which then creates, replaces or removes nothing. An error that tells what may not
// be done (no permission) is answered at once; nothing there is nothing at once.
TEST(PastaCompartilhada, ALookUpThatFailsIsTriedAgainAndNeverTakenForNothing) {
    enum Desfecho { Passa, Dura, Nada };
    const struct {
        const char* caso;
        int erro;
        int vezes;
        Desfecho desfecho;
        int consultas;  // of one look-up
    } casos[] = {
        {"EIO uma vez", EIO, 1, Passa, 2},
        {"ESTALE duas vezes", ESTALE, 2, Passa, 3},
        {"ETIMEDOUT sempre", ETIMEDOUT, -1, Dura, compartilhada::kTentativas},
        {"EINTR sempre", EINTR, -1, Dura, compartilhada::kTentativas},
        {"EACCES", EACCES, -1, Dura, 1},
        {"ENOENT", ENOENT, -1, Nada, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        compartilhada::Pasta pasta;
        ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
        const QString alvo = dir.filePath("alvo.txt");
        const auto prepara = [&] {
            ASSERT_TRUE(escreve(alvo, "antes"));
        };
        ConsultasQueFalham share("alvo.txt", ConsultasQueFalham::Contendo, c.erro, 1);
        const auto falhando = [&] {
            share.consultas = 0;
            share.restantes = c.vezes;
        };
        prepara();

        falhando();
        int erro = -1;
        struct stat st {};
        const compartilhada::Achado achado = pasta.achado("alvo.txt", &st, &erro);
        EXPECT_EQ(share.consultas, c.consultas);
        EXPECT_EQ(achado, c.desfecho == Passa  ? compartilhada::Achado::Arquivo
                          : c.desfecho == Dura ? compartilhada::Achado::Erro
                                               : compartilhada::Achado::Nada);
        EXPECT_EQ(erro, c.desfecho == Dura ? c.erro : 0);
        if (c.desfecho == Passa) {
            EXPECT_EQ(st.st_size, 5);
        }

        falhando();
        EXPECT_EQ(compartilhada::achado(alvo, &erro), achado);
        EXPECT_EQ(erro, c.desfecho == Dura ? c.erro : 0);

        falhando();
        std::vector<compartilhada::Pasta::Item> itens;
        ASSERT_EQ(pasta.lista(itens), 0);
        if (c.desfecho == Nada) {
            EXPECT_TRUE(itens.empty());
        } else {
            ASSERT_EQ(itens.size(), 1u);
            EXPECT_EQ(itens[0].tipo, achado);
            EXPECT_EQ(itens[0].erro, c.desfecho == Dura ? c.erro : 0);
        }
        if (c.desfecho == Nada) continue;

        falhando();
        EXPECT_EQ(pasta.grava("alvo.txt", "depois"), c.desfecho == Dura ? c.erro : 0);
        EXPECT_EQ(conteudo(alvo), c.desfecho == Dura ? "antes" : "depois");
        prepara();

        falhando();
        EXPECT_EQ(pasta.remove("alvo.txt"), c.desfecho == Dura ? c.erro : 0);
        EXPECT_EQ(QFileInfo::exists(alvo), c.desfecho == Dura);
        prepara();

        // What was set aside to be judged could not be looked at again: put back, never removed.
        falhando();
        EXPECT_EQ(pasta.removeSe("alvo.txt", [](int, const struct stat&) { return true; }),
                  c.desfecho == Dura ? c.erro : 0);
        EXPECT_EQ(QFileInfo::exists(alvo), c.desfecho == Dura);
        EXPECT_EQ(nomes(dir.path()), c.desfecho == Dura ? QStringList{"alvo.txt"} : QStringList{});
    }
}

// The waits between two tries call the thread's wait (where a window processes its events), the
// innermost one, and end at once when it answers false, the error answered as it stands; a step run
// within the tries of another is run once a try, so that tries never multiply.
TEST(PastaCompartilhada, AWaitBetweenTriesAnswersAndEndsWhenAsked) {
    QTemporaryDir dir;
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
    ASSERT_TRUE(escreve(dir.filePath("alvo.txt"), "antes"));
    ConsultasQueFalham share("alvo.txt", ConsultasQueFalham::Contendo, EIO, 1);
    share.restantes = -1;
    int erro = 0;

    int esperas = 0;
    {
        const compartilhada::EsperaReintento externa([] {
            ADD_FAILURE() << "only the innermost wait is asked";
            return true;
        });
        const compartilhada::EsperaReintento espera([&esperas] {
            ++esperas;
            return true;
        });
        EXPECT_EQ(pasta.achado("alvo.txt", nullptr, &erro), compartilhada::Achado::Erro);
    }
    EXPECT_EQ(share.consultas, compartilhada::kTentativas);
    EXPECT_GE(esperas, compartilhada::kTentativas - 1);

    share.consultas = 0;
    {
        const compartilhada::EsperaReintento fechar([] { return false; });
        EXPECT_EQ(pasta.achado("alvo.txt", nullptr, &erro), compartilhada::Achado::Erro);
        EXPECT_EQ(erro, EIO);
    }
    EXPECT_EQ(share.consultas, 1);

    share.consultas = 0;
    int tentativas = 0;
    const int r = compartilhada::reintenta([&] {
        ++tentativas;
        return pasta.achado("alvo.txt", nullptr, &erro) == compartilhada::Achado::Erro ? erro : 0;
    });
    EXPECT_EQ(r, EIO);
    EXPECT_EQ(tentativas, compartilhada::kTentativas);
    EXPECT_EQ(share.consultas, compartilhada::kTentativas);
}

// A file system with neither the exclusive rename nor hard links cannot put a file in place only where
// nothing stands: that is said (EOPNOTSUPP), never that the folder may not be written, and nothing is
// left at the name nor beside it.
TEST(PastaCompartilhada, WithoutExclusiveRenameNorHardLinksNothingIsPublished) {
    QTemporaryDir dir;
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
    compartilhada::Compartilhamento c;
    c.semRenomeacaoExclusiva = true;
    c.semLinks = true;
    CompartilhamentoSimulado share(std::move(c));
    EXPECT_EQ(pasta.publica(".ordax-posse", "primeira"), EOPNOTSUPP);
    EXPECT_EQ(nomes(dir.path()), QStringList{});
    EXPECT_EQ(pasta.grava("KAVROPARAM.INI", "[GERAL]\r\n"), 0);
    EXPECT_EQ(nomes(dir.path()), QStringList{"KAVROPARAM.INI"});
}
