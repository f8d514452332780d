/*
 * Lists the contracts signed in the month together with the amendments entered in it, one
 * form-like block for each row. MembroAnexoXVIII describes the annex, including a function that
 * builds its SQL, and the constructor passes that description to the base class with a second
 * function that lays out the form and its groups. The SQL unites two selects, so their columns
 * must agree in number and order. The form refers to columns by the aliases of the first select,
 * and the groups rely on the sort at the end of the query.
 */
#include "reports/subanexo_xviii.h"

#include "platform/report/report.h"
#include "reports/registro_subanexo.h"

using report::HAlign;
using namespace subanexo;

// The entity prefix uses the alias B because both halves of the union read contratos under that
// name, so one condition fits them both.
MembroAnexo MembroAnexoXVIII() {
    MembroAnexo m =
        membro(QStringLiteral("XVIII"), QStringLiteral("DEMONSTRATIVO / CONTRATOS / TERMOS ADITIVOS"),
               QStringLiteral(" AND B.EMPRESA"), std::nullopt);
    m.layout.coresAlternadas = false;
    m.sql = [](const ParametrosAnexos& p, const QString& condicao) {
        // The eight contract columns common to both halves. Building them once keeps the halves in
        // step: five amendment columns follow in each, thirteen in total, and a column added to
        // one half must be added to the other.
        const QString comum =
            QStringLiteral(
                "SELECT b.empresa AS EMPRESA, b.codigo AS CODIGO, b.dtassi AS DTASSI, "
                "COALESCE(c.nome, '') || ' - ' || COALESCE(c.nom_fant, '') || ' - ' || "
                "COALESCE(c.insmf, '') AS CONTRATADO, CAST(b.valcon AS NUMERIC(18,2)) AS VALCON, ") +
            dataSemZeros(QStringLiteral("b.vigeni")) + QStringLiteral(" || ' até ' || ") +
            dataSemZeros(QStringLiteral("b.vigenf")) +
            QStringLiteral(" AS VIGENCIA, COALESCE(b.veicpub, '') || ' - ' || COALESCE(") +
            dataSemZeros(QStringLiteral("b.dtpubl")) +
            QStringLiteral(
                ", '') AS PUBLICACAO, COALESCE(b.respon, '') || ' - ' || COALESCE(b.respon_doc, '') AS "
                "REPRESENTANTE, ");
        // The first half picks contracts by dtassi and fills the amendment columns with typed
        // blanks and a zero. The second picks amendments by dtlan, whatever the date of their
        // contract. A contract signed in the month with two different amendments entered in it
        // therefore gives three rows. UNION without ALL merges rows equal in every column. The
        // sort is by EMPRESA, CODIGO and DTASSI, which keeps the rows of a contract together.
        return comum +
               QStringLiteral(
                   "CAST('' AS VARCHAR(10)) AS TERMO, CAST('' AS VARCHAR(2000)) AS DESCRICAO, "
                   "CAST('' AS VARCHAR(12)) AS ENCERRAMENTO, CAST(0 AS NUMERIC(18,2)) AS VALOR, "
                   "CAST('' AS VARCHAR(120)) AS PUBLICACAO_ADITIVO "
                   "FROM contratos b LEFT JOIN desfor c ON c.codif = b.codif WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("b.dtassi"), p.MesATU) + condicao + QStringLiteral(" UNION ") +
               comum + QStringLiteral("a.termo, CAST(a.descricao AS VARCHAR(2000)), ") +
               dataSemZeros(QStringLiteral("a.dataencerramento")) +
               QStringLiteral(
                   ", CAST(a.valor AS NUMERIC(18,2)), COALESCE(a.veic_publicacao, '') || ' - ' || "
                   "COALESCE(") +
               dataSemZeros(QStringLiteral("a.dtpublicacao")) +
               QStringLiteral(
                   ", '') FROM contratosaditamento a INNER JOIN contratos b ON a.contrato = b.codigo "
                   "LEFT JOIN desfor c ON c.codif = b.codif WHERE 1 = 1") +
               CondicaoMesAno(QStringLiteral("a.dtlan"), p.MesATU) + condicao +
               QStringLiteral(" ORDER BY 1, 2, 3");
    };
    return m;
}

TFrmPrest_Anexo_XVIII::TFrmPrest_Anexo_XVIII(TDM& dm)
    : TFrmSubAnexoAjustado(dm, MembroAnexoXVIII(), [](report::Report& r) {
          // The query has no column for the contracting party; its name comes from the header
          // pipeline, so it is the same in every block.
          const auto contratantes = [](report::ReportContext& c) {
              return c.value(PipelineCabecalho, QStringLiteral("NOME_ENTIDADE")).toString();
          };
          // Lines with neither field nor function, such as Outras Alterações, have no source in
          // the query. On a row from the first half, the amendment lines get the blanks and the
          // zero set there.
          MontaFicha(r,
                     {{QStringLiteral("Contrato Nº:"), QStringLiteral("CODIGO"), {}, {}, {}},
                      {QStringLiteral("Data:"), QStringLiteral("DTASSI"), {}, {}, {}},
                      {QStringLiteral("Contratantes:"), {}, {}, {}, contratantes},
                      {QStringLiteral("Concorrente:"),
                       {},
                       QStringLiteral("(Nome - Razão Social - CNPJ ou CPF)"),
                       {},
                       {}},
                      {QStringLiteral("Contratado:"), QStringLiteral("CONTRATADO"), {}, {}, {}},
                      {QStringLiteral("Valor Contratado:"), QStringLiteral("VALCON"), {}, FormatoValor, {}},
                      {QStringLiteral("Prazo de Vigência:"),
                       QStringLiteral("VIGENCIA"),
                       QStringLiteral(" (Termo Inicial e Final)"),
                       {},
                       {}},
                      {QStringLiteral("Publicação Extrato do Contrato:"),
                       QStringLiteral("PUBLICACAO"),
                       QStringLiteral("(Nome do Jornal - Data)"),
                       {},
                       {}},
                      {QStringLiteral("Termo Aditivo:"), QStringLiteral("TERMO"), {}, {}, {}},
                      {QStringLiteral("Representante Legal Contratante:"),
                       {},
                       QStringLiteral("(Nome - CPF)"),
                       {},
                       {}},
                      {QStringLiteral("Representante Legal Contratada:"),
                       QStringLiteral("REPRESENTANTE"),
                       {},
                       {},
                       {}},
                      {QStringLiteral("Alteração do Objeto:"), QStringLiteral("DESCRICAO"), {}, {}, {}},
                      {QStringLiteral("Alteração do Prazo:"), QStringLiteral("ENCERRAMENTO"), {}, {}, {}},
                      {QStringLiteral("Alteração do Valor:"), QStringLiteral("VALOR"), {}, FormatoValor, {}},
                      {QStringLiteral("Outras Alterações:"), {}, {}, {}, {}},
                      {QStringLiteral("Publicação Extrato do Termo Aditivo:"),
                       QStringLiteral("PUBLICACAO_ADITIVO"),
                       QStringLiteral("(Nome do Jornal - Data)"),
                       {},
                       {}}},
                     {});
          report::ReportDef& def = r.definition();
          // EMPRESA is the outer group and CODIGO the inner one, in the order of the first two
          // sort columns. Were the query sorted otherwise, the rows of one contract could fall
          // into several groups.
          for (const char* campo : {"EMPRESA", "CODIGO"}) {
              report::GroupDef g;
              g.name = QStringLiteral("Grupo") + QString::fromLatin1(campo);
              g.field = QString::fromLatin1(campo);
              g.keepTogether = true;
              def.groups.push_back(g);
          }
      }) {}

ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XVIII)
