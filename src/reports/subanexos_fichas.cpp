/*
 * Defines four report forms as pairs: a function that fills a MembroAnexo with title, filter
 * prefix, SQL builder and layout flags, and a form whose constructor hands that description to
 * TFrmSubAnexoAjustado with a callback that reshapes the report. The SQL builder receives the
 * parameters and the ready-made filter text when it is called, so nothing is queried here. Query
 * and callback are tied by column names: each field the callback prints must come out of the
 * matching SELECT. Two forms print captioned record sheets through MontaFicha, one is a column
 * table grouped by entity, and one replaces the detail band with a hand-placed grid.
 */
#include "reports/subanexos_fichas.h"

#include "common/routines.h"
#include "platform/report/report.h"
#include "reports/registro_subanexo.h"

#include <QColor>

#include <algorithm>

using report::HAlign;
using namespace subanexo;

// ---- members with groups or labelled blocks

MembroAnexo MembroAnexoI() {
    // The filter prefix opens with WHERE because the SELECT below has no condition of its own; the
    // other members pass AND, as their queries already have a WHERE.
    MembroAnexo m = membro(QStringLiteral("I"), QStringLiteral("CADASTRO DOS RESPONSÁVEIS"),
                           QStringLiteral(" WHERE EMPRESA"), std::nullopt);
    tabelaDigitada(m);
    // Set after tabelaDigitada so that false stands whatever the helper assigned to the layout.
    m.layout.coresAlternadas = false;
    // The parameters are left unnamed because this list does not depend on the month: the rows are
    // limited by condicao alone.
    m.sql = [](const ParametrosAnexos&, const QString& condicao) {
        return QStringLiteral("SELECT * FROM RESPONSAVEIS ") + condicao + QStringLiteral(" ORDER BY NOME ");
    };
    return m;
}

TFrmPrest_Anexo_I::TFrmPrest_Anexo_I(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoI(), [](report::Report& r) {
          // RG alone decides whether anything prints: RG "1234" with ORGAO_EXP "SSP" gives
          // "1234-SSP", while an empty RG gives an empty string even if the issuer is filled. Like
          // the two lambdas after it, this one captures nothing, so it stays valid after the
          // constructor's callback has returned.
          const auto rg = [](report::ReportContext& c) {
              const QString rg = textoCampo(c, "RG");
              return EstaVazio(rg) ? QString() : rg + QStringLiteral("-") + textoCampo(c, "ORGAO_EXP");
          };
          // Built from five columns but gated by ENDERECO only, so a record without a street shows
          // no stray captions. "Rua A", "10", "Centro", "Natal" and "RN" give "Rua A, 10 - Bairro:
          // Centro - Cidade/UF: Natal/RN".
          const auto endereco = [](report::ReportContext& c) {
              const QString e = textoCampo(c, "ENDERECO");
              if (EstaVazio(e)) return QString();
              return e + QStringLiteral(", ") + textoCampo(c, "NUMERO") + QStringLiteral(" - Bairro: ") +
                     textoCampo(c, "BAIRRO") + QStringLiteral(" - Cidade/UF: ") + textoCampo(c, "MUNICIPIO") +
                     QStringLiteral("/") + textoCampo(c, "ESTADO");
          };
          // An empty start date blanks the whole period, whatever DATA_FIM holds.
          const auto mandato = [](report::ReportContext& c) {
              const QString inicio = textoCampo(c, "DATA_INICIO");
              return EstaVazio(inicio) ? QString()
                                       : QStringLiteral("De ") + inicio + QStringLiteral(" até ") +
                                             textoCampo(c, "DATA_FIM");
          };
          // Each entry is positional: caption, field name, note, display format, function. Rows
          // computed from several columns leave the field name empty and give a function in the
          // fifth place instead.
          MontaFicha(r,
                     {{QStringLiteral("NOME:"), QStringLiteral("NOME"), {}, {}, {}},
                      {QStringLiteral("CARGO:"), QStringLiteral("CARGO"), {}, {}, {}},
                      {QStringLiteral("RG:"), {}, {}, {}, rg},
                      {QStringLiteral("CPF:"), QStringLiteral("CPF"), {}, {}, {}},
                      {QStringLiteral("ENDEREÇO:"), {}, {}, {}, endereco},
                      {QStringLiteral("TELEFONE:"), QStringLiteral("FONE"), {}, {}, {}},
                      {QStringLiteral("FILIAÇÃO:"), QStringLiteral("FILIACAO"), {}, {}, {}},
                      {QStringLiteral("PERÍODO CARGO / MANDATO:"), {}, {}, {}, mandato},
                      {QStringLiteral("E-MAIL:"), QStringLiteral("EMAIL"), {}, {}, {}}},
                     QStringLiteral("CODIGO"));
      }) {}

