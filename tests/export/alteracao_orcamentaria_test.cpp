#include "export/writers/alteracao_orcamentaria.h"
#include "dados_escritores.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// ---- rows of the suite's tables

// An expense item. `elemento` is category, group, modality and element ("339039"); `fonte` the
// group and code of the source of funds ("100"); a null `credito` leaves the column NULL.
struct Item {
    int ficha, empresa;
    const char *orgao, *funcao, *subfuncao, *programa, *projativ, *elemento, *fonte, *dotacao, *credito;
};

void insere(db::Connection& c, const Item& i) {
    const QString e = QString::fromLatin1(i.elemento);
    const QString f = QString::fromLatin1(i.fonte);
    c.execute(
        QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
                       "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONGRUPO, FONCODIGO, VINGRUPO, "
                       "DOTAC, CREDITO) VALUES (%1, %2, '%3', '01', '%4', '%5', '%6', '%7', '%8', '%9', "
                       "'%10', '%11', '%12', '%13', '000', %14, %15)")
            .arg(i.ficha)
            .arg(i.empresa)
            .arg(QLatin1String(i.orgao), QLatin1String(i.funcao), QLatin1String(i.subfuncao),
                 QLatin1String(i.programa), QLatin1String(i.projativ), e.mid(0, 1), e.mid(1, 1), e.mid(2, 2),
                 e.mid(4, 2))
            .arg(f.left(1), f.mid(1), QLatin1String(i.dotacao),
                 i.credito ? QStringLiteral("'%1'").arg(QLatin1String(i.credito)) : QStringLiteral("NULL")));
}

void decreto(db::Connection& c, int numero, const char* data, const char* lei, const char* dataLei) {
    c.execute(
        QStringLiteral("INSERT INTO CADDECRETO (DECRETO, DTLAN, LEI, DTLEI) VALUES (%1, '%2', '%3', %4)")
            .arg(numero)
            .arg(QLatin1String(data), QLatin1String(lei),
                 dataLei ? QStringLiteral("'%1'").arg(QLatin1String(dataLei)) : QStringLiteral("NULL")));
}

void alteracao(db::Connection& c, int nlanc, int ficha, const char* data, const char* valor,
               int numeroDecreto, const char* tipo) {
    c.execute(QStringLiteral("INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR, DECRETO, IE, TIPO_MS) "
                             "VALUES (%1, %2, '%3', %4, %5, 1, '%6')")
                  .arg(nlanc)
                  .arg(ficha)
                  .arg(QLatin1String(data), QLatin1String(valor))
                  .arg(numeroDecreto)
                  .arg(QString::fromUtf8(tipo)));
}

