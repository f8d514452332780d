/*
 * Seeds a small database, runs the sub-annex forms for March 2025 under their registered names and
 * compares what they print with expected texts, totals and row colours. A test inserts its rows
 * with `sql`, picks a scope with `escopo` and calls `roda`, which builds the dispatcher's context,
 * runs the form and stores the last report in `paginas`. The readers `linha`, `coluna`, `itens`,
 * `texto` and `cores` look only at that stored report, so they have to follow the `roda` they are
 * about. The scope and the stored report live on between runs within one test.
 */
#include "reports/subanexos_demais.h"
#include "reports/anexos.h"

#include "platform/widgets/dialogs.h"
#include "relatorios_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Names the forms are registered under, 26 of them, which the empty-database test runs in three
// scopes each, so 78 runs. A name added here is expected to print one report without any rows,
// unless it also goes into `contaRegistros`.
const char* const kClasses[] = {
    "TFrmPrest_Anexo_IV",     "TFrmPrest_Anexo_V",     "TFrmPrest_Anexo_VI",     "TFrmPrest_Anexo_IX",
    "TFrmPrest_Anexo_XIX",    "TFrmPrest_Anexo_XX",    "TFrmPrest_Anexo_XXI",    "TFrmPrest_Anexo_XXII",
    "TFrmPrest_Anexo_XXIV",   "TFrmPrest_Anexo_XXV",   "TFrmPrest_Anexo_XXVI",   "TFrmPrest_Anexo_XXVII",
    "TFrmPrest_Anexo_XXVIII", "TFrmPrest_Anexo_XXIX",  "TFrmPrest_Anexo_VII",    "TFrmPrest_Anexo_VIII",
    "TFrmPrest_Anexo_XXXI",   "TFrmPrest_Anexo_XXXII", "TFrmPrest_Anexo_XXXIII", "TFrmPrest_Anexo_I",
    "TFrmPrest_Anexo_X",      "TFrmPrest_Anexo_XXX",   "TFrmPrest_Anexo_XXXIV",  "TFrmPrest_Anexo_XVI",
    "TFrmPrest_Anexo_XVII",   "TFrmPrest_Anexo_XVIII",
};

// The literals hold UTF-8 bytes, so texts with accents have to go through here. Read as Latin-1,
// the two bytes of "Ê" would become two characters and no comparison with a printed text would
// match.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Keeps the two halves of a run's input, `p` and `ctl`, next to its result, `impressos` and
// `paginas`. Tests change the input through `escopo` and get the result through the readers below.
class SubAnexosTest : public RelatorioFixture {
  protected:
    // The base goes first, because the inserts need `owner()` and `conecta` uses `dm_`.
    // `marco2025` sets the entity code to "0" but leaves `RgEntidade` alone, so a test that skips
    // `escopo` runs with that control's own default.
    void SetUp() override {
        RelatorioFixture::SetUp();
        insereEntidades();
        owner().execute("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (5, 'LEGISLATIVO')");
        // Group 5 holds entity 2 and nothing else. Scopes 1 and 2 therefore both select entity 2,
        // and rows of entity 1 must disappear from the report in either of them.
        owner().execute("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 2)");
        conecta();
        marco2025(p, ctl);
    }

    // Takes 0 for consolidated, 1 for entity 2 and 2 for group 5. Each call rewrites all six
    // values, so moving from scope 2 to 1 leaves no group behind. `ctl` reaches the form through
    // the context made in `roda`, while `p` is handed over directly. In group scope `CodEMP` stays
    // "0" and the members travel in `CodEMPRESAS` as "(2) ".
    void escopo(int rg) {
        ctl.RgEntidade = rg;
        ctl.EdtEmpresa = rg == 1 ? QStringLiteral("2") : QString();
        ctl.EdtGrupo = rg == 2 ? QStringLiteral("5") : QString();
        ctl.NomeGrupo = rg == 2 ? QStringLiteral("LEGISLATIVO") : QString();
        p.CodEMP = rg == 1 ? QStringLiteral("2") : QStringLiteral("0");
        p.CodEMPRESAS = rg == 2 ? QStringLiteral("(2) ") : QString();
    }

    // Runs the form through the dispatcher's registry, as a run of the dispatcher does.
    QStringList roda(const char* classe) {
        auto relatorio = RegistroRelatoriosAnexos::instancia().cria(QString::fromLatin1(classe));
        // A non-fatal check plus an early return, since the ASSERT macros need a function
        // returning void. On that return `impressos` and `paginas` still hold the results of the
        // run before.
        EXPECT_NE(relatorio, nullptr) << classe;
        if (!relatorio) return {};
        ContextoAnexos c;
        c.dm = dm_.get();
        c.Escopo = ctl.RgEntidade;
        c.Empresa = ctl.EdtEmpresa;
        c.Grupo = ctl.EdtGrupo;
        c.NomeGrupo = ctl.NomeGrupo;
        c.TextoMes = ctl.EdtMes;
        c.MostraDataImpressao = ctl.CheckData;
        // The capture is set up before `imprime` so that it is there when the form prints. It ends
        // with this function, which is why the report is stored in a member for the readers.
        CapturaRelatorios captura(*dm_);
        relatorio->imprime(p, c);
        impressos = static_cast<int>(captura.paginas().size());
        // A run that prints nothing leaves the earlier report in `paginas`. After such a run a
        // test has to look at `impressos` and the dialogs, because the readers would still answer
        // from the old pages.
        if (impressos) paginas = captura.paginas().back();

        return captura.textos();
    }

    // Texts of the detail fields on the row (page 1) where `campo` prints `valor`.
    QStringList linha(const QString& campo, const QString& valor) const {
        // Works in two passes: the first finds the height at which `campo` prints `valor`, the
        // second gathers the detail fields at that height. If several rows match, the last one
        // counts. The texts come in the order of the page's items, with no sorting by position.
        QStringList r;
        const auto itens = paginas.textItems(0);
        // Stays at -1 when no row matches, which makes the second pass collect nothing, so the
        // caller gets an empty list.
        double y = -1;
        for (const report::PageItem* it : itens)
            if (it->name == QStringLiteral("ppCampo") + campo && it->text == valor) y = it->rect.top();
        // Heights are floating-point values, hence the 0.01 tolerance. The name prefix keeps
        // totals, captions and frames out of the row.
        for (const report::PageItem* it : itens)
            if (y >= 0 && qAbs(it->rect.top() - y) < 0.01 && it->name.startsWith(QLatin1String("ppCampo")))
                r << it->text;
        return r;
    }
    // The values of one detail field, page after page.
    QStringList coluna(const QString& campo) const { return itens(QStringLiteral("ppCampo") + campo); }
    // The texts of the items named `nome` on every page.
    QStringList itens(const QString& nome) const {
        // An item with an empty text still adds an entry, while a field that was not printed on a
        // row adds none. The expected lists depend on this: `TERMO` in XVIII starts with "", but
        // `CODEMP` in XVI has two entries for three rows.
        QStringList r;
        // This `p` is a page index and hides the member `p` inside the loop.
        for (int p = 0; p < paginas.pageCount(); ++p)
            for (const report::PageItem* it : paginas.textItems(p))
                if (it->name == nome) r << it->text;
        return r;
    }
    QString texto(const char* nome) const {
        const report::PageItem* it = paginas.findText(0, QString::fromLatin1(nome));
        return it ? it->text : QStringLiteral("<none>");
    }
    // Fill colours of the row frames on the first page, in item order, one per detail row in the
    // reports checked here. It needs a report with at least one page.
    std::vector<QRgb> cores() const {
        std::vector<QRgb> r;
        for (const report::PageItem& it : paginas.pages().at(0).items)
            if (it.name == QLatin1String("ppQuadro")) r.push_back(it.fill);
        return r;
    }

