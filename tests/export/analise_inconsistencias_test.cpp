/*
 * Stores faulty values in a test database and compares what AnaliseInconsistencias writes in its
 * Memo, before an export, with the text expected. AnaliseTest provides a March 2025 that yields no
 * findings; its tests add rows through the connection of dm_ and run the analysis on that same
 * module, so rows must be stored before the call. Several tests are tables of cases that pair the
 * options of a run with the lines or fragments they should produce. RunAnaliseTest drives the
 * analysis through ExecucaoGeracao, where the configuration checks come first and a finding stops
 * the run.
 */
#include "data/data_module.h"
#include "export/ajusta_dados.h"
#include "export/analisa_inconsistencias.h"
#include "export/checagens_configuracao.h"
#include "export/dotacao_restos.h"
#include "export/execucao_geracao.h"
#include "export/tabelas_tce.h"
#include "platform/widgets/scripted_dialogs.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

// Prefix of a block's title line in the memo. The expected texts are built with it in bloco and
// lancamentosForaDoPlano, so a change of the heading is made here once.
const QString H = "########## => ";

// March 2025 of the prefeitura (1): one expense item, its budget copy and one closed journal
// entry, which is a month without findings.
class AnaliseTest : public testsupport::SchemaTest {
  public:
    // The baseline is written through the schema's own connection, which is then closed; from
    // there on the tests work through dm_, pointed at the same database. The module's hook before
    // connecting is cleared and the path set by hand, so that db() opens the test database.
    void SetUp() override {
        SchemaTest::SetUp();
        preparaBaseGeracao(conn());
        conn().execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FONINDUSO, FONGRUPO, FONCODIGO, VINGRUPO, ELEMENTO, "
            "CODLO, BALCO) VALUES (10, 1, 'N', 0, '1', '00', '000', '51', '02010001', '331101')");
        // The source of funds here (0, '1', '00', '000') repeats that of item 10 in DESDIS. The
        // two tables are compared by the source check, and a difference between them would be a
        // finding, as the case "fonte das despesas" shows.
        conn().execute(
            "INSERT INTO DESORC (FICHA, EMPRESA, FONINDUSO, FONGRUPO, FONCODIGO, VINGRUPO) "
            "VALUES (10, 1, 0, '1', '00', '000')");
        // One journal entry is enough to keep the closing check silent; the case "fechamento"
        // deletes it to get the finding. It is dated in January, so it lies outside the March that
        // most tests analyse, and it has no account, which matters to the tests that read
        // January's journal.
        conn().execute("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE) VALUES (1, 1, '2025-01-31')");
        conn().disconnect();
        dm_ = std::make_unique<TDM>();
        dm_->Conexao.beforeConnect = nullptr;
        dm_->Conexao.params().database = db_->path();
    }
    // Releasing the module here also lets a test call TearDown and SetUp itself to start again
    // from the baseline, as EachCheckWithItsFindings does for its cases.
    void TearDown() override { dm_.reset(); }

    // SetUp leaves the module's connection closed, so it is opened on first use. Tests that store
    // rows through sql() need no connection step of their own.
    db::Connection& db() {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        return dm_->Conexao;
    }
    void sql(const QString& s) { db().execute(s); }
    // Runs one analysis of March for entity 1 on a new object, so no Memo text carries over from
    // an earlier call. The two flags stand for the window's optional checks; the other options
    // keep their defaults. Whatever a test expects, the result must be true exactly when Memo has
    // lines; that check is not fatal, and the memo is still returned for the caller's comparison.
    QStringList analisa(bool* achou = nullptr, bool cnpj = true, bool contrato = true) {
        AnaliseInconsistencias a(*dm_);
        a.EmpresaGeracao = "1";
        a.CheckCnpjCpf = cnpj;
        a.CheckFornecedorContrato = contrato;
        const bool r = a.Analisa_Inconsistencias("03 - MARÇO");
        if (achou) *achou = r;
        EXPECT_EQ(r, !a.Memo.isEmpty());
        return a.Memo;
    }
    // One check's block in the memo.
    static QStringList bloco(const QString& titulo, const QStringList& linhas) {
        // A block is a blank line, the title, a blank line, the findings and a closing blank line:
        // four lines more than its findings. Blocks are joined with + in the order of the checks,
        // which leaves two blank lines between neighbours.
        return QStringList{QString(), H + titulo, QString()} + linhas + QStringList{QString()};
    }

    std::unique_ptr<TDM> dm_;
};

TEST_F(AnaliseTest, MonthWithoutFindingsLeavesTheMemoEmpty) {
    // Starts as true so that the last expectation proves that the call itself set it to false.
    bool achou = true;
    EXPECT_TRUE(analisa(&achou).isEmpty());
    EXPECT_FALSE(achou);
}

