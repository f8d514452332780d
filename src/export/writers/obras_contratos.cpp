/*
 * Builds two monthly fixed-width text files: the register of works (Gera_COB) and the contracts
 * with their works and amendments (Gera_CON). Both follow the same path: name and create the file,
 * open a main query on CdsAux, then for each row check the data, write the line and move on, and
 * close with a call that takes a width. The checks only log what is missing or wrong; the line is
 * written either way. Gera_CON also fills a Contrato from each row and hands it to the writers of
 * records 11, 21, 22 and 23, which run their own queries on separate datasets while the main one
 * stays open.
 */
#include "export/writers/obras_contratos.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/check_digits.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/opcoes_geracao.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

namespace {

using namespace escrita;

const QChar DQ = u'"';

// Adds the file and the line sequence held by the kit at the moment of the call, so a check has to
// run while its own file is the current one.
void logErro(GeraOrdax& k, const QString& arquivo, const QString& descricao, const QString& resolver) {
    k.Log(k.ArquivoTXT, arquivo, descricao, resolver, k.SequenciaLinha);
}

// ---- COB

// Unit-of-measure codes that the court accepts for works.
const QString kUnidadesObra = QStringLiteral(
    "'01','02','03','04','05','06','07','11','12','13','14','15','16','17','21','22','23','24','31','32',"
    "'33','41','42','51','52','53','54','61','62','99'");

// Selects every work of the company, with no filter on the month. Organ and unit come from the
// generation options as literals, so they are the same on all rows. A work with no inspector
// linked is still returned, with name and CPF null, because the inspector comes from subqueries
// and not from a join.
QString sqlObras(const ContextoGeracao& c) {
    // Name and CPF come from the same inspector: the link with the lowest inspector code.
    const QString fiscal = QStringLiteral(
        "(SELECT FIRST 1 F.%1 FROM CADFISCAL F LEFT JOIN CADOBRAFISCAL D ON D.NUMFISCAL = F.CODIGO "
        "WHERE D.NUMOBRA = C.SEQUENCIAL ORDER BY D.NUMFISCAL)");
    // QUANT is cast to a number without decimals here, so linhaObra only has to cut the text to
    // its five positions.
    return QStringLiteral("SELECT ") + TextoSql(c.opcoes.orgao) + QStringLiteral(" AS CODORGAO, ") +
           TextoSql(c.opcoes.unidade) +
           QStringLiteral(
               " AS CODUNIDADE, C.UNIDADE AS UNIDADEMEDIDA, CAST(C.QUANT AS NUMERIC(14,0)) AS QUANTIDADE, "
               "C.ANO AS ANOOBRA, C.SEQUENCIAL AS CODOBRA, C.DESCRICAO AS ESPECIFICACAO, "
               "C.LAT_INICIAL AS LATITUDE, C.LONG_INICIAL AS LONGITUDE, C.LOCALIZACAO AS ENDERECOOBRA, "
               "C.BAIRRO AS BAIRROOBRA, ") +
           fiscal.arg(QStringLiteral("NOME")) + QStringLiteral(" AS NOMEFISCALOBRA, ") +
           fiscal.arg(QStringLiteral("CPF")) +
           QStringLiteral(
               " AS CPFFISCALOBRA FROM CADOBRA C INNER JOIN TABEMPRESA T ON T.EMPRESA = C.EMPRESA "
               "WHERE T.EMPRESA = ") +
           TextoSql(c.kit.EmpresaGeracao) + QStringLiteral(" ORDER BY C.SEQUENCIAL");
}

// Logs every problem found in the current work, not just the first. It returns nothing, so the
// caller cannot skip the row on its result.
void checaObra(GeraOrdax& k, ds::ClientDataset& q) {
    const QString codObra = campo(q, "CODOBRA");
    const QString resolverObras = QStringLiteral("Contas > Cadastros Auxiliares > 15 - Cadastro de Obras");
    const QString resolverFiscais = resolverObras + QStringLiteral(" > Edite a Obra > Botão ") + DQ +
                                    QStringLiteral("Fiscais") + DQ + u' ';
    const QString resolverCpf =
        QStringLiteral("Contas > Cadastros Auxiliares > 15 - Cadastro de Fiscais de Obra ");

    // The code has four positions in the line, so a longer one does not fit its field. Outer
    // spaces are not counted: " 123 " has 3 characters and passes.
    if (codObra.trimmed().size() > 4)
        logErro(k, QStringLiteral("Código da Obra"),
                QStringLiteral("O Código da Obra não pode conter mais que 4 Digitos. Obra: ") + codObra,
                resolverObras);
    if (EstaVazio(campo(q, "ENDERECOOBRA")))
        logErro(k, QStringLiteral("Endereço da Obra"),
                QStringLiteral("O Endereço da Obra não pode ser vazio. Obra: ") + codObra, resolverObras);
    if (EstaVazio(campo(q, "BAIRROOBRA")))
        logErro(k, QStringLiteral("Bairro da Obra"),
                QStringLiteral("O Bairro da Obra não pode ser vazio. Obra: ") + codObra, resolverObras);

    const QString cpf = campo(q, "CPFFISCALOBRA");
    const bool semNome = EstaVazio(campo(q, "NOMEFISCALOBRA"));
    // Only digits count, so a CPF field that holds nothing but punctuation is treated as empty and
    // never reaches the check-digit test.
    const bool semCpf = SoNumeros(cpf).isEmpty();
    // Name and CPF both missing means, in practice, that no inspector is linked, so a single
    // message sends the user to the inspectors of the work. If only one is missing, the branch
    // below names that field.
    if (semNome && semCpf) {
        logErro(k, QStringLiteral("Fiscal de Obra"),
                QStringLiteral("O Fiscal de Obra precisa ser cadastrado para a Obra: ") + codObra,
                resolverFiscais);
    } else {
        if (semNome)
            logErro(k, QStringLiteral("Nome do Fiscal de Obra"),
                    QStringLiteral("O Nome do Fiscal de Obra não pode ser vazio. Obra: ") + codObra,
                    resolverFiscais);
        if (semCpf)
            logErro(k, QStringLiteral("CPF do Fiscal de Obra"),
                    QStringLiteral("O CPF do Fiscal de Obra não pode ser vazio. Obra: ") + codObra,
                    resolverCpf);
        else if (!controls::IsValidCpf(cpf))
            logErro(k, QStringLiteral("CPF do Fiscal de Obra"),
                    QStringLiteral("O CPF do Fiscal de Obra é inválido. Obra: ") + codObra, resolverCpf);
    }

    // Trimmed and cut in the same way as in linhaObra, so the text checked is the text written.
    // For the lookup in the list it is zero-filled to two characters, so "1" is searched for as
    // "01".
    const QString unidade = campo(q, "UNIDADEMEDIDA").trimmed().left(2);
    if (EstaVazio(unidade))
        logErro(k, QStringLiteral("Unidade de Medida"),
                QStringLiteral("A Unidade de Medida da Obra não pode ser vazio. Obra: ") + codObra,
                resolverObras);
    else if (!kUnidadesObra.contains(CompletaZeros(unidade, 2)))
        logErro(k, QStringLiteral("Unidade de Medida"),
                QStringLiteral("A Unidade de Medida da Obra é Inválida. Obra: ") + codObra, resolverObras);
}

// The field order and widths are the layout of the record. They add up to 318 positions before the
// line number, and the width given to Fechar_Arquivo in Gera_COB depends on that sum.
QString linhaObra(GeraOrdax& k, ds::ClientDataset& q) {
    return QStringLiteral("10") + k.Ret(N, campo(q, "CODORGAO").trimmed(), 2) +
           k.Ret(N, campo(q, "CODUNIDADE").trimmed(), 2) + k.Ret(N, campo(q, "CODOBRA").trimmed(), 4) +
           k.Ret(N, campo(q, "ANOOBRA").trimmed(), 4) + k.Ret(S, campo(q, "ESPECIFICACAO").trimmed(), 100) +
           k.Ret(N, campo(q, "LATITUDE").trimmed().left(8), 8) +
           k.Ret(N, campo(q, "LONGITUDE").trimmed().left(8), 8) +
           k.Ret(S, campo(q, "UNIDADEMEDIDA").trimmed().left(2), 2) +
           k.Ret(N, campo(q, "QUANTIDADE").trimmed().left(5), 5) +
           k.Ret(S, campo(q, "ENDERECOOBRA").left(100).trimmed(), 100) +
           k.Ret(S, campo(q, "BAIRROOBRA").left(20).trimmed(), 20) +
           k.Ret(S, campo(q, "NOMEFISCALOBRA").trimmed().left(50), 50) +
           k.Ret(CPFSemPontos, campo(q, "CPFFISCALOBRA"), 11) + numeroLinha(k);
}

// ---- CON

const QString kRegistro10 = QStringLiteral("10 - Detalhamento dos Contratos");
const QString kRegistro11 =
    QStringLiteral("11- Detalhamento das Obras e Serviços de Engenharia/Aquisição de Materiais (Engenharia)");
const QString kRegistro21 = QStringLiteral("21 - Detalhamento dos Termos Aditivos de PRORROGAÇÃO DE PRAZO");
const QString kRegistro22 =
    QStringLiteral("22 - Detalhamento dos Termos Aditivos de ACRÉSCIMO E/OU DECRÉSCIMO DE VALORES");
const QString kRegistro23 =
    QStringLiteral("23 - Detalhamento dos Termos Aditivos de TERMO DE RESCISÃO CONTRATUAL");

// Whether a non-empty value is part of the list text ("1" is part of "10,11").
bool parteDe(const QString& valor, const QString& lista) {
    // The test for empty is needed because contains() is true for an empty string: without it, a
    // contract with no modality would be handled as modality 10 or 11.
    return !valor.isEmpty() && lista.contains(valor);
}

// The contract being written: its key (positions 3-31 of every record) and what the records
// below record 10 need of it.
struct Contrato {
    QString codigo;  // the whole code; the queries of the records below select by it
    // Its digits go into the key, and the text as it stands is quoted in the error messages.
    QString nro;     // first 4 characters of the code
    // 29 characters: organ 2, unit 2, number 20, year 4 and a final digit 1. With the two
    // characters of the record type before it, it ends at position 31.
    QString chave;
    // Written in record 10, and again in record 11 when the sub-subject is 99.
    QString objeto;
    // Contract value as registered; record 22 starts its running total from it.
    db::Decimal valor;
};

// Returns the contracts signed in the month plus those with an amendment entered in the month.
// TIPOCONTRATO is '2' only if such an amendment falls in another month or year than the signature:
// signed in March and amended in May gives '2' in the May file, while signed and amended in March
// gives '1'. With no signature date the comparison is unknown and the result is '1'.
QString sqlContratos(const ContextoGeracao& c) {
    const GeraOrdax& k = c.kit;
    const QString empresa = TextoSql(k.EmpresaGeracao);
    // The parenthesis of EXISTS is left open on purpose. The text is used twice: the CASE adds one
    // more condition before closing it, and the WHERE closes it at once. Any change here must keep
    // both uses balanced.
    const QString aditadoNoMes =
        QStringLiteral(
            "EXISTS (SELECT 1 FROM CONTRATOSADITAMENTO X WHERE X.CONTRATO = A.CODIGO "
            "AND ") +
        comum::noMesDoExercicio(k, QStringLiteral("X.DTLAN"));
    // The bidding process is split by position: a PROCLIC of "000123/24" gives number 000123 and
    // year 2024. DESFOR is a left join, so a contract without a matching creditor still appears,
    // with the creditor fields null and TIPOCREDOR '1'.
    return QStringLiteral("SELECT DISTINCT ") + TextoSql(c.opcoes.orgao) + QStringLiteral(" AS CODORGAO, ") +
           TextoSql(c.opcoes.unidade) +
           QStringLiteral(
               " AS CODUNIDADE, A.CODIGO, "
               "SUBSTRING(CAST(A.CODIGO AS VARCHAR(20)) FROM 1 FOR 4) AS NROCONTRATO, A.ANO AS ANOCONTRATO, "
               "B.INSMF AS CPFCNPJ, A.DTASSI AS DATAFIRMATURACONTRATO, A.DTPUBL AS DATAPUBLICACAO, "
               "A.VIGENI AS DATAINICIO, A.VIGENF AS DATAFINAL, CASE WHEN ") +
           aditadoNoMes +
           QStringLiteral(
               " AND (EXTRACT(MONTH FROM X.DTLAN) <> EXTRACT(MONTH FROM A.DTASSI) "
               "OR EXTRACT(YEAR FROM X.DTLAN) <> EXTRACT(YEAR FROM A.DTASSI))) THEN '2' ELSE '1' END "
               "AS TIPOCONTRATO, A.OBJETO AS OBJETO_CONTRATO, CAST(A.VALCON AS NUMERIC(14,2)) AS VLCONTRATO, "
               "B.NOME AS NOMECREDOR, CASE WHEN TRIM(B.CODTIP) IN ('1', '01') THEN '2' ELSE '1' END "
               "AS TIPOCREDOR, A.MODALIDADE_LIC AS MODALIDADELICITACAO, "
               "A.FUNDAMENTACAOLEGAL, A.JUSTIFICATIVA AS JUSTIFICATIVADISPENSA, A.RAZAOESCOLHA, "
               "SUBSTRING(A.PROCLIC FROM 1 FOR 6) AS NROPROCLICITACAO, "
               "'20' || RIGHT(A.PROCLIC, 2) AS ANOPROCLICITACAO, A.NPROLI, A.NUM_INSTRCONTRATO, "
               "A.TIPOCO AS ASSUNTO "
               "FROM CONTRATOS A INNER JOIN TABEMPRESA T ON T.EMPRESA = A.EMPRESA "
               "LEFT JOIN DESFOR B ON B.CODIF = A.CODIF "
               "WHERE A.EMPRESA = ") +
           empresa + QStringLiteral(" AND ((") + comum::noMesDoExercicio(k, QStringLiteral("A.DTASSI")) +
           QStringLiteral(") OR ") + aditadoNoMes + QStringLiteral(")) ORDER BY A.CODIGO");
}

// Checks the row that linhaContrato is about to write. The parameter sufixo is the contract number
// in quotes, used to end the messages.
void checaContrato(GeraOrdax& k, ds::ClientDataset& q, const QString& sufixo) {
    const QString modalidade = campo(q, "MODALIDADELICITACAO");
    const QString fundamento = campo(q, "FUNDAMENTACAOLEGAL");
    const QString resolver = QStringLiteral("Contas > Cadastros Auxiliares > Contratos > Campo ");

    if (EstaVazio(modalidade))
        logErro(k, QStringLiteral("Modalidade da Licitação"),
                QStringLiteral("A Modalidade da Licitação é Obrigatório"),
                resolver + QStringLiteral("Modalidade da Licitação "));
    if (parteDe(modalidade, QStringLiteral("10,11")) && EstaVazio(fundamento))
        logErro(k, QStringLiteral("Fundamento Legal"),
                QStringLiteral("O Fundamento Legal é Obrigatório. Contrato: ") + sufixo,
                resolver + QStringLiteral("Fundam. Legal "));
    // Modality 11 requires justification and reason in all cases; modality 10 does so unless the
    // legal basis is 01 or 02. So 10 with basis 01 requires neither, while 10 with basis 05, or
    // with an empty basis, requires both.
    const bool exigeJustificativa =
        (modalidade == QLatin1String("10") && !parteDe(fundamento, QStringLiteral("01,02"))) ||
        modalidade == QLatin1String("11");
    if (exigeJustificativa && EstaVazio(campo(q, "JUSTIFICATIVADISPENSA")))
        logErro(k, QStringLiteral("Justificativa para Contratação"),
                QStringLiteral("A Justificativa para Contratação é Obrigatório. Contrato: ") + sufixo,
                resolver + QStringLiteral("Justificativa para Contratação "));
    if (exigeJustificativa && EstaVazio(campo(q, "RAZAOESCOLHA")))
        logErro(k, QStringLiteral("Razão da Escolha do Fornecedor"),
                QStringLiteral("A Razão da Escolha do Fornecedor é Obrigatório. Contrato: ") + sufixo,
                resolver + QStringLiteral("Razão da Escolha do Fornecedor "));
    // Either half missing is enough for the message, since both come from the same PROCLIC text
    // and a null there empties the two.
    if (parteDe(modalidade, QStringLiteral("10,11,99")) &&
        (EstaVazio(campo(q, "NROPROCLICITACAO")) || EstaVazio(campo(q, "ANOPROCLICITACAO"))))
        logErro(k, QStringLiteral("Numero/Ano da Licitação do Contrato"),
                QStringLiteral("Numero/Ano da Licitação do Contrato é Obrigatório quando a modalidade da "
                               "licitação for 10,11 ou 99. Contrato: ") +
                    sufixo,
                QStringLiteral("Contas > Cadastro Auxiliares > Contratos > Campo Nº Proc. Licit."));
    // Also catches an empty year, whose length is 0. The year is part of the key repeated in all
    // records of the contract.
    if (campo(q, "ANOCONTRATO").trimmed().size() < 4)
        logErro(k, QStringLiteral("Ano do Contrato"),
                QStringLiteral("O Ano do Contrato está Incorreto. Contrato: ") + sufixo,
                QStringLiteral("Contas > Cadastro Auxiliares > Contratos > Campo Ano."));
}

// Must run while the main query is still on the contract's row: only the key, object and value
// come from the Contrato, the rest is read from the dataset.
QString linhaContrato(GeraOrdax& k, ds::ClientDataset& q, const Contrato& ct) {
    const QString modalidade = campo(q, "MODALIDADELICITACAO");
    // Legal basis, justification and reason go only with waivers and unenforceability.
    const bool dispensa = parteDe(modalidade, QStringLiteral("10,11"));
    // An empty instrument number is written as 000; otherwise it is zero-filled to three
    // characters.
    const QString instrumento = campo(q, "NUM_INSTRCONTRATO");
    // The widths up to the line number add up to 933. Records 11, 21, 22 and 23 reach the same 933
    // with a blank filler, so changing a field here means adjusting the four fillers and the width
    // passed to Fechar_Arquivo.
    return QStringLiteral("10") + ct.chave + k.Ret(CPFSemPontos, campo(q, "CPFCNPJ"), 14) +
           k.Ret(DSBarra, data(q, "DATAFIRMATURACONTRATO"), 8) +
           k.Ret(DSBarra, data(q, "DATAPUBLICACAO"), 8) + k.Ret(DSBarra, data(q, "DATAINICIO"), 8) +
           k.Ret(DSBarra, data(q, "DATAFINAL"), 8) + k.Ret(N, campo(q, "TIPOCONTRATO"), 1) +
           k.Ret(S, ct.objeto, 255) + k.Ret(V, ct.valor, 13) + k.Ret(S, campo(q, "NOMECREDOR"), 50) +
           k.Ret(N, campo(q, "TIPOCREDOR"), 1) + k.Ret(N, modalidade, 2) +
           k.Ret(N, dispensa ? campo(q, "FUNDAMENTACAOLEGAL") : QString(), 2) +
           k.Ret(S, dispensa ? campo(q, "JUSTIFICATIVADISPENSA") : QString(), 250) +
           k.Ret(S, dispensa ? campo(q, "RAZAOESCOLHA") : QString(), 245) +
           k.Ret(N, campo(q, "NROPROCLICITACAO"), 8) + k.Ret(N, campo(q, "ANOPROCLICITACAO"), 4) +
           k.Ret(N, ExtraiDigitos(campo(q, "NPROLI")), 20) +
           k.Ret(N, EstaVazio(instrumento) ? QStringLiteral("000") : CompletaZeros(instrumento, 3), 3) +
           k.Ret(N, campo(q, "ASSUNTO"), 2) + numeroLinha(k);
}

// Record 11: the works of the contract's commitments of the month.
void gravaObrasContrato(ContextoGeracao& c, const Contrato& ct, const QString& sufixo) {
    // Uses its own dataset because Gera_CON is still walking through CdsAux. The inner joins mean
    // that a contract with no commitment in the month, or with no registered work, gets no record
    // 11. DISTINCT keeps several commitments from repeating the work: three in the month still
    // give one record.
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux2;
    k.RegistroAtual = kRegistro11;
    k.Abre_Registro(
        QStringLiteral("SELECT DISTINCT K.TIPOCOOBRA AS SUBASSUNTO, K.NUMOBRA AS CODOBRA, O.ANO AS ANOOBRA "
                       "FROM DESPES P INNER JOIN CONTRATOS K ON K.CODIGO = P.CONTRATO "
                       "INNER JOIN CADOBRA O ON O.SEQUENCIAL = K.NUMOBRA "
                       "INNER JOIN DESDIS D ON D.FICHA = P.FICHA AND D.EXTRA = 'N' "
                       "INNER JOIN TABEMPRESA T ON T.EMPRESA = D.EMPRESA WHERE T.EMPRESA = ") +
            TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND ") +
            comum::noMesDoExercicio(k, QStringLiteral("P.DATAE")) + QStringLiteral(" AND K.CODIGO = ") +
            TextoSql(ct.codigo),
        q);
    while (!q.eof()) {
        const QString subAssunto = campo(q, "SUBASSUNTO");
        // A blank sub-subject is logged, but the record is still written with the field empty.
        if (EstaVazio(subAssunto))
            logErro(
                k, QStringLiteral("Sub Assunto do Contrato"),
                QStringLiteral("O código do Sub Assunto do contrato não pode ficar em branco. Contrato: ") +
                    sufixo,
                QStringLiteral("Módulo Contas > Contratos > campo Tipo Contrato Obra"));
        // The object goes only with sub-subject 99; otherwise its 200 positions are blank. The
        // filler closes the line: 31 + 2 + 4 + 4 + 200 + 692 = 933.
        k.Grava_Linha(QStringLiteral("11") + ct.chave + k.Ret(N, subAssunto, 2) +
                      k.Ret(N, campo(q, "CODOBRA"), 4) + k.Ret(N, campo(q, "ANOOBRA"), 4) +
                      k.Ret(S, subAssunto == QLatin1String("99") ? ct.objeto : QString(), 200) +
                      k.Ret(S, QString(), 692) + numeroLinha(k));
        q.next();
    }
    q.close();
}

// Record 21: the month's amendments that extend the term, with the days added.
void gravaProrrogacoes(ContextoGeracao& c, const Contrato& ct) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux3;
    k.RegistroAtual = kRegistro21;
    k.Abre_Registro(
        QStringLiteral("SELECT DISTINCT X.TERMO, X.DTLAN, X.DATAENCERRAMENTO - K.VIGENF AS PRAZO "
                       "FROM CONTRATOSADITAMENTO X INNER JOIN CONTRATOS K ON K.CODIGO = X.CONTRATO "
                       "WHERE K.CODIGO = ") +
            TextoSql(ct.codigo) + QStringLiteral(" AND K.EMPRESA = ") + TextoSql(k.EmpresaGeracao) +
            QStringLiteral(" AND ") + comum::noMesDoExercicio(k, QStringLiteral("X.DTLAN")) +
            QStringLiteral(" AND UPPER(X.TIPOHIST) LIKE '%PRORROG%' ORDER BY X.DTLAN, X.TERMO"),
        q);
    while (!q.eof()) {
        // mid counts from 0, so the first character of TERMO is dropped and the next four are
        // used.
        k.Grava_Linha(QStringLiteral("21") + ct.chave + k.Ret(N, campo(q, "TERMO").mid(1, 4), 4) +
                      k.Ret(DSBarra, data(q, "DTLAN"), 8) + k.Ret(N, campo(q, "PRAZO"), 4) +
                      k.Ret(S, QString(), 886) + numeroLinha(k));
        q.next();
    }
    q.close();
}

