#include "export/posse_pasta.h"
#include "compartilhamento_simulado.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// A hold of `estacao`'s process `processo`, renewed `renovadaHaMs` ago by this clock; written by a
// process of the boot `id` when given (started at `inicio`), otherwise by an earlier version.
QByteArray posseDe(const QString& estacao, qint64 processo, qint64 renovadaHaMs,
                   const QString& chave = "posse-de-outra-geracao",
                   const std::optional<PossePasta::Identidade>& id = std::nullopt, qint64 inicio = 0) {
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    PossePasta::Dono d{estacao, "contador2", processo, agora.addSecs(-3600), agora.addMSecs(-renovadaHaMs), chave};
    if (id) {
        d.boot = id->boot;
        d.maquina = id->maquina;
        d.espaco = id->espaco;
        d.inicio = inicio;
    }
    return PossePasta::texto(d);
}

// The start time of process `pid` as the system tells it (field 22 of its stat file).
qint64 inicioDe(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray linha = f.readAll();
    return linha.mid(linha.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
}

// The first line of a file of the system, trimmed.
QString linhaDe(const char* arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine()).trimmed() : QString();
}

// A process id of this machine that names no process now.
qint64 processoEncerrado() {
    QProcess p;
    p.start("true", {});
    if (!p.waitForStarted()) return 0;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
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

// Links planted where the hold writes (its file's name, and the very names it creates its files
// under, caught by the creation hook) are never written through: the file outside the folder they
// point to stays as it was, through taking, renewals and letting go. A link put in the place of a
// hold that is held makes it lost: it is neither written through nor replaced.
TEST(PossePastaTest, NothingIsWrittenThroughALink) {
    QTemporaryDir dir, fora;
    const QString alvo = fora.filePath("alvo.txt");
    grava(alvo, "conteudo que nao pode mudar\n");
    const QString posse = dir.filePath(PossePasta::kArquivo);
    ASSERT_TRUE(QFile::link(alvo, posse));
    // Every other file the hold creates finds a link at its name first.
    std::mutex mutex;
    QStringList plantados;
    int criacoes = 0;
    compartilhada::defineGanchoCriacao([&](int pasta, const QByteArray& nome) {
        std::lock_guard<std::mutex> l(mutex);
        if (criacoes++ % 2 != 0) return;
        if (::symlinkat(QFile::encodeName(alvo).constData(), pasta, nome.constData()) == 0)
            plantados << QFile::decodeName(nome);
    });
    const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });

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
        EXPECT_TRUE(aguarda([&] { return p.perdida(); }));
        EXPECT_FALSE(p.valida());
        EXPECT_EQ(p.perda().estado, PossePasta::Situacao::Trocada);
        p.libera();
    }
    EXPECT_TRUE(eLink(posse));
    EXPECT_EQ(lido(alvo), "conteudo que nao pode mudar\n");
    std::lock_guard<std::mutex> l(mutex);
    EXPECT_GE(plantados.size(), 1) << "a posse cria o seu arquivo";
    for (const QString& nome : plantados) EXPECT_TRUE(eLink(dir.filePath(nome))) << nome.toStdString();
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
        {"fila nomeada",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); },
         "não é um arquivo comum", true},
        {"texto qualquer", [](const QString& p) { grava(p, "nada a ver\n\x01\x02"); },
         "o seu conteúdo não é o de uma reserva", true},
        {"sem a data de renovação", [&](const QString& p) { grava(p, semRenovacao); },
         "o seu conteúdo não é o de uma reserva", true},
        {"data de renovação inválida",
         [](const QString& p) {
             grava(p, QByteArray(posseDe("ESTACAO-B", 4242, 0)).replace("renovada=", "renovada=x"));
         },
         "o seu conteúdo não é o de uma reserva", true},
        {"link físico para um arquivo fora da pasta",
         [&](const QString& p) {
             ASSERT_EQ(::link(QFile::encodeName(alvo).constData(), QFile::encodeName(p).constData()), 0);
         },
         "tem mais de um nome (é um link físico)", true},
        {"uma pasta", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p + "/dentro")); },
         "não é um arquivo comum", false},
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