// Each case runs on a fresh baseline and its memo is compared whole. A case therefore proves two
// things: that its own check writes these lines, and that the other checks stay silent about the
// rows it adds. A new row must be complete enough not to wake another check.
TEST_F(AnaliseTest, EachCheckWithItsFindings) {
    struct Case {
        const char* nome;
        std::function<void(AnaliseTest&)> prepara;
        QStringList memo;
    };
    const QString Q = "\"";
    const std::vector<Case> cases = {
        {"fornecedores",
         [](AnaliseTest& t) {
             // Suppliers 12 and 13 differ in the last check digit alone, 80 against 81, and so do
             // 14 and 15 with 24 against 25; the first of each pair is the wrong one. CODTIP
             // selects the check and the wording: '01' reports a CNPJ, '02' a CPF.
             t.sql(
                 "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (12, 'ACME LTDA', "
                 "'11.222.333/0001-80', '01')");
             t.sql(
                 "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (13, 'BOA LTDA', "
                 "'11.222.333/0001-81', '01')");
             t.sql(
                 "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (14, 'JOSE', '529.982.247-24', "
                 "'02')");
             t.sql(
                 "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (15, 'MARIA', '529.982.247-25', "
                 "'02')");
             // The same number passes for supplier 15 under CODTIP '02' and is reported here under
             // '03', so the finding comes from the type and not from the digits alone.
             t.sql(
                 "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (16, 'EXTERIOR', '529.982.247-25', "
                 "'03')");
             // Suppliers 17 and 18 hold '1', which is no valid number, yet neither is expected in
             // the memo: 17 has no commitment and 18 has one in February. Suppliers are read
             // through the commitments of the analysed month.
             t.sql("INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (17, 'SEM EMPENHO', '1', '03')");
             t.sql("INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (18, 'FEVEREIRO', '1', '03')");
             // A single arg(c) fills the three places of %1, so supplier 12 gets commitment 12
             // with number 12, and so on up to 16.
             for (int c = 12; c <= 16; ++c)
                 t.sql(QString("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) "
                               "VALUES (%1, 10, %1, '2025-03-10', 10, %1)")
                           .arg(c));
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (18, 10, 18, "
                 "'2025-02-10', 10, 18)");
         },
         bloco("VERIFICANDO CPF/CNPJ DOS FORNECEDORES",
               {"Fornecedor: 000012 - ACME LTDA com o CNPJ inválido",
                "Fornecedor: 000014 - JOSE com o CPF inválido",
                "Fornecedor: 000016 - EXTERIOR com o CPF/CNPJ inválido"})},
        {"reforço",
         [](AnaliseTest& t) {
             // Of the three reinforcement commitments, number 7 is reported: 8 is in March but has
             // the value 0, which is the very state the proposed solution asks for, and 9 is dated
             // in April. The message pads the number to six digits and writes 1234.5 as 1.234,50.
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, REFORCO) "
                 "VALUES (1, 10, 7, 'GL', '2025-03-04', 1234.5, 'S')");
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, REFORCO) "
                 "VALUES (2, 10, 8, 'GL', '2025-03-04', 0, 'S')");
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, REFORCO) "
                 "VALUES (3, 10, 9, 'GL', '2025-04-04', 10, 'S')");
         },
         bloco("VERIFICANDO EMPENHOS DE REFORÇO",
               {"Encontrados Empenhos de Reforço dentro do mês. Procedimento não permitido pelo SAEPC "
                "(Sistema de Análise "
                "e Envio de Prestação de Contas)",
                "Solução: Zerar o valor dos empenhos abaixo.",
                "Empenho: 000007/GL   Data: 04/03/2025   Ficha: 10   Valor: 1.234,50"})},
        {"unidade da obra",
         [](AnaliseTest& t) {
             // The work's unit 02050001 is compared with the unit of the commitment's item,
             // 02010001 on item 10 of the baseline. The work is stored under entity 2 and is still
             // compared, because the commitment of entity 1 points to it through CODOBRA.
             t.sql(
                 "INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, CODLO, LAT_INICIAL, "
                 "LONG_INICIAL, QUANT, UNIDADE, SITUACAO) VALUES (3, 2025, 2, 'PONTE', 'RIO', '02050001', "
                 "'20153000', '54301200', 1, 'UN', 'EM ANDAMENTO')");
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODOBRA) "
                 "VALUES (1, 10, 21, 'OR', '2025-03-04', 10, 3)");
         },
         bloco(
             "VERIFICANDO A UNIDADE EXECUTORA DA OBRA COM A DO EMPENHO",
             {"Empenho: 000021/OR - Unid.Executora da Obra (02050001) diferente da Unid.Executora do Empenho "
              "(02010001)"})},
        {"obras",
         [](AnaliseTest& t) {
             // The latitude '201530' has six digits where the layout GGMMSSSS needs eight, and is
             // reported. The longitude '-54.301200' has eight digits once the sign and the dot are
             // left out, and is accepted.
             t.sql(
                 "INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, CODLO, LAT_INICIAL, "
                 "LONG_INICIAL, QUANT, UNIDADE, SITUACAO) VALUES (4, 2025, 1, 'ESCOLA', 'CENTRO', "
                 "'02010001', "
                 "'201530', '-54.301200', 10, 'M2', 'EM ANDAMENTO')");
             // Work 5 gives eight findings, one for each field left empty. Its CODLO is filled,
             // but '02' is too short for an executing unit and is reported as not informed. The
             // work is of 2024, so the check is not limited to works of the current year.
             t.sql("INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, CODLO) VALUES (5, 2024, 1, '02')");
         },
         bloco("VERIFICANDO CADASTRO DE OBRAS",
               {"Obra: 000004/2025 com o campo \"Latitude Inicial\" inválido, efetue a correção de acordo "
                "com o Layout "
                "do ORDAX GGMMSSSS(Campo Numérico - GG: Graus, MM: Minutos, SSSS: Segundos)",
                "Obra: 000005/2024 com o campo \"Situação\" não informado",
                "Obra: 000005/2024 com o campo \"Unidade Executora\" não informado",
                "Obra: 000005/2024 com o campo \"Descrição da Obra\" não informado",
                "Obra: 000005/2024 com o campo \"Localização da Obra\" não informado",
                "Obra: 000005/2024 com o campo \"Latitude Inicial\" não informado",
                "Obra: 000005/2024 com o campo \"Longitude Inicial\" não informado",
                "Obra: 000005/2024 com o campo \"Unidade de Medida\" não informado",
                "Obra: 000005/2024 com o campo \"Quantidade\" não informado"})},
        {"contratos",
         [](AnaliseTest& t) {
             // Contract 30 breaks three rules at once and gives three blocks: its supplier 5 is
             // not the 9 of the commitment, its term starts in June and ends in the January
             // before, and its publication in 2026 is later than the year 2025 being exported.
             t.sql(
                 "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, VIGENI, VIGENF, DTPUBL) "
                 "VALUES (30, 1, 5, '2025-06-01', '2025-01-01', '2026-01-05')");
             t.sql(
                 "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, VIGENI, VIGENF, DTPUBL) "
                 "VALUES (31, 1, 6, '2025-01-01', '2025-12-31', '2026-01-05')");  // no commitment in March
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CONTRATO) "
                 "VALUES (1, 10, 40, '2025-03-04', 10, 9, 30)");
             // Contract 31 has the same late publication date as contract 30, but its commitment
             // is of January. It stays out of the memo because contracts, like suppliers, are
             // reached through the commitments of the month.
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CONTRATO) "
                 "VALUES (2, 10, 41, '2025-01-04', 10, 6, 31)");
         },
         bloco("CONTRATOS - Verificação dos Fornecedores",
               {"Empenho: 000040 - Contrato: 30 fornecedor do empenho (000009) diferente do fornecedor do "
                "contrato "
                "(000005)."}) +
             bloco("CONTRATOS - Verificação da Data de Vigência...",
                   {"Contrato: 30 com a Data Inicial maior que a Data Final da Vigência."}) +
             bloco("CONTRATOS - Verificação da Data de Publicação...",
                   {"Contrato: 30 com a Data de Publicação (05/01/2026) maior que o exercício atual."})},
        {"ordens de pagamento",
         [](AnaliseTest& t) {
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (1, 10, 50, '2025-03-04', "
                 "10)");
             // A history made of blanks counts as empty. The message identifies the order by
             // ORDPGSEQ, 77, and not by its key ORDPG, 1; order 78 is the same but for its text
             // and is not reported.
             t.sql(
                 "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, PRODU) VALUES (1, 77, 1, "
                 "'2025-03-05', '  ')");
             t.sql(
                 "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DTPAG, PRODU) VALUES (2, 78, 1, "
                 "'2025-03-05', 'PGTO')");
             t.sql("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (1, 1, 1)");
             t.sql("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (2, 1, 1)");
         },
         bloco("ORDENS DE PAGAMENTO - Histórico da OP",
               {"Ordem de Pagamento: 77 com o campo Histórico vazio."})},
        {"fichas extra",
         [](AnaliseTest& t) {
             // The class has a type and a subtype but no further breakdown, so item 1 gets a
             // single line. Item 2 has no class and gets three lines, while item 3, whose class 13
             // does not exist, gets one line about the broken link instead of three about missing
             // data.
             t.sql("INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO) VALUES (1, 1, 2)");
             t.sql("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, COD_TIPOEXTRA) VALUES (1, 1, '211201', 1)");
             t.sql("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO) VALUES (2, 1, '211202')");
             // Linked to a class deleted since.
             t.sql("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, COD_TIPOEXTRA) VALUES (3, 1, '211203', 13)");
             t.sql("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO) VALUES (5, 1, '321101')");  // carried-over
                                                                                          // commitments
         },
         bloco("VERIFICANDO FICHAS EXTRA-ORÇAMENTÁRIA",
               {"Ficha Extra: 1 sem informação do Desdobramento do SubTipo.",
                "Ficha Extra: 2 sem informação do Tipo.", "Ficha Extra: 2 sem informação do SubTipo.",
                "Ficha Extra: 2 sem informação do Desdobramento do SubTipo.",
                "Ficha Extra: 3 vinculada ao Tipo de Lançamento 13, que não existe no cadastro de tipos.",
                QString(),
                "==> Para Corrigir (Neste Sistema) abra Menu Configurações - Tipo Ficha Extra - Procure os "
                "campos que "
                "estiverem faltando informação na coluna Tipo, SubTipo e Desdobramento do Subtipo",
                "==> Ficha vinculada a um tipo que não existe: abra Menu Configurações - Ficha Extra, clique "
                "2 vezes "
                "na ficha e vincule a ela um Tipo de Lançamento existente"})},
        {"restos a pagar",
         [](AnaliseTest& t) {
             t.sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (90, 1, 'S', '321101')");
             // This commitment has its unit, functional code and category complete and gives no
             // finding. The next one fails in all three: ' 0201 ' has four digits without its
             // blanks, '04.122' stops after the subfunction, and the category is NULL. The year
             // printed is ANO_RESTO, not the year of DATAE.
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, ANO_RESTO, CODLO_ANT, CFPRO_ANT, "
                 "CATEC_ANT) "
                 "VALUES (1, 90, 3, '2025-01-02', 10, '2023', '020100', '04.122.0001.2001.0001', "
                 "'3.3.90.30.00')");
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, ANO_RESTO, CODLO_ANT, CFPRO_ANT, "
                 "CATEC_ANT) "
                 "VALUES (2, 90, 4, '2025-01-02', 10, '2024', ' 0201 ', '04.122', NULL)");
         },
         bloco("VERIFICANDO RESTOS À PAGAR", {"Empenho: 000004/2024 com Unidade Executora inválida.",
                                              "Empenho: 000004/2024 com Funcional inválida.",
                                              "Empenho: 000004/2024 com Categoria Econômica inválida.",
                                              "==> Para Corrigir abra o contas - Empenho - Quadro do Dados "
                                              "do Resto a Pagar - Campos Local, Funcional "
                                              "e Natureza"})},
        {"saldo das contas correntes",
         [](AnaliseTest& t) {
             t.sql("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI) VALUES ('1001', 1, '1')");
             t.sql("UPDATE TABEMPRESA SET TRAVA = NULL");  // collections of a locked month are refused
             // 10/03: paid 100,00, bank debit 99,99. 11/03: all agree. 01/01: the same difference, not
             // reported.
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, VAPAG, DTPAG, SUBEM) "
                 "VALUES (1, 10, 1, '2025-03-01', 100, 100, '2025-03-10', 0)");
             // A difference of one cent between the 100,00 paid and the 99,99 debited is enough
             // for the day to be reported, so the comparison has no tolerance of that size.
             t.sql(
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, DEBIT) VALUES (1, '1001', '2025-03-10', 99.99)");
             // The payment of 50 stands both in this commitment and in its DESSUB row. The bank
             // debit of the day is 50, so 11/03 agrees because the payment is counted once;
             // counted from both tables it would be 100 and the day would be reported.
             t.sql(
                 "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, VAPAG, DTPAG, SUBEM) "
                 "VALUES (2, 10, 2, '2025-03-01', 50, 50, '2025-03-11', 1)");
             t.sql(
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VADEM, VAPAG) VALUES (2, 1, '2025-03-11', 50, "
                 "50)");
             t.sql("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA) VALUES (1, 1, 'N')");
             t.sql("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (1, 1, '2025-03-11', 70)");
             t.sql(
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, DEBIT, CREDI) VALUES (2, '1001', '2025-03-11', "
                 "50, 70)");
             // The two sides of transfer 1, 5 out here and 5 in on the next row, must not disturb
             // the day: receipts less payments are 70 - 50 = 20, and the bank's credits less
             // debits give 20 with or without the transfer.
             t.sql(
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, DEBIT, NTRANSF) VALUES (3, '1001', '2025-03-11', "
                 "5, 1)");
             t.sql(
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, NTRANSF) VALUES (4, '1001', '2025-03-11', "
                 "5, 1)");
         },
         bloco("VERIFICANDO SALDO DAS CONTAS CORRENTES",
               {"Erro de Saldo de Conta Corrente na Data: \"10/03/2025\". Entre no Contas > Relatórios > "
                "Boletim de "
                "Caixa > e faça uma Analise de Inconsistências do periodo gerado."})},
        {"unidades de medida",
         [](AnaliseTest& t) {
             // Three units without a finding in common: 'Metro' is known by its description and
             // receives its code during the analysis, 'pacote' matches nothing and is reported,
             // and 'CX' already has a code, which is left as it stands.
             t.sql("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO) VALUES ('MT', 'Metro')");
             t.sql("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO) VALUES ('PCT', 'pacote')");
             t.sql("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, NIVRA_COD) VALUES ('CX', 'caixa', '99')");
         },
         bloco("UNIDADE DE MEDIDA - Verificação da Unidade de Medida...",
               {"Atenção! Existe no Cadastro de Unidade de Medida, itens sem código do TCE configurado para "
                "geração dos "
                "arquivos.",
                "Corrigir em Compras > Cadastros > Produtos > Cadastro de Unidades de Medida",
                "Unidade de Medida: PCT - pacote"})},
        {"fonte das despesas",
         [](AnaliseTest& t) {
             // Item 11 has the source code '01' here and '02' in DESORC. The text "0102" in the
             // finding is the budget's side: 0, then group 1, then code 02.
             t.sql(
                 "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FONINDUSO, FONGRUPO, FONCODIGO) VALUES (11, 1, "
                 "'N', 0, '1', "
                 "'01')");
             t.sql(
                 "INSERT INTO DESORC (FICHA, EMPRESA, FONINDUSO, FONGRUPO, FONCODIGO) VALUES (11, 1, 0, '1', "
                 "'02')");
         },
         bloco("DESPESAS - Verificação da Fonte de Recurso...",
               {"Atenção! Existe Despesa com a configuração da Fonte de Recurso divergente com o orçamento.",
                "Corrigir em Contas > Despesa > Fichas da Despesa > Manutenção de Ficha.",
                "Ficha: 11 - 0102"})},
        {"fechamento", [](AnaliseTest& t) { t.sql("DELETE FROM CONDIA_TCE"); },
         bloco("FECHAMENTO - Verificação de Fechamento...",
               {"Atenção! Não foi realizado nenhum fechamento mensal nesta Entidade. Acione em Contas > "
                "Diário / "
                "Razão"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // The database is rebuilt by hand before each case, since a row left by one case would
        // show up in the memo of the next. The SetUp made by the test framework is thus discarded
        // by the first pass.
        TearDown();
        SetUp();
        c.prepara(*this);
        bool achou = false;
        EXPECT_EQ(analisa(&achou), c.memo);
        EXPECT_TRUE(achou);
    }
}

// Values of the PCASP screen stored out of their domain (by another module, or before the screen
// checked them), each row named with the screen and column that mend it; values in their domain
// and blanks are not findings. The court codes are compared with the chart file when the tables'
// folder holds it.
TEST_F(AnaliseTest, PlanOfAccountsValuesOutsideTheirDomainAreListed) {
    struct Conta {
        const char* balco;
        const char* codigo;   // nullptr: NULL
        const char* enviado;  // nullptr: NULL
    };
    // The rows are grouped so that a fault shows in one block alone: accounts 1111103xx have a
    // good code and a bad month, accounts 2111101xx a good or blank month and a bad code. The
    // month needs two digits, so "5" is as wrong as "13" or "00".
    const Conta contas[] = {
        {"111110100", "111110100", "01"},        // in the domain
        {"111110200", "1.1.1.1.1.02.00", "12"},  // dots as typed: in the domain
        {"111110300", nullptr, nullptr},         // blanks: not sent, no finding
        {"111110301", "111110300", "5"},
        {"111110302", "111110300", "13"},
        {"111110303", "111110300", "X"},
        {"111110304", "111110300", "00"},
        {"211110101", "1111101", "01"},
        {"211110102", "1.1.1.1.1.01", ""},
        {"211110103", "1111101000", "02"},
        {"211110104", "999999999", "03"},  // nine digits, not an account of the chart file
    };
    // The values are bound as parameters, and an empty QVariant stores NULL. That keeps NULL apart
    // from the empty string, which account 211110102 has as its month; neither is a finding.
    for (const Conta& c : contas)
        db().execute("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES (?, ?, ?, ?)",
                     {QString::fromLatin1(c.balco), QStringLiteral("CONTA ") + QString::fromLatin1(c.balco),
                      c.codigo ? QVariant(QString::fromLatin1(c.codigo)) : QVariant(),
                      c.enviado ? QVariant(QString::fromLatin1(c.enviado)) : QVariant()});
    const QStringList meses = bloco(
        "PLANO DE CONTAS - Verificação do Mês Enviado TCE...",
        {"Atenção! Existem contas do PCASP com o Enviado TCE fora dos meses 01 a 12: o arquivo PCT as deixa "
         "de fora ou as envia no mês errado.",
         "Corrigir em Cadastros > PCASP, coluna Enviado TCE.",
         "Conta: 111110301 - CONTA 111110301 com o Enviado TCE \"5\"",
         "Conta: 111110302 - CONTA 111110302 com o Enviado TCE \"13\"",
         "Conta: 111110303 - CONTA 111110303 com o Enviado TCE \"X\"",
         "Conta: 111110304 - CONTA 111110304 com o Enviado TCE \"00\""});
    const QString semAlgarismos = ", que não tem os 9 algarismos de uma conta do plano de contas do TCE";
    // These three codes fail on length once the dots are removed: "1111101" and "1.1.1.1.1.01"
    // have seven digits and "1111101000" has ten, against the nine required. That needs no chart
    // file, so the lines are the same in both cases below.
    const QStringList cabecalhoCodigos = {
        "Atenção! Existem contas do PCASP cujo Código TCE não é uma conta do plano de contas do TCE: o "
        "arquivo PCT as escreve como outra conta.",
        "Corrigir em Cadastros > PCASP, coluna Código TCE.",
        "Conta: 211110101 - CONTA 211110101 com o Código TCE \"1111101\"" + semAlgarismos,
        "Conta: 211110102 - CONTA 211110102 com o Código TCE \"1.1.1.1.1.01\"" + semAlgarismos,
        "Conta: 211110103 - CONTA 211110103 com o Código TCE \"1111101000\"" + semAlgarismos};

    struct Caso {
        const char* nome;
        bool comPlano;  // the tables' folder holds PLANO_CONTAS_MS.XML
        QStringList memo;
    };
    // The code 999999999 has the right length and can be refused just by looking it up. Without
    // the chart file the lookup is not made and the code passes, so a missing file must not turn
    // into findings.
    const Caso casos[] = {
        {"sem o arquivo do plano", false,
         meses + bloco("PLANO DE CONTAS - Verificação do Código TCE...", cabecalhoCodigos)},
        {"com o arquivo do plano", true,
         meses +
             bloco("PLANO DE CONTAS - Verificação do Código TCE...",
                   cabecalhoCodigos + QStringList{"Conta: 211110104 - CONTA 211110104 com o Código TCE "
                                                  "\"999999999\", que não é uma conta do plano de contas do "
                                                  "TCE (PLANO_CONTAS_MS.XML)"})},
    };
    QTemporaryDir tabelas;
    ASSERT_TRUE(tabelas.isValid());
    QTemporaryDir vazia;
    ASSERT_TRUE(vazia.isValid());
    // Fills one folder with the court's tables, the chart among them; the other folder stays
    // empty. Both cases read the same rows of the database and differ in PastaTabelas alone.
    tabelas_tce::GravaTabelasTce(tabelas.path());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AnaliseInconsistencias a(*dm_);
        a.EmpresaGeracao = "1";
        a.PastaTabelas = c.comPlano ? tabelas.path() : vazia.path();
        EXPECT_TRUE(a.Analisa_Inconsistencias("03 - MARÇO"));
        EXPECT_EQ(a.Memo, c.memo);
    }
}

