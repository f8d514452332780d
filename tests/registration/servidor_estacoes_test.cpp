// Two workstations on the test server edit the same responsible person through the registration
// screen: the second save is refused with a message and keeps its edit; the first stays saved.
#include "dm_fixture.h"
#include "firebird_server.h"
#include "motivos_recusa.h"
#include "qt_printers.h"
#include "registration/responsaveis.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

const QString CR = QStringLiteral("\r");

class EstacoesServidor : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        const auto s = testsupport::servidorCompartilhado();
        if (!s) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA MUNICIPAL')");
        owner().execute(
            "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, TIPO_RELAT) VALUES (1, 1, 'MARIA', "
            "'SECRETARIA', 'GESTOR')");
        owner().disconnect();  // from here on the file is the server's
        remoto_.database = *s + ":" + banco();
        remoto_.user = QString::fromLatin1(testsupport::kLoginServidor);
        remoto_.password = QString::fromLatin1(testsupport::kSenhaServidor);
        writeIni("Ano=2025\r\nServidor=" + *s + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
                 "\r\nDiretorio_Servidor=" + base() + "\r\n");
        dm_->Conexao.connect();
        dmB_ = std::make_unique<TDM>();
        dmB_->Conexao.connect();
    }

    void TearDown() override {
        telaA_.reset();
        telaB_.reset();
        dmB_.reset();
        DmFixture::TearDown();
    }

    // The responsible person's screen of a workstation, editing row 1.
    TFrmCadResponsavel& alteraNa(std::unique_ptr<TFrmCadResponsavel>& tela, TDM& dm) {
        tela = std::make_unique<TFrmCadResponsavel>(dm);
        tela->show();
        tela->PageControl->setCurrentWidget(tela->TabVisualizar);
        EXPECT_TRUE(tela->CdsLista().locate("CODIGO", 1));
        tela->BTNAlterar->click();
        EXPECT_TRUE(tela->emEdicao());
        return *tela;
    }

    QString nomeGravado() {
        db::Connection c(remoto_);
        c.connect();
        return c.scalar("SELECT NOME FROM RESPONSAVEIS WHERE CODIGO = 1").toString();
    }

    db::ConnectionParams remoto_;
    std::unique_ptr<TDM> dmB_;
    std::unique_ptr<TFrmCadResponsavel> telaA_, telaB_;
};

const QString kRegistroAlterado = motivos::AlteradoPorOutro;

TEST_F(EstacoesServidor, TheSecondSaveOfARowChangedMeanwhileIsRefusedAndKeepsItsEdit) {
    TFrmCadResponsavel& a = alteraNa(telaA_, *dm_);
    TFrmCadResponsavel& b = alteraNa(telaB_, *dmB_);
    a.DbNome->setText("MARIA DA ESTACAO A");
    a.BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(nomeGravado(), "MARIA DA ESTACAO A");

    b.DbNome->setText("MARIA DA ESTACAO B");
    b.BTNOk->click();
    // One message: the refused row's reconcile shows none of its own.
    EXPECT_EQ(textosMostrados(), QStringList({"ERRO ao Salvar o Registro: " + kRegistroAlterado}));
    EXPECT_TRUE(b.emEdicao());
    EXPECT_EQ(b.DbNome->text(), "MARIA DA ESTACAO B");
    EXPECT_EQ(nomeGravado(), "MARIA DA ESTACAO A");
    EXPECT_FALSE(dmB_->Conexao.inTransaction());
    EXPECT_EQ(terminou_, 0);
}

