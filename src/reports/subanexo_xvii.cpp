/*
 * Prints the contracts whose signing date falls in the chosen month, each followed by five lists
 * drawn from its bid process. A main dataset supplies the contract rows, and five more datasets,
 * each behind its own pipeline, feed sub-reports embedded in the detail band. SpeedButton1Click
 * builds the whole definition first, then binds a handler that reloads the five datasets before a
 * contract row prints, and opens the main query last. Query and dataset are matched by position
 * alone, so the order in ConsultasLicitacao and the order in the handler must change together.
 */
#include "reports/subanexo_xvii.h"

#include "common/sql_filters.h"
#include "data/data_module.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "reports/registro_subanexo.h"

#include <memory>

using report::HAlign;
using namespace subanexo;

// The datasets have separate providers on one connection, so the five detail queries can be open
// while the main one is still being read. No SQL is set here; the command texts arrive in
// SpeedButton1Click and its handler.
TFrmPrest_Anexo_XVII::TFrmPrest_Anexo_XVII(TDM& dm)
    : TFrmRelatorioAnexo(dm),
      DspRelatorio(dm.Conexao),
      DspProLic(dm.Conexao),
      DspProLic2(dm.Conexao),
      DspCadPro(dm.Conexao),
      DspProLic4(dm.Conexao),
      DspProLic3(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
    CdsProLic.setProvider(&DspProLic);
    CdsProLic2.setProvider(&DspProLic2);
    CdsCadPro.setProvider(&DspCadPro);
    CdsProLic4.setProvider(&DspProLic4);
    CdsProLic3.setProvider(&DspProLic3);
}

// The handler closes the five datasets only on its way to the next contract, so those of the last
// row are still open when printing ends and are closed here. CdsRelatorio is absent because a
// scope guard in SpeedButton1Click closes it.
TFrmPrest_Anexo_XVII::~TFrmPrest_Anexo_XVII() {
    for (ds::ClientDataset* d : {&CdsProLic, &CdsProLic2, &CdsCadPro, &CdsProLic4, &CdsProLic3}) d->close();
}

// WHERE 1 = 1 gives the appended filters something to follow, so condicao may be empty or begin
// with AND without a special case. PROCLIC comes out under the alias NUMLIC, the name the detail
// handler reads to find the bid process.
QString TFrmPrest_Anexo_XVII::Consulta(const QString& mes, const QString& condicao) {
    return QStringLiteral(
               "SELECT A.EMPRESA AS EMPRESA, A.PROCLIC AS NUMLIC, B.NOME AS ORGAOLICITANTE, "
               "A.nproli AS PROCESSOADM, A.dtpubl AS PUBLICACAOAVISO, COALESCE(A.modali, '') AS "
               "MODALIDADE, A.objeto AS OBJETO, CAST(A.valcon AS NUMERIC(18,2)) AS VALORLICITACAO "
               "FROM contratos A LEFT JOIN TABEMPRESA B ON B.EMPRESA = A.EMPRESA WHERE 1 = 1") +
           CondicaoMesAno(QStringLiteral("A.dtassi"), mes) + condicao;
}

