/*
 * Generates two monthly files of fixed-width lines: Gera_EMP for the commitments made in the
 * reference month and Gera_ANL for the negative movements that annul commitments. Both walk one
 * main query row by row, log what the checks find, and write record 10 followed by its detail
 * records. They share colunasClassificacao, which names the columns, and prefixo, which reads them
 * by name to build the 31 positions after the record type. The checks only log; no row is dropped
 * for failing one. The datasets belong to the data module, so a detail query must not use the one
 * that holds the open main query.
 */
#include "export/writers/empenho.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/opcoes_geracao.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <QRegularExpression>

namespace {

using namespace escrita;

const QChar DQ = u'"';

// Whether a non-empty value occurs in the list text ("10" in "10,11").
bool ocorreEm(const QString& valor, const QString& lista) {
    // The emptiness test is needed because contains() answers true for an empty text. The search
    // is by substring, not by list item, so it fits only codes written with two digits as in the
    // list.
    return !valor.isEmpty() && lista.contains(valor);
}

// Checks of the function, sub-function and expense element against the court's tables, in the
// order given (1 function, 2 sub-function, 3 element).
void checaClassificacao(ContextoGeracao& c, ds::ClientDataset& q, std::initializer_list<int> ordem) {
    for (int checagem : ordem) {
        // The sequence of the numbers decides the sequence of the log messages: Gera_EMP passes 1,
        // 2, 3 and Gera_ANL passes 3, 1, 2. An empty function or sub-function is skipped, whereas
        // the element goes to its table check even when empty.
        if (checagem == 1) {
            const QString funcao = campo(q, "CODFUNCAO");
            if (!EstaVazio(funcao)) comum::checaFuncao(c, funcao);
        } else if (checagem == 2) {
            const QString subfuncao = campo(q, "CODSUBFUNCAO");
            if (!EstaVazio(subfuncao)) comum::checaSubFuncao(c, subfuncao);
        } else {
            comum::checaElemento(c, campo(q, "ELEMENTODESPESA"));
        }
    }
}

// The classification that follows the record type in both files (positions 3-33).
QString prefixo(GeraOrdax& k, ds::ClientDataset& q, bool aparaNatureza) {
    const QString natureza = campo(q, "NATUREZAACAO");
    // The widths add up to 4 + 2 + 2 + 2 + 3 + 1 + 3 + 6 + 2 + 6 = 31, which every record of both
    // files counts on; changing one shifts all the later fields and the totals given to
    // Fechar_Arquivo. Only Gera_EMP asks for the nature to be trimmed.
    return k.Ret(N, campo(q, "CODPROGRAMA"), 4) + k.Ret(N, campo(q, "CODORGAO"), 2) +
           k.Ret(N, campo(q, "CODUNIDADE"), 2) + k.Ret(N, campo(q, "CODFUNCAO"), 2) +
           k.Ret(N, campo(q, "CODSUBFUNCAO"), 3) +
           k.Ret(N, aparaNatureza ? natureza.trimmed() : natureza, 1) +
           k.Ret(N, campo(q, "NROPROJATIV").trimmed(), 3) +
           k.Ret(N, campo(q, "ELEMENTODESPESA").trimmed(), 6) +
           k.Ret(N, campo(q, "SUBELEMENTO").trimmed(), 2) + k.Ret(N, campo(q, "NROEMPENHO").trimmed(), 6);
}

// The classification columns of both files' main queries.
QString colunasClassificacao(const ContextoGeracao& c, const QString& empenho) {
    // Organ and unit are constants from the options, the same on every row, not columns of the
    // budget item. The alias chooses whose number becomes NROEMPENHO: A, the commitment itself, in
    // EMP, and DES, the annulled commitment, in ANL. These are the first ten columns of both
    // queries, and sqlAnulacoes sorts by column position, so inserting or moving one here alters
    // that sort. Parts 3, 3, 90 and 30 give the element 339030; a null part makes the whole
    // element null.
    return QStringLiteral("B.PROGRAMA AS CODPROGRAMA, ") + TextoSql(c.opcoes.orgao) +
           QStringLiteral(" AS CODORGAO, ") + TextoSql(c.opcoes.unidade) +
           QStringLiteral(
               " AS CODUNIDADE, B.FUNCAO AS CODFUNCAO, B.SUBFUNCAO AS CODSUBFUNCAO, "
               "CAST(SUBSTR(B.PROJATIV, 1, 1) AS VARCHAR(1)) AS NATUREZAACAO, "
               "CAST(SUBSTR(B.PROJATIV, 2, 4) AS VARCHAR(3)) AS NROPROJATIV, "
               "CAST(B.CATEGORIA || B.GRUPO || B.MODALIDADE || B.ELEMENTO AS VARCHAR(6)) AS ELEMENTODESPESA, "
               "B.DESDOBRO AS SUBELEMENTO, ") +
           empenho + QStringLiteral(".NEMPG AS NROEMPENHO, ");
}

// ---- EMP

const QString kRegistro10Emp = QStringLiteral("10 - Detalhamento dos Empenhos do Mês");
const QString kRegistro11Emp = QStringLiteral("11 - Detalhamento dos Empenhos do mês por Fonte de Recurso");
const QString kRegistro12Emp = QStringLiteral("12 - Detalhamento das Obras relacionados aos Empenhos do mês");
// Ends in "Campo " because the contract checks append the name of the field to correct.
const QString kResolverContratos = QStringLiteral("Contas > Cadastros Auxiliares > Contratos > Campo ");
const QString kResolverObras = QStringLiteral("Contas > Cadastros Auxiliares > 15 - Cadastro de Obras");

// Contract, authorizer and work are optional joins, so a commitment without them is still
// selected; without an authorizer the name and CPF have no value, which checaEmpenho tests for.
// Budget item, entity and creditor are required, and a commitment lacking one of them does not
// come out. A null justification or reason arrives as 'NAO INFORMADO', so the checks for an empty
// one react only to a text stored empty.
QString sqlEmpenhos(const ContextoGeracao& c) {
    const GeraOrdax& k = c.kit;
    // The %1 takes the table alias: the same month and year condition filters the commitments as A
    // and their reinforcements as Z.
    const QString anoMes = QStringLiteral("EXTRACT(MONTH FROM %1.DATAE) = ") + TextoSql(k.MesReferencia) +
                           QStringLiteral(" AND EXTRACT(YEAR FROM %1.DATAE) = (SELECT MEXER FROM CADCLI)");
    // The modality of the contract wins; without it the LICIT text is translated, and an unlisted
    // text becomes '99'. 'MAT / SERV - CONCORRENCIA' also looks at the work: '07' without one,
    // '08' with one. The procedure is split by position: '000123/25' gives the number '000123' and
    // the year '2025'. VLBRUTO adds the reinforcements of the month, so 1000.00 reinforced by
    // 200.00 comes out as 1200.00; the reinforcement rows are therefore excluded by the WHERE
    // clause, or their amounts would appear twice.
    return QStringLiteral("SELECT ") + colunasClassificacao(c, QStringLiteral("A")) +
           QStringLiteral(
               "COALESCE(E.MODALIDADE_LIC, CASE A.LICIT "
               "WHEN 'DISPENSA' THEN '10' WHEN 'DISPENSA (ART. 24)' THEN '10' "
               "WHEN 'INEXIGIBILIDADE' THEN '11' WHEN 'INEXIGIBILIDADE (ART. 25)' THEN '11' "
               "WHEN 'LICITAÇÃO' THEN '13' "
               "WHEN 'MAT / SERV - CONCORRENCIA' THEN CASE WHEN A.CODOBRA IS NULL THEN '07' ELSE '08' END "
               "WHEN 'MAT / SERV - CONVITE' THEN '03' WHEN 'MAT / SERV - TOMADA' THEN '05' "
               "WHEN 'OBRA CONVITE' THEN '04' WHEN 'OBRA TOMADA' THEN '06' "
               "WHEN 'OUTRO NÃO APLICÁVEL' THEN '00' "
               "WHEN 'PREGÃO ELETRÔNICO' THEN '13' WHEN 'PREGÃO PRESENCIAL' THEN '13' "
               "ELSE '99' END) AS MODALIDADELICITACAO, "
               "SUBSTR(COALESCE(A.PROCLIC, E.PROCLIC), 1, 6) AS NROPROCLICITACAO, "
               "'20' || RIGHT(COALESCE(A.PROCLIC, E.PROCLIC), 2) AS ANOPROCLICITACAO, "
               "COALESCE(E.NPROLI, A.PROC) AS NROPROCADMCORRESPONDENTE, "
               "COALESCE(E.FUNDAMENTACAOLEGAL, '01') AS FUNDAMENTACAOLEGAL, "
               "COALESCE(E.JUSTIFICATIVA, 'NAO INFORMADO') AS JUSTIFICATIVADISPENSA, "
               "COALESCE(E.RAZAOESCOLHA, 'NAO INFORMADO') AS RAZAOESCOLHA, "
               "COALESCE(E.NUM_INSTRCONTRATO, '001') AS NROINSTRUMENTOCONTRATO, "
               "COALESCE(E.TIPOCO, '99') AS ASSUNTO, "
               "A.DATAE AS DTEMPENHO, "
               "CAST(ABS(CAST(COALESCE(A.VADEM, 0) AS NUMERIC(14,2)) + COALESCE((SELECT SUM(Z.VADEM) "
               "FROM DESPES Z WHERE Z.PKEMPA = A.PKEMP AND Z.REFORCO = 'S' AND ") +
           anoMes.arg(QStringLiteral("Z")) +
           QStringLiteral(
               "), 0)) AS NUMERIC(14,2)) AS VLBRUTO, "
               "D.NOME AS NOMECREDOR, CASE WHEN TRIM(D.CODTIP) IN ('1', '01') THEN 2 ELSE 1 END AS "
               "TIPOCREDOR, "
               "COALESCE(D.INSMF, '0') AS CPFCNPJ, "
               "CAST(SUBSTRING(A.PRODU FROM 1 FOR 200) AS VARCHAR(200)) AS ESPECIFICACAOEMPENHO, "
               "I.CPF AS CPFRESPEMPENHO, I.NOME AS NOMERESPEMPENHO, C.NOME AS NOMEUNIDADE, A.PKEMP, "
               "B.FONGRUPO || B.FONCODIGO || B.VINGRUPO AS CODFONTRECURSOS, A.CODOBRA, O.ANO AS ANOOBRA "
               "FROM DESPES A "
               "LEFT JOIN CONTRATOS E ON E.CODIGO = A.CONTRATO "
               "INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
               "LEFT JOIN TABAUTORIZADOR I ON I.PODER = B.PODER AND I.ORGAO = B.ORGAO AND I.UNIDADE = "
               "B.UNIDADE "
               "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
               "INNER JOIN DESFOR D ON D.CODIF = A.CODIF "
               "LEFT JOIN CADOBRA O ON O.SEQUENCIAL = A.CODOBRA "
               "WHERE B.EXTRA = 'N'") +
           FiltroNumeros(c.opcoes.edit1, QStringLiteral("A.NEMPG")) +
           QStringLiteral(
               "AND (A.REFORCO = 'N' OR A.REFORCO IS NULL) "
               "AND CAST(COALESCE(A.VADEM, 0) AS NUMERIC(14,2)) > 0 AND B.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND ") + anoMes.arg(QStringLiteral("A")) +
           // The same commitments come in the same order from one run to the next.
           QStringLiteral(" ORDER BY A.NEMPG, A.PKEMP");
}

// Checks 4 to 11 of a commitment (the classification checks come first).
void checaEmpenho(GeraOrdax& k, ds::ClientDataset& q) {
    // No check returns early, so one commitment can log several messages, and its records are
    // written all the same.
    const QString modalidade = campo(q, "MODALIDADELICITACAO");
    const QString fundamento = campo(q, "FUNDAMENTACAOLEGAL");
    const QString empenho = campo(q, "NROEMPENHO");
    const QString unidade = campo(q, "NOMEUNIDADE");
    auto log = [&k](const QString& arquivo, const QString& descricao, const QString& resolver) {
        k.Log(k.ArquivoTXT, arquivo, descricao, resolver, k.SequenciaLinha);
    };

    if (EstaVazio(modalidade))
        log(QStringLiteral("Modalidade da Licitação"),
            QStringLiteral("A Modalidade da Licitação é Obrigatório"),
            kResolverContratos + QStringLiteral("Modalidade da Licitação "));
    if (ocorreEm(modalidade, QStringLiteral("10,11")) && EstaVazio(fundamento))
        log(QStringLiteral("Fundamento Legal"), QStringLiteral("O Fundamento Legal é Obrigatório"),
            kResolverContratos + QStringLiteral("Fundam. Legal "));
    if (modalidade == QLatin1String("11") && EstaVazio(campo(q, "NROPROCLICITACAO")))
        log(QStringLiteral("Numero e Ano da Licitação"),
            QStringLiteral("Número do Procedimento Licitatório do Empenho: ") + DQ + empenho + DQ +
                QStringLiteral("  não foi informado para esta modalidade. (Modalidade: ") + DQ +
                QStringLiteral("11 - Inexigibilidade de Licitação") + DQ + QStringLiteral(") "),
            kResolverContratos + QStringLiteral("Nº Proc. Licitatório "));
    // Modality 11 always needs a justification and a reason for the choice; modality 10 needs them
    // unless the legal basis is 01 or 02. So 10 with 03 is checked, 10 with 01 is not, and 10 with
    // an empty basis is checked because ocorreEm refuses an empty value.
    const bool exigeJustificativa =
        modalidade == QLatin1String("11") ||
        (modalidade == QLatin1String("10") && !ocorreEm(fundamento, QStringLiteral("01,02")));
    if (exigeJustificativa && EstaVazio(campo(q, "JUSTIFICATIVADISPENSA")))
        log(QStringLiteral("Justificativa para Contratação"),
            QStringLiteral("A Justificativa para Contratação é Obrigatório"),
            kResolverContratos + QStringLiteral("Justificativa para Contratação "));
    if (exigeJustificativa && EstaVazio(campo(q, "RAZAOESCOLHA")))
        log(QStringLiteral("Razão da Escolha do Fornecedor"),
            QStringLiteral("A Razão da Escolha do Fornecedor é Obrigatório"),
            kResolverContratos + QStringLiteral("Razão da Escolha do Fornecedor "));

    const QString resolverAutorizador =
        QStringLiteral("Contas > Cadastros Auxiliares > Autorizador de Despesa por Unidade Orçamentária ");
    // Name and CPF belong to the power, organ and unit of the budget item, so a single missing
    // registration is logged again for each commitment of that unit.
    if (EstaVazio(campo(q, "NOMERESPEMPENHO")))
        log(QStringLiteral("Nome do Responsável pelo Empenho"),
            QStringLiteral("O Nome do Responsável pelo Empenho ") + empenho +
                QStringLiteral(" é Obrigatório. Unidade: ") + unidade,
            resolverAutorizador);
    if (EstaVazio(campo(q, "CPFRESPEMPENHO")))
        log(QStringLiteral("CPF do Responsável pelo Empenho"),
            QStringLiteral("O CPF do Responsável pelo Empenho ") + empenho +
                QStringLiteral(" é Obrigatório. Unidade: ") + unidade,
            resolverAutorizador);

    const QString fonte = campo(q, "CODFONTRECURSOS");
    // The source joins FONGRUPO, FONCODIGO and VINGRUPO, and its characters 4 to 6 are the detail:
    // '100123' gives '123'. A source of three characters or fewer gives an empty detail.
    const QString detalhe = fonte.mid(3, 3);
    if (!ValidadoresTce::Valida_Detalhamento_Fonte(detalhe))
        log(QStringLiteral("Código de Detalhamento das Fontes/Destinação de Recursos"),
            QStringLiteral("O código de Detalhamento da Fonte de Recursos  ") + DQ + fonte +
                QStringLiteral(" - (") + detalhe + QStringLiteral(")") + DQ +
                QStringLiteral(" não existe na tabela oficial do TCE"),
            QStringLiteral(
                "Analise as Despesas Orçamentárias e seus Cód. de Fontes de Recursos. Precisam ser "
                "válidos conforme ") +
                DQ + QStringLiteral("SUBANEXO V - FONTES/DESTINAÇÃO DE RECURSOS") + DQ +
                QStringLiteral(" do Layout."));
}

// The line must fill 979 positions: 2 of type, 31 of prefix, 940 of its own fields and 6 of line
// number. This record has no filler at its end, so a change in any width here has to be matched in
// the fillers of records 11 and 12 and in the total given to Fechar_Arquivo.
QString registro10Emp(GeraOrdax& k, ds::ClientDataset& q, const QString& prefixoLinha) {
    const QString modalidade = campo(q, "MODALIDADELICITACAO");
    QString linha = QStringLiteral("10") + prefixoLinha + k.Ret(N, modalidade, 2);
    // Legal basis, justification and reason are filled only for modalities 10 and 11. Otherwise
    // the same 2 + 250 + 245 = 497 positions are written from empty values, so that the fields
    // after them keep their place.
    if (ocorreEm(modalidade, QStringLiteral("10,11")))
        linha += k.Ret(N, campo(q, "FUNDAMENTACAOLEGAL"), 2) +
                 k.Ret(S, campo(q, "JUSTIFICATIVADISPENSA"), 250) + k.Ret(S, campo(q, "RAZAOESCOLHA"), 245);
    else
        linha += k.Ret(N, QString(), 2) + k.Ret(S, QString(), 250) + k.Ret(S, QString(), 245);
    const QString procLicitacao = campo(q, "NROPROCLICITACAO");
    // Number and year go together: without a number the year is left empty too, whatever the query
    // returned for it.
    if (!EstaVazio(procLicitacao))
        linha += k.Ret(N, procLicitacao.trimmed(), 8) + k.Ret(N, campo(q, "ANOPROCLICITACAO").trimmed(), 4);
    else
        linha += k.Ret(N, QString(), 8) + k.Ret(N, QString(), 4);
    // The description is cut to 200 characters but sits in a field of 255, and it goes through
    // RetiraQuebraLinha because a line break inside it would split the record in two.
    linha += k.Ret(N, campo(q, "NROPROCADMCORRESPONDENTE"), 20) +
             k.Ret(N, CompletaZeros(campo(q, "NROINSTRUMENTOCONTRATO"), 3), 3) +
             k.Ret(N, campo(q, "ASSUNTO"), 2) + QStringLiteral("01") +
             k.Ret(DSBarra, data(q, "DTEMPENHO"), 8) + k.Ret(V, valor(q, "VLBRUTO"), 13) +
             k.Ret(S, campo(q, "NOMECREDOR").left(50), 50) + k.Ret(N, campo(q, "TIPOCREDOR"), 1) +
             k.Ret(CPFSemPontos, campo(q, "CPFCNPJ"), 14) +
             k.Ret(S, RetiraQuebraLinha(campo(q, "ESPECIFICACAOEMPENHO").left(200)), 255) +
             k.Ret(CPFSemPontos, campo(q, "CPFRESPEMPENHO"), 11) +
             k.Ret(S, campo(q, "NOMERESPEMPENHO").left(50), 50) + numeroLinha(k);
    return linha;
}

// Record 12: the work of the commitment, looked up among the entity's works.
void registro12Emp(ContextoGeracao& c, ds::ClientDataset& q, const QString& prefixoLinha) {
    // The record is written even when the lookup fails; a message is logged then, and the unit and
    // code stay empty. The year comes from the main query, which finds the work by its number
    // alone, so it can be filled although the lookup below, limited to the entity, finds nothing.
    // The value is the whole VLBRUTO, as a commitment holds a single work code.
    GeraOrdax& k = c.kit;
    ds::ClientDataset& obras = c.dm.CdsAux3;
    const QString obra = campo(q, "CODOBRA").trimmed();
    const QString empenho = campo(q, "NROEMPENHO");
    QString unidadeObra, codigoObra;
    auto log = [&](const QString& descricao) {
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Obra"),
              descricao + DQ + empenho + DQ + QStringLiteral(" - Obra: ") + obra, kResolverObras,
              k.SequenciaLinha);
    };
    // The record has four positions for the work, so a longer code is logged and not looked up.
    if (obra.size() <= 4) {
        obras.close();
        obras.setCommandText(QStringLiteral("SELECT C.SEQUENCIAL AS CODOBRA, B.COD_UNID AS CODUNIDADEOBRA "
                                            "FROM CADOBRA C LEFT JOIN TABEMPRESA B ON B.EMPRESA = C.EMPRESA "
                                            "WHERE C.EMPRESA = ") +
                             TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND C.SEQUENCIAL = ") +
                             TextoSql(obra));
        obras.open();
        if (obras.isEmpty()) {
            log(QStringLiteral("O Código da Obra não existe no Cadastro de Obras. Empenho: "));
        } else {
            unidadeObra = campo(obras, "CODUNIDADEOBRA");
            codigoObra = Direita(campo(obras, "CODOBRA"), 4);
        }
        obras.close();
    } else {
        log(QStringLiteral("O Código da Obra não pode conter mais que 4 Digitos. Empenho: "));
    }
    // The fields after the prefix make 2 + 4 + 4 + 13 + 917 = 940, the same as in record 10.
    k.Grava_Linha(QStringLiteral("12") + prefixoLinha + k.Ret(N, unidadeObra, 2) + k.Ret(N, codigoObra, 4) +
                  k.Ret(N, campo(q, "ANOOBRA"), 4) + k.Ret(V, valor(q, "VLBRUTO"), 13) +
                  k.Ret(S, QString(), 917) + numeroLinha(k));
}

