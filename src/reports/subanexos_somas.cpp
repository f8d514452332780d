/*
 * Prints a month's totals of a typed table as a fixed list of captions with value columns beside
 * them. A MembroSomas describes one sub-annex: its table, its captions, its value columns and, for
 * each line, the table columns to sum. TFrmAnexoSomas turns that description into a single query,
 * reads the one resulting row through CdsRelatorio and spreads its sums over the lines of
 * CdsLinhas, which is the dataset the report prints. The MembroAnexo functions only fill
 * descriptions and run no query.
 */
#include "reports/subanexos_somas.h"

#include "data/data_module.h"
#include "platform/report/report.h"
#include "reports/registro_subanexo.h"

#include <utility>

using report::HAlign;
using namespace subanexo;

// ---- summed typed tables

TFrmAnexoSomas::TFrmAnexoSomas(TDM& dm, MembroSomas membro)
    : TFrmRelatorioAnexo(dm), membro_(std::move(membro)), DspRelatorio(dm.Conexao) {
    // Only CdsRelatorio needs a provider, as it reads the sums over the data module's connection.
    // CdsLinhas has none because its rows are built in memory at each click.
    CdsRelatorio.setProvider(&DspRelatorio);
}

// condicao is glued straight after the year, so it must bring its own leading space and AND, as
// the members' " AND ENTIDADE" prefix does. mes is compared as quoted text, the year as a bare
// expression.
QString TFrmAnexoSomas::ConsultaSomas(const MembroSomas& membro, const QString& mes,
                                      const QString& condicao) {
    QStringList somas;
    QStringList vistos;
    // A column named by two lines is selected once: each sum is aliased with the column's own
    // name, and a repeated alias would make the later lookup by name ambiguous. ED_VALOR1 becomes
    // CAST(SUM(ED_VALOR1) AS NUMERIC(18,2)) AS ED_VALOR1.
    for (const LinhaSomas& l : membro.linhas)
        for (const QString& c : l.campos)
            if (!vistos.contains(c)) {
                vistos << c;
                somas << QStringLiteral("CAST(SUM(%1) AS NUMERIC(18,2)) AS %1").arg(c);
            }
    // With aggregates and no GROUP BY, SQL yields exactly one row even when no record matches; the
    // sums are then null.
    return QStringLiteral("SELECT ") + somas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           membro.tabela + QStringLiteral(" WHERE MES = '") + mes + QStringLiteral("' AND ANO = ") +
           kAnoCliente + condicao;
}