// Content at the hold's name that is no hold but keeps changing as it is read is a hold being
// written (another run's renewal caught halfway): the folder is refused as in use, with the advice to
// wait, never to delete the file, which is left as it is. Content that is no hold and stays the same
// between the two reads is not a hold being written.
TEST(PossePastaTest, AHoldBeingWrittenIsToldAsInUse) {
    QTemporaryDir dir;
    const QString posse = dir.filePath(PossePasta::kArquivo);
    grava(posse, "estacao=ESTACAO-B\nusuario=contador0");
    // Between the two reads that judge it, the other run writes on.
    int leituras = 0;
    PossePasta::defineEntreLeituras([&] {
        ++leituras;
        grava(posse, "estacao=ESTACAO-B\nusuario=contador1");
    });
    const auto desfaz = qScopeGuard([] { PossePasta::defineEntreLeituras(nullptr); });
    PossePasta p(dir.path());
    EXPECT_FALSE(p.toma());
    EXPECT_EQ(leituras, 1);
    EXPECT_TRUE(p.ocupante().gravando);
    const QString t = PossePasta::mensagemOcupada(dir.path(), p.ocupante());
    EXPECT_EQ(t, "A pasta \"" + dir.path() + "\" está sendo usada por outra geração de arquivos, que está gravando a "
                 "sua reserva (o arquivo oculto \"" + posse + "\") neste momento.\r\rAguarde o término daquela "
                 "geração e confirme novamente, ou escolha outra pasta. Nenhum arquivo desta pasta foi gravado ou "
                 "apagado.");
    EXPECT_EQ(lido(posse), "estacao=ESTACAO-B\nusuario=contador1");
    // Left as it was between the reads: no hold, and no run writing it.
    PossePasta::defineEntreLeituras([&] { ++leituras; });
    EXPECT_TRUE(p.toma());
    EXPECT_EQ(leituras, 2);
    p.libera();
    EXPECT_FALSE(QFileInfo::exists(posse));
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

// A hold is judged by whether it changes as seen by this process, never by a clock of the hold nor
// by its host name: one that stays the same for five minutes (between two attempts) is taken over,
// one that keeps changing is not. Only a hold of this very boot of this machine whose process is
// gone (no process of its id, or one started at another time) is taken at once; a live process's
// hold, one of another machine of the same host name and one written by an earlier version are
// judged by the rule alone, whatever their stamps say. The message promises the quicker way out
// only for a hold of this boot.
TEST(PossePastaTest, AHoldIsJudgedByWhetherItChanges) {
    const QString aqui = PossePasta::estacaoAtual();
    const PossePasta::Identidade eu = PossePasta::identidadeAtual();
    ASSERT_FALSE(eu.boot.isEmpty());
    ASSERT_FALSE(eu.espaco.isEmpty());
    PossePasta::Identidade clonada = eu;  // another machine installed from the same image
    clonada.boot = "00000000-0000-4000-8000-000000000000";
    PossePasta::Identidade outroBoot = eu;  // this machine before it was started again
    outroBoot.boot = "11111111-1111-4111-8111-111111111111";
    const qint64 vivo = qint64(::getppid());
    const qint64 encerrado = processoEncerrado();
    const qint64 umAno = 365LL * 24 * 3600 * 1000;
    const QString chave = "posse-de-outra-geracao";
    const struct {
        const char* caso;
        QByteArray posse;
        bool recusadaAgora;
        bool muda;  // renewed between the attempts
        bool recusadaDepois;
        bool destaEstacao;
    } casos[] = {
        {"outra estação, renovada agora", posseDe("ESTACAO-B", 4242, 0), true, false, false, false},
        {"outra estação, renovada há uma hora", posseDe("ESTACAO-B", 4242, 3600 * 1000), true, false, false, false},
        {"outra estação, renovação um ano à frente", posseDe("ESTACAO-B", 4242, -umAno), true, false, false, false},
        {"outra estação, renovando", posseDe("ESTACAO-B", 4242, 0), true, true, true, false},
        {"versão anterior, esta estação, processo 1 renovado agora", posseDe(aqui, 1, 0), true, false, false, false},
        {"versão anterior, esta estação, processo encerrado", posseDe(aqui, encerrado, 0), true, false, false, false},
        {"esta estação, processo vivo renovando", posseDe(aqui, vivo, 0, chave, eu, inicioDe(vivo)), true, true, true,
         true},
        {"esta estação, processo vivo sem renovar há uma hora",
         posseDe(aqui, vivo, 3600 * 1000, chave, eu, inicioDe(vivo)), true, false, false, true},
        {"esta estação, processo vivo, renovação um ano à frente", posseDe(aqui, 1, -umAno, chave, eu, inicioDe(1)),
         true, false, false, true},
        {"esta estação, processo encerrado", posseDe(aqui, encerrado, 0, chave, eu, 12345), false, false, false, true},
        {"esta estação, número do processo reusado", posseDe(aqui, vivo, 0, chave, eu, inicioDe(vivo) + 1), false,
         false, false, true},
        {"outra máquina de mesmo nome, processo que não existe aqui", posseDe(aqui, encerrado, 0, chave, clonada, 7),
         true, false, false, false},
        {"outra máquina de mesmo nome, processo vivo aqui", posseDe(aqui, vivo, 0, chave, clonada, 7), true, false,
         false, false},
        {"esta máquina antes de reiniciada, processo que não existe", posseDe(aqui, encerrado, 0, chave, outroBoot, 7),
         true, false, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        grava(posse, c.posse);
        PossePasta p(dir.path());
        ASSERT_EQ(!p.toma(), c.recusadaAgora);
        if (!c.recusadaAgora) {
            EXPECT_FALSE(lido(posse).contains("posse-de-outra-geracao"));
            continue;
        }
        EXPECT_EQ(p.ocupante().chave, "posse-de-outra-geracao");
        const QString t = PossePasta::mensagemOcupada(dir.path(), p.ocupante());
        EXPECT_TRUE(t.contains("a pasta fica livre quando este programa vir a sua reserva sem renovação por 5 "
                               "minutos, contados desde que a viu pela primeira vez"))
            << t.toStdString();
        EXPECT_EQ(t.contains("ou assim que o programa dela não estiver mais aberto nesta estação"), c.destaEstacao)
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

// A hold this run wrote carries this boot's identity and its process's start time; its stamps are
// the wall clock's, shown to users and never judged.
TEST(PossePastaTest, AHoldCarriesTheBootOfItsWorkstation) {
    QTemporaryDir dir;
    PossePasta p(dir.path());
    ASSERT_TRUE(p.toma());
    const std::optional<PossePasta::Dono> d = PossePasta::le(dir.path());
    ASSERT_TRUE(d.has_value());
    const PossePasta::Identidade eu = PossePasta::identidadeAtual();
    EXPECT_EQ(d->boot, linhaDe("/proc/sys/kernel/random/boot_id"));
    const QString maquina = linhaDe("/etc/machine-id");
    EXPECT_EQ(d->maquina, maquina.isEmpty() ? linhaDe("/var/lib/dbus/machine-id") : maquina);
    EXPECT_EQ(d->espaco, QFile::symLinkTarget("/proc/self/ns/pid").section('/', -1));
    EXPECT_EQ(d->processo, qint64(::getpid()));
    EXPECT_EQ(d->inicio, inicioDe(::getpid()));
    EXPECT_EQ(d->boot, eu.boot);
    EXPECT_LE(std::abs(d->desde.secsTo(QDateTime::currentDateTimeUtc())), 60);
    p.libera();
}

// The renewal goes on through reads that fail (a share that hiccups). Anything else than its own
// hold at its name (nothing, something that is not a hold, another run's hold), found by a renewal or
// by a look of the run, right after a renewal or long after one, means that the hold is lost at
// once: nothing is put back, what stands there stays as it is through many renewal periods and
// the letting go, and the run is told what was found.
TEST(PossePastaTest, AnythingButItsOwnHoldAtItsNameMeansTheHoldIsLost) {
    RenovacaoCurta curta;
    QTemporaryDir fora;
    const QString alvo = fora.filePath("alvo.txt");
    grava(alvo, "fora da pasta\n");
    // Put at the hold's name at once, as another program would.
    const auto poe = [](const QString& posse, const std::function<void(const QString&)>& cria) {
        const QString novo = posse + ".novo";
        cria(novo);
        ASSERT_EQ(::rename(QFile::encodeName(novo).constData(), QFile::encodeName(posse).constData()), 0);
    };
    using Estado = PossePasta::Situacao::Estado;
    const struct {
        const char* caso;
        std::function<void(const QString& posse)> troca;
        Estado achado;
        bool olhando;  // found by a look of the run rather than by a renewal
    } casos[] = {
        {"apagada", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, Estado::Ausente, false},
        {"apagada, vista pela geração", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, Estado::Ausente,
         true},
        {"trocada por um arquivo qualquer", [&](const QString& p) { poe(p, [](const QString& n) { grava(n, "x"); }); },
         Estado::Trocada, false},
        {"trocada por um link", [&](const QString& p) { poe(p, [&](const QString& n) { QFile::link(alvo, n); }); },
         Estado::Trocada, false},
        {"trocada por uma fila nomeada",
         [&](const QString& p) {
             poe(p, [](const QString& n) { ::mkfifo(QFile::encodeName(n).constData(), 0644); });
         },
         Estado::Trocada, false},
        {"trocada por um arquivo grande",
         [&](const QString& p) {
             poe(p, [](const QString& n) {
                 grava(n, "");
                 ASSERT_EQ(::truncate(QFile::encodeName(n).constData(), 100 * 1024 * 1024), 0);
             });
         },
         Estado::Trocada, false},
        {"reserva de outra geração",
         [&](const QString& p) { poe(p, [](const QString& n) { grava(n, posseDe("ESTACAO-B", 4242, 0)); }); },
         Estado::DeOutra, false},
        {"reserva de outra geração, vista pela geração",
         [&](const QString& p) { poe(p, [](const QString& n) { grava(n, posseDe("ESTACAO-B", 4242, 0)); }); },
         Estado::DeOutra, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        PossePasta p(dir.path());
        ASSERT_TRUE(p.toma());
        ASSERT_TRUE(renovadaDuasVezes(dir.path()));
        // Renewals go on after twenty reads that failed.
        PossePasta::simulaFalhasLeitura(20);
        ASSERT_TRUE(renovadaDuasVezes(dir.path()));
        EXPECT_TRUE(p.valida());
        if (c.olhando) PossePasta::simulaFalhasLeitura(1000000000);  // no renewal sees it first
        c.troca(posse);
        struct stat antes {};
        const bool havia = ::lstat(QFile::encodeName(posse).constData(), &antes) == 0;
        if (c.olhando) {
            PossePasta::simulaFalhasLeitura(0);
            EXPECT_FALSE(p.valida());
            EXPECT_TRUE(p.perdida());
        } else {
            EXPECT_TRUE(aguarda([&] { return p.perdida(); }));
            EXPECT_FALSE(p.valida());
        }
        const PossePasta::Situacao s = p.perda();
        EXPECT_EQ(s.estado, c.achado);
        if (c.achado == Estado::DeOutra) {
            EXPECT_EQ(s.ocupante.estacao, "ESTACAO-B");
        }
        // Many renewal periods later, and once let go, what stands there is what was put there.
        std::this_thread::sleep_for(100ms);
        p.libera();
        struct stat depois {};
        EXPECT_EQ(::lstat(QFile::encodeName(posse).constData(), &depois) == 0, havia);
        if (havia) {
            EXPECT_EQ(depois.st_ino, antes.st_ino);
            EXPECT_EQ(depois.st_size, antes.st_size);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  havia ? QStringList{PossePasta::kArquivo} : QStringList{});
    }
    EXPECT_EQ(lido(alvo), "fora da pasta\n");
}

// The folder has no lock beside its hold: names that earlier versions or strangers leave there
// (a lock file, a folder of its name, a link to a pipe or to an endless device) are never waited on,
// opened or removed, and neither taking nor letting go of the hold waits on them.
TEST(PossePastaTest, NothingBesideTheHoldIsWaitedOnOrOpened) {
    const struct {
        const char* caso;
        const char* nome;
        std::function<bool(const QString&)> planta;
    } casos[] = {
        {"trava como arquivo", ".ordax-posse.trava", [](const QString& c) { return QFile(c).open(QIODevice::WriteOnly); }},
        {"trava como pasta", ".ordax-posse.trava", [](const QString& c) { return QDir().mkpath(c); }},
        {"trava da compactação como link para um pipe", ".ordax-zip.lock",
         [](const QString& c) {
             return ::mkfifo(QFile::encodeName(c + ".fifo").constData(), 0600) == 0 && QFile::link(c + ".fifo", c);
         }},
        {"trava da compactação como link para /dev/zero", ".ordax-zip.lock",
         [](const QString& c) { return QFile::link("/dev/zero", c); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString planta = dir.filePath(c.nome);
        ASSERT_TRUE(c.planta(planta));
        QElapsedTimer relogio;
        relogio.start();
        {
            PossePasta p(dir.path());
            ASSERT_TRUE(p.toma());
            EXPECT_TRUE(eArquivoComum(dir.filePath(PossePasta::kArquivo)));
            p.libera();
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(PossePasta::kArquivo)));
        }
        EXPECT_LT(relogio.elapsed(), 5000);
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(planta).constData(), &st), 0);
    }
}

// A folder renamed away and another put in its place while the hold is kept: the hold's renewals,
// its check and its release act on the folder it holds; the other folder never gets a hold file.
TEST(PossePastaTest, AFolderSwappedWhileHeldKeepsItsHoldWhereItWasTaken) {
    RenovacaoCurta curta;
    QTemporaryDir dir;
    const QString balancete = dir.filePath("BALANCETE");
    const QString outra = dir.filePath("outra");
    ASSERT_TRUE(QDir().mkpath(balancete));
    ASSERT_TRUE(QDir().mkpath(outra));
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(balancete, pasta), 0);
    PossePasta p(pasta);
    ASSERT_TRUE(p.toma());
    ASSERT_EQ(::renameat2(AT_FDCWD, QFile::encodeName(balancete).constData(), AT_FDCWD,
                          QFile::encodeName(outra).constData(), RENAME_EXCHANGE),
              0);
    // The held folder is now named "outra".
    ASSERT_TRUE(renovadaDuasVezes(outra));
    EXPECT_TRUE(p.valida());
    EXPECT_FALSE(QFileInfo::exists(balancete + "/" + PossePasta::kArquivo));
    p.libera();
    // A renewal writing at that moment removes the file itself once done.
    EXPECT_TRUE(aguarda([&] { return !QFileInfo::exists(outra + "/" + PossePasta::kArquivo); }));
    EXPECT_EQ(QDir(balancete).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

// Several runs that find the same stale hold at the same moment: one takes the folder, the others
// are refused naming it; the stale hold is removed once and nothing is left beside the new one.
TEST(PossePastaTest, OfRunsTakingAStaleHoldAtOnceOneHoldsTheFolder) {
    QTemporaryDir dir;
    const QString posse = dir.filePath(PossePasta::kArquivo);
    // Of a run of this very boot whose process has ended.
    grava(posse, posseDe(PossePasta::estacaoAtual(), processoEncerrado(), 0, "posse-de-outra-geracao",
                         PossePasta::identidadeAtual(), 7));
    std::vector<std::unique_ptr<PossePasta>> posses;
    for (int i = 0; i < 6; ++i) posses.push_back(std::make_unique<PossePasta>(dir.path()));
    std::atomic<int> tomadas{0};
    std::vector<std::thread> runs;
    for (auto& p : posses)
        runs.emplace_back([&p, &tomadas] {
            if (p->toma()) ++tomadas;
        });
    for (auto& t : runs) t.join();
    EXPECT_EQ(tomadas.load(), 1);
    const std::optional<PossePasta::Dono> dono = PossePasta::le(dir.path());
    ASSERT_TRUE(dono.has_value());
    EXPECT_EQ(dono->processo, qint64(::getpid()));
    int validas = 0;
    for (auto& p : posses) validas += p->valida() ? 1 : 0;
    EXPECT_EQ(validas, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{PossePasta::kArquivo});
}

// A run that put its hold in place of a stale one while another run, which judged the same stale
// hold a moment before, takes aside what it finds at the name (this new hold) and a third run puts
// its own there meanwhile: the first does not take its hold for its own. It is refused naming the
// third, and its hold, left under a hidden name when it could not be put back, is removed; only the
// third's hold stays. On a share without the exclusive rename, where the hold is published by a link
// and its temporary name then removed: the others act as that removal begins, the hold in place.
TEST(PossePastaTest, AHoldMovedAsideRightAfterItReplacedAStaleOneIsNotTaken) {
    QTemporaryDir dir;
    const QString posse = dir.filePath(PossePasta::kArquivo);
    grava(posse, posseDe(PossePasta::estacaoAtual(), processoEncerrado(), 0, "posse-velha",
                         PossePasta::identidadeAtual(), 7));
    const QByteArray terceira = posseDe("ESTACAO-C", 4343, 0, "posse-da-terceira");
    bool feito = false;
    CompartilhamentoSimulado share({true, 0, [&](int, const QByteArray& nome) {
                                        if (feito || !nome.startsWith(".ordax-novo-.ordax-posse")) return;
                                        feito = true;
                                        const QString aparte = dir.filePath(".ordax-aparte-.ordax-posse-0000000000000001");
                                        ::rename(QFile::encodeName(posse).constData(), QFile::encodeName(aparte).constData());
                                        grava(posse + ".novo", terceira);
                                        ::rename(QFile::encodeName(posse + ".novo").constData(),
                                                 QFile::encodeName(posse).constData());
                                        ::rename(QFile::encodeName(aparte).constData(),
                                                 QFile::encodeName(dir.filePath(".ordax-mantido-.ordax-posse-0000000000000001"))
                                                     .constData());
                                    }});
    PossePasta p(dir.path());
    const bool tomada = p.toma();
    ASSERT_TRUE(feito);
    EXPECT_FALSE(tomada);
    EXPECT_EQ(p.ocupante().chave, "posse-da-terceira");
    EXPECT_EQ(lido(posse), terceira);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{PossePasta::kArquivo});
}

// A hold file that cannot be read (a share that refuses it) is never taken over, and the message
// says the file could not be read, naming it.
TEST(PossePastaTest, AHoldThatCannotBeReadIsToldAsUnreadable) {
    QTemporaryDir dir;
    grava(dir.filePath(PossePasta::kArquivo), posseDe("ESTACAO-B", 4242, 0));
    PossePasta::simulaFalhasLeitura(1000, EACCES);
    const auto desfaz = qScopeGuard([] { PossePasta::simulaFalhasLeitura(0); });
    PossePasta p(dir.path());
    PossePasta::avancaRelogio(PossePasta::kAbandonoMs * 2);
    EXPECT_FALSE(p.toma());
    const QString t = PossePasta::mensagemOcupada(dir.path(), p.ocupante());
    EXPECT_TRUE(t.contains("o arquivo de reserva \"" + dir.filePath(PossePasta::kArquivo) +
                           "\" não pôde ser lido: sem permissão de leitura do arquivo"))
        << t.toStdString();
    EXPECT_FALSE(t.contains("gravação")) << t.toStdString();
    PossePasta::simulaFalhasLeitura(0);
    EXPECT_TRUE(lido(dir.filePath(PossePasta::kArquivo)).contains("posse-de-outra-geracao"));
}

// What a run that was killed left of the helpers' temporaries goes once this program has seen it
// unchanged for as long as it takes to judge a hold stale (its own clock, never the file's time);
// one still changing, what failed a check, links and the user's files stay.
TEST(PossePastaTest, TheTemporariesOfAKilledRunGoOnceSureToBeDead) {
    QTemporaryDir dir, fora;
    const QString alvo = fora.filePath("alvo.txt");
    grava(alvo, "do usuário");
    const struct {
        const char* nome;
        std::function<void(const QString& caminho)> planta;
        bool fica;
    } casos[] = {
        {".ordax-novo-KAVROPARAM.INI-00000000000000ab", [](const QString& c) { grava(c, "[GERAL]\r\n"); },
         false},
        {".ordax-aparte-.ordax-posse-00000000000000cd", [](const QString& c) { grava(c, "estacao=B\n"); },
         false},
        {".ordax-novo-AMP_DSP.XML-00000000000000ef", [](const QString& c) { grava(c, "<sendo gravado"); },
         true},
        {".ordax-mantido-.ordax-posse-0000000000000012", [](const QString& c) { grava(c, "estacao=C\n"); },
         true},
        {".ordax-novo-link", [&](const QString& c) { ASSERT_TRUE(QFile::link(alvo, c)); }, true},
        {".ordax-novo-fisico",
         [&](const QString& c) {
             ASSERT_EQ(::link(QFile::encodeName(alvo).constData(), QFile::encodeName(c).constData()), 0);
         },
         true},
        {"anotacoes.txt", [](const QString& c) { grava(c, "lembrar"); }, true},
    };
    for (const auto& c : casos) c.planta(dir.filePath(c.nome));
    const auto presentes = [&] {
        QStringList r;
        for (const auto& c : casos)
            if (QFileInfo(dir.filePath(c.nome)).isSymLink() || QFileInfo::exists(dir.filePath(c.nome)))
                r << c.nome;
        return r;
    };
    QStringList todos, ficam;
    for (const auto& c : casos) {
        todos << c.nome;
        if (c.fica) ficam << c.nome;
    }
    PossePasta p(dir.path());
    ASSERT_TRUE(p.toma());
    p.libera();
    EXPECT_EQ(presentes(), todos);
    // Half the span later, one of them is being written still.
    PossePasta::avancaRelogio(PossePasta::kAbandonoMs / 2);
    grava(dir.filePath(casos[2].nome), "<sendo gravado ainda");
    ASSERT_TRUE(p.toma());
    p.libera();
    EXPECT_EQ(presentes(), todos);
    PossePasta::avancaRelogio(PossePasta::kAbandonoMs / 2 + 1000);
    ASSERT_TRUE(p.toma());
    p.libera();
    EXPECT_EQ(presentes(), ficam);
    EXPECT_EQ(lido(dir.filePath(casos[2].nome)), "<sendo gravado ainda");
    EXPECT_EQ(lido(dir.filePath(casos[3].nome)), "estacao=C\n");
    EXPECT_EQ(lido(alvo), "do usuário");
}

// On a share without the exclusive rename a hold is published by a hard link and has two names
// until the server removes the temporary one; a snapshot of the share made by links leaves it a
// second name for good. Neither makes it a stranger's file: another run that looks then is refused,
// naming the file to remove; the run that holds it renews it and keeps it to its end. Once it is
// let go the folder is free, the snapshot's name left as it is.
TEST(PossePastaTest, AHoldWithASecondNameIsStillTheRunsHold) {
    RenovacaoCurta curta;
    QTemporaryDir dir;
    const QString posse = dir.filePath(PossePasta::kArquivo);
    PossePasta outra(dir.path());
    bool olhou = false, outraTomou = false;
    nlink_t nomes = 0;
    QString mensagem;
    CompartilhamentoSimulado share(
        {true, 0, [&](int pasta, const QByteArray& nome) {
             if (olhou || !nome.startsWith(".ordax-novo-.ordax-posse")) return;
             olhou = true;
             struct stat st {};
             if (::fstatat(pasta, PossePasta::kArquivo, &st, AT_SYMLINK_NOFOLLOW) == 0) nomes = st.st_nlink;
             outraTomou = outra.toma();
             mensagem = PossePasta::mensagemOcupada(dir.path(), outra.ocupante());
         }});
    PossePasta p(dir.path());
    ASSERT_TRUE(p.toma());
    ASSERT_TRUE(olhou);
    EXPECT_EQ(nomes, 2u);
    EXPECT_FALSE(outraTomou);
    EXPECT_TRUE(mensagem.contains("está sendo usada por outra geração de arquivos"))
        << mensagem.toStdString();
    EXPECT_TRUE(p.valida());

    const QString instantaneo = dir.filePath("instantaneo-posse");
    ASSERT_EQ(::link(QFile::encodeName(posse).constData(), QFile::encodeName(instantaneo).constData()), 0);
    ASSERT_TRUE(renovadaDuasVezes(dir.path()));
    EXPECT_TRUE(p.valida());
    EXPECT_FALSE(p.perdida());
    EXPECT_FALSE(outra.toma());
    mensagem = PossePasta::mensagemOcupada(dir.path(), outra.ocupante());
    EXPECT_TRUE(mensagem.contains("apague o arquivo oculto \"" + posse + "\"")) << mensagem.toStdString();

    p.libera();
    EXPECT_TRUE(aguarda([&] { return !QFileInfo::exists(posse); }));
    EXPECT_TRUE(QFileInfo::exists(instantaneo));
    EXPECT_TRUE(outra.toma());
    outra.libera();
}

// A hold let go while its renewal is under way (removing, on a share that removes a name slowly, what
// a killed run left) is gone when the letting go returns: the program may end right after, and
// other workstations would be kept out for the stale span.
TEST(PossePastaTest, AHoldLetGoDuringARenewalIsGoneWhenTheCallReturns) {
    RenovacaoCurta curta;
    QTemporaryDir dir;
    const QString posse = dir.filePath(PossePasta::kArquivo);
    grava(dir.filePath(".ordax-novo-KAVROPARAM.INI-00000000000000ab"), "[GERAL]\r\n");
    PossePasta p(dir.path());
    ASSERT_TRUE(p.toma());
    ASSERT_TRUE(renovadaDuasVezes(dir.path()));
    std::atomic<bool> renovando{false};
    CompartilhamentoSimulado share({true, 300, [&](int, const QByteArray& nome) {
                                        if (nome.contains(".ordax-novo-KAVROPARAM.INI")) renovando = true;
                                    }});
    // Left unchanged for longer than the span: the next renewal removes it.
    PossePasta::avancaRelogio(PossePasta::kAbandonoMs + 1000);
    ASSERT_TRUE(aguarda([&] { return renovando.load(); }));
    p.libera();
    EXPECT_FALSE(QFileInfo::exists(posse));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
}

namespace {

// A workstation's run as a process of its own (posse_estacao), with `env` added to this one's.
std::unique_ptr<QProcess> estacao(const QString& pasta, const QString& gatilho,
                                  const std::map<QString, QString>& env) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("ORDAX_POSSE_PASTA", pasta);
    e.insert("ORDAX_POSSE_GATILHO", gatilho);
    for (const auto& [nome, valor] : env) e.insert(nome, valor);
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(ORDAX_POSSE_ESTACAO, {});
    return p;
}

// What `p` printed until it ended.
QString ate(QProcess& p, QString& lido, const QString& linha) {
    while (!lido.contains(linha) && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        lido += QString::fromUtf8(p.readAllStandardOutput());
    }
    lido += QString::fromUtf8(p.readAllStandardOutput());
    return lido;
}

}  // namespace

// Workstations (processes of their own) confirming into one folder at the same moment or 0.4 s
// apart, on the local disk and on a share without the exclusive rename that takes 1.5 s to remove a
// name (each hold has two names that long): one holds the folder to its end, the others are refused
// naming it.
TEST(PossePastaTest, OfWorkstationsConfirmingAtOnceOneHoldsTheFolder) {
    const struct {
        const char* caso;
        bool nfs;
        int intervaloMs;
    } casos[] = {
        {"disco local, ao mesmo tempo", false, 0},
        {"compartilhamento sem renomeação exclusiva, ao mesmo tempo", true, 0},
        {"compartilhamento sem renomeação exclusiva, 0,4 s depois", true, 400},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString pasta = dir.filePath("BALANCETE");
        ASSERT_TRUE(QDir().mkpath(pasta));
        const QString gatilho = dir.filePath("gatilho");
        std::vector<std::unique_ptr<QProcess>> estacoes;
        for (int i = 0; i < 3; ++i) {
            auto p = estacao(pasta, gatilho,
                             {{"ORDAX_POSSE_MS", "3000"},
                              {"ORDAX_POSSE_NFS", c.nfs ? "1" : "0"},
                              {"ORDAX_POSSE_ESPERA_MS", QString::number(i * c.intervaloMs)}});
            ASSERT_TRUE(p->waitForStarted(30000));
            estacoes.push_back(std::move(p));
        }
        grava(gatilho, "");
        int tomadas = 0, recusadas = 0;
        for (auto& p : estacoes) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString saida = QString::fromUtf8(p->readAllStandardOutput());
            SCOPED_TRACE(saida.toStdString());
            EXPECT_TRUE(saida.endsWith("FIM\n"));
            EXPECT_FALSE(saida.contains("PERDIDA"));
            if (saida.startsWith("TOMADA")) ++tomadas;
            if (saida.startsWith("RECUSADA A pasta \"" + pasta +
                                 "\" está sendo usada por outra geração de arquivos"))
                ++recusadas;
        }
        EXPECT_EQ(tomadas, 1);
        EXPECT_EQ(recusadas, 2);
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{});
    }
}

