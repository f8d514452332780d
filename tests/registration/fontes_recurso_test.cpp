/*
 * Checks how the funding sources of revenue, expense and bank rows are judged, corrected on screen
 * and written back. AvaliaReceita is called on combinations held in memory; the rest runs on a
 * real database, through the screen or its picker, and reads the CdsFichas list, the dialogs and
 * the tables. Rows and the validation table must be in place before abre(), because the list is
 * built when the screen opens. The keys F2, F3 and F4 reach their pickers through selectors that
 * tests may replace.
 */
#include "registration/fontes_recurso.h"

#include "common/sql_filters.h"
#include "data/suite_settings.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/dataset_table_model.h"
#include "registration/vinculo.h"
#include "registration_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace fontes_recurso;

namespace {

// ---- revenue sources against their code's combinations

TEST(AvaliaReceitaTest, PartsAndCriteria) {
    // Group 1 goes only with especificação 00 and group 2 only with 90, so a part can exist in the
    // code and still be wrong for the group before it, as in 1.90.501.
    const std::vector<Combinacao> comum{{"1", "00", "001"}, {"1", "00", "002"}, {"2", "90", "5XX"}};
    const std::vector<Combinacao> livre{{"1", "00", "XXX"}, {"1", "00", "010"}};
    // The flags are the expected failures of group, especificação and detail, in that order.
    struct Caso {
        const std::vector<Combinacao>* combinacoes;
        const char *grupo, *especificacao, *detalhe;
        bool g, e, d;
    } casos[] = {
        {&comum, "1", "00", "002", false, false, false},
        {&comum, "1", "0", "001", false, false, false},  // especificação compared as two digits
        {&comum, "1", "00", "003", false, false, true},
        {&comum, "2", "90", "501", false, false, false},  // "5XX": any detail beginning with 5
        {&comum, "2", "90", "601", false, false, true},
        {&comum, "1", "90", "501", false, true, true},  // the especificação belongs to group 2
        {&comum, "3", "00", "001", true, true, true},   // a wrong group fails all three tests
        {&comum, "", "", "", true, true, true},
        {&livre, "1", "00", "999", false, false, false},  // "XXX" first: any detail
    };
    for (const Caso& c : casos) {
        const AvaliacaoReceita a = AvaliaReceita(*c.combinacoes, c.grupo, c.especificacao, c.detalhe);
        SCOPED_TRACE(std::string(c.grupo) + "." + c.especificacao + "." + c.detalhe);
        EXPECT_EQ(a.erroGrupo, c.g);
        EXPECT_EQ(a.erroEspecificacao, c.e);
        EXPECT_EQ(a.erroDetalhamento, c.d);
    }
    // Group 3 fails every part, so all three criteria are filled: distinct values in the order of
    // the combinations, each in quotes. Group 1 occurs twice in comum and is listed once.
    const AvaliacaoReceita tudo = AvaliaReceita(comum, "3", "00", "001");
    EXPECT_EQ(tudo.criterioGrupo, "'1','2'");
    EXPECT_EQ(tudo.criterioEspecificacao, "'00','90'");
    EXPECT_EQ(tudo.criterioDetalhamento, "'001','002','5XX'");
    // The detail criterion stops growing at "XXX".
    const std::vector<Combinacao> comX{{"1", "01", "001"}, {"1", "01", "XXX"}, {"1", "01", "002"}};
    EXPECT_EQ(AvaliaReceita(comX, "2", "01", "001").criterioDetalhamento, "'001','XXX'");
    // Only the failed parts get a criterion.
    const AvaliacaoReceita det = AvaliaReceita(comum, "1", "00", "003");
    EXPECT_TRUE(det.criterioGrupo.isEmpty());
    EXPECT_TRUE(det.criterioEspecificacao.isEmpty());
    // The criterion covers the whole code and is not narrowed to the given group: 5XX belongs to
    // group 2, yet it is listed for a source of group 1.
    EXPECT_EQ(det.criterioDetalhamento, "'001','002','5XX'");
}

// ---- the screen on a real database

class FontesRecursoTest : public RegistrationTest {
  protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        pastaDados_ = Retorna_Caminho("D");
        db::Connection& c = owner();
        // Expense items: group 3; detail 018; all three wrong; right; especificação "1"; extra-linked.
        c.execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, CATEC, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) VALUES "
            "(10, 1, '33903000', '3', '00', '002', '001')");
        c.execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, CATEC, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) VALUES "
            "(11, 1, '33903000', '1', '00', '018', '001')");
        c.execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, CATEC, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) VALUES "
            "(12, 2, '31900000', '7', '77', '777', '001')");
        c.execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, CATEC, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) VALUES "
            "(13, 1, '33903000', '1', '00', '002', '001')");
        c.execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, CATEC, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) VALUES "
            "(14, 1, '33903000', '1', '1', '002', '001')");
        c.execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA, CATEC, FONGRUPO, FONCODIGO, VINGRUPO) "
            "VALUES (15, 1, 'S', 1, '', '9', '99', '999')");
        // DESORC gets the same sources as DESDIS for items 10 to 14, since a correction has to
        // reach both tables. Item 15 stays in DESDIS alone.
        for (int f : {10, 11, 12, 13, 14})
            c.execute(
                "INSERT INTO DESORC (FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) "
                "SELECT FICHA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO FROM DESDIS WHERE FICHA = ?",
                {f});
        // Group and especificação are filled and the detail is empty, so just the detail should
        // fail.
        c.execute(
            "INSERT INTO DESCON (CONTA, EMPRESA, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO) VALUES "
            "('1111', 1, '1', '00', '', '')");
        // Revenue items: code missing from the table; empty code; right; wrong group; "5XX" with 601.
        auto receita = [&c](int ficha, const char* codMs, const char* g, const char* e, const char* d) {
            // Each item goes into both revenue tables with the same source. EXTRA is added for
            // RECDIS only, to the column list and to the values, and the two pieces must stay in
            // step.
            for (const char* tabela : {"RECDIS", "RECORC"}) {
                const QString extra = QString(tabela) == "RECDIS" ? ", EXTRA" : "";
                const QString valExtra = QString(tabela) == "RECDIS" ? ", 'N'" : "";
                c.execute(QString("INSERT INTO %1 (FICHA, EMPRESA%2, CODRE, FONGRUPO, FONCODIGO, VINGRUPO, "
                                  "VINCODIGO) VALUES (?, 1%3, '1', ?, ?, ?, '000')")
                              .arg(tabela, extra, valExtra),
                          {ficha, g, e, d});
            }
            // A null codMs is bound as a null QVariant and leaves COD_MS as NULL.
            c.execute("UPDATE RECDIS SET COD_MS = ? WHERE FICHA = ?",
                      {codMs ? QVariant(QString(codMs)) : QVariant(), ficha});
        };
        // The codes are stored without dots while the validation table has them dotted: 11125001
        // is matched with 1112.50.01, and 917210102 with 91721.01.02.
        receita(20, "41110000", "1", "00", "001");
        receita(21, nullptr, "1", "00", "001");
        receita(22, "11125001", "1", "00", "001");
        receita(23, "11125001", "2", "00", "001");
        receita(24, "917210102", "1", "50", "601");
        gravaTabela(tabelas_.path());
        // Tests assign lambdas that capture their own locals by reference. The previous selectors
        // are kept so that TearDown can remove those lambdas once the locals are gone.
        salvoVinculo_ = EscolheVinculoFonte();
        salvoFonte_ = EscolheFonteRecurso();
    }

    void TearDown() override {
        // The form was built on *dm_, so it is destroyed before the base fixture is taken down.
        form_.reset();
        EscolheVinculoFonte() = salvoVinculo_;
        EscolheFonteRecurso() = salvoFonte_;
        RegistrationTest::TearDown();
    }

    using Tabela = std::vector<std::pair<QString, std::vector<Combinacao>>>;

    // Our validation table: 1112.50.01 allows 1.00.001 and 1.00.002, 2.90.XXX;
    // 91721.01.02 allows 1.50.5XX.
    static void gravaTabela(const QString& pasta) {
        gravaTabela(pasta, {{"1112.50.01", {{"1", "00", "001"}, {"1", "00", "002"}, {"2", "90", "XXX"}}},
                            {"91721.01.02", {{"1", "50", "5XX"}}}});
    }
    // Each outer record is one revenue code, with its combinations in the nested dataset
    // FONTEDADOS. larguraEspecificacao is the width of FONCODIGO, to be raised when a test needs a
    // code longer than two characters.
    static void gravaTabela(const QString& pasta, const Tabela& codigos, int larguraEspecificacao = 2) {
        ds::ClientDataset d("CdsFRitem");
        d.addField(ds::FieldDef::make("CODRE", ds::FieldType::String, 11));
        ds::FieldDef fontes = ds::FieldDef::make("FONTEDADOS", ds::FieldType::DataSet);
        fontes.children.push_back(ds::FieldDef::make("FONGRUPO", ds::FieldType::String, 2));
        fontes.children.push_back(
            ds::FieldDef::make("FONCODIGO", ds::FieldType::String, larguraEspecificacao));
        fontes.children.push_back(ds::FieldDef::make("VINGRUPO", ds::FieldType::String, 3));
        d.addField(fontes);
        d.createDataSet();
        for (const auto& [codre, combinacoes] : codigos) {
            d.append();
            d.fieldByName("CODRE").setAsString(codre);
            // The nested dataset belongs to the record just appended, so it is fetched anew for
            // every code and filled before the outer post().
            ds::ClientDataset* itens = d.fieldByName("FONTEDADOS").nestedDataset();
            for (const Combinacao& c : combinacoes)
                itens->appendRecord({c.grupo, c.especificacao, c.detalhamento});
            itens->mergeChangeLog();
            d.post();
        }
        d.saveToFile(pasta + "/" + tabelas_tce::kValidaFonteRec, ds::PacketFormat::Xml);
    }

    // The folder of the tables is apart from pastaDados_, so that a test can open the screen on a
    // folder without the validation table.
    void abre(const QString& pastaTabelas) {
        form_ = std::make_unique<TFrmConfigFonteRecurso>(*dm_, nullptr, pastaDados_, pastaTabelas);
        form_->show();
    }
    void abre() { abre(tabelas_.path()); }

    // The list as "Tipo|Categoria|Empresa|Ficha|Grupo.Especificacao.Detalhe.Sub|Erro" in the grid's order.
    QStringList linhas() {
        QStringList r;
        ds::ClientDataset& l = form_->CdsFichas;
        // Walking the list moves the screen's own cursor, and the keys act on the current row, so
        // the position is put back at the end. An empty list has no row to return to.
        const int atual = l.recNo();
        for (l.first(); !l.eof(); l.next()) {
            auto v = [&l](const char* f) { return l.fieldByName(f).asString(); };
            r << QStringList{v("Tipo"),
                             v("Categoria"),
                             v("Empresa"),
                             v("Ficha"),
                             v("FonteGrupo") + "." + v("FonteEspecificacao") + "." + v("FonteDetalhamento") +
                                 "." + v("FonteSubDetalhamento"),
                             v("Erro")}
                     .join('|');
        }
        if (atual > 0) l.setRecNo(atual);
        return r;
    }
    // For bank rows Ficha holds the account number. A failed ASSERT_TRUE leaves only this helper,
    // and the calling test goes on.
    void vaiPara(const QString& tipo, const QString& ficha) {
        ASSERT_TRUE(form_->CdsFichas.locate("Tipo;Ficha", QVariantList{tipo, ficha}));
    }
    // F2 picks the group, F3 the especificação and F4 the detail of the list's current row.
    void tecla(Qt::Key k) { QTest::keyClick(form_->DBGrid1, k); }
    QString fonte(const char* tabela, const char* chave, const QVariant& valor) {
        const auto rows =
            owner().queryAll(QString("SELECT FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO FROM %1 WHERE %2 = ?")
                                 .arg(tabela, chave),
                             {valor});
        if (rows.empty()) return "<none>";
        QStringList p;
        for (const QVariant& v : rows.front()) p << v.toString();
        return p.join('.');
    }

    QTemporaryDir tabelas_;
    QString pastaDados_;
    std::unique_ptr<TFrmConfigFonteRecurso> form_;
    SeletorVinculoFonte salvoVinculo_;
    SeletorFonteRecurso salvoFonte_;
};

