// The data module of a workstation whose VENK.INI points at the test server (server mode): the
// databases live in the server's folder, the data folders are reached through a share.
#include "dm_fixture.h"
#include "firebird_server.h"
#include "qt_printers.h"

#include <QFile>

namespace {

class DmServidor : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        const auto s = testsupport::servidorCompartilhado();
        if (!s) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
        servidor_ = *s;
        // The previous year's database beside this year's; the share is the workstation's view
        // of the server's base folder.
        QDir().mkpath(base() + "ARQ2024");
        ASSERT_TRUE(QFile::copy(banco(), base() + "ARQ2024/VENK2024.FDB"));
        ASSERT_TRUE(QFile::link(base(), compartilhamento().chopped(1)));
        writeIni("Ano=2025\r\nServidor=" + servidor_ + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" +
                 base() + "\r\nDiretorio_Servidor=" + compartilhamento() + "\r\nDLL=fbclient.dll\r\n");
    }

    QString compartilhamento() const { return QFileInfo(base().chopped(1)).path() + "/compartilhamento/"; }

    QString servidor_;
};

TEST_F(DmServidor, ConnectStepOpensTheYearsDatabaseOnTheServer) {
    dm_->Conexao.connect();
    EXPECT_EQ(dm_->ExercicioAtual, "2025");
    EXPECT_EQ(dm_->Conexao.params().database, servidor_ + ":" + base() + "ARQ2025/VENK2025.FDB");
    EXPECT_EQ(dm_->Conexao.params().user, "QTXVENK8");
    EXPECT_EQ(dm_->Conexao.scalar("SELECT MEXER FROM CADCLI").toString(), "2025");
    // It is the server's attachment: the server names its own protocol.
    EXPECT_EQ(dm_->Conexao.scalar("SELECT RDB$GET_CONTEXT('SYSTEM', 'NETWORK_PROTOCOL') FROM RDB$DATABASE")
                  .toString(),
              "TCPv4");

    // A second workstation on the same database at the same time.
    TDM outra;
    outra.Conexao.beforeConnect = dm_->Conexao.beforeConnect;
    outra.Conexao.connect();
    EXPECT_EQ(
        outra.Conexao.scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROTOCOL IS NOT NULL")
            .toInt(),
        2);

    // The previous year through the same server.
    dm_->ConexaoAnt.connect();
    EXPECT_EQ(dm_->ConexaoAnt.params().database, servidor_ + ":" + base() + "ARQ2024/VENK2024.FDB");
    EXPECT_EQ(dm_->ConexaoAnt.scalar("SELECT COUNT(*) FROM CADCLI").toInt(), 1);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(terminou_, 0);
}

TEST_F(DmServidor, PathCodesInServerMode) {
    const struct {
        const char* codigo;
        QString esperado;
    } casos[] = {
        {"B", servidor_ + ":" + base() + "ARQ2025/"},    {"BA", servidor_ + ":" + base() + "ARQ2024/"},
        {"BA3", servidor_ + ":" + base() + "ARQ2022/"},  {"BK", base() + "ARQ2025/"},
        {"D", compartilhamento() + "ARQ2025/"},          {"DA", compartilhamento() + "ARQ2024/"},
        {"DE", compartilhamento() + "ARQ2025/EXPORTA/"}, {"RTM", compartilhamento() + "RTM/"},
        {"TD", compartilhamento() + "QUORIN/"},          {"XX", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(Retorna_Caminho(QString::fromLatin1(c.codigo)), c.esperado);
    }
    // Folders made through the share land in the server's base folder.
    EXPECT_TRUE(QFileInfo(base() + "ARQ2025/EXPORTA").isDir());

    // The reachability test asks the server.
    EXPECT_TRUE(TestaBase("VENK2025.FDB", "B"));
    EXPECT_TRUE(TestaBase("VENK2024.FDB", "DA"));
    EXPECT_FALSE(TestaBase("VENK2023.FDB", "DA"));
    EXPECT_FALSE(TestaBase("VENK2025.FDB", "BS"));
}

TEST_F(DmServidor, AnUnreachableServerFailsTheConnectAndTheHandlerSaysSo) {
    writeIni("Ano=2025\r\nServidor=127.0.0.1/1\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + compartilhamento() + "\r\n");
    try {
        dm_->Conexao.connect();
        FAIL() << "connected";
    } catch (const std::exception& e) {
        AppException(e);
    }
    EXPECT_FALSE(dm_->Conexao.connected());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(dialogs.last().text.startsWith("FALHA DE CONEXÃO. TENTE NOVAMENTE!!"))
        << dialogs.last().text.toStdString();
    EXPECT_FALSE(TestaBase("VENK2025.FDB", "B"));
}

}  // namespace