// ---- ANL

const QString kRegistro10Anl = QStringLiteral("10 - Detalhamento dos Empenhos Anulados no mês");
const QString kRegistro11Anl =
    QStringLiteral("11 - Detalhamento dos Empenhos Anulados no mês por Fonte de Recurso");
const QString kRegistro12Anl =
    QStringLiteral("12 - Detalhamento dos Empenhos Anulados no mês referentes às Obras");

// Joins and conditions of every ANL query: the negative movements of the entity's budget items
// dated in the reference month, each with the commitment it annuls.
QString origemAnulacoes(const GeraOrdax& k, const QString& juncaoExtra = QString()) {
    // A is the annulment and DES the commitment reached through PKEMPA; a negative movement
    // without that link is not selected. The extra join lands right before WHERE and must end with
    // a blank. The text stops inside the WHERE clause, so a caller can append more " AND"
    // conditions or a GROUP BY.
    return QStringLiteral(
               "FROM DESPES A "
               "INNER JOIN DESPES DES ON DES.PKEMP = A.PKEMPA "
               "INNER JOIN DESDIS B ON B.FICHA = A.FICHA "
               "INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA "
               "INNER JOIN DESFOR D ON A.CODIF = D.CODIF ") +
           juncaoExtra +
           QStringLiteral(
               "WHERE B.EXTRA = 'N' AND CAST(COALESCE(A.VADEM, 0) AS NUMERIC(14,2)) < 0 AND C.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND EXTRACT(MONTH FROM A.DATAE) = ") +
           TextoSql(k.MesReferencia) +
           QStringLiteral(" AND EXTRACT(YEAR FROM A.DATAE) = (SELECT MEXER FROM CADCLI) ");
}

