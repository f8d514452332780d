#include "export/posse_pasta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QByteArray lido(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    f.write(bytes);
}

bool eLink(const QString& arquivo) {
    struct stat st {};
    return ::lstat(QFile::encodeName(arquivo).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}
bool eArquivoComum(const QString& arquivo) {
    struct stat st {};
    return ::lstat(QFile::encodeName(arquivo).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The renewal stamp of the hold file as its bytes say (read by the test, not by the hold).
QByteArray renovadaNoArquivo(const QString& pasta) {
    for (const QByteArray& linha : lido(QDir(pasta).filePath(PossePasta::kArquivo)).split('\n'))
        if (linha.startsWith("renovada=")) return linha.mid(9);
    return {};
}

// Waits (without a limit of its own beyond a generous one) until `pronto` holds.
bool aguarda(const std::function<bool()>& pronto) {
    for (int i = 0; i < 6000; ++i) {
        if (pronto()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return pronto();
}

// Whether the hold of `pasta` is seen renewed twice over from now.
bool renovadaDuasVezes(const QString& pasta) {
    for (int vez = 0; vez < 2; ++vez) {
        const QByteArray antes = renovadaNoArquivo(pasta);
        if (!aguarda([&] { return renovadaNoArquivo(pasta) > antes; })) return false;
    }
    return true;
}

// A hold of `estacao`'s process `processo`, renewed `renovadaHaMs` ago by this clock.
QByteArray posseDe(const QString& estacao, qint64 processo, qint64 renovadaHaMs,
                   const QString& chave = "posse-de-outra-geracao") {
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    return PossePasta::texto({estacao, "contador2", processo, agora.addSecs(-3600), agora.addMSecs(-renovadaHaMs), chave});
}

// Holds taken in a test renew every few milliseconds.
class RenovacaoCurta {
  public:
    RenovacaoCurta() { PossePasta::definePeriodoRenovacao(5); }
    ~RenovacaoCurta() {
        PossePasta::definePeriodoRenovacao(0);
        PossePasta::simulaFalhasLeitura(0);
    }
};

}  // namespace

// Links planted where the hold writes (its file's name, a temporary name of this process) are
// never written through: the file outside the folder they point to stays as it was, through
// taking, renewals and letting go.
TEST(PossePastaTest, NothingIsWrittenThroughALink) {
    QTemporaryDir dir, fora;
    const QString alvo = fora.filePath("alvo.txt");
    grava(alvo, "conteudo que nao pode mudar\n");
    const QString posse = dir.filePath(PossePasta::kArquivo);
    const QString temporario = posse + '.' + QString::number(::getpid());
    ASSERT_TRUE(QFile::link(alvo, posse));
    ASSERT_TRUE(QFile::link(alvo, temporario));

    RenovacaoCurta curta;
    {
        PossePasta p(dir.path());
        ASSERT_TRUE(p.toma());
        EXPECT_TRUE(eArquivoComum(posse));
        ASSERT_TRUE(renovadaDuasVezes(dir.path()));
        EXPECT_TRUE(p.valida());
        // Planted again while held (put in place at once: the renewal goes on meanwhile).
        ASSERT_TRUE(QFile::link(alvo, dir.filePath("link")));
        ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("link")).constData(), QFile::encodeName(posse).constData()), 0);
        ASSERT_TRUE(aguarda([&] { return eArquivoComum(posse); }));
        p.libera();
    }
    ASSERT_TRUE(aguarda([&] { return !QFileInfo::exists(posse) && !eLink(posse); }));
    EXPECT_EQ(lido(alvo), "conteudo que nao pode mudar\n");
    EXPECT_TRUE(eLink(temporario));
}

// What is in the hold's place and cannot be a hold is read without following a link, blocking or
// reading more than a hold can have, told as invalid naming the file, and taken over (its name
// replaced, what a link points to untouched); a folder in its place cannot be replaced and is
// named to the user, with what to remove.
TEST(PossePastaTest, WhatCannotBeAHoldIsToldAndTakenOver) {
    QTemporaryDir fora;
    const QString alvo = fora.filePath("alvo.txt");
    grava(alvo, "fora da pasta\n");
    const QByteArray semRenovacao = QByteArray(posseDe("ESTACAO-B", 4242, 0)).replace("renovada=", "renovou=");
    const struct {
        const char* caso;
        std::function<void(const QString& posse)> planta;
        const char* motivo;
        bool tomada;
    } casos[] = {
        {"arquivo de 100 MB",
         [](const QString& p) {
             grava(p, "");
             ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 100 * 1024 * 1024), 0);
         },
         "tem 104857600 bytes, mais do que uma reserva pode ter", true},
        {"link para /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
         "é um link simbólico", true},
        {"link para um arquivo fora da pasta", [&](const QString& p) { ASSERT_TRUE(QFile::link(alvo, p)); },
         "é um link simbólico", true},
        {"link quebrado", [&](const QString& p) { ASSERT_TRUE(QFile::link(fora.filePath("nada"), p)); },
         "é um link simbólico", true},
        {"fila nomeada", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "não é um arquivo comum", true},
        {"texto qualquer", [](const QString& p) { grava(p, "nada a ver\n\x01\x02"); },
         "o seu conteúdo não é o de uma reserva", true},
        {"sem a data de renovação", [&](const QString& p) { grava(p, semRenovacao); },
         "o seu conteúdo não é o de uma reserva", true},
        {"data de renovação inválida",
         [](const QString& p) { grava(p, QByteArray(posseDe("ESTACAO-B", 4242, 0)).replace("renovada=", "renovada=x")); },
         "o seu conteúdo não é o de uma reserva", true},
        {"uma pasta", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p + "/dentro")); }, "não é um arquivo comum",
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        c.planta(posse);
        const std::optional<PossePasta::Dono> lida = PossePasta::le(dir.path());
        ASSERT_TRUE(lida.has_value());
        EXPECT_EQ(lida->invalida, "o arquivo de reserva \"" + posse + "\" não é válido: " + QString::fromUtf8(c.motivo))
            << lida->invalida.toStdString();
        PossePasta p(dir.path());
        EXPECT_EQ(p.toma(), c.tomada);
        if (c.tomada) {
            ASSERT_TRUE(eArquivoComum(posse));
            const std::optional<PossePasta::Dono> nova = PossePasta::le(dir.path());
            ASSERT_TRUE(nova.has_value());
            EXPECT_TRUE(nova->invalida.isEmpty());
            EXPECT_EQ(nova->processo, qint64(::getpid()));
            p.libera();
            EXPECT_FALSE(QFileInfo::exists(posse));
        } else {
            const QString t = PossePasta::mensagemOcupada(dir.path(), p.ocupante());
            EXPECT_TRUE(t.startsWith("A pasta \"" + dir.path() + "\" não pôde ser reservada para esta geração de "
                                     "arquivos: o arquivo de reserva \"" + posse + "\" não é válido: "))
                << t.toStdString();
            EXPECT_TRUE(t.contains("apague o arquivo oculto \"" + posse + "\"")) << t.toStdString();
            EXPECT_TRUE(QFileInfo::exists(posse + "/dentro"));
        }
        EXPECT_EQ(lido(alvo), "fora da pasta\n");
    }
}