TEST_F(AnaliseTest, OptionalChecksFollowTheWindowsBoxes) {
    sql("INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (16, 'EXTERIOR', '1', '03')");
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF) VALUES (30, 1, 5)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CONTRATO) VALUES (1, 10, 1, "
        "'2025-03-04', 10, 16, "
        "30)");
    // Ten lines are two blocks of five, each with four lines of frame and one finding: the invalid
    // number of supplier 16, and supplier 16 of the commitment against supplier 5 of the contract.
    // The second call on the same rows, with both boxes off, must give nothing.
    EXPECT_EQ(analisa(nullptr, true, true).size(), 10);
    EXPECT_TRUE(analisa(nullptr, false, false).isEmpty());
}

// Values stored before the screens checked them, each stored straight in the database: the entity's
// CNPJ and consolidation number, the CRC/OAB and the outsourced firm's CNPJ of the persons the unit
// file writes, the previous-year codes of the carried commitments. Only the entity of the run is
// read; values the files take as they are, and those no file writes, are not named.
TEST_F(AnaliseTest, CourtCodesAndCnpjsOutOfTheirDomain) {
    sql("UPDATE TABEMPRESA SET CGC = '12.345.678/0001-00', COD_TCE = '101' WHERE EMPRESA = 1");
    // Entity 2 gets values as wrong as those of entity 1. They are absent from the expected memo,
    // which proves that the analysis reads the entity of the run alone.
    sql("UPDATE TABEMPRESA SET CGC = '1', COD_TCE = '123' WHERE EMPRESA = 2");
    const char* const pessoas[] = {
        "1, 1, 'CONTADOR', 'PAULO', 'CRC-MS 012345/O-8 XY', '11.222.333/0001-80'",
        "2, 1, 'SETOR JURIDICO', 'ANA', 'OAB12345/MS', NULL",
        "3, 1, 'GESTOR', 'GIL', 'CRC-MS 012345/O-8 XY', '1'",  // no registration in the file
        "4, 1, 'CONTADOR', 'RUI', '012345/O-8', '11.222.333/0001-81'",
        "5, 1, 'SETOR JURIDICO', 'EVA', '12345678', NULL",
        "6, 2, 'CONTADOR', 'LIA', 'CRC-MS 012345/O-8 XY', '1'",  // another entity
    };
    // The listed text is the complete list of values of a row. For the accountant the limit is 11
    // characters: '012345/O-8' has 10 and passes, the longer text of PAULO has 20. For the legal
    // department it is 8 digits: '12345678' passes, 'OAB12345/MS' does not.
    for (const char* p : pessoas)
        sql(QStringLiteral(
                "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, NOME, CRC, CNPJ_EMPRESA_TERC) "
                "VALUES (") +
            QString::fromLatin1(p) + u')');
    // Items 20 and 21 have the account 321101, which makes their commitments carried ones; item 10
    // has another account. Commitment 34 therefore repeats the bad values of 30 on item 10 without
    // being reported.
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (20, 1, 'N', '321101')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (21, 2, 'N', '321101')");
    // PKEMP, FICHA, NEMPG, FRG, FRC, CATEC_ANT2, CODUNI_MS
    const char* const empenhos[] = {
        "30, 20, 7, '1', '1', '339039', 123",        "31, 20, 8, '12', '01', NULL, -5",
        "32, 20, 9, '1', '01', '33903900', 12",
        "35, 20, 11, '1', '01', '3.3.90.39.00', 12",  // dotted: the files take it without its dots
        "33, 21, 7, '1', '1', '339039', 123",         // another entity
        "34, 10, 10, '1', '1', '339039', 123",        // not a carried commitment
    };
    // The shared tail gives each row complete previous-year codes, so the check of missing data in
    // carried commitments stays silent and the findings come from the columns that vary. The six
    // digits '339039' of commitment 30 are not reported: it is dated 2024, and the second category
    // matters for older years, as the test StoredValuesStopTheRunOnlyWhereItsFilesCarryThem shows.
    for (const char* e : empenhos)
        sql(QStringLiteral("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, FRG, FRC, CATEC_ANT2, CODUNI_MS, DATAE, "
                           "VADEM, CODLO_ANT, CFPRO_ANT, CATEC_ANT) VALUES (") +
            QString::fromLatin1(e) +
            QStringLiteral(", '2024-05-02', 10, '020100', '04.122.0001.2.001.000', '3.3.90.39.00')"));

    const QString cnpj =
        "os dígitos verificadores não conferem com o número; confira o CNPJ no cartão da empresa "
        "e digite-o de novo";
    const QString unidade =
        "o código da unidade tem duas posições nos arquivos do Tribunal; digite um número de 1 a 99";
    bool achou = false;
    // The blocks come in a fixed order: entity, persons, carried commitments. Within the last one
    // a commitment can have more than one line, as 30 has for its unit 123 and its FRC "1", and
    // the lines follow the commitment's number.
    EXPECT_EQ(
        analisa(&achou),
        bloco("ENTIDADE - Verificação do CNPJ e do Número de Consolidação...",
              {"Atenção! Existe na Entidade valor que os arquivos ORGAO e UOC não recebem como está.",
               "Corrigir em Configurações > Entidades > campos CNPJ e Num. Consolid.",
               "Entidade: 1 - PREFEITURA MUNICIPAL - CNPJ \"12.345.678/0001-00\": " + cnpj,
               "Entidade: 1 - PREFEITURA MUNICIPAL - Num. Consolid. \"101\": o arquivo UOC do Tribunal tem "
               "duas "
               "posições para o número de consolidação; digite um número de 0 a 99"}) +
            bloco(
                "RESPONSÁVEIS - Verificação do CRC/OAB e do CNPJ da Empresa Terceirizada...",
                {"Atenção! Existe Responsável com valor que o arquivo UOC não recebe como está.",
                 "Corrigir em Configurações > Responsáveis > campos CRC/OAB e CNPJ da Empresa Terceirizada",
                 "Responsável: 1 - PAULO (CONTADOR) - CRC/OAB \"CRC-MS 012345/O-8 XY\": o arquivo UOC do "
                 "Tribunal "
                 "guarda 11 caracteres do CRC do contador; digite o registro em até 11 caracteres, como "
                 "012345/O-8",
                 "Responsável: 1 - PAULO (CONTADOR) - CNPJ da Empresa Terceirizada \"11.222.333/0001-80\": " +
                     cnpj,
                 "Responsável: 2 - ANA (SETOR JURIDICO) - CRC/OAB \"OAB12345/MS\": o arquivo UOC do Tribunal "
                 "guarda "
                 "o número da OAB do setor jurídico em 8 algarismos; digite só os algarismos, como 12345"}) +
            bloco(
                "RESTOS A PAGAR - Verificação da Correlação da Categoria Econômica...",
                {"Atenção! Existe Empenho de Restos a Pagar com código do exercício anterior que os arquivos "
                 "LQD, "
                 "OPS e RSP não recebem como está.",
                 "Corrigir em Configurações > Categ. Econ de Restos a Pagar > colunas Categ. Econ. (ANTIGA), "
                 "Cod.Unidade (ANTIGA), FRG e FRC (empenhos até 2013; os demais no Contas > Empenho > Quadro "
                 "dos "
                 "Dados do Resto a Pagar)",
                 "Empenho: 000007 (Nº Lançto. 30) - Cod.Unidade (ANTIGA) \"123\": " + unidade,
                 "Empenho: 000007 (Nº Lançto. 30) - FRC \"1\": a especificação da fonte de recurso tem 2 "
                 "algarismos nos arquivos do Tribunal; digite-a com o zero à esquerda, como 01",
                 "Empenho: 000008 (Nº Lançto. 31) - Cod.Unidade (ANTIGA) \"-5\": " + unidade,
                 "Empenho: 000008 (Nº Lançto. 31) - FRG \"12\": o grupo da fonte de recurso tem 1 algarismo "
                 "nos "
                 "arquivos do Tribunal; digite-o como 1"}));
    EXPECT_TRUE(achou);
}

