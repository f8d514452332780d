// Reports printed by their PDF device and read back with the poppler tools: the budget follow-up
// on Letter with logo and signatures on every page, sub-annex XVII's sub-reports kept on one page,
// sub-annex XVI with two entities sharing a commitment number, and the gallery of every report on
// the demo municipality.

#include "demo_generator.h"
#include "posicoes_pdf.h"
#include "relatorios_fixture.h"
#include "reports/acompanhamento.h"
#include "reports/galeria.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

// Enabled bidders of the XVII case: their sub-report ends near the first page's bottom.
constexpr int kHabilitados = 19;

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QString roda(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    EXPECT_TRUE(p.waitForFinished(120000)) << programa.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The value of a "Name: value" line of pdfinfo.
QString info(const QString& pdf, const QString& nome) {
    const QString saida = roda(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpression re(QStringLiteral("^") + nome + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    return re.match(saida).captured(1).trimmed();
}

int paginas(const QString& pdf) {
    return info(pdf, QStringLiteral("Pages")).toInt();
}

bool pdfA(const QString& pdf) {
    return roda(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf})
        .contains(QStringLiteral("<pdfaid:part>1</pdfaid:part>"));
}

// The text of one page (1-based), or of the whole file for 0.
QString texto(const QString& pdf, int pagina = 0) {
    QStringList args;
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l")
             << QString::number(pagina);
    args << pdf << QStringLiteral("-");
    return roda(QStringLiteral("pdftotext"), args);
}

// Words of a text, blanks collapsed.
QString simples(const QString& t) {
    return t.simplified();
}

// The pages (1-based) that hold at least one image.
std::set<int> paginasComImagem(const QString& pdf) {
    std::set<int> r;
    const QStringList linhas = roda(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    for (int i = 2; i < linhas.size(); ++i) {
        bool ok = false;
        const int p = linhas[i].simplified().section(u' ', 0, 0).toInt(&ok);
        if (ok) r.insert(p);
    }
    return r;
}

class ImpressaoPdfTest : public RelatorioFixture {
  protected:
    void SetUp() override {
        RelatorioFixture::SetUp();
        insereEntidades();
    }

    void conectaComAssinaturas() {
        conecta();
        assinaturasConsolidado();
        ASSERT_TRUE(dm_->VerificaAssinatura("0"));
        marco2025(p, ctl);
        p.RegiaoESQ = p.RegiaoCEN = p.RegiaoDIR = true;
    }

    // Runs the dispatcher's form `classe` with the PDF device; the file it wrote.
    QString rodaAnexo(const char* classe) {
        galeria::ImpressaoPdf impressao(*dm_, pasta.path());
        impressao.defineNome(QString::fromLatin1(classe));
        auto relatorio = RegistroRelatoriosAnexos::instancia().cria(QString::fromLatin1(classe));
        EXPECT_TRUE(relatorio);
        if (!relatorio) return {};
        ContextoAnexos c;
        c.dm = dm_.get();
        c.TextoMes = ctl.EdtMes;
        relatorio->imprime(p, c);
        EXPECT_EQ(impressao.arquivos().size(), 1);
        return impressao.arquivos().value(0);
    }

    void sql(const char* comando) { owner().execute(QString::fromUtf8(comando)); }

    QTemporaryDir pasta;
    ParametrosAnexos p;
    ControlesAnexos ctl;
};

}  // namespace

// The budget follow-up: Letter landscape; logo, entity and "Exercício:" in the page header and
// the three signatures with their date in the page footer, on every page; no logo when
// LOGO.MOSTRA is not "S".
TEST_F(ImpressaoPdfTest, AcompanhamentoEmCartaComLogoEAssinaturasEmCadaPagina) {
    sql("INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES "
        "('01','02','01','0102001','SAUDE')");
    sql("INSERT INTO TABCATEC (CATEC, NOME) VALUES ('339030', 'MATERIAL DE CONSUMO')");
    sql("INSERT INTO TABACAO (PROJATIV, ACAO, NOME) VALUES ('2001', '0001', 'MANUTENCAO')");
    for (int f = 1; f <= 70; ++f)
        owner().execute(
            "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, PROJATIV, ACAO, CATEC, CFPRO, "
            "DOTAC) VALUES (?, 1, '01', '02', '01', '0102001', '2001', '0001', '339030', 'A', ?)",
            {f, f * 100});
    conectaComAssinaturas();

    FiltroAcompanhamento filtro;
    filtro.dataRef = QStringLiteral("31/03/2025");
    for (const char* mostra : {"S", "N"}) {
        logo(QLatin1String(mostra) == QLatin1String("S"));
        galeria::ImpressaoPdf impressao(*dm_, pasta.path());
        impressao.defineNome(QStringLiteral("acompanhamento-") + QString::fromLatin1(mostra));
        RelatorioAcompOrc relatorio(*dm_);
        relatorio.executa(p, filtro);
        ASSERT_EQ(impressao.arquivos().size(), 1);
        const QString pdf = impressao.arquivos().front();
        EXPECT_TRUE(pdfA(pdf));
        EXPECT_TRUE(
            info(pdf, QStringLiteral("Page size")).startsWith(QStringLiteral("792 x 612 pts (letter)")))
            << info(pdf, QStringLiteral("Page size")).toStdString();
        const int n = paginas(pdf);
        ASSERT_GE(n, 2);
        std::set<int> todas;
        for (int pg = 1; pg <= n; ++pg) {
            const QString t = simples(texto(pdf, pg));
            for (const char* esperado :
                 {"ACOMPANHAMENTO ORÇAMENTÁRIO", "MUNICIPIO DE TESTE", "RUA A, 1", "01.234.567/0001-89",
                  "Exercício:", "31 de Março de 2025", "JOAO PREFEITO", "PREFEITO MUNICIPAL",
                  "MARIA CONTADORA", "JOSE TESOUREIRO", "333"})
                EXPECT_TRUE(t.contains(u(esperado))) << "page " << pg << ": " << esperado;
            todas.insert(pg);
        }
        EXPECT_EQ(paginasComImagem(pdf), QString::fromLatin1(mostra) == "S" ? todas : std::set<int>{})
            << mostra;
        // The unit total once, at the end.
        EXPECT_EQ(texto(pdf).count(QStringLiteral("TOTAL DA UNIDADE")), 1);
    }
}

// XVI: commitments of two entities with the same number (and orders with the same number) are two
// commitments: both rows print and both values reach the totals.
TEST_F(ImpressaoPdfTest, SubAnexoXVIDuasEntidadesComOMesmoNumeroDeEmpenho) {
    for (int e = 1; e <= 2; ++e) {
        owner().execute("INSERT INTO CONTRATOS (CODIGO, EMPRESA, VIGENF) VALUES (?, ?, '2025-12-31')",
                        {e, e});
        owner().execute(
            "INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, DATAENCERRAMENTO) VALUES (?, '1', "
            "'2026-06-30')",
            {e});
        owner().execute("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (?, ?)", {e, e});
        // Commitment number 7 and order number 3 in both entities.
        owner().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CONTRATO) VALUES (?, ?, 7, '2025-02-01', "
            "?, ?)",
            {e, e, e * 1000, e});
        owner().execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (?, ?, 1)", {e * 10, e});
        owner().execute(
            "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA, DATAE, VALOR) VALUES (?, 3, ?, '2025-03-01', ?)",
            {e * 10, e, e * 100});
        owner().execute(
            "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, DTLAN, VALOR) VALUES (?, 1, ?, '2025-03-01', ?)",
            {e, QStringLiteral("NF%1").arg(e), e * 10});
    }
    conectaComAssinaturas();
    const QString pdf = rodaAnexo("TFrmPrest_Anexo_XVI");
    ASSERT_FALSE(pdf.isEmpty());
    const QString t = texto(pdf);
    EXPECT_EQ(t.count(QStringLiteral("000007")), 2) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("1.000,00")) && t.contains(QStringLiteral("2.000,00")));
    // Totals: commitments 1000 + 2000, orders 100 + 200, invoices 10 + 20.
    const QString totais = simples(t.section(QStringLiteral("TOTAL:"), 1));
    for (const char* total : {"3.000,00", "300,00", "30,00"})
        EXPECT_TRUE(totais.contains(QString::fromLatin1(total))) << total << ": " << totais.toStdString();
}