// Record 22: the month's increases, each with the contract value after it.
void gravaAcrescimos(ContextoGeracao& c, const Contrato& ct) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux4;
    k.RegistroAtual = kRegistro22;
    k.Abre_Registro(
        QStringLiteral("SELECT DISTINCT X.TERMO, X.DTLAN AS DATALANCAMENTO, "
                       "CAST(CASE WHEN X.VALOR > 0 THEN X.VALOR ELSE 0 END AS NUMERIC(14,2)) AS VALORACR, "
                       "CAST(CASE WHEN X.VALOR < 0 THEN X.VALOR ELSE 0 END AS NUMERIC(14,2)) AS VALORDEC "
                       "FROM CONTRATOSADITAMENTO X INNER JOIN CONTRATOS K ON K.CODIGO = X.CONTRATO "
                       "INNER JOIN DESPES P ON P.CONTRATO = K.CODIGO "
                       "INNER JOIN DESDIS D ON D.FICHA = P.FICHA AND D.EXTRA = 'N' "
                       "INNER JOIN TABEMPRESA T ON T.EMPRESA = D.EMPRESA WHERE T.EMPRESA = ") +
            TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND P.VADEM > 0 AND ") +
            comum::noMesDoExercicio(k, QStringLiteral("X.DTLAN")) + QStringLiteral(" AND K.CODIGO = ") +
            TextoSql(ct.codigo) + QStringLiteral(" ORDER BY X.DTLAN, X.TERMO"),
        q);
    // Running total, so the ORDER BY of the query matters. With a contract of 100,000.00 and
    // increases of 10,000.00 and 5,000.00 in the month, the two records show 110,000.00 and
    // 115,000.00.
    db::Decimal atualizado = ct.valor;
    while (!q.eof()) {
        const db::Decimal acrescimo = valor(q, "VALORACR");
        const db::Decimal decrescimo = valor(q, "VALORDEC");
        // Only positive amounts pass. Negative ones are left for gravaRescisoes, and amendments
        // with no amount, such as a plain extension, give no record 22 and leave the total as it
        // is.
        if (!acrescimo.isZero() && decrescimo.isZero()) {
            atualizado = atualizado + acrescimo;
            k.Grava_Linha(QStringLiteral("22") + ct.chave +
                          k.Ret(N, ExtraiDigitos(campo(q, "TERMO").mid(1, 5)), 4) +
                          k.Ret(DSBarra, data(q, "DATALANCAMENTO"), 8) + k.Ret(V, acrescimo, 13) +
                          k.Ret(V, decrescimo, 13) + k.Ret(V, atualizado, 13) + k.Ret(S, QString(), 851) +
                          numeroLinha(k));
        }
        // Outside the if, so that a skipped amendment also advances the query; inside it, the
        // first such row would loop for ever.
        q.next();
    }
    q.close();
}