MembroAnexo MembroAnexoX() {
    MembroAnexo m =
        membro(QStringLiteral("X"),
               QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS A DIÁRIAS "
                              "CONCEDIDAS"),
               QStringLiteral(" AND B.EMPRESA"), true);
    m.vazio = SemDados::ContaRegistros;
    m.aviso = AvisoDiarias();
    // In SQL, joining text to NULL yields NULL, so each nullable part is wrapped in COALESCE: a
    // missing city with state "RN" still gives " - RN". The inner joins drop expenses that have no
    // ZEMRO_DIARIA row, and an expense with several such rows appears once for each. The sort
    // starts with EMPRESA because the form groups on it; any other leading key would split an
    // entity into several groups.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        return QStringLiteral(
                   "SELECT B.EMPRESA AS EMPRESA, A.NEMPG AS NEMPG, A.DATAE AS DATAE, "
                   "T.vlr_total AS VLR_TOTAL, T.nome AS NOME, "
                   "COALESCE(T.cidade, '') || ' - ' || COALESCE(TRIM(T.uf), '') AS LOCALIDADE, "
                   "T.motivo AS MOTIVO, COALESCE(") +
               DataComoTexto(QStringLiteral("T.dt_saida")) + QStringLiteral(", '') || ' à ' || COALESCE(") +
               DataComoTexto(QStringLiteral("T.dt_chegada")) +
               QStringLiteral(
                   ", '') AS PERIODO, T.qtd AS QTD "
                   "FROM DESPES A "
                   "INNER JOIN ZEMRO_DIARIA T ON T.pkemp = A.pkemp "
                   "INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
                   "WHERE A.CATEC LIKE '%3.3.90.14%'") +
               CondicaoMesAno(QStringLiteral("A.datae"), p.MesATU) + condicao +
               QStringLiteral(" ORDER BY B.EMPRESA, A.NEMPG, A.DATAE");
    };
    // The second argument of each column must match an alias in the SELECT above. LOCALIDADE and
    // PERIODO exist only as aliases of joined text, so renaming one there means renaming it here.
    m.layout.colunas = {
        empenho(QStringLiteral("Nº Empenho"), QStringLiteral("NEMPG")),
        data(QStringLiteral("Data"), QStringLiteral("DATAE")),
        ColunaValor(QStringLiteral("Valor R$"), QStringLiteral("VLR_TOTAL"), 26, false),
        texto(QStringLiteral("Beneficiário"), QStringLiteral("NOME"), 50),
        texto(QStringLiteral("Localidade/Destino"), QStringLiteral("LOCALIDADE"), 40),
        texto(QStringLiteral("Motivo Viagem"), QStringLiteral("MOTIVO"), 70),
        Coluna(QStringLiteral("Período Viagem"), QStringLiteral("PERIODO"), 36, {}, HAlign::Center),
        Coluna(QStringLiteral("Qtde. Diárias"), QStringLiteral("QTD"), 20.3, QStringLiteral("#,0.00"),
               HAlign::Right)};
    return m;
}

TFrmPrest_Anexo_X::TFrmPrest_Anexo_X(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoX(), [](report::Report& r) {
          AmpliaTitulosColunas(r);
          // Groups on EMPRESA, the first sort key of the query, and names VLR_TOTAL as the field
          // for the "Valor Total:" line.
          AgrupaPorEntidade(r, QStringLiteral("EMPRESA"), QStringLiteral("Valor Total:"),
                            QStringLiteral("VLR_TOTAL"));
      }) {}