// XVII: a sub-report that would straddle the page end starts on the next page whole: its title
// and every one of its rows on one page. The summary bands stay hidden.
TEST_F(ImpressaoPdfTest, SubAnexoXVIISubRelatorioInteiroNumaPagina) {
    sql("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, PROCLIC, NUMLIC, DTASSI, OBJETO, VALCON) VALUES "
        "(30, 1, 1, '12/2025', 7, '2025-03-10', 'MERENDA', 4500)");
    sql("INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, PROCLIC) VALUES (7, 7, 1, '12/2025')");
    // Enabled bidders fill most of the first page; the classified ones come after them.
    for (int i = 1; i <= kHabilitados; ++i)
        owner().execute("INSERT INTO PROLIC (NUMLIC, CODIF, NOME, STATUS) VALUES (7, ?, ?, 'A')",
                        {100 + i, QStringLiteral("HABILITADO %1").arg(i, 2, 10, QLatin1Char('0'))});
    for (int i = 1; i <= 8; ++i) {
        owner().execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (?, ?)",
                        {200 + i, QStringLiteral("CLASSIFICADO %1").arg(i)});
        owner().execute("INSERT INTO PROLIC (NUMLIC, CODIF, NOME, STATUS) VALUES (7, ?, ?, 'I')",
                        {200 + i, QStringLiteral("CLASSIFICADO %1").arg(i)});
        owner().execute(
            "INSERT INTO CADPRO (NUMLIC, CODIF, SUBEM, STATUS, VATO1, MOTIVO) VALUES (7, ?, ?, 'C', 100, "
            "'OK')",
            {200 + i, i});
    }
    conectaComAssinaturas();
    const QString pdf = rodaAnexo("TFrmPrest_Anexo_XVII");
    ASSERT_FALSE(pdf.isEmpty());
    const int n = paginas(pdf);
    ASSERT_GE(n, 2);
    int paginaTitulo = 0;
    for (int pg = 1; pg <= n; ++pg)
        if (texto(pdf, pg).contains(QStringLiteral("Concorrentes Classificados"))) paginaTitulo = pg;
    ASSERT_EQ(paginaTitulo, 2) << "the block did not move: adjust kHabilitados";
    const QString t = texto(pdf, paginaTitulo);
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(t.contains(QStringLiteral("CLASSIFICADO %1").arg(i))) << i;
    // The enabled bidders end on the first page; nothing of the classified ones is left there.
    const QString primeira = texto(pdf, 1);
    EXPECT_TRUE(primeira.contains(QStringLiteral("HABILITADO %1").arg(kHabilitados)));
    EXPECT_FALSE(primeira.contains(QStringLiteral("CLASSIFICADO"))) << primeira.toStdString();
}