// A past-year liquidation's "Dotação Original" that is none of the allocations the RSP file computes
// for the entity's unpaid commitments of that number, with the run's unit and "Preservar Dotação
// Antiga", is named with the screen and field that mend it. Commitments of the prefeitura (sheet
// 20, account 3211): 123 of 2024 without its own unit, 124 of 2024 of unit 03, 125 of 2013 with a
// second category.
TEST_F(AnaliseTest, PastYearLiquidationsWhoseAllocationMatchesNoCommitment) {
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (20, 1, '321101')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (21, 2, '321101')");
    sql("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FORNECEDOR')");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CODLO_ANT, CFPRO_ANT, CATEC_ANT, "
        "CATEC_ANT2, CODUNI_MS) VALUES (30, 20, 123, '2024-05-10', 100, 1, '020500', "
        "'04.122.0002.2003.0000', "
        "'3.3.90.36.00', NULL, NULL)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CODLO_ANT, CFPRO_ANT, CATEC_ANT, "
        "CATEC_ANT2, CODUNI_MS) VALUES (31, 20, 124, '2024-06-01', 50, 1, '020500', '10.301.0001.1005.0000', "
        "'3.1.90.11.00', NULL, 3)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CODLO_ANT, CFPRO_ANT, CATEC_ANT, "
        "CATEC_ANT2, CODUNI_MS) VALUES (32, 20, 125, '2013-03-01', 70, 1, '020500', '04.122.0002.2003.0000', "
        "'3.3.90.36.00', '3.3.90.30.00', NULL)");
    // Same number 123 as the first commitment, but under entity 2's item 21. It must not serve as
    // a match for a liquidation of entity 1.
    sql("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CODLO_ANT, CFPRO_ANT, CATEC_ANT, "
        "CATEC_ANT2, CODUNI_MS) VALUES (33, 21, 123, '2024-05-10', 100, 1, '020500', "
        "'04.122.0002.2003.0000', "
        "'3.3.90.36.00', NULL, NULL)");
    const QStringList cabeca = {
        "Atenção! Existe liquidação de restos a pagar com a Dotação Original diferente da dotação do seu "
        "empenho: o arquivo RSP levaria os valores do empenho, não o Valor Original e o Valor da Baixa "
        "registrados.",
        "Corrigir em ORDAX > Cadastros > Liq.Restos > Campo Dotação Original"};
    // Without findings the expected memo is empty rather than a heading with nothing under it,
    // which is how the analysis leaves a check that found nothing.
    const auto achados = [&](const QStringList& linhas) {
        return linhas.isEmpty() ? QStringList()
                                : bloco("VERIFICANDO A DOTAÇÃO ORIGINAL DAS LIQUIDAÇÕES DE RESTOS A PAGAR",
                                        cabeca + linhas);
    };
    struct Caso {
        int empresa, empenho;
        const char* dotacao;  // nullptr: NULL
        // Without a value the unit comes from the entity's own record. With one it is the unit
        // chosen for the run, which is used for commitments that have no unit of their own.
        std::optional<QString> unidade;
        bool dotacao2012;
        QStringList memo;
    };
    // Built from commitment 123: program 0002, unit 01, function 04, subfunction 122, action 2003
    // and category 33903600. The program stands third in CFPRO_ANT, '04.122.0002.2003.0000', and
    // moves to the front. The liquidation normally stores the same digits without dots.
    const QString a123 = "0002.01.04.122.2003.33903600";
    // Commitment 124 has unit 3 of its own, so 03 is expected even when the run's unit is 02.
    // Commitment 125 has two categories: 33903000, the second, is the right one with
    // CheckDotacao2012 and 33903600 without it, so the same stored text is accepted in one case
    // and reported in another.
    const std::vector<Caso> casos = {
        // As the file computes it, with the entity's unit or the run's.
        {1, 123, "00020104122200333903600", std::nullopt, false, {}},
        {1, 123, "00020104122200333903600", QString("01"), false, {}},
        {1, 123, "00020104122200333903600 ", QString("01"), false, {}},
        {1, 124, "00010310301100531901100", QString("02"), false, {}},
        {1, 125, "00020104122200333903000", QString("01"), true, {}},
        {1, 125, "00020104122200333903600", QString("01"), false, {}},
        {1, 123, nullptr, std::nullopt, false, {}},
        {1, 123, "  ", std::nullopt, false, {}},
        {2, 123, "OUTRA", std::nullopt, false, {}},  // another entity's
        // In the forms the screen takes (stored before it stored one form), read as it reads them.
        {1, 123, "04.122.0002.2003 3.3.90.36.00", std::nullopt, false, {}},
        {1, 123, "0002.01.04.122.2003.33903600", std::nullopt, false, {}},
        {1, 125, "04.122.0002.2003 3.3.90.30.00", QString("01"), true, {}},
        // Left out by the file.
        {1, 123, "04.122.0002.2003 3.3.90.30.00", std::nullopt, false,
         achados({"Empenho: 000123, OP: 1, Liquidação: 1, com a Dotação Original \"04.122.0002.2003 "
                  "3.3.90.30.00\", que não é a do empenho (" +
                  a123 + ")."})},
        {1, 123, "DOTAÇÃO 2024", std::nullopt, false,
         achados(
             {"Empenho: 000123, OP: 1, Liquidação: 1, com a Dotação Original \"DOTAÇÃO 2024\", que não é a "
              "do empenho (" +
              a123 + "). Digite-a como a tela a recebe: " + dotacao_restos::kFormato + "."})},
        {1, 123, "00020104122200333903600", QString("02"), false,
         achados(
             {"Empenho: 000123, OP: 1, Liquidação: 1, com a Dotação Original \"00020104122200333903600\", "
              "que não é a do empenho (0002.02.04.122.2003.33903600)."})},
        {1, 125, "00020104122200333903600", QString("01"), true,
         achados(
             {"Empenho: 000125, OP: 1, Liquidação: 1, com a Dotação Original \"00020104122200333903600\", "
              "que não é a do empenho (0002.01.04.122.2003.33903000)."})},
        {1, 999, "00020104122200333903600", std::nullopt, false,
         achados(
             {"Empenho: 000999, OP: 1, Liquidação: 1, com a Dotação Original \"00020104122200333903600\": "
              "a entidade não tem empenho de restos a pagar com esse número."})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1/%2 \"%3\" unidade %4 %5")
                         .arg(c.empresa)
                         .arg(c.empenho)
                         .arg(c.dotacao ? c.dotacao : "NULL", c.unidade.value_or("da entidade"))
                         .arg(c.dotacao2012)
                         .toStdString());
        // One liquidation at a time: the row of the previous case goes before the new one is
        // stored. The commitments inserted above stay, since the cases change just the liquidation
        // and the options.
        sql("DELETE FROM KAVRO_LIQRESTOS");
        db().execute(
            "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DOTACAO_ORIGINAL, VALOR_ORIGINAL) "
            "VALUES (?, ?, 1, 1, ?, 10)",
            {c.empresa, c.empenho, c.dotacao ? QVariant(QString(c.dotacao)) : QVariant()});
        AnaliseInconsistencias a(*dm_);
        a.EmpresaGeracao = "1";
        a.Unidade = c.unidade;
        a.CheckDotacao2012 = c.dotacao2012;
        EXPECT_EQ(a.Analisa_Inconsistencias("03 - MARÇO"), !c.memo.isEmpty());
        EXPECT_EQ(a.Memo, c.memo);
    }
}