MembroAnexo MembroAnexoXXX() {
    MembroAnexo m =
        membro(QStringLiteral("XXX"),
               QStringLiteral("DEMONSTRATIVO DOS PROCESSOS DE TOMADAS DE CONTAS ESPECIAIS CONCLUÍDOS "
                              "NO MÊS"),
               QStringLiteral(" AND Entidade"), std::nullopt);
    tabelaDigitada(m);
    m.layout.coresAlternadas = false;
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // The year comes from a subquery used as a single value, so CADCLI must give one row; with
        // none the comparison is against NULL and no record matches. The blank before the closing
        // quote keeps condicao apart from the parenthesis.
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXX WHERE MES = '") + p.MesATU +
               QStringLiteral("' AND ANO = (SELECT CADCLI.MEXER FROM CADCLI) ") + condicao;
    };
    return m;
}

TFrmPrest_Anexo_XXX::TFrmPrest_Anexo_XXX(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoXXX(), [](report::Report& r) {
          // Two entries also fill the third place with a guidance note for whoever reads the
          // sheet, and VALOR is the one entry with a display format, FormatoValor.
          MontaFicha(
              r,
              {{QStringLiteral("N.º PROCESSO NA UNIDADE GESTORA"), QStringLiteral("PROCESSO"), {}, {}, {}},
               {QStringLiteral("PERÍODO DA TOMADAS DE CONTAS"), QStringLiteral("PERIODO"), {}, {}, {}},
               {QStringLiteral("MOTIVO DA TOMADA DE CONTAS"), QStringLiteral("MOTIVO"), {}, {}, {}},
               {QStringLiteral("RESPONSÁVEL PELAS-TOMADAS DE CONTAS"),
                QStringLiteral("RESPONSAVEL"),
                {},
                {},
                {}},
               {QStringLiteral("CPF DO RESPONSÁVEL PELAS TOMADAS DE CONTAS"),
                QStringLiteral("CPF"),
                {},
                {},
                {}},
               {QStringLiteral("ENDEREÇO DO RESPONSÁVEL PELAS TOMADAS DE CONTAS"),
                QStringLiteral("ENDRESP"),
                {},
                {},
                {}},
               {QStringLiteral("CONCLUSÃO"),
                QStringLiteral("CONCLUSAO"),
                QStringLiteral("(relatar as providências determinadas, bem como, se foram atendidas ou não)"),
                {},
                {}},
               {QStringLiteral("VALOR R$ DO DANO AO ERÁRIO"),
                QStringLiteral("VALOR"),
                QStringLiteral("(Nos casos de dano ao erário)"),
                FormatoValor,
                {}},
               {QStringLiteral("N.º PROCESSO DO TCE"), QStringLiteral("PROCESSO_TCE"), {}, {}, {}}},
              QStringLiteral("CODIGO"));
      }) {}

MembroAnexo MembroAnexoXXXIV() {
    MembroAnexo m =
        membro(QStringLiteral("XXXIV"), QStringLiteral("DEMONSTRATIVO DAS ALÍQUOTAS DE CONTRIBUIÇÃO AO RPPS"),
               QStringLiteral(" AND Entidade"), std::nullopt);
    tabelaDigitada(m);
    m.layout.coresAlternadas = false;
    // Ordered by entity so that each entity is one group.
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // No blank is written between kAnoCliente and condicao, so the filter has to bring its
        // own, as the prefix " AND Entidade" does.
        return QStringLiteral("SELECT * FROM NIVRA_ANX_XXXIV WHERE MES = '") + p.MesATU +
               QStringLiteral("' AND ANO = ") + kAnoCliente + condicao + QStringLiteral(" ORDER BY ENTIDADE");
    };
    return m;
}

