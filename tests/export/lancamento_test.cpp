#include "export/writers/lancamento.h"
#include "common/sql_filters.h"
#include "dados_escritores.h"
#include "export/registros_cruzados.h"
#include "export/tabelas_tce.h"
#include "export/validadores_tce.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace dados_escritores;

// ---- expected lines, formatted here independently of the kit

QString z(const QString& v, int w) {
    return v.rightJustified(w, u'0');
}
QString b(const QString& v, int w) {
    return v.leftJustified(w, u' ');
}
QString linha(int n) {
    return z(QString::number(n), 6);
}

// Entry header: unit type 01, month, date written twice, history.
QString lnc10(const QString& seq, const QString& mes, const QString& data, const QString& tipo,
              const QString& historico, int n, const QString& unidade = QStringLiteral("01")) {
    return "10" + unidade + z(seq, 13) + mes + data + tipo + data + b(historico, 1000) + linha(n);
}

// Entry detail; `chave` is the source file code followed by the record key (empty: no key).
QString lnc11(const QString& seq, const QString& conta, const QString& atributo, const QString& natureza,
              const QString& valor, const QString& chave, int n) {
    const QString codigo = chave.isEmpty() ? QStringLiteral("00") : chave.left(2);
    const QString registro = chave.isEmpty() ? QString(150, u'0') : b(chave.mid(2), 150);
    return "1101" + z(seq, 13) + conta.leftJustified(30, u'0') + atributo + natureza + valor + codigo +
           registro + QString(822, u' ') + linha(n);
}

// Lines of an export file (Windows-1252, CR LF after each), or the reason there are none.
QStringList linhas(const QByteArray& bytes) {
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("<sem CR LF final> ") + QString::fromLatin1(bytes.left(80))};
    QStringList l = db::fromWin1252(bytes.left(bytes.size() - 2)).split(QStringLiteral("\r\n"));
    return l;
}

// A record checked field by field against its layout: the fields must follow one another
// without gaps and fill the line.
struct Campo {
    const char* nome;
    int inicio;
    int largura;
    QString esperado;
};

void confereLeiaute(const QString& registro, const std::vector<Campo>& campos, int tamanhoLinha) {
    int proximo = 1;
    for (const Campo& c : campos) {
        EXPECT_EQ(c.inicio, proximo) << c.nome;
        EXPECT_EQ(c.esperado.size(), c.largura) << c.nome;
        EXPECT_EQ(registro.mid(c.inicio - 1, c.largura), c.esperado) << c.nome;
        proximo = c.inicio + c.largura;
    }
    EXPECT_EQ(proximo - 1, tamanhoLinha);
    EXPECT_EQ(registro.size(), tamanhoLinha);
}

// ---- the suite's data

// The court chart (levels of one digit up to 5, two digits at 6 and 7):
//  100000000 level 1;  110000000 level 2 without nature (its first sub-account with one is
//  111110100, "D");  112000000 level 3 without nature and no sub-account: never written;
//  621200000 level 4 with an unknown indicator "X";  111110100 and 211110100 level 6;
//  111110101 level 7 with a dotted court account;  accounts that are never sent: 311000000 (sent
//  from April), 411000000 (empty court account), 511000000 (no court account), 711000000 (no send
//  month).
void preparaPlano(db::Connection& c) {
    struct Conta {
        const char *balco, *titco, *codigo, *dc, *tipo, *ident, *enviado, *n[6];
    };
    const Conta contas[] = {
        {"100000000", "ATIVO", "100000000", "D", "S", nullptr, "01", {"100000000"}},
        {"110000000", "ATIVO CIRCULANTE", "110000000", nullptr, "S", "", "01", {"100000000", "110000000"}},
        {"112000000",
         "CRÉDITOS A CURTO PRAZO",
         "112000000",
         nullptr,
         "S",
         nullptr,
         "01",
         {"100000000", "110000000", "112000000"}},
        {"111110100",
         "CAIXA E EQUIVALENTES DE CAIXA",
         "111110100",
         "D",
         "S",
         "F",
         "02",
         {"100000000", "110000000", "111000000", "111100000", "111110000", "111110100"}},
        {"111110101",
         "BANCOS CONTA MOVIMENTO - AÇÃO",
         "1.1.1.1.1.01.01",
         "D",
         "A",
         "F",
         "03",
         {"100000000", "110000000", "111000000", "111100000", "111110000", "111110100"}},
        {"211110100",
         "FORNECEDORES A PAGAR",
         "211110100",
         "C",
         "A",
         "P",
         "01",
         {"200000000", "210000000", "211000000", "211100000", "211110000", "211110100"}},
        {"621200000",
         "RECEITA ORÇAMENTÁRIA REALIZADA",
         "621200000",
         "C",
         "A",
         "X",
         "01",
         {"600000000", "620000000", "621000000", "621200000"}},
        {"311000000",
         "CUSTO DE PESSOAL",
         "311000000",
         "D",
         "S",
         nullptr,
         "04",
         {"300000000", "310000000", "311000000"}},
        {"411000000", "IMPOSTOS", "", "C", "S", nullptr, "01", {"400000000", "410000000", "411000000"}},
        {"511000000",
         "PREVISÃO DA RECEITA",
         nullptr,
         "D",
         "S",
         nullptr,
         "01",
         {"500000000", "510000000", "511000000"}},
        {"711000000",
         "CONTROLES",
         "711000000",
         "D",
         "S",
         nullptr,
         nullptr,
         {"700000000", "710000000", "711000000"}},
    };
    auto q = [](const char* v) { return v ? TextoSql(QString::fromUtf8(v)) : QStringLiteral("NULL"); };
    for (const Conta& k : contas) {
        QString niveis;
        for (const char* n : k.n) niveis += u',' + q(n);
        c.execute(QStringLiteral("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, D_C, TIPO, "
                                 "IDENTIFICADOR_SUP_FINAN, ENVIADO_TCE, N1, N2, N3, N4, N5, N6) VALUES (") +
                  q(k.balco) + u',' + q(k.titco) + u',' + q(k.codigo) + u',' + q(k.dc) + u',' + q(k.tipo) +
                  u',' + q(k.ident) + u',' + q(k.enviado) + niveis + u')');
    }
}