    // Writes through `owner()` and not through `dm_->Conexao`, which `SetUp` has already
    // connected. The tests count on a later `roda` seeing these rows.
    void sql(const char* comando) { owner().execute(QString::fromUtf8(comando)); }

    // Persists from one `roda` to the next, so a scope chosen with `escopo` holds until the next
    // call of it.
    ParametrosAnexos p;
    ControlesAnexos ctl;
    int impressos = 0;
    // Last report of the latest run that printed something.
    report::PageModel paginas;
};

// Every member's query runs on the schema in each scope (the entity condition lands in every
// branch); members that count their rows show their notice instead of an empty report.
TEST_F(SubAnexosTest, TodosRodamEmCadaEscopoNumBancoVazio) {
    // The 13 forms expected to print nothing when they find no rows. The other 13 in `kClasses`
    // must print one report even on empty tables.
    const QStringList contaRegistros = {
        "TFrmPrest_Anexo_XXIV", "TFrmPrest_Anexo_XXV",  "TFrmPrest_Anexo_XXIX",  "TFrmPrest_Anexo_VII",
        "TFrmPrest_Anexo_VIII", "TFrmPrest_Anexo_XXXI", "TFrmPrest_Anexo_XXXII", "TFrmPrest_Anexo_XXXIII",
        "TFrmPrest_Anexo_I",    "TFrmPrest_Anexo_X",    "TFrmPrest_Anexo_XXX",   "TFrmPrest_Anexo_XXXIV",
        "TFrmPrest_Anexo_XVII"};
    for (const char* classe : kClasses) {
        for (int rg : {0, 1, 2}) {
            // Adds the form and scope to a failure message. Without it a failed check inside the
            // nested loops would not tell which of the 78 runs it came from.
            SCOPED_TRACE(testing::Message() << classe << " escopo " << rg);
            // The dialog count adds up over runs, so without clearing it the second form that
            // shows a notice would be seen with two.
            dialogs.clear();
            escopo(rg);
            const QStringList t = roda(classe);
            if (contaRegistros.contains(QString::fromLatin1(classe))) {
                EXPECT_EQ(impressos, 0);
                // Fatal because the next lines read `last()`, which needs a dialog to exist. It
                // ends the whole test, so the remaining forms and scopes are not run after such a
                // failure.
                ASSERT_EQ(dialogs.count(), 1u);
                EXPECT_EQ(dialogs.last().caption, "Sem Registros");
                const QString c = QString::fromLatin1(classe);
                // X and XVII have notices of their own, and the other counting forms share the one
                // for typed tables.
                EXPECT_EQ(dialogs.last().text, c == QLatin1String("TFrmPrest_Anexo_X") ? AvisoDiarias()
                                               : c == QLatin1String("TFrmPrest_Anexo_XVII")
                                                   ? AvisoCurto()
                                                   : AvisoTabelaDigitada());
            } else {
                ASSERT_EQ(impressos, 1);
                EXPECT_EQ(dialogs.count(), 0u);
                EXPECT_TRUE(texto("ppTitulo1").contains(QStringLiteral(" - SUBANEXO ")));
                EXPECT_EQ(texto("TipoRelatorio"), rg == 2 ? QStringLiteral("LEGISLATIVO") : QString());
                // `contains` on a string list compares whole texts, so this line must be printed
                // exactly so. The context carries "03 - MARÇO", yet the line shows the month's
                // name without its number.
                EXPECT_TRUE(t.contains(u("MÊS/ANO: MARÇO DE 2025")));
            }
        }
    }
}

// Uses forms that print even without rows, so no data is inserted. Each run must give exactly one
// report before its titles are read, or the titles could belong to the form before.
TEST_F(SubAnexosTest, TitulosDosMembros) {
    struct Caso {
        const char* classe;
        const char* titulo;
        const char* titulo2;
    };
    // `titulo2` is the second title line, which the reports print in `ppTitulo3`.
    const Caso casos[] = {
        {"TFrmPrest_Anexo_IV",
         "TCE MS - SUBANEXO IV - DEMONSTRATIVO DAS OCORRÊNCIAS MENSAIS RELATIVAS AOS REPASSES CONCEDIDOS",
         ""},
        {"TFrmPrest_Anexo_VI",
         "TCE-MS - SUBANEXO VI - DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS RECEITAS E "
         "DESPESAS EXTRAORÇAMENTÁRIAS",
         ""},
        {"TFrmPrest_Anexo_XXII",
         "TCE MS - SUBANEXO XXII - DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A "
         "TRANSFERÊNCIAS "
         "DE CONVÊNIOS",
         "RECEBIDAS E CONCEDIDAS"},
        {"TFrmPrest_Anexo_XXVIII", "TCE MS - SUBANEXO XXVIII - DEMONSTRATIVO ANALÍTICO DAS CONTAS BANCÁRIAS",
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.classe);
        roda(c.classe);
        ASSERT_EQ(impressos, 1);
        EXPECT_EQ(texto("ppTitulo1"), u(c.titulo));
        // An empty `titulo2` skips the check; it does not assert that the second line is absent.
        if (*c.titulo2) {
            EXPECT_EQ(texto("ppTitulo3"), u(c.titulo2));
        }
    }
}

// IV: payments of the month and fiscal year on extra-budget lines of account 3237, by payment date.
TEST_F(SubAnexosTest, RepassesConcedidos) {
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FUNDO MUNICIPAL')");
    sql("INSERT INTO CONPLA (BALCO, TITCO) VALUES ('323701', 'REPASSE FINANCEIRO')");
    sql("INSERT INTO CONPLA (BALCO, TITCO) VALUES ('331001', 'OUTRA CONTA')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (1, 1, 'S', '323701')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (2, 2, 'S', '323701')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (3, 1, 'N', '323701')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (4, 1, 'S', '331001')");
    // Gives each of the four budget lines one commitment with the same number, so payment key f
    // leads back to line f. The text "LEI f" shows in the printed row which commitment it came
    // from.
    for (int f = 1; f <= 4; ++f)
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, PRODU) VALUES (?, ?, ?, "
            "'2025-03-01', "
            "1000, 1, ?)",
            {f, f, f, QStringLiteral("LEI %1").arg(f)});
    // Entity 1: two payments in March (listed by date), one in April, one in March 2024.
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 1, '2025-03-20', 300)");
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 2, '2025-03-05', 200.5)");
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 3, '2025-04-05', 999)");
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 4, '2024-03-05', 999)");
    // The payment of entity 2 falls between the two of entity 1, so the consolidated list is in
    // date order only if the entities are merged before sorting.
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (2, 1, '2025-03-10', 50)");
    // Not extra-budget, not account 3237.
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (3, 1, '2025-03-10', 999)");
    // The payments that must stay out carry 999, so a leaked one shows in the total as well as in
    // the date list.
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (4, 1, '2025-03-10', 999)");

    roda("TFrmPrest_Anexo_IV");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(coluna("DTPAG"), (QStringList{"05/03/2025", "10/03/2025", "20/03/2025"}));
    EXPECT_EQ(linha("DTPAG", "05/03/2025"),
              (QStringList{"05/03/2025", "FUNDO MUNICIPAL", "200,50", "REPASSE FINANCEIRO", "LEI 1"}));
    // 200,50 + 50,00 + 300,00 = 550,50, over both entities.
    EXPECT_EQ(texto("ppTotalVAPAG"), "550,50");
    // The rows alternate starting with white here, while IX, XX, XXVI, XVI and VI start with
    // green.
    EXPECT_EQ(cores(),
              (std::vector<QRgb>{CorLinhaBranca().rgba(), CorLinhaVerde().rgba(), CorLinhaBranca().rgba()}));

    // Entity 2 has a single payment, so the list shrinks to one date and the total to 50,00.
    escopo(1);
    roda("TFrmPrest_Anexo_IV");
    EXPECT_EQ(coluna("DTPAG"), QStringList{"10/03/2025"});
    EXPECT_EQ(texto("ppTotalVAPAG"), "50,00");
}