// Expected for a revenue code that the table lacks (item 20) and for an empty one (item 21).
const QString kRubrica = "Rúbrica inválida para consistência. Verifique em Configurações > Config.Receita";

TEST_F(FontesRecursoTest, TheCheckListsEveryWrongSource) {
    abre();
    // Of the twelve rows SetUp inserts, 13, 14, 15 and 22 are not listed. A failed part shows as
    // X, XX or XXX and a good one keeps its value. Items 20 and 21 lose all three parts, because
    // without a known code there are no combinations to compare with. Item 24 fails in the detail
    // alone: 601 does not begin with 5.
    EXPECT_EQ(linhas(), (QStringList{
                            "BANCO||1|1111|1.00.XXX.|Detalhamento Inválido",
                            "DESPESA|31900000|2|12|X.XX.XXX.001|Grupo Especificação Detalhamento Inválido",
                            "DESPESA|33903000|1|10|X.00.002.001|Grupo Inválido",
                            "DESPESA|33903000|1|11|1.00.XXX.001|Detalhamento Inválido",
                            "RECEITA|..|1|21|X.XX.XXX.000|" + kRubrica,
                            "RECEITA|1112.50.01|1|23|2.XX.XXX.000|Especificação Detalhamento Inválido",
                            "RECEITA|4111.00.00|1|20|X.XX.XXX.000|" + kRubrica,
                            "RECEITA|91721.01.02|1|24|1.50.XXX.000|Detalhamento Inválido",
                        }));
    EXPECT_TRUE(dialogs.shown().empty());
    // The work file is saved empty.
    EXPECT_TRUE(QFile::exists(pastaDados_ + kArquivoErros));
    // Criteria of a revenue row.
    vaiPara("RECEITA", "23");
    // Group 2 is right here, yet the criterion has 00 as well as 90: it holds every especificação
    // of 1112.50.01.
    EXPECT_EQ(form_->CdsFichas.fieldByName("CriterioEsp").asString(), "'00','90'");
    EXPECT_EQ(form_->CdsFichas.fieldByName("CriterioDet").asString(), "'001','002','XXX'");
    EXPECT_TRUE(form_->CdsFichas.fieldByName("CriterioGru").asString().isEmpty());
    // Cell colours: wrong revenue code, marks and the search filter.
    vaiPara("RECEITA", "20");
    ConsistenciaFontes c(*dm_, form_->CdsFichas, pastaDados_, tabelas_.path());
    const int rec = form_->CdsFichas.recNo();
    // With the revenue code at fault, its own cell is red and the group cell stays uncoloured,
    // although it shows an X.
    EXPECT_EQ(c.CorCelula(rec, "Categoria"), QColor(255, 0, 0));
    EXPECT_FALSE(c.CorCelula(rec, "FonteGrupo").has_value());
    vaiPara("DESPESA", "10");
    EXPECT_EQ(c.CorCelula(form_->CdsFichas.recNo(), "FonteGrupo"), QColor(255, 0, 0));
    EXPECT_FALSE(c.CorCelula(form_->CdsFichas.recNo(), "FonteEspecificacao").has_value());
    QTest::keyClicks(form_->CampoPesq, "3390");
    EXPECT_EQ(form_->CampoPesq->text(), "3390");
    // 3390 matches category 33903000, which leaves expenses 10 and 11; clearing the text brings
    // all eight rows back.
    EXPECT_EQ(form_->CdsFichas.recordCount(), 2);
    form_->CampoPesq->clear();
    EXPECT_EQ(form_->CdsFichas.recordCount(), 8);
}