// Gives one row per annulment, since PKEMP is in the grouping. VLORIGINAL adds the reinforcements
// up to and including the reference month, unlike VLBRUTO in EMP, which takes only those of the
// month: 1000.00 with 200.00 added in February and 50.00 in April is 1200.00 for March. VLANULACAO
// turns the sign, so -300.00 becomes 300.00. The sort goes by column position: 1 to 10 are the
// classification and commitment number, 12 is the annulment date, and 11 is PKEMP, which settles
// ties.
QString sqlAnulacoes(const ContextoGeracao& c) {
    const GeraOrdax& k = c.kit;
    return QStringLiteral("SELECT ") + colunasClassificacao(c, QStringLiteral("DES")) +
           QStringLiteral(
               "A.PKEMP, A.DATAE AS DTANULACAO, DES.DATAE AS DTEMPENHO, "
               "COALESCE(CAST(DES.VADEM AS NUMERIC(14,2)), 0) + COALESCE((SELECT SUM(Z.VADEM) FROM DESPES Z "
               "WHERE Z.PKEMPA = A.PKEMPA AND Z.REFORCO = 'S' AND EXTRACT(MONTH FROM Z.DATAE) <= ") +
           TextoSql(k.MesReferencia) +
           QStringLiteral(
               " AND EXTRACT(YEAR FROM Z.DATAE) = (SELECT MEXER FROM CADCLI)), 0) AS VLORIGINAL, "
               "D.NOME AS NOMECREDOR, CASE WHEN TRIM(D.CODTIP) IN ('1', '01') THEN 2 ELSE 1 END AS "
               "TIPOCREDOR, "
               "COALESCE(D.INSMF, '0') AS CPFCNPJ, "
               "(SELECT FIRST 1 CAST(SUBSTRING(Z.PRODU FROM 1 FOR 200) AS VARCHAR(200)) FROM DESPES Z "
               "WHERE Z.NEMPG = A.NEMPG AND Z.CODIF = A.CODIF AND Z.DATAE = A.DATAE AND Z.FICHA = A.FICHA "
               "ORDER BY Z.PKEMP) AS ESPECIFICACAOEMPENHO, "
               "COALESCE(CAST(SUM(A.VADEM) AS NUMERIC(14,2)), 0) * -1 AS VLANULACAO ") +
           origemAnulacoes(k) +
           QStringLiteral(
               "GROUP BY A.PKEMP, A.PKEMPA, A.NEMPG, A.CODIF, A.FICHA, A.DATAE, B.PROGRAMA, B.FUNCAO, "
               "B.SUBFUNCAO, B.PROJATIV, B.CATEGORIA, B.GRUPO, B.MODALIDADE, B.ELEMENTO, B.DESDOBRO, "
               "DES.NEMPG, DES.DATAE, DES.VADEM, D.NOME, D.CODTIP, D.INSMF "
               // Annulments of one commitment come by date, so that the numbers of one
               // day follow one another.
               "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11");
}