struct Lancamento {
    int seq, ug;
    const char *data, *balco, *debito, *credito;
    int ie;
    const char *chave, *evento, *discri;
};

// The court journal of the year:
//  January: opening balances (no key, no event) and revenue REC.1;
//  February: commitment EMP.3;
//  March: commitment EMP.15 of kind 2 dated the 17th (with a negative debit, a negative credit and
//  a movement of zero), revenue REC.7 of kind 1 dated the 5th, an entry without key, an opening
//  row dated in March, the câmara's share of EMP.15 and an entry on an account with an empty
//  court account;
//  July: payment OP.9.
void preparaDiario(db::Connection& c) {
    const Lancamento lancamentos[] = {
        {1, 1, "2025-01-02", "100000000", "5000.00", "0", 0, nullptr, nullptr, "SALDO DE ABERTURA"},
        {2, 1, "2025-01-02", "211110100", "0", "5000.00", 0, nullptr, nullptr, "SALDO DE ABERTURA"},
        {5, 1, "2025-01-15", "621200000", "0", "200.00", 2, "REC.1", "1.R.001", "RECEITA 1"},
        {6, 1, "2025-01-15", "100000000", "200.00", "0", 2, "REC.1", "1.R.001", "RECEITA 1"},
        {90, 1, "2025-02-10", "111110101", "70.00", "0", 5, "EMP.3", "2.D.001", "EMPENHO 3"},
        {91, 1, "2025-02-10", "621200000", "0", "70.00", 5, "EMP.3", "2.D.001", "EMPENHO 3"},
        {101, 1, "2025-03-17", "111110101", "1234.56", "0", 5, "EMP.15", "2.D.001",
         "EMPENHO Nº 15 - AQUISIÇÃO DE MATERIAL\r\nDE EXPEDIENTE"},
        {102, 1, "2025-03-17", "621200000", "0", "1234.56", 5, "EMP.15", "2.D.001", "OUTRA"},
        {103, 1, "2025-03-17", "211110100", "-150.00", "0", 5, "EMP.15", "2.D.001", "ESTORNO"},
        {104, 1, "2025-03-17", "100000000", "0", "-80.00", 5, "EMP.15", "2.D.001", "ESTORNO"},
        {105, 1, "2025-03-17", "111110100", "0", "0", 5, "EMP.15", "2.D.001", "ZERO"},
        {110, 1, "2025-03-05", "111110101", "300.00", "0", 2, "REC.7", "1.R.001", "RECEITA 7 ARRECADADA"},
        {111, 1, "2025-03-05", "621200000", "0", "300.00", 2, "REC.7", "1.R.001", "RECEITA 7"},
        {120, 1, "2025-03-20", "621200000", "10.00", "0", 40, nullptr, "9.X.001", "LANÇAMENTO SEM CHAVE"},
        {131, 1, "2025-03-02", "621200000", "7.50", "0", 1, nullptr, nullptr, "AJUSTE DE ABERTURA"},
        {140, 2, "2025-03-17", "111110101", "999.00", "0", 5, "EMP.15", "2.D.001", "CÂMARA"},
        {150, 1, "2025-03-10", "411000000", "50.00", "0", 5, "EMP.99", "2.D.001", "SEM CONTA DO TCE"},
        {200, 1, "2025-07-08", "211110100", "40.00", "0", 10, "OP.9", "3.P.001", "PAGAMENTO OP 9"},
        {201, 1, "2025-07-08", "100000000", "0", "40.00", 10, "OP.9", "3.P.001", "PAGAMENTO OP 9"},
    };
    auto q = [](const char* v) { return v ? TextoSql(QString::fromUtf8(v)) : QStringLiteral("NULL"); };
    for (const Lancamento& l : lancamentos)
        c.execute(
            QStringLiteral("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CREDI, IE, CHAVE, "
                           "EVENTO, DISCRI) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                .arg(l.seq)
                .arg(l.ug)
                .arg(q(l.data), q(l.balco), QString::fromLatin1(l.debito), QString::fromLatin1(l.credito))
                .arg(l.ie)
                .arg(q(l.chave), q(l.evento), q(l.discri)));
}

// The prefeitura with the organ type of the court's table (1), the whole year's journal closed and
// sent up to June.
void preparaContabil(db::Connection& c) {
    preparaBaseGeracao(c);
    c.execute("UPDATE TABEMPRESA SET TIPO_TCE = 1, TRAVA = '2025-12-31' WHERE EMPRESA = 1");
    c.execute(
        "INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO) VALUES ('MS', 1, 2025, 6, '2025-07-10')");
    preparaPlano(c);
    preparaDiario(c);
}

// Keys that the commitment and revenue writers would have registered.
const QString kChaveEmp15 = QStringLiteral("04") + QStringLiteral("100201041220001234500030390111001");
const QString kChaveRec1 = QStringLiteral("01") + QStringLiteral("100211120211001");

class LancamentoTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        prepara(preparaContabil);
        // The court's chart file holds the dotted court account of 111110101 too.
        ds::ClientDataset plano(QStringLiteral("CdsPlano"));
        tabelas_tce::CarregaTabela(plano, dados_, tabelas_tce::kPlanoContas,
                                   {QStringLiteral("BALCO"), QStringLiteral("BALCO_TCE")});
        plano.appendRecord({QStringLiteral("111110101"), QStringLiteral("111110101"), QStringLiteral("BANCOS")});
        plano.mergeChangeLog();
        plano.saveToFile(QDir(dados_).filePath(tabelas_tce::kPlanoContas), ds::PacketFormat::Xml);
    }

    // A monthly run of the prefeitura with the files `codigos`; `chaves` fills the key register
    // right before LNC, as the earlier writers of a full run would.
    ExecucaoGeracao::Resultado executa(int mes, const QStringList& codigos, bool planoConta = true,
                                       const std::vector<std::pair<QString, int>>& chaves = {},
                                       const std::vector<bool>& marcados = {}) {
        janela_.itens.clear();
        for (const QString& c : codigos) janela_.itens << c.leftJustified(6) + QStringLiteral("- ") + c;
        janela_.marcados = marcados.empty() ? std::vector<bool>(codigos.size(), true) : marcados;
        run_ = std::make_unique<ExecucaoGeracao>(*kit_, *dm_, janela_);
        run_->pastaPrograma = [this] { return programa_; };
        run_->pastaDados = [this] { return dados_; };
        run_->pastaTabelas = [this] { return dados_; };
        std::erase_if(run_->escritoresMensais,
                      [&](const Escritor& e) { return !codigos.contains(e.codigo); });
        for (Escritor& e : run_->escritoresMensais) {
            if (e.codigo == QLatin1String("PCT")) e.gera = Gera_PCT;
            if (e.codigo == QLatin1String("LNC"))
                e.gera = [chaves](ContextoGeracao& c) {
                    for (const auto& [chave, seq] : chaves)
                        c.registros.CdsChaveLnc.appendRecord({chave, seq});
                    Gera_LNC(c);
                };
        }
        OpcoesGeracao o = opcoesMensais(mes, saida_, int(codigos.size()));
        o.gerarPlanoConta = planoConta;
        return run_->BtnConfirmaClick(o);
    }

    QStringList linhasDe(const QString& nome) { return linhas(arquivo(QStringLiteral("BALANCETE/") + nome)); }
    QString chaveLncXml() { return programa_ + RegistrosCruzados::kChaveLncXml; }
};

