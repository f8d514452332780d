#include "reports/anexos.h"

#include "app/screen_registry.h"
#include "app/windows/aguarde_vista.h"
#include "platform/dataset/work_pulse.h"
#include "registration/vinculo.h"
#include "relatorios_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <map>

#include <stdexcept>

using ui::mrNo;
using ui::mrYes;

// ---------------------------------------------------------------------------------------------
// Run parameters and filters, without the screen.

TEST(AnexosParametros, EntityCodePeriodAndSignatureDate) {
    // Leading zeros are dropped and 12345 keeps just its last four digits, 2345. An empty text
    // counts as 0, the consolidated entity.
    struct {
        const char* texto;
        const char* codigo;
    } codigos[] = {{"0012", "12"}, {"12", "12"}, {"12345", "2345"}, {"", "0"}, {"0", "0"}};
    for (const auto& c : codigos) EXPECT_EQ(CodigoEntidade(c.texto), c.codigo) << c.texto;

    // The month number is read from the start of the list text and the dates are written
    // day.month.year. The two Februaries show that the year counts: 29 days in 2020, 28 in 2019.
    struct {
        AbaAnexos aba;
        const char* mes;
        const char* ano;
        const char* mesAtu;
        const char* ini;
        const char* fim;
    } periodos[] = {
        {AbaAnexos::BAL, "02 - FEVEREIRO", "2020", "02", "01.02.2020", "29.02.2020"},
        {AbaAnexos::INS, "02 - FEVEREIRO", "2019", "02", "01.02.2019", "28.02.2019"},
        {AbaAnexos::INS, "12 - DEZEMBRO", "2019", "12", "01.12.2019", "31.12.2019"},
        {AbaAnexos::LRF, "3º Bimestre", "2019", "", "", ""},
    };
    for (const auto& c : periodos) {
        EscolhaAnexos e;
        e.aba = c.aba;
        e.textoMes = QString::fromUtf8(c.mes);
        e.exercicio = c.ano;
        ParametrosAnexos p;
        // Old values go in on purpose: the LRF case expects empty texts, so fields merely left
        // alone would show as "antigo".
        p.MesATU = p.DataIni = p.DataFim = "antigo";
        CalculaPeriodo(e, p);
        EXPECT_EQ(p.MesATU, c.mesAtu) << c.mes;
        EXPECT_EQ(p.DataIni, c.ini) << c.mes;
        EXPECT_EQ(p.DataFim, c.fim) << c.mes;
    }

    // With ultimaData the date is the last day of the month, or of the month that closes the
    // bimester: the 2nd gives 30 April, the 6th 31 December. Without it the month and fiscal year
    // are ignored and hoje is written out, hence 2021 although exercicio is 2019.
    struct {
        AbaAnexos aba;
        const char* mes;
        bool ultimaData;
        const char* data;
    } datas[] = {
        {AbaAnexos::INS, "01 - JANEIRO", true, "31 de Janeiro de 2019"},
        {AbaAnexos::BAL, "03 - MARÇO", true, "31 de Marco de 2019"},
        {AbaAnexos::BAL, "02 - FEVEREIRO", true, "28 de Fevereiro de 2019"},
        {AbaAnexos::LRF, "2º Bimestre", true, "30 de Abril de 2019"},
        {AbaAnexos::LRF, "6º Bimestre", true, "31 de Dezembro de 2019"},
        {AbaAnexos::BAL, "12 - DEZEMBRO", false, "5 de Abril de 2021"},
    };
    for (const auto& c : datas) {
        EscolhaAnexos e;
        e.aba = c.aba;
        e.textoMes = QString::fromUtf8(c.mes);
        e.ultimaData = c.ultimaData;
        e.exercicio = "2019";
        // The current day is passed in, so the result does not depend on the clock.
        e.hoje = QDate(2021, 4, 5);
        EXPECT_EQ(DataAssinatura(e), c.data) << c.mes;
    }
}

TEST(AnexosParametros, VinculoFilter) {
    // Each part present starts with AND, so the result is appended to a condition already begun. A
    // code of blanks counts as none, but one with other characters keeps its trailing blanks, as
    // in '1  '.
    EXPECT_EQ(RETORNA_FILTRO("DESPES", "001", "002"),
              " AND DESPES.VINGRUPO='001' AND DESPES.VINCODIGO='002'");
    EXPECT_EQ(RETORNA_FILTRO("C", "", "002"), " AND C.VINCODIGO='002'");
    EXPECT_EQ(RETORNA_FILTRO("C", "1  ", "   "), " AND C.VINGRUPO='1  '");
    EXPECT_EQ(RETORNA_FILTRO("C", "", ""), "");
    EXPECT_EQ(RETORNA_FILTRO("C", "   ", "  "), "");
    // A quote is a character of the code, never the end of the literal.
    EXPECT_EQ(RETORNA_FILTRO("C", "0' OR '1'='1", ""), " AND C.VINGRUPO='0'' OR ''1''=''1'");
}

TEST(AnexosParametros, DispatchTables) {
    const auto& ins = ItensAnexos(AbaAnexos::INS);
    const auto& bal = ItensAnexos(AbaAnexos::BAL);
    const auto& lrf = ItensAnexos(AbaAnexos::LRF);
    // Items are addressed by their position in the list, here and in the screen tests. Adding or
    // moving one shifts those after it, so sizes and positions are fixed below.
    ASSERT_EQ(ins.size(), 40u);
    ASSERT_EQ(bal.size(), 19u);
    ASSERT_EQ(lrf.size(), 2u);

    // Gathers the positions that show a notice and those with an entry form. An item without a
    // notice must name a class, or the dispatcher would have nothing to run for it.
    QList<int> avisos, digitacao;
    for (int i = 0; i < int(ins.size()); ++i) {
        if (AvisoDoItem(ins[size_t(i)])) avisos << i;
        if (!ins[size_t(i)].digitacao.isEmpty()) digitacao << i;
        if (!AvisoDoItem(ins[size_t(i)])) {
            EXPECT_FALSE(ins[size_t(i)].classe.isEmpty()) << i;
        }
    }
    EXPECT_EQ(avisos, (QList<int>{10, 11, 12, 13, 32, 33, 34, 35, 36, 37, 38}));
    EXPECT_EQ(digitacao, (QList<int>{6, 7, 21, 22, 26, 27, 28, 29, 30, 31}));
    EXPECT_EQ(ins[6].digitacao, "TFrmDigVII");
    EXPECT_EQ(ins[31].digitacao, "TFrmDigXXXIV");
    EXPECT_EQ(ins[0].classe, "TFrmPrest_Anexo_I");
    EXPECT_EQ(ins[39].classe, "TFrmEmpPorCod");
    EXPECT_EQ(ins[38].acao, AcaoAnexo::AvisoLC101);
    EXPECT_EQ(bal[1].acao, AcaoAnexo::AvisoConciliacao);
    EXPECT_EQ(bal[13].classe, "TFrmAnexo_I");
    EXPECT_EQ(bal[14].acao, AcaoAnexo::MensalSemTag);
    EXPECT_EQ(bal[17].classe, "TFrmFinanceiro");
    EXPECT_EQ(lrf[1].classe, "TLrfSimplesDespesa");
    EXPECT_EQ(ins[7].legenda.toStdString(),
              "ANEXO VIII - Demonstrativo Analítico das Ocorrências Mensais Relat. às Contrib. Previd. ao "
              "Reg. Geral de Previd. Social (RGPS – INSS)");
}