QStringList TFrmPrest_Anexo_XVII::ConsultasLicitacao(const QString& numlic) {
    const QString n = TextoSql(numlic);
    // The handler takes these by index: 0 goes to CdsProLic, 1 to CdsProLic2, 2 to CdsCadPro, 3 to
    // CdsProLic4 and 4 to CdsProLic3. COALESCE keeps one null part from turning a joined text
    // null. In the last text arg applies to the final literal alone, the one holding %1, so the
    // date fragments joined before it are not scanned for place markers.
    return {
        QStringLiteral("SELECT b.nome AS NOME FROM prolic b INNER JOIN cadlicitacao d ON d.numlic = b.numlic "
                       "WHERE d.proclic = %1 AND b.status = 'A'")
            .arg(n),
        QStringLiteral("SELECT DISTINCT c.nome AS NOME FROM cadpro b "
                       "INNER JOIN prolic c ON c.codif = b.codif AND c.numlic = b.numlic "
                       "INNER JOIN cadlicitacao d ON d.numlic = b.numlic "
                       "WHERE d.proclic = %1 AND b.subem > 0 AND b.status = 'C'")
            .arg(n),
        QStringLiteral("SELECT COALESCE(c.nome, '') || ' - ' || COALESCE(b.motivo, '') || ' - ' || "
                       "COALESCE(CAST(CAST(b.vato1 AS NUMERIC(18,2)) AS VARCHAR(20)), '') AS PROPOSTA "
                       "FROM cadpro b INNER JOIN desfor c ON c.codif = b.codif "
                       "INNER JOIN cadlicitacao d ON d.numlic = b.numlic "
                       "WHERE d.proclic = %1 AND b.status <> 'N' AND b.vato1 > 0 ORDER BY b.subem")
            .arg(n),
        QStringLiteral(
            "SELECT DISTINCT COALESCE(c.nome, '') || ' - ' || COALESCE(c.nom_fant, '') || ' - ' || "
            "COALESCE(c.insmf, '') AS CONCORRENTE, B.CODIGO AS CODIGO "
            "FROM contratos B INNER JOIN desfor c ON c.codif = B.codif "
            "INNER JOIN CADLICITACAO D ON D.NLICITACAO = B.NUMLIC "
            "INNER JOIN CADPRO E ON E.CODIF = B.CODIF AND E.NUMLIC = B.NUMLIC "
            "WHERE b.PROCLIC = %1 AND E.SUBEM = 1 AND E.status = 'C'")
            .arg(n),
        QStringLiteral("SELECT B.NOME AS NOME, COALESCE(C.CONTATO, '') || ' - ' || COALESCE(C.SITE, '') AS "
                       "REPRESENTANTE, CAST(SUM(E.VATO1) AS NUMERIC(18,2)) AS VALOR, ") +
            dataSemZeros(QStringLiteral("A.VIGENI")) + QStringLiteral(" || ' até ' || ") +
            dataSemZeros(QStringLiteral("A.VIGENF")) +
            QStringLiteral(" AS VIGENCIA, COALESCE(A.VEICPUB, '') || ' - ' || ") +
            dataSemZeros(QStringLiteral("A.DTPUBL")) +
            QStringLiteral(" AS PUBLICACAO FROM PROLIC B "
                           "INNER JOIN CONTRATOS A ON A.NUMLIC = B.NUMLIC "
                           "INNER JOIN DESFOR C ON C.CODIF = A.CODIF "
                           "INNER JOIN CADPRO E ON E.NUMLIC = B.NUMLIC AND E.CODIF = B.CODIF "
                           "INNER JOIN CADLICITACAO D ON D.NUMLIC = B.NUMLIC "
                           "WHERE D.PROCLIC = %1 AND E.SUBEM = 1 "
                           "GROUP BY B.NOME, C.CONTATO, C.SITE, A.VIGENI, A.VIGENF, A.VEICPUB, A.DTPUBL")
                .arg(n)};
}