// Columns of the sub-annexes with the longest values their fields hold: each value prints whole in
// its column (wrapped when it is wider than the column), read back from the PDF's words that stand
// in the column on the row's lines.
TEST_F(ImpressaoPdfTest, ColunasDosSubanexosComOsValoresMaisLongos) {
    // LEI VARCHAR(20), NUMCONV VARCHAR(20), 20 characters of TIPOPRES, CHAPA_PAT VARCHAR(20).
    sql("INSERT INTO NIVRA_ANX_XXIV (CODIGO, ENTIDADE, DATA, LEI, TIPOBENEFICIO, SEGMENTO, FINALIDADE, "
        "VIGENCIA, VALOR) VALUES (1, 1, '2025-03-15', 'LEI COMPLEMENTAR 123', 'ISENÇÃO DE IPTU', 'COMÉRCIO', "
        "'GERAÇÃO DE EMPREGO', '2026-12-31', 1234.5)");
    sql("INSERT INTO CADCONV (CONVENIO, EMPRESA, NUMCONV, NOME, ESPECIF, DATA, TIPOPRES, VALOR) VALUES "
        "(1, 1, 'CONV. SES/MS 12/2025', 'SAÚDE', 'POSTO', '2025-03-15', '1 - 60 DIAS APÓS TÉRMINO', 9000)");
    sql("INSERT INTO CADCONVADITAMENTO (CONVENIO, TERMO, DTLAN, VALOR, DESCRICAO) VALUES "
        "(1, 'TA-0001/25', '2025-03-20', 500, 'PRORROGAÇÃO')");
    sql("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (1, 1)");
    sql("INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, CONVENIO) VALUES (1, 1, '2025-03-04', 100, 1)");
    sql("INSERT INTO PT_CADPATD (CODIGO_DES, EMPRESA_DES, CODLO_DES) VALUES (1, 1, '0201')");
    sql("INSERT INTO PT_CADPATS (CODIGO_SET, CODIGO_DES_SET, CODLO) VALUES (1, 1, NULL)");
    sql("INSERT INTO PT_CADPAT (CODIGO_PAT, CODIGO_GRU_PAT, CHAPA_PAT, DISCR_PAT, CODIGO_SET_ATU_PAT, "
        "ORIG_PAT) VALUES (1, 1234, 'ESCOLA-MOBILIARIO-01', 'MESA', 1, 'd')");
    sql("INSERT INTO PT_CADPAT_EMPEN (CODIGO_PAT_PTE, NEMPG_PTE) VALUES (1, 55)");
    sql("INSERT INTO PT_MOVBEM (CODIGO_MOV, CODIGO_PAT_MOV, TIPO_MOV, DATA_MOV, VALOR_MOV) VALUES "
        "(1, 1, 'A', '2025-03-02', 300)");
    // The address line of annex I made of ENDERECO (50), NUMERO (4), BAIRRO (30), MUNICIPIO (60).
    sql("INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, ENDERECO, NUMERO, BAIRRO, MUNICIPIO, ESTADO) VALUES "
        "(1, 1, 'BRUNO', 'AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIR', '1234', "
        "'JARDIM DOS ESTADOS E VILA NOVA', 'SÃO GABRIEL DO OESTE DO MATO GROSSO DO SUL E REGIÃO NORTE', "
        "'MS')");
    conectaComAssinaturas();

    const struct {
        const char* classe;
        const char* item;
        const char* valor;
    } casos[] = {
        {"TFrmPrest_Anexo_XXIV", "ppCampoLEI_DATA", "LEI COMPLEMENTAR 123 - 15/03/2025"},
        {"TFrmPrest_Anexo_XX", "ppCampoNUMCONV", "CONV. SES/MS 12/2025"},
        {"TFrmPrest_Anexo_XX", "ppCampoPRAZO", "60 DIAS APÓS TÉRMINO"},
        {"TFrmPrest_Anexo_XXI", "ppCampoNUMCONV", "CONV. SES/MS 12/2025"},
        {"TFrmPrest_Anexo_XXII", "ppCampoNUMCONV", "CONV. SES/MS 12/2025"},
        {"TFrmPrest_Anexo_XXVI", "ppCampoREGISTRO", "1234/ESCOLA-MOBILIARIO-01"},
        {"TFrmPrest_Anexo_I", "ppLab4",
         "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIR, 1234 - Bairro: JARDIM DOS ESTADOS E VILA NOVA - "
         "Cidade/UF: SÃO GABRIEL DO OESTE DO MATO GROSSO DO SUL E REGIÃO NORTE/MS"},
    };
    std::map<QString, std::pair<QString, report::PageModel>> impressos;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        const QString classe = QString::fromLatin1(c.classe);
        if (!impressos.count(classe)) {
            galeria::ImpressaoPdf impressao(
                *dm_, pasta.path(),
                [&](const QString& arquivo, const report::PageModel& m) { impressos[classe] = {arquivo, m}; });
            impressao.defineNome(classe);
            auto relatorio = RegistroRelatoriosAnexos::instancia().cria(classe);
            ASSERT_TRUE(relatorio);
            ContextoAnexos contexto;
            contexto.dm = dm_.get();
            contexto.TextoMes = ctl.EdtMes;
            relatorio->imprime(p, contexto);
            ASSERT_TRUE(impressos.count(classe)) << c.classe;
        }
        const auto& [pdf, modelo] = impressos[classe];
        const report::PageItem* item = modelo.findText(0, QString::fromLatin1(c.item));
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->cut);
        // The words inside the column's box, line after line.
        const double pt = 72 / 25.4;
        const QRectF coluna(item->rect.left() * pt, item->rect.top() * pt, item->rect.width() * pt,
                            item->rect.height() * pt);
        const std::vector<posicoes::PaginaPdf> paginas = posicoes::LePaginas(pdf);
        ASSERT_FALSE(paginas.empty());
        QStringList palavras;
        for (const posicoes::Palavra& w : paginas.front().palavras)
            if (coluna.adjusted(-1, -1, 1, 1).contains(w.caixa.center())) palavras << w.texto;
        // A word wider than the column breaks where it stops fitting: compared without the blanks.
        EXPECT_EQ(palavras.join(QString()).toStdString(), u(c.valor).remove(u' ').toStdString());
    }
}