// The prefeitura (entity 1) in March 2025, budget law 1500/2024:
//  action 0001 04.122 2.001 (organ 02): items 10 (339039, appropriation 10.000,00), 11 (339030,
//    5.000,00), 15 (319011, 100,00, source 102) and 16 (339036, 800,00, never changed); a
//    February supplementation of 1.000,00 on item 10; in March +2.000,00 on 10, -500,00 on 11,
//    +300,00 of kind 16 on 10 and -300,00 on 15 (its balance goes negative), all by decree 1
//    (law 123 of 01/03/2025);
//  action 0002 12.361 1.005: item 12 (449052, no appropriation, special credit) +7.000,00 by
//    decree 2 (law 45 without a date) and item 17 (449051, 50,00, reallocation) +40,00 by decree 6
//    (law 0088 without a date);
//  the câmara (entity 2) +999,00 on its own item of action 0001 by decree 4 (law 999);
//  a plan-change law 210 of 12/03/2025 in force from 15/03/2025.
void preparaAlteracoes(db::Connection& c) {
    preparaBaseGeracao(c);
    c.execute("INSERT INTO PARAMORC (LEI, DTLEI) VALUES ('1500/2024', '2024-12-10')");
    const Item itens[] = {
        {10, 1, "02", "04", "122", "0001", "2001", "339039", "100", "10000.00", "SU"},
        {11, 1, "02", "04", "122", "0001", "2001", "339030", "100", "5000.00", "SU"},
        {15, 1, "02", "04", "122", "0001", "2001", "319011", "102", "100.00", "SU"},
        {16, 1, "02", "04", "122", "0001", "2001", "339036", "100", "800.00", "SU"},
        {12, 1, "02", "12", "361", "0002", "1005", "449052", "101", "0", nullptr},
        {17, 1, "02", "12", "361", "0002", "1005", "449051", "101", "50.00", "RE"},
        {13, 2, "01", "04", "122", "0001", "2001", "339039", "100", "9999.00", "SU"},
    };
    for (const Item& i : itens) insere(c, i);
    decreto(c, 1, "2025-03-05", "123", "2025-03-01");
    decreto(c, 2, "2025-03-20", "45", nullptr);
    decreto(c, 3, "2025-02-10", "77", "2025-02-01");
    decreto(c, 4, "2025-03-05", "999", "2025-03-01");
    decreto(c, 6, "2025-03-15", "0088", nullptr);
    alteracao(c, 1, 10, "2025-02-12", "1000.00", 3, "01 - SUPLEMENTAÇÃO");
    alteracao(c, 5, 10, "2025-03-05", "2000.00", 1, "01 - SUPLEMENTAÇÃO");
    alteracao(c, 6, 11, "2025-03-05", "-500.00", 1, "02 - REDUÇÃO");
    alteracao(c, 7, 10, "2025-03-10", "300.00", 1, "16 - TRANSPOSIÇÃO");
    alteracao(c, 10, 15, "2025-03-25", "-300.00", 1, "02 - REDUÇÃO");
    alteracao(c, 8, 12, "2025-03-20", "7000.00", 2, "03 - CRÉDITO ESPECIAL");
    alteracao(c, 11, 17, "2025-03-15", "40.00", 6, "04 - REMANEJAMENTO");
    alteracao(c, 9, 13, "2025-03-05", "999.00", 4, "01 - SUPLEMENTAÇÃO");
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTINIALT) "
        "VALUES (10, 'ALT', 'AL', '210', '2025-03-12', '2025-03-15')");
    // Accounting entries of the month: two keyed to changes of March, one to the February change.
    c.execute("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, DESALD) VALUES (100, 1, '2025-03-05', 5)");
    c.execute("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, DESALD) VALUES (101, 1, '2025-03-20', 8)");
    c.execute("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, DESALD) VALUES (102, 1, '2025-03-02', 1)");
}

QStringList linhasLatin1(const QByteArray& conteudo) {
    return linhasDoTexto(QString::fromLatin1(conteudo));
}

std::string erro(const char* arquivo, int registro, const QString& descricao) {
    return QStringLiteral("ERRO | AOC0325.TXT | %1 | %2 | %3")
        .arg(QString::fromUtf8(arquivo))
        .arg(registro)
        .arg(descricao)
        .toStdString();
}

std::string advertencia(const char* documento, const char* nome, int registro) {
    const QString n = QString::fromUtf8(nome);
    // The field's caption is cut to the log's 50 characters.
    const QString campo =
        QStringLiteral("Arquivo \"%1\" da %2").arg(QString::fromLatin1(documento), n).left(50);
    return QStringLiteral(
               "ADVERTENCIA | AOC0325.TXT | %1 | %2 | Deve-se apresentar juntamente com estes arquivos os "
               "textos das leis que traduzam a Lei de %3.")
        .arg(campo)
        .arg(registro)
        .arg(n)
        .toStdString();
}

QString mascara(const char* prefixo, const char* lei) {
    return QString::fromUtf8(prefixo) + QLatin1String(lei) +
           QStringLiteral(
               " esta inválido. Mascara Padrão \"LLLLAA\" (LLLL = Numero da Lei, AA = Ano da Lei)");
}

class AlteracaoOrcamentariaTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        escritoresTeste_["AOC"] = Gera_AOC;
    }

    // Prepares the database and the output folder (with the documents listed), then runs March.
    void executa(const std::function<void(db::Connection&)>& base,
                 const std::function<void(OpcoesGeracao&)>& ajusta, const QStringList& documentos = {}) {
        prepara(base);
        QDir().mkpath(saida_ + "BALANCETE");
        for (const QString& d : documentos) {
            QFile f(saida_ + "BALANCETE/" + d);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOC"}, "02", ajusta),
                  ExecucaoGeracao::Resultado::Concluido);
    }

    QStringList aoc() { return linhasLatin1(arquivo("BALANCETE/AOC0325.TXT")); }
};