namespace {

// A sub-report over `pipeline`: a title band with its caption, the lines in the detail.
report::ElementDef subRelatorio(const QString& nome, const QString& pipeline, const QString& caption,
                                const std::vector<LinhaFicha>& linhas, double largura) {
    report::ReportDef filho;
    filho.name = nome;
    filho.pipeline = pipeline;
    // t is finished with before the next addBand, and d before the Summary band is added, because
    // adding a band may move the others and leave the reference dangling.
    report::BandDef& t = filho.addBand(report::BandKind::Title, 6);
    t.elements.push_back(elemento(report::ElementKind::Label, nome + QStringLiteral("Titulo"), 0, 1, largura,
                                  4.5, caption, true, 9));
    report::BandDef& d = filho.addBand(report::BandKind::Detail, 5);
    double y = 0;
    for (const LinhaFicha& l : linhas) {
        // An unlabelled field starts at 4 and takes nearly the whole width. Beside a label it
        // starts at 82, just past the label box, which runs from 4 to 80.
        double x = 4;
        if (!l.rotulo.isEmpty()) {
            // The label text is part of the element name because campo may be empty: ppSubReport1
            // has two such lines, and their names would otherwise be the same.
            d.elements.push_back(elemento(report::ElementKind::Label,
                                          nome + QStringLiteral("Rot") + l.campo + l.rotulo, 4, y, 76, 4,
                                          l.rotulo, true, 8));
            if (!l.nota.isEmpty())
                d.elements.push_back(elemento(report::ElementKind::Label,
                                              nome + QStringLiteral("Nota") + l.rotulo, 4, y + 4, 76, 3.5,
                                              l.nota, false, 6.5));
            x = 82;
        }
        if (!l.campo.isEmpty()) {
            report::ElementDef f =
                elemento(report::ElementKind::FieldMemo, nome + QStringLiteral("_") + l.campo, x, y,
                         largura - x, 4, {}, false, 8);
            f.field = l.campo;
            f.displayFormat = l.formato;
            f.stretch = true;
            d.elements.push_back(f);
        }
        // A note sits 4 below its label and is 3.5 high, so a line with one needs 8 instead of
        // 4.5. ppSubResuLic has one of each kind: 8 + 4.5, plus the 0.5 added below, makes a band
        // 13 high.
        y += l.nota.isEmpty() ? 4.5 : 8;
    }
    d.height = y + 0.5;
    filho.addBand(report::BandKind::Summary, 4).visible = false;
    report::ElementDef sub = elemento(report::ElementKind::SubReport, nome, 0, 0, largura, 0);
    // The child is copied here, so changes made to filho after this line would not reach the
    // report.
    sub.subReport.push_back(filho);
    sub.keepTogether = true;
    return sub;
}

}  // namespace