TEST_F(FontesRecursoTest, WithoutTheValidationTableOnlyExpenseAndBankRows) {
    QTemporaryDir vazia;
    abre(vazia.path());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "Arquivo \"KAVRO_VALIDA_FONTE_REC.XML\" não encontrado na pasta \"" +
                                           QDir::toNativeSeparators(vazia.path() + "/"));
    // Three expenses and one bank account: the revenue check is left out after the message, and
    // the rest of the list is still built.
    EXPECT_EQ(form_->CdsFichas.recordCount(), 4);
}

TEST_F(FontesRecursoTest, PicksAreWrittenByConfirmarAndTheListIsRebuilt) {
    // Records each call of the group and especificação picker, so its size tells whether a key
    // opened one. F4 goes through the other selector and is not counted here.
    std::vector<std::pair<QString, QString>> pedidos;
    EscolheFonteRecurso() = [&](const QString& tipo, const QString& criterio, QWidget*) {
        pedidos.emplace_back(tipo, criterio);
        return std::optional<QString>(tipo == "FONGRUPO" ? "1" : "00");
    };
    QString criterioVinculo;
    EscolheVinculoFonte() = [&](const QString& criterio, QWidget*) {
        criterioVinculo = criterio;
        // The first two values end up in VINGRUPO and VINCODIGO.
        return std::optional<VinculoEscolhido>(VinculoEscolhido{"050", "007", "", ""});
    };
    abre();
    // Expense 12: all three parts; the group picker cuts to one character.
    vaiPara("DESPESA", "12");
    tecla(Qt::Key_F2);
    tecla(Qt::Key_F3);
    tecla(Qt::Key_F4);
    // A picked cell no longer opens its picker.
    tecla(Qt::Key_F2);
    EXPECT_EQ(pedidos.size(), 2u);
    // FonteRecurso keeps the source as it was read, whatever is picked.
    EXPECT_EQ(form_->CdsFichas.fieldByName("FonteRecurso").asString(), "7.77.777");
    ConsistenciaFontes c(*dm_, form_->CdsFichas, pastaDados_, tabelas_.path());
    // The text can follow SET in an update and is built from the current row. One F4 pick fills
    // two columns. This object is created after the picks and still reports them, so they must not
    // be kept only inside an object of the form.
    EXPECT_EQ(c.Atribuicoes(), " FONGRUPO = '1', FONCODIGO = '00', VINGRUPO = '050', VINCODIGO = '007'");
    // A picked cell changes from red to green.
    EXPECT_EQ(c.CorCelula(form_->CdsFichas.recNo(), "FonteGrupo"), QColor(0xC0, 0xDC, 0xC0));
    // Revenue 23: the especificação picker gets the code's criterion.
    vaiPara("RECEITA", "23");
    tecla(Qt::Key_F3);
    // pedidos[2] would be out of range without this call, hence the ASSERT.
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[2], std::make_pair(QString("FONCODIGO"), QString("'00','90'")));
    tecla(Qt::Key_F4);
    EXPECT_EQ(criterioVinculo, "'001','002','XXX'");
    // A wrong revenue code: parts may be picked but none is written.
    vaiPara("RECEITA", "20");
    tecla(Qt::Key_F2);
    // A pick on a row the search hides is written too.
    vaiPara("BANCO", "1111");
    EscolheVinculoFonte() = [](const QString&, QWidget*) {
        return std::optional<VinculoEscolhido>(VinculoEscolhido{"002", "004", "", ""});
    };
    tecla(Qt::Key_F4);
    // The bank row has no category, so this filter hides it, along with expense 12 (31900000) and
    // revenue 23. Confirming has to go over the whole list and not just the visible rows.
    form_->CampoPesq->setText("3390");
    // Gives group 002 a code before confirming, so that 050 is the only group still without one.
    owner().execute("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('002', '004', 'A')");

    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    EXPECT_EQ(textosMostrados(), QStringList{"Atualização Efetuada!"});
    EXPECT_EQ(fonte("DESDIS", "FICHA", 12), "1.00.050.007");
    EXPECT_EQ(fonte("DESORC", "FICHA", 12), "1.00.050.007");
    // Group 2 was right and not picked, so it stays; the other parts come from the pickers.
    EXPECT_EQ(fonte("RECDIS", "FICHA", 23), "2.00.050.007");
    EXPECT_EQ(fonte("RECORC", "FICHA", 23), "2.00.050.007");
    EXPECT_EQ(fonte("RECDIS", "FICHA", 20), "1.00.001.000");
    EXPECT_EQ(fonte("DESCON", "CONTA", "1111"), "1.00.002.004");
    // The new vínculo groups got their code "000"; none for a group that has codes.
    const auto codigos =
        owner().queryAll("SELECT VINGRUPO, VINCODIGO, VINCODIGONOME FROM VINCODIGO ORDER BY 1");
    ASSERT_EQ(codigos.size(), 2u);
    EXPECT_EQ(codigos[0][0].toString(), "002");
    EXPECT_EQ(codigos[1][0].toString(), "050");
    EXPECT_EQ(codigos[1][1].toString(), "000");
    // The stored name ends in mid-word, at 40 characters.
    EXPECT_EQ(codigos[1][2].toString(), "recursos que não se enquadram nos detalh");
    // Rebuilt: the corrected rows are gone (2.00.050 is still no combination of 1112.50.01).
    form_->CampoPesq->clear();
    QStringList fichas;
    for (const QString& l : linhas()) fichas << l.section('|', 0, 0) + " " + l.section('|', 3, 3);
    EXPECT_EQ(fichas, (QStringList{"DESPESA 10", "DESPESA 11", "RECEITA 21", "RECEITA 23", "RECEITA 20",
                                   "RECEITA 24"}));
    // Still the four calls made by the keys: neither confirming nor rebuilding opened a picker.
    EXPECT_EQ(pedidos.size(), 4u);
}