// Record 23: the month's amendments with a negative value.
void gravaRescisoes(ContextoGeracao& c, const Contrato& ct) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux5;
    k.RegistroAtual = kRegistro23;
    k.Abre_Registro(
        QStringLiteral(
            "SELECT X.TERMO, X.DTLAN AS DATARECISAO, CAST(X.VALOR * -1 AS NUMERIC(14,2)) AS VRLCANCELAMENTO, "
            "CAST(CASE WHEN K.TIPO_CONTRATO = 'R' "
            "THEN COALESCE(K.SALDOARRECADADO, 0) + COALESCE(K.SALDOARRECADADOANT, 0) "
            "ELSE COALESCE(K.EMPENHADOANT, 0) + COALESCE(K.EMPENHADO, 0) END AS NUMERIC(14,2)) AS "
            "VLRCONTRATO "
            "FROM CONTRATOSADITAMENTO X INNER JOIN CONTRATOS K ON K.CODIGO = X.CONTRATO "
            "WHERE X.VALOR < 0 AND ") +
            comum::noMesDoExercicio(k, QStringLiteral("X.DTLAN")) + QStringLiteral(" AND K.EMPRESA = ") +
            TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND K.CODIGO = ") + TextoSql(ct.codigo) +
            QStringLiteral(" ORDER BY X.DTLAN, X.TERMO"),
        q);
    while (!q.eof()) {
        // The layout has two date fields side by side and both receive the date of the amendment,
        // so it is formatted once.
        const QString recisao = k.Ret(DSBarra, data(q, "DATARECISAO"), 8);
        k.Grava_Linha(QStringLiteral("23") + ct.chave + k.Ret(N, campo(q, "TERMO").mid(1, 4), 4) + recisao +
                      recisao + k.Ret(V, valor(q, "VRLCANCELAMENTO"), 13) +
                      k.Ret(V, valor(q, "VLRCONTRATO"), 13) + k.Ret(S, QString(), 856) + numeroLinha(k));
        q.next();
    }
    q.close();
}

}  // namespace

