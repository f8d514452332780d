#include "registration/frm_configuracao_grade.h"
#include "data/suite_settings.h"
#include "intrusos.h"
#include "motivos_recusa.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

namespace {

// The justification of each organ change, edited in a grid filtered by the entity combo.
class TFrmTesteConfig : public TFrmConfiguracaoGrade {
  public:
    TFrmTesteConfig(TDM& dm, ds::ClientDataset& cds) : TFrmConfiguracaoGrade(dm, cds, Opcoes{}) {
        SqlBase = "SELECT a.ID, a.EMPRESA, a.JUSTIFICATIVA FROM KAVRO_ALT_ORGAO a WHERE a.ID > 0";
        AliasTabela = "a";
        OrderBy = "ORDER BY a.ID";
        DsDados->setEditableFields({"JUSTIFICATIVA"});
    }
};

class GridConfigTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        dsp_ = std::make_unique<ds::SqlProvider>(dm_->Conexao);
        cds_.setProvider(dsp_.get());
        QFile f(Retorna_Caminho("D") + "KAVROPARAM.INI");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[KAVRO]\r\nCOMBOTIPOENT=1\r\n");
        f.close();
        form_ = std::make_unique<TFrmTesteConfig>(*dm_, cds_);
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        cds_.close();
        RegistrationTest::TearDown();
    }
    // Sets the justification of the grid's current row as typing in the cell does.
    void digita(const QString& texto) {
        const int coluna = 2;
        ASSERT_TRUE(form_->DsDados->setData(form_->DsDados->index(cds_.recNo() - 1, coluna), texto));
    }

    std::unique_ptr<ds::SqlProvider> dsp_;
    ds::ClientDataset cds_{"CdsConfig"};
    std::unique_ptr<TFrmTesteConfig> form_;
};

TEST_F(GridConfigTest, TheEntityComboFiltersTheGrid) {
    EXPECT_EQ(form_->ComboEntidade->currentText(), "0002 - CAMARA MUNICIPAL");
    EXPECT_TRUE(form_->ComboEntidade->isEnabled());
    ASSERT_EQ(cds_.recordCount(), 1);
    EXPECT_EQ(cds_.fieldByName("ID").asInteger(), 2);
    form_->ComboEntidade->setCurrentIndex(0);
    ASSERT_EQ(cds_.recordCount(), 1);
    EXPECT_EQ(cds_.fieldByName("ID").asInteger(), 1);
    form_->ComboEntidade->setCurrentIndex(-1);
    EXPECT_EQ(cds_.recordCount(), 2);
}

TEST_F(GridConfigTest, GravarAppliesTheGridOrReportsTheFailure) {
    digita("AJUSTADA");
    EXPECT_EQ(linha(2).value(3), "FUSAO");  // nothing written before the save
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
    EXPECT_EQ(dialogs.last().caption, "");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_EQ(linha(2).value(3), "AJUSTADA");
    EXPECT_EQ(ResultadoGravacao, 0);

    // Another user changed the row: one box, the save's failure with the reason.
    alteraPorOutroUsuario(2);
    digita("DE NOVO");
    dialogs.clear();
    form_->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, motivos::Com("Erro ao Gravar o Registro!", motivos::AlteradoPorOutro));
    EXPECT_EQ(dialogs.last().caption, "Erro");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    EXPECT_EQ(ResultadoGravacao, 1);
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(cds_.changeCount(), 1);
    EXPECT_EQ(linha(2).value(3), "OUTRO USUARIO");
}

// A text typed into a cell that its column cannot hold is told in one box naming the column and
// its limit; the cell keeps what was stored and nothing is pending.
TEST_F(GridConfigTest, ACellTheColumnCannotHoldIsRefusedInOneBox) {
    const QString longo = QString(256, u'J');
    EXPECT_FALSE(form_->DsDados->setData(form_->DsDados->index(cds_.recNo() - 1, 2), longo));
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("O campo \"JUSTIFICATIVA\" aceita no máximo 255 caracteres; \"") +
                  QString(57, u'J') + QStringLiteral("...\" tem 256. Encurte o texto e grave de novo."));
    EXPECT_EQ(cds_.fieldByName("JUSTIFICATIVA").asString(), "FUSAO");
    EXPECT_EQ(cds_.changeCount(), 0);
}

TEST_F(GridConfigTest, ClosingWithoutSavingDropsTheEdits) {
    digita("DESCARTADA");
    form_->BtnFechar->click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(cds_.active());
    EXPECT_EQ(linha(2).value(3), "FUSAO");
    // A save with nothing pending is a success.
    form_->show();
    ResultadoGravacao = 4;
    form_->BtnConfirma->click();
    EXPECT_EQ(ResultadoGravacao, 0);
    EXPECT_EQ(dialogs.last().text, "Salvo com sucesso!");
}

// KAVROPARAM.INI of the data folder with something a colleague put in its place: the window opens
// on the first entity, tells once which file and why and that the export window's choices were not
// used, and leaves it as it was; nothing waits on a pipe.
class EscolhasNaoLidasTest : public RegistrationTest {};

TEST_F(EscolhasNaoLidasTest, TheWindowTellsOnceAndOpensOnTheDefaults) {
    ds::SqlProvider dsp(dm_->Conexao);
    const QString arquivo = Retorna_Caminho("D") + "KAVROPARAM.INI";
    for (const intrusos::Caso& c : intrusos::kCasos) {
        SCOPED_TRACE(c.nome);
        const intrusos::Plantio plantio(c, arquivo);
        ASSERT_TRUE(plantio.ok());
        ds::ClientDataset cds("CdsConfig");
        cds.setProvider(&dsp);
        dialogs.clear();
        {
            TFrmTesteConfig form(*dm_, cds);
            EXPECT_TRUE(intrusos::terminaNoPrazo([&] { form.show(); }, arquivo));
            ASSERT_EQ(dialogs.count(), 1u) << textosMostrados().join('|').toStdString();
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
            EXPECT_TRUE(intrusos::diz(dialogs.last().text, {arquivo, plantio.motivo(), "não foram usadas"}));
            EXPECT_EQ(form.ComboEntidade->currentText(), "0001 - PREFEITURA MUNICIPAL");
        }
        cds.close();
        EXPECT_TRUE(plantio.intacto());
    }
    // A missing file is no news: the window opens without a word.
    dialogs.clear();
    ds::ClientDataset cds("CdsConfig");
    cds.setProvider(&dsp);
    TFrmTesteConfig form(*dm_, cds);
    form.show();
    EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