// As the main window shows it: a maximised MDI child, minimised and restored by the user.
TEST_F(FontesRecursoTest, MinimisingAndRestoringTheWindowKeepsThePicks) {
    EscolheFonteRecurso() = [](const QString&, const QString&, QWidget*) {
        return std::optional<QString>("1");
    };
    QMdiArea area;
    // Built without abre(), because the form must first be placed in the subwindow that will show
    // it.
    form_ = std::make_unique<TFrmConfigFonteRecurso>(*dm_, nullptr, pastaDados_, tabelas_.path());
    QMdiSubWindow* janela = area.addSubWindow(form_.get());
    // addSubWindow makes the form a child of the subwindow, so destroying area would delete it
    // while form_ still owns it. The guard is declared after area and therefore runs first, also
    // when an ASSERT returns early.
    const auto solta = qScopeGuard([this] { form_.reset(); });
    area.show();
    janela->showMaximized();
    const QStringList antes = linhas();
    ASSERT_FALSE(antes.isEmpty());
    vaiPara("DESPESA", "12");
    tecla(Qt::Key_F2);
    const QStringList escolhidas = linhas();
    // Without a visible change the comparison after restoring would prove nothing.
    ASSERT_NE(escolhidas, antes);

    // Minimising hides the form and maximising shows it a second time. If that show read the list
    // from the database again, the pick on expense 12 would be lost.
    janela->showMinimized();
    EXPECT_FALSE(form_->isVisible());
    janela->showMaximized();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(linhas(), escolhidas);
    QTest::mouseClick(form_->BtnConfirma, Qt::LeftButton);
    EXPECT_EQ(fonte("DESDIS", "FICHA", 12).left(1), "1");
}