// The order matters: layout and headings first, then the entity condition, the query, the empty
// check, the lines and last the printing. Each early return leaves before Imprime.
void TFrmAnexoSomas::SpeedButton1Click() {
    LayoutAnexo layout;
    layout.pipeline = QStringLiteral("DbpRelatorio");
    layout.coresAlternadas = false;
    // The width stays 0 here because it depends on the value columns, which are added up next.
    ColunaAnexo rotulo = Coluna(membro_.tituloRotulo, QStringLiteral("ROTULO"), 0, {}, HAlign::Left, true);
    double usado = 0;
    for (const ColunaAnexo& v : membro_.valores) usado += v.largura;
    report::PageSetup pagina;
    pagina.orientation = report::Orientation::Landscape;
    // The caption column takes what the value columns leave of the landscape page. VII and VIII
    // use 8 x 29 = 232 for values, XXXI to XXXIII only 50, so their captions get far more room.
    rotulo.largura = pagina.contentWidth() - usado;
    layout.colunas.push_back(rotulo);
    for (std::size_t i = 0; i < membro_.valores.size(); ++i) {
        ColunaAnexo v = membro_.valores[i];
        // The index starts at 0 and the field names at 1: the first value column reads VALOR1.
        // These names must match the fields defined in CdsLinhas further down.
        v.campo = QStringLiteral("VALOR%1").arg(i + 1);
        v.formato = FormatoValor;
        v.alinhamento = HAlign::Right;
        // A total over the lines would be wrong for XXXI, whose last line is already a TOTAL and
        // would be counted again.
        v.total = false;
        layout.colunas.push_back(v);
    }
    // The report is tied to CdsLinhas before that dataset has fields or rows. Its columns refer to
    // the fields by name, so the rows only have to be there when Imprime runs.
    AmpliaTitulosColunas(CriaRelatorio(layout, CdsLinhas));
    PreparaCabecalho(membro_.titulo, membro_.titulo2);
    const std::optional<QString> condicao = CondicaoEntidade(membro_.prefixoEntidade);
    // Without an entity condition the click ends here, before either dataset is opened.
    if (!condicao) return;

    CdsRelatorio.close();
    CdsRelatorio.setCommandText(ConsultaSomas(membro_, parametros().MesATU, *condicao));
    CdsRelatorio.open();
    // Closes both datasets on whichever way the function is left from here on, the early return
    // below included. It also means that the rows last only until Imprime returns.
    const auto fecha = qScopeGuard([this] {
        CdsRelatorio.close();
        CdsLinhas.close();
    });
    // The row count can't tell an empty month, since the query gives a row anyway. The list names
    // the sums that have to be looked at instead.
    QStringList somados;
    for (const LinhaSomas& l : membro_.linhas) somados << l.campos;
    if (SemRegistros(CdsRelatorio, SemDados::SomasEmBranco, AvisoTabelaDigitada(), somados)) return;

    CdsLinhas.close();
    // CdsLinhas lives as long as the form, so a second click would add ROTULO and the VALOR fields
    // again to those of the first one if they weren't cleared.
    CdsLinhas.clearFields();
    CdsLinhas.addField(ds::FieldDef::make(QStringLiteral("ROTULO"), ds::FieldType::String, 200));
    for (std::size_t i = 0; i < membro_.valores.size(); ++i) {
        ds::FieldDef f = ds::FieldDef::make(QStringLiteral("VALOR%1").arg(i + 1), ds::FieldType::Bcd, 2);
        f.precision = 18;
        CdsLinhas.addField(f);
    }
    CdsLinhas.createDataSet();
    for (const LinhaSomas& l : membro_.linhas) {
        CdsLinhas.append();
        CdsLinhas.fieldByName(QStringLiteral("ROTULO")).setValue(l.rotulo);
        // The position in campos picks the column: the third entry goes to VALOR3. A line may name
        // fewer columns than there are values, but not more, as no further VALOR field is defined.
        for (int i = 0; i < l.campos.size(); ++i) {
            ds::Field& soma = CdsRelatorio.fieldByName(l.campos[i]);
            // A null sum leaves the field unset, which keeps "nothing typed" apart from a typed
            // zero.
            if (!soma.isNull())
                CdsLinhas.fieldByName(QStringLiteral("VALOR%1").arg(i + 1)).setValue(soma.value());
        }
        CdsLinhas.post();
    }
    // Appending leaves the cursor on the last line; the printing is to start at the first.
    CdsLinhas.first();
    Imprime();
}

namespace {

MembroSomas membroSomas(const QString& numero, const QString& textoTitulo, const QString& prefixo,
                        const QString& tabela) {
    MembroSomas m;
    m.titulo = titulo(numero, textoTitulo);
    m.prefixoEntidade = prefixo;
    m.tabela = tabela;
    return m;
}

// VII and VIII: the insured groups by the eight value columns of each.
MembroSomas previdencia(const QString& numero, const QString& tabela, const QString& segundaLinha,
                        const QStringList& patronal, const QStringList& servidores) {
    // patronal and servidores must hold eight captions together, because the lines below name
    // eight fields each. VII and VIII pass four and four.
    MembroSomas m = membroSomas(numero,
                                QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS "
                                               "CONTRIBUIÇÕES PREVIDENCIARIAS"),
                                QStringLiteral(" AND ENTIDADE"), tabela);
    m.titulo2 = segundaLinha;
    m.tituloRotulo = QStringLiteral("SEGURADOS");
    for (const QString& t : patronal)
        m.valores.push_back(Coluna(t, {}, 29, {}, HAlign::Right, false, QStringLiteral("PATRONAL")));
    for (const QString& t : servidores)
        m.valores.push_back(Coluna(t, {}, 29, {}, HAlign::Right, false, QStringLiteral("SERVIDORES")));
    const std::pair<const char*, QString> grupos[] = {{"ED_", QStringLiteral("Educação")},
                                                      {"SA_", QStringLiteral("Saúde")},
                                                      {"FU_", QStringLiteral("Fundeb 60%")},
                                                      {"DE_", QStringLiteral("Demais Segurados")}};
    for (const auto& [prefixo, rotulo] : grupos) {
        LinhaSomas l{rotulo, {}};
        // The numbering runs on across both column groups: for "SA_", SA_VALOR1 to SA_VALOR4 fall
        // under PATRONAL and SA_VALOR5 to SA_VALOR8 under SERVIDORES. Four prefixes by eight
        // fields make 32 sums in the query.
        for (int i = 1; i <= 8; ++i)
            l.campos << QString::fromLatin1(prefixo) + QStringLiteral("VALOR%1").arg(i);
        m.linhas.push_back(l);
    }
    return m;
}