// The hold file of a live run deleted (by a colleague, a cleaning or sync tool) right after a
// renewal, and another workstation, a process of its own, taking the folder at once, keeping it and
// letting it go before the first run's next renewal, on the local disk and on a share without the
// exclusive rename: the first run never puts its hold back and ends lost, never in success; the
// folder ends with no hold.
TEST(PossePastaTest, AHoldDeletedUnderALiveRunIsLostWhileAnotherTakesTheFolder) {
    const struct {
        const char* caso;
        bool nfs;
        int renovacaoMs;  // of the first run: longer than the second one's whole life
    } casos[] = {
        {"disco local", false, 1500},
        {"compartilhamento sem renomeação exclusiva", true, 6000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString pasta = dir.filePath("BALANCETE");
        ASSERT_TRUE(QDir().mkpath(pasta));
        const QString nfs = c.nfs ? "1" : "0";
        auto primeira = estacao(pasta, dir.filePath("gatilho-1"),
                                {{"ORDAX_POSSE_MS", QString::number(c.renovacaoMs + 1000)},
                                 {"ORDAX_POSSE_RENOVACAO_MS", QString::number(c.renovacaoMs)},
                                 {"ORDAX_POSSE_VIGIA", "0"},
                                 {"ORDAX_POSSE_NFS", nfs}});
        auto segunda =
            estacao(pasta, dir.filePath("gatilho-2"), {{"ORDAX_POSSE_MS", "200"}, {"ORDAX_POSSE_NFS", nfs}});
        ASSERT_TRUE(primeira->waitForStarted(30000));
        ASSERT_TRUE(segunda->waitForStarted(30000));
        grava(dir.filePath("gatilho-1"), "");
        QString saida1, saida2;
        ASSERT_TRUE(ate(*primeira, saida1, "TOMADA").startsWith("TOMADA")) << saida1.toStdString();
        ASSERT_TRUE(QFile::remove(QDir(pasta).filePath(PossePasta::kArquivo)));
        grava(dir.filePath("gatilho-2"), "");
        ASSERT_TRUE(segunda->waitForFinished(120000));
        ate(*segunda, saida2, "FIM");
        ASSERT_TRUE(primeira->waitForFinished(120000));
        ate(*primeira, saida1, "FIM");
        EXPECT_EQ(saida2, "TOMADA\nSUCESSO\nFIM\n");
        EXPECT_EQ(saida1, "TOMADA\nPERDIDA\nFIM\n");
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
}

// Another machine of the same host name (cloned installs keep the default name), a process of its
// own with a boot id and machine id of its own and a process id that names no process here, and a
// workstation whose wall clock was stepped by ten minutes either way: whichever holds the folder
// first, the other is refused naming it while the first keeps it to a successful end.
TEST(PossePastaTest, NeitherTheHostNameNorTheWallClockTakesALiveHold) {
    const std::map<QString, QString> outraMaquina = {
        {"ORDAX_POSSE_BOOT", "00000000-0000-4000-8000-000000000000"},
        {"ORDAX_POSSE_MAQUINA", "0123456789abcdef0123456789abcdef"},
        {"ORDAX_POSSE_PROCESSO", QString::number(processoEncerrado())},
    };
    const std::map<QString, QString> adiantado = {{"ORDAX_POSSE_PAREDE_MS", "600000"}};
    const std::map<QString, QString> atrasado = {{"ORDAX_POSSE_PAREDE_MS", "-600000"}};
    const struct {
        const char* caso;
        std::map<QString, QString> primeira, segunda;
    } casos[] = {
        {"a outra máquina de mesmo nome reserva primeiro", outraMaquina, {}},
        {"esta estação reserva primeiro, a outra máquina de mesmo nome olha", {}, outraMaquina},
        {"o relógio de quem olha adiantado 10 minutos", {}, adiantado},
        {"o relógio de quem olha atrasado 10 minutos", {}, atrasado},
        {"o relógio de quem reserva adiantado 10 minutos", adiantado, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString pasta = dir.filePath("BALANCETE");
        ASSERT_TRUE(QDir().mkpath(pasta));
        auto primeiraEnv = c.primeira, segundaEnv = c.segunda;
        primeiraEnv["ORDAX_POSSE_MS"] = "1500";
        segundaEnv["ORDAX_POSSE_MS"] = "100";
        auto primeira = estacao(pasta, dir.filePath("gatilho-1"), primeiraEnv);
        auto segunda = estacao(pasta, dir.filePath("gatilho-2"), segundaEnv);
        ASSERT_TRUE(primeira->waitForStarted(30000));
        ASSERT_TRUE(segunda->waitForStarted(30000));
        grava(dir.filePath("gatilho-1"), "");
        QString saida1, saida2;
        ASSERT_TRUE(ate(*primeira, saida1, "TOMADA").startsWith("TOMADA")) << saida1.toStdString();
        grava(dir.filePath("gatilho-2"), "");
        ASSERT_TRUE(segunda->waitForFinished(120000));
        ate(*segunda, saida2, "FIM");
        ASSERT_TRUE(primeira->waitForFinished(120000));
        ate(*primeira, saida1, "FIM");
        EXPECT_EQ(saida1, "TOMADA\nSUCESSO\nFIM\n");
        EXPECT_TRUE(saida2.startsWith("RECUSADA A pasta \"" + pasta + "\" está sendo usada por outra geração de arquivos: "
                                      " Estação: " + PossePasta::estacaoAtual() + " "))
            << saida2.toStdString();
        // Only a hold of this very boot is freed when its program ends.
        const bool mesmaMaquina = !c.primeira.count("ORDAX_POSSE_BOOT") && !c.segunda.count("ORDAX_POSSE_BOOT");
        EXPECT_EQ(saida2.contains("ou assim que o programa dela não estiver mais aberto nesta estação"), mesmaMaquina)
            << saida2.toStdString();
        EXPECT_TRUE(saida2.endsWith("FIM\n")) << saida2.toStdString();
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
}

// A temporary this process is still writing (its flush stalled on the share for longer than a run
// left alone takes to be judged dead) is never one of the leftovers the hold's renewals remove: the
// write ends, its file in place.
TEST(PossePastaTest, ATemporaryThisProcessWritesIsNeverALeftover) {
    RenovacaoCurta curta;
    QTemporaryDir dir;
    compartilhada::Pasta pasta;
    ASSERT_EQ(compartilhada::Pasta::abre(dir.path(), pasta), 0);
    PossePasta p(pasta);
    ASSERT_TRUE(p.toma());
    const auto renovada = [&] { ASSERT_TRUE(renovadaDuasVezes(dir.path())); };
    bool parado = false;
    CompartilhamentoSimulado share({false, 0, {}, [&](int, const QByteArray& nome) {
                                        if (!nome.startsWith(".ordax-novo-KAVROPARAM.INI")) return;
                                        parado = true;
                                        // Seen by the renewals, then unchanged for longer than the span.
                                        renovada();
                                        PossePasta::avancaRelogio(PossePasta::kAbandonoMs + 1000);
                                        renovada();
                                        PossePasta::avancaRelogio(PossePasta::kAbandonoMs + 1000);
                                        renovada();
                                    }});
    EXPECT_EQ(pasta.grava("KAVROPARAM.INI", "[GERAL]\r\n"), 0);
    EXPECT_TRUE(parado);
    EXPECT_EQ(lido(dir.filePath("KAVROPARAM.INI")), "[GERAL]\r\n");
    p.libera();
}

// A renewal that finds the hold gone, or something else in its place, right after a renewal or
// after so long without one (a share that did not answer) that another run may have taken the
// folder over and let it go meanwhile: the hold is lost, and nothing is put back.
TEST(PossePastaTest, AHoldGoneAfterTooLongWithoutARenewalIsLost) {
    RenovacaoCurta curta;
    const struct {
        const char* caso;
        qint64 semRenovarMs;
        bool comLixo;
        bool perdida;
    } casos[] = {
        {"apagada logo depois de renovada", 0, false, true},
        {"apagada depois de 5 minutos sem renovar", PossePasta::kAbandonoMs, false, true},
        {"trocada por outra coisa depois de 5 minutos sem renovar", PossePasta::kAbandonoMs, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        PossePasta p(dir.path());
        ASSERT_TRUE(p.toma());
        // The share stops answering the renewals (none writing any more: the stamp stays).
        PossePasta::simulaFalhasLeitura(1000000000);
        ASSERT_TRUE(aguarda([&] {
            const QByteArray antes = renovadaNoArquivo(dir.path());
            std::this_thread::sleep_for(50ms);
            return renovadaNoArquivo(dir.path()) == antes;
        }));
        PossePasta::avancaRelogio(c.semRenovarMs);
        ASSERT_TRUE(QFile::remove(posse));
        if (c.comLixo) grava(posse, "nada a ver");
        PossePasta::simulaFalhasLeitura(0);
        if (c.perdida) {
            EXPECT_TRUE(aguarda([&] { return p.perdida(); }));
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(lido(posse), c.comLixo ? QByteArray("nada a ver") : QByteArray("(ausente)"));
            EXPECT_FALSE(p.valida());
        } else {
            EXPECT_TRUE(aguarda([&] { return lido(posse).contains("estacao="); }));
            EXPECT_FALSE(p.perdida());
            EXPECT_TRUE(p.valida());
        }
        p.libera();
        // A renewal writing at that moment removes the file itself once done.
        const QByteArray fica = c.comLixo ? QByteArray("nada a ver") : QByteArray("(ausente)");
        EXPECT_TRUE(aguarda([&] { return lido(posse) == fica; })) << lido(posse).toStdString();
    }
}

namespace {

// The folder layer tries a momentary error again `ms` apart while the object lives; with `falha`,
// every look-up it answers for is failed with that errno (as a share's server that does not answer).
class ShareQueFalha {
  public:
    explicit ShareQueFalha(int ms, std::function<int(const QByteArray& nome)> falha = {}) {
        compartilhada::Compartilhamento c;
        c.reintentoMs = ms;
        if (falha) c.falhaConsulta = [falha](int, const QByteArray& nome) { return falha(nome); };
        compartilhada::simulaCompartilhamento(std::move(c));
    }
    ~ShareQueFalha() { compartilhada::simulaCompartilhamento({}); }
    ShareQueFalha(const ShareQueFalha&) = delete;
    ShareQueFalha& operator=(const ShareQueFalha&) = delete;
};

// The line of `saida` that begins with `chave` and a space: what follows, as a number.
qint64 valorDe(const QString& saida, const QString& chave) {
    for (const QString& linha : saida.split(u'\n'))
        if (linha.startsWith(chave + u' ')) return linha.mid(chave.size() + 1).toLongLong();
    return -1;
}

}  // namespace

// A look-up of the hold file that the share answers with an error is never taken for an absent hold:
// another run's hold that cannot be looked at is refused as unreadable (and left as it is, however
// stale it would be), and a run whose hold cannot be looked at for a moment (a workstation, a process
// of its own) tries again and keeps it to a successful end. One that cannot be looked at at any try
// is told as a hold that could not be confirmed; the share answering again as the run lets go, its
// own hold is removed: the folder ends free.
TEST(PossePastaTest, AHoldThatCannotBeLookedAtIsNeverTakenForNone) {
    {
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        grava(posse, posseDe("ESTACAO-B", 4242, 0));
        int consultas = 0;
        ShareQueFalha share(1, [&](const QByteArray& nome) {
            if (nome != PossePasta::kArquivo) return 0;
            ++consultas;
            return EIO;
        });
        PossePasta::avancaRelogio(PossePasta::kAbandonoMs * 2);
        PossePasta p(dir.path());
        EXPECT_FALSE(p.toma());
        EXPECT_EQ(consultas, compartilhada::kTentativas);
        EXPECT_EQ(p.ocupante().invalida, "o arquivo de reserva \"" + posse +
                                             "\" não pôde ser lido: erro de leitura no disco ou na rede");
        EXPECT_TRUE(lido(posse).contains("posse-de-outra-geracao"));
    }
    const struct {
        const char* caso;
        const char* falha;
        QString saida;
        int estado;
    } casos[] = {
        {"uma consulta falha", "1", "TOMADA\nSUCESSO\n", -1},
        {"todas as consultas falham", "sempre", "TOMADA\nPERDIDA\n", int(PossePasta::Situacao::Ilegivel)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString pasta = dir.filePath("BALANCETE");
        ASSERT_TRUE(QDir().mkpath(pasta));
        auto p = estacao(pasta, dir.filePath("gatilho"),
                         {{"ORDAX_POSSE_MS", "600"}, {"ORDAX_POSSE_FALHA_CONSULTA", c.falha}, {"ORDAX_POSSE_DETALHES", "1"}});
        ASSERT_TRUE(p->waitForStarted(30000));
        grava(dir.filePath("gatilho"), "");
        QString saida;
        ASSERT_TRUE(p->waitForFinished(120000));
        ate(*p, saida, "FIM");
        EXPECT_TRUE(saida.startsWith(c.saida)) << saida.toStdString();
        EXPECT_EQ(valorDe(saida, "ESTADO"), c.estado) << saida.toStdString();
        EXPECT_TRUE(saida.endsWith("FIM\n")) << saida.toStdString();
        EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
}

// A hold is a lease: when its renewals keep failing (or none ends) for four fifths of the span after
// which another workstation judges it stale, it is lost, before any other may take the folder. The
// first renewal that failed is told once, with why; the loss tells for how long and why. Once let go,
// the share answering again, the run's own hold is removed.
TEST(PossePastaTest, AHoldThatCannotBeRenewedIsLostBeforeAnotherMayTakeIt) {
    const auto restaura = qScopeGuard([] { PossePasta::definePeriodoRenovacao(0); });
    const struct {
        const char* caso;
        int periodoMs;  // of the renewals: 0, none within the test
        const char* motivo;
    } casos[] = {
        {"renovações que não conseguem ler a reserva", 5, "não pôde ser lido: erro de leitura no disco ou na rede"},
        {"nenhuma renovação no prazo", 0, "nenhuma renovação terminou nesse tempo (a pasta não respondeu)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir dir;
        const QString posse = dir.filePath(PossePasta::kArquivo);
        PossePasta::definePeriodoRenovacao(c.periodoMs);
        std::atomic<bool> falhando{false};
        ShareQueFalha share(1, [&](const QByteArray& nome) { return falhando && nome == PossePasta::kArquivo ? EIO : 0; });
        PossePasta p(dir.path());
        ASSERT_TRUE(p.toma());
        EXPECT_FALSE(p.primeiraFalhaRenovacao());
        falhando = true;
        if (c.periodoMs > 0) {
            std::optional<PossePasta::FalhaRenovacao> falha;
            ASSERT_TRUE(aguarda([&] { return (falha = p.primeiraFalhaRenovacao()).has_value(); }));
            EXPECT_EQ(falha->motivo, "o arquivo de reserva \"" + posse + "\" " + c.motivo);
            EXPECT_FALSE(p.primeiraFalhaRenovacao()) << "told once";
            EXPECT_FALSE(p.perdida());
        }
        // Just short of the lease's span nothing is lost; past it, the hold is.
        PossePasta::avancaRelogio(PossePasta::prazoRenovacaoMs() - 60 * 1000);
        if (c.periodoMs == 0) {
            falhando = false;
            EXPECT_TRUE(p.valida());
        }
        PossePasta::avancaRelogio(60 * 1000);
        if (c.periodoMs > 0)
            EXPECT_TRUE(aguarda([&] { return p.perdida(); }));
        else
            EXPECT_FALSE(p.valida());
        const PossePasta::Situacao s = p.perda();
        EXPECT_EQ(s.estado, PossePasta::Situacao::NaoRenovada);
        EXPECT_GE(s.semRenovarMs, PossePasta::prazoRenovacaoMs());
        EXPECT_LT(PossePasta::prazoRenovacaoMs(), PossePasta::kAbandonoMs);
        EXPECT_TRUE(s.ocupante.invalida.endsWith(c.motivo)) << s.ocupante.invalida.toStdString();
        EXPECT_EQ(s.ocupante.arquivo, posse);
        falhando = false;
        EXPECT_TRUE(QFileInfo::exists(posse));
        p.libera();
        EXPECT_FALSE(QFileInfo::exists(posse));
    }
}

// The same as workstations, processes of their own: the hold file of the first made read-only (a share
// that forces a file's mode), its renewals fail; a second workstation tries all the while. The first
// finds its hold lost for lack of renewal, and its last look that found the hold its own began at least
// the span between the lease and the stale span before the second could take the folder.
TEST(PossePastaTest, AWorkstationWhoseRenewalsFailStopsBeforeAnotherTakesTheFolder) {
    QTemporaryDir dir;
    const QString pasta = dir.filePath("BALANCETE");
    ASSERT_TRUE(QDir().mkpath(pasta));
    constexpr qint64 kAbandono = 3000;
    const qint64 prazo = kAbandono * 4 / 5;
    auto primeira = estacao(pasta, dir.filePath("gatilho-1"),
                            {{"ORDAX_POSSE_MS", QString::number(kAbandono + 3000)},
                             {"ORDAX_POSSE_ABANDONO_MS", QString::number(kAbandono)},
                             {"ORDAX_POSSE_SEM_PERMISSOES", "1"},
                             {"ORDAX_POSSE_DETALHES", "1"}});
    auto segunda = estacao(pasta, dir.filePath("gatilho-2"),
                           {{"ORDAX_POSSE_MS", "100"},
                            {"ORDAX_POSSE_ABANDONO_MS", QString::number(kAbandono)},
                            {"ORDAX_POSSE_INSISTE_MS", QString::number(kAbandono * 4)},
                            {"ORDAX_POSSE_DETALHES", "1"}});
    ASSERT_TRUE(primeira->waitForStarted(30000));
    ASSERT_TRUE(segunda->waitForStarted(30000));
    grava(dir.filePath("gatilho-1"), "");
    QString saida1, saida2;
    ASSERT_TRUE(ate(*primeira, saida1, "TOMADA").startsWith("TOMADA")) << saida1.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(QDir(pasta).filePath(PossePasta::kArquivo)).constData(), 0444), 0);
    grava(dir.filePath("gatilho-2"), "");
    ASSERT_TRUE(segunda->waitForFinished(120000));
    ate(*segunda, saida2, "FIM");
    ASSERT_TRUE(primeira->waitForFinished(120000));
    ate(*primeira, saida1, "FIM");
    EXPECT_TRUE(saida1.startsWith("TOMADA\nPERDIDA\n")) << saida1.toStdString();
    EXPECT_EQ(valorDe(saida1, "ESTADO"), int(PossePasta::Situacao::NaoRenovada)) << saida1.toStdString();
    ASSERT_TRUE(saida2.startsWith("TOMADA\nSUCESSO\n")) << saida2.toStdString();
    const qint64 validaDesde = valorDe(saida1, "VALIDA_DESDE"), tomadaEm = valorDe(saida2, "TOMADA_EM");
    EXPECT_GT(validaDesde, 0);
    EXPECT_LT(validaDesde, tomadaEm - (kAbandono - prazo)) << saida1.toStdString() << saida2.toStdString();
    EXPECT_EQ(QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}