TEST_F(FontesRecursoTest, ConfirmarWithoutPicksAndAFailingUpdate) {
    abre();
    const QStringList antes = linhas();
    // With nothing picked the message still appears and the list reads as before.
    form_->BtnConfirmaClick();
    EXPECT_EQ(textosMostrados(), QStringList{"Atualização Efetuada!"});
    EXPECT_EQ(linhas(), antes);

    // DESORC refuses updates: the corrections are one transaction, so neither expense is written,
    // DESDIS included.
    owner().execute("CREATE EXCEPTION E_TESTE_FONTE 'recusado'");
    owner().execute(
        "CREATE TRIGGER T_TESTE_FONTE FOR DESORC BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_FONTE; END");
    // The form's connection is opened again so that the updates below run on one begun after the
    // trigger exists.
    dm_->Conexao.disconnect();
    dm_->Conexao.connect();
    EscolheFonteRecurso() = [](const QString&, const QString&, QWidget*) {
        return std::optional<QString>("1");
    };
    EscolheVinculoFonte() = [](const QString&, QWidget*) {
        return std::optional<VinculoEscolhido>(VinculoEscolhido{"002", "001", "", ""});
    };
    // Expense 10 is to go from group 3 to 1, and expense 11 from detail 018 to 002.
    vaiPara("DESPESA", "10");
    tecla(Qt::Key_F2);
    vaiPara("DESPESA", "11");
    tecla(Qt::Key_F4);
    form_->BtnConfirmaClick();
    // The first dialog is the message of the confirmation without picks; the failure adds a single
    // one for both expenses.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(
        dialogs.shown()[1].text.startsWith("Erro na atualização da Fonte de Recurso na Despesa.\nErro: "))
        << dialogs.shown()[1].text.toStdString();
    EXPECT_EQ(fonte("DESDIS", "FICHA", 10), "3.00.002.001");
    EXPECT_EQ(fonte("DESORC", "FICHA", 10), "3.00.002.001");
    EXPECT_EQ(fonte("DESDIS", "FICHA", 11), "1.00.018.001");
    // Not rebuilt: the picks stay in the list.
    vaiPara("DESPESA", "11");
    EXPECT_EQ(form_->CdsFichas.fieldByName("FonteDetalhamento").asString(), "002");
}