// ---- the gallery

namespace {

// The demo municipality's year in the data module's database, with the signatures of the
// consolidated scope defined, as in the demo workspace.
class GaleriaTest : public RelatorioFixture {
  protected:
    void SetUp() override {
        RelatorioFixture::SetUp();
        conectaDemo();
    }
};

// What an item of the gallery must show besides its PDF: the questions its report asks (the
// gallery answers them as a user who goes on) and, for an item another module of the suite
// prints, its notice and no PDF at all.
struct Esperado {
    QStringList mensagens;
    bool imprime = true;
};

Esperado esperado(const QString& legenda) {
    const QString tipo = QStringLiteral("Escolha um Tipo: Escolha que tipo de ");
    if (legenda.startsWith(u("ANEXO II - Balancete de Verificação")) ||
        legenda.startsWith(u("ANEXO III - Balancete de Verificação")))
        return {{tipo + QStringLiteral("Relatorio deseja Emitir Abaixo.")}};
    if (legenda == u("OUTROS - Balancete Analítico"))
        return {{tipo + QStringLiteral("Ficha deseja Emitir Abaixo.")}};
    if (legenda == u("ANEXO VI - Relação dos Empenhos Pagos"))
        return {{u("Atenção: Imprimir também os pagamentos extra?")}};
    const QString cancelada = u(" Impressão Cancelada!");
    if (legenda.contains(QStringLiteral("(Sistema ZUV)")))
        return {{u("Atenção: Este Relatório esta disponivel no ZUV!") + cancelada}, false};
    if (legenda.contains(QStringLiteral("(Sistema LC 101)")))
        return {{u("Atenção: Este Relatório esta disponivel no Módulo LC 101. Acesse modulo LC 101 > S.T.N. "
                   ">> RREO 407 >>> Anexo I") +
                 cancelada},
                false};
    if (legenda.contains(QStringLiteral("(Sistema CONTAS)")))
        return {{u("Atenção: Para imprimir a Conciliação Bancária acesse o módulo CONTAS >> Conta Corrente "
                   ">> Conciliação Bancária.") +
                 cancelada},
                false};
    return {};
}

}  // namespace

