/*
 * Drives the TFrmCadastro base through a small screen on the table RESPONSAVEIS, from typing in
 * the search to saving and deleting. The list dataset feeds the grid and the search, while a
 * second dataset holds the one record being edited, loaded by its key through carregaChave. Each
 * test starts from three rows that are inserted before the form opens, and compares the widgets,
 * the dialogs shown and the rows read back over the owner() connection.
 */
#include "registration/frm_cadastro.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration_fixture.h"
#include "teclado.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The datasets live in a base class of their own because TFrmCadastro takes them by reference in
// its constructor. Bases are built in the order they are listed, so this one must stay before
// TFrmCadastro; it is then also destroyed after it.
struct DadosResponsavel {
    explicit DadosResponsavel(TDM& dm) : Dsp(dm.Conexao), DspLista(dm.Conexao) {
        Cds.setProvider(&Dsp);
        Cds.setCommandText("SELECT * FROM RESPONSAVEIS WHERE CODIGO = :CODIGO");
        CdsLista.setProvider(&DspLista);
    }
    // Declared before the datasets that point to them, so the providers are destroyed last.
    ds::SqlProvider Dsp;
    ds::SqlProvider DspLista;
    ds::ClientDataset Cds{"CdsResponsavel"};
    ds::ClientDataset CdsLista{"CdsListaResponsavel"};
};

// Responsible persons on the Cadastro base, as a screen would build it.
class TFrmTesteResponsavel : public DadosResponsavel, public TFrmCadastro {
  public:
    explicit TFrmTesteResponsavel(TDM& dm) : DadosResponsavel(dm), TFrmCadastro(dm, Cds, CdsLista), dm_(dm) {
        // The list's query is given in two parts, the select and the order, so that the base can
        // put the search condition between them.
        SqlLista = "SELECT CODIGO, EMPRESA, NOME FROM RESPONSAVEIS";
        OrderByLista = "ORDER BY NOME";
        adicionaCampoPesquisa("Nome", "NOME");
        // A search field without a column: text typed while it is selected filters nothing.
        adicionaCampoPesquisa("", "");
        EdtCodigo = new QLineEdit(TabCadastro);
        DbEmpresa = new QLineEdit(TabCadastro);
        DbNome = new QLineEdit(TabCadastro);
        LayoutCadastro->addRow("Código", EdtCodigo);
        LayoutCadastro->addRow("Entidade", DbEmpresa);
        LayoutCadastro->addRow("Nome", DbNome);
        Campos.liga(EdtCodigo, "CODIGO");
        Campos.liga(DbEmpresa, "EMPRESA");
        Campos.liga(DbNome, "NOME");
        // The label given here is the one the message shows, as in "Campo Entidade Obrigatório!".
        adicionaObrigatorio(DbEmpresa, "Entidade");
        adicionaObrigatorio(DbNome, "Nome");
        PrimeiroControleInclusao = DbEmpresa;
        PrimeiroControleAlteracao = DbNome;
        MensagemExclusao = "Responsável excluído.";
    }

    // Without a list row the key is 0, which none of the rows here has, so the dataset opens
    // empty.
    void carregaChave(ds::ClientDataset* linha) override {
        Cds.setParam("CODIGO", linha ? linha->fieldByName("CODIGO").value() : QVariant(0));
    }
    // Proposes the highest code plus one: 4 after the three rows of SetUp, 1 on an empty table.
    // The number is not reserved, so another user can take it before the save.
    void novoRegistro() override {
        Cds.fieldByName("CODIGO").setValue(
            dm_.Conexao.scalar("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM RESPONSAVEIS"));
    }

    QLineEdit* DbEmpresa;
    QLineEdit* DbNome;

  private:
    TDM& dm_;
};

class CadastroTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (1, 1, 'MARIA SILVA')");
        owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (2, 2, 'JOAO MARTINS')");
        owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (3, 1, 'ANA O''BRIEN')");
        // The form comes after the inserts, as its list and row count are already filled when the
        // tests begin.
        form_ = std::make_unique<TFrmTesteResponsavel>(*dm_);
        form_->show();
        // Qt gives keyboard focus only to widgets of the active window.
        QApplication::setActiveWindow(form_.get());
    }
    void TearDown() override {
        form_.reset();
        RegistrationTest::TearDown();
    }
    QString nome(int codigo) {
        return owner().scalar("SELECT NOME FROM RESPONSAVEIS WHERE CODIGO = ?", {codigo}).toString();
    }
    std::unique_ptr<TFrmTesteResponsavel> form_;
};