TEST_F(EstacoesServidor, ASaveThatWaitsOnAnotherWorkstationsLockGetsTheConflictMessage) {
    TFrmCadResponsavel& b = alteraNa(telaB_, *dmB_);
    b.DbNome->setText("MARIA DA ESTACAO B");

    // Workstation A is in the middle of its save: the row is locked by its open transaction,
    // which commits once B's update waits on it.
    std::promise<void> travado;
    std::atomic<bool> esperou{false};
    std::thread estacaoA([&] {
        db::Connection a(remoto_), monitor(remoto_);
        a.connect();
        monitor.connect();
        a.startTransaction();
        a.execute("UPDATE RESPONSAVEIS SET NOME = 'MARIA DA ESTACAO A' WHERE CODIGO = 1");
        travado.set_value();
        const QString esperando =
            "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
            "CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH 'UPDATE RESPONSAVEIS'";
        for (int i = 0; i < 3000 && !esperou; ++i) {
            if (monitor.scalar(esperando).toInt() > 0)
                esperou = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        a.commit();
    });
    travado.get_future().wait();
    b.BTNOk->click();
    estacaoA.join();
    // B's update was seen waiting on A's lock: A committed because of it, not because its wait
    // ran out.
    ASSERT_TRUE(esperou);

    const QString conflito = "A atualização atual conflita com outro processo na rede" + CR +
                             "O Registro pode estar sendo atualizado por outro Usuário";
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].caption, "Atenção");
    EXPECT_EQ(dialogs.shown()[0].text, "ERRO ao Salvar o Registro: " + conflito);
    EXPECT_EQ(terminou_, 0);  // the program goes on
    EXPECT_TRUE(b.emEdicao());
    EXPECT_EQ(b.DbNome->text(), "MARIA DA ESTACAO B");
    EXPECT_EQ(nomeGravado(), "MARIA DA ESTACAO A");

    // Saving again does not overwrite A's edit: the row is no longer the one B read.
    dialogs.clear();
    b.BTNOk->click();
    EXPECT_EQ(textosMostrados(), QStringList({"ERRO ao Salvar o Registro: " + kRegistroAlterado}));
    EXPECT_EQ(nomeGravado(), "MARIA DA ESTACAO A");
    // B starts over from the saved row and saves its change on top of it.
    b.BTNCANCEL->click();
    alteraNa(telaB_, *dmB_).DbNome->setText("MARIA DA ESTACAO B");
    dialogs.clear();
    telaB_->BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(nomeGravado(), "MARIA DA ESTACAO B");
}

}  // namespace

namespace {

// A workstation on a private server that the test stops and starts again.
class ServidorPerdido : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        QString motivo;
        if (!servidor_.prepare(&motivo)) ORDAX_SEM_SERVIDOR(motivo.toStdString());
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA MUNICIPAL')");
        owner().execute(
            "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, TIPO_RELAT) VALUES (1, 1, 'MARIA', "
            "'SECRETARIA', 'GESTOR')");
        owner().disconnect();
        ASSERT_TRUE(servidor_.start());
        writeIni("Ano=2025\r\nServidor=" + servidor_.address() +
                 "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
                 "\r\nDiretorio_Servidor=" + base() + "\r\n");
        dm_->Conexao.connect();
    }

    void TearDown() override {
        tela_.reset();
        DmFixture::TearDown();
    }

    QString nomeGravado() {
        db::Connection c(dm_->Conexao.params());
        c.connect();
        return c.scalar("SELECT NOME FROM RESPONSAVEIS WHERE CODIGO = 1").toString();
    }

    testsupport::FirebirdServer servidor_;
    std::unique_ptr<TFrmCadResponsavel> tela_;
};

TEST_F(ServidorPerdido, SaveAndDeleteWhileTheServerIsDownTellItReconnectAndWorkOnceItIsBack) {
    tela_ = std::make_unique<TFrmCadResponsavel>(*dm_);
    TFrmCadResponsavel& f = *tela_;
    f.show();
    f.PageControl->setCurrentWidget(f.TabVisualizar);
    ASSERT_TRUE(f.CdsLista().locate("CODIGO", 1));
    f.BTNAlterar->click();
    f.DbNome->setText("MARIA SALVA DEPOIS");

    servidor_.stop();
    f.BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_TRUE(dialogs.last().text.startsWith("FALHA DE CONEXÃO. TENTE NOVAMENTE!!"))
        << dialogs.last().text.toStdString();
    EXPECT_FALSE(dm_->Conexao.connected());  // the reconnect found no server
    EXPECT_TRUE(f.emEdicao());
    EXPECT_EQ(f.DbNome->text(), "MARIA SALVA DEPOIS");

    // Server back: the same save goes through, and the screen goes on working.
    ASSERT_TRUE(servidor_.start());
    dialogs.clear();
    f.BTNOk->click();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join('|').toStdString();
    EXPECT_FALSE(f.emEdicao());
    EXPECT_EQ(nomeGravado(), "MARIA SALVA DEPOIS");
    ASSERT_TRUE(f.CdsLista().locate("CODIGO", 1));
    EXPECT_EQ(f.CdsLista().fieldByName("NOME").asString(), "MARIA SALVA DEPOIS");

    // Deleting the loaded row while the server is down: the same message, nothing stays pending.
    f.PageControl->setCurrentWidget(f.TabCadastro);
    ASSERT_EQ(f.Dados().recordCount(), 1);
    servidor_.stop();
    f.BTNExcluir->click();
    ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
    EXPECT_TRUE(dialogs.last().text.startsWith("FALHA DE CONEXÃO. TENTE NOVAMENTE!!"));
    EXPECT_EQ(f.Dados().changeCount(), 0);
    EXPECT_EQ(f.Dados().recordCount(), 1);
    ASSERT_TRUE(servidor_.start());
    EXPECT_EQ(nomeGravado(), "MARIA SALVA DEPOIS");
    EXPECT_EQ(terminou_, 0);
}

}  // namespace