// The whole file of the month against the golden file, which the layout table proves field by field.
TEST_F(AlteracaoOrcamentariaTest, WritesActionsChangesSourcesAndLaws) {
    executa(preparaAlteracoes,
            [](OpcoesGeracao& o) {
                o.fazReg93 = true;
                o.gerarPlanoConta = true;
            },
            {"SUP012325.doc"});
    const QByteArray conteudo = arquivo("BALANCETE/AOC0325.TXT");
    EXPECT_EQ(conteudo, leArquivoExportado(caminhoGolden("alteracao_orcamentaria", "AOC0325.TXT")));

    const QStringList l = linhasLatin1(conteudo);
    ASSERT_EQ(l.size(), 22);
    QStringList tipos;
    for (const QString& linha : l) {
        EXPECT_EQ(linha.size(), 86) << linha.toStdString();
        tipos << linha.left(2);
    }
    EXPECT_EQ(tipos.join(u' '), "10 11 12 11 12 11 12 11 12 11 12 10 11 12 11 12 90 92 92 93 94 99");

    // {line, start, width, expected}: every field of one record of each type, by position.
    struct Campo {
        int linha, inicio, tamanho;
        const char* esperado;
    };
    const Campo campos[] = {
        // record 10 of action 0001: the appropriation of its four items (15.900,00) plus the
        // February change, then plus the month's 2.500,00
        {1, 1, 2, "10"},
        {1, 3, 4, "0001"},
        {1, 7, 2, "02"},
        {1, 9, 2, "01"},
        {1, 11, 2, "04"},
        {1, 13, 3, "122"},
        {1, 16, 1, "2"},
        {1, 17, 3, "001"},
        {1, 20, 13, "0000016900,00"},
        {1, 33, 13, "0000018400,00"},
        {1, 46, 35, ""},
        {1, 81, 6, "000001"},
        // record 11 of the first change: element 339039 with its appropriation and the February change
        {2, 1, 2, "11"},
        {2, 3, 17, "00010201041222001"},
        {2, 20, 6, "339039"},
        {2, 26, 8, "05032025"},
        {2, 34, 3, "001"},
        {2, 37, 2, "01"},
        {2, 39, 13, "0000002000,00"},
        {2, 52, 13, "0000011000,00"},
        {2, 65, 13, "0000013000,00"},
        {2, 78, 3, ""},
        {2, 81, 6, "000002"},
        // record 12 of that change
        {3, 1, 2, "12"},
        {3, 3, 36, "000102010412220013390390503202500101"},
        {3, 39, 3, "100"},
        {3, 42, 13, "0000002000,00"},
        {3, 55, 13, "0000011000,00"},
        {3, 68, 13, "0000013000,00"},
        {3, 81, 6, "000003"},
        // a reduction: the amount positive
        {4, 34, 3, "002"},
        {4, 37, 2, "02"},
        {4, 39, 13, "0000000500,00"},
        {4, 52, 13, "0000005000,00"},
        {4, 65, 13, "0000004500,00"},
        // kind 16: zeros, then per source 12 (16, zeros), 11 (01, amounts), 12 (01, amounts), same sequence
        {6, 26, 8, "10032025"},
        {6, 34, 3, "003"},
        {6, 37, 2, "16"},
        {6, 39, 39, "0000000000,000000000000,000000000000,00"},
        {7, 34, 5, "00316"},
        {7, 39, 3, "100"},
        {7, 42, 39, "0000000000,000000000000,000000000000,00"},
        {8, 34, 5, "00301"},
        {8, 39, 39, "0000000300,000000013000,000000013300,00"},
        {9, 34, 5, "00301"},
        {9, 39, 42, "1000000000300,000000013000,000000013300,00"},
        // a balance that goes negative keeps its sign
        {10, 20, 6, "319011"},
        {10, 34, 3, "004"},
        {10, 65, 13, "-000000200,00"},
        {11, 39, 3, "102"},
        {11, 68, 13, "-000000200,00"},
        // record 10 of action 0002; its changes continue the sequence
        {12, 3, 17, "00020201123611005"},
        {12, 20, 13, "0000000050,00"},
        {12, 33, 13, "0000007090,00"},
        {13, 20, 14, "44905115032025"},
        {13, 34, 5, "00504"},
        {15, 34, 5, "00603"},
        {16, 39, 3, "101"},
        // record 90: law 123 of 2025, its decree's positive changes counted once
        {17, 1, 2, "90"},
        {17, 3, 6, "012325"},
        {17, 9, 8, "01032025"},
        {17, 17, 13, "0000002300,00"},
        {17, 30, 51, ""},
        {17, 81, 6, "000017"},
        // record 92: a law without a date; the special-credit item without a credit kind counts too
        {18, 1, 2, "92"},
        {18, 3, 6, "000088"},
        {18, 9, 8, "00000000"},
        {18, 17, 13, "0000000040,00"},
        {18, 30, 51, ""},
        {18, 81, 6, "000018"},
        {19, 3, 6, "000045"},
        // record 93
        {20, 1, 2, "93"},
        {20, 3, 6, "021025"},
        {20, 9, 8, "12032025"},
        {20, 17, 64, ""},
        {20, 81, 6, "000020"},
        // record 94
        {21, 1, 2, "94"},
        {21, 3, 6, "000045"},
        {21, 9, 8, "00000000"},
        {21, 17, 13, "0000007000,00"},
        {21, 30, 1, "1"},
        {21, 31, 50, ""},
        {21, 81, 6, "000021"},
        // trailer
        {22, 1, 2, "99"},
        {22, 3, 78, ""},
        {22, 81, 6, "000022"},
    };
    for (const Campo& c : campos) {
        const QString esperado = QString::fromLatin1(c.esperado).leftJustified(c.tamanho);
        EXPECT_EQ(l[c.linha - 1].mid(c.inicio - 1, c.tamanho), esperado)
            << "line " << c.linha << " position " << c.inicio;
    }

    const std::vector<std::string> esperado = {
        erro("Lei do Credito Especial", 1, mascara("O Numero da Lei do Credito Especial (Lei: ", "45")),
        erro("Lei do Credito Especial", 1, mascara("A Data da Lei do Credito Especial (Lei: ", "45")),
        erro("Lei do Realocação de Recursos", 1,
             mascara("O Numero da Lei da Realocação de Recursos (Lei: ", "0088")),
        advertencia("REA0088.DOC", "Realocação de Recursos", 18),
        erro("Lei do Realocação de Recursos", 1,
             mascara("O Numero da Lei da Realocação de Recursos (Lei: ", "45")),
        advertencia("REA0045.DOC", "Realocação de Recursos", 19),
        advertencia("PPA021025.DOC", "Alteração do PPA", 20),
        erro("Lei de Abertura de Créditos Adicionais", 1,
             mascara("O Numero da Lei de Abertura de Créditos Adicionais (Lei: ", "45")),
        advertencia("DEC0045.DOC", "Abertura de Créditos Adicionais", 21),
    };
    EXPECT_EQ(log(), esperado);
    for (const courttest::LogRow& r : courttest::logRows(*kit_))
        EXPECT_EQ(r.resolver,
                  r.status == "ERRO"
                      ? QStringLiteral("Contas > Despesas > Manutenção de Dotação > Suplementação ou "
                                       "Remanejamento")
                      : QStringLiteral("O Vinculo deste arquivo deve ser feito manualmente pelo usuário."));

    // The month's change entries point to the record 10 of their action; the February one to none.
    RegistrosCruzados& r = *run_->registros();
    EXPECT_EQ(r.Obter_Chave_Arquivo("100").trimmed(), "03" + l[0].left(19));
    EXPECT_EQ(r.Obter_Chave_Arquivo("101").trimmed(), "03" + l[11].left(19));
    EXPECT_EQ(r.Obter_Chave_Arquivo("102"), "00");
}