// The conditions that bring the sources and works of the current annulment row back. A column
// without value is compared as empty, so that an item without sub-element keeps its records.
QString condicoesAnulacao(ds::ClientDataset& q) {
    auto igual = [&q](const char* expressao, const char* coluna) -> QString {
        return QStringLiteral(" AND COALESCE(") + QString::fromLatin1(expressao) +
               QStringLiteral(", '') = ") + TextoSql(campo(q, coluna));
    };
    // The text starts with " AND " and ends with a blank because it is placed between the WHERE
    // clause of origemAnulacoes and a GROUP BY. Organ and unit are not compared, since they are
    // constants from the options. The date always has a value here, as the main query filters on
    // its month.
    return igual("B.PROGRAMA", "CODPROGRAMA") + igual("B.FUNCAO", "CODFUNCAO") +
           igual("B.SUBFUNCAO", "CODSUBFUNCAO") + igual("SUBSTR(B.PROJATIV, 1, 1)", "NATUREZAACAO") +
           igual("SUBSTR(B.PROJATIV, 2, 5)", "NROPROJATIV") +
           igual("CAST(B.CATEGORIA || B.GRUPO || B.MODALIDADE || B.ELEMENTO AS VARCHAR(6))",
                 "ELEMENTODESPESA") +
           igual("B.DESDOBRO", "SUBELEMENTO") + igual("CAST(DES.NEMPG AS VARCHAR(12))", "NROEMPENHO") +
           QStringLiteral(" AND A.DATAE = '") + data(q, "DTANULACAO").toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral("' AND A.PKEMP = ") + TextoSql(campo(q, "PKEMP")) + u' ';
}

}  // namespace