TEST_F(LancamentoTest, MarchWritesTheChartAndTheEntriesWithTheirKeys) {
    ASSERT_EQ(executa(3, {"PCT", "LNC"}, true, {{kChaveEmp15, 101}, {kChaveEmp15, 102}}),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(log(), std::vector<std::string>{});

    // Chart: the accounts sent up to March by level; 112000000 has no nature anywhere below it,
    // so its level keeps its record 11 without accounts.
    const QString zeros30(30, u'0');
    auto pct12 = [](const char* conta, const char* ind, const char* sup, const char* nivel, const char* desc,
                    const char* nat, const char* tipo, const char* pcasp, const char* indPcasp, int n) {
        return "1201" + QString::fromLatin1(conta).leftJustified(30, u'0') + ind +
               QString::fromLatin1(sup).leftJustified(30, u'0') + nivel + b(QString::fromUtf8(desc), 100) +
               nat + tipo + pcasp + indPcasp + linha(n);
    };
    auto pct11 = [](const char* nivel, const char* digitos, int n) {
        return "1101" + QString::fromLatin1(nivel) + digitos + QString(171, u' ') + linha(n);
    };
    const QStringList pct = {
        "10012" + QString(174, u' ') + linha(1),
        pct11("01", "01", 2),
        pct12("100000000", "0", "", "01", "ATIVO", "D", "S", "100000000", "0", 3),
        pct11("02", "01", 4),
        pct12("110000000", "0", "100000000", "02", "ATIVO CIRCULANTE", "D", "S", "110000000", "0", 5),
        pct11("03", "01", 6),
        pct11("04", "01", 7),
        pct12("621200000", "0", "621000000", "04", "RECEITA ORÇAMENTÁRIA REALIZADA", "C", "A", "621200000",
              "0", 8),
        pct11("06", "02", 9),
        pct12("111110100", "1", "111110000", "06", "CAIXA E EQUIVALENTES DE CAIXA", "D", "S", "111110100",
              "1", 10),
        pct12("211110100", "2", "211110000", "06", "FORNECEDORES A PAGAR", "C", "A", "211110100", "2", 11),
        pct11("07", "02", 12),
        pct12("111110101", "1", "111110100", "07", "BANCOS CONTA MOVIMENTO - AÇÃO", "D", "A", "111110101",
              "1", 13),
        trailer(177, 14),
    };
    const QStringList pctEscrito = linhasDe("PCT0325.TXT");
    EXPECT_EQ(pctEscrito, pct);
    ASSERT_EQ(pctEscrito.size(), 14);
    confereLeiaute(pctEscrito[0],
                   {{"tipo", 1, 2, "10"},
                    {"unidade", 3, 2, "01"},
                    {"envio", 5, 1, "2"},
                    {"brancos", 6, 174, QString(174, u' ')},
                    {"linha", 180, 6, "000001"}},
                   185);
    confereLeiaute(pctEscrito[11],
                   {{"tipo", 1, 2, "11"},
                    {"unidade", 3, 2, "01"},
                    {"nivel", 5, 2, "07"},
                    {"digitos", 7, 2, "02"},
                    {"brancos", 9, 171, QString(171, u' ')},
                    {"linha", 180, 6, "000012"}},
                   185);
    confereLeiaute(pctEscrito[12],
                   {{"tipo", 1, 2, "12"},
                    {"unidade", 3, 2, "01"},
                    {"codConta", 5, 30, "111110101" + QString(21, u'0')},
                    {"indicadorCalcSupFinanceiro", 35, 1, "1"},
                    {"codContaSuperior", 36, 30, "111110100" + QString(21, u'0')},
                    {"nivel", 66, 2, "07"},
                    {"descricao", 68, 100, b(QStringLiteral("BANCOS CONTA MOVIMENTO - AÇÃO"), 100)},
                    {"natureza", 168, 1, "D"},
                    {"tipoConta", 169, 1, "A"},
                    {"contaPCASP", 170, 9, "111110101"},
                    {"indicadorCalcSupPCASP", 179, 1, "1"},
                    {"linha", 180, 6, "000013"}},
                   185);
    EXPECT_EQ(pctEscrito[2].mid(35, 30), zeros30);  // level 1: no superior account

    // Entries: the one without key first (a header without details: its key is compared with an
    // empty text), then EMP.15 (kind 2, keeps its day; keyed), then REC.7 (kind 1, first of the
    // month; not registered). The câmara's share, February and the account without a court
    // account stay out.
    const QString hist101 = QStringLiteral("EMPENHO Nº 15 - AQUISIÇÃO DE MATERIALDE EXPEDIENTE");
    const QStringList lnc = {
        lnc10("120", "03", "20032025", "3", QStringLiteral("LANÇAMENTO SEM CHAVE"), 1),
        lnc10("101", "03", "17032025", "2", hist101, 2),
        lnc11("101", "100000000", "0", "D", "0000000080,00", kChaveEmp15, 3),
        lnc11("101", "111110100", "1", " ", "0000000000,00", kChaveEmp15, 4),
        lnc11("101", "111110101", "1", "D", "0000001234,56", kChaveEmp15, 5),
        lnc11("101", "211110100", "2", "C", "0000000150,00", kChaveEmp15, 6),
        lnc11("101", "621200000", "0", "C", "0000001234,56", kChaveEmp15, 7),
        lnc10("110", "03", "01032025", "1", "RECEITA 7 ARRECADADA", 8),
        lnc11("110", "111110101", "1", "D", "0000000300,00", {}, 9),
        lnc11("110", "621200000", "0", "C", "0000000300,00", {}, 10),
        trailer(1034, 11),
    };
    const QStringList lncEscrito = linhasDe("LNC0325.TXT");
    EXPECT_EQ(lncEscrito, lnc);
    ASSERT_EQ(lncEscrito.size(), 11);
    confereLeiaute(lncEscrito[1],
                   {{"tipo", 1, 2, "10"},
                    {"unidade", 3, 2, "01"},
                    {"lancamento", 5, 13, "0000000000101"},
                    {"mes", 18, 2, "03"},
                    {"data", 20, 8, "17032025"},
                    {"tipoLancamento", 28, 1, "2"},
                    {"data de novo", 29, 8, "17032025"},
                    {"historico", 37, 1000, b(hist101, 1000)},
                    {"linha", 1037, 6, "000002"}},
                   1042);
    confereLeiaute(lncEscrito[5],
                   {{"tipo", 1, 2, "11"},
                    {"unidade", 3, 2, "01"},
                    {"lancamento", 5, 13, "0000000000101"},
                    {"codConta", 18, 30, "211110100" + QString(21, u'0')},
                    {"atributoConta", 48, 1, "2"},
                    {"natLancamento", 49, 1, "C"},
                    {"valor", 50, 13, "0000000150,00"},
                    {"arquivo", 63, 2, "04"},
                    {"chave", 65, 150, b(kChaveEmp15.mid(2), 150)},
                    {"brancos", 215, 822, QString(822, u' ')},
                    {"linha", 1037, 6, "000006"}},
                   1042);
    // An entry that no writer registered: file code "00" and a key of zeros.
    EXPECT_EQ(lncEscrito[8].mid(62, 2), "00");
    EXPECT_EQ(lncEscrito[8].mid(64, 150), QString(150, u'0'));

    // The register is closed and saved beside the program.
    ds::ClientDataset salvo(QStringLiteral("CdsChaveLnc"));
    salvo.loadFromFile(chaveLncXml());
    EXPECT_EQ(salvo.recordCount(), 2);
    ASSERT_EQ(janela_.rows.size(), 2u);
    EXPECT_EQ(janela_.rows[1].linhas, 11);
    EXPECT_EQ(janela_.rows[1].imagem, ExportView::ComSucesso);

    // Outside a run the writer reads the keys back from the saved register.
    ValidadoresTce validadores(*kit_,
                               {dm_->CdsPesqFontesRecursos, dm_->CdsPesqRec, dm_->CdsPesqFuncao,
                                dm_->CdsPesqSubFuncao, dm_->CdsEnt, dm_->CdsAux4},
                               dados_, dados_);
    RegistrosCruzados registros(*kit_, dm_->CdsGerarLnc, dm_->CdsAux5, dm_->CdsAux6);
    registros.PastaPrograma = programa_;
    OpcoesGeracao opcoes;
    opcoes.orgao = QStringLiteral("02");
    opcoes.gerarPlanoConta = true;
    ContextoGeracao contexto{*kit_, *dm_, opcoes, validadores, registros};
    QFile::remove(saida_ + "BALANCETE/LNC0325.TXT");
    Gera_LNC(contexto);
    EXPECT_EQ(linhasDe("LNC0325.TXT"), lnc);
    EXPECT_FALSE(registros.CdsChaveLnc.active());
}

TEST_F(LancamentoTest, JanuaryOpensWithTheOpeningEntriesAndJulyWithTheFirstHalfYear) {
    ASSERT_EQ(executa(1, {"LNC"}, true, {{kChaveRec1, 5}, {kChaveRec1, 6}}),
              ExecucaoGeracao::Resultado::Concluido);
    // The opening details hold every keyless row of the entity whatever its date (the March
    // adjustment too).
    EXPECT_EQ(linhasDe("LNC0125.TXT"), (QStringList{
                                           lnc10("1", "01", "01012025", "1", "SALDO DE ABERTURA", 1),
                                           lnc11("1", "100000000", "0", "D", "0000005000,00", {}, 2),
                                           lnc11("1", "211110100", "2", "C", "0000005000,00", {}, 3),
                                           lnc11("1", "621200000", "0", "D", "0000000007,50", {}, 4),
                                           lnc10("5", "01", "01012025", "1", "RECEITA 1", 5),
                                           lnc11("5", "100000000", "0", "D", "0000000200,00", kChaveRec1, 6),
                                           lnc11("5", "621200000", "0", "C", "0000000200,00", kChaveRec1, 7),
                                           trailer(1034, 8),
                                       }));

    // July: one entry dated the first of July summing January to June by account and nature, then
    // the month. The entry takes every account it moves, as the month's entries do: an account whose
    // court account is emptied (411000000) or never given stays in, or the entry would no longer
    // balance (the analysis names such an account before a run).
    const QStringList acumuladoJulho = {
        lnc10("1", "07", "01072025", "1", "SALDO DE ABERTURA", 1),
        lnc11("1", "100000000", "0", "D", "0000000080,00", {}, 2),
        lnc11("1", "100000000", "0", "D", "0000005200,00", {}, 3),
        lnc11("1", "111110100", "1", " ", "0000000000,00", {}, 4),
        lnc11("1", "111110101", "1", "D", "0000001604,56", {}, 5),
        lnc11("1", "211110100", "2", "C", "0000005000,00", {}, 6),
        lnc11("1", "211110100", "2", "C", "0000000150,00", {}, 7),
        lnc11("1", "411000000", "0", "D", "0000000050,00", {}, 8),
        lnc11("1", "621200000", "0", "C", "0000001804,56", {}, 9),
        lnc11("1", "621200000", "0", "D", "0000000017,50", {}, 10),
        lnc10("200", "07", "08072025", "2", "PAGAMENTO OP 9", 11),
        lnc11("200", "100000000", "0", "C", "0000000040,00", {}, 12),
        lnc11("200", "211110100", "2", "D", "0000000040,00", {}, 13),
        trailer(1034, 14),
    };
    ASSERT_EQ(executa(7, {"LNC"}), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(linhasDe("LNC0725.TXT"), acumuladoJulho);
    // A court account emptied to blanks, left NULL or given: the same entry.
    for (const char* codigo : {"NULL", "''", "'411000000'"}) {
        SCOPED_TRACE(codigo);
        dm_->Conexao.execute(QStringLiteral("UPDATE CONPLA_TCE SET CODIGO_TCE = %1 WHERE BALCO = '411000000'")
                                 .arg(QString::fromLatin1(codigo)));
        ASSERT_EQ(executa(7, {"LNC"}), ExecucaoGeracao::Resultado::Concluido);
        EXPECT_EQ(linhasDe("LNC0725.TXT"), acumuladoJulho);
    }
    dm_->Conexao.execute("UPDATE CONPLA_TCE SET CODIGO_TCE = '' WHERE BALCO = '411000000'");

    // Without any keyless row the cumulative entry has no number and "-" as its history.
    db::Connection& b = dm_->Conexao;
    b.execute("DELETE FROM CONDIA_TCE WHERE CHAVE IS NULL AND EVENTO IS NULL");
    ASSERT_EQ(executa(7, {"LNC"}), ExecucaoGeracao::Resultado::Concluido);
    const QStringList julho = linhasDe("LNC0725.TXT");
    ASSERT_GE(julho.size(), 2);
    EXPECT_EQ(julho[0], lnc10("", "07", "01072025", "1", "-", 1));
    EXPECT_EQ(julho[1], lnc11("", "100000000", "0", "D", "0000000080,00", {}, 2));
}

// A send month or a court account stored out of its domain (the run without the analysis, as the
// writers' tests run it): the chart is written as the account query finds it, and each such
// account is told in the run's log as an advertence naming the account, the field and the screen.
TEST_F(LancamentoTest, ChartValuesOutOfTheirDomainAreLoggedWithWhatTheFileHolds) {
    ASSERT_EQ(executa(3, {"PCT", "LNC"}), ExecucaoGeracao::Resultado::Concluido);
    const QStringList base = linhasDe("PCT0325.TXT");
    const QStringList baseLnc = linhasDe("LNC0325.TXT");
    ASSERT_GT(baseLnc.size(), 1);
    ASSERT_EQ(base.size(), 14);
    ASSERT_TRUE(base[10].startsWith("1201211110100"));  // the account the cases change
    auto numera = [](QStringList l) {
        for (int i = 0; i < l.size(); ++i) l[i] = l[i].left(l[i].size() - 6) + linha(i + 1);
        return l;
    };
    auto semConta = [&] {
        QStringList l = base;
        l.removeAt(10);
        return numera(l);
    };
    auto comCodigo = [&](const QString& escrito) {
        QStringList l = base;
        l[10] = l[10].left(169) + escrito + l[10].mid(178);
        return l;
    };
    const std::string conta = "A conta 211110100 - FORNECEDORES A PAGAR tem o ";
    struct Caso {
        const char* ajuste;
        QStringList pct;
        std::vector<std::string> log;
    };
    const std::vector<Caso> casos = {
        {"ENVIADO_TCE = '3'", semConta(),
         {"ADVERTENCIA | PCT0325.TXT | Enviado TCE | 2 | " + conta +
              "Enviado TCE \"3\", que não é um mês de 01 a 12: a conta ficou fora do arquivo deste mês.",
          "ADVERTENCIA | LNC0325.TXT | Enviado TCE | 1 | " + conta +
              "Enviado TCE \"3\", que não é um mês de 01 a 12: os lançamentos do mês que só movem esta conta "
              "ficaram fora do arquivo."}},
        {"ENVIADO_TCE = 'X'", semConta(),
         {"ADVERTENCIA | PCT0325.TXT | Enviado TCE | 2 | " + conta +
              "Enviado TCE \"X\", que não é um mês de 01 a 12: a conta ficou fora do arquivo deste mês.",
          "ADVERTENCIA | LNC0325.TXT | Enviado TCE | 1 | " + conta +
              "Enviado TCE \"X\", que não é um mês de 01 a 12: os lançamentos do mês que só movem esta conta "
              "ficaram fora do arquivo."}},
        {"ENVIADO_TCE = '00'", base,
         {"ADVERTENCIA | PCT0325.TXT | Enviado TCE | 2 | " + conta +
              "Enviado TCE \"00\", que não é um mês de 01 a 12: a conta foi incluída no arquivo deste mês.",
          "ADVERTENCIA | LNC0325.TXT | Enviado TCE | 1 | " + conta +
              "Enviado TCE \"00\", que não é um mês de 01 a 12: os lançamentos do mês nesta conta entram no "
              "arquivo."}},
        {"CODIGO_TCE = '2111101'", comCodigo("002111101"),
         {"ADVERTENCIA | PCT0325.TXT | Código TCE | 11 | " + conta +
          "Código TCE \"2111101\", que não tem os 9 algarismos de uma conta do plano de contas do TCE: foi "
          "escrito como \"002111101\"."}},
        {"CODIGO_TCE = '2.1.1.1.1.01'", comCodigo("002111101"),
         {"ADVERTENCIA | PCT0325.TXT | Código TCE | 11 | " + conta +
          "Código TCE \"2.1.1.1.1.01\", que não tem os 9 algarismos de uma conta do plano de contas do TCE: "
          "foi escrito como \"002111101\"."}},
        {"CODIGO_TCE = '999999999'", comCodigo("999999999"),
         {"ADVERTENCIA | PCT0325.TXT | Código TCE | 11 | " + conta +
          "Código TCE \"999999999\", que não é uma conta do plano de contas do TCE (PLANO_CONTAS_MS.XML): foi "
          "escrito como \"999999999\"."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ajuste);
        dm_->Conexao.execute(QStringLiteral("UPDATE CONPLA_TCE SET ") + QString::fromLatin1(c.ajuste) +
                             QStringLiteral(" WHERE BALCO = '211110100'"));
        ASSERT_EQ(executa(3, {"PCT", "LNC"}), ExecucaoGeracao::Resultado::Concluido);
        EXPECT_EQ(linhasDe("PCT0325.TXT"), c.pct);
        // The entries of EMP.15 move other accounts sent: they stay.
        EXPECT_EQ(linhasDe("LNC0325.TXT"), baseLnc);
        EXPECT_EQ(log(), c.log);
        // Each names the screen and the column that mend it.
        for (const courttest::LogRow& r : courttest::logRows(*kit_))
            EXPECT_EQ(r.resolver, QStringLiteral("Corrigir em Cadastros > PCASP, coluna ") + r.arquivo + u'.');
        dm_->Conexao.execute(
            "UPDATE CONPLA_TCE SET ENVIADO_TCE = '01', CODIGO_TCE = '211110100' WHERE BALCO = '211110100'");
    }
}

TEST_F(LancamentoTest, FilesWithoutDataHoldTheirTrailer) {
    struct Caso {
        const char* nome;
        const char* ajuste;
        bool planoConta;
        QStringList pct, lnc;
        bool chaveSalva;
    };
    const std::vector<Caso> casos = {
        // The box unticked: both files hold their trailer; the register is neither closed nor saved.
        {"sem plano de contas", "", false, {trailer(177, 1)}, {trailer(1034, 1)}, false},
        // Nothing sent yet: the chart's header alone; no journal row qualifies.
        {"nada enviado",
         "UPDATE CONPLA_TCE SET ENVIADO_TCE = '05'",
         true,
         {"10012" + QString(174, u' ') + linha(1), trailer(177, 2)},
         {trailer(1034, 1)},
         true},
        // No journal row of the entity.
        {"sem lançamentos",
         "UPDATE CONDIA_TCE SET UG = 3 WHERE UG = 1",
         true,
         {"10012" + QString(174, u' ') + linha(1), trailer(177, 2)},
         {trailer(1034, 1)},
         true},
    };
    for (const Caso& caso : casos) {
        db::Connection& b = dm_->Conexao;
        if (*caso.ajuste) b.execute(QString::fromLatin1(caso.ajuste));
        ASSERT_EQ(executa(3, {"PCT", "LNC"}, caso.planoConta), ExecucaoGeracao::Resultado::Concluido)
            << caso.nome;
        EXPECT_EQ(linhasDe("PCT0325.TXT"), caso.pct) << caso.nome;
        EXPECT_EQ(linhasDe("LNC0325.TXT"), caso.lnc) << caso.nome;
        EXPECT_EQ(QFile::exists(chaveLncXml()), caso.chaveSalva) << caso.nome;
        EXPECT_EQ(janela_.rows.at(1).imagem, ExportView::NenhumaInformacao) << caso.nome;
    }

    // LNC not ticked: no file, but the register of the run is still saved.
    QFile::remove(saida_ + "BALANCETE/LNC0325.TXT");
    ASSERT_EQ(executa(3, {"PCT", "LNC"}, true, {{kChaveEmp15, 101}}, {true, false}),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_FALSE(QFile::exists(saida_ + "BALANCETE/LNC0325.TXT"));
    EXPECT_EQ(janela_.rows.size(), 1u);
    ds::ClientDataset salvo(QStringLiteral("CdsChaveLnc"));
    salvo.loadFromFile(chaveLncXml());
    EXPECT_EQ(salvo.recordCount(), 1);
}

TEST_F(LancamentoTest, AnOrganTypeOtherThanTheCourtsIsLoggedAndWrittenAsTheEntityHasIt) {
    dm_->Conexao.execute("UPDATE TABEMPRESA SET TIPO_TCE = 2 WHERE EMPRESA = 1");
    ASSERT_EQ(executa(3, {"PCT", "LNC"}), ExecucaoGeracao::Resultado::Concluido);
    const std::string d =
        "O Tipo da Unidade Orçamentária da Entidade \"1\" esta diferente dos relacionados pelo TCE "
        "(Informado: "
        "\"2\" - o Certo: \"1\").";
    // One row per file: the same fault on later lines of a file counts as a duplicate.
    EXPECT_EQ(log(),
              (std::vector<std::string>{"ERRO | PCT0325.TXT | Tipo da Unidade Orçamentária | 1 | " + d,
                                        "ERRO | LNC0325.TXT | Tipo da Unidade Orçamentária | 1 | " + d}));
    const QStringList lnc = linhasDe("LNC0325.TXT");
    ASSERT_EQ(lnc.size(), 11);
    for (const QString& l : lnc.mid(0, 10)) EXPECT_EQ(l.mid(2, 2), "02") << l.left(20).toStdString();
    EXPECT_EQ(linhasDe("PCT0325.TXT").at(12).mid(2, 2), "02");
    EXPECT_EQ(janela_.rows.at(1).status, "1 REGISTROS COM ERROS!");
}

}  // namespace