// Options and filters that cut the file: which record types remain, and whether keys are stored.
TEST_F(AlteracaoOrcamentariaTest, OptionsAndSubFunctionFilterLimitTheFile) {
    struct Caso {
        const char* nome;
        bool fazReg93, planoConta;
        const char* edit1;
        const char* tipos;
        bool chaves;
    };
    const Caso casos[] = {
        {"without record 93", false, false, "", "10 11 12 11 12 11 12 11 12 11 12 10 11 12 11 12 90 94 99",
         false},
        // the laws stay; the sequence of the changes starts again at 1
        {"sub-function 361", true, true, " 361 , ", "10 11 12 11 12 90 92 92 93 94 99", true},
        // the typed text is one quoted constant that matches nothing: no action, so no law either
        {"quotes stay inside the constant", true, false, "361') OR (1=1", "99", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        executa(preparaAlteracoes, [&](OpcoesGeracao& o) {
            o.fazReg93 = caso.fazReg93;
            o.gerarPlanoConta = caso.planoConta;
            o.edit1 = QString::fromLatin1(caso.edit1);
        });
        const QStringList l = aoc();
        QStringList tipos;
        for (const QString& linha : l) tipos << linha.left(2);
        EXPECT_EQ(tipos.join(u' '), QString::fromLatin1(caso.tipos));
        if (l.size() > 1 && l[1].startsWith("11")) {
            EXPECT_EQ(l[1].mid(33, 3), "001");
        }
        EXPECT_EQ(run_->registros()->Obter_Chave_Arquivo("101") != "00", caso.chaves);
    }
}

// Two organs of the entity run the same action: each change is written once, under its own organ.
// Invalid function and sub-function codes are logged on the line of the record 10, once. The law
// document is found whatever the case of its name.
TEST_F(AlteracaoOrcamentariaTest, EachChangeStaysUnderItsOrganAndCodesAreChecked) {
    executa(
        [](db::Connection& c) {
            preparaBaseGeracao(c);
            c.execute("INSERT INTO PARAMORC (LEI) VALUES ('1500/2024')");
            insere(c, {20, 1, "02", "77", "998", "0003", "2010", "339039", "100", "1000.00", "SU"});
            insere(c, {21, 1, "03", "77", "998", "0003", "2010", "339039", "100", "2000.00", "SU"});
            decreto(c, 1, "2025-03-05", "5", "2025-03-01");
            alteracao(c, 1, 20, "2025-03-05", "10.00", 1, "01");
            alteracao(c, 2, 21, "2025-03-06", "20.00", 1, "01");
        },
        {}, {"SUP000525.DOC"});
    const QString acao = "00030201779982010";
    const QString b35(35, u' '), b51(51, u' ');
    const QStringList esperadas = {
        "10" + acao + "0000001000,00" + "0000001010,00" + b35 + "000001",
        "11" + acao + "339039" + "05032025" + "001" + "01" + "0000000010,00" + "0000001000,00" +
            "0000001010,00" + "   " + "000002",
        "12" + acao + "339039" + "05032025" + "001" + "01" + "100" + "0000000010,00" + "0000001000,00" +
            "0000001010,00" + "000003",
        "10" + acao + "0000002000,00" + "0000002020,00" + b35 + "000004",
        "11" + acao + "339039" + "06032025" + "002" + "01" + "0000000020,00" + "0000002000,00" +
            "0000002020,00" + "   " + "000005",
        "12" + acao + "339039" + "06032025" + "002" + "01" + "100" + "0000000020,00" + "0000002000,00" +
            "0000002020,00" + "000006",
        "90" + QString("000525") + "01032025" + "0000000030,00" + b51 + "000007",
        "99" + QString(78, u' ') + "000008",
    };
    EXPECT_EQ(aoc(), esperadas);
    const std::vector<std::string> esperado = {
        erro("Código Função", 1, "O código 77 de Função não existe na tabela oficial do TCE"),
        erro("Código Sub Função", 1, "O código 998 de Sub Função não existe na tabela oficial do TCE"),
    };
    EXPECT_EQ(log(), esperado);
}

// No change of the entity in the month: the trailer alone, even with a law of the month.
TEST_F(AlteracaoOrcamentariaTest, MonthWithoutChangesGivesTheTrailerOnly) {
    executa(
        [](db::Connection& c) {
            preparaAlteracoes(c);
            c.execute("DELETE FROM DESALD WHERE EXTRACT(MONTH FROM DTLAN) = 3 AND FICHA <> 13");
        },
        [](OpcoesGeracao& o) { o.fazReg93 = true; });
    EXPECT_EQ(arquivo("BALANCETE/AOC0325.TXT"), QByteArray("99") + QByteArray(78, ' ') + "000001\r\n");
    EXPECT_TRUE(log().empty());
    ASSERT_EQ(janela_.rows.size(), 1u);
    EXPECT_EQ(janela_.rows[0].imagem, ExportView::NenhumaInformacao);
}

// The developer marker makes placeholder law documents instead of advertences.
TEST_F(AlteracaoOrcamentariaTest, DeveloperMarkerCreatesPlaceholderDocuments) {
    prepara(preparaAlteracoes);
    QFile marcador(programa_ + "velbraundebug.crc");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOC"}, "02"),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(leArquivoExportado(saida_ + "BALANCETE/SUP012325.doc"), "Teste");
    EXPECT_EQ(leArquivoExportado(saida_ + "BALANCETE/DEC0045.doc"), "Teste");
    for (const courttest::LogRow& r : courttest::logRows(*kit_))
        EXPECT_EQ(r.status, "ERRO") << r.arquivo.toStdString();
}

}  // namespace