// IX: advances paid in the month of any year, with the month's last day as the deadline.
TEST_F(SubAnexosTest, AdiantamentosPeloMesDoPagamento) {
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (7, 'SERVIDOR X')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF, CATEC) VALUES "
        "(1, 1, 42, 'AD', '2025-02-01', 800, 7, '3.3.90.30')");
    // Same supplier and budget line as the advance, but with type 'OR' instead of 'AD'. Its March
    // payment of 999 must not appear.
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES "
        "(2, 1, 43, 'OR', '2025-02-01', 800, 7)");
    sql("INSERT INTO DESPESAD (PKEMP, ITEM, TIPO) VALUES (1, 1, 'M')");
    sql("INSERT INTO DESPESAD (PKEMP, ITEM, TIPO) VALUES (2, 1, 'M')");
    // Paid in March 2024 and still listed, because this form compares the month and not the year.
    // The April 2025 payment next to it is left out for its month.
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 1, '2024-03-15', 100)");
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 2, '2025-04-15', 999)");
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (2, 1, '2025-03-15', 999)");
    roda("TFrmPrest_Anexo_IX");
    ASSERT_EQ(impressos, 1);
    // Commitment 42 is padded to six digits. The deadline has dots because it shows the same text
    // as `DataFim`, whereas the other dates have slashes.
    EXPECT_EQ(linha("NEMPG", "000042"), (QStringList{"000042", "01/02/2025", "SERVIDOR X", "3.3.90.30",
                                                     "100,00", "15/03/2024", "31.03.2025"}));
    EXPECT_EQ(coluna("NEMPG").size(), 1);
    EXPECT_EQ(texto("ppTotalVAPAG"), "100,00");
    EXPECT_EQ(cores(), std::vector<QRgb>{CorLinhaVerde().rgba()});
}

// XIX: validity from the contract's start to the amendment's end (else the contract's), the
// first commitment of the contract.
TEST_F(SubAnexosTest, AlteracoesContratuais) {
    // Contract 10 has an amendment with an end date of its own and contract 20 one without, which
    // covers both ways of closing the validity period.
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENI, VIGENF) VALUES (10, 1, '2025-01-02', '2025-12-31')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENI, VIGENF) VALUES (20, 2, '2024-05-01', '2025-04-30')");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DTLAN, DATAENCERRAMENTO, VALOR, DESCRICAO) VALUES "
        "(10, '1', '2025-03-03', '2026-06-30', 1500, 'PRORROGACAO')");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DTLAN, VALOR, DESCRICAO) VALUES "
        "(20, '2', '2025-03-09', 250.25, 'ACRESCIMO')");
    // Launched in February, so it stays out of March although its contract is listed for another
    // amendment.
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DTLAN, VALOR) VALUES (20, '3', '2025-02-09', 9)");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
    // Commitments 77 and 78 both belong to contract 10, and the row must show 77. It comes first
    // by key, number and date alike, so the test does not say which of them decides.
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CONTRATO) VALUES (5, 1, 77, '2025-01-05', 1, "
        "10)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CONTRATO) VALUES (6, 1, 78, '2025-01-06', 1, "
        "10)");

    roda("TFrmPrest_Anexo_XIX");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(linha("CODIGO", "10"), (QStringList{u("Aditamento n.º 1"), "10", "PRORROGACAO",
                                                  "02/01/2025 a 30/06/2026", "1.500,00", "000077"}));
    // No amendment end, so the period closes with the contract's own 30/04/2025. Contract 20 has
    // no commitment, and the last field is printed empty, not left out.
    EXPECT_EQ(linha("CODIGO", "20"), (QStringList{u("Aditamento n.º 2"), "20", "ACRESCIMO",
                                                  "01/05/2024 a 30/04/2025", "250,25", ""}));
    // 1.500,00 + 250,25 = 1.750,25; the February amendment of 9 is not in it.
    EXPECT_EQ(texto("ppTotalVALOR"), "1.750,25");
    EXPECT_TRUE(paginas.texts(0).contains("(Se for o Caso)"));

    escopo(2);
    roda("TFrmPrest_Anexo_XIX");
    EXPECT_EQ(coluna("CODIGO"), QStringList{"20"});
}

// XXII: one row per agreement, date and kind; granted and received never both on one row.
TEST_F(SubAnexosTest, TransferenciasDeConvenios) {
    // On 4 March the agreement has commitments of 100 and 50 and a receipt of 70. The commitments
    // merge into one row of 150,00 and the receipt gets its own row, with 0,00 in the opposite
    // column.
    sql("INSERT INTO CADCONV (CONVENIO, EMPRESA, NUMCONV, NOME) VALUES (1, 1, '001/2025', 'CONVENIO SAUDE')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, CONVENIO) VALUES (1, 1, '2025-03-04', 100, 1)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, CONVENIO) VALUES (2, 1, '2025-03-04', 50, 1)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, CONVENIO) VALUES (3, 1, '2025-04-04', 999, 1)");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONVENIO) VALUES (1, 1, '2025-03-04', 70, 1)");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, CONVENIO) VALUES (2, 1, '2025-03-08', 30, 1)");
    // A receipt without an agreement, which must not be listed; its 999 would also spoil the
    // received total.
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (3, 1, '2025-03-08', 999)");
    roda("TFrmPrest_Anexo_XXII");
    ASSERT_EQ(impressos, 1);
    // Joins the three columns by index, which works because each row prints all three. Sorting the
    // joined texts frees the test from the order of the two rows of 4 March: "0,00" sorts before
    // "150,00".
    QStringList linhas;
    for (int i = 0; i < coluna("DATA").size(); ++i)
        linhas << coluna("DATA")[i] + " " + coluna("CONCEDIDO")[i] + " " + coluna("RECEBIDO")[i];
    linhas.sort();
    EXPECT_EQ(linhas,
              (QStringList{"04/03/2025 0,00 70,00", "04/03/2025 150,00 0,00", "08/03/2025 0,00 30,00"}));
    EXPECT_EQ(texto("ppTotalCONCEDIDO"), "150,00");
    // 70,00 of 4 March plus 30,00 of 8 March.
    EXPECT_EQ(texto("ppTotalRECEBIDO"), "100,00");

    escopo(1);
    roda("TFrmPrest_Anexo_XXII");
    // The only agreement belongs to entity 1. The form still prints a report, only without rows,
    // so the stored pages are replaced and the column is empty.
    EXPECT_TRUE(coluna("DATA").isEmpty());
}

