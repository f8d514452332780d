#include "export/writers/arquivos_vazios.h"
#include "qt_printers.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

QByteArray arquivoEsperado(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += l.toLatin1() + "\r\n";
    return b;
}

QString trailer(int largura, int linha) {
    return QStringLiteral("99") + QString(largura, u' ') + QString::number(linha).rightJustified(6, u'0');
}

// One file of this family: its code, writer, trailer width and the caption shown while it is written.
struct Arquivo {
    const char* codigo;
    void (*gera)(ContextoGeracao&);
    int largura;
    const char* legenda;
};

const std::vector<Arquivo> kArquivos = {
    {"EOC", Gera_EOC, 69, "10 - Detalhamento dos Empenhos com Vínculo com Obra e/ou Contrato"},
    {"CVC", Gera_CVC, 254, "10 – Cadastro de Veículos em Situação de Consumo / Combustível"},
    {"ECL", Gera_ECL, 68, "10 – Detalhamento da Movimentação de Combustível/Lubrificante em Estoque"},
    {"DFR", Gera_DFR, 205, "10 – Detalhamento da Fonte de Recurso"},
    {"DIC", Gera_DIC, 208, "10 – Detalhamento da Dívida Consolidada"},
    {"DCL", Gera_DCL, 82, "10 – Detalhamento dos Dados Complementares à LRF"},
    {"PAR", Gera_PAR, 45, "10 – Detalhamento da Projeção Atuarial do RPPS"},
    {"BLC", Gera_BLC, 89, "10 – Estrutura de Órgãos e Tipos de Unidades Orçamentárias"},
    {"AAL", Gera_AAL, 279, "10 – Detalhamento da Alteração do Órgão/Unidade"},
};

// Organ/unit changes; only those of the entity code 999999 that start in March 2025 and end then
// or later belong in the March file (ids 1, 3 and 8).
void preparaAlteracoes(db::Connection& c) {
    preparaBaseGeracao(c);
    // A justification typed over two lines, filling the column.
    const QString duasLinhas = "'" + QString(250, u'X') + "' || ascii_char(13) || ascii_char(10) || 'YYY'";
    const QString linhas[] = {
        "(1, 999999, 2, 1, 3, 4, '2025-03-05', '2025-03-20', 'Reestruturação da secretaria')",
        "(2, 999999, 2, 1, 2, 5, '2025-02-10', '2025-06-30', 'começou em fevereiro, ainda vale')",
        "(3, 999999, NULL, NULL, NULL, NULL, '2025-03-31', '2026-01-31', NULL)",
        "(4, 999999, 1, 1, 1, 2, '2025-03-10', '2025-02-28', 'termina antes do mês')",
        "(5, 999999, 4, 1, 5, 1, '2025-04-01', '2025-04-30', 'abril')",
        "(6, 1, 2, 1, 3, 1, '2025-03-01', '2025-12-31', 'entidade de verdade')",
        "(7, 999999, 7, 1, 7, 2, '2024-03-01', '2025-12-31', 'março de outro ano')",
        "(8, 999999, 9, 9, 8, 8, '2025-03-02', '2025-03-02', " + duasLinhas + ")",
    };
    for (const QString& v : linhas)
        c.execute(QStringLiteral("INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA, ORGAO_ORI, UNID_ORI, ORGAO_DEST, "
                                 "UNID_DEST, DATA_INICIO, DATA_FIM, JUSTIFICATIVA) VALUES ") +
                  v);
}

class ArquivosVaziosTest : public RunEscritoresFixture {
  protected:
    // Every writer of the family, each noting the record caption the window showed after it ran.
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        for (const Arquivo& a : kArquivos) {
            const QString codigo = QString::fromLatin1(a.codigo);
            escritoresTeste_[codigo] = [this, a, codigo](ContextoGeracao& c) {
                janela_.registro.clear();
                a.gera(c);
                legendas_[codigo] = janela_.registro;
            };
        }
    }

    ExecucaoGeracao::Resultado marco(const QStringList& codigos,
                                     const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        return executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos, QStringLiteral("02"),
                             ajusta);
    }

    static QStringList todos() {
        QStringList t;
        for (const Arquivo& a : kArquivos) t << QString::fromLatin1(a.codigo);
        return t;
    }

    const JanelaTeste::Row* linhaDaLista(const QString& arquivo) const {
        for (const JanelaTeste::Row& r : janela_.rows)
            if (r.arquivo == arquivo) return &r;
        return nullptr;
    }

    std::map<QString, QString> legendas_;
};