// XXXI to XXXIII: one value per line.
void linhasDeValor(MembroSomas& m, const QString& tituloRotulo,
                   const std::vector<std::pair<QString, QString>>& linhas) {
    // Each pair is a caption and the table column it sums. With one value column, each line has a
    // single field, which lands in VALOR1.
    m.tituloRotulo = tituloRotulo;
    m.valores = {Coluna(QStringLiteral("VALOR R$"), {}, 50)};
    for (const auto& [rotulo, campo] : linhas) m.linhas.push_back({rotulo, {campo}});
}

}  // namespace

MembroSomas MembroAnexoVII() {
    MembroSomas m = previdencia(
        QStringLiteral("VII"), QStringLiteral("NIVRA_ANX_VII"),
        QStringLiteral("AO REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL (RPPS)"),
        {QStringLiteral("Saldo Anterior não Transferido"), QStringLiteral("Liquidado no Mês R$"),
         QStringLiteral("Transferido no Mês R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")},
        {QStringLiteral("Saldo Anterior não recolhido"), QStringLiteral("Retido no Mês R$"),
         QStringLiteral("Recolhido no Mês R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")});
    // Changes the spelling in VII's first title line only; VIII keeps the text as titulo() gives
    // it.
    m.titulo.replace(QStringLiteral("TCE MS"), QStringLiteral("TCE-MS"));
    return m;
}

MembroSomas MembroAnexoVIII() {
    return previdencia(QStringLiteral("VIII"), QStringLiteral("NIVRA_ANX_VIII"),
                       QStringLiteral("AO REGIME GERAL DE PREVIDÊNCIA SOCIAL (RGPS - INSS)"),
                       {QStringLiteral("Saldo Anterior não Pago"), QStringLiteral("Liquidado no Mês R$"),
                        QStringLiteral("Pago no Mês R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")},
                       {QStringLiteral("Saldo Anterior não recolhido"), QStringLiteral("Retido R$"),
                        QStringLiteral("Recolhido R$"), QStringLiteral("Saldo Devedor p/ o Mês Seguinte")});
}