// XXVIII: reconciled accounts only; investment accounts (3114) in their own column.
TEST_F(SubAnexosTest, ContasBancarias) {
    sql("INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, CONTAC, RECUR, BALCO) VALUES "
        "('1', 1, '001', '1234', '5555-1', 'MOVIMENTO', '311201')");
    // Has neither agency nor bank account number. The row then shows "00000" for the agency and
    // the account's own code, "2", for the number.
    sql("INSERT INTO DESCON (CONTA, EMPRESA, BANCO, CONTAC, RECUR, BALCO) VALUES "
        "('2', 1, '104', NULL, 'APLICACAO', '311401')");
    // Account 3 has no cash movement at all, and the expected bank list leaves it out.
    sql("INSERT INTO DESCON (CONTA, EMPRESA, BANCO, RECUR, BALCO) VALUES ('3', 2, '237', 'CAIXA', '311101')");
    sql("INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (1, '1', '2025-01-10', 1000, 0)");
    // Dated on the last day of the month and still counted: 1000 - 250 = 750. The debit of 1 April
    // is not.
    sql("INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (2, '1', '2025-03-31', 0, 250)");
    sql("INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (3, '1', '2025-04-01', 0, 999)");
    sql("INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (4, '2', '2025-02-01', 5000, 0)");
    roda("TFrmPrest_Anexo_XXVIII");
    ASSERT_EQ(impressos, 1);
    const QStringList banco = coluna("BANCO");
    ASSERT_EQ(banco, (QStringList{"001", "104"}));
    EXPECT_EQ(linha("BANCO", "001"),
              (QStringList{"001", "1234", "5555-1", "MOVIMENTO", "750,00", "0,00", "750,00"}));
    EXPECT_EQ(linha("BANCO", "104"),
              (QStringList{"104", "00000", "2", "APLICACAO", "0,00", "5.000,00", "5.000,00"}));
    EXPECT_EQ(texto("ppTotalDISPONIVEL"), "750,00");
    EXPECT_EQ(texto("ppTotalAPLICACAO"), "5.000,00");
    // The reconciled total is the sum of the other two: 750,00 + 5.000,00 = 5.750,00.
    EXPECT_EQ(texto("ppTotalCONCILIADO"), "5.750,00");
    EXPECT_EQ(texto("ppRotuloTotal"), "Saldo Total:");
    // The header: the balance columns under "Saldo Final R$", the available one in the account.
    EXPECT_EQ(texto("ppGrupo4"), QStringLiteral("Saldo Final R$"));
    // The caption contains a real line break, so the comparison covers where it wraps too.
    EXPECT_EQ(texto("ppTituloColuna4"), QStringLiteral("Disponível\nEm Conta Corrente"));
}

// XXIV: the typed rows of the month and year; an empty month shows the notice.
TEST_F(SubAnexosTest, BeneficiosFiscaisDigitados) {
    sql("INSERT INTO NIVRA_ANX_XXIV (CODIGO, ENTIDADE, DATA, LEI, TIPOBENEFICIO, SEGMENTO, FINALIDADE, "
        "VIGENCIA, "
        "VALOR) VALUES (1, 1, '2025-03-07', '123/2025', 'ISENCAO', 'COMERCIO', 'EMPREGO', '2026-12-31', "
        "1234.5)");
    // Of another year, so it is not listed. It is also the only row of entity 2, which is what
    // leaves scope 1 without any.
    sql("INSERT INTO NIVRA_ANX_XXIV (CODIGO, ENTIDADE, DATA, LEI, TIPOBENEFICIO, SEGMENTO, FINALIDADE, "
        "VIGENCIA, "
        "VALOR) VALUES (2, 2, '2024-03-07', '9/2024', 'ISENCAO', 'X', 'Y', '2026-12-31', 1)");
    roda("TFrmPrest_Anexo_XXIV");
    ASSERT_EQ(impressos, 1);
    // Law and date are printed as one text, and that joined text is what finds the row.
    EXPECT_EQ(
        linha("LEI_DATA", "123/2025 - 07/03/2025"),
        (QStringList{"123/2025 - 07/03/2025", "COMERCIO", "31/12/2026", "1.234,50", "ISENCAO", "EMPREGO"}));
    EXPECT_EQ(coluna("LEI_DATA").size(), 1);

    escopo(1);
    roda("TFrmPrest_Anexo_XXIV");
    // `paginas` still holds the consolidated report at this point, so only the count and the
    // notice are checked.
    EXPECT_EQ(impressos, 0);
    EXPECT_EQ(dialogs.last().text, AvisoTabelaDigitada());
}

// XXVI and XXVII: acquisitions with their form and fallbacks; write-offs with their reason.
TEST_F(SubAnexosTest, BensAdquiridosEBaixados) {
    sql("INSERT INTO PT_CADPATD (CODIGO_DES, EMPRESA_DES, CODLO_DES) VALUES (1, 1, '0201')");
    // The sector has no location of its own, so both assets must show '0201' from the department
    // above it.
    sql("INSERT INTO PT_CADPATS (CODIGO_SET, CODIGO_DES_SET, CODLO) VALUES (1, 1, NULL)");
    // Asset 1 leaves its commitment empty, so 55 is taken from the linked table. Its bid number is
    // used because the movement has none, and origin 'd' is printed as "DOAÇÃO".
    sql("INSERT INTO PT_CADPAT (CODIGO_PAT, CODIGO_GRU_PAT, CHAPA_PAT, DISCR_PAT, CODIGO_SET_ATU_PAT, "
        "NEMPG_PAT, "
        "NUMLIC_PAT, ORIG_PAT) VALUES (1, 4, '0099', 'MESA', 1, NULL, 'PL 3/2025', 'd')");
    // Asset 2 has its own commitment 12, which wins over the linked 56. The bid text comes from
    // the movement, and an empty origin is printed as "COMPRA".
    sql("INSERT INTO PT_CADPAT (CODIGO_PAT, CODIGO_GRU_PAT, CHAPA_PAT, DISCR_PAT, CODIGO_SET_ATU_PAT, "
        "NEMPG_PAT, "
        "ORIG_PAT) VALUES (2, 4, '0100', 'CADEIRA', 1, 12, NULL)");
    sql("INSERT INTO PT_CADPAT_EMPEN (CODIGO_PAT_PTE, NEMPG_PTE) VALUES (1, 55)");
    sql("INSERT INTO PT_CADPAT_EMPEN (CODIGO_PAT_PTE, NEMPG_PTE) VALUES (2, 56)");
    sql("INSERT INTO PT_CADBAI (CODIGO_BAI, DESCRICAO_BAI) VALUES (1, 'INSERVIVEL')");
    sql("INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, TIPO_MOV, DATA_MOV, VALOR_MOV, NUMLIC_MOV) "
        "VALUES "
        "(1, 1, 'A', '2025-03-02', 300, NULL)");
    sql("INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, TIPO_MOV, DATA_MOV, VALOR_MOV, NUMLIC_MOV) "
        "VALUES "
        "(2, 2, 'A', '2025-03-03', 100, 'MOV 1')");
    sql("INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, TIPO_MOV, DATA_MOV, VALOR_MOV, CODIGO_BAI_MOV) "
        "VALUES "
        "(3, 2, 'B', '2025-03-20', 80, 1)");
    roda("TFrmPrest_Anexo_XXVI");
    ASSERT_EQ(impressos, 1);
    // The register is the asset's group and plate joined by a slash: group 4 and plate 0099 give
    // "4/0099".
    EXPECT_EQ(linha("REGISTRO", "4/0099"),
              (QStringList{u("DOAÇÃO"), "4/0099", "MESA", "0201", "300,00", "000055", "PL 3/2025"}));
    EXPECT_EQ(linha("REGISTRO", "4/0100"),
              (QStringList{"COMPRA", "4/0100", "CADEIRA", "0201", "100,00", "000012", "MOV 1"}));
    // 300 + 100; the write-off of 80 is a movement of type 'B' and belongs to XXVII.
    EXPECT_EQ(texto("ppTotalVALOR"), "400,00");
    EXPECT_EQ(texto("ppRotuloTotal"), "Valor Total:");
    EXPECT_EQ(cores(), (std::vector<QRgb>{CorLinhaVerde().rgba(), CorLinhaBranca().rgba()}));

    roda("TFrmPrest_Anexo_XXVII");
    ASSERT_EQ(impressos, 1);
    // The only 'B' movement is that of asset 2. The reason comes from `PT_CADBAI`, and the fourth
    // and last fields are printed empty.
    EXPECT_EQ(linha("REGISTRO", "4/0100"), (QStringList{"INSERVIVEL", "4/0100", "CADEIRA", "", "80,00", ""}));
    EXPECT_EQ(texto("ppTotalVALOR"), "80,00");
}

