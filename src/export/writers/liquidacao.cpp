/*
 * Builds two monthly text files for the court of accounts: LQD, the liquidations of commitments,
 * and ALQ, their annulments. The sign of VADEM decides the file: positive rows go to LQD, negative
 * ones to ALQ. Each generator runs one query for the month on CdsAux and, per row, writes a record
 * 10, then queries CdsAux2 for its records 11 (funding sources) and 12 (fiscal documents). The
 * outer row must stay current meanwhile, because its classification, commitment and liquidation
 * form the prefix that ties the three record types together. Checks only log through the GeraOrdax
 * kit; the record is written all the same.
 */
#include "export/writers/liquidacao.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/check_digits.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <QRegularExpression>

namespace {

using namespace escrita;

const QChar DQ = u'"';

// Menu path handed to Log along with a problem, so the user knows on which screen to correct the
// liquidation.
const QString kResolverLiquidacao = QStringLiteral("Contas > Despesa > Liquidação");
const QString kResolverNumero = QStringLiteral(
    "O Sistema irá utilizar os ultimos 6 digitos deste numero, porem pode ocorrer duplicidade de "
    "registro. Evite Utilizar Numero de Lançamentos de Liquidação Maior que 100.");

// An amount column as a "V" field; a null amount is written as zero.
QString valorV(GeraOrdax& k, ds::ClientDataset& d, const char* nome, int tamanho) {
    // The field is fetched once, because the null test and the amount must come from the same
    // column. The null branch passes an empty text to Ret, so it takes a different overload from
    // the decimal one.
    ds::Field& f = d.fieldByName(QString::fromLatin1(nome));
    return f.isNull() ? k.Ret(V, QString(), tamanho) : k.Ret(V, f.asDecimal(), tamanho);
}

// A date column as a "DSBarra" field.
QString dataDSBarra(GeraOrdax& k, ds::ClientDataset& d, const char* nome) {
    return k.Ret(DSBarra, data(d, nome), 8);
}

// The text that names a liquidation in the log: "42" com Data de liquidação: "15/03/2025".
QString identificacao(const QString& empenho, const QString& dataLiquidacao) {
    return DQ + empenho + DQ + QStringLiteral(" com Data de liquidação: ") + DQ + dataLiquidacao + DQ;
}

// A liquidation or annulment number fits six positions: a longer one keeps its last six
// characters, with an advertence under `arquivo` that begins with `descricao`.
QString seisDigitos(GeraOrdax& k, const QString& numero, const QString& arquivo, const QString& descricao,
                    const QString& id) {
    // A number of up to six characters passes untouched. "1234512" (PKEMP 12345 followed by numsub
    // 12) becomes "234512", which is also what PKEMP 22345 with numsub 12 would give; that is the
    // duplicity the advertence warns about.
    if (numero.size() <= 6) return numero;
    // Set just before the Log call it qualifies, so that this entry counts as an advertence; the
    // other checks of these generators call Log without touching the flag.
    k.LogAdvertencia = true;
    k.Log(k.ArquivoTXT, arquivo, descricao + id + QStringLiteral(" Excedeu o limite de 6 digitos."),
          kResolverNumero, k.SequenciaLinha);
    return Direita(numero, 6);
}

QString numeroLiquidacao(GeraOrdax& k, const QString& numero, const QString& id) {
    // Both generators shorten the liquidation number here. LQD builds it from PKEMP and numsub,
    // ALQ from PKEMP and the numsuba that points to that numsub, so the same six characters
    // identify the liquidation in the two files. A different cut in one of them would break that
    // link.
    return seisDigitos(k, numero, QStringLiteral("Numero da Liquidação"),
                       QStringLiteral("O Numero da Liquidação do Empenho: "), id);
}

// Function, sub-function and element against the court's tables.
void validaClassificacao(ContextoGeracao& c, const QString& funcao, const QString& subfuncao,
                         const QString& elemento) {
    // Function and sub-function are checked only when filled in, while the element is checked even
    // when it is empty.
    if (!EstaVazio(funcao)) comum::checaFuncao(c, funcao);
    if (!EstaVazio(subfuncao)) comum::checaSubFuncao(c, subfuncao);
    comum::checaElemento(c, elemento);
}

// Positions 3-76 of every record of both files: the budget classification, 21 reserved zeros, the
// commitment and the liquidation.
QString prefixo(GeraOrdax& k, ds::ClientDataset& q, const QString& subfuncao, const QString& elemento,
                const QString& numeroLiquidacao) {
    // The widths add up to 74, which with the two characters of the record type puts the next
    // field at position 77. Other numbers depend on that sum: the widths of the closing fillers
    // and the lengths given to Fechar_Arquivo. The sub-function, element and liquidation number
    // arrive as arguments because the caller has already read, stripped or shortened them; the
    // rest comes from the current row of the outer query.
    return k.Ret(N, campo(q, "CODPROGRAMA"), 4) + k.Ret(N, campo(q, "CODORGAO"), 2) +
           k.Ret(N, campo(q, "CODUNIDADE"), 2) + k.Ret(N, campo(q, "CODFUNCAO"), 2) + k.Ret(N, subfuncao, 3) +
           k.Ret(N, campo(q, "NATUREZAACAO"), 1) + k.Ret(N, campo(q, "NROPROJATIV"), 3) +
           k.Ret(N, elemento, 6) + k.Ret(N, campo(q, "SUBELEMENTO"), 2) + k.Ret(N, QStringLiteral("0"), 21) +
           k.Ret(N, campo(q, "NROEMPENHO"), 6) + dataDSBarra(k, q, "DTEMPENHO") +
           k.Ret(N, numeroLiquidacao, 6) + dataDSBarra(k, q, "DTLIQUIDACAO");
}

// The court's fiscal-document type of a liquidation's document kind (null for any other kind).
QString tipoDocumentoSql(const QString& coluna) {
    // The kinds are compared as whole texts, so 'FOLHA DE PAGAMEN' matches only in that
    // 16-character form. A kind added to the system needs a branch here; without one the column is
    // null and the generators log the document type as missing. The text ends with a comma because
    // more columns follow it in both document queries.
    return QStringLiteral("  case ") + coluna +
           QStringLiteral(
               "    when 'FOLHA DE PAGAMEN' then '5'     when 'CONTRATO' then '4'     when 'DIÁRIA' then '4' "
               "    when 'NOTA FISCAL' then '1'     when 'RECIBO' then '4'     when 'BILHETE PASSAGEM' then "
               "'2' "
               "    when 'OUTROS' then '4'   end AS TipoDocFiscal, ");
}

// The creditor columns of both document queries.
const QString kCredorSql = QStringLiteral(
    "SELECT DISTINCT   E.insmf AS CNPJCPFCredor,   case when E.CODTIP = 1 then '2' else '1' end AS "
    "tipoCredor, "
    "  E.inEst AS nrInscEstadual,   E.NIM AS nrInscMunicipal,   E.CEP AS CEPMunicipio,   E.UF AS ufCredor, "
    "  E.NOME AS nomeCredor, ");

// The invoice number as the court wants it: its digits, the last ten, as an integer (0 when it has
// no digit).
QString numeroNota(const QString& nota) {
    // "NF-000123" gives the digits "000123" and then "123": the conversion to a number drops the
    // leading zeros. "12345678901" keeps "2345678901"; ten digits can exceed a 32-bit integer,
    // hence the 64-bit conversion.
    const QString digitos = Direita(SoNumeros(nota), 10);
    return digitos.isEmpty() ? QStringLiteral("0") : QString::number(digitos.toLongLong());
}

// The creditor's document: required, and a valid CPF (fewer than 14 digits) or CNPJ.
void validaDocumentoCredor(GeraOrdax& k, const QString& documento, const QString& id) {
    // The three outcomes exclude one another, so one document logs at most one problem. An empty
    // document is reported as missing and not also as invalid.
    if (EstaVazio(documento))
        k.Log(k.ArquivoTXT, QStringLiteral("CNPJ/CPF do Credor"),
              QStringLiteral("O CNPJ/CPF do credor precisa ser informado. Empenho: ") + id + u'.',
              kResolverLiquidacao, k.SequenciaLinha);
    else if (SoNumeros(documento).size() < 14) {
        // The length is measured on the digits alone, so "123.456.789-09" counts as 11 and goes to
        // the CPF check. A CNPJ typed with a digit missing has 13 and is therefore reported as an
        // invalid CPF.
        if (!controls::IsValidCpf(documento))
            k.Log(k.ArquivoTXT, QStringLiteral("CPF do Credor"),
                  QStringLiteral("O CNPJ/CPF do credor precisa ser válido. Empenho: ") + id + u'.',
                  kResolverLiquidacao, k.SequenciaLinha);
    } else if (!controls::IsValidCnpj(documento))
        k.Log(k.ArquivoTXT, QStringLiteral("CNPJ do Credor"),
              QStringLiteral("O CNPJ do credor precisa ser válido. Empenho: ") + id + u'.',
              kResolverLiquidacao, k.SequenciaLinha);
}

// ---- LQD

QString sqlLiquidacoes(GeraOrdax& k, const OpcoesGeracao& o) {
    // The user's filter on commitment numbers is placed straight after another condition in both
    // selects, so it has to bring its own AND, or be empty.
    const QString filtro = FiltroNumeros(o.edit1, QStringLiteral("b.nempg"));
    const QString comum = QStringLiteral(
        "FROM   VIEWLIQ a   inner join DesPes b on (b.pkemp = a.pkemp)   inner join desdis c on (c.ficha = "
        "b.ficha)   inner join TabEmpresa d on (d.empresa = c.empresa) ");
    // Shared by the two halves of the union so that both cover the same month, year and
    // commitments. The month comes from the kit, the year from CADCLI. Rows whose commitment has a
    // zero amount are left out as well.
    const QString condicoes =
        filtro +
        QStringLiteral(
            "  AND CAST(A.VADEM AS NUMERIC(14,2)) > 0   AND CAST(b.VADEM AS NUMERIC(14,2)) <> 0 "
            "  AND EXTRACT(MONTH FROM A.datae) = ") +
        TextoSql(k.MesReferencia) +
        QStringLiteral("   AND EXTRACT(YEAR FROM A.datae) = (SELECT MEXER FROM CADCLI) ");
    // Two selects joined by position: the first takes the budget items with extra = 'N' and marks
    // them as type 1, the second takes those whose BALCO begins with 3211 and marks them as type
    // 2. The second reads its classification from cfpro_ant: in "04.122.0001.2005", positions 1-2
    // give function 04, 4-6 sub-function 122, 8-11 programme 0001, 13 nature 2 and 14-16 project
    // 005. It also sums the amounts, grouping by its first 20 columns, so a column added to one
    // half must go at the same place in the other and the GROUP BY must be renumbered.
    return QStringLiteral("SELECT   c.programa AS CODPROGRAMA,   ") + TextoSql(o.orgao) +
           QStringLiteral(" AS CODORGAO,   ") + TextoSql(o.unidade) +
           QStringLiteral(
               " AS CodUnidade,   D.NOME AS NOMEUnidade,   c.funcao AS CODFUNCAO,   c.subfuncao AS "
               "CODSUBFUNCAO, "
               "  cast(substr(c.projativ,1,1) as varchar(1)) AS NATUREZAACAO, "
               "  cast(substr(c.projativ,2,4) as varchar(3)) AS NROPROJATIV, "
               "  cast(C.CATEGORIA||C.GRUPO||C.MODALIDADE||C.ELEMENTO as varchar(9)) AS ELEMENTODESPESA, "
               "  C.desdobro AS SUBELEMENTO,   B.nempg AS NROEMPENHO,   B.DATAE AS DTEMPENHO, "
               "  A.datae AS DTLIQUIDACAO,   A.PKEMP||A.numsub AS NRLIQUIDACAO,   A.PKEMP,   A.NUMSUB, "
               "  '1' AS TPLIQUIDACAO,   I.Nome AS respLiquidacao,   I.cpf AS cpfRespLiquidacao, "
               "  cast(substr(a.produ,1,200) as varchar(200)) AS especificacaoLiquidacao, "
               "  cast(A.vadem as numeric(14,2)) AS VLLIQUIDADO ") +
           comum +
           QStringLiteral(
               "  left join TABAUTORIZADOR I on (I.PODER = c.PODER and I.ORGAO = c.ORGAO "
               "and I.UNIDADE = c.UNIDADE) WHERE   D.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + QStringLiteral("   AND C.extra = 'N' ") + condicoes +
           QStringLiteral(
               "UNION ALL "
               "SELECT   cast(substr(B.cfpro_ant,8,11) as varchar(4)) AS CODPROGRAMA,   ") +
           TextoSql(o.orgao) + QStringLiteral(" AS CODORGAO,   coalesce(b.coduni_ms, ") +
           TextoSql(CompletaZeros(o.unidade, 2)) +
           QStringLiteral(
               ") AS CodUnidade,   D.NOME AS NOMEUnidade, "
               "  cast(substr(B.cfpro_ant,1,2) as varchar(2)) AS CODFUNCAO, "
               "  cast(substr(B.cfpro_ant,4,6) as varchar(3)) AS CODSUBFUNCAO, "
               "  cast(substr(B.cfpro_ant,13,13) as varchar(1)) AS NATUREZAACAO, "
               "  cast(substr(B.cfpro_ant,14,16) as varchar(3)) AS NROPROJATIV, "
               "  cast(substr(B.catec_ant,1,9) as varchar(9)) AS ELEMENTODESPESA,   '00' AS SUBELEMENTO, "
               "  B.nempg AS NROEMPENHO,   B.DATAE AS DTEMPENHO,   A.datae AS DTLIQUIDACAO, "
               "  A.PKEMP||A.numsub AS NRLIQUIDACAO,   A.PKEMP,   A.NUMSUB,   '2' AS TPLIQUIDACAO, "
               "  I.Nome AS respLiquidacao,   I.cpf AS cpfRespLiquidacao, "
               "  cast(substr(a.produ,1,200) as varchar(200)) AS especificacaoLiquidacao, "
               "  cast(sum(a.vadem) as numeric(14,2)) AS VLLIQUIDADO ") +
           comum +
           QStringLiteral(
               "  left join TABAUTORIZADOR I on (I.PODER = substr(B.CODLO_ANT,1,2) "
               "and I.ORGAO = substr(B.CODLO_ANT,3,4) and I.UNIDADE = substr(B.CODLO_ANT,5,6)) "
               "WHERE   D.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + QStringLiteral("   AND C.BALCO like '3211%' ") + condicoes +
           QStringLiteral("GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
}

QString sqlFontesLiquidacao(GeraOrdax& k, const QString& liquidacao, QVariantMap& parametros) {
    // Adds up the liquidation per funding source. The source code is three columns joined
    // together, taken from the commitment for items of account 3211 and from the budget item
    // otherwise. The liquidation number is PKEMP and numsub run together, so
    // igualConcatenadoParametros matches it against that pair and puts the values into
    // `parametros`; the caller supplies EMPENHO.
    return QStringLiteral(
               "SELECT DISTINCT   case when C.BALCO like '3211%' then b.Frg||b.frc||b.vingrupo "
               "else c.fongrupo||c.foncodigo||c.vingrupo end AS codFontRecursos, "
               "  cast(sum(a.vadem) as numeric(14,2)) AS vlRecurso "
               "FROM   VIEWLIQ a   inner join DesPes b on (b.pkemp = a.pkemp)   inner join desdis c on "
               "(c.ficha = "
               "b.ficha)   inner join TabEmpresa d on (d.empresa = c.empresa) WHERE   D.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + QStringLiteral("   AND B.nempg = :EMPENHO   AND ") +
           comum::igualConcatenadoParametros(QStringLiteral("A.PKEMP"), QStringLiteral("a.numsub"),
                                             liquidacao, QStringLiteral("L"), parametros) +
           QStringLiteral(" GROUP BY 1, a.pkemp");
}

QString sqlDocumentosLiquidacao(GeraOrdax& k, const QString& liquidacao, QVariantMap& parametros) {
    // Gives one row per invoice of the liquidation. A liquidation without rows in nota still gives
    // one, with number 0, series U and its own amount, since the left join leaves N null and each
    // Coalesce falls back. The GROUP BY counts columns by position, so kCredorSql must keep its
    // seven columns and tipoDocumentoSql its one. Position 9, the concatenated pkemp, is left out
    // of the list and replaced by its two parts.
    return kCredorSql + tipoDocumentoSql(QStringLiteral("a.Doc")) +
           QStringLiteral(
               "  a.pkemp||A.NUMSUB AS pkemp,   Coalesce(N.NOTA, 0) AS nroDocFiscal, "
               "  Coalesce(N.SERIE, 'U') AS serieDocFiscal,   N.NFE_CHAVE_ACESSO AS chaveAcesso, "
               "  a.NumeroDoc AS NumeroDoc, "
               "  cast(Coalesce(sum(N.valor), sum(a.vadem)) as numeric(14,2)) AS vlDocValorTotal, "
               "  cast(Coalesce(sum(N.valor), sum(a.vadem)) as numeric(14,2)) AS vlDocAssociado "
               "FROM   VIEWLIQ a   inner join DesPes b on (b.pkemp = a.pkemp)   left join Desfor e on "
               "(e.codif = "
               "b.codif)   left join nota N on (N.pkemp = b.pkemp and N.numsub = A.numsub) "
               "  inner join desdis c on (c.ficha = b.ficha)   inner join TabEmpresa d on (d.empresa = "
               "c.empresa) "
               "WHERE   D.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + QStringLiteral("   AND B.nempg = :EMPENHO   AND ") +
           comum::igualConcatenadoParametros(QStringLiteral("A.PKEMP"), QStringLiteral("A.numsub"),
                                             liquidacao, QStringLiteral("L"), parametros) +
           QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8, A.PKEMP, A.NUMSUB, 10,11,12,13");
}

}  // namespace

// Each pass of the loop first validates the row, then builds the prefix once and reuses it for its
// records 10, 11 and 12. By the requested widths, all three have 351 characters before the line
// number: record 10 fills them with data, while 11 and 12 end in blank fillers of 256 and 72. A
// field that changes width must be balanced in its own record.
void Gera_LQD(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& q2 = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("LQD") + k.MesAno;
    // The name is set first because Criar_Arquivo takes no argument to tell it which file to
    // create. When it fails, the function leaves before any query is opened, so there is nothing
    // to close.
    if (!k.Criar_Arquivo()) return;

    const QString registro10 = QStringLiteral("10 - Detalhamento da Liquidação da Despesa");
    k.RegistroAtual = registro10;
    k.Abre_Registro(sqlLiquidacoes(k, c.opcoes), q);
    while (!q.eof()) {
        // Set again on every pass, because the previous row left it naming record 12.
        k.RegistroAtual = registro10;
        const QString subfuncao = campo(q, "CODSUBFUNCAO");
        const QString empenho = campo(q, "NROEMPENHO");
        const QString id = identificacao(empenho, campo(q, "DTLIQUIDACAO"));
        const QString elemento = campo(q, "ELEMENTODESPESA").remove(u'.');
        const QString nomeUnidade = campo(q, "NOMEUNIDADE");
        const QString responsavel = campo(q, "RESPLIQUIDACAO");
        const QString cpfResponsavel = campo(q, "CPFRESPLIQUIDACAO");
        // A line break inside the free text would split the fixed-width record over two lines of
        // the file, so breaks are removed before it is checked and written.
        const QString especificacao = RetiraQuebraLinha(campo(q, "ESPECIFICACAOLIQUIDACAO"));

        validaClassificacao(c, campo(q, "CODFUNCAO"), subfuncao, elemento);
        const QString resolverResponsavel = QStringLiteral(
            "Contas > Cadastros Auxiliares > Autorizador de Despesa por Unidade Orçamentária ");
        // The person responsible comes from a left join on the unit's authoriser. A unit without
        // one still yields its liquidation, with name and CPF empty, and is caught here; the
        // message therefore names the unit and points to the authoriser register instead of the
        // liquidation screen.
        if (EstaVazio(responsavel))
            k.Log(k.ArquivoTXT, QStringLiteral("Nome do Responsável pela Liquidação"),
                  QStringLiteral("O Nome do Responsável pela Liquidação é Obrigatório. Unidade: ") +
                      nomeUnidade,
                  resolverResponsavel, k.SequenciaLinha);
        if (EstaVazio(cpfResponsavel))
            k.Log(
                k.ArquivoTXT, QStringLiteral("CPF do Responsável pela Liquidação"),
                QStringLiteral("O CPF do Responsável pela Liquidação é Obrigatório. Unidade: ") + nomeUnidade,
                resolverResponsavel, k.SequenciaLinha);
        if (EstaVazio(especificacao))
            k.Log(k.ArquivoTXT, QStringLiteral("Especificação da Liquidação"),
                  QStringLiteral("A Especificação do Empenho: ") + id +
                      QStringLiteral(" é Obrigatorio informar."),
                  kResolverLiquidacao, k.SequenciaLinha);

        // Two forms of the number live side by side: `liquidacao`, complete, is what the queries
        // for records 11 and 12 search by, and `numero`, at most six characters, is what goes into
        // the file. Searching by the short form would miss the liquidation whenever it had been
        // cut.
        const QString liquidacao = campo(q, "NRLIQUIDACAO");
        const QString numero = numeroLiquidacao(k, liquidacao, id);
        const QString pre = prefixo(k, q, subfuncao, elemento, numero);

        k.Grava_Linha(QStringLiteral("10") + pre + k.Ret(N, campo(q, "TPLIQUIDACAO"), 1) +
                      valorV(k, q, "VLLIQUIDADO", 13) + k.Ret(S, responsavel, 50) +
                      k.Ret(CPFSemPontos, cpfResponsavel, 11) + k.Ret(S, especificacao, 200) +
                      numeroLinha(k));
        // Only when the chart of accounts is also being generated. The filter selects the entries
        // of this commitment, for a fixed list of events, whose Chave contains the commitment and
        // liquidation joined by a dot: PKEMP 123 with NUMSUB 2 looks for "123.2". It uses the
        // separate columns, since NRLIQUIDACAO has no dot between the two.
        if (c.opcoes.gerarPlanoConta) {
            const QString pkemp = campo(q, "PKEMP");
            c.registros.GravaLNC(
                QStringLiteral(" (PKEmp = ") + TextoSql(pkemp) + QStringLiteral(") ") +
                    QStringLiteral(" AND (Evento in ('3.R.004','3.R.009','3.R.009.1','3.R.013','3.R.014',"
                                   "'3.R.015','3.R.016','3.R.018','3.R.020','3.R.020.1','3.R.021','3.R.023',"
                                   "'3.R.025','3.R.030') ) ") +
                    QStringLiteral(" AND (Chave  like '%") + pkemp + u'.' + campo(q, "NUMSUB") +
                    QStringLiteral("%') "),
                QStringLiteral("06"), QStringLiteral("76"));
        }
        k.UltimaLinha.clear();

        k.RegistroAtual = QStringLiteral("11 - Detalhamento da Liquidação da Despesa por Fonte de Recurso");
        // Parameters of the two per-liquidation queries: the commitment and the cuts of its number.
        QVariantMap parametros{{QStringLiteral("EMPENHO"), empenho}};
        // Built in a statement of its own because building the text also adds the cuts of the
        // number to `parametros`. C++ does not fix the order in which the arguments of one call
        // are evaluated, so the map has to be complete before it is passed on. The document query
        // further down uses the same number and the same L prefix.
        const QString fontes = sqlFontesLiquidacao(k, liquidacao, parametros);
        k.Abre_Registro(fontes, parametros, q2);
        for (; !q2.eof(); q2.next())
            k.Grava_Linha(QStringLiteral("11") + pre + k.Ret(N, campo(q2, "CODFONTRECURSOS"), 6) +
                          valorV(k, q2, "VLRECURSO", 13) + k.Ret(S, QString(), 256) + numeroLinha(k));

        k.RegistroAtual = QStringLiteral("Registro 12 - Detalhamento dos Documentos Fiscais");
        k.Abre_Registro(sqlDocumentosLiquidacao(k, liquidacao, parametros), parametros, q2);
        // Reuses q2, whose source rows have all been written by now; q still stands on the
        // liquidation, and its date is written again in each record 12.
        for (; !q2.eof(); q2.next()) {
            const QString tipo = campo(q2, "TIPODOCFISCAL");
            const QString nro = campo(q2, "NRODOCFISCAL");
            const QString serie = campo(q2, "SERIEDOCFISCAL");
            const QString credor = campo(q2, "CNPJCPFCREDOR");
            if (EstaVazio(nro))
                k.Log(k.ArquivoTXT, QStringLiteral("Numero do Documento Fiscal"),
                      QStringLiteral("O Numero do Documento Fiscal do Empenho: ") + id +
                          QStringLiteral(" é Obrigatorio."),
                      kResolverLiquidacao, k.SequenciaLinha);
            if (EstaVazio(serie))
                k.Log(k.ArquivoTXT, QStringLiteral("Série do Documento Fiscal"),
                      QStringLiteral("A Série do Documento Fiscal do Empenho: ") + id +
                          QStringLiteral(" é Obrigatorio."),
                      kResolverLiquidacao, k.SequenciaLinha);
            if (EstaVazio(tipo))
                k.Log(k.ArquivoTXT, QStringLiteral("Tipo do Documento Fiscal"),
                      QStringLiteral("O Tipo do Documento Fiscal do Empenho: ") + id +
                          QStringLiteral(" é Obrigatorio."),
                      kResolverLiquidacao, k.SequenciaLinha);
            if (campo(q2, "VLDOCVALORTOTAL") == QLatin1String("0"))
                k.Log(k.ArquivoTXT, QStringLiteral("Valor do Documento Fiscal"),
                      QStringLiteral("O Valor do Documento Fiscal do Empenho: ") + id +
                          QStringLiteral(" é Obrigatorio."),
                      kResolverLiquidacao, k.SequenciaLinha);
            validaDocumentoCredor(k, credor, id);

            // Type 1 is the invoice: its number is reduced to digits, and its series is the PKEMP
            // column, which in this query holds PKEMP and NUMSUB joined. Other documents take the
            // number typed on the liquidation and the series of the query, U when there is none.
            const bool nota = tipo == QLatin1String("1");
            const QString numeroDoc = nota ? numeroNota(nro) : campo(q2, "NUMERODOC");
            const QString serieDoc = nota ? campo(q2, "PKEMP") : serie;
            // The document date is that of the liquidation, read from q and not from q2. The
            // access key is limited to the 44 digits an electronic invoice key has, and the postal
            // code loses its hyphen: "79000-000" becomes "79000000".
            k.Grava_Linha(QStringLiteral("12") + pre + k.Ret(N, tipo, 2) + k.Ret(N, numeroDoc, 10) +
                          k.Ret(S, serieDoc, 8) + dataDSBarra(k, q, "DTLIQUIDACAO") +
                          k.Ret(N, campo(q2, "CHAVEACESSO").left(44), 44) +
                          valorV(k, q2, "VLDOCVALORTOTAL", 13) + valorV(k, q2, "VLDOCASSOCIADO", 13) +
                          k.Ret(CPFSemPontos, credor, 14) + k.Ret(N, campo(q2, "TIPOCREDOR"), 1) +
                          k.Ret(CPFSemPontos, campo(q2, "NRINSCESTADUAL"), 15) +
                          k.Ret(CPFSemPontos, campo(q2, "NRINSCMUNICIPAL"), 15) +
                          k.Ret(N, SoNumeros(campo(q2, "CEPMUNICIPIO")).left(8), 8) +
                          k.Ret(S, campo(q2, "UFCREDOR"), 2) + k.Ret(S, campo(q2, "NOMECREDOR"), 50) +
                          k.Ret(S, QString(), 72) + numeroLinha(k));
        }
        q2.close();
        // The outer loop has no q.next() of its own: it moves on through this call alone. A
        // `continue` added higher up would skip it and repeat the same liquidation for ever.
        k.Proximo_Registro();
    }
    q.close();
    // 349 is the 351 characters of a record without its two-character type. It has to change
    // together with the record widths.
    k.Fechar_Arquivo(349);
}

namespace {

// ---- ALQ

// One select of the annulment query: `tipo` the kind, `classificacao` the columns from the
// programme to the sub-element, `liquidacao` the columns from the commitment number to the
// liquidated amount, `juncoes` and `condicoes` what the kind adds, `grupos` its GROUP BY.
QString selectAnulacoes(GeraOrdax& k, const OpcoesGeracao& o, const QString& tipo,
                        const QString& classificacao, const QString& liquidacao, const QString& juncoes,
                        const QString& condicoes, const QString& ano, const QString& grupos) {
    // The month is tested on the annulment's own date, but the year on `ano`, which each kind sets
    // to the date of the liquidation it annuls. A row that finds no liquidation has a null date
    // there and drops out, even though the joins are left joins. The caller's pieces are inserted
    // as they are, so column lists must end in a comma, conditions must begin with AND, and
    // `grupos` must cover the columns that are not sums.
    return QStringLiteral("SELECT   ") + TextoSql(tipo) + QStringLiteral(" AS TIPO, ") + classificacao +
           liquidacao +
           QStringLiteral(
               "FROM   VIEWLIQ a   left join DesPes b on (b.pkemp = a.pkemp)   left join desdis c on "
               "(c.ficha = "
               "b.ficha)   left join TabEmpresa d on (d.empresa = c.empresa) ") +
           juncoes + QStringLiteral("WHERE   D.EMPRESA = ") + TextoSql(k.EmpresaGeracao) + condicoes +
           FiltroNumeros(o.edit1, QStringLiteral("b.nempg")) +
           QStringLiteral(
               "  AND CAST(A.VADEM AS NUMERIC(14,2)) < 0   AND CAST(b.VADEM AS NUMERIC(14,2)) <> 0 "
               "  AND EXTRACT(MONTH FROM A.datae) = ") +
           TextoSql(k.MesReferencia) + QStringLiteral("   AND EXTRACT(YEAR FROM ") + ano +
           QStringLiteral(") = (SELECT MEXER FROM CADCLI) GROUP BY ") + grupos + u' ';
}

// Three selects, all with the same 21 columns in the same order, joined by UNION ALL. TIPO travels
// with each row because the source and document queries are later built differently for each kind.
// Annulments are stored as negative amounts, so each sum is multiplied by -1: -150.00 is reported
// as 150.00.
QString sqlAnulacoes(GeraOrdax& k, const OpcoesGeracao& o) {
    const QString orgao = TextoSql(o.orgao);
    const QString classificacaoAno =
        QStringLiteral("  c.programa AS CODPROGRAMA,   ") + orgao + QStringLiteral(" AS CODORGAO,   ") +
        TextoSql(o.unidade) +
        QStringLiteral(
            " AS CodUnidade,   c.funcao AS CODFUNCAO,   c.subfuncao AS CODSUBFUNCAO, "
            "  cast(substr(c.projativ,1,1) as varchar(1)) AS NATUREZAACAO, "
            "  cast(substr(c.projativ,2,4) as varchar(3)) AS NROPROJATIV, "
            "  cast(C.CATEGORIA||C.GRUPO||C.MODALIDADE||C.ELEMENTO as varchar(9)) AS ELEMENTODESPESA, "
            "  C.desdobro AS SUBELEMENTO, ");
    const QString classificacaoRestos =
        QStringLiteral("  cast(substr(B.cfpro_ant,8,11) as varchar(4)) AS CODPROGRAMA,   ") + orgao +
        QStringLiteral(" AS CODORGAO,   coalesce(b.coduni_ms, ") + TextoSql(CompletaZeros(o.unidade, 2)) +
        QStringLiteral(
            ") AS CodUnidade,   cast(substr(B.cfpro_ant,1,2) as varchar(2)) AS CODFUNCAO, "
            "  cast(substr(B.cfpro_ant,4,6) as varchar(3)) AS CODSUBFUNCAO, "
            "  cast(substr(B.cfpro_ant,13,13) as varchar(1)) AS NATUREZAACAO, "
            "  cast(substr(B.cfpro_ant,14,16) as varchar(3)) AS NROPROJATIV, "
            "  cast(substr(B.catec_ant,1,9) as varchar(9)) AS ELEMENTODESPESA,   '00' AS SUBELEMENTO, ");
    // Liquidation and annulment numbers are the same expression here, PKEMP with the numsuba of
    // the annulled liquidation, so the two agree for kinds OR and RE. Kind DA has its own list:
    // there the liquidation number starts with the commitment pointed to (pkempa) and the
    // annulment number with the DA commitment itself, and a null numsuba counts as 1.
    const QString porLiquidacao = QStringLiteral(
        "  B.nempg AS NROEMPENHO,   B.DATAE AS DTEMPENHO,   A.PKEMP||A.numsuba AS NRLIQUIDACAO, "
        "  A.datae AS DTANULACAO,   E.DATAE AS DTLIQUIDACAO,   A.PKEMP||A.numsuba AS NRLIQUIDACAOANL, ");
    // Columns 1 to 19 are all those before the two sums. The RE select stops at 18 because its
    // column 19 is the constant '2', which needs no grouping.
    const QString grupos19 = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19");

    // Annulments of the year's commitments.
    const QString orcamentaria = selectAnulacoes(
        k, o, QStringLiteral("OR"), classificacaoAno,
        porLiquidacao +
            QStringLiteral("  A.PKEMP AS PKEMP,   E.NUMSUBA AS NUMSUBA,   '1' AS TPLIQUIDACAO, "
                           "  sum(A.vadem)*-1 AS VLLIQUIDADOANULADO,   sum(E.VADEM) AS VLLIQUIDADO "),
        QStringLiteral("  left join VIEWLIQ e on (e.pkemp = a.pkemp and e.numsub = a.numsuba) "),
        QStringLiteral("   AND C.extra = 'N'   AND B.tpem <> 'DA' "), QStringLiteral("E.DATAE"), grupos19);
    // Annulments of commitments of type DA: the liquidations of the commitment they point to.
    const QString da = selectAnulacoes(
        k, o, QStringLiteral("DA"), classificacaoAno,
        QStringLiteral("  BB.nempg AS NROEMPENHO,   BB.DATAE AS DTEMPENHO, "
                       "  b.pkempa||Coalesce(A.numsuba, '1') AS NRLIQUIDACAO,   A.datae AS DTANULACAO, "
                       "  vv.DATAE AS DTLIQUIDACAO,   A.PKEMP||Coalesce(A.numsuba, '1') AS NRLIQUIDACAOANL, "
                       "  VV.PKEMP AS PKEMP,   VV.NUMSUBA AS NUMSUBA,   '1' AS TPLIQUIDACAO, "
                       "  sum(A.vadem)*-1 AS VLLIQUIDADOANULADO,   SUM(VV.VADEM) AS VLLIQUIDADO "),
        QStringLiteral("  left join despes bb on (bb.pkemp = b.pkempa)   left join VIEWLIQ VV on (VV.PKEMP = "
                       "BB.PKEMP) "),
        QStringLiteral("   AND C.extra = 'N'   AND B.tpem = 'DA' "), QStringLiteral("vv.DATAE"), grupos19);
    // Annulments of unpaid commitments of earlier years. Their budget items are the year's
    // extra-budget items of account 3211, as in the liquidation file, so the kind is told by the
    // account alone.
    const QString restos = selectAnulacoes(
        k, o, QStringLiteral("RE"), classificacaoRestos,
        porLiquidacao +
            QStringLiteral("  E.PKEMP AS PKEMP,   E.NUMSUBA AS NUMSUBA,   '2' AS TPLIQUIDACAO, "
                           "  sum(A.vadem)*-1 AS VLLIQUIDADOANULADO,   sum(E.VADEM) AS VLLIQUIDADO "),
        QStringLiteral("  left join despes bb on (bb.pkemp = b.pkempa) "
                       "  left join VIEWLIQ E on (E.PKEMP = A.PKEMP AND E.NUMSUB = A.NUMSUBA) "),
        QStringLiteral("   AND C.BALCO like '3211%' "), QStringLiteral("E.DATAE"),
        QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"));
    return orcamentaria + QStringLiteral("UNION ALL ") + da + QStringLiteral("UNION ALL ") + restos;
}

// Conditions of the source and document queries on one annulment.
QString condicoesAnulacao(GeraOrdax& k, const QString& empenho, const QString& anulacao) {
    // The annulment number was built from A.PKEMP and numsuba, so it is matched against that same
    // pair. The test for negative amounts is repeated because a number alone does not keep
    // ordinary liquidations of the commitment out.
    return QStringLiteral("WHERE   D.EMPRESA = ") + TextoSql(k.EmpresaGeracao) +
           QStringLiteral("   AND B.nempg = ") + TextoSql(empenho) + QStringLiteral("   AND ") +
           comum::igualConcatenado(QStringLiteral("A.PKEMP"), QStringLiteral("a.numsuba"), anulacao,
                                   QStringLiteral("1")) +
           QStringLiteral(
               "   AND CAST(A.VADEM AS NUMERIC(14,2)) < 0   AND CAST(b.VADEM AS NUMERIC(14,2)) <> 0 ");
}

QString sqlFontesAnulacao(GeraOrdax& k, const QString& tipo, const QString& empenho,
                          const QString& anulacao) {
    // What differs is where the liquidated amount comes from. For OR it is the liquidation of the
    // same commitment that numsuba points to, alias g; for the other kinds it is the liquidations
    // of the commitment in PKEMPA, alias E. If none is found, the annulled amount stands in for
    // it, so -150.00 gives 150.00 in both columns.
    const bool orcamentaria = tipo == QLatin1String("OR");
    return QStringLiteral("SELECT DISTINCT   c.fongrupo||c.foncodigo||c.vingrupo AS codFontRecursos, ") +
           (orcamentaria ? QStringLiteral("  COALESCE(SUM(G.VADEM), SUM(A.VADEM) * -1) AS vlLiquidadoFR, ")
                         : QStringLiteral("  Coalesce(SUM(E.VADEM), SUM(A.VADEM) * -1) AS vlLiquidadoFR, ")) +
           QStringLiteral(
               "  sum(A.vadem)*-1 AS vlAnuladoFR "
               "FROM   VIEWLIQ a   inner join DesPes b on (b.pkemp = a.pkemp)   inner join desdis c on "
               "(c.ficha = "
               "b.ficha)   inner join TabEmpresa d on (d.empresa = c.empresa) "
               "  left join VIEWLIQ E on (E.PKEMP = b.PKEMPA) ") +
           (orcamentaria
                ? QStringLiteral("  left join VIEWLIQ g on (g.PKEMP = B.PKEMP and g.Numsub = A.numsuba) ")
                : QString()) +
           condicoesAnulacao(k, empenho, anulacao) + QStringLiteral("GROUP BY 1, a.pkemp");
}

QString sqlDocumentosAnulacao(GeraOrdax& k, const QString& tipo, const QString& empenho,
                              const QString& anulacao) {
    // The four texts that vary by kind: the commitment column that begins the pkemp result, the
    // extra join that column may need, the condition that finds the invoices, and the annulled
    // amount. `chave` goes into both the select and the GROUP BY, which must agree.
    QString chave, comprometimento, nota, anulado;
    if (tipo == QLatin1String("DA")) {
        chave = QStringLiteral("BB.pkemp");
        comprometimento = QStringLiteral("  inner join DesPes bb on (bb.pkemp = b.pkempa) ");
        nota = QStringLiteral("N.pkemp = bb.pkemp and N.numsub = A.numsub");
        anulado = QStringLiteral("sum(A.vadem)*-1");
    } else if (tipo == QLatin1String("RE")) {
        // BB is the commitment that B points to, and the key is the one BB points to in its turn.
        // Invoices are looked up by numsuba, the annulled liquidation, where the other two kinds
        // use the annulment's own numsub.
        chave = QStringLiteral("BB.pkempa");
        comprometimento = QStringLiteral("  inner join DesPes bb on (bb.pkemp = b.pkempa) ");
        nota = QStringLiteral("N.pkemp = bb.pkemp and N.numsub = A.numsuba");
        anulado = QStringLiteral("sum(A.vadem)*-1");
    } else {
        // The annulled commitment is the row's own, so no second commitment is joined and
        // `comprometimento` stays empty. The amount comes from the invoices when the annulment has
        // any, otherwise from the annulment itself, with the sign inverted in both cases.
        chave = QStringLiteral("B.pkemp");
        nota = QStringLiteral("N.pkemp = b.pkemp and N.numsub = A.numsub");
        anulado = QStringLiteral("SUM(coalesce(N.VALOR* -1, A.vadem*-1))");
    }
    // The document kind is read from G, the liquidation being annulled, and not from the annulment
    // row. Numbers and series of both are returned, suffix 1 for the annulment and 2 for the
    // liquidation, so that the generator can choose. As in the liquidation query, the grouping is
    // by position: position 9 is replaced by its parts, and 10 to 18 are the columns from the
    // invoice number to SERIEDOC_TCE.
    return kCredorSql + tipoDocumentoSql(QStringLiteral("g.Doc")) + QStringLiteral("  ") + chave +
           QStringLiteral(
               "||Coalesce(a.numsuba, '1') AS pkemp,   Coalesce(N.NOTA, 0) AS nroDocFiscal, "
               "  Coalesce(N.SERIE, 'U') AS serieDocFiscal,   N.NFE_CHAVE_ACESSO AS chaveAcesso, "
               "  A.NumeroDoc AS NumeroDoc1,   A.SerieDoc AS SerieDoc1,   G.NumeroDoc AS NumeroDoc2, "
               "  G.SerieDoc AS SerieDoc2,   N.NUMERODOC_TCE,   N.SERIEDOC_TCE,   ") +
           anulado +
           QStringLiteral(" AS vlAnulado FROM   VIEWLIQ a   inner join DesPes b on (b.pkemp = a.pkemp) ") +
           comprometimento +
           QStringLiteral(
               "  left join Desfor e on (e.codif = b.codif) "
               "  left join VIEWLIQ G on (G.PKEMP = A.PKEMP AND G.NUMSUB = Coalesce(A.NUMSUBA, '1')) "
               "  left join nota N on (") +
           nota +
           QStringLiteral(
               ") "
               "  inner join desdis c on (c.ficha = b.ficha)   inner join TabEmpresa d on (d.empresa = "
               "c.empresa) ") +
           condicoesAnulacao(k, empenho, anulacao) + QStringLiteral("GROUP BY 1,2,3,4,5,6,7,8, ") + chave +
           QStringLiteral(", Coalesce(a.numsuba, '1'), 10,11,12,13,14,15,16,17,18");
}

}  // namespace

// Same course as Gera_LQD, with two differences: the inner queries carry their values in the SQL
// text instead of parameters, and TIPO decides how they are built. By the requested widths, the
// three record types have 236 characters before the line number, with fillers of 119 in record 10
// and 114 in record 11; record 12 has none.
void Gera_ALQ(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& q2 = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("ALQ") + k.MesAno;
    if (!k.Criar_Arquivo()) return;

    const QString registro10 = QStringLiteral("10 - Detalhamento da Anulação da Liquidação da Despesa");
    const QString resolverFornecedor = QStringLiteral("Contas > Cadastros Auxiliares > Fornecedores");
    k.RegistroAtual = registro10;
    k.Abre_Registro(sqlAnulacoes(k, c.opcoes), q);
    while (!q.eof()) {
        k.RegistroAtual = registro10;
        const QString tipo = campo(q, "TIPO");
        const QString subfuncao = campo(q, "CODSUBFUNCAO");
        const QString empenho = campo(q, "NROEMPENHO");
        const QString id = identificacao(empenho, campo(q, "DTLIQUIDACAO"));
        const QString elemento = campo(q, "ELEMENTODESPESA").remove(u'.');
        validaClassificacao(c, campo(q, "CODFUNCAO"), subfuncao, elemento);

        const QString numero = numeroLiquidacao(k, campo(q, "NRLIQUIDACAO"), id);
        if (EstaVazio(numero)) {
            k.LogAdvertencia = true;
            k.Log(k.ArquivoTXT, QStringLiteral("Numero da Anulação da Liquidação"),
                  QStringLiteral("O Numero da Anulação da Liquidação do Empenho: ") + id +
                      QStringLiteral(" esta vazio pois o lançamento foi feito manualmente."),
                  QStringLiteral(
                      "O ORDAX não aceitará lançamentos de anulação feitos manualmente. Providencie a "
                      "anulação da Liquidação pelo botão de ") +
                      DQ + QStringLiteral("Anular") + DQ + QStringLiteral(" da tela de liquidação."),
                  k.SequenciaLinha);
        }
        // Kept whole for the inner queries, as in LQD; only `numeroAnulacao` is shortened for the
        // file. A number that is too long gives an advertence of its own, separate from that of
        // the liquidation number.
        const QString anulacao = campo(q, "NRLIQUIDACAOANL");
        const QString numeroAnulacao =
            seisDigitos(k, anulacao, QStringLiteral("Numero da Anulação da Liquidação"),
                        QStringLiteral("O Numero da Anulação da Liquidação do Empenho: "), id);
        // The common 74 characters plus the annulment's number and date make 88, so the fields
        // proper to each record begin at position 91.
        const QString pre = prefixo(k, q, subfuncao, elemento, numero) + k.Ret(N, numeroAnulacao, 6) +
                            dataDSBarra(k, q, "DTANULACAO");

        k.Grava_Linha(QStringLiteral("10") + pre + k.Ret(N, campo(q, "TPLIQUIDACAO"), 1) +
                      valorV(k, q, "VLLIQUIDADO", 13) + valorV(k, q, "VLLIQUIDADOANULADO", 13) +
                      k.Ret(S, QString(), 119) + numeroLinha(k));
        // Where LQD lists its events one by one, this filter accepts any event whose code begins
        // with 3.R. It is still narrowed to the commitment and to a Chave containing PKEMP and
        // NUMSUBA joined by a dot.
        if (c.opcoes.gerarPlanoConta) {
            const QString pkemp = campo(q, "PKEMP");
            c.registros.GravaLNC(QStringLiteral(" PKEmp = ") + TextoSql(pkemp) +
                                     QStringLiteral(" AND Evento like '3.R%' ") +
                                     QStringLiteral(" AND Chave  like '%") + pkemp + u'.' +
                                     campo(q, "NUMSUBA") + QStringLiteral("%' "),
                                 QStringLiteral("07"), QStringLiteral("90"));
        }
        // Emptied on both paths, with or without the chart of accounts, before the records 11 and
        // 12 are written.
        k.UltimaLinha.clear();

        k.RegistroAtual =
            QStringLiteral("11 - Detalhamento da Anulação da Liquidação da Despesa por Fonte de Recurso");
        k.Abre_Registro(sqlFontesAnulacao(k, tipo, empenho, anulacao), q2);
        for (; !q2.eof(); q2.next())
            k.Grava_Linha(QStringLiteral("11") + pre + k.Ret(N, campo(q2, "CODFONTRECURSOS"), 6) +
                          valorV(k, q2, "VLLIQUIDADOFR", 13) + valorV(k, q2, "VLANULADOFR", 13) +
                          k.Ret(S, QString(), 114) + numeroLinha(k));

        k.RegistroAtual = QStringLiteral("12 – Detalhamento da Anulação dos Documentos Fiscais");
        k.Abre_Registro(sqlDocumentosAnulacao(k, tipo, empenho, anulacao), q2);
        for (; !q2.eof(); q2.next()) {
            const QString tipoDoc = campo(q2, "TIPODOCFISCAL");
            const QString credor = campo(q2, "CNPJCPFCREDOR");
            const QString nomeCredor = campo(q2, "NOMECREDOR");
            const QString uf = campo(q2, "UFCREDOR");
            const QString cep = campo(q2, "CEPMUNICIPIO");
            // Creditor problems are corrected in the supplier register and not in the liquidation,
            // so their messages identify the creditor by document and name instead of the
            // commitment.
            const QString credorFornecedor = QStringLiteral(" Credor/Fornecedor: ") + DQ + credor +
                                             QStringLiteral(" - ") + nomeCredor + DQ + u'.';
            if (EstaVazio(tipoDoc))
                k.Log(k.ArquivoTXT, QStringLiteral("Tipo do Documento Fiscal"),
                      QStringLiteral("O Tipo do Documento Fiscal do Empenho: ") + id +
                          QStringLiteral(" é Obrigatorio."),
                      kResolverLiquidacao, k.SequenciaLinha);
            if (EstaVazio(uf))
                k.Log(k.ArquivoTXT, QStringLiteral("UF do Credor"),
                      QStringLiteral("A UF do Credor precisa ser Informado.") + credorFornecedor,
                      resolverFornecedor, k.SequenciaLinha);
            if (EstaVazio(cep))
                k.Log(k.ArquivoTXT, QStringLiteral("CEP do Credor"),
                      QStringLiteral("O CEP do Credor precisa ser Informado.") + credorFornecedor,
                      resolverFornecedor, k.SequenciaLinha);
            if (campo(q2, "VLANULADO") == QLatin1String("0"))
                k.Log(k.ArquivoTXT, QStringLiteral("Valor Anulado do Documento Fiscal"),
                      QStringLiteral("O Valor Anulado do Documento Fiscal do Empenho: ") + id +
                          QStringLiteral(" é Obrigatorio."),
                      kResolverLiquidacao, k.SequenciaLinha);

            QString numeroDoc, serieDoc;
            // For invoices, NUMERODOC_TCE and SERIEDOC_TCE take precedence over the computed
            // number and series. Each replaces only its own half, so a row with just the number
            // filled in keeps the PKEMP-based series.
            if (tipoDoc == QLatin1String("1")) {
                numeroDoc = numeroNota(campo(q2, "NRODOCFISCAL"));
                serieDoc = campo(q2, "PKEMP");
                if (!campo(q2, "NUMERODOC_TCE").isEmpty()) numeroDoc = campo(q2, "NUMERODOC_TCE");
                if (!campo(q2, "SERIEDOC_TCE").isEmpty()) serieDoc = campo(q2, "SERIEDOC_TCE");
            } else {
                // The liquidation's number and series are the starting point, and those of the
                // annulment replace them when either is filled in. They are replaced as a pair:
                // with 12/A on the liquidation and 55 with no series on the annulment, the result
                // is 55/U and not 55/A. The defaults come last because the replacement may bring
                // in a blank.
                numeroDoc = campo(q2, "NUMERODOC2");
                serieDoc = campo(q2, "SERIEDOC2");
                const QString numero1 = campo(q2, "NUMERODOC1");
                const QString serie1 = campo(q2, "SERIEDOC1");
                if (!numero1.trimmed().isEmpty() || !serie1.trimmed().isEmpty()) {
                    numeroDoc = numero1;
                    serieDoc = serie1;
                }
                if (numeroDoc.trimmed().isEmpty()) numeroDoc = QStringLiteral("0");
                if (serieDoc.trimmed().isEmpty()) serieDoc = QStringLiteral("U");
            }
            // The document date is again the liquidation's, from q; the annulment's date is
            // already in the prefix.
            k.Grava_Linha(
                QStringLiteral("12") + pre + k.Ret(N, tipoDoc, 2) + k.Ret(N, numeroDoc, 10) +
                k.Ret(S, serieDoc, 8) + dataDSBarra(k, q, "DTLIQUIDACAO") + valorV(k, q2, "VLANULADO", 13) +
                k.Ret(CPFSemPontos, credor, 14) + k.Ret(N, campo(q2, "TIPOCREDOR"), 1) +
                k.Ret(CPFSemPontos, campo(q2, "NRINSCESTADUAL"), 15) +
                k.Ret(CPFSemPontos, campo(q2, "NRINSCMUNICIPAL"), 15) + k.Ret(N, SoNumeros(cep), 8) +
                k.Ret(S, uf, 2) + k.Ret(S, nomeCredor, 50) + numeroLinha(k));
        }
        q2.close();
        // As in LQD, the only step that moves the outer query forward, so every path through the
        // loop must reach it.
        k.Proximo_Registro();
    }
    q.close();
    // 234 is the 236 characters of these records without the two of the type.
    k.Fechar_Arquivo(234);
}