// Each pass runs the checks, then writes record 10, the accounting entries if asked for, record
// 11, and record 12 if the commitment has a work. A month without commitments makes no pass, and
// the file is still closed.
void Gera_EMP(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("EMP") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = kRegistro10Emp;
    k.Abre_Registro(sqlEmpenhos(c), q);
    while (!q.eof()) {
        checaClassificacao(c, q, {1, 2, 3});
        checaEmpenho(k, q);
        k.RegistroAtual = kRegistro10Emp;
        // Built once and reused, so that the records of one commitment carry the same key.
        const QString prefixoLinha = prefixo(k, q, true);
        k.Grava_Linha(registro10Emp(k, q, prefixoLinha));
        // The condition ties the entries to this commitment and keeps the events that begin with
        // 2.R. Gera_ANL makes the same call with '05' in place of '04'.
        if (c.opcoes.gerarPlanoConta)
            c.registros.GravaLNC(QStringLiteral(" PKEmp = ") + TextoSql(campo(q, "PKEMP")) +
                                     QStringLiteral(" AND Evento like '2.R%' "),
                                 QStringLiteral("04"), QStringLiteral("33"));
        k.UltimaLinha.clear();

        k.RegistroAtual = kRegistro11Emp;
        // A commitment has one budget item and so one source, which is why a single record 11
        // carries the whole VLBRUTO. The filler completes 6 + 13 + 921 = 940.
        k.Grava_Linha(QStringLiteral("11") + prefixoLinha + k.Ret(N, campo(q, "CODFONTRECURSOS"), 6) +
                      k.Ret(V, valor(q, "VLBRUTO"), 13) + k.Ret(S, QString(), 921) + numeroLinha(k));

        k.RegistroAtual = kRegistro12Emp;
        if (!EstaVazio(campo(q, "CODOBRA"))) registro12Emp(c, q, prefixoLinha);
        // No other step in the loop moves q, so every pass has to reach this call.
        k.Proximo_Registro();
    }
    q.close();
    // The prefix of 31 and the 940 positions of fields make 971; record type and line number are
    // not counted.
    k.Fechar_Arquivo(971);
}