// XX: agreements of the month with grantor and grantee, first row green.
TEST_F(SubAnexosTest, ConveniosDoMes) {
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'ESTADO')");
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (2, 'MUNICIPIO')");
    // The payment terms are stored as "1 - 30 DIAS APOS" and printed without the leading "1 - ".
    // `CODIF` is printed before `CODIF_CONC`, hence "MUNICIPIO" ahead of "ESTADO".
    sql("INSERT INTO CADCONV (CONVENIO, EMPRESA, NUMCONV, NOME, ESPECIF, CODIF, CODIF_CONC, DATA, TIPOPRES, "
        "VALOR) "
        "VALUES (1, 1, '7/2025', 'SAUDE', 'POSTO', 2, 1, '2025-03-15', '1 - 30 DIAS APOS', 9000)");
    sql("INSERT INTO CADCONV (CONVENIO, EMPRESA, NUMCONV, DATA, VALOR) VALUES (2, 1, '8/2025', '2025-02-15', "
        "1)");
    roda("TFrmPrest_Anexo_XX");
    ASSERT_EQ(impressos, 1);
    // The agreement's single date fills two columns, the second and the eighth.
    EXPECT_EQ(linha("NUMCONV", "7/2025"), (QStringList{"7/2025", "15/03/2025", "MUNICIPIO", "ESTADO", "POSTO",
                                                       "SAUDE", "9.000,00", "15/03/2025", "30 DIAS APOS"}));
    EXPECT_EQ(coluna("NUMCONV").size(), 1);
    EXPECT_EQ(cores(), std::vector<QRgb>{CorLinhaVerde().rgba()});
}

// VII: the month's sums as the insured-groups grid; one filled cell prints the whole grid.
TEST_F(SubAnexosTest, ContribuicoesPrevidenciariasEmGrade) {
    // Rows 1 and 2 differ only in entity, so the consolidated cell is 100 + 20,5 = 120,50. Rows 3
    // and 4 miss by year and by month.
    sql("INSERT INTO NIVRA_ANX_VII (CODIGO, ENTIDADE, MES, ANO, SA_VALOR2) VALUES (1, 1, '03', '2025', 100)");
    sql("INSERT INTO NIVRA_ANX_VII (CODIGO, ENTIDADE, MES, ANO, SA_VALOR2) VALUES (2, 2, '03', '2025', "
        "20.5)");
    sql("INSERT INTO NIVRA_ANX_VII (CODIGO, ENTIDADE, MES, ANO, ED_VALOR1) VALUES (3, 1, '03', '2024', 999)");
    sql("INSERT INTO NIVRA_ANX_VII (CODIGO, ENTIDADE, MES, ANO, ED_VALOR1) VALUES (4, 1, '04', '2025', 999)");
    const QStringList t = roda("TFrmPrest_Anexo_VII");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(texto("ppTitulo1"), u("TCE-MS - SUBANEXO VII - DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS "
                                    "RELATIVAS ÀS CONTRIBUIÇÕES PREVIDENCIARIAS"));
    EXPECT_EQ(texto("ppTitulo3"), u("AO REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL (RPPS)"));
    EXPECT_EQ(coluna("ROTULO"), (QStringList{u("Educação"), u("Saúde"), "Fundeb 60%", "Demais Segurados"}));
    // A label followed by eight cells. A cell without any typed value stays blank and is not
    // printed as 0,00.
    EXPECT_EQ(linha("ROTULO", u("Saúde")), (QStringList{u("Saúde"), "", "120,50", "", "", "", "", "", ""}));
    EXPECT_EQ(linha("ROTULO", u("Educação")), (QStringList{u("Educação"), "", "", "", "", "", "", "", ""}));
    for (const char* c : {"SEGURADOS", "PATRONAL", "SERVIDORES"}) EXPECT_TRUE(t.contains(u(c))) << c;
    // Long captions wrap whole onto a second line.
    EXPECT_EQ(itens("ppTituloColuna1").join(" ").replace(u'\n', u' '), u("Saldo Anterior não Transferido"));

    escopo(1);
    roda("TFrmPrest_Anexo_VII");
    // Index 2 is the second cell after the label; in this scope it holds entity 2's value alone.
    EXPECT_EQ(linha("ROTULO", u("Saúde"))[2], "20,50");

    // A month without typed values: the notice, nothing printed.
    dialogs.clear();
    // Removes entity 2's only row for the month. Entity 1 still has values in March, so the notice
    // also proves that the row count respects the scope.
    sql("DELETE FROM NIVRA_ANX_VII WHERE CODIGO = 2");
    roda("TFrmPrest_Anexo_VII");
    EXPECT_EQ(impressos, 0);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Sem Registros");
}

// XXXI to XXXIII: one value per line in the order of the table's columns.
TEST_F(SubAnexosTest, OrigensEUsosDosRecursosPrevidenciarios) {
    sql("INSERT INTO KAVRO_ANX_XXXI (CODIGO, ENTIDADE, MES, ANO, VALOR_APLC_FIN, VALOR_COMP_FIN, "
        "VALOR_TOTAL) "
        "VALUES (1, 1, '03', '2025', 10, 20, 30)");
    sql("INSERT INTO NIVRA_ANX_XXXII (CODIGO, ENTIDADE, MES, ANO, VL_DAPL) VALUES (1, 1, '03', '2025', 7)");
    roda("TFrmPrest_Anexo_XXXI");
    ASSERT_EQ(impressos, 1);
    // The table has one row with three filled columns, yet all twelve lines are printed, with
    // blank values for the rest.
    EXPECT_EQ(coluna("ROTULO").size(), 12);
    EXPECT_EQ(linha("ROTULO", u("RESULTADO DE APLICAÇÕES FINANCEIRAS (receitas brutas do Mês)")).value(1),
              "10,00");
    EXPECT_EQ(linha("ROTULO", u("RECEBIMENTOS DE COMPENSAÇÃO FINANCEIRA")).value(1), "20,00");
    EXPECT_EQ(linha("ROTULO", "TOTAL").value(1), "30,00");
    EXPECT_EQ(linha("ROTULO", "OUTRAS RECEITAS").value(1), "");

    roda("TFrmPrest_Anexo_XXXII");
    ASSERT_EQ(impressos, 1);
    // `VL_DAPL` is the last of the four lines, so the position of "7,00" checks the order of the
    // lines as well.
    EXPECT_EQ(coluna("VALOR1"), (QStringList{"", "", "", "7,00"}));
    EXPECT_TRUE(paginas.texts(0).contains(u("DESTINAÇÃO")));
}

