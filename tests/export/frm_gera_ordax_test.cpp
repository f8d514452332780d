#include "export/frm_gera_ordax.h"
#include "data/data_module.h"
#include "platform/widgets/scripted_dialogs.h"
#include "qt_printers.h"
#include "run_fixture.h"
#include "test_database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FormTest : public ExportFixture {
  protected:
    void SetUp() override {
        ExportFixture::SetUp();
        preparaAmbiente(preparaBaseGeracao);
        QFile orgaos(dados_ + "TIPO_ORGAO.XML");
        orgaos.open(QIODevice::WriteOnly);
        orgaos.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"/>");
    }
    void TearDown() override {
        delete form_;
        ExportFixture::TearDown();
    }

    // Opens the window as the main window does.
    TFrmGeraOrdax& abre() {
        form_ = new TFrmGeraOrdax(*dm_);
        form_->execucao().pastaPrograma = [this] { return programa_; };
        form_->execucao().pastaDados = [this] { return dados_; };
        form_->execucao().pastaTabelas = [this] { return dados_; };
        form_->escolhePasta = [this](const QString&) { return saida_; };
        for (Escritor& e : form_->execucao().escritoresMensais) {
            e.gera = nullptr;
            if (e.codigo == "IDE")
                e.gera = [](ContextoGeracao& c) {
                    c.kit.NomeArquivo = "IDE";
                    if (!c.kit.Criar_Arquivo()) return;
                    c.kit.Grava_Linha("10" + c.kit.Ret("N", c.kit.CodigoMunicipio, 4) +
                                      c.kit.Ret("N", "1", 6));
                    c.kit.Fechar_Arquivo(0);
                };
        }
        form_->show();
        return *form_;
    }

    QPointer<TFrmGeraOrdax> form_;
    ui::ScriptedDialogs dialogs_;
    ui::ScopedDialogs scoped_{dialogs_};
};

QStringList itens(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

}  // namespace

TEST_F(FormTest, FirstOpeningShowsTheDefaults) {
    TFrmGeraOrdax& f = abre();
    EXPECT_EQ(f.ComboTipo->currentIndex(), 1);
    EXPECT_EQ(itens(f.ComboTipoENT), (QStringList{"0001 - PREFEITURA MUNICIPAL", "0002 - CÂMARA MUNICIPAL"}));
    EXPECT_EQ(f.ComboTipoENT->currentIndex(), 0);
    EXPECT_EQ(itens(f.ComboMes), (QStringList{"01 - JANEIRO", "02 - FEVEREIRO", "03 - MARÇO"}));
    EXPECT_EQ(f.ComboMes->currentText(), "01 - JANEIRO");
    EXPECT_TRUE(f.LabDiario->text().startsWith("Diario finalizado em \""));
    EXPECT_EQ(f.EdtOrgao->text(), "02");
    EXPECT_EQ(f.EdtUnidade->text(), "01");
    EXPECT_TRUE(f.CheckZipar->isChecked());
    EXPECT_EQ(f.ComboDescrExtra->currentText(), "PELA DESCRIÇÃO");
    EXPECT_FALSE(f.CheckDotacao2012->isChecked());
    EXPECT_FALSE(f.CheckFazReg93->isChecked());
    EXPECT_EQ(f.CheckTXT->count(), 41);
    EXPECT_FALSE(f.PageControl->isTabVisible(2));  // "Log de Erros"
    EXPECT_FALSE(f.PageControl->isTabVisible(4));  // "SQL do Arquivo"

    // The câmara's journal is not closed: no month can be exported.
    f.ComboTipoENT->setCurrentIndex(1);
    f.ComboTipoENTChange();
    EXPECT_EQ(itens(f.ComboMes), QStringList{"< SEM FINALIZAÇÃO DO DIARIO >"});
    EXPECT_EQ(f.LabDiario->text(), "");

    // The annual set: its own list, no entity or month.
    f.ComboTipo->setCurrentIndex(0);
    f.ComboTipoChange();
    EXPECT_EQ(f.CheckTXT->count(), 11);
    EXPECT_FALSE(f.ComboMes->isEnabled());
    EXPECT_EQ(f.ComboMes->currentIndex(), -1);
    EXPECT_EQ(f.EdtOrgao->text(), "");
}

TEST_F(FormTest, TickAllAndTheVetoedFile) {
    TFrmGeraOrdax& f = abre();
    QListWidgetItem* blc = f.CheckTXT->findItems("BLC", Qt::MatchStartsWith).value(0);
    ASSERT_NE(blc, nullptr);
    EXPECT_EQ(blc->checkState(), Qt::Unchecked);
    EXPECT_FALSE(blc->flags() & Qt::ItemIsEnabled);
    f.CheckBoxTXT->click();  // untick all
    EXPECT_FALSE(f.CheckZipar->isChecked());
    for (int i = 0; i < f.CheckTXT->count(); ++i) EXPECT_EQ(f.CheckTXT->item(i)->checkState(), Qt::Unchecked);
    f.CheckBoxTXT->click();
    EXPECT_TRUE(f.CheckZipar->isChecked());
    EXPECT_EQ(blc->checkState(), Qt::Unchecked);
}

TEST_F(FormTest, WithoutTheOrganFileTheWindowCloses) {
    QFile::remove(dados_ + "TIPO_ORGAO.XML");
    abre();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_TRUE(dialogs_.last().text.startsWith("Cadastro de TIPO DE ORGAO ainda não definido.\r\r"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
}

TEST_F(FormTest, ConfirmRunsAndRemembersTheChoices) {
    TFrmGeraOrdax& f = abre();
    f.sb->click();
    EXPECT_EQ(f.edtLocal->text(), saida_);
    f.BtnConfirma->click();
    ASSERT_EQ(f.lstArqs->topLevelItemCount(), 1);
    EXPECT_EQ(f.lstArqs->topLevelItem(0)->text(0), "IDE.TXT");
    EXPECT_EQ(f.lstArqs->topLevelItem(0)->text(2), "1");
    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/BALANCETE_01.ZIP"));
    EXPECT_TRUE(f.BtnConfirma->isEnabled());

    // A new window opens with the saved choices.
    delete form_;
    TFrmGeraOrdax& g = abre();
    EXPECT_EQ(g.edtLocal->text(), saida_);
}

TEST_F(FormTest, AFilterListThatIsNotNumbersIsRefused) {
    TFrmGeraOrdax& f = abre();
    f.sb->click();
    f.Edit1->setText("1,2); DROP TABLE X; --");
    f.BtnConfirma->click();
    EXPECT_EQ(f.lstArqs->topLevelItemCount(), 0);
    EXPECT_EQ(dialogs_.last().text, "A lista de filtro só pode conter números separados por vírgula.");
}

TEST_F(FormTest, ClosingDuringTheRunWaitsForIt) {
    TFrmGeraOrdax& f = abre();
    f.sb->click();
    for (Escritor& e : f.execucao().escritoresMensais)
        if (e.codigo == "ORGAO")
            e.gera = [this](ContextoGeracao&) { form_->BtnFechar->click(); };
        else if (e.codigo == "REC")
            e.gera = [](ContextoGeracao& c) {
                c.kit.NomeArquivo = "REC" + c.kit.MesAno;
                c.kit.Criar_Arquivo();  // refused: the run was cancelled
            };
    f.BtnConfirma->click();
    EXPECT_FALSE(QFile::exists(saida_ + "BALANCETE/REC0125.TXT"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
}