// Annulments, their sources and their works are three nested queries open at the same time. Each
// needs its own dataset, because reopening one in use would lose the place of the loop around it.
void Gera_ANL(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& fontes = c.dm.CdsAux2;
    ds::ClientDataset& obras = c.dm.CdsAux3;
    k.NomeArquivo = QStringLiteral("ANL") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = kRegistro10Anl;
    k.Abre_Registro(sqlAnulacoes(c), q);
    // Starts empty, so the first annulment matches no earlier date and gets the number 1.
    QString dataAnterior;
    int numero = 0;
    while (!q.eof()) {
        k.RegistroAtual = kRegistro10Anl;
        checaClassificacao(c, q, {3, 1, 2});

        // Annulments that follow one another on the same date are numbered 1, 2, ...
        const QString dataAnulacao = campo(q, "DTANULACAO");
        // Only the date of the previous row is compared, not its commitment: rows dated 05, 05 and
        // 12 get 1, 2 and 1, and the count runs on if the next commitment begins with that same
        // date. The result depends on the order set by sqlAnulacoes.
        numero = dataAnulacao == dataAnterior ? numero + 1 : 1;
        dataAnterior = dataAnulacao;

        // These 31 + 8 + 3 = 42 positions identify the annulment and are repeated in records 10,
        // 11 and 12, so the details can be matched to their record 10.
        const QString identidade = prefixo(k, q, false) + k.Ret(DSBarra, data(q, "DTANULACAO"), 8) +
                                   k.Ret(N, QString::number(numero), 3);
        k.Grava_Linha(QStringLiteral("10") + identidade + k.Ret(DSBarra, data(q, "DTEMPENHO"), 8) +
                      k.Ret(V, valor(q, "VLORIGINAL"), 13) + k.Ret(V, valor(q, "VLANULACAO"), 13) +
                      k.Ret(S, campo(q, "NOMECREDOR"), 50) + k.Ret(N, campo(q, "TIPOCREDOR"), 1) +
                      k.Ret(CPFSemPontos, campo(q, "CPFCNPJ"), 14) +
                      k.Ret(S, RetiraQuebraLinha(campo(q, "ESPECIFICACAOEMPENHO")), 200) + numeroLinha(k));
        if (c.opcoes.gerarPlanoConta)
            c.registros.GravaLNC(QStringLiteral(" PKEmp = ") + TextoSql(campo(q, "PKEMP")) +
                                     QStringLiteral(" AND Evento like '2.R%' "),
                                 QStringLiteral("05"), QStringLiteral("33"));
        k.UltimaLinha.clear();

        // Taken from the current row of q, so it has to be built on each pass before
        // Proximo_Registro moves on; both detail queries use it.
        const QString condicoes = condicoesAnulacao(q);
        k.RegistroAtual = kRegistro11Anl;
        // The amount of the annulled commitment is not summed, so it has to be a grouping column
        // beside the source. The annulled amount is negative in the table and is written with its
        // sign turned.
        k.Abre_Registro(
            QStringLiteral("SELECT B.FONGRUPO || B.FONCODIGO || B.VINGRUPO AS CODFONTRECURSOS, "
                           "COALESCE(CAST(DES.VADEM AS NUMERIC(14,2)), 0) AS VLEMPFONTE, "
                           "SUM(COALESCE(CAST(A.VADEM AS NUMERIC(14,2)), 0) * -1) AS VLANULACAOFONTE ") +
                origemAnulacoes(k) + condicoes + QStringLiteral("GROUP BY 1, 2"),
            fontes);
        while (!fontes.eof()) {
            k.Grava_Linha(QStringLiteral("11") + identidade + k.Ret(N, campo(fontes, "CODFONTRECURSOS"), 6) +
                          k.Ret(V, valor(fontes, "VLEMPFONTE"), 13) +
                          k.Ret(V, valor(fontes, "VLANULACAOFONTE"), 13) + k.Ret(S, QString(), 267) +
                          numeroLinha(k));
            k.RegistroAtual = kRegistro12Anl;
            // The inner join to CADOBRA returns nothing for an annulment without a work, and then
            // no record 12 is written. The conditions name the annulment and not the source, so
            // the query runs again under each record 11.
            k.Abre_Registro(
                QStringLiteral("SELECT A.CODOBRA AS CODOBRA, E.ANO AS ANOOBRA, "
                               "SUM(COALESCE(CAST(A.VADEM AS NUMERIC(14,2)), 0)) * -1 AS VALOR ") +
                    origemAnulacoes(k, QStringLiteral("INNER JOIN CADOBRA E ON E.SEQUENCIAL = A.CODOBRA ")) +
                    condicoes + QStringLiteral("GROUP BY 1, 2"),
                obras);
            while (!obras.eof()) {
                // The unit comes from the main query, unlike record 12 of EMP, which takes it from
                // the entity of the work. After the identity come 2 + 4 + 4 + 13 + 276 = 299
                // positions, as many as the 6 + 13 + 13 + 267 of record 11.
                k.Grava_Linha(QStringLiteral("12") + identidade + k.Ret(N, campo(q, "CODUNIDADE"), 2) +
                              k.Ret(N, campo(obras, "CODOBRA"), 4) + k.Ret(N, campo(obras, "ANOOBRA"), 4) +
                              k.Ret(V, valor(obras, "VALOR"), 13) + k.Ret(S, QString(), 276) +
                              numeroLinha(k));
                obras.next();
            }
            obras.close();
            fontes.next();
        }
        fontes.close();
        k.Proximo_Registro();
    }
    q.close();
    // The identity of 42 and the 299 positions of fields make 341, for lines of 349 characters.
    k.Fechar_Arquivo(341);
}