MembroSomas MembroAnexoXXXI() {
    MembroSomas m = membroSomas(QStringLiteral("XXXI"),
                                QStringLiteral("DEMONSTRATIVO ANALÍTICO DAS OCORRÊNCIAS MENSAIS RELATIVAS ÀS "
                                               "ORIGENS DOS RECURSOS PREVIDENCIÁRIOS"),
                                QStringLiteral(" AND Entidade"), QStringLiteral("KAVRO_ANX_XXXI"));
    // The TOTAL line is a column of the table like the others: it shows the sum of VALOR_TOTAL and
    // isn't worked out from the lines above it.
    linhasDeValor(
        m, QStringLiteral("ORIGEM"),
        {{QStringLiteral("CONTRIBUIÇÃO DE SERVIDORES DA PREFEITURA"), QStringLiteral("VALOR_SERV_PRF")},
         {QStringLiteral("CONTRIBUIÇÃO DE SERVIDORES DA CÂMARA"), QStringLiteral("VALOR_SERV_CAM")},
         {QStringLiteral("CONTRIBUIÇÃO DE SERVIDORES DA ADM. INDIRETA (IDENTIFICAR)"),
          QStringLiteral("VALOR_SERV_ADM")},
         {QStringLiteral("CONTRIBUIÇÃO PATRONAL DA PREFEITURA"), QStringLiteral("VALOR_PATR_PRF")},
         {QStringLiteral("CONTRIBUIÇÃO PATRONAL DA CÂMARA"), QStringLiteral("VALOR_PATR_CAM")},
         {QStringLiteral("CONTRIBUIÇÃO PATRONAL DA ADM. INDIRETA (IDENTIFICAR)"),
          QStringLiteral("VALOR_PATR_ADM")},
         {QStringLiteral("CONTRIBUIÇÃO DE INATIVOS E PENSIONISTAS"), QStringLiteral("VALOR_INAT_PEN")},
         {QStringLiteral("RESULTADO DE APLICAÇÕES FINANCEIRAS (receitas brutas do Mês)"),
          QStringLiteral("VALOR_APLC_FIN")},
         {QStringLiteral("RECEBIMENTOS DE COMPENSAÇÃO FINANCEIRA"), QStringLiteral("VALOR_COMP_FIN")},
         {QStringLiteral("RECEBIMENTO DE MULTAS E JUROS DE MORA"), QStringLiteral("VALOR_MULT_JUR")},
         {QStringLiteral("OUTRAS RECEITAS"), QStringLiteral("VALOR_OUTR_REC")},
         {QStringLiteral("TOTAL"), QStringLiteral("VALOR_TOTAL")}});
    return m;
}

MembroSomas MembroAnexoXXXII() {
    MembroSomas m = membroSomas(QStringLiteral("XXXII"),
                                QStringLiteral("DEMONSTRATIVO ANALÍTICO DA UTILIZAÇÃO DOS RECURSOS"),
                                QStringLiteral(" AND Entidade"), QStringLiteral("NIVRA_ANX_XXXII"));
    // No line here carries a total, and the click handler turns column totals off, so the four
    // amounts print without a sum.
    linhasDeValor(
        m, QStringLiteral("DESTINAÇÃO"),
        {{QStringLiteral("PROVENTOS E PENSÕES"), QStringLiteral("VL_PROV")},
         {QStringLiteral("OUTROS BENEFÍCIOS PREVIDENCIÁRIOS"), QStringLiteral("VL_OUTR")},
         {QStringLiteral("DESPESAS ADMINISTRATIVAS (art. 15, Portaria MPS n° 402/2008)"),
          QStringLiteral("VL_DADM")},
         {QStringLiteral("DESPESAS COM APLICAÇÕES FINANCEIRAS (art. 15 II, Portaria MPS n° 402/2008)"),
          QStringLiteral("VL_DAPL")}});
    return m;
}

MembroSomas MembroAnexoXXXIII() {
    MembroSomas m =
        membroSomas(QStringLiteral("XXXIII"),
                    QStringLiteral("DEMONSTRATIVO DO VALOR TOTAL DA REMUNERAÇÃO UTILIZADA COMO BASE DE "
                                   "CÁLCULO DA CONTRIBUIÇÃO PREVIDENCIÁRIA"),
                    QStringLiteral(" AND Entidade"), QStringLiteral("NIVRA_ANX_XXXIII"));
    linhasDeValor(
        m, QStringLiteral("REMUNERAÇÃO"),
        {{QStringLiteral("SERVIDORES DA PREFEITURA"), QStringLiteral("VL_PREF")},
         {QStringLiteral("SERVIDORES DA CÂMARA"), QStringLiteral("VL_CAMA")},
         {QStringLiteral("SERVIDORES DA ADMINISTRAÇÃO INDIRETA"), QStringLiteral("VL_ADMI")},
         {QStringLiteral("INATIVOS E PENSIONISTAS ACIMA DO LIMITE DO RGPS"), QStringLiteral("VL_INAT")}});
    return m;
}

// A class declared through the header's macro needs its own line here to be registered.
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_VII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_VIII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXI)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXII)
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XXXIII)