// An ordinary month: every file of the family holds its trailer alone at its own width, its list
// row shows one line and "Nenhuma Informação", the caption of its record was shown, nothing is
// logged and, but for AAL, no query runs. AAL stays empty although the real entity has a change
// registered in the month.
TEST_F(ArquivosVaziosTest, OrdinaryMonthWritesTheTrailerAlone) {
    prepara([](db::Connection& c) {
        preparaBaseGeracao(c);
        c.execute(
            "INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA, ORGAO_ORI, UNID_ORI, ORGAO_DEST, UNID_DEST, "
            "DATA_INICIO, "
            "DATA_FIM, JUSTIFICATIVA) VALUES (1, 1, 2, 1, 3, 1, '2025-03-01', '2025-12-31', 'mudança')");
    });
    ASSERT_EQ(marco(todos()), ExecucaoGeracao::Resultado::Concluido);

    for (const Arquivo& a : kArquivos) {
        const QString nome = QString::fromLatin1(a.codigo) + QStringLiteral("0325.TXT");
        SCOPED_TRACE(nome.toStdString());
        const QByteArray conteudo = arquivo(QStringLiteral("BALANCETE/") + nome);
        EXPECT_EQ(conteudo, arquivoEsperado({trailer(a.largura, 1)}));
        EXPECT_EQ(conteudo.size(), a.largura + 8 + 2);
        const JanelaTeste::Row* r = linhaDaLista(nome);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->linhas, 1);
        EXPECT_EQ(r->status, QString());
        EXPECT_EQ(r->imagem, ExportView::NenhumaInformacao);
        EXPECT_EQ(legendas_[QString::fromLatin1(a.codigo)],
                  QStringLiteral("Gerando Registro ") + QString::fromUtf8(a.legenda));
        const bool consultou =
            janela_.sql.contains(QStringLiteral("-- ############ ") + nome.left(7) + QStringLiteral(" - (") +
                                 QString::fromUtf8(a.legenda) + QStringLiteral(") ############"));
        EXPECT_EQ(consultou, QLatin1String(a.codigo) == QLatin1String("AAL"));
    }
    EXPECT_EQ(log(), std::vector<std::string>{});
}

// A file left unticked is neither written nor listed; the others of the family are, in the order
// of the run.
TEST_F(ArquivosVaziosTest, UntickedFileIsSkipped) {
    prepara(preparaBaseGeracao);
    const QStringList codigos = todos();
    ASSERT_EQ(marco(codigos,
                    [&](OpcoesGeracao& o) {
                        janela_.marcados[codigos.indexOf(QStringLiteral("PAR"))] = false;
                        --o.itensMarcados;
                    }),
              ExecucaoGeracao::Resultado::Concluido);

    EXPECT_FALSE(QFile::exists(saida_ + QStringLiteral("BALANCETE/PAR0325.TXT")));
    QStringList listados;
    for (const JanelaTeste::Row& r : janela_.rows) listados << r.arquivo.left(3);
    EXPECT_EQ(listados, (QStringList{"EOC", "CVC", "ECL", "DFR", "DIC", "DCL", "BLC", "AAL"}));
}

// The changes of the code 999999 that start in the month and end in it or later, in the order of
// their registration; an empty column gives zeros or blanks and a justification's line break is
// dropped.
TEST_F(ArquivosVaziosTest, AalWritesTheChangesOfTheMonth) {
    prepara(preparaAlteracoes);
    ASSERT_EQ(marco({QStringLiteral("AAL")}), ExecucaoGeracao::Resultado::Concluido);

    const QString j1 = QStringLiteral("Reestruturação da secretaria");
    const QStringList esperado = {
        "10"
        "02"
        "01"
        "03"
        "04"
        "05032025"
        "20032025" +
            j1.leftJustified(255) + "000001",
        "10"
        "00"
        "00"
        "00"
        "00"
        "31032025"
        "31012026" +
            QString(255, u' ') + "000002",
        "10"
        "09"
        "09"
        "08"
        "08"
        "02032025"
        "02032025" +
            QString(250, u'X') + "YYY  " + "000003",
        trailer(279, 4),
    };
    const QByteArray conteudo = arquivo(QStringLiteral("BALANCETE/AAL0325.TXT"));
    ASSERT_EQ(conteudo, arquivoEsperado(esperado));

    // The first record, field by field against the layout; the accents go out in the ANSI code page.
    const QString linha = QString::fromLatin1(conteudo.left(conteudo.indexOf("\r\n")));
    struct Campo {
        const char* nome;
        int inicio, tamanho;
        QString esperado;
    };
    const Campo campos[] = {
        {"tipo de registro", 1, 2, "10"}, {"ORGAO_ORI", 3, 2, "02"},
        {"UNID_ORI", 5, 2, "01"},         {"ORGAO_DEST", 7, 2, "03"},
        {"UNID_DEST", 9, 2, "04"},        {"DATA_INICIO", 11, 8, "05032025"},
        {"DATA_FIM", 19, 8, "20032025"},  {"JUSTIFICATIVA", 27, 255, j1 + QString(255 - j1.size(), u' ')},
        {"linha", 282, 6, "000001"},
    };
    ASSERT_EQ(linha.size(), 287);
    int proximo = 1;
    for (const Campo& f : campos) {
        EXPECT_EQ(f.inicio, proximo) << f.nome;
        EXPECT_EQ(linha.mid(f.inicio - 1, f.tamanho), f.esperado) << f.nome;
        proximo = f.inicio + f.tamanho;
    }
    EXPECT_EQ(proximo, 288);
    EXPECT_TRUE(conteudo.contains("Reestrutura\xe7\xe3o"));

    const JanelaTeste::Row* r = linhaDaLista(QStringLiteral("AAL0325.TXT"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->linhas, 4);
    EXPECT_EQ(r->imagem, ExportView::ComSucesso);
    EXPECT_EQ(janela_.totalParcial, 3);
    EXPECT_EQ(log(), std::vector<std::string>{});
}

}  // namespace