TEST_F(CadastroTest, TheSearchFiltersTheListAndCountsTheRows) {
    EXPECT_EQ(form_->PageControl->tabText(0), " Cadastro ");
    EXPECT_EQ(form_->PageControl->tabText(1), " Visualizar ");
    EXPECT_EQ(form_->PageControl->currentWidget(), form_->TabCadastro);
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 3 Registros encontrados.");
    struct Caso {
        const char* texto;
        int campo;
        int linhas;
    };
    // "ma" is in MARIA and in MARTINS. "o'b" checks that a quote can be searched for, and blanks
    // alone filter nothing. Field 1 is the one without a column, so all three rows stay.
    const Caso casos[] = {{"ma", 0, 2}, {"o'b", 0, 1}, {"   ", 0, 3}, {"ma", 1, 3}, {"xyz", 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        form_->ComboCampo->setCurrentIndex(c.campo);
        form_->EdtPesquisa->clear();
        QTest::keyClicks(form_->EdtPesquisa, c.texto);
        EXPECT_EQ(form_->EdtPesquisa->text(), QString::fromUtf8(c.texto).toUpper());
        EXPECT_EQ(form_->Lista().recordCount(), c.linhas);
        EXPECT_EQ(form_->PanelRegistros->text(),
                  ".: " + QString::number(c.linhas) + " Registros encontrados.");
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// One saved "ƒ" (whose upper case the database cannot hold in Windows-1252) never breaks the list's
// search, and a search finds what it was typed with in either case, "µ" and "ß" as they are.
TEST_F(CadastroTest, TheSearchGoesOverEveryRowWhateverItHolds) {
    // The four names take codes 4 to 7, after those of SetUp.
    int codigo = 4;
    for (const QString& nome : {QStringLiteral("ƒ COMÉRCIO"), QStringLiteral("µ SERVIÇOS"),
                                QStringLiteral("ŠKODA STRAßE"), QStringLiteral("žito ÿ")})
        owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (?, 1, ?)",
                        {codigo++, nome});
    form_->ComboCampo->setCurrentIndex(0);
    // The edit shows capitals except where a letter is kept: "µ" and "ß" stay, so "ss" does not
    // find STRAßE. "ŽITO Ÿ" finds a name stored in small letters, which shows that the case of the
    // stored text does not matter either.
    const struct {
        QString digitado, mostrado;
        QStringList nomes;
    } casos[] = {
        {"ma", "MA", {"MARIA SILVA", "JOAO MARTINS"}},
        {"ƒ", "ƒ", {"ƒ COMÉRCIO"}},
        {"comé", "COMÉ", {"ƒ COMÉRCIO"}},
        {"µ", "µ", {"µ SERVIÇOS"}},
        {"škoda straß", "ŠKODA STRAß", {"ŠKODA STRAßE"}},
        {"ŽITO Ÿ", "ŽITO Ÿ", {"žito ÿ"}},
        {"ss", "SS", {}},
        {"Ƒ", "Ƒ", {}},  // no row holds it
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        form_->EdtPesquisa->clear();
        DigitaTecla(form_->EdtPesquisa, c.digitado);
        EXPECT_EQ(form_->EdtPesquisa->text(), c.mostrado);
        QStringList nomes;
        for (form_->Lista().first(); !form_->Lista().eof(); form_->Lista().next())
            nomes << form_->Lista().fieldByName("NOME").asString();
        // Both sides are sorted, so the place of accented names in the list's order plays no part.
        nomes.sort();
        QStringList esperados = c.nomes;
        esperados.sort();
        EXPECT_EQ(nomes, esperados);
        EXPECT_EQ(form_->PanelRegistros->text(),
                  ".: " + QString::number(esperados.size()) + " Registros encontrados.");
    }
    // The text after << is evaluated only when the check fails, so last() is not called on an
    // empty list of dialogs.
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.last().text.toStdString();
}

// An accent typed apart from its letter (U+0301 after "E") is searched as the letter it shows, as a
// save stores it: the list finds "JOSÉ" and not "JOSE", while the edit keeps what was typed.
TEST_F(CadastroTest, TheSearchTakesAnAccentTypedApartAsTheLetterItShows) {
    owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (4, 1, ?)",
                    {QStringLiteral("JOSÉ PEREIRA")});
    owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (5, 1, 'JOSE PEREIRA')");
    form_->ComboCampo->setCurrentIndex(0);
    // digitado is what is typed and mostrado what the edit must hold. In the first two cases the
    // accent stays a character of its own in the edit, yet the row found is the one stored with
    // the single letter É.
    const struct {
        QString digitado, mostrado;
        QStringList nomes;
    } casos[] = {
        {QStringLiteral("JOSE\u0301"), QStringLiteral("JOSE\u0301"), {"JOSÉ PEREIRA"}},
        {QStringLiteral("jose\u0301 pe"), QStringLiteral("JOSE\u0301 PE"), {"JOSÉ PEREIRA"}},
        {QStringLiteral("josé"), QStringLiteral("JOSÉ"), {"JOSÉ PEREIRA"}},
        {QStringLiteral("jose "), QStringLiteral("JOSE "), {"JOSE PEREIRA"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mostrado.toStdString());
        form_->EdtPesquisa->clear();
        DigitaTecla(form_->EdtPesquisa, c.digitado);
        ASSERT_EQ(form_->EdtPesquisa->text(), c.mostrado);
        QStringList nomes;
        for (form_->Lista().first(); !form_->Lista().eof(); form_->Lista().next())
            nomes << form_->Lista().fieldByName("NOME").asString();
        // Each case expects one name, so no sorting is needed here.
        EXPECT_EQ(nomes, c.nomes);
        EXPECT_EQ(form_->PanelRegistros->text(),
                  ".: " + QString::number(c.nomes.size()) + " Registros encontrados.");
    }
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.last().text.toStdString();
}

TEST_F(CadastroTest, InserirOkAndAlterarSave) {
    form_->BTNInserir->click();
    EXPECT_TRUE(form_->BTNOk->isEnabled());
    EXPECT_FALSE(form_->BTNInserir->isEnabled());
    EXPECT_FALSE(form_->EdtCodigo->isEnabled());
    EXPECT_EQ(form_->EdtCodigo->text(), "4");
    // Both required fields are empty, but only the first one registered is reported, in a single
    // dialog.
    form_->BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Campo Entidade Obrigatório!");
    EXPECT_EQ(dialogs.last().caption, "Atenção");

    form_->DbEmpresa->setText("2");
    form_->DbNome->setText("PEDRO COSTA");
    form_->BTNOk->click();
    // The count is still 1, so the successful save showed no message.
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_FALSE(form_->emEdicao());
    EXPECT_EQ(nome(4), "PEDRO COSTA");
    // The list is read again after the save and includes the new row.
    EXPECT_EQ(form_->PanelRegistros->text(), ".: 4 Registros encontrados.");

    // Alterar from the list page loads the list's row first.
    form_->PageControl->setCurrentWidget(form_->TabVisualizar);
    // The row is chosen in the list only; the edit dataset still holds another record until
    // Alterar loads this one.
    ASSERT_TRUE(form_->Lista().locate("CODIGO", 2));
    form_->BTNAlterar->click();
    EXPECT_EQ(form_->PageControl->currentWidget(), form_->TabCadastro);
    EXPECT_EQ(form_->DbNome->text(), "JOAO MARTINS");
    form_->DbNome->setText("JOAO M. MARTINS");
    form_->BTNOk->click();
    EXPECT_EQ(nome(2), "JOAO M. MARTINS");
    EXPECT_FALSE(dm_->Conexao.inTransaction());
}

TEST_F(CadastroTest, FailuresRollBackWithTheErrorText) {
    // Code 4 is proposed at this point and kept until the save, which opens the gap used below.
    form_->BTNInserir->click();
    form_->DbEmpresa->setText("1");
    form_->DbNome->setText("DUPLICADO");
    // The proposed code is taken meanwhile: the insert fails.
    owner().execute("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME) VALUES (4, 2, 'OUTRO')");
    form_->BTNOk->click();
    ASSERT_EQ(dialogs.count(), 1u);
    // The reason, the key's column named as the screen labels it, then the database's lines.
    EXPECT_TRUE(dialogs.last().text.startsWith(
        QString::fromUtf8("ERRO ao Salvar o Registro: Já existe um registro com estes dados (Código = 4). "
                          "Altere-o e grave de novo.\n\n")))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Error);
    // After a failed save the screen stays in edit mode with what was typed, so it can be
    // corrected and saved again, while the transaction is already closed.
    EXPECT_TRUE(form_->emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(nome(4), "OUTRO");

    form_->BTNCANCEL->click();
    EXPECT_FALSE(form_->emEdicao());
    // Cancelling drops the pending insert; a change left in the dataset would go along with the
    // next save.
    EXPECT_EQ(form_->Dados().changeCount(), 0);

    // A deletion of a row another user changed.
    form_->PageControl->setCurrentWidget(form_->TabVisualizar);
    ASSERT_TRUE(form_->Lista().locate("CODIGO", 1));
    // The double click loads the record before the other user's update, so the form still has
    // MARIA SILVA when the table says MUDOU. The deletion no longer finds the row as it was read
    // and is refused.
    form_->GradeListaDblClick();
    owner().execute("UPDATE RESPONSAVEIS SET NOME = 'MUDOU' WHERE CODIGO = 1");
    // Forgets the earlier dialogs, so that the count below is of this deletion alone.
    dialogs.clear();
    form_->BTNExcluir->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("ERRO ao Excluir o Registro: O registro foi alterado ou excluído por outro "
                                "usuário depois de lido. Leia-o de novo (feche e abra a tela) e refaça a "
                                "alteração."));
    EXPECT_EQ(nome(1), "MUDOU");
    EXPECT_FALSE(dm_->Conexao.inTransaction());

    // And one that goes through.
    ASSERT_TRUE(form_->Lista().locate("CODIGO", 3));
    // Reads the record just before deleting it, and nobody changes it in between, so this deletion
    // is accepted.
    form_->GradeListaDblClick();
    dialogs.clear();
    form_->BTNExcluir->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Responsável excluído.");
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM RESPONSAVEIS WHERE CODIGO = 3").toInt(), 0);
}

}  // namespace