// I: one responsible person per page, by name, with the composed lines empty when their first
// part is blank.
TEST_F(SubAnexosTest, ResponsaveisUmPorPagina) {
    sql("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, RG, ORGAO_EXP, CPF, ENDERECO, NUMERO, "
        "BAIRRO, "
        "MUNICIPIO, ESTADO, DATA_INICIO, DATA_FIM, ATIVO) VALUES (1, 1, 'BRUNO', 'PREFEITO', '123', 'SSP', "
        "'111.222.333-44', 'RUA A', '10', 'CENTRO', 'CAMPO GRANDE', 'MS', '2025-01-01', '2028-12-31', 'N')");
    // The identity number is made of blanks, the address is empty and the dates are null, three
    // ways for the first part of a composed line to be missing.
    sql("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, RG, ENDERECO) VALUES (2, 2, 'ANA', '   ', '')");
    roda("TFrmPrest_Anexo_I");
    ASSERT_EQ(impressos, 1);
    // One report with two pages: a person per page does not mean a report per person.
    ASSERT_EQ(paginas.pageCount(), 2);
    // Ordered by name: ANA first, with blank RG, address and mandate.
    EXPECT_EQ(paginas.findText(0, "ppCampoNOME")->text, "ANA");
    // Uses `findText` with a page number because `texto` reads only the first page.
    EXPECT_EQ(paginas.findText(0, "ppLab2")->text, "");
    EXPECT_EQ(paginas.findText(0, "ppLab4")->text, "");
    EXPECT_EQ(paginas.findText(0, "ppLab7")->text, "");
    EXPECT_EQ(paginas.findText(1, "ppCampoNOME")->text, "BRUNO");
    // Number and issuing body are joined by a hyphen; the address and mandate lines below are put
    // together in the same way from their columns.
    EXPECT_EQ(paginas.findText(1, "ppLab2")->text, "123-SSP");
    EXPECT_EQ(paginas.findText(1, "ppLab4")->text, "RUA A, 10 - Bairro: CENTRO - Cidade/UF: CAMPO GRANDE/MS");
    EXPECT_EQ(paginas.findText(1, "ppLab7")->text, u("De 01/01/2025 até 31/12/2028"));
    EXPECT_TRUE(paginas.texts(1).contains(u("PERÍODO CARGO / MANDATO:")));

    escopo(1);
    roda("TFrmPrest_Anexo_I");
    ASSERT_EQ(impressos, 1);
    // Only the person of entity 2 remains, so the report drops from two pages to one.
    EXPECT_EQ(paginas.pageCount(), 1);
}

// X: one group per entity on its own page with its own total.
TEST_F(SubAnexosTest, DiariasPorEntidade) {
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (2, 2)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC) VALUES (1, 1, 5, '2025-03-02', 1, "
        "'3.3.90.14.00')");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC) VALUES (2, 2, 6, '2025-03-03', 1, "
        "'3.3.90.14.00')");
    // Commitment 3 has another category, so the daily allowance attached to it, 'OUTRO', must not
    // be printed.
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CATEC) VALUES (3, 1, 7, '2025-03-03', 1, "
        "'3.3.90.30.00')");
    sql("INSERT INTO ZEMRO_DIARIA (CODIGO, PKEMP, NOME, CIDADE, UF, DT_SAIDA, DT_CHEGADA, MOTIVO, QTD, "
        "VLR_TOTAL) "
        "VALUES (1, 1, 'JOAO', 'BRASILIA', 'DF', '2025-03-10', '2025-03-12', 'CURSO', 2.5, 800)");
    // Neither state nor travel dates are given, to check how the composed texts look when a part
    // is missing.
    sql("INSERT INTO ZEMRO_DIARIA (CODIGO, PKEMP, NOME, CIDADE, QTD, VLR_TOTAL) VALUES (2, 1, 'MARIA', "
        "'DOURADOS', "
        "1, 200)");
    sql("INSERT INTO ZEMRO_DIARIA (CODIGO, PKEMP, NOME, QTD, VLR_TOTAL) VALUES (3, 2, 'PEDRO', 1, 50)");
    sql("INSERT INTO ZEMRO_DIARIA (CODIGO, PKEMP, NOME, QTD, VLR_TOTAL) VALUES (4, 3, 'OUTRO', 1, 999)");
    roda("TFrmPrest_Anexo_X");
    ASSERT_EQ(impressos, 1);
    ASSERT_EQ(paginas.pageCount(), 2);
    EXPECT_EQ(linha("NOME", "JOAO"), (QStringList{"000005", "02/03/2025", "800,00", "JOAO", "BRASILIA - DF",
                                                  "CURSO", u("10/03/2025 à 12/03/2025"), "2,50"}));
    // The separator stays when the state is missing, so the text ends in " - ".
    EXPECT_EQ(linha("NOME", "MARIA").value(4).toStdString(), "DOURADOS - ");
    // 800,00 + 200,00 for entity 1. The total of entity 2 stands alone on its own page as 50,00.
    EXPECT_EQ(paginas.findText(0, "ppTotalGrupoVLR_TOTAL")->text, "1.000,00");
    EXPECT_EQ(paginas.findText(0, "ppRotuloTotalGrupo")->text, "Valor Total:");
    EXPECT_EQ(paginas.findText(1, "ppCampoNOME")->text, "PEDRO");
    EXPECT_EQ(paginas.findText(1, "ppTotalGrupoVLR_TOTAL")->text, "50,00");
    EXPECT_FALSE(paginas.texts(0).contains("OUTRO"));
}

// XXX: one concluded audit per page as labelled lines; XXXIV: the rates per entity.
TEST_F(SubAnexosTest, TomadasConcluidasEAliquotas) {
    sql("INSERT INTO NIVRA_ANX_XXX (CODIGO, ENTIDADE, MES, ANO, PROCESSO, PERIODO, RESPONSAVEL, CPF, VALOR, "
        "PROCESSO_TCE) VALUES (1, 1, '03', '2025', 'P-1', '2024', 'FULANO', '1', 1234.56, 'TC-9')");
    sql("INSERT INTO NIVRA_ANX_XXX (CODIGO, ENTIDADE, MES, ANO, PROCESSO, PERIODO, RESPONSAVEL, CPF) VALUES "
        "(2, 2, '03', '2025', 'P-2', '2024', 'BELTRANO', '2')");
    roda("TFrmPrest_Anexo_XXX");
    ASSERT_EQ(impressos, 1);
    // The two audits differ in entity and each gets its own page; the second has no value or court
    // process.
    ASSERT_EQ(paginas.pageCount(), 2);
    EXPECT_EQ(paginas.findText(0, "ppCampoPROCESSO")->text, "P-1");
    EXPECT_EQ(paginas.findText(0, "ppCampoVALOR")->text, "1.234,56");
    EXPECT_TRUE(paginas.texts(0).contains(u("(Nos casos de dano ao erário)")));
    EXPECT_EQ(paginas.findText(1, "ppCampoRESPONSAVEL")->text, "BELTRANO");

    sql("INSERT INTO NIVRA_ANX_XXXIV (CODIGO, ENTIDADE, MES, ANO, AL_PATRONAL, FU_PATRONAL, AL_SERVIDOR) "
        "VALUES "
        "(1, 2, '03', '2025', 22, 'LEI 10', 14)");
    sql("INSERT INTO NIVRA_ANX_XXXIV (CODIGO, ENTIDADE, MES, ANO, AL_PATRONAL) VALUES (2, 1, '03', '2025', "
        "11)");
    roda("TFrmPrest_Anexo_XXXIV");
    ASSERT_EQ(impressos, 1);
    ASSERT_EQ(paginas.pageCount(), 2);
    // The rate of entity 1 comes first although its row has the higher code and was inserted last,
    // so the pages follow the entity and not the order of the rows.
    EXPECT_EQ(paginas.findText(0, "ppCampoAL_PATRONAL")->text, "11,00");
    EXPECT_EQ(paginas.findText(1, "ppCampoAL_PATRONAL")->text, "22,00");
    EXPECT_EQ(paginas.findText(1, "ppCampoFU_PATRONAL")->text, "LEI 10");
    EXPECT_EQ(paginas.findText(1, "ppCampoAL_SERVIDOR")->text, "14,00");
    EXPECT_TRUE(paginas.texts(1).contains(u("ALÍQUOTA")));
    // Each value stands under its caption, aligned as it is: the rates right, the legal grounds left.
    const report::PageItem* tituloAliquota = paginas.findText(1, "ppTitAliquota");
    const report::PageItem* tituloFundamento = paginas.findText(1, "ppTitFundamento");
    // Both captions are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(tituloAliquota && tituloFundamento);
    EXPECT_EQ(tituloAliquota->align, report::HAlign::Right);
    // Right-aligned texts line up at their right edges, so those are compared for the rate. The
    // legal ground is compared at its left edge.
    EXPECT_DOUBLE_EQ(paginas.findText(1, "ppCampoAL_PATRONAL")->rect.right(), tituloAliquota->rect.right());
    EXPECT_EQ(tituloFundamento->align, report::HAlign::Left);
    EXPECT_DOUBLE_EQ(paginas.findText(1, "ppCampoFU_PATRONAL")->rect.left(), tituloFundamento->rect.left());
}