TFrmPrest_Anexo_XXXIV::TFrmPrest_Anexo_XXXIV(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoXXXIV(), [](report::Report& r) {
          report::ReportDef& def = r.definition();
          escondeCaixaTitulos(def);
          // The band is used directly, so the definition must already have a detail band when this
          // runs. Its elements are cleared first because the grid below replaces them completely.
          report::BandDef* det = def.findBand(report::BandKind::Detail);
          det->elements.clear();
          // The first two columns are fixed and the legal-basis column takes the rest: a content
          // width of 190 leaves 190 - 80 - 40 = 70. Changing wId or wAl moves captions and values
          // together, since both are placed from these constants.
          const double largura = def.page.contentWidth();
          // Each caption stands over its values, aligned as they are, a margin inside its column.
          const double wId = 80, wAl = 40, wFu = largura - wId - wAl, folga = 2;
          // Adds two elements per caption: a grey rectangle over the full column width, then the
          // label inset by folga on both sides. The rectangle is pushed first so that, drawn in
          // list order, it lies beneath the text.
          auto titulo = [&](const QString& nome, const QString& t, double x, double w, HAlign alinha) {
              report::ElementDef fundo =
                  elemento(report::ElementKind::Rect, nome + QStringLiteral("Fundo"), x, 2, w, 5);
              fundo.backColor = QColor(0xE0, 0xE0, 0xE0);
              fundo.penWidth = 0;
              det->elements.push_back(fundo);
              report::ElementDef e =
                  elemento(report::ElementKind::Label, nome, x + folga, 2.4, w - 2 * folga, 4.5, t, true, 9);
              e.align = alinha;
              det->elements.push_back(e);
          };
          titulo(QStringLiteral("ppTitIdentificacao"), QStringLiteral("IDENTIFICAÇÃO"), 0, wId, HAlign::Left);
          titulo(QStringLiteral("ppTitAliquota"), QStringLiteral("ALÍQUOTA"), wId, wAl, HAlign::Right);
          titulo(QStringLiteral("ppTitFundamento"), QStringLiteral("FUNDAMENTO LEGAL"), wId + wAl, wFu,
                 HAlign::Left);
          // The suffix is the key of each row: PATRONAL yields the fields AL_PATRONAL and
          // FU_PATRONAL as well as the element names, so it must match the table's column names
          // exactly.
          const std::pair<QString, QString> linhas[] = {
              {QStringLiteral("Contribuição  Patronal"), QStringLiteral("PATRONAL")},
              {QStringLiteral("Contribuição Servidores"), QStringLiteral("SERVIDOR")},
              {QStringLiteral("Contribuição Inativos"), QStringLiteral("INATIVOS")},
              {QStringLiteral("Contribuição Pensionistas"), QStringLiteral("PENSIONI")}};
          // Rows start at 8, just below the caption background, which ends at 2 + 5 = 7.
          double y = 8;
          for (const auto& [rotulo, sufixo] : linhas) {
              det->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRot") + sufixo,
                                               folga, y, wId - 2 * folga, 5, rotulo, false, 8));
              // The rate box starts at 80 + 2 = 82 and is 40 - 4 = 36 wide, the same as its
              // caption, so the right-aligned caption and figures both end at 118.
              report::ElementDef al =
                  elemento(report::ElementKind::Field, QStringLiteral("ppCampoAL_") + sufixo, wId + folga, y,
                           wAl - 2 * folga, 5, {}, false, 8);
              al.field = QStringLiteral("AL_") + sufixo;
              al.displayFormat = FormatoValor;
              al.align = HAlign::Right;
              det->elements.push_back(al);
              report::ElementDef fu =
                  elemento(report::ElementKind::Field, QStringLiteral("ppCampoFU_") + sufixo,
                           wId + wAl + folga, y, wFu - 2 * folga, 5, {}, false, 8);
              fu.field = QStringLiteral("FU_") + sufixo;
              det->elements.push_back(fu);
              y += 5.5;
          }
          // Follows the rows actually placed: four steps of 5.5 take y from 8 to 30, giving a
          // height of 33. A fifth row would enlarge the band without further change.
          det->height = y + 3;
          AgrupaPorEntidade(r, QStringLiteral("ENTIDADE"));
      }) {}

// The macro takes one class at a time, so a form added to this group needs its own line here.
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_I)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_X)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXX)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXIV)