// A stored value stops the run only when a file of the run would carry it: each is checked under the
// conditions its writers select it (the files ticked, "Gerar Arquivos do Plano de Contas", "Preservar
// Dotação Antiga" and the commitment's year) and named then, silent otherwise. Stored once, every kind:
// carried commitments of the prefeitura with a second category of 7 digits (of 2013, 2014, 2015 and
// 2024), with a unit of 3 digits, with a source group of 2; a chart account without a court code sent
// in "13", one with a code sent in "13", one without a code moved by the journal in March and June,
// one without a code moved only by an opening line dated in February; the entity's consolidation
// number "001" (the UOC writes "01") and a CNPJ with wrong check digits; its accountant's CRC of
// more than 11 characters and outsourced firm's CNPJ with wrong check digits; a past liquidation
// registered on a commitment the entity does not have.
TEST_F(AnaliseTest, StoredValuesStopTheRunOnlyWhereItsFilesCarryThem) {
    // '001' has three characters but its value is 1, which fits the two positions. It is a
    // control: no case below lists "consolidação", so the number must not be named even when the
    // UOC is among the files.
    sql("UPDATE TABEMPRESA SET CGC = '12.345.678/0001-00', COD_TCE = '001' WHERE EMPRESA = 1");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO) VALUES (20, 1, 'N', '321101')");
    // PKEMP, NEMPG, DATAE, FRG, CATEC_ANT2, CODUNI_MS
    const char* const empenhos[] = {
        "40, 41, '2013-05-02', '1', '3.3.90.39', 1", "41, 42, '2014-05-02', '1', '3.3.90.39', 1",
        "42, 43, '2015-05-02', '1', '3.3.90.39', 1", "43, 44, '2024-05-02', '1', '3.3.90.39', 1",
        "44, 45, '2024-05-02', '1', NULL, 123",      "45, 46, '2024-05-02', '12', NULL, 1",
    };
    // Each row varies in one column besides its date, so a line of the memo points to a single
    // cause. Commitments 40 to 43 share the same second category and differ in the year, which is
    // what decides the files that would carry it.
    for (const char* e : empenhos)
        sql(QStringLiteral(
                "INSERT INTO DESPES (PKEMP, NEMPG, DATAE, FRG, CATEC_ANT2, CODUNI_MS, FICHA, FRC, VADEM, "
                "CODLO_ANT, CFPRO_ANT, CATEC_ANT) VALUES (") +
            QString::fromLatin1(e) +
            QStringLiteral(", 20, '01', 10, '020100', '04.122.0001.2.001.000', '3.3.90.39.00')"));
    // A bad month on an account without a court code is expected in no case, whereas the same
    // month on the next account, which has a code, is named for the PCT and for the LNC.
    sql("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES ('111110900', 'SEM CODIGO', "
        "NULL, "
        "'13')");
    sql("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES ('111110901', 'COM CODIGO', "
        "'111110100', '13')");
    sql("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES ('111115101', 'BANCO', '', "
        "'01')");
    sql("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CHAVE, EVENTO) VALUES (2, 1, "
        "'2025-03-10', "
        "'111115101', 10, 'OP.1', '3.P.001')");
    sql("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CHAVE, EVENTO) VALUES (3, 1, "
        "'2025-06-10', "
        "'111115101', 10, 'OP.2', '3.P.001')");
    sql("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES ('111115102', 'ABERTURA', "
        "NULL, '01')");
    // Key and event are both NULL, which marks an opening line. January takes such lines whatever
    // their date, so this one of February is expected in January and also in July, whose period
    // covers the first half of the year.
    sql("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CHAVE, EVENTO) VALUES (4, 1, "
        "'2025-02-14', '111115102', 10, NULL, NULL)");
    sql("INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DOTACAO_ORIGINAL) VALUES (1, 999, 1, "
        "1, "
        "'00020104122200333903600')");
    sql("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, NOME, CRC, CNPJ_EMPRESA_TERC) VALUES (1, 1, "
        "'CONTADOR', 'PAULO', 'CRC-MS 012345/O-8 XY', '11.222.333/0001-80')");

    // What each stored value reads like in the memo.
    const std::map<std::string, QString> valores = {
        {"categoria 2013", "Empenho: 000041 (Nº Lançto. 40) - Categ. Econ."},
        {"categoria 2014", "Empenho: 000042 (Nº Lançto. 41) - Categ. Econ."},
        {"categoria 2015", "Empenho: 000043 (Nº Lançto. 42) - Categ. Econ."},
        {"categoria 2024", "Empenho: 000044 (Nº Lançto. 43) - Categ. Econ."},
        {"unidade", "Empenho: 000045 (Nº Lançto. 44) - Cod.Unidade (ANTIGA) \"123\""},
        {"fonte", "Empenho: 000046 (Nº Lançto. 45) - FRG \"12\""},
        {"enviado sem código", "Conta: 111110900"},
        {"enviado", "Conta: 111110901 - COM CODIGO com o Enviado TCE \"13\""},
        {"sem código", "Conta: 111115101 - BANCO"},
        {"abertura sem código", "Conta: 111115102 - ABERTURA"},
        {"consolidação", "Num. Consolid. \""},
        {"cnpj", "CNPJ \"12.345.678/0001-00\""},
        {"crc", "CRC/OAB \"CRC-MS 012345/O-8 XY\""},
        {"terceirizada", "CNPJ da Empresa Terceirizada \"11.222.333/0001-80\""},
        {"dotação", "Empenho: 000999, OP: 1, Liquidação: 1"},
    };
    struct Caso {
        const char* nome;
        const char* mes;
        std::vector<const char*> arquivos;  // empty: every file
        bool plano, dotacao2012;
        // Names from the table above that must appear in the memo; those not listed must be
        // absent. "consolidação", "categoria 2024" and "enviado sem código" are listed by no case
        // and serve as controls.
        std::set<std::string> nomeados;
    };
    // With CheckDotacao2012 set, the year limit of the second category depends on the file: 2013
    // for the OPS, up to 2014 for the RSP and up to 2015 for the AOP. A run of all files takes the
    // widest of them. The source group is named for the LQD alone, the unit for five files, and
    // without that option no category is named.
    const std::vector<Caso> casos = {
        {"todos os arquivos",
         "03",
         {},
         true,
         false,
         {"unidade", "fonte", "enviado", "sem código", "cnpj", "crc", "terceirizada", "dotação"}},
        {"todos, Preservar Dotação Antiga",
         "03",
         {},
         true,
         true,
         {"categoria 2013", "categoria 2014", "categoria 2015", "unidade", "fonte", "enviado", "sem código",
          "cnpj", "crc", "terceirizada", "dotação"}},
        {"OPS, Preservar", "03", {"OPS"}, true, true, {"categoria 2013", "unidade"}},
        {"RSP, Preservar",
         "03",
         {"RSP"},
         true,
         true,
         {"categoria 2013", "categoria 2014", "unidade", "dotação"}},
        {"AOP, Preservar",
         "03",
         {"AOP"},
         true,
         true,
         {"categoria 2013", "categoria 2014", "categoria 2015", "unidade"}},
        {"LQD", "03", {"LQD"}, true, true, {"unidade", "fonte"}},
        {"ALQ", "03", {"ALQ"}, true, true, {"unidade"}},
        {"EMP", "03", {"EMP"}, true, true, {}},
        {"PCT e LNC sem Gerar Plano", "03", {"PCT", "LNC"}, false, false, {}},
        {"PCT", "03", {"PCT"}, true, false, {"enviado"}},
        {"LNC", "03", {"LNC"}, true, false, {"enviado", "sem código"}},
        {"LNC em abril", "04", {"LNC"}, true, false, {"enviado"}},
        {"LNC em janeiro (as linhas de abertura, de qualquer data)",
         "01",
         {"LNC"},
         true,
         false,
         {"enviado", "abertura sem código"}},
        {"LNC em julho (o primeiro semestre)",
         "07",
         {"LNC"},
         true,
         false,
         {"enviado", "sem código", "abertura sem código"}},
        {"UOC", "03", {"UOC"}, true, false, {"crc", "terceirizada"}},
        {"ORGAO", "03", {"ORGAO"}, true, false, {"cnpj"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AnaliseInconsistencias a(*dm_);
        a.EmpresaGeracao = "1";
        a.CheckGerarPlanoConta = c.plano;
        a.CheckDotacao2012 = c.dotacao2012;
        // Leaving ArquivoSelecionado unset stands for a run with all files, so it is assigned just
        // when the case lists some. The lambda refers to the case, which outlives the analysis
        // made in this pass.
        if (!c.arquivos.empty())
            a.ArquivoSelecionado = [&c](const QString& codigo) {
                return std::any_of(c.arquivos.begin(), c.arquivos.end(),
                                   [&](const char* x) { return codigo == QLatin1String(x); });
            };
        EXPECT_EQ(a.Analisa_Inconsistencias(QString::fromLatin1(c.mes) + " - MÊS"), !c.nomeados.empty());
        const QString memo = a.Memo.join(u'\n');
        // Checks both directions: a fragment is in the memo exactly when the case names it. Lines
        // of the memo outside this table are not compared, so a finding of another kind does not
        // fail here, and a new kind of stored value needs its own entry in the table.
        for (const auto& [nome, trecho] : valores)
            EXPECT_EQ(memo.contains(trecho), c.nomeados.count(nome) > 0) << nome << '\n'
                                                                         << memo.toStdString();
    }
    // A consolidation number past the two positions is named for the UOC; a run without it, whose
    // ORGAO reads the same row of the entity, goes on.
    sql("UPDATE TABEMPRESA SET CGC = '11.222.333/0001-81', COD_TCE = '101' WHERE EMPRESA = 1");
    // The CNPJ is valid now, so the ORGAO run has nothing left to report and must return false.
    // The UOC run would return true anyway because of the accountant's data, so the fragment with
    // "101" is what proves the number was named.
    for (const QString arquivo : {QStringLiteral("UOC"), QStringLiteral("ORGAO")}) {
        SCOPED_TRACE(arquivo.toStdString());
        const bool uoc = arquivo == QLatin1String("UOC");
        AnaliseInconsistencias a(*dm_);
        a.EmpresaGeracao = "1";
        a.ArquivoSelecionado = [&](const QString& codigo) { return codigo == arquivo; };
        EXPECT_EQ(a.Analisa_Inconsistencias("03 - MARÇO"), uoc);
        EXPECT_EQ(a.Memo.join(u'\n').contains("Num. Consolid. \"101\""), uoc)
            << a.Memo.join(u'\n').toStdString();
    }
}

// The block of journal lines on accounts the chart does not hold, with its lines.
QStringList lancamentosForaDoPlano(const QStringList& linhas) {
    // An empty list gives an empty memo, since a check without findings writes no heading. The
    // test of the periods and the test of the whole run share this text.
    return linhas.isEmpty()
               ? QStringList()
               : QStringList{QString(),
                             H + "PLANO DE CONTAS - Verificação dos Lançamentos em Contas fora do PCASP...",
                             QString(),
                             "Atenção! Existem lançamentos contábeis no período em contas que não estão no "
                             "PCASP: o arquivo LNC os deixa de fora, e os seus lançamentos ficam sem esses "
                             "valores.",
                             "Corrigir em Cadastros > PCASP, cadastrando a conta, ou no lançamento da "
                             "contabilidade (Contas > Diário / Razão)."} +
                     linhas + QStringList{QString()};
}

// A journal line on an account the chart does not hold is left out by the entries file's join, and
// its entry loses the line's amount: each line the month's LNC would carry is named with its account,
// entry, date and value. The period is the file's: the month; in January also the opening lines
// (no key, no event) of any date; in July January to June with July's own. Lines after the period,
// of another entity or on accounts of the chart are not named, nor any when the run writes no LNC
// or does not generate the entries.
TEST_F(AnaliseTest, JournalLinesOnAccountsTheChartLacksAreNamedInTheirPeriod) {
    sql("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES ('111110100', 'CAIXA', "
        "'111110100', '01')");
    // The baseline entry has no account and is dated 31/01/2025. Without this update it would be
    // named as a line outside the chart in the cases of January and July.
    sql("UPDATE CONDIA_TCE SET BALCO = '111110100'");
    // SEQUENCIA, UG, DATAE, BALCO, DEBIT, CREDI, CHAVE, EVENTO
    const char* const linhas[] = {
        "337, 1, '2025-07-15', '999990000', 72705.60, 0, 'OP.9', '3.P.001'",
        "338, 1, '2025-07-15', '111110100', 0, 72705.60, 'OP.9', '3.P.001'",  // on the chart
        "340, 1, '2025-02-14', '999990001', 0, 1500, NULL, NULL",             // an opening line
        "341, 1, '2025-03-10', '999990000', -10, 0, 'OP.1', '3.P.001'",
        "342, 1, '2025-03-11', NULL, 0, 0, 'OP.1', '3.P.001'",  // without an account
        "343, 1, '2025-09-01', '999990000', 5, 0, 'OP.5', '3.P.001'",
        "344, 2, '2025-03-10', '999990000', 7, 0, 'OP.1', '3.P.001'",  // the câmara's
    };
    for (const char* l : linhas)
        sql(QStringLiteral(
                "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CREDI, CHAVE, EVENTO) "
                "VALUES (") +
            QString::fromLatin1(l) + u')');
    // The amounts show which label is chosen: a debit other than zero gives "Débito", even when
    // negative as in entry 341, a credit gives "Crédito", and with both at zero the line says
    // "Valor: 0,00". A missing account is written "(em branco)".
    const QString l337 = "Conta: 999990000 - Lançamento: 337 - Data: 15/07/2025 - Débito: 72.705,60";
    const QString l340 = "Conta: 999990001 - Lançamento: 340 - Data: 14/02/2025 - Crédito: 1.500,00";
    const QString l341 = "Conta: 999990000 - Lançamento: 341 - Data: 10/03/2025 - Débito: -10,00";
    const QString l342 = "Conta: (em branco) - Lançamento: 342 - Data: 11/03/2025 - Valor: 0,00";
    const QString l343 = "Conta: 999990000 - Lançamento: 343 - Data: 01/09/2025 - Débito: 5,00";
    struct Caso {
        const char* nome;
        const char* mes;
        bool lnc, plano;
        QStringList nomeadas;
    };
    // The order inside a case is part of what is compared. In July it goes by account and then by
    // date: the blank account first, then 999990000 in March and July, then 999990001, although
    // that last line is of February. Entry 344 belongs to entity 2 and is in no case.
    const Caso casos[] = {
        {"março", "03", true, true, {l342, l341}},
        {"janeiro: a abertura de fevereiro", "01", true, true, {l340}},
        {"fevereiro", "02", true, true, {l340}},
        {"abril", "04", true, true, {}},
        {"julho: janeiro a julho", "07", true, true, {l342, l341, l337, l340}},
        {"setembro", "09", true, true, {l343}},
        {"julho sem o LNC", "07", false, true, {}},
        {"julho sem Gerar Arquivos do Plano de Contas", "07", true, false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AnaliseInconsistencias a(*dm_);
        a.EmpresaGeracao = "1";
        a.CheckGerarPlanoConta = c.plano;
        const bool lnc = c.lnc;
        // Deselects the LNC alone; the other files stay selected in the case without it. The
        // silence expected there is thus due to that one file.
        a.ArquivoSelecionado = [lnc](const QString& codigo) { return lnc || codigo != QLatin1String("LNC"); };
        EXPECT_EQ(a.Analisa_Inconsistencias(QString::fromLatin1(c.mes) + " - MÊS"), !c.nomeadas.isEmpty());
        EXPECT_EQ(a.Memo, lancamentosForaDoPlano(c.nomeadas));
    }
}

TEST_F(AnaliseTest, UnitsOfMeasureGetTheCourtsCode) {
    struct Case {
        const char* descricao;
        const char* sigla;
        const char* codigo;
    };
    // Either the description or the symbol is enough: "Metro" is found beside the unknown symbol
    // "XX", and "M" beside the unknown description "qualquer". With neither known, as for "pacote"
    // and "UNIDADES", the result is an empty code, which the analysis reports for the unit.
    const std::vector<Case> cases = {
        {"Metro", "XX", "11"},
        {"qualquer", "M", "11"},
        {"Mês", "MES", "53"},
        {"qualquer", "m²", "12"},
        {"Centímetro Cúbico", "Q", "15"},
        {"x", "T/KM", "24"},
        {"Dólar", "q", "62"},
        {"pacote", "pct", ""},
        {"UNIDADES", "uns", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnaliseInconsistencias::CodigoUnidadeMedida(QString::fromUtf8(c.descricao),
                                                              QString::fromUtf8(c.sigla)),
                  QString::fromLatin1(c.codigo))
            << c.descricao << " " << c.sigla;

    sql("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO) VALUES ('MT', 'Metro')");
    sql("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, NIVRA_COD) VALUES ('UN', 'Metro', '01')");  // already
                                                                                                 // coded
    EXPECT_TRUE(analisa().isEmpty());
    // The analysis also writes to the database: it stored 11 for the unit that had no code. The
    // second row has the same description with the code '01' and keeps it, so a code already there
    // is not replaced. Both queries must follow the call above.
    EXPECT_EQ(db().scalar("SELECT NIVRA_COD FROM CADUNIMEDIDA WHERE SIGLA = 'MT'").toString(), "11");
    EXPECT_EQ(db().scalar("SELECT NIVRA_COD FROM CADUNIMEDIDA WHERE SIGLA = 'UN'").toString(), "01");
}

// The export window as the run sees it (nothing to record but what the tests read).
class Janela : public JanelaSemTela<RecordingViewT<JanelaGeracao>> {
  public:
    // Holds the last state the run gave to the confirm button. Tests set it to false before a run
    // that stops, to prove that the run enabled the button again.
    bool confirmar = true;
    void habilitaConfirmar(bool s) override { confirmar = s; }
    void limpaListaArquivos() override { rows.clear(); }
};

// A monthly run of the prefeitura with the three pre-generation steps.
class RunAnaliseTest : public AnaliseTest {
  protected:
    // The base comes first because the kit and the run are built on dm_. The run receives its
    // three steps as callbacks, so the real checks are made against the test database and folders;
    // a fatal assertion on the temporary folder leaves before anything uses it.
    void SetUp() override {
        AnaliseTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        for (const char* p : {"prog", "dados", "saida", "TD"}) QDir().mkpath(dir_.filePath(p));
        tabelas_tce::GravaTabelasTce(dir_.filePath("TD"));
        kit_ = std::make_unique<GeraOrdax>(janela_, dm_->CdsAux);
        EtapasGeracao etapas;
        etapas.Ajusta_Dados_Geracao = [](ContextoGeracao& c) { Ajusta_Dados_Geracao(c); };
        etapas.ChecagensConfiguracao = [this](ContextoGeracao& c) {
            // The third argument is false in these tests, since the options below set tipo to 1.
            // The step also reads the court's tables from the folder filled above.
            ChecagensConfiguracao(c.kit, c.dm, c.opcoes.tipo == 0, dir_.filePath("TD")).Executa();
        };
        etapas.Analisa_Inconsistencias = [](ContextoGeracao& c) { return Analisa_Inconsistencias(c); };
        run_ = std::make_unique<ExecucaoGeracao>(*kit_, *dm_, janela_, etapas);
        run_->pastaPrograma = [this] { return dir_.filePath("prog/"); };
        run_->pastaDados = [this] { return dir_.filePath("dados/"); };
        run_->pastaTabelas = [this] { return dir_.filePath("TD/"); };
        // Without their functions the writers produce no files. What the tests observe is whether
        // the steps before them let the run go on, so a run without findings ends as Concluido.
        for (Escritor& e : run_->escritoresMensais) e.gera = nullptr;
        // This hook lies outside the fixture and keeps a pointer to it, which is why TearDown
        // clears it first. Instead of opening a window it collects the lines, and successive runs
        // append to the same list.
        MostraJanelaAnalise() = [this](const QStringList& l) { mostradas_ << l; };

        opcoes_.tipo = 1;
        opcoes_.textoTipo = "SUBANEXO II - BALANCETES";
        opcoes_.textoMes = "03 - MARÇO";
        opcoes_.indiceMes = 2;
        opcoes_.textoEntidade = "0001 - PREFEITURA MUNICIPAL";
        opcoes_.indiceEntidade = 0;
        opcoes_.pasta = dir_.filePath("saida/");
        opcoes_.orgao = "02";
        opcoes_.unidade = "01";
        opcoes_.zipar = false;
    }
    // Takes things down in the reverse order of their use: the hook that points here, the run that
    // refers to the kit, the kit built on dm_'s data set, and at last dm_ itself in the base.
    void TearDown() override {
        MostraJanelaAnalise() = nullptr;
        run_.reset();
        kit_.reset();
        AnaliseTest::TearDown();
    }

    QTemporaryDir dir_;
    Janela janela_;
    std::unique_ptr<GeraOrdax> kit_;
    std::unique_ptr<ExecucaoGeracao> run_;
    OpcoesGeracao opcoes_;
    QStringList mostradas_;
    ui::ScriptedDialogs dialogs_;
    // Must be declared after dialogs_: members are built in order of declaration and destroyed in
    // reverse, so the scripted dialogs exist for as long as this object refers to them.
    ui::ScopedDialogs scoped_{dialogs_};
};

TEST_F(RunAnaliseTest, FindingsShowTheAnalysisWindowAndStopTheRun) {
    // The first run, on the untouched baseline, shows that the steps pass. It makes the deletion
    // of the journal the one reason for the stop that follows.
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_TRUE(mostradas_.isEmpty());

    sql("DELETE FROM CONDIA_TCE");
    janela_.confirmar = false;
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    EXPECT_EQ(mostradas_,
              bloco("FECHAMENTO - Verificação de Fechamento...",
                    {"Atenção! Não foi realizado nenhum fechamento mensal nesta Entidade. Acione em Contas > "
                     "Diário / Razão"}));
    EXPECT_TRUE(janela_.confirmar);
}

// A month whose entries file would leave out a journal line stops with the line named; with the
// account registered in the PCASP the run goes on.
TEST_F(RunAnaliseTest, AJournalLineOnAnAccountTheChartLacksStopsTheRun) {
    // The choice of files is given in both places the run takes it from: the window's list with
    // its marks, and the count in the options. The LNC is marked alone and the chart's files are
    // turned on, since otherwise the journal lines would not be checked.
    janela_.itens = {"LNC   - LNC"};
    janela_.marcados = {true};
    opcoes_.itensMarcados = 1;
    opcoes_.gerarPlanoConta = true;
    sql("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, DEBIT, CHAVE, EVENTO) VALUES (337, 1, "
        "'2025-03-14', '999990000', 72705.60, 'OP.9', '3.P.001')");
    janela_.confirmar = false;
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    EXPECT_EQ(mostradas_, lancamentosForaDoPlano(
                              {"Conta: 999990000 - Lançamento: 337 - Data: 14/03/2025 - Débito: 72.705,60"}));
    EXPECT_TRUE(janela_.confirmar);

    // The hook appends to the list, so the lines of the first run have to go before the second one
    // is judged.
    mostradas_.clear();
    // The account gets a valid court code and a valid month as well. An incomplete one would end
    // the finding about the journal line but bring up another about the chart, and the run would
    // stop again.
    sql("INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) VALUES ('999990000', 'BANCO', "
        "'111110100', '01')");
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_TRUE(mostradas_.isEmpty()) << mostradas_.join(u'\n').toStdString();
}

TEST_F(RunAnaliseTest, ConfigurationFaultsStopTheRunBeforeTheAnalysis) {
    // Two faults are stored together: the missing closing, which the analysis would report, and a
    // bank account without its classification. The empty list of shown lines proves that the run
    // stopped at the configuration step and did not reach the analysis.
    sql("DELETE FROM CONDIA_TCE");
    sql("INSERT INTO DESCON (CONTA, EMPRESA, CONTAC, FONGRUPO, FONCODIGO, VINGRUPO) VALUES ('1001', 1, "
        "'1-2', '1', '00', "
        "'000')");
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    EXPECT_EQ(dialogs_.last().text, "Existem Configurações Inválidas!");
    EXPECT_TRUE(mostradas_.isEmpty());
    // Fatal on purpose: the lines below read the first record of the log, which exists only if
    // this count holds.
    ASSERT_EQ(kit_->CdsLog.recordCount(), 1);
    kit_->CdsLog.first();
    EXPECT_EQ(kit_->CdsLog.fieldByName("DESCRICAO").asString().trimmed(),
              "Classificação da Conta Corrente para o ORDAX-MS não definida na conta: 1001 / Ent: 1");
}

}  // namespace