// Every item of the dispatcher (March, consolidated; the trial balances of sub-annexes II and III
// in both their forms), every parameterised report and the special-funds listing: each report
// prints one PDF/A file with pages and its own title and shows no message but the questions it
// asks; each item printed by another module shows its notice and prints nothing. The demo has rows
// for every report in March, so no report of this module may print nothing.
TEST_F(GaleriaTest, TodosOsRelatoriosEmPdf) {
    QTemporaryDir pasta;
    const std::vector<galeria::ItemGaleria> itens = galeria::Imprime(*dm_, pasta.path(), 3);
    int avisos = 0;
    std::set<QString> legendas;
    QStringList formas;
    for (const galeria::ItemGaleria& item : itens) {
        const std::string legenda = item.legenda.toStdString();
        EXPECT_TRUE(legendas.insert(item.legenda).second) << legenda;
        const Esperado e = esperado(item.legenda);
        EXPECT_EQ(item.mensagens, e.mensagens) << legenda;
        if (!e.imprime) {
            ++avisos;
            EXPECT_TRUE(item.arquivos.isEmpty()) << legenda;
            continue;
        }
        ASSERT_EQ(item.arquivos.size(), 1) << legenda << ": " << item.mensagens.join(u'|').toStdString();
        const QString pdf = item.arquivos.front();
        EXPECT_TRUE(pdfA(pdf)) << pdf.toStdString();
        EXPECT_GE(paginas(pdf), 1) << pdf.toStdString();
        const QString titulo = info(pdf, QStringLiteral("Title"));
        EXPECT_FALSE(titulo.isEmpty()) << pdf.toStdString();
        EXPECT_TRUE(simples(texto(pdf)).contains(simples(titulo)))
            << pdf.toStdString() << ": " << titulo.toStdString();
        // A trial balance prints the form its item names.
        if (item.legenda.endsWith(u(" - Analítica")) || item.legenda.endsWith(u(" - Sintética"))) {
            formas << item.legenda;
            const QString forma =
                item.legenda.endsWith(u(" - Analítica")) ? u("Contas Analíticas") : u("Contas Sintéticas");
            EXPECT_TRUE(texto(pdf).contains(forma)) << legenda;
        }
    }
    EXPECT_EQ(formas,
              (QStringList{u("ANEXO II - Balancete de Verificação do Sistema Financeiro - Analítica"),
                           u("ANEXO II - Balancete de Verificação do Sistema Financeiro - Sintética"),
                           u("ANEXO III - Balancete de Verificação do Sistema Orçamentário - Analítica"),
                           u("ANEXO III - Balancete de Verificação do Sistema Orçamentário - Sintética")}));
    // The three lists of the dispatcher whole (the two trial balances twice), and the special-funds
    // listing last.
    std::size_t dispatcher = 0;
    for (AbaAnexos aba : {AbaAnexos::INS, AbaAnexos::BAL, AbaAnexos::LRF})
        dispatcher += ItensAnexos(aba).size();
    EXPECT_EQ(itens.size(), dispatcher + 2 + 1);
    EXPECT_EQ(avisos, 12);  // ten personnel-system items, the LC 101 item and the bank reconciliation
    EXPECT_EQ(itens.back().legenda, QStringLiteral("Cadastro de Fundos - FUNDOS ESPECIAIS"));
}