// XVI: contracts running beyond the year (by their end or an amendment's); the commitment and the
// order print on their first row only, each counted once in the totals.
TEST_F(SubAnexosTest, ContratosAlemDoExercicio) {
    // Contract 1 runs into 2026 by itself and contract 2 only through its amendment. Contract 3
    // ends in 2026 but has no amendment, and contract 4 ends in 2025 with an amendment that ends
    // in November; neither is listed.
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENF) VALUES (1, 1, '2026-06-30')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENF) VALUES (2, 2, '2025-12-31')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENF) VALUES (3, 1, '2026-12-31')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENF) VALUES (4, 1, '2025-12-31')");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO) VALUES (1, '1')");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DATAENCERRAMENTO) VALUES (2, '1', '2026-03-31')");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DATAENCERRAMENTO) VALUES (4, '1', '2025-11-30')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (2, 2)");
    // Commitments of contracts 1 (entity 1), 2 (entity 2), 3 and 4 (not listed).
    const int empenhos[][4] = {{1, 1, 100, 1}, {2, 2, 200, 2}, {3, 1, 300, 3}, {4, 1, 400, 4}};
    // Each entry is commitment key, entity, commitment number and contract. The amounts derive
    // from the number: 100 gives a commitment of 1000, an order of 500 and an invoice of 100. Key
    // 2 gives order 20 with the printed sequence 10.
    for (const auto& e : empenhos) {
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CONTRATO) VALUES (?, ?, ?, "
            "'2025-02-01', ?, ?)",
            {e[0], e[1], e[2], e[2] * 10, e[3]});
        // Ties the payment order to the commitment's first settlement, the same `NUMSUB` the
        // invoices use.
        owner().execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (?, ?, 1)", {e[0] * 10, e[0]});
        owner().execute(
            "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DATAE, VALOR) VALUES (?, ?, ?, "
            "'2025-03-01', ?)",
            {e[0] * 10, e[0] * 5, e[1], e[2] * 5});
        owner().execute(
            "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, DTLAN, VALOR) VALUES (?, 1, ?, '2025-03-01', ?)",
            {e[0], QStringLiteral("NF%1").arg(e[0]), e[2]});
    }
    // Commitment 1: a second invoice of the same order; an ISS retention.
    sql("INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, DTLAN, VALOR) VALUES (1, 1, 'NF1B', '2025-03-02', 400)");
    sql("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (50, 1, 'N', '1113.05.01')");
    sql("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (51, 1, 'S', '1112.04.01')");
    sql("INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, VALOR) VALUES (1, 1, 50, 1234.5)");
    sql("INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, VALOR) VALUES (1, 2, 51, 99)");

    roda("TFrmPrest_Anexo_XVI");
    ASSERT_EQ(impressos, 1);
    // One row per invoice. Commitment 1 has two, so its commitment and order columns are filled on
    // NF1 and not on NF1B, which is why the next two lists have two entries.
    EXPECT_EQ(coluna("CODNOT"), (QStringList{"NF1", "NF1B", "NF2"}));
    EXPECT_EQ(coluna("CODEMP"), (QStringList{"000100", "000200"}));
    EXPECT_EQ(coluna("CODORD"), (QStringList{"5", "10"}));
    EXPECT_EQ(texto("ppLabIss"), "1.234,50");
    EXPECT_EQ(texto("ppLabIRF"), "0,00");  // the income-tax line is extra-budget
    EXPECT_EQ(cores(),
              (std::vector<QRgb>{CorLinhaVerde().rgba(), CorLinhaBranca().rgba(), CorLinhaVerde().rgba()}));
    // 1000 + 2000, with commitment 1 counted once despite its two rows.
    EXPECT_EQ(texto("ppTotalVALEMP"), "3.000,00");
    // 500 + 1000; adding the order again for NF1B would give 2.000,00.
    EXPECT_EQ(texto("ppTotalVALORD"), "1.500,00");
    // Each invoice counts here: 100 + 400 + 200.
    EXPECT_EQ(texto("ppTotalVALNOT"), "700,00");

    escopo(1);
    roda("TFrmPrest_Anexo_XVI");
    EXPECT_EQ(coluna("CODNOT"), QStringList{"NF2"});
    EXPECT_EQ(texto("ppTotalVALEMP"), "2.000,00");
}

// XVII: each contract of the month with its bid process in five sub-reports.
TEST_F(SubAnexosTest, ContratosDeProcessoLicitatorio) {
    sql("INSERT INTO DESFOR (CODIF, NOME, NOM_FANT, INSMF, CONTATO, SITE) VALUES (1, 'ALFA LTDA', 'ALFA', "
        "'123', "
        "'JOSE', 'alfa.com')");
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (2, 'BETA SA')");
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (3, 'GAMA ME')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, PROCLIC, NUMLIC, NPROLI, DTASSI, DTPUBL, MODALI, "
        "OBJETO, "
        "VALCON, VIGENI, VIGENF, VEICPUB) VALUES (30, 1, 1, '12/2025', 7, 'PA-5', '2025-03-10', "
        "'2025-03-01', "
        "'PREGAO', 'MERENDA', 4500, '2025-03-10', '2025-12-31', 'DIARIO')");
    // Its process number matches no bid, so this contract tests a block whose sub-reports are
    // empty.
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, PROCLIC, DTASSI, OBJETO) VALUES (31, 2, '99/2025', "
        "'2025-03-11', "
        "'SEM LICITACAO')");
    sql("INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, PROCLIC) VALUES (7, 7, 1, '12/2025')");
    sql("INSERT INTO PROLIC (NUMLIC, CODIF, NOME, STATUS) VALUES (7, 1, 'ALFA LTDA', 'A')");
    sql("INSERT INTO PROLIC (NUMLIC, CODIF, NOME, STATUS) VALUES (7, 2, 'BETA SA', 'A')");
    // Status 'I' must keep this bidder out of the qualified list, which shows those with 'A'.
    sql("INSERT INTO PROLIC (NUMLIC, CODIF, NOME, STATUS) VALUES (7, 3, 'GAMA ME', 'I')");
    sql("INSERT INTO CADPRO (NUMLIC, CODIF, SUBEM, STATUS, VATO1, MOTIVO) VALUES (7, 1, 1, 'C', 4500, "
        "'MENOR')");
    sql("INSERT INTO CADPRO (NUMLIC, CODIF, SUBEM, STATUS, VATO1, MOTIVO) VALUES (7, 2, 2, 'C', 4800, "
        "'SEGUNDO')");
    // Status 'N' must keep this proposal out of the ranking and the proposals, which take those
    // with 'C'.
    sql("INSERT INTO CADPRO (NUMLIC, CODIF, SUBEM, STATUS, VATO1, MOTIVO) VALUES (7, 3, 3, 'N', 9000, "
        "'FORA')");

    const QStringList t = roda("TFrmPrest_Anexo_XVII");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(dialogs.count(), 0u);
    const QStringList habilitados = itens("ppSubConcHab_NOME");
    EXPECT_EQ(habilitados, (QStringList{"ALFA LTDA", "BETA SA"}));
    EXPECT_EQ(itens("ppSubConcClass_NOME"), (QStringList{"ALFA LTDA", "BETA SA"}));
    // Inside this composed text the amount has a decimal point and no thousands separator, unlike
    // the amount column, which shows "4.500,00".
    EXPECT_EQ(itens("ppSubPropLanc_PROPOSTA"),
              (QStringList{"ALFA LTDA - MENOR - 4500.00", "BETA SA - SEGUNDO - 4800.00"}));
    EXPECT_EQ(itens("ppSubResuLic_CONCORRENTE"), QStringList{"ALFA LTDA - ALFA - 123"});
    EXPECT_EQ(itens("ppSubResuLic_CODIGO"), QStringList{"30"});
    EXPECT_EQ(itens("ppSubReport1_NOME"), QStringList{"ALFA LTDA"});
    EXPECT_EQ(itens("ppSubReport1_REPRESENTANTE"), QStringList{"JOSE - alfa.com"});
    // The dates in this text have no leading zero in the month, so 10 March is "10/3/2025".
    EXPECT_EQ(itens("ppSubReport1_VIGENCIA"), QStringList{u("10/3/2025 até 31/12/2025")});
    EXPECT_EQ(itens("ppSubReport1_PUBLICACAO"), QStringList{"DIARIO - 1/3/2025"});
    // Two contracts: the block of each, the second with its five titles and no rows.
    EXPECT_EQ(coluna("ORGAOLICITANTE"), (QStringList{"PREFEITURA", "CAMARA"}));
    // Counts whole texts, so "Concorrentes" does not also match "Concorrentes Habilitados". Two of
    // each means that the contract without a bid printed its titles too.
    EXPECT_EQ(t.count("Concorrentes Habilitados"), 2);
    EXPECT_EQ(t.count("Concorrentes"), 2);
    EXPECT_EQ(coluna("VALORLICITACAO").value(0), "4.500,00");
}