// ---------------------------------------------------------------------------------------------
// The screen.

namespace {

// One call of a report. Parameters and context are kept as copies because the screen changes its
// own at the next click, and the tests compare earlier runs afterwards.
struct Execucao {
    QString classe;
    ParametrosAnexos p;
    ContextoAnexos c;
    bool aguardeVisivel = false;
};

// A report that records what it was given.
class RelatorioGravado : public RelatorioAnexo {
  public:
    // The log is a reference to the fixture's vector: the registry's factory builds a new report
    // for each run, while the entries have to outlast it.
    RelatorioGravado(QString classe, std::vector<Execucao>& log, bool falha)
        : classe_(std::move(classe)), log_(log), falha_(falha) {}
    void imprime(const ParametrosAnexos& p, const ContextoAnexos& c) override {
        // The wait window is gone by the time the click returns, so whether it was visible can be
        // seen only from inside the report.
        bool aguarde = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<app::TfrmAguardeVista*>(w) && w->isVisible()) aguarde = true;
        log_.push_back({classe_, p, c, aguarde});
        // Thrown after the entry is logged, so a failing run can still be examined.
        if (falha_) throw std::runtime_error("falha do relatorio");
    }

  private:
    QString classe_;
    std::vector<Execucao>& log_;
    bool falha_;
};

// Counts hidden windows too. A window that was closed but never destroyed would therefore still
// show up as a leftover.
int janelasAguarde() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<app::TfrmAguardeVista*>(w)) ++n;
    return n;
}

}  // namespace

class AnexosTest : public RelatorioFixture {
  protected:
    // Entity 12 has the names and positions that the signature roles copy; entity 3 has just a
    // name. Group 5 links both entities, and group 6 exists without any, for the notice about an
    // empty group.
    void SetUp() override {
        RelatorioFixture::SetUp();
        owner().execute(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, NOME_CONT, CARGO_CONTADOR, CPF_CONT, NOME_AUTORID, "
            "CARGO_AUTORID, CPF_AUTORID) VALUES (12, 'CAMARA MUNICIPAL', 'JOSE CONTADOR', 'CONTADOR CRC 1', "
            "'111.111.111-11', 'MARIA PREFEITA', 'PRESIDENTE', '222.222.222-22')");
        owner().execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'FUNDO DE SAUDE')");
        owner().execute("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (5, 'ADMINISTRACAO DIRETA')");
        owner().execute("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (6, 'GRUPO VAZIO')");
        owner().execute("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 3)");
        owner().execute("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 12)");
        owner().execute("INSERT INTO VINGRUPO (VINGRUPO, VINGRUPONOME) VALUES ('101', 'SAUDE')");
        owner().execute(
            "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('101', '002', 'ATENCAO "
            "BASICA')");
        conecta();
        // Saved before a test can replace the picker, so that TearDown has the program's own one
        // to put back.
        salvoVinculo_ = EscolheVinculo();
        tela = std::make_unique<TFrmAnexos>(*dm_);
        // The two hooks stand in for windows that would wait for a user. They write to members of
        // this fixture.
        tela->AbreAssinaturas = [this](const QString& c) { assinaturasAbertas << c; };
        tela->Pesquisa = [this](QWidget*, const QString& titulo, const QString& sql,
                                const QString& campo) -> std::optional<QString> {
            // Title, query and field go into one text for comparison. The answer is whatever the
            // test left in escolhaPesquisa; an empty optional means that the user cancelled.
            pesquisas << titulo + "|" + sql + "|" + campo;
            return escolhaPesquisa;
        };
        tela->show();
    }

    void TearDown() override {
        // The screen was built on dm_, so it is destroyed before the base TearDown runs.
        tela.reset();
        // The reports the program registers come back after the test's stand-ins.
        for (const auto& [classe, anterior] : registrados_) {
            RegistroRelatoriosAnexos::instancia().remove(classe);
            if (anterior) RegistroRelatoriosAnexos::instancia().registra(classe, anterior);
        }
        EscolheVinculo() = salvoVinculo_;
        RelatorioFixture::TearDown();
    }

    void registra(const QString& classe, bool falha = false) {
        if (!registrados_.count(classe))
            registrados_[classe] = RegistroRelatoriosAnexos::instancia().fabrica(classe);
        // Class name and flag are captured by value because the factory runs later, at the print
        // click, when the arguments of this call are gone.
        RegistroRelatoriosAnexos::instancia().registra(classe, [this, classe, falha] {
            return std::make_unique<RelatorioGravado>(classe, execucoes, falha);
        });
    }

    // The class has no report for the test (an item of a version without it).
    void desregistra(const QString& classe) {
        // Follows the same rule as registra: the factory is saved once, before it is removed, so
        // either helper may come first for a class.
        if (!registrados_.count(classe))
            registrados_[classe] = RegistroRelatoriosAnexos::instancia().fabrica(classe);
        RegistroRelatoriosAnexos::instancia().remove(classe);
    }

    // The user picks a tab and an item of its list.
    void escolhe(AbaAnexos aba, int indice) {
        // The tab goes first. Changing tabs resets the month, so a test that depends on the month
        // sets it after this call.
        tela->PageGeral->setCurrentIndex(int(aba));
        tela->lista(aba)->setCurrentRow(indice);
    }

    QStringList marcados(AbaAnexos aba) {
        QStringList r;
        QListWidget* l = tela->lista(aba);
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked) r << QString::number(i);
        return r;
    }

    // The signature record of an entity, straight into the file.
    void gravaAssinatura(const QString& codigo, bool esq, bool cen, bool dir) {
        // Writes the record without the dialog, with PreparaArquivo before Grava. The blocks are
        // left, centre and right; each holds the tick, name, position, CPF and role number, which
        // the dialog shows as the index of its role list.
        AssinaturasEntidade a(*dm_);
        a.PreparaArquivo();
        BlocosAssinatura b;
        b[0] = {esq, "PREFEITO", "PREFEITO MUNICIPAL", "1", 1};
        b[1] = {cen, "CONTADOR", "CONTADOR", "2", 2};
        b[2] = {dir, "TESOUREIRO", "TESOUREIRO", "3", 3};
        a.Grava(codigo, b);
    }

    // The name ends in XML, but what the dialog saves there is binary, as the test on confirming
    // checks.
    QString arquivoAssinaturas() { return base() + "ARQ2025/ASSINATURA_RELATORIO.XML"; }

    std::unique_ptr<TFrmAnexos> tela;
    std::vector<Execucao> execucoes;
    QStringList assinaturasAbertas;
    QStringList pesquisas;
    std::optional<QString> escolhaPesquisa;

  private:
    std::map<QString, FabricaRelatorioAnexo> registrados_;
    SeletorVinculo salvoVinculo_;
};

