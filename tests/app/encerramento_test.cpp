// The program ended by the desktop: the real program binary (and the same program with a scripted
// user who starts an export) on the demo municipality, sent SIGTERM, SIGINT or SIGHUP.
#include "demo_fixture.h"
#include "firebird_server.h"
#include "platform/zip/zip_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

class EncerramentoTest : public DemoFixture {
  protected:
    void TearDown() override {
        if (processo_.state() != QProcess::NotRunning) {
            processo_.kill();
            processo_.waitForFinished(30000);
        }
        DemoFixture::TearDown();
    }

    // Starts `executavel` from the fixture's program folder, where it finds VENK.INI (a hard link
    // when the file system allows, a copy otherwise).
    bool inicia(const QString& executavel, const QProcessEnvironment& extra = {}) {
        const QString destino = prog() + QFileInfo(executavel).fileName();
        if (::link(QFile::encodeName(executavel).constData(), QFile::encodeName(destino).constData()) != 0 &&
            !QFile::copy(executavel, destino))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const QString& k : extra.keys()) env.insert(k, extra.value(k));
        processo_.setProcessEnvironment(env);
        processo_.setProcessChannelMode(QProcess::SeparateChannels);
        processo_.start(destino, {});
        return processo_.waitForStarted(30000);
    }

    // Waits while the program runs until `feito` holds; false when it ended or a minute passed.
    bool aguarda(const std::function<bool()>& feito) {
        QElapsedTimer t;
        t.start();
        while (!feito()) {
            if (t.hasExpired(60000) || processo_.waitForFinished(20)) return false;
        }
        return true;
    }

    // The program is up and waiting for the user: it holds the fiscal year's database open (its
    // first showing has connected) and its main thread waits in the message loop.
    bool pronto() {
        const QString alvo = QFileInfo(banco()).canonicalFilePath();
        const QString pid = QString::number(processo_.processId());
        bool aberto = false;
        for (const QFileInfo& fd : QDir("/proc/" + pid + "/fd").entryInfoList(QDir::Files | QDir::System))
            aberto = aberto || fd.symLinkTarget() == alvo;
        if (!aberto) return false;
        QFile chamada("/proc/" + pid + "/syscall");
        if (!chamada.open(QIODevice::ReadOnly)) return false;
        const long numero = chamada.readAll().split(' ').value(0).toLong();
        return numero == SYS_poll || numero == SYS_ppoll || numero == SYS_epoll_wait ||
               numero == SYS_epoll_pwait;
    }

    // Sends `sinal` and gives the program five seconds to end.
    void encerraCom(int sinal) {
        ::kill(pid_t(processo_.processId()), sinal);
        EXPECT_TRUE(processo_.waitForFinished(5000)) << "still running five seconds after signal " << sinal;
        EXPECT_EQ(processo_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(processo_.exitCode(), 0);
        // Boxes that came up while ending are written to the error output: there were none.
        const QString saida = QString::fromUtf8(processo_.readAllStandardError());
        EXPECT_FALSE(saida.contains("Erro", Qt::CaseInsensitive)) << saida.toStdString();
    }

    QProcess processo_;
};

// The archive that an earlier run of March left in `pasta`.
bool remessaAnterior(const QString& pasta) {
    QFile antigo(pasta + "BALANCETE_03.ZIP");
    return antigo.open(QIODevice::WriteOnly) && antigo.write("arquivo compactado da remessa anterior") > 0;
}

QByteArray lido(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

}  // namespace

TEST_F(EncerramentoTest, TheIdleProgramEndsWhenTheDesktopAsks) {
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sinal);
        ASSERT_TRUE(inicia(ORDAX_PROGRAMA));
        ASSERT_TRUE(aguarda([&] { return pronto(); }));
        encerraCom(sinal);
        QFile::remove(prog() + "ordax");
    }
    // The database was left closed: it opens again at once.
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM VERSAO").toInt(), 1);
}

// SIGTERM while a monthly run writes its REC file: the file in hand is finished, no further file
// is made, the archive of the earlier run stays as it was, and the program ends with status 0.
TEST_F(EncerramentoTest, AnExportRunningWhenTheDesktopAsksIsCancelled) {
    const QString pasta = saida_ + "BALANCETE/";
    QDir().mkpath(pasta);
    ASSERT_TRUE(remessaAnterior(pasta));
    QProcessEnvironment extra;
    extra.insert("ORDAX_ROTEIRO_SAIDA", saida_);
    ASSERT_TRUE(inicia(ORDAX_ROTEIRO, extra));
    ASSERT_TRUE(aguarda([&] { return QFile::exists(pasta + "REC0325.TXT"); }));
    encerraCom(SIGTERM);

    EXPECT_EQ(lido(pasta + "BALANCETE_03.ZIP"), "arquivo compactado da remessa anterior");
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"BALANCETE_03.ZIP", "IDE.TXT", "ISI0325.TXT", "ORGAO.TXT", "REC0325.TXT",
                           "UOC0325.TXT"}));
    const QList<QByteArray> linhas = lido(pasta + "REC0325.TXT").split('\n');
    ASSERT_GE(linhas.size(), 3);
    EXPECT_TRUE(linhas.last().isEmpty());
    EXPECT_TRUE(linhas[linhas.size() - 2].startsWith("99")) << linhas[linhas.size() - 2].toStdString();
    for (const QByteArray& l : linhas.mid(0, linhas.size() - 1)) EXPECT_EQ(l.size(), linhas[0].size());
}

// The database server stops answering (frozen) while the run reads from it, whether the read is the
// run's own or one the window's thread asks for itself: the desktop's request still ends the
// program within a few seconds, with status 0, the archive of the earlier run as it was.
TEST_F(EncerramentoTest, ServidorFrozenDoesNotHoldTheProgramPastTheDesktopsRequest) {
    testsupport::FirebirdServer servidor;
    QString motivo;
    if (!servidor.prepare(&motivo)) ORDAX_SEM_SERVIDOR(motivo.toStdString());
    ASSERT_TRUE(servidor.start());
    writeIni("Ano=2025\r\nServidor=" + servidor.address() + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" +
             base() + "\r\nDiretorio_Servidor=" + base() + "\r\n");
    const QString pasta = saida_ + "BALANCETE/";
    QDir().mkpath(pasta);
    for (const char* quem : {"", "ORDAX_ROTEIRO_NA_JANELA"}) {
        SCOPED_TRACE(*quem ? quem : "a leitura da geração");
        for (const QString& f : QDir(pasta).entryList(QDir::Files | QDir::Hidden)) QFile::remove(pasta + f);
        ASSERT_TRUE(remessaAnterior(pasta));
        QProcessEnvironment extra;
        extra.insert("ORDAX_ROTEIRO_SAIDA", saida_);
        if (*quem) extra.insert(quem, "1");
        ASSERT_TRUE(inicia(ORDAX_ROTEIRO, extra));
        ASSERT_TRUE(aguarda([&] { return QFile::exists(pasta + "REC0325.TXT"); }));
        servidor.freeze();
        // The program waits on the server: its window's thread inside a query, or waiting for the
        // run's read between the events it takes.
        QElapsedTimer t;
        t.start();
        while (!t.hasExpired(500)) processo_.waitForFinished(50);
        encerraCom(SIGTERM);
        servidor.thaw();
        EXPECT_EQ(lido(pasta + "BALANCETE_03.ZIP"), "arquivo compactado da remessa anterior");
        QFile::remove(prog() + "ordax_roteiro");
    }
}