// XVIII: a contract signed in the month that also gets an amendment prints twice, side by side.
TEST_F(SubAnexosTest, ContratosETermosAditivos) {
    sql("INSERT INTO DESFOR (CODIF, NOME, NOM_FANT, INSMF) VALUES (1, 'ALFA LTDA', NULL, '123')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, DTASSI, VALCON, VIGENI, VIGENF, VEICPUB, DTPUBL, "
        "RESPON, "
        "RESPON_DOC) VALUES (10, 1, 1, '2025-03-02', 900, '2025-03-02', '2025-12-31', 'DIOGRANDE', "
        "'2025-03-05', "
        "'ANA', '111')");
    // Signed in 2024, so it is listed only for its March amendment and gives one row, while
    // contract 10 gives two.
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, DTASSI, VALCON) VALUES (20, 1, 1, '2024-05-02', 50)");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DTLAN, DATAENCERRAMENTO, VALOR, DESCRICAO, "
        "VEIC_PUBLICACAO) VALUES (10, '1', '2025-03-20', '2026-06-30', 100, 'PRAZO', 'DIOGRANDE')");
    sql("INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DTLAN, VALOR) VALUES (20, '4', '2025-03-21', 7)");
    roda("TFrmPrest_Anexo_XVIII");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(coluna("CODIGO"), (QStringList{"10", "10", "20"}));
    // The empty entry is the row of contract 10 itself, which shows 0,00 in the amendment's value
    // column; the next row carries amendment 1.
    EXPECT_EQ(coluna("TERMO"), (QStringList{"", "1", "4"}));
    EXPECT_EQ(coluna("ENCERRAMENTO"), (QStringList{"", "30/6/2026", ""}));
    EXPECT_EQ(coluna("VALOR"), (QStringList{"0,00", "100,00", "7,00"}));
    // The trade name is null, and its two separators stay, leaving a double space between the
    // hyphens.
    EXPECT_EQ(coluna("CONTRATADO").value(0), "ALFA LTDA -  - 123");
    EXPECT_EQ(coluna("VIGENCIA").value(0), u("2/3/2025 até 31/12/2025"));
    EXPECT_EQ(coluna("PUBLICACAO").value(0), "DIOGRANDE - 5/3/2025");
    // A row without an amendment is blank. With an amendment the separator is printed even if its
    // parts are missing: "DIOGRANDE - " lacks the date and " - " lacks both.
    EXPECT_EQ(coluna("PUBLICACAO_ADITIVO"), (QStringList{"", "DIOGRANDE - ", " - "}));
    EXPECT_EQ(coluna("REPRESENTANTE").value(0), "ANA - 111");
    EXPECT_EQ(paginas.findText(0, "ppLab2")->text, "MUNICIPIO DE TESTE");
}

// V: transfers received, summed per date, origin, account and history; VI: the extra-budget
// ledger per item with the month's retentions and payments.
TEST_F(SubAnexosTest, RepassesRecebidosEExtraorcamentarias) {
    sql("INSERT INTO CONPLA (BALCO, TITCO) VALUES ('323702', 'REPASSE RECEBIDO')");
    sql("INSERT INTO CONPLA (BALCO, TITCO) VALUES ('323101', 'INSS RETIDO')");
    // The receiving line belongs to entity 2, and the transfer record names entity 1 as the
    // origin, which is why the row shows "PREFEITURA".
    sql("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (7, 2, 'S', '323702')");
    sql("INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, ENTIDADEORIGEM) VALUES (1, 1)");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, TRANSFENTIDADE, HISTO) VALUES (1, 7, '2025-03-05', "
        "100, 1, "
        "'DUODECIMO')");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, TRANSFENTIDADE, HISTO) VALUES (2, 7, '2025-03-05', "
        "25, 1, "
        "'DUODECIMO')");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, TRANSFENTIDADE, HISTO) VALUES (3, 7, '2025-04-05', "
        "9, 1, "
        "'DUODECIMO')");
    roda("TFrmPrest_Anexo_V");
    ASSERT_EQ(impressos, 1);
    // Receipts 1 and 2 agree in date, origin, account and history, so they merge: 100 + 25 =
    // 125,00. The April one is left out.
    EXPECT_EQ(linha("DTLAN", "05/03/2025"),
              (QStringList{"05/03/2025", "PREFEITURA", "125,00", "REPASSE RECEBIDO", "DUODECIMO"}));
    EXPECT_EQ(texto("ppTotalVAREC"), "125,00");

    // Item 10 of entity 1: opening 100, February retention 50, March retention 30 and payment 20.
    sql("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, SALDO_INICIAL) VALUES (10, 1, '323101', 100)");
    // Item 11 has an opening balance and no movement. It must still be listed, and it adds 5 to
    // the final total.
    sql("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, SALDO_INICIAL) VALUES (11, 2, '323101', 5)");
    sql("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (8, 1, 'S', 10)");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (10, 8, '2025-02-10', 50)");
    sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (11, 8, '2025-03-10', 30)");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (9, 1, 'S', 10)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM) VALUES (9, 9, '2025-03-01', 20)");
    sql("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (9, 1, '2025-03-15', 20)");
    roda("TFrmPrest_Anexo_VI");
    ASSERT_EQ(impressos, 1);
    // The opening column is 100 + 50 = 150,00, with the February retention already in it. March
    // then gives 150 + 30 - 20 = 160,00.
    EXPECT_EQ(linha("IDENTIFICACAO", "10 - INSS RETIDO"),
              (QStringList{"10 - INSS RETIDO", "150,00", "30,00", "20,00", "160,00"}));
    // 160,00 of item 10 plus 5,00 of item 11. The receipts inserted for V are not linked to either
    // item and change nothing here.
    EXPECT_EQ(texto("ppTotalSALDO_FINAL"), "165,00");
    EXPECT_EQ(cores(), (std::vector<QRgb>{CorLinhaVerde().rgba(), CorLinhaBranca().rgba()}));

    escopo(1);
    roda("TFrmPrest_Anexo_VI");
    EXPECT_EQ(coluna("IDENTIFICACAO"), QStringList{"11 - INSS RETIDO"});
}

}  // namespace