void TFrmPrest_Anexo_XVII::SpeedButton1Click() {
    LayoutAnexo layout;
    layout.coresAlternadas = false;
    report::Report& r = CriaRelatorio(layout, CdsRelatorio);
    MontaFicha(
        r,
        {{QStringLiteral("Órgão Licitante:"), QStringLiteral("ORGAOLICITANTE"), {}, {}, {}},
         {QStringLiteral("Processo Administrativo:"), QStringLiteral("PROCESSOADM"), {}, {}, {}},
         {QStringLiteral("Publicação Aviso Licitação:"), QStringLiteral("PUBLICACAOAVISO"), {}, {}, {}},
         {QStringLiteral("Modalidade da Licitação/Dispensa/Inexigibilidade:"),
          QStringLiteral("MODALIDADE"),
          {},
          {},
          {}},
         {QStringLiteral("Objeto:"), QStringLiteral("OBJETO"), {}, {}, {}},
         {QStringLiteral("Valor da Licitação:"), QStringLiteral("VALORLICITACAO"), {}, FormatoValor, {}}},
        {});
    report::ReportDef& def = r.definition();
    const double largura = def.page.contentWidth();
    // Needs no null check, since DefinicaoAnexo gives its definitions a Detail band.
    report::BandDef* det = def.findBand(report::BandKind::Detail);
    // This vector belongs to this class and is separate from the one CriaRelatorio fills in the
    // base. It is cleared after that call, when the previous report, which pointed at these
    // pipelines, is already gone.
    pipelines_.clear();
    struct Sub {
        const char* nome;
        const char* pipeline;
        ds::ClientDataset* dados;
        QString caption;
        std::vector<LinhaFicha> linhas;
    };
    const std::vector<Sub> subs = {
        {"ppSubConcHab",
         "DbpProLic",
         &CdsProLic,
         QStringLiteral("Concorrentes Habilitados"),
         {{{}, QStringLiteral("NOME"), {}, {}, {}}}},
        {"ppSubConcClass",
         "DbpProLic2",
         &CdsProLic2,
         QStringLiteral("Concorrentes Classificados"),
         {{{}, QStringLiteral("NOME"), {}, {}, {}}}},
        {"ppSubPropLanc",
         "DbpCadPro",
         &CdsCadPro,
         QStringLiteral("Propostas / Lances"),
         {{{}, QStringLiteral("PROPOSTA"), {}, {}, {}}}},
        {"ppSubResuLic",
         "DBPProLic4",
         &CdsProLic4,
         QStringLiteral("Resultado da Licitação"),
         {{QStringLiteral("Concorrente:"),
           QStringLiteral("CONCORRENTE"),
           QStringLiteral("(Razão Social - Nome - CPF ou CNPJ)"),
           {},
           {}},
          {QStringLiteral("Contrato Nº.:"), QStringLiteral("CODIGO"), {}, {}, {}}}},
        {"ppSubReport1",
         "DbpProLic3",
         &CdsProLic3,
         QStringLiteral("Concorrentes"),
         {{QStringLiteral("Concorrente:"), {}, QStringLiteral("(Razão Social - Nome - CPF ou CNPJ)"), {}, {}},
          {QStringLiteral("Contratado:"), QStringLiteral("NOME"), {}, {}, {}},
          {QStringLiteral("Representante Legal Contratante:"), {}, QStringLiteral("(Nome - CPF)"), {}, {}},
          {QStringLiteral("Representante Legal Contratada:"), QStringLiteral("REPRESENTANTE"), {}, {}, {}},
          {QStringLiteral("Valor Contratado:"), QStringLiteral("VALOR"), {}, FormatoValor, {}},
          {QStringLiteral("Prazo de Vigência:"),
           QStringLiteral("VIGENCIA"),
           QStringLiteral("(Termo Inicial e Final do Contrato)"),
           {},
           {}},
          {QStringLiteral("Publicação Extrato do Contrato:"),
           QStringLiteral("PUBLICACAO"),
           QStringLiteral("(Nome Jornal - Data)"),
           {},
           {}}}},
    };
    // The report receives raw pointers while the vector keeps ownership. Growth of the vector
    // moves the unique_ptrs but not the pipelines they own, so pointers handed out earlier stay
    // valid.
    for (const Sub& s : subs) {
        pipelines_.push_back(std::make_unique<report::DatasetPipeline>(*s.dados));
        r.setPipeline(QString::fromLatin1(s.pipeline), pipelines_.back().get());
        det->elements.push_back(subRelatorio(QString::fromLatin1(s.nome), QString::fromLatin1(s.pipeline),
                                             s.caption, s.linhas, largura));
    }
    // Each contract re-queries its bid process.
    det->beforePrint = QStringLiteral("ppDetailBand1BeforePrint");
    // Runs before the detail band prints, so the sub-reports in that band find their rows loaded.
    // It costs five queries a contract: 40 contracts mean 200.
    r.handlers().bind(det->beforePrint, [this](report::EventArgs& a) {
        const QStringList consultas =
            ConsultasLicitacao(a.context.value(QStringLiteral("NUMLIC")).toString());
        // CdsProLic4 comes before CdsProLic3, as the queries do. The fourth query returns
        // CONCORRENTE and CODIGO for ppSubResuLic, the fifth the contract details for
        // ppSubReport1; swapped, the sub-reports would look for fields their data lacks.
        ds::ClientDataset* dados[] = {&CdsProLic, &CdsProLic2, &CdsCadPro, &CdsProLic4, &CdsProLic3};
        for (int i = 0; i < 5; ++i) {
            dados[i]->close();
            dados[i]->setCommandText(consultas[i]);
            dados[i]->open();
        }
    });

    PreparaCabecalho(
        titulo(QStringLiteral("XVII"),
               QStringLiteral("DEMONSTRATIVO / CONTRATOS / INSTRUMENTOS HÁBEIS / PROVENIENTES DE "
                              "PROCESSO LICITATORIO")));
    const std::optional<QString> condicao = CondicaoEntidade(QStringLiteral(" AND A.EMPRESA"));
    // No value means the user has already been told what is missing. An empty string is a valid
    // answer and lists the contracts without an entity filter.
    if (!condicao) return;
    CdsRelatorio.close();
    CdsRelatorio.setCommandText(Consulta(parametros().MesATU, *condicao));
    CdsRelatorio.open();
    // Closes the dataset on the early return for an empty result as well as after printing.
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    if (SemRegistros(CdsRelatorio, SemDados::ContaRegistros, AvisoCurto())) return;
    Imprime();
}

ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XVII)