// The names a hold file gives are shown cut to a readable length and without control characters;
// the message says which hidden file to remove to free the folder by hand.
TEST(PossePastaTest, TheMessageShowsNamesCutAndWithoutControlCharacters) {
    PossePasta::Dono d;
    d.estacao = QString(1000000, u'A') + "\x1b[2J";
    d.usuario = QString::fromUtf8("jo\r\na\u202e\x07o");
    d.processo = 42;
    d.desde = QDateTime::currentDateTimeUtc();
    const QString t = PossePasta::mensagemOcupada("/saida/BALANCETE/", d);
    EXPECT_LT(t.size(), 1500);
    EXPECT_TRUE(t.contains("Estação: " + QString(63, u'A') + QChar(0x2026) + "\rUsuário: joao\rDesde: "))
        << t.toStdString();
    EXPECT_TRUE(t.contains("certifique-se de que nenhuma outra geração está em andamento nela e apague o arquivo "
                           "oculto \"/saida/BALANCETE/.ordax-posse\"."))
        << t.toStdString();
    d.estacao = "ESTACAO-B\t";
    EXPECT_TRUE(PossePasta::mensagemOcupada("/saida/BALANCETE/", d).contains("Estação: ESTACAO-B\r"));
}

// A hold is judged by whether it changes as seen by this process, not by the clock of the
// machine that wrote it: one that stays the same for five minutes (between two attempts) is taken
// over, one that keeps changing is not; on this workstation one whose process has not renewed it
// for five minutes by this clock is no run.
TEST(PossePastaTest, AHoldIsJudgedByWhetherItChanges) {
    const QString aqui = PossePasta::estacaoAtual();
    const qint64 umAno = 365LL * 24 * 3600 * 1000;
    const struct {
        const char* caso;
        QByteArray posse;
        bool recusadaAgora;
        bool muda;  // renewed between the attempts
        bool recusadaDepois;
    } casos[] = {
        {"outra estação, renovada agora", posseDe("ESTACAO-B", 4242, 0), true, false, false},
        {"outra estação, renovada há uma hora", posseDe("ESTACAO-B", 4242, 3600 * 1000), true, false, false},
        {"outra estação, renovação um ano à frente", posseDe("ESTACAO-B", 4242, -umAno), true, false, false},
        {"outra estação, renovando", posseDe("ESTACAO-B", 4242, 0), true, true, true},
        {"esta estação, processo 1 renovado agora", posseDe(aqui, 1, 0), true, false, false},
        {"esta estação, processo vivo renovando", posseDe(aqui, qint64(::getppid()), 0), true, true, true},
        {"esta estação, processo vivo sem renovar há uma hora", posseDe(aqui, qint64(::getppid()), 3600 * 1000),
         false, false, false},
        {"esta estação, renovação um ano à frente", posseDe(aqui, 1, -umAno), false, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        grava(posse, c.posse);
        PossePasta p(dir.path());
        ASSERT_EQ(!p.toma(), c.recusadaAgora);
        if (!c.recusadaAgora) continue;
        EXPECT_EQ(p.ocupante().chave, "posse-de-outra-geracao");
        const QString t = PossePasta::mensagemOcupada(dir.path(), p.ocupante());
        EXPECT_TRUE(t.contains("a pasta fica livre quando este programa vir a sua reserva sem renovação por 5 "
                               "minutos, contados desde que a viu pela primeira vez"))
            << t.toStdString();
        EXPECT_TRUE(t.contains("apague o arquivo oculto \"" + posse + "\"")) << t.toStdString();
        PossePasta::avancaRelogio(PossePasta::kAbandonoMs / 2);
        EXPECT_FALSE(p.toma());
        if (c.muda) grava(posse, QByteArray(c.posse).replace("contador2", "contador3"));
        PossePasta::avancaRelogio(PossePasta::kAbandonoMs / 2 + 1000);
        EXPECT_EQ(!p.toma(), c.recusadaDepois);
        EXPECT_EQ(lido(posse).contains("posse-de-outra-geracao"), c.recusadaDepois);
    }
}

// The renewal goes on through reads that fail (a share that hiccups) and through a hold file lost
// by the folder; it stops only for another run's hold, which this one then no longer is.
TEST(PossePastaTest, TheRenewalGoesOnUntilAnotherRunHoldsTheFolder) {
    RenovacaoCurta curta;
    QTemporaryDir dir;
    const QString posse = dir.filePath(PossePasta::kArquivo);
    PossePasta p(dir.path());
    ASSERT_TRUE(p.toma());
    const QByteArray chave = "chave=" + PossePasta::le(dir.path())->chave.toUtf8();

    ASSERT_TRUE(renovadaDuasVezes(dir.path()));
    // Renewals go on after twenty reads that failed.
    PossePasta::simulaFalhasLeitura(20);
    ASSERT_TRUE(renovadaDuasVezes(dir.path()));
    EXPECT_TRUE(p.valida());

    ASSERT_TRUE(QFile::remove(posse));
    ASSERT_TRUE(aguarda([&] { return lido(posse).contains(chave); }));
    EXPECT_TRUE(p.valida());

    // Another run takes the folder as a run does: under the folder's lock.
    const QByteArray trava = QFile::encodeName(dir.filePath(".ordax-posse.trava"));
    ASSERT_TRUE(aguarda([&] {
        const int fd = ::open(trava.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        return fd >= 0 && ::close(fd) == 0;
    }));
    grava(posse, posseDe("ESTACAO-B", 4242, 0));
    ASSERT_TRUE(QFile::remove(trava));
    EXPECT_FALSE(p.valida());
    // Many renewal periods later the other run's hold is still there.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(lido(posse).contains("posse-de-outra-geracao"));
    }
    p.libera();
    EXPECT_TRUE(lido(posse).contains("posse-de-outra-geracao"));
}

// Taking the hold while another process locks the folder for a moment waits only through the
// caller's wait (which processes events and may give up); without one it is refused at once,
// naming the lock file. A lock seen unchanged for half a minute was left by a process killed
// meanwhile and is removed. Letting go of a hold while the folder is locked returns at once: the
// file goes when the lock does.
TEST(PossePastaTest, ALockedFolderIsWaitedForOnlyThroughTheCallersWait) {
    QTemporaryDir dir;
    const QString trava = dir.filePath(".ordax-posse.trava");
    grava(trava, "");

    PossePasta p(dir.path());
    EXPECT_FALSE(p.toma());
    EXPECT_TRUE(p.ocupante().invalida.contains(trava)) << p.ocupante().invalida.toStdString();

    int esperas = 0;
    EXPECT_FALSE(p.toma([&] { return ++esperas < 3; }));
    EXPECT_EQ(esperas, 3);

    // Each wait sees ten seconds go by: the lock, the same all along, is taken for a dead one.
    esperas = 0;
    ASSERT_TRUE(p.toma([&] {
        ++esperas;
        PossePasta::avancaRelogio(10 * 1000);
        return true;
    }));
    EXPECT_GE(esperas, 3);
    EXPECT_FALSE(QFileInfo::exists(trava));

    grava(trava, "");
    p.libera();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(PossePasta::kArquivo)));
    ASSERT_TRUE(QFile::remove(trava));
    EXPECT_TRUE(aguarda([&] { return !QFileInfo::exists(dir.filePath(PossePasta::kArquivo)); }));
}