TEST_F(AnexosTest, RegisteredForTheMainWindowButtonAndStartsAsDesigned) {
    ASSERT_TRUE(app::RegistroTelas::instancia().existe("TFrmAnexos"));
    EXPECT_EQ(FrmAnexos, tela.get());
    EXPECT_EQ(tela->windowTitle(), "Anexos");
    EXPECT_EQ(tela->RgEntidadeIndice(), 0);
    EXPECT_FALSE(tela->PAINELEMPRESA->isVisible());
    EXPECT_FALSE(tela->PAINELGRUPO->isVisible());
    EXPECT_EQ(tela->EdtMes->count(), 12);
    EXPECT_EQ(tela->EdtMes->currentText(), "01 - JANEIRO");
    EXPECT_FALSE(tela->CheckData->isChecked());
    EXPECT_TRUE(tela->CheckUltimaData->isChecked());
    EXPECT_FALSE(tela->BtnDigita->isVisible());
    EXPECT_FALSE(tela->GrupoVinculo->isVisible());
    EXPECT_EQ(tela->PageGeral->currentIndex(), 0);
    // Items printed elsewhere are greyed but selectable, without a check box of their own.
    for (int i : {10, 13, 32, 37, 38}) {
        const Qt::ItemFlags f = tela->CheckAnexosINS->item(i)->flags();
        EXPECT_FALSE(f & Qt::ItemIsUserCheckable) << i;
        EXPECT_TRUE(f & Qt::ItemIsSelectable) << i;
    }
    EXPECT_FALSE(tela->CheckAnexosBAL->item(1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(tela->CheckAnexosINS->item(9)->flags() & Qt::ItemIsUserCheckable);

    // The newest screen takes over FrmAnexos and clears it when destroyed. The pointer does not go
    // back to the first screen, although that one still exists.
    auto* outra = new TFrmAnexos(*dm_);
    EXPECT_EQ(FrmAnexos, outra);
    delete outra;
    EXPECT_EQ(FrmAnexos, nullptr);
}

TEST_F(AnexosTest, ScopeChoiceShowsOnePanelAndClearsTheOther) {
    // Scope 0 is consolidated, 1 an entity and 2 a group.
    tela->defineRgEntidade(1);
    EXPECT_TRUE(tela->PAINELEMPRESA->isVisible());
    EXPECT_FALSE(tela->PAINELGRUPO->isVisible());
    tela->EdtEmpresa->setText("12");
    // The exit handler is called by hand because setText does not move the focus. The name is
    // looked up there, not while the text changes.
    tela->EdtEmpresaExit();
    EXPECT_EQ(tela->NomeEmpresa->text(), "CAMARA MUNICIPAL");

    tela->defineRgEntidade(2);
    EXPECT_FALSE(tela->PAINELEMPRESA->isVisible());
    EXPECT_TRUE(tela->PAINELGRUPO->isVisible());
    EXPECT_EQ(tela->EdtEmpresa->text(), "");
    EXPECT_EQ(tela->NomeEmpresa->text(), "");
    tela->EdtGrupo->setText("5");
    tela->EdtGrupoExit();
    EXPECT_EQ(tela->NomeGrupo->text(), "ADMINISTRACAO DIRETA");

    tela->defineRgEntidade(1);
    EXPECT_EQ(tela->EdtGrupo->text(), "");
    EXPECT_EQ(tela->NomeGrupo->text(), "");
    // Set without leaving the edit, so the return to scope 0 has to clear a text that was never
    // looked up.
    tela->EdtEmpresa->setText("12");
    tela->defineRgEntidade(0);
    EXPECT_FALSE(tela->PAINELEMPRESA->isVisible());
    EXPECT_EQ(tela->EdtEmpresa->text(), "");

    // Both edits take digits only.
    for (QLineEdit* e : {tela->EdtEmpresa, tela->EdtGrupo}) {
        e->clear();
        // Typed key by key because setText is not held to an edit's validator. The letter and the
        // quote are dropped and 12 remains.
        QTest::keyClicks(e, "1a'2");
        EXPECT_EQ(e->text(), "12") << e->objectName().toStdString();
    }
}

TEST_F(AnexosTest, UnknownEntityOrGroupOpensThePicker) {
    tela->defineRgEntidade(1);
    // TABEMPRESA has only 3 and 12, so leaving the edit with 99 opens the search. The chosen 3
    // replaces the text at once.
    tela->EdtEmpresa->setText("99");
    escolhaPesquisa = "3";
    tela->EdtEmpresaExit();
    ASSERT_EQ(pesquisas.size(), 1);
    EXPECT_EQ(pesquisas[0],
              "Pesquisar Entidade|SELECT   EMPRESA,   NOME FROM   TABEMPRESA ORDER BY EMPRESA |EMPRESA");
    EXPECT_EQ(tela->EdtEmpresa->text(), "3");
    EXPECT_EQ(tela->NomeEmpresa->text(), "");  // filled when the user leaves the edit again
    tela->EdtEmpresaExit();
    EXPECT_EQ(tela->NomeEmpresa->text(), "FUNDO DE SAUDE");

    tela->defineRgEntidade(2);
    tela->EdtGrupo->setText("77");
    escolhaPesquisa.reset();  // cancelled: the text stays
    tela->EdtGrupoExit();
    ASSERT_EQ(pesquisas.size(), 2);
    EXPECT_EQ(pesquisas[1],
              "Pesquisar Grupo de Entidade|SELECT   GRUPO,   DESCRICAO FROM   TABEMPGRUPO "
              "ORDER BY GRUPO |GRUPO");
    EXPECT_EQ(tela->EdtGrupo->text(), "77");
}

TEST_F(AnexosTest, VinculoLookupsAndPicker) {
    int escolhas = 0;
    // Counts its calls and always picks 101/002. It refers to a local counter, so nothing may call
    // it once the test body has ended; TearDown destroys the screen and then restores the real
    // picker.
    EscolheVinculo() = [&](QWidget*) -> std::optional<VinculoEscolhido> {
        ++escolhas;
        return VinculoEscolhido{"101", "002", "SAUDE", "ATENCAO BASICA"};
    };
    tela->PageGeral->setCurrentIndex(1);
    EXPECT_TRUE(tela->GrupoVinculo->isVisible());

    // Codes are looked up by their beginning: 10 finds 101 and, further down, 00 finds 002. A
    // match fills in the name, leaves the typed text alone and does not open the picker.
    tela->EdVingrupo->setText("10");
    tela->EdVingrupoExit();
    EXPECT_EQ(tela->LGRUPO->text(), "SAUDE");
    EXPECT_EQ(escolhas, 0);
    tela->EdVinCodigo->setText("00");
    tela->EdVinCodigoExit();
    EXPECT_EQ(tela->LCODIGO->text(), "ATENCAO BASICA");

    // No subgroup of a group starting with 10 begins with 9, so the message comes first and then
    // the picker. Its choice replaces both edits, turning the short 10 into 101.
    tela->EdVinCodigo->setText("9");
    tela->EdVinCodigoExit();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().text,
              "Não existem vinculos iniciando com grupo \"10\" and subgrupo iniciando com \"9\"");
    EXPECT_EQ(escolhas, 1);
    EXPECT_EQ(tela->EdVingrupo->text(), "101");
    EXPECT_EQ(tela->EdVinCodigo->text(), "002");
    EXPECT_EQ(tela->RETORNA_FILTRO("DESPES"), " AND DESPES.VINGRUPO='101' AND DESPES.VINCODIGO='002'");
    // Full-width codes: the patterns "101%" and "002%" are wider than the columns.
    tela->LGRUPO->clear();
    tela->LCODIGO->clear();
    tela->EdVingrupoExit();
    tela->EdVinCodigoExit();
    EXPECT_EQ(tela->LGRUPO->text(), "SAUDE");
    EXPECT_EQ(tela->LCODIGO->text(), "ATENCAO BASICA");
    EXPECT_EQ(dialogs.count(), 1u);

    // An unknown group gives the shorter message, without a subgroup, and opens the picker for the
    // second time.
    tela->EdVingrupo->setText("9");
    tela->EdVingrupoExit();
    EXPECT_EQ(dialogs.last().text, "Não existem vinculos iniciando com 9");
    EXPECT_EQ(escolhas, 2);

    // Leaving the group empty also clears the subgroup and both names, so the filter has no part
    // left.
    tela->EdVingrupo->clear();
    tela->EdVingrupoExit();
    EXPECT_EQ(tela->EdVinCodigo->text(), "");
    EXPECT_EQ(tela->LGRUPO->text(), "");
    EXPECT_EQ(tela->LCODIGO->text(), "");
    EXPECT_EQ(tela->RETORNA_FILTRO("X"), "");
}

TEST_F(AnexosTest, TabsAndListsKeepOneTickAndTheirNotices) {
    tela->EdtMes->setCurrentIndex(5);
    escolhe(AbaAnexos::INS, 6);
    EXPECT_EQ(marcados(AbaAnexos::INS), QStringList{"6"});
    EXPECT_TRUE(tela->BtnDigita->isVisible());
    EXPECT_FALSE(tela->GrupoVinculo->isVisible());
    escolhe(AbaAnexos::INS, 9);
    EXPECT_EQ(marcados(AbaAnexos::INS), QStringList{"9"});
    EXPECT_FALSE(tela->BtnDigita->isVisible());

    // Ticking another item's check box moves the selection there.
    tela->CheckAnexosINS->item(14)->setCheckState(Qt::Checked);
    EXPECT_EQ(tela->CheckAnexosINS->currentRow(), 14);
    EXPECT_EQ(marcados(AbaAnexos::INS), QStringList{"14"});
    // Unticking the selected item ticks it again: the tick follows the selection.
    tela->CheckAnexosINS->item(14)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(marcados(AbaAnexos::INS), QStringList{"14"});

    // The last case has an empty text: choosing an item that can be printed must remove the notice
    // left by the one before it.
    struct {
        AbaAnexos aba;
        int indice;
        const char* rotulo;
    } avisos[] = {
        {AbaAnexos::INS, 10, "Este Relatório esta disponivel Somente no ZUV!"},
        {AbaAnexos::INS, 37, "Este Relatório esta disponivel Somente no ZUV!"},
        {AbaAnexos::INS, 38,
         "Este Relatório esta disponivel no Módulo LC 101. Acesse modulo LC 101 > S.T.N. >> RREO 407 >>> "
         "Anexo I"},
        {AbaAnexos::BAL, 1,
         "Para imprimir a Conciliação Bancária acesse o módulo CONTAS >> Conta Corrente >> Conciliação "
         "Bancária"},
        {AbaAnexos::BAL, 2, ""},
    };
    for (const auto& a : avisos) {
        escolhe(a.aba, a.indice);
        EXPECT_EQ(tela->LabMensagem->text().toStdString(), a.rotulo) << a.indice;
        // Notice items have no check box for the user to click, yet they carry the tick while they
        // are selected.
        EXPECT_EQ(marcados(a.aba), QStringList{QString::number(a.indice)});
    }
    EXPECT_TRUE(tela->GrupoVinculo->isVisible());

    // Changing tabs resets the month; LRF lists bimesters; the vínculo box is only for monthly reports.
    tela->EdtMes->setCurrentIndex(4);
    tela->PageGeral->setCurrentIndex(2);
    EXPECT_FALSE(tela->GrupoVinculo->isVisible());
    EXPECT_EQ(tela->LabMensagem->text(), "");
    ASSERT_EQ(tela->EdtMes->count(), 6);
    EXPECT_EQ(tela->EdtMes->currentText(), "1º Bimestre");
    // Index 3 is moved away from the start so that the return to the first tab has something to
    // reset, along with the list going from six bimesters back to twelve months.
    tela->EdtMes->setCurrentIndex(3);
    tela->PageGeral->setCurrentIndex(0);
    EXPECT_EQ(tela->EdtMes->count(), 12);
    EXPECT_EQ(tela->EdtMes->currentIndex(), 0);
    EXPECT_EQ(tela->EdtMes->itemText(2), "03 - MARÇO");
}

TEST_F(AnexosTest, EntityRunSetsTheParametersAndRunsTheMonthlyForm) {
    registra("TFrmMen_Anexo_III");
    // With a record for entity 12 the run has nothing to ask. Left and right are ticked and the
    // centre is not; the same pattern must reach the report in the three Regiao fields.
    gravaAssinatura("12", true, false, true);
    tela->defineRgEntidade(1);
    escolhe(AbaAnexos::BAL, 2);
    tela->EdtMes->setCurrentIndex(1);
    tela->CheckData->setChecked(true);
    tela->EdVingrupo->setText("101");
    tela->EdVinCodigo->setText("002");
    // Typed with leading zeros: the parameters and the signature record use 12, while the context
    // passes on the text as typed.
    tela->EdtEmpresa->setText("0012");
    tela->BtnImprimir->click();

    ASSERT_EQ(execucoes.size(), 1u);
    const Execucao& x = execucoes[0];
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(x.classe, "TFrmMen_Anexo_III");
    EXPECT_EQ(x.p.CodEMP, "12");
    EXPECT_EQ(x.p.CodEMPRESAS, "");
    EXPECT_EQ(x.p.MesATU, "02");
    // The second month of the fixture's year 2025. The last day, 28, also appears in the signature
    // date.
    EXPECT_EQ(x.p.DataIni, "01.02.2025");
    EXPECT_EQ(x.p.DataFim, "28.02.2025");
    EXPECT_EQ(x.p.vsDataAssinatura, "28 de Fevereiro de 2025");
    EXPECT_TRUE(x.p.RegiaoESQ);
    EXPECT_FALSE(x.p.RegiaoCEN);
    EXPECT_TRUE(x.p.RegiaoDIR);
    // For a monthly form the Tag is the number of the month, one more than the index in the list.
    EXPECT_EQ(x.c.Tag, 2);
    EXPECT_EQ(x.c.dono, tela.get());
    EXPECT_EQ(x.c.MesExtenso(), "FEVEREIRO");
    EXPECT_TRUE(x.c.MostraDataImpressao);
    EXPECT_EQ(x.c.Escopo, 1);
    EXPECT_EQ(x.c.Empresa, "0012");
    EXPECT_EQ(x.c.FiltroVinculo("E"), " AND E.VINGRUPO='101' AND E.VINCODIGO='002'");
    EXPECT_TRUE(x.aguardeVisivel);
    // The window seen during the run has been destroyed by now, not merely hidden.
    EXPECT_EQ(janelasAguarde(), 0);
    // The parameters stay after the run.
    EXPECT_EQ(tela->parametros.CodEMP, "12");

    // Today's date when the reference month's date is not wanted.
    tela->CheckUltimaData->setChecked(false);
    tela->BtnImprimir->click();
    ASSERT_EQ(execucoes.size(), 2u);
    const QDate hoje = QDate::currentDate();
    EXPECT_TRUE(execucoes[1].p.vsDataAssinatura.startsWith(QString::number(hoje.day()) + " de "));
    EXPECT_TRUE(execucoes[1].p.vsDataAssinatura.endsWith(" de " + QString::number(hoje.year())));
}

TEST_F(AnexosTest, GroupAndConsolidatedRunsUseEntityZero) {
    registra("TFrmPrest_Anexo_I");
    escolhe(AbaAnexos::INS, 0);
    tela->EdtMes->setCurrentIndex(11);

    tela->defineRgEntidade(2);
    // No signatures are stored yet, but the only box is the one about the missing group: the scope
    // is validated before the signatures are looked for.
    tela->BtnImprimir->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Grupo deve ser informado!");
    EXPECT_EQ(dialogs.last().caption, "Atenção");

    tela->EdtGrupo->setText("6");
    tela->BtnImprimir->click();
    EXPECT_EQ(dialogs.last().text, "Nenhuma Empresa foi Encontrada Nesse Grupo!");
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
    EXPECT_TRUE(execucoes.empty());

    tela->EdtGrupo->setText("5");
    dialogs.clear();
    // The answer is set before the click because the question is asked inside it. No lets the
    // report run with the three signature regions off.
    dialogs.answer(mrNo);  // no signatures for entity 0: print without them
    tela->BtnImprimir->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Definir Assinaturas?");
    EXPECT_TRUE(dialogs.last().text.contains("\"0\""));
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_EQ(execucoes[0].p.CodEMP, "0");
    // The linked entities in brackets, with a blank at the end. CodEMP stays 0 for a group, so
    // this list is what tells the group from a consolidated run.
    EXPECT_EQ(execucoes[0].p.CodEMPRESAS, "(3,12) ");
    EXPECT_EQ(execucoes[0].p.DataFim, "31.12.2025");
    EXPECT_FALSE(execucoes[0].p.RegiaoESQ || execucoes[0].p.RegiaoCEN || execucoes[0].p.RegiaoDIR);
    EXPECT_EQ(execucoes[0].c.Tag, 0);  // sub-annexes run without a Tag
    EXPECT_EQ(execucoes[0].c.Grupo, "5");
    // The name is filled in when the group edit is left, and this test only sets its text.
    EXPECT_EQ(execucoes[0].c.NomeGrupo, "");

    // A failed validation still resets the entity before stopping.
    tela->defineRgEntidade(1);
    tela->BtnImprimir->click();
    EXPECT_EQ(dialogs.last().text, "Empresa deve ser informada!");
    EXPECT_EQ(tela->parametros.CodEMP, "0");
    EXPECT_EQ(tela->parametros.CodEMPRESAS, "");
    EXPECT_EQ(execucoes.size(), 1u);

    // Consolidated scope shares the signature record "0".
    gravaAssinatura("0", false, true, false);
    tela->defineRgEntidade(0);
    dialogs.clear();
    tela->BtnImprimir->click();
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_EQ(execucoes.size(), 2u);
    EXPECT_TRUE(execucoes[1].p.RegiaoCEN);
    EXPECT_EQ(execucoes[1].p.CodEMPRESAS, "");
}

TEST_F(AnexosTest, MissingSignaturesTheUserWantsToDefineOpenTheDialogInstead) {
    registra("TFrmPrest_Anexo_I");
    tela->defineRgEntidade(1);
    tela->EdtEmpresa->setText("0012");
    escolhe(AbaAnexos::INS, 0);
    // Yes gives up the print and opens the signature dialog instead. It receives the text as
    // typed, 0012.
    dialogs.answer(mrYes);
    tela->BtnImprimir->click();
    EXPECT_TRUE(execucoes.empty());
    EXPECT_EQ(assinaturasAbertas, QStringList{"0012"});
    EXPECT_EQ(janelasAguarde(), 0);

    // The button opens the same dialog for the same entity, without a print run and without a
    // question.
    tela->btnAssinaturas->click();
    EXPECT_EQ(assinaturasAbertas, (QStringList{"0012", "0012"}));
}

TEST_F(AnexosTest, NoticesUnbuiltReportsLrfAndNothingSelected) {
    registra("TLrfSimplesDespesa");
    // Takes the report of this item out of the registry, whatever the program registered, so that
    // the last case below meets a class without one.
    desregistra("TFrmMen_Anexo_IV");
    // Signatures for the consolidated entity are on file, so the one box counted for each case can
    // be only the notice itself.
    gravaAssinatura("0", true, true, true);

    // The texts of the boxes differ from those of the label on the screen: they break lines with
    // \r and, for the notices, add that the print was cancelled.
    struct {
        AbaAnexos aba;
        int indice;
        const char* caixa;
    } casos[] = {
        {AbaAnexos::INS, 11, "Este Relatório esta disponivel no ZUV!\rImpressão Cancelada!"},
        {AbaAnexos::INS, 38,
         "Este Relatório esta disponivel no Módulo LC 101.\rAcesse modulo LC 101 > S.T.N. >> RREO 407 >>> "
         "Anexo I\rImpressão Cancelada!"},
        {AbaAnexos::BAL, 1,
         "Para imprimir a Conciliação Bancária acesse o módulo CONTAS >> Conta Corrente >> Conciliação "
         "Bancária.\rImpressão Cancelada!"},
        {AbaAnexos::BAL, 3,
         "O relatório \"ANEXO IV - Comparativo da Despesa Autorizada com a Realizada\" ainda não está "
         "disponível nesta versão."},
    };
    for (const auto& c : casos) {
        escolhe(c.aba, c.indice);
        dialogs.clear();
        tela->BtnImprimir->click();
        ASSERT_EQ(dialogs.count(), 1u) << c.indice;
        EXPECT_EQ(dialogs.last().caption, "Atenção");
        EXPECT_EQ(dialogs.last().type, ui::DlgType::Information);
        EXPECT_EQ(dialogs.last().text.toStdString(), c.caixa);
    }
    EXPECT_TRUE(execucoes.empty());
    EXPECT_EQ(janelasAguarde(), 0);

    // LRF: no period, the bimester as Tag, its closing month's last day above the signatures.
    escolhe(AbaAnexos::LRF, 1);
    // Index 2 is the 3rd bimester, May and June: the Tag is 3 and the signature date 30 June,
    // while the three period fields stay empty.
    tela->EdtMes->setCurrentIndex(2);
    tela->BtnImprimir->click();
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_EQ(execucoes[0].p.MesATU, "");
    EXPECT_EQ(execucoes[0].p.DataIni, "");
    EXPECT_EQ(execucoes[0].p.DataFim, "");
    EXPECT_EQ(execucoes[0].c.Tag, 3);
    EXPECT_EQ(execucoes[0].c.TextoMes, "3º Bimestre");
    EXPECT_EQ(execucoes[0].p.vsDataAssinatura, "30 de Junho de 2025");

    // Nothing selected: the run goes through its steps and prints nothing.
    tela->CheckAnexosLRF->clearSelection();
    dialogs.clear();
    tela->BtnImprimir->click();
    EXPECT_EQ(execucoes.size(), 1u);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(AnexosTest, ReportFailureFreesTheWaitWindowAndPropagates) {
    registra("TFrmMen_Anexo_V", true);
    escolhe(AbaAnexos::BAL, 4);
    // The handler is called directly: Qt does not support an exception that leaves a slot through
    // signal delivery, so the button cannot be clicked here.
    EXPECT_THROW(tela->BtnImprimirClick(), std::runtime_error);
    ASSERT_EQ(execucoes.size(), 1u);
    EXPECT_TRUE(execucoes[0].aguardeVisivel);
    EXPECT_EQ(janelasAguarde(), 0);
}

// A long report keeps the program answering: its loops and reads beat the dispatcher's pulse,
// which lets the events run (a timer here) while the wait window is up.
TEST_F(AnexosTest, ALongReportLetsEventsRunUnderTheWaitWindow) {
    // A report whose body is given by the test, so that it can look at the screen while the run is
    // still going on.
    class RelatorioLongo : public RelatorioAnexo {
      public:
        explicit RelatorioLongo(std::function<void()> corpo) : corpo_(std::move(corpo)) {}
        void imprime(const ParametrosAnexos&, const ContextoAnexos&) override { corpo_(); }

      private:
        std::function<void()> corpo_;
    };
    registra("TFrmMen_Anexo_V");
    bool disparou = false, duranteORelatorio = false, aguarde = false;
    RegistroRelatoriosAnexos::instancia().registra("TFrmMen_Anexo_V", [&] {
        return std::make_unique<RelatorioLongo>([&] {
            // A timer of 0 ms still fires only when events are processed. Should it fire inside
            // the loop, the beats have let events through.
            QTimer::singleShot(0, [&] { disparou = true; });
            // The limit of five seconds makes a pulse that does nothing end in a failed check
            // instead of a test that hangs.
            QElapsedTimer t;
            t.start();
            while (!disparou && t.elapsed() < 5000) ds::WorkPulse::beat();
            duranteORelatorio = disparou;
            aguarde = janelasAguarde() == 1;
        });
    });
    escolhe(AbaAnexos::BAL, 4);
    tela->BtnImprimirClick();
    EXPECT_TRUE(duranteORelatorio);
    EXPECT_TRUE(aguarde);
    EXPECT_EQ(janelasAguarde(), 0);

    // Outside a print run nothing beats.
    disparou = false;
    // No run is active now, so a beat must leave this timer waiting.
    QTimer::singleShot(0, [&] { disparou = true; });
    ds::WorkPulse::beat();
    EXPECT_FALSE(disparou);
    // Lets the timer fire while the local variable it writes to still exists.
    QApplication::processEvents();
}

TEST_F(AnexosTest, DigitacaoOpensTheEntryFormOfTheItem) {
    // Stand-ins for the entry forms of XXIV (opened) and XXV (not registered); the program's own
    // forms come back afterwards.
    app::RegistroTelas& telas = app::RegistroTelas::instancia();
    const app::FabricaTela xxiv = telas.fabrica("TFrmDigXXIV");
    const app::FabricaTela xxv = telas.fabrica("TFrmDigXXV");
    // The guard also runs when an ASSERT leaves the test early. An entry that was empty before is
    // not registered again.
    const auto restaura = qScopeGuard([&] {
        telas.remove("TFrmDigXXIV");
        if (xxiv) telas.registra("TFrmDigXXIV", xxiv);
        if (xxv) telas.registra("TFrmDigXXV", xxv);
    });
    QStringList abertas;
    telas.registra("TFrmDigXXIV", [&](QWidget*) -> QWidget* {
        auto* d = new QDialog;
        abertas << "TFrmDigXXIV";
        // The dialog accepts itself as soon as events run, so the click does not wait for a user.
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    telas.remove("TFrmDigXXV");
    escolhe(AbaAnexos::INS, 21);
    ASSERT_TRUE(tela->BtnDigita->isVisible());
    tela->BtnDigita->click();
    EXPECT_EQ(abertas, QStringList{"TFrmDigXXIV"});

    // Item 22 has an entry form by name, but none is registered under it now, so a message takes
    // its place.
    escolhe(AbaAnexos::INS, 22);
    tela->BtnDigita->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "A digitação deste anexo ainda não está disponível nesta versão.");
}

// ---------------------------------------------------------------------------------------------
// The signature dialog.

class DefineAssinaTest : public AnexosTest {
  protected:
    std::unique_ptr<TFDefineAssina> abre(const QString& codigo) {
        auto d = std::make_unique<TFDefineAssina>(*dm_);
        // The entity has to be set before show, because showing the dialog normalises the code and
        // loads the record: an empty code becomes 0 and 0012 becomes 12.
        d->VarCodEMP = codigo;
        d->show();
        // Makes the dialog the active window so that focusWidget can be checked afterwards.
        QApplication::setActiveWindow(d.get());
        return d;
    }
    int registros() {
        ds::ClientDataset& c = dm_->CdsAssinatura;
        // The filter is taken off first, as it would hide the other entities' records. Closing and
        // opening then reads the file again, so the count covers what was saved.
        c.setFiltered(false);
        c.close();
        c.open();
        return c.recordCount();
    }
};

TEST_F(DefineAssinaTest, FirstUseCreatesTheFileAndShowsEmptyTickedBlocks) {
    ASSERT_FALSE(QFileInfo::exists(arquivoAssinaturas()));
    auto d = abre("");
    EXPECT_TRUE(QFileInfo::exists(arquivoAssinaturas()));
    EXPECT_EQ(d->VarCodEMP, "0");
    EXPECT_EQ(d->LabEMP->text(), " Empresa: 0 - Consolidado. ");
    EXPECT_EQ(d->windowTitle(), "Definições de Assinaturas para os Relatórios");
    for (QCheckBox* c : {d->CheckESQ, d->CheckCEN, d->CheckDIR}) EXPECT_TRUE(c->isChecked());
    for (QLineEdit* e : {d->EdtNomeESQ, d->EdtCargoCEN, d->EdtCpfDIR}) EXPECT_EQ(e->text(), "");
    EXPECT_EQ(d->ComboTipoDIR->count(), 6);
    EXPECT_EQ(d->ComboTipoDIR->itemText(5), "SECRETÁRIO DE FINANÇAS");
    // Left open, unfiltered and bound to the file for the next print run.
    EXPECT_TRUE(dm_->CdsAssinatura.active());
    EXPECT_FALSE(dm_->CdsAssinatura.filtered());
    EXPECT_EQ(dm_->CdsAssinatura.fileName(), arquivoAssinaturas());

    // An entity that is not in TABEMPRESA gets the same caption as 0, but keeps its own number.
    auto semLinha = abre("77");
    EXPECT_EQ(semLinha->LabEMP->text(), " Empresa: 77 - Consolidado. ");
}

TEST_F(DefineAssinaTest, RolesFillAPositionAndTheEmptyRoleRestoresIt) {
    gravaAssinatura("12", true, false, true);
    // Closed so that the dialog has to load the record from the file.
    dm_->CdsAssinatura.close();
    auto d = abre("0012");
    EXPECT_EQ(d->VarCodEMP, "12");
    EXPECT_EQ(d->LabEMP->text(), " Empresa: 12 - CAMARA MUNICIPAL");
    EXPECT_TRUE(d->CheckESQ->isChecked());
    EXPECT_FALSE(d->CheckCEN->isChecked());
    EXPECT_EQ(d->EdtNomeESQ->text(), "PREFEITO");
    EXPECT_EQ(d->ComboTipoCEN->currentIndex(), 2);

    // The role copies name, position and CPF from the entity's row in TABEMPRESA. Nothing is saved
    // yet.
    d->ComboTipoESQ->setCurrentText("CONTADOR");
    EXPECT_EQ(d->EdtNomeESQ->text(), "JOSE CONTADOR");
    EXPECT_EQ(d->EdtCargoESQ->text(), "CONTADOR CRC 1");
    EXPECT_EQ(d->EdtCpfESQ->text(), "111.111.111-11");
    EXPECT_TRUE(d->CheckESQ->isChecked());

    // Edits typed in turn to upper case; the empty role brings back only its own position.
    QTest::keyClicks(d->EdtNomeDIR, " jr");
    EXPECT_EQ(d->EdtNomeDIR->text(), "TESOUREIRO JR");
    // The tick is taken off first to show that role 0 brings it back along with the stored name
    // and position.
    d->CheckESQ->setChecked(false);
    d->ComboTipoESQ->setCurrentIndex(0);
    EXPECT_EQ(d->EdtNomeESQ->text(), "PREFEITO");
    EXPECT_EQ(d->EdtCargoESQ->text(), "PREFEITO MUNICIPAL");
    EXPECT_TRUE(d->CheckESQ->isChecked());
    EXPECT_EQ(d->ComboTipoESQ->currentIndex(), 0);
    // The text typed on the right and not yet saved survives the restoring of the left.
    EXPECT_EQ(d->EdtNomeDIR->text(), "TESOUREIRO JR");

    // A role for an entity that TABEMPRESA lacks keeps the stored values.
    auto c = abre("");
    // Entity 0 has neither a row in TABEMPRESA nor a signature record, so the stored name is empty
    // and replaces what was typed.
    c->EdtNomeCEN->setText("OUTRO");
    c->ComboTipoCEN->setCurrentText("AUTORIDADE");
    EXPECT_EQ(c->EdtNomeCEN->text(), "");
}

// The signature file keeps the database's rules for what a clerk types: a character that
// Windows-1252 lacks is refused in the database layer's words, a text longer than its field with
// the field, its limit and the length typed (never cut by the edit or at the save); the edit keeps
// the text and the focus, the file stays as it was and no "Sucesso" is said. An accent pasted apart
// from its letter is stored as the letter it shows.
TEST_F(DefineAssinaTest, ATextTheFileCannotHoldIsRefusedNotCutAndTheFileKept) {
    gravaAssinatura("12", true, true, true);
    dm_->CdsAssinatura.close();
    // The whole file as bytes: comparing them before and after shows that a refused save wrote
    // nothing, not even the same data in another form.
    const auto bytes = [&] {
        QFile f(arquivoAssinaturas());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Builds the expected refusal. A text above 60 characters is quoted as its first 57 and three
    // dots, but the length given is that of the full text: 201 C's appear as 57 C's and "... tem
    // 201".
    const auto longo = [](const char* campo, int limite, const QString& texto) {
        return QStringLiteral(
                   "O campo \"%1\" aceita no máximo %2 caracteres; \"%3\" tem %4. Encurte o texto e "
                   "grave de novo.")
            .arg(QString::fromUtf8(campo), QString::number(limite),
                 texto.size() > 60 ? texto.left(57) + "..." : texto, QString::number(texto.size()));
    };
    // One character above the limit of 200. The CPF text below has 21, one above its limit of 20.
    const QString cargo201 = QString(201, u'C');
    const QString cargo308 = QString(308, u'C');
    const QString cpf21 = QStringLiteral("123.456.789-01 / 2025");
    // The edit is given as a pointer to a member because each case opens a dialog of its own,
    // which does not exist yet when the table is built.
    struct Caso {
        const char* nome;
        QLineEdit* TFDefineAssina::*edit;
        const char* campo;
        QString colado;
        QString caixa;    // the refusal; empty: saved
        QString gravado;  // the field in the file
    };
    const Caso casos[] = {
        {"omega and emoji",
         &TFDefineAssina::EdtNomeESQ,
         "NOME_ESQUERDA",
         QStringLiteral("JOSÉ Ω DA SILVA 😀"),
         QStringLiteral(
             "O texto \"JOSÉ Ω DA SILVA 😀\" tem caracteres que o banco de dados não guarda: \"Ω\", "
             "\"😀\". Troque-os e grave de novo."),
         {}},
        {"emoji",
         &TFDefineAssina::EdtCargoDIR,
         "CARGO_DIREITA",
         QStringLiteral("TESOUREIRO 😀"),
         QStringLiteral("O texto \"TESOUREIRO 😀\" tem um caractere que o banco de dados não guarda: \"😀\". "
                        "Troque-o e grave de novo."),
         {}},
        {"201",
         &TFDefineAssina::EdtCargoCEN,
         "CARGO_CENTRO",
         cargo201,
         longo("Cargo da Assinatura do Centro", 200, cargo201),
         {}},
        {"308",
         &TFDefineAssina::EdtCargoCEN,
         "CARGO_CENTRO",
         cargo308,
         longo("Cargo da Assinatura do Centro", 200, cargo308),
         {}},
        {"cpf",
         &TFDefineAssina::EdtCpfESQ,
         "CPF_ESQUERDA",
         cpf21,
         longo("CPF da Assinatura da Esquerda", 20, cpf21),
         {}},
        {"accent apart",
         &TFDefineAssina::EdtNomeESQ,
         "NOME_ESQUERDA",
         QStringLiteral("jose\u0301 da silva"),
         {},
         QStringLiteral("JOSÉ DA SILVA")},
        {"200 with an accent apart",
         &TFDefineAssina::EdtCargoCEN,
         "CARGO_CENTRO",
         QString(199, u'C') + QStringLiteral("E\u0301"),
         {},
         QString(199, u'C') + QStringLiteral("É")},
        {"plain",
         &TFDefineAssina::EdtNomeDIR,
         "NOME_DIREITA",
         QStringLiteral("MARIA DA SILVA"),
         {},
         QStringLiteral("MARIA DA SILVA")},
    };
    // The cases share one file and the later ones save into it, so the bytes for comparison are
    // read again in each round. In the case with 199 C's, E and its separate accent make 201
    // units, which join to 200 and just fit.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray antes = bytes();
        auto d = abre("12");
        QLineEdit* edit = (*d).*(c.edit);
        edit->setFocus();
        // The whole text is selected, so the insertion replaces what the record had there.
        edit->selectAll();
        edit->insert(c.colado);  // as a paste
        dialogs.clear();
        d->BtnConfirma->click();
        ASSERT_EQ(dialogs.count(), 1u);
        if (!c.caixa.isEmpty()) {
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
            EXPECT_EQ(edit->text(), c.colado);
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_EQ(bytes(), antes);
            // A refused case ends here, as there is nothing new in the file to read back.
            continue;
        }
        EXPECT_EQ(dialogs.last().text, "Salvo com Sucesso!");
        // Read through a dataset of its own, so that the check sees the file and not what the
        // dialog holds in memory.
        ds::ClientDataset lido;
        lido.loadFromFile(arquivoAssinaturas());
        ASSERT_TRUE(lido.locate("COD_EMPRESA", "12"));
        EXPECT_EQ(lido.fieldByName(QString::fromLatin1(c.campo)).asString(), c.gravado);
        // Saving again changed the record of entity 12 and did not add another.
        EXPECT_EQ(lido.recordCount(), 1);
    }
    EXPECT_EQ(registros(), 1);

    // A file that an earlier version left with such a text in another entity's record: no save
    // writes it again, and the box names the text.
    ds::ClientDataset antigo;
    antigo.loadFromFile(arquivoAssinaturas());
    // With strict texts on, the dataset would refuse the Ω itself, and the file this part needs
    // could not be made.
    antigo.setStrictTexts(false);
    antigo.append();
    antigo.fieldByName("COD_EMPRESA").setAsString("3");
    antigo.fieldByName("NOME_CENTRO").setAsString(QStringLiteral("ANA Ω"));
    antigo.post();
    antigo.mergeChangeLog();
    antigo.saveToFile(arquivoAssinaturas(), ds::PacketFormat::Binary);
    const QByteArray antes = bytes();
    // The text typed for entity 12 is a valid one. The save is refused because it writes the whole
    // file, including the record of entity 3.
    auto d = abre("12");
    d->EdtNomeESQ->setText("OUTRO");
    dialogs.clear();
    d->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("O texto \"ANA Ω\" tem um caractere que o banco de dados não "
                             "guarda: \"Ω\". Troque-o e grave de novo."));
    EXPECT_EQ(bytes(), antes);
    // The name saved by the case with the separate accent is still there; OUTRO never reached the
    // file.
    auto de12 = abre("12");
    EXPECT_EQ(de12->EdtNomeESQ->text(), "JOSÉ DA SILVA");
}

TEST_F(DefineAssinaTest, ConfirmingWritesOneRecordPerEntity) {
    auto d = abre("12");
    d->EdtNomeESQ->setText("ANA");
    d->CheckCEN->setChecked(false);
    d->ComboTipoDIR->setCurrentText("AUTORIDADE");
    d->BtnConfirma->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Salvo com Sucesso!");
    EXPECT_TRUE(d->isVisible());
    // The dialog stays open after saving, and a second confirmation must change the record it has
    // just written: the count stays at 1.
    d->EdtNomeESQ->setText("ANA MARIA");
    d->BtnConfirma->click();
    EXPECT_EQ(registros(), 1);

    QFile f(arquivoAssinaturas());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().trimmed().startsWith('<')) << "binary encoding expected";

    // What the dispatcher's signature check then finds for the entity.
    dialogs.clear();
    // The check reduces 0012 to 12 and leaves the dataset on that entity's record, which the lines
    // below read without searching for it.
    EXPECT_TRUE(dm_->VerificaAssinatura("0012"));
    EXPECT_TRUE(dialogs.shown().empty());
    ds::ClientDataset& c = dm_->CdsAssinatura;
    EXPECT_EQ(c.fieldByName("NOME_ESQUERDA").asString(), "ANA MARIA");
    EXPECT_TRUE(c.fieldByName("FAZ_ESQUERDA").asBoolean());
    EXPECT_FALSE(c.fieldByName("FAZ_CENTRO").asBoolean());
    // These come from the role AUTORIDADE, chosen before the save. Its position in the role list,
    // 1, is stored as the type.
    EXPECT_EQ(c.fieldByName("NOME_DIREITA").asString(), "MARIA PREFEITA");
    EXPECT_EQ(c.fieldByName("CARGO_DIREITA").asString(), "PRESIDENTE");
    EXPECT_EQ(c.fieldByName("TIPO_DIREITA").asInteger(), 1);

    // Confirmed without typing anything: an entity gets its record even when its blocks are empty.
    auto outra = abre("3");
    outra->BtnConfirma->click();
    EXPECT_EQ(registros(), 2);

    // The dialog reads past the filter that a print run left on another entity.
    dialogs.answer(mrNo);
    // Entity 7 has no record, and No lets the run go on without signatures. The dataset is left
    // filtered on 7, so the dialog for 12 would find nothing if it kept that filter.
    EXPECT_TRUE(dm_->VerificaAssinatura("7"));
    auto de12 = abre("12");
    EXPECT_EQ(de12->EdtNomeESQ->text(), "ANA MARIA");
    EXPECT_EQ(de12->ComboTipoDIR->currentText(), "AUTORIDADE");
}