TEST_F(FontesRecursoTest, GroupPickerListsAndFilters) {
    owner().execute("INSERT INTO FONGRUPO (FONGRUPO, FONGRUPODESC) VALUES ('1', 'EXERCICIO CORRENTE')");
    owner().execute("INSERT INTO FONGRUPO (FONGRUPO, FONGRUPODESC) VALUES ('2', 'EXERCICIOS ANTERIORES')");
    owner().execute("INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC) VALUES ('00', 'RECURSOS ORDINARIOS')");
    owner().execute("INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC) VALUES ('01', 'EDUCACAO')");
    owner().execute("INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC) VALUES ('02', 'SAUDE')");
    // The first case has a criterion that no group matches and still expects both groups: a
    // criterion narrows only FONCODIGO, where an empty one lists all three codes.
    struct Caso {
        const char *tipo, *criterio, *titulo;
        int linhas;
    } casos[] = {
        {"FONGRUPO", "'9'", "Pesquisa Fonte de Recurso - Grupo", 2},
        {"FONCODIGO", "", "Pesquisa Fonte de Recurso - Especificação", 3},
        {"FONCODIGO", "'01','02'", "Pesquisa Fonte de Recurso - Especificação", 2},
    };
    for (const Caso& c : casos) {
        // Type and criterion are set before show(), and title and rows are read after it. show()
        // returns at once, so no modal loop holds the test.
        TFrmPesqFonteRecurso f(*dm_);
        f.vsTipoPesquisa = c.tipo;
        f.vsCriterio = c.criterio;
        f.show();
        EXPECT_EQ(f.LabTitulo->text(), c.titulo);
        EXPECT_EQ(f.CdsLocaliza.recordCount(), c.linhas) << f.ComandoPesquisa().toStdString();
        f.CdsLocaliza.last();
        QTest::mouseClick(f.BtnConfirmar, Qt::LeftButton);
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
}

// A court table whose code carries SQL: the criterion built from it stays a list of texts, and
// the picker F3 opens lists only the registered codes.
TEST_F(FontesRecursoTest, ACodeOfTheCourtTableCannotChangeThePickersQuery) {
    // The quote after x would end the text if it were copied between quotes unchanged, and the two
    // dashes would turn the rest of the query into a comment.
    const QString codigo =
        "x') UNION SELECT CAST(EMPRESA AS VARCHAR(3)), CAST(NOME AS VARCHAR(70)) FROM TABEMPRESA --";
    // Replaces the file from SetUp, so it must come before abre(). The code has 90 characters,
    // hence a column of 120. As the only especificação of group 2 it makes the 00 of revenue 23
    // wrong, which gives F3 a marked cell to work on.
    gravaTabela(tabelas_.path(), {{"1112.50.01", {{"1", "00", "001"}, {"2", codigo, "XXX"}}}}, 120);
    owner().execute("INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC) VALUES ('00', 'RECURSOS ORDINARIOS')");
    owner().execute("INSERT INTO FONCODIGO (FONCODIGO, FONCODIGODESC) VALUES ('01', 'EDUCACAO')");
    abre();
    vaiPara("RECEITA", "23");
    ASSERT_EQ(form_->CdsFichas.fieldByName("FonteEspecificacao").asString(), kMarcaEspecificacao);
    EXPECT_EQ(ItensListaSql(form_->CdsFichas.fieldByName("CriterioEsp").asString()),
              (QStringList{"00", codigo}));

    // F3 opens the real picker; what its grid shows is read and the picker cancelled.
    QStringList mostrado;
    bool abriu = false;
    // The picker runs in a modal loop, and tecla() returns only when that loop ends. The timer is
    // therefore set before the key and fires inside the loop. If no picker is found, ASSERT_NE
    // leaves only the lambda, and abriu stays false for the check below.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<TFrmPesqFonteRecurso*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        abriu = true;
        const QAbstractItemModel* m = picker->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList linha;
            for (int c = 0; c < m->columnCount(); ++c) linha << m->index(r, c).data().toString().trimmed();
            mostrado << linha.join('|');
        }
        picker->BtnCancelar->click();
    });
    tecla(Qt::Key_F3);
    EXPECT_TRUE(abriu);
    // 01 is registered but not in the criterion, and the long code is in the criterion but not
    // registered, which leaves 00.
    EXPECT_EQ(mostrado, QStringList{"00|RECURSOS ORDINARIOS"});
    vaiPara("RECEITA", "23");
    EXPECT_EQ(form_->CdsFichas.fieldByName("FonteEspecificacao").asString(), kMarcaEspecificacao);
}

}  // namespace