// If the file cannot be created it returns before opening the query, so there is no dataset left
// to close.
void Gera_COB(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("COB") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = QStringLiteral("10 – Cadastro de Obras em Andamento");
    k.Abre_Registro(sqlObras(c), q);
    while (!q.eof()) {
        checaObra(k, q);
        k.Grava_Linha(linhaObra(k, q));
        // The loop has no q.next(): moving to the next work is left to this call, and without it
        // the loop would not end.
        k.Proximo_Registro();
    }
    q.close();
    // 316 is the 318 positions of the line before its number, less the two of the record type.
    k.Fechar_Arquivo(316);
}

// Writes each contract as a block: record 10, then its records 11, 21, 22 and 23, all with the
// same key. Keep this order of calls, since it is the order of the lines in the file.
void Gera_CON(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("CON") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = kRegistro10;
    k.Abre_Registro(sqlContratos(c), q);
    while (!q.eof()) {
        // Set again for each contract because the writers below change it, and the last one leaves
        // it at record 23. Without this, errors of the next contract's checks would be raised with
        // the wrong record current.
        k.RegistroAtual = kRegistro10;
        Contrato ct;
        ct.codigo = campo(q, "CODIGO");
        ct.nro = campo(q, "NROCONTRATO");
        ct.objeto = campo(q, "OBJETO_CONTRATO");
        ct.valor = valor(q, "VLCONTRATO");
        // Built once per contract and reused by the records below, so that they cannot differ from
        // record 10. Only the digits of the number go in.
        ct.chave = k.Ret(N, campo(q, "CODORGAO"), 2) + k.Ret(N, campo(q, "CODUNIDADE"), 2) +
                   k.Ret(N, ExtraiDigitos(ct.nro), 20) + k.Ret(N, campo(q, "ANOCONTRATO"), 4) +
                   k.Ret(N, QStringLiteral("1"), 1);
        const QString sufixo = DQ + ct.nro + DQ + u' ';

        checaContrato(k, q, sufixo);
        k.Grava_Linha(linhaContrato(k, q, ct));
        gravaObrasContrato(c, ct, sufixo);
        gravaProrrogacoes(c, ct);
        gravaAcrescimos(c, ct);
        gravaRescisoes(c, ct);
        // Advances the main query; the writers above advance and close only their own datasets.
        k.Proximo_Registro();
    }
    q.close();
    // 933 positions before the line number, less the two of the record type.
    k.Fechar_Arquivo(931);
}
