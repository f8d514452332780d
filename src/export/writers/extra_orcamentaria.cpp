/*
 * Writes two monthly fixed-width files, one of extra-budget receipts and payments and one of their
 * annulments. In both, an outer query on CdsAux yields the record 10 rows. Each row is checked and
 * written, and its key then drives an inner query on CdsAux2 that yields the records 11 and 12
 * below it. The checks only log: a row that fails still goes out, with the rejected classification
 * codes left blank. The kit in the context is shared throughout and holds the label of the current
 * step, the line counter and the parts of the bank account last validated, so the order of calls
 * matters.
 */
#include "export/writers/extra_orcamentaria.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

#include <QStringList>

namespace {

using namespace escrita;

const QChar DQ = u'"';

// Whether Codigo is one of the comma-separated codes of Lista.
bool umDe(const QString& Codigo, const char* Lista) {
    // Compares whole codes, so "1" is not found in "01,02" and callers bring the code to the width
    // of the list first. A blank code is in none of the lists used here. A space after a comma in
    // Lista would become part of the next code.
    return QString::fromLatin1(Lista).split(u',').contains(Codigo);
}

// " AND EXTRACT(MONTH FROM Data) = <month> AND EXTRACT(YEAR FROM Data) = <fiscal year>"
QString filtroMes(GeraOrdax& k, const QString& Data) {
    // Begins with AND, so it can only be appended to a query that already has a condition in its
    // WHERE.
    return QStringLiteral(" AND ") + comum::noMesDoExercicio(k, Data);
}

// The message variants of the classification check: the EXT revenue side spells "Código" right,
// the EXT expense side and AEX keep "Códido"; AEX names two fields and one path apart.
enum class Variante { ExtReceita, ExtDespesa, Aex };

// The codes as they will be written, after padding. They are filled in the order of the fields,
// because the rule for desdobra depends on the tipo and subTipo already accepted.
struct Classificacao {
    QString tipo, subTipo, desdobra;  // blank where the check failed
};

// The organ check and the court classification check of a record-10 row (columns CODORGAO,
// FICHA, TIPOLANCAMENTO, SUBTIPO and DESDOBRASUBTIPO). Answers the codes to write.
Classificacao validaClassificacao(GeraOrdax& k, ds::ClientDataset& q, Variante v) {
    // Logs under the line counter that numeroLinha also reads. The checks run before the row's
    // record 10 is built, so the message carries the number of the line it is about.
    auto erro = [&k](const QString& arquivo, const QString& descricao, const QString& resolver) {
        k.Log(k.ArquivoTXT, arquivo, descricao, resolver, k.SequenciaLinha);
    };
    // CODORGAO is the organ option placed in the query as a constant, so a blank one is logged
    // again for each record 10. The row is still written.
    if (EstaVazio(campo(q, "CODORGAO"))) comum::logOrgaoVazio(k, k.SequenciaLinha);

    const QString ficha = DQ + campo(q, "FICHA") + DQ + u' ';
    const QString resolverTipo =
        QStringLiteral("ORDAX > Configurações > Tipo Ficha Extra > Procure por FICHA: ") + ficha;
    const QString codigo = v == Variante::ExtReceita ? QStringLiteral("Código") : QStringLiteral("Códido");
    Classificacao r;

    const QString arquivoTipo = QStringLiteral("Tipo do Lançamento Extra");
    const QString tipo = campo(q, "TIPOLANCAMENTO");
    if (EstaVazio(tipo)) {
        erro(arquivoTipo, QStringLiteral("O TIPO do Lançamento Extra não foi informado"), resolverTipo);
    } else {
        // Padded before the comparison because the list holds two-digit codes: a stored "1" has to
        // be compared as "01". The padded form is also what the record receives.
        const QString t = CompletaZeros(tipo, 2);
        if (umDe(t, "01,02,03,04,05"))
            r.tipo = t;
        else
            erro(arquivoTipo,
                 QStringLiteral("O ") + codigo + QStringLiteral(" do TIPO do Lançamento Extra é inválido."),
                 resolverTipo);
    }

    const QString arquivoSubTipo = QStringLiteral("SubTipo do Lançamento Extra");
    const QString subTipo = campo(q, "SUBTIPO");
    if (EstaVazio(subTipo)) {
        erro(arquivoSubTipo, QStringLiteral("O SubTipo do Lançamento Extra não foi informado"), resolverTipo);
    } else {
        // Unlike the type, the subtype is not held against a list: whatever differs from "000"
        // once padded is accepted.
        const QString s = CompletaZeros(subTipo, 3);
        if (s != QLatin1String("000"))
            r.subTipo = s;
        else
            erro(arquivoSubTipo,
                 QStringLiteral("O ") + codigo +
                     QStringLiteral(" do SubTipo do Lançamento Extra não pode ser ZERO."),
                 resolverTipo);
    }

    const bool aex = v == Variante::Aex;
    const QString desdobra = campo(q, "DESDOBRASUBTIPO");
    if (EstaVazio(desdobra)) {
        erro(aex ? QStringLiteral("Desdobramento de SubTipo do Lançamento Extra")
                 : QStringLiteral("Desdobramento de SubTipo"),
             QStringLiteral("O Desdobramento do SubTipo do Lançamento Extra não foi informado"),
             resolverTipo);
        // With no detail code there is nothing left to compare, so the type and subtype found so
        // far are returned and the detail stays blank.
        return r;
    }
    const QString d = CompletaZeros(desdobra, 3);
    const bool zero = d == QLatin1String("000");
    const QString naoZero =
        QStringLiteral("O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for ");
    QString falha;
    // The branches pair type and subtype with the details they allow. Type 01 with subtype 002
    // needs a detail other than 000; type 04 with 003 takes 001 or 002; type 01 with 005 reaches
    // the last branch and must have 000. The test uses the accepted codes, so a type or subtype
    // left blank by its own check also ends in that last branch.
    if (r.tipo == QLatin1String("01") && umDe(r.subTipo, "001,002,003,004")) {
        if (zero) falha = naoZero + QStringLiteral("1 e o SubTipo for 001,002,003 ou 004");
    } else if (r.tipo == QLatin1String("04") && r.subTipo == QLatin1String("001")) {
        if (zero) falha = naoZero + QStringLiteral("4 e o SubTipo for 001");
    } else if (r.tipo == QLatin1String("04") && r.subTipo == QLatin1String("003")) {
        if (zero)
            falha = naoZero + QStringLiteral("4 e o SubTipo for 003");
        else if (!umDe(d, "001,002"))
            falha = QStringLiteral(
                "O Desdobramento de Subtipo do Lançamento não pode ser diferente de 001 ou 002 quando o Tipo "
                "for 4 "
                "e o SubTipo for 003");
    } else if (!zero) {
        falha = QStringLiteral("O Desdobramento de Subtipo do Lançamento precisa ser Zero.");
    }
    // An empty falha means that no rule was broken. Just then does the detail enter the result;
    // otherwise it stays blank and the reason is logged.
    if (falha.isEmpty())
        r.desdobra = d;
    else
        erro(aex ? QStringLiteral("Desdobramento do Subtipo do Lançamento")
                 : QStringLiteral("Desdobramento do Subtipo"),
             falha,
             (aex ? QStringLiteral("ORDAX > Configurações > Tipo de Ficha > Procure por FICHA: ")
                  : QStringLiteral("ORDAX > Configurações > Tipo de Ficha Extra > Procure por FICHA: ")) +
                 ficha);
    return r;
}

// Fields 2 to 7 of a record 10: organ, unit, category and the classification.
QString inicioRegistro10(GeraOrdax& k, ds::ClientDataset& q, const Classificacao& cl) {
    // The widths add up to 13 characters, 15 with the "10" in front. The same text opens the
    // records 11 and 12 through Movimentos::prefixo, so a change of width here shifts the columns
    // of the three record types in both files.
    return k.Ret(N, campo(q, "CODORGAO"), 2) + k.Ret(N, campo(q, "CODUNID"), 2) +
           k.Ret(N, campo(q, "CATEGORIA"), 1) + k.Ret(S, cl.tipo, 2) + k.Ret(S, cl.subTipo, 3) +
           k.Ret(S, cl.desdobra, 3);
}

// The two checks of a source of funds: its group (first digit), and its digits 2 and 3 against the
// court's table of sources.
void validaFonte(ContextoGeracao& c, const QString& fonte) {
    // A source such as "115049" is tested as group "1" and specification "15". An empty source
    // fails the group test, since its first character is then empty too. The two tests are
    // independent, so one source can log twice, and neither changes what is written.
    GeraOrdax& k = c.kit;
    const QString grupo = fonte.left(1);
    if (grupo != QLatin1String("1") && grupo != QLatin1String("2"))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Grupo da Fonte Recursos"),
              QStringLiteral("O código do Grupo das Fontes de Recursos ") + DQ + grupo + DQ +
                  QStringLiteral(" não existe na tabela oficial do TCE"),
              QString(), k.SequenciaLinha);
    const QString especificacao = fonte.mid(1, 2);
    if (!c.validadores.Valida_Campos_Arquivos(especificacao, QStringLiteral("F")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Especificação da Fonte Recursos"),
              QStringLiteral("O código da Especificação da Fonte de Recursos  ") + DQ + especificacao + DQ +
                  QStringLiteral(" não existe na tabela oficial do TCE"),
              QStringLiteral(
                  "Analise as Contas Bancárias e seus Cód. de Fontes de Recursos. Precisam ser válidos "
                  "conforme ") +
                  DQ + QStringLiteral("SUBANEXO V - FONTES/DESTINAÇÃO DE RECURSOS") + DQ +
                  QStringLiteral(" do Layout."),
              k.SequenciaLinha);
}

// How the records 11 and 12 under one record 10 are written.
struct Movimentos {
    // sql and prefixo are replaced for each record 10, while the other fields are set once for the
    // whole section.
    QString sql;              // the record-11 query
    QString prefixo;          // the fields of the record 10 that both records repeat
    // A column name that the query in sql must answer. Like the fillers and tipoContaDaLinha it
    // has no initial value, so a section has to set it before the first call of gravaMovimentos.
    const char* colunaValor;  // the amount column of the query
    // The amount the bank-balance register takes, when it is not colunaValor.
    const char* colunaRegistro = nullptr;
    // Chosen so that both records end at the same column. Record 12 carries six characters more,
    // the source of funds, so its filler is six shorter: 26 and 20 in EXT, 6 and 0 in AEX.
    int brancos11, brancos12;  // fillers before the line number
    // coluna is "EXT" or "AEX". direcao is "ENT" for money entering the account and "SAI" for
    // money leaving it, so an annulment takes the side opposite to the movement it reverses.
    QString coluna, direcao;   // bank-balance register column and side
    bool tipoContaDaLinha;     // the account type as the query gives it, not the court's
    QString rotuloConsulta, rotulo11, rotuloFontes, rotulo12;
};

// Opens the record-11 query on CdsAux2 and writes, per row, the record 11 of the bank account and
// the record 12 of its source of funds, registering the amount in the bank-balance register.
// Answers whether the query had any row.
bool gravaMovimentos(ContextoGeracao& c, const Movimentos& m) {
    GeraOrdax& k = c.kit;
    // Uses the second dataset because CdsAux is still standing on the record 10 being written;
    // opening the query there would lose the caller's place.
    ds::ClientDataset& q = c.dm.CdsAux2;
    k.RegistroAtual = m.rotuloConsulta;
    k.Abre_Registro(m.sql, q);
    // Kept before the loop because the dataset is closed by the time the answer is returned.
    const bool temLinhas = !q.isEmpty();
    for (; !q.eof(); q.next()) {
        const QString tipoConta = campo(q, "TIPOCONTA");
        // Has to run before the kit's account fields are read below. The type, bank, agency,
        // number and digit taken from the kit belong to the account validated last, so moving this
        // call down would print the previous row's account.
        c.validadores.Valida_Conta_Corrente(tipoConta, campo(q, "EMPRESA"), campo(q, "BANCO"),
                                            campo(q, "AGENCIA"), campo(q, "CONTACORRENTE"));
        const QString tipo = m.tipoContaDaLinha ? tipoConta : k.TipoContaTce;
        const db::Decimal v = valor(q, m.colunaValor);
        const QString fonte = campo(q, "FONTERECURSO");

        k.RegistroAtual = m.rotulo11;
        // The part that records 11 and 12 have in common: the prefix and 24 characters of
        // financial unit, bank, agency, account, digit and account type. Building it once keeps
        // the key of the two records identical. The line number stays out of it, since it belongs
        // to a single line.
        const QString corpo11 = m.prefixo + k.Ret(N, campo(q, "CODUNIDADEFINANCEIRA"), 2) +
                                k.Ret(N, k.BancoConta, 3) + k.Ret(N, k.AgenciaConta, 4) +
                                k.Ret(N, k.NumeroConta, 12) + k.Ret(S, k.DigitoConta, 1) + k.Ret(N, tipo, 2);
        k.Grava_Linha(QStringLiteral("11") + corpo11 + k.Ret(V, v, 13) + k.Ret(S, QString(), m.brancos11) +
                      numeroLinha(k));

        k.RegistroAtual = m.rotuloFontes;
        // Checked after the record 11 is written and before the record 12, the record that carries
        // the source, so that the message goes with the latter's line.
        validaFonte(c, fonte);
        // The records always carry v, but the register may take another column. In AEX, reversing
        // a withheld receipt of 100.00 writes 100.00 in records 11 and 12 and adds 0 to the
        // register. The account parts and tipo are the ones just written, so register and file
        // agree on the account.
        c.registros.Soma_Fonte_Recurso(c.opcoes.orgao, c.opcoes.unidade, k.BancoConta, k.AgenciaConta,
                                       k.NumeroConta, k.DigitoConta, tipo, fonte, m.direcao, m.coluna,
                                       m.colunaRegistro ? valor(q, m.colunaRegistro) : v);

        k.RegistroAtual = m.rotulo12;
        QString linha12 = QStringLiteral("12") + corpo11 + k.Ret(N, fonte, 6) + k.Ret(V, v, 13);
        // AEX has no filler in this record, so the field is left out altogether when the width is
        // 0.
        if (m.brancos12 > 0) linha12 += k.Ret(S, QString(), m.brancos12);
        k.Grava_Linha(linha12 + numeroLinha(k));
    }
    // Frees CdsAux2 for the next record 10, whose own queries use the same dataset.
    q.close();
    return temLinhas;
}

// ---- EXT

// The description column of the record-10 queries as the window's "Descrição das Fichas Extras"
// chooses it: by the subtype detail, by the movement's history, or by the sheet.
QString colunaDescricao(int indice, bool despesa) {
    // The sheet's description is the fallback for an index other than 0 or 1. The aliases TE, DP,
    // REC and C must exist in the query that receives this column. It ends with a comma, so
    // another column has to follow.
    QString coluna = QStringLiteral("C.DESCRICAO");
    if (indice == 0) coluna = QStringLiteral("TE.DESCR_DESDOBRA");
    if (indice == 1) coluna = despesa ? QStringLiteral("DP.PRODU") : QStringLiteral("REC.HISTO");
    return QStringLiteral("SUBSTRING(") + coluna + QStringLiteral(" FROM 1 FOR 250) AS DESCEXTRAORC, ");
}

// The record-10 query of one side of EXT.
QString sqlRegistro10Ext(ContextoGeracao& c, bool despesa) {
    GeraOrdax& k = c.kit;
    const QString inicio =
        QStringLiteral("SELECT ") + (despesa ? QStringLiteral("'DESPESAS'") : QStringLiteral("'RECEITAS'")) +
        QStringLiteral(" AS TIPO, ") + TextoSql(c.opcoes.orgao) + QStringLiteral(" AS CODORGAO, ") +
        TextoSql(c.opcoes.unidade) + QStringLiteral(" AS CODUNID, C.BALCO, ");
    const QString classificacao = QStringLiteral(
        "TE.CODTIPO AS TIPOLANCAMENTO, TE.CODSUBTIPO AS SUBTIPO, TE.CODDESDSUBTIPO AS DESDOBRASUBTIPO, ");
    // Grouping and ordering go by position. Eleven columns stand before the SUM on both sides, and
    // the sixth is FICHA, which puts the rows in order of sheet. A column added or moved in any of
    // the pieces requires these numbers to be revised.
    const QString fim = QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10,11 ORDER BY 6,2,3,4");
    const QString descricao = colunaDescricao(c.opcoes.descricaoExtra, despesa);
    // Positive entries alone are taken here; the negative ones are the annulments that AEX
    // selects. TIPO_EXTRA is joined with LEFT so that a sheet without a type still yields its row,
    // with empty codes that validaClassificacao then logs, instead of vanishing from the file.
    if (!despesa)
        return inicio + QStringLiteral("REC.NLANC AS NREXTRAORCAMENTARIA, REC.FICHA AS FICHA, ") + descricao +
               QStringLiteral("'0' AS CATEGORIA, ") + classificacao +
               QStringLiteral(
                   "SUM(CAST(REC.VAREC AS NUMERIC(14,2))) AS VLLANCAMENTO "
                   "FROM RECEIT REC LEFT JOIN RECDIS RD ON RD.FICHA = REC.FICHA "
                   "LEFT JOIN TABEMPRESA E ON E.EMPRESA = RD.EMPRESA "
                   "INNER JOIN EXTRA C ON C.EXTRA = RD.FICHA_EXTRA AND C.EMPRESA = E.EMPRESA "
                   "LEFT JOIN TIPO_EXTRA TE ON TE.CODIGO = C.COD_TIPOEXTRA "
                   "WHERE RD.EXTRA = 'S' AND C.BALCO NOT LIKE '3211%' AND RD.EMPRESA = ") +
               TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND REC.VAREC > 0") +
               filtroMes(k, QStringLiteral("REC.DTREC")) + fim;
    // A payment counts with its discounts; a retention row is never a payment.
    return inicio + QStringLiteral("DP.PKEMP AS NREXTRAORCAMENTARIA, DP.FICHA AS FICHA, ") + descricao +
           QStringLiteral("'1' AS CATEGORIA, ") + classificacao +
           QStringLiteral(
               "SUM(CAST(RP.VALOR + COALESCE(RP.DESCO, 0) AS NUMERIC(14,2))) AS VLLANCAMENTO "
               "FROM RATEIO_PAGAMENTO RP LEFT JOIN DESPES DP ON DP.PKEMP = RP.PKEMP "
               "LEFT JOIN DESDIS DD ON DD.FICHA = DP.FICHA "
               "LEFT JOIN TABEMPRESA E ON E.EMPRESA = DD.EMPRESA "
               "INNER JOIN EXTRA C ON C.EXTRA = DD.FICHA_EXTRA AND C.EMPRESA = E.EMPRESA "
               "LEFT JOIN TIPO_EXTRA TE ON TE.CODIGO = C.COD_TIPOEXTRA "
               "WHERE DD.EXTRA = 'S' AND C.BALCO NOT LIKE '3211%' AND RP.VALOR > 0 AND DD.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + filtroMes(k, QStringLiteral("RP.DTLAN")) +
           QStringLiteral(" AND (RP.CHEQN <> 'DESCONTO' OR RP.CHEQN IS NULL)") + fim;
}

// The record-11 query of one EXT movement: its amounts per bank account and source of funds of
// the account detail the movement went through.
QString sqlRegistro11Ext(ContextoGeracao& c, bool despesa, const QString& numero, const QString& ficha) {
    GeraOrdax& k = c.kit;
    // The columns must match what gravaMovimentos reads by name. Grouping by eight positions
    // counts on Sql_Conta_Corrente supplying four columns: three come before it, FONTERECURSO
    // follows it as the eighth, and the SUM is the ninth. The detail L and the account H are
    // joined with LEFT, so a movement without an account still yields a row.
    const QString inicio =
        QStringLiteral("SELECT ") + (despesa ? QStringLiteral("'DESPESAS'") : QStringLiteral("'RECEITAS'")) +
        QStringLiteral(" AS TIPO, TE.EMPRESA, ") + TextoSql(c.opcoes.unidade) +
        QStringLiteral(" AS CODUNIDADEFINANCEIRA, ") + c.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
        QStringLiteral(" L.FONGRUPO || L.FONCODIGO || L.VINGRUPO AS FONTERECURSO, ");
    if (!despesa)
        // Revenue entries without a history are movements too (a NULL history is not "Receita Desc.").
        return inicio +
               QStringLiteral(
                   "SUM(CAST(REC.VAREC AS NUMERIC(14,2))) AS VLRECOLHIMENTO "
                   "FROM RECEIT REC INNER JOIN RECDIS RD ON RD.FICHA = REC.FICHA "
                   "INNER JOIN TABEMPRESA TE ON TE.EMPRESA = RD.EMPRESA "
                   "INNER JOIN EXTRA C ON C.EXTRA = RD.FICHA_EXTRA AND C.EMPRESA = TE.EMPRESA "
                   "LEFT JOIN DESCON_DETALHE L ON L.CONTAD = REC.CONTAD "
                   "LEFT JOIN DESCON H ON H.CONTA = L.CONTA "
                   "WHERE RD.EXTRA = 'S' AND RD.EMPRESA = ") +
               TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND REC.VAREC > 0") +
               filtroMes(k, QStringLiteral("REC.DTREC")) + QStringLiteral(" AND REC.NLANC = ") +
               TextoSql(numero) + QStringLiteral(" AND REC.FICHA = ") + TextoSql(ficha) +
               QStringLiteral(
                   " AND (REC.HISTO IS NULL OR NOT (REC.HISTO LIKE 'Receita Desc.%' ))"
                   " GROUP BY 1,2,3,4,5,6,7,8 ORDER BY 1,2,3,4,5,6");
    // Sums RP.VALOR without the discount that record 10 adds. A payment with VALOR 90.00 and DESCO
    // 10.00 gives 100.00 in record 10 and 90.00 in records 11 and 12. CHEQN is also tested for
    // NULL because in SQL a NULL compared with <> is not true, and payments without that column
    // filled would drop out.
    return inicio +
           QStringLiteral(
               "SUM(CAST(RP.VALOR AS NUMERIC(14,2))) AS VLRECOLHIMENTO "
               "FROM RATEIO_PAGAMENTO RP INNER JOIN DESPES DP ON DP.PKEMP = RP.PKEMP "
               "INNER JOIN DESDIS DD ON DD.FICHA = DP.FICHA "
               "INNER JOIN TABEMPRESA TE ON TE.EMPRESA = DD.EMPRESA "
               "INNER JOIN EXTRA C ON C.EXTRA = DD.FICHA_EXTRA AND C.EMPRESA = TE.EMPRESA "
               "LEFT JOIN DESCON_DETALHE L ON L.CONTAD = RP.CONTAD "
               "LEFT JOIN DESCON H ON H.CONTA = L.CONTA "
               "WHERE DD.EXTRA = 'S' AND DD.EMPRESA = ") +
           TextoSql(k.EmpresaGeracao) + filtroMes(k, QStringLiteral("RP.DTLAN")) +
           QStringLiteral(" AND RP.VALOR > 0 AND DP.PKEMP = ") + TextoSql(numero) +
           QStringLiteral(" AND DP.FICHA = ") + TextoSql(ficha) +
           QStringLiteral(" AND (RP.CHEQN <> 'DESCONTO' OR RP.CHEQN IS NULL) GROUP BY 1,2,3,4,5,6,7,8");
}

// One side of EXT: the receipts (category "0", into the accounts) or the payments (category "1",
// out of them).
void ladoExt(ContextoGeracao& c, bool despesa) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    const QString rotulo10 = QStringLiteral(
        "10 - Detalhamento das Extra Orçamentárias (exclusive Restos a Pagar e Despesas a Pagar)");
    // One Movimentos serves the whole side; the loop changes just its prefix and its query.
    Movimentos m;
    m.colunaValor = "VLRECOLHIMENTO";
    // With these fillers the three records have the same length, 90 characters. Record 10 is 2 +
    // 19 + 50 + 13 + 6, record 11 is 2 + 19 + 24 + 13 + 26 + 6 and record 12 is 2 + 19 + 24 + 6 +
    // 13 + 20 + 6, where 19 is the prefix.
    m.brancos11 = 26;
    m.brancos12 = 20;
    m.coluna = QStringLiteral("EXT");
    m.direcao = despesa ? QStringLiteral("SAI") : QStringLiteral("ENT");
    m.tipoContaDaLinha = false;
    if (despesa) {
        m.rotuloConsulta =
            QStringLiteral("11 e 12 – Movimentação Financeira das Despesas Extra orçamentárias");
        m.rotulo11 =
            QStringLiteral("11 – Movimentação Financeira das Receitas e Despesas Extra orçamentárias");
        m.rotuloFontes = QStringLiteral("12 – Detalhamento da Fonte de Recursos das Receitas e Despesas");
        m.rotulo12 = QStringLiteral("12 – Detalhamento da Fonte de Recursos das Despesas");
    } else {
        m.rotuloConsulta =
            QStringLiteral("11 e 12 – Movimentação Financeira das Receitas Extra orçamentárias");
        m.rotulo11 = QStringLiteral("11 – Movimentação Financeira das Receitas Extra orçamentárias");
        m.rotuloFontes = QStringLiteral("12 – Detalhamento da Fonte de Recursos das Receitas");
        m.rotulo12 = QStringLiteral("12 – Detalhamento da Fonte de Recursos das Receitas e Despesas");
    }

    k.RegistroAtual = rotulo10;
    k.Abre_Registro(sqlRegistro10Ext(c, despesa), q);
    // There is no q.next() here: moving on is left to k.Proximo_Registro at the foot of the loop,
    // so a continue placed above it would stay on the same row. The label is set again on each
    // pass because gravaMovimentos leaves the one of record 12 behind.
    while (!q.eof()) {
        k.RegistroAtual = rotulo10;
        const Classificacao cl =
            validaClassificacao(k, q, despesa ? Variante::ExtDespesa : Variante::ExtReceita);
        const QString descricao = campo(q, "DESCEXTRAORC");
        // A missing description does not hold the record back. The advice follows the option: with
        // 0 the text comes from the subtype detail, so the user is sent to the sheet type
        // settings, otherwise to the sheet itself.
        if (EstaVazio(descricao)) {
            const QString ficha = DQ + campo(q, "FICHA") + DQ + u' ';
            if (c.opcoes.descricaoExtra == 0)
                k.Log(k.ArquivoTXT, QStringLiteral("Descrição do Desdobramento do Subtipo"),
                      QStringLiteral(
                          "A Descrição do Desdobramento de Subtipo do Lançamento precisa ser informado."),
                      QStringLiteral("ORDAX > Configurações > Tipo de Ficha Extra > Procure por FICHA: ") +
                          ficha,
                      k.SequenciaLinha);
            else
                k.Log(k.ArquivoTXT, QStringLiteral("Descrição da Ficha Extra"),
                      QStringLiteral("A Descrição da Ficha Extra do Lançamento precisa ser informado."),
                      QStringLiteral("Contas > Fichas Extras > Procure por FICHA: ") + ficha,
                      k.SequenciaLinha);
        }
        const QString numero = campo(q, "NREXTRAORCAMENTARIA");
        // Must be set before gravaMovimentos runs, since the records 11 and 12 repeat it. It holds
        // the 13 characters of the classification plus the six of the number.
        m.prefixo = inicioRegistro10(k, q, cl) + k.Ret(N, numero, 6);
        // Line breaks are removed from the description because one inside it would split the
        // fixed-width record in two.
        k.Grava_Linha(QStringLiteral("10") + m.prefixo + k.Ret(S, RetiraQuebraLinha(descricao), 50) +
                      k.Ret(V, valor(q, "VLLANCAMENTO"), 13) + numeroLinha(k));

        const QString ficha = campo(q, "FICHA");
        // Selects by number and sheet together, two of the columns that record 10 is grouped by,
        // so the movements stay with their own record.
        m.sql = sqlRegistro11Ext(c, despesa, numero, ficha);
        const bool temMovimento = gravaMovimentos(c, m);
        // Deposits and consignments and financial transfers paid out must show their money.
        if (!temMovimento && campo(q, "CATEGORIA") == QLatin1String("1") &&
            umDe(CompletaZeros(campo(q, "TIPOLANCAMENTO"), 2), "01,04"))
            k.Log(k.ArquivoTXT, QStringLiteral("Movimentação Financeira (Reg.11)"),
                  QStringLiteral("Este registro é obrigatória para a Categoria = ") + DQ + u'1' + DQ +
                      QStringLiteral(" (Despesa) e Tipo Lançamento = ") + DQ + QStringLiteral("01") + DQ +
                      QStringLiteral(" (Depósitos e Consignações) ou ") + DQ + QStringLiteral("04") + DQ +
                      QStringLiteral(" (Transferências Financeiras). PKEMP/Ficha Extra: ") +
                      RetiraEspacos(numero.mid(1, 10)) + u'/' + ficha,
                  QString(), k.SequenciaLinha);
        k.Proximo_Registro();
    }
    q.close();
}

// ---- AEX

struct SecaoAex {
    // The sections are built as {despesa, transferencia, ordinaria}, by position, so reordering
    // these fields would change their meaning without a compile error. The first two choose the
    // queries; ordinaria affects a label and nothing else.
    bool despesa;
    bool transferencia;  // ledger accounts 3237...: transfers between entities
    bool ordinaria;      // section 4: the ordinary expense annulments
};

// The two filters exclude each other, so an annulment cannot appear both in a transfer section and
// in an ordinary one. Accounts starting with 3211 match neither, and neither does a NULL account.
QString filtroRazao(bool transferencia) {
    return transferencia ? QStringLiteral(" AND C.BALCO LIKE '3237%'")
                         : QStringLiteral(" AND C.BALCO NOT LIKE '3211%' AND C.BALCO NOT LIKE '3237%'");
}

// FROM and WHERE of the revenue annulments (record 10 with the sheet's type; record 11 with the
// entry's bank account), section filters included.
QString origemReceitasAex(GeraOrdax& k, bool transferencia, bool registro11) {
    // The alias TE changes its table: it is TABEMPRESA for record 11 and TIPO_EXTRA for record 10,
    // so the select list must go with the same registro11. ORIG is the entry being reversed and is
    // there for its history. The text ends inside the WHERE, which lets callers append further AND
    // conditions.
    return QStringLiteral(" FROM RECEIT REC LEFT JOIN RECDIS RD ON RD.FICHA = REC.FICHA ") +
           (registro11
                ? QStringLiteral("LEFT JOIN TABEMPRESA TE ON TE.EMPRESA = RD.EMPRESA "
                                 "INNER JOIN EXTRA C ON C.EXTRA = RD.FICHA_EXTRA AND C.EMPRESA = TE.EMPRESA "
                                 "LEFT JOIN DESCON H ON H.CONTA = REC.CONTA "
                                 "LEFT JOIN RECEIT ORIG ON ORIG.NLANC = REC.NLANC_ANULA")
                : QStringLiteral("LEFT JOIN TABEMPRESA E ON E.EMPRESA = RD.EMPRESA "
                                 "INNER JOIN EXTRA C ON C.EXTRA = RD.FICHA_EXTRA AND C.EMPRESA = E.EMPRESA "
                                 "LEFT JOIN TIPO_EXTRA TE ON TE.CODIGO = C.COD_TIPOEXTRA")) +
           QStringLiteral(" WHERE RD.EXTRA = 'S' AND RD.EMPRESA = ") + TextoSql(k.EmpresaGeracao) +
           QStringLiteral(" AND REC.VAREC < 0") + filtroRazao(transferencia) +
           filtroMes(k, QStringLiteral("REC.DTREC"));
}

// The same for the expense annulments, selected by the month of the commitment.
QString origemDespesasAex(GeraOrdax& k, bool transferencia, bool registro11) {
    // TE switches tables here as it does for the revenue. The condition RP.VALOR < 0 also drops
    // commitments that have no payment row, although RATEIO_PAGAMENTO is joined with LEFT for
    // record 10.
    return (registro11
                ? QStringLiteral(" FROM RATEIO_PAGAMENTO RP LEFT JOIN DESPES DP ON DP.PKEMP = RP.PKEMP "
                                 "LEFT JOIN DESDIS DD ON DD.FICHA = DP.FICHA "
                                 "LEFT JOIN TABEMPRESA TE ON TE.EMPRESA = DD.EMPRESA "
                                 "INNER JOIN EXTRA C ON C.EXTRA = DD.FICHA_EXTRA AND C.EMPRESA = TE.EMPRESA "
                                 "LEFT JOIN DESCON H ON H.CONTA = RP.CONTA")
                : QStringLiteral(" FROM DESPES DP LEFT JOIN DESDIS DD ON DD.FICHA = DP.FICHA "
                                 "LEFT JOIN TABEMPRESA E ON E.EMPRESA = DD.EMPRESA "
                                 "INNER JOIN EXTRA C ON C.EXTRA = DD.FICHA_EXTRA AND C.EMPRESA = E.EMPRESA "
                                 "LEFT JOIN TIPO_EXTRA TE ON TE.CODIGO = C.COD_TIPOEXTRA "
                                 "LEFT JOIN RATEIO_PAGAMENTO RP ON RP.PKEMP = DP.PKEMP")) +
           QStringLiteral(" WHERE DD.EXTRA = 'S' AND DD.EMPRESA = ") + TextoSql(k.EmpresaGeracao) +
           QStringLiteral(" AND RP.VALOR < 0") + filtroRazao(transferencia) +
           filtroMes(k, QStringLiteral("DP.DATAE"));
}

// The number column depends on the section. An ordinary revenue annulment shows the entry it
// reverses, NLANC_ANULA. A transfer keeps its own NLANC, because numeroTransferencia uses it as
// the key to find the number to print.
QString sqlRegistro10Aex(ContextoGeracao& c, const SecaoAex& s) {
    GeraOrdax& k = c.kit;
    QString sql = QStringLiteral("SELECT ") +
                  (s.despesa ? QStringLiteral("'DESPESAS'") : QStringLiteral("'RECEITAS'")) +
                  QStringLiteral(" AS TIPO, ") + TextoSql(c.opcoes.orgao) + QStringLiteral(" AS CODORGAO, ") +
                  TextoSql(c.opcoes.unidade) + QStringLiteral(" AS CODUNID, ");
    if (s.despesa)
        sql += QStringLiteral(
            "DP.PKEMP AS NREXTRAORCAMENTARIA, DP.FICHA AS FICHA, "
            "SUBSTRING(DP.PRODU FROM 1 FOR 250) AS DESCEXTRAORC, '1' AS CATEGORIA, ");
    else
        sql += (s.transferencia ? QStringLiteral("REC.NLANC") : QStringLiteral("REC.NLANC_ANULA")) +
               QStringLiteral(
                   " AS NREXTRAORCAMENTARIA, REC.FICHA AS FICHA, "
                   "SUBSTRING(REC.HISTO FROM 1 FOR 250) AS DESCEXTRAORC, '0' AS CATEGORIA, ");
    sql += QStringLiteral(
        "TE.CODTIPO AS TIPOLANCAMENTO, TE.CODSUBTIPO AS SUBTIPO, TE.CODDESDSUBTIPO AS DESDOBRASUBTIPO, ");
    // Annulments are stored as negative amounts, so the sum is multiplied by -1: a total of
    // -150.00 is written as 150.00. PKEMP is added for transfers because secaoAex passes it to
    // numeroTransferencia.
    if (s.despesa)
        sql += QStringLiteral("CAST(RP.DTLAN AS DATE) AS DATAANULACAO, ") +
               (s.transferencia ? QStringLiteral("DP.PKEMP AS PKEMP, ") : QString()) +
               QStringLiteral("SUM(CAST(RP.VALOR AS NUMERIC(14,2))) * -1 AS VLANULACAO") +
               origemDespesasAex(k, s.transferencia, false);
    else
        sql += QStringLiteral(
                   "CAST(REC.DTLAN AS DATE) AS DATAANULACAO, "
                   "SUM(CAST(REC.VAREC AS NUMERIC(14,2))) * -1 AS VLANULACAO") +
               origemReceitasAex(k, s.transferencia, false);
    // The extra PKEMP column makes twelve grouped columns instead of eleven; the SUM must stay
    // just outside the count.
    return sql +
           (s.despesa && s.transferencia ? QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12")
                                         : QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8,9,10,11")) +
           QStringLiteral(" ORDER BY 6,2,3,4");
}

// numero is the value that the record-10 query answered, not the one printed for a transfer. The
// revenue filter therefore has to use the same column that sqlRegistro10Aex selected: NLANC for
// transfers and NLANC_ANULA otherwise. The source of funds is read from the account H itself,
// whereas EXT reads it from the account detail.
QString sqlRegistro11Aex(ContextoGeracao& c, const SecaoAex& s, const QString& numero) {
    GeraOrdax& k = c.kit;
    QString sql = QStringLiteral("SELECT ") +
                  (s.despesa ? QStringLiteral("'DESPESAS'") : QStringLiteral("'RECEITAS'")) +
                  QStringLiteral(" AS TIPO, TE.EMPRESA, ") + TextoSql(c.opcoes.unidade) +
                  QStringLiteral(" AS CODUNIDADEFINANCEIRA, ") +
                  c.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
                  QStringLiteral(" H.FONGRUPO || H.FONCODIGO || H.VINGRUPO AS FONTERECURSO, ");
    // The expense side has no separate register amount, which is why secaoAex leaves
    // colunaRegistro null for it. On the revenue side, an original entry that is missing or has no
    // history falls to the ELSE and counts in full.
    if (s.despesa)
        sql += QStringLiteral("SUM(CAST(RP.VALOR AS NUMERIC(14,2))) * -1 AS VLANULACAOMOVIMENTACAO") +
               origemDespesasAex(k, s.transferencia, true) + QStringLiteral(" AND DP.PKEMP = ") +
               TextoSql(numero);
    else
        // Reversals of withheld revenue ("Receita Desc."), which the bank file and EXT leave out,
        // stay out of the register.
        sql += QStringLiteral(
                   "SUM(CAST(REC.VAREC AS NUMERIC(14,2))) * -1 AS VLANULACAOMOVIMENTACAO, "
                   "SUM(CASE WHEN ORIG.HISTO LIKE 'Receita Desc.%' THEN 0 "
                   "ELSE CAST(REC.VAREC AS NUMERIC(14,2)) END) * -1 AS VLANULACAOREGISTRO") +
               origemReceitasAex(k, s.transferencia, true) +
               (s.transferencia ? QStringLiteral(" AND REC.NLANC = ")
                                : QStringLiteral(" AND REC.NLANC_ANULA = ")) +
               TextoSql(numero);
    return sql + QStringLiteral(" GROUP BY 1,2,3,4,5,6,7,8 ORDER BY 1,2,3,4,5,6");
}

// The number that a transfer annulment stands for: the extra-budget entry that the transfer
// between entities names (the last one read; empty when there is none).
QString numeroTransferencia(ContextoGeracao& c, bool despesa, const QString& chave) {
    // Borrows CdsAux2, so it has to finish before gravaMovimentos opens its query there.
    ds::ClientDataset& q = c.dm.CdsAux2;
    q.close();
    // The expense side takes one step more: the transfer names a payment row by its ID, and the
    // number wanted is that payment's PKEMP. On the revenue side the transfer holds the number
    // directly.
    q.setCommandText(
        despesa ? QStringLiteral(
                      "SELECT RP.PKEMP AS ID FROM DESPES DP "
                      "INNER JOIN TRANSFENTIDADE TE ON TE.TRANSFENTIDADE = DP.TRANSFENTIDADE "
                      "INNER JOIN RATEIO_PAGAMENTO RP ON RP.ID = TE.IDEXTRAANULADO_MS WHERE DP.PKEMP = ") +
                      TextoSql(chave)
                : QStringLiteral("SELECT TE.IDEXTRAANULADO_MS2 AS ID FROM RECEIT REC "
                                 "INNER JOIN TRANSFENTIDADE TE ON TE.TRANSFENTIDADE = REC.TRANSFENTIDADE "
                                 "WHERE REC.NLANC = ") +
                      TextoSql(chave));
    q.open();
    QString numero;
    for (q.first(); !q.eof(); q.next()) numero = campo(q, "ID");
    q.close();
    return numero;
}

// Writes one of the four sections of AEX, following the same steps as ladoExt. The result of
// gravaMovimentos is not used, so a record 10 without movements logs nothing here.
void secaoAex(ContextoGeracao& c, const SecaoAex& s) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    const QString rotulo10 = QStringLiteral(
        "10 – Detalhamento das Anulações Extraorçamentárias (exclusive Restos a Pagar e Despesas a Pagar)");
    Movimentos m;
    m.colunaValor = "VLANULACAOMOVIMENTACAO";
    // Just the revenue query answers this column; naming it for an expense would ask for a field
    // that its query does not have.
    if (!s.despesa) m.colunaRegistro = "VLANULACAOREGISTRO";
    // These fillers bring the three records to 78 characters. Record 10 is 2 + 27 + 13 + 30 + 6,
    // record 11 is 2 + 27 + 24 + 13 + 6 + 6 and record 12 is 2 + 27 + 24 + 6 + 13 + 6.
    m.brancos11 = 6;
    m.brancos12 = 0;
    m.coluna = QStringLiteral("AEX");
    m.direcao = s.despesa ? QStringLiteral("ENT") : QStringLiteral("SAI");
    m.tipoContaDaLinha = s.despesa && s.transferencia;
    m.rotuloConsulta =
        s.ordinaria
            ? QStringLiteral("11 – Movimentação Financeira das Despesas Extraorçamentárias")
            : QStringLiteral("11 – Movimentação Financeira das Receitas e Despesas Extraorçamentárias");
    m.rotulo11 = m.rotuloConsulta;
    m.rotuloFontes = QStringLiteral("12 – Detalhamento da Fonte de Recursos das Receitas e Despesas");
    m.rotulo12 = s.despesa ? QStringLiteral("12 – Detalhamento da Fonte de Recursos das Despesas")
                           : QStringLiteral("12 – Detalhamento da Fonte de Recursos das Receitas");

    k.RegistroAtual = rotulo10;
    k.Abre_Registro(sqlRegistro10Aex(c, s), q);
    while (!q.eof()) {
        k.RegistroAtual = rotulo10;
        const Classificacao cl = validaClassificacao(k, q, Variante::Aex);
        // Two numbers are kept apart from here on: numeroLinha10 is the key for the record-11
        // query, and numero is what the records show. They differ only in the transfer sections.
        const QString numeroLinha10 = campo(q, "NREXTRAORCAMENTARIA");
        QString numero = numeroLinha10;
        if (s.transferencia)
            numero = numeroTransferencia(c, s.despesa, s.despesa ? campo(q, "PKEMP") : numeroLinha10);
        // The prefix is eight characters longer than in EXT because the annulment date is part of
        // what records 11 and 12 repeat: 13 + 6 + 8 = 27.
        m.prefixo =
            inicioRegistro10(k, q, cl) + k.Ret(N, numero, 6) + k.Ret(DSBarra, data(q, "DATAANULACAO"), 8);
        k.Grava_Linha(QStringLiteral("10") + m.prefixo + k.Ret(V, valor(q, "VLANULACAO"), 13) +
                      k.Ret(S, QString(), 30) + numeroLinha(k));

        m.sql = sqlRegistro11Aex(c, s, numeroLinha10);
        gravaMovimentos(c, m);
        k.Proximo_Registro();
    }
    q.close();
}

}  // namespace

// Writes the receipts first and then the payments into one file. When the file cannot be created
// it returns before running any query.
void Gera_EXT(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    k.NomeArquivo = QStringLiteral("EXT") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    ladoExt(c, false);
    ladoExt(c, true);
    k.Fechar_Arquivo(82);
}

// Checks the ordinary revenue annulments first and then writes the four sections: revenue, revenue
// transfers, expense transfers, ordinary expenses. The check shares CdsAux with the sections, so
// it closes the dataset before they start.
void Gera_AEX(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("AEX") + k.MesAno;
    if (!k.Criar_Arquivo()) return;

    // A revenue annulment must reverse a known entry: one that does not stops the file.
    k.RegistroAtual = QStringLiteral(
        "10 – Detalhamento das Anulações Extraorçamentárias (exclusive Restos a Pagar e Despesas a Pagar)");
    // Uses the same origin and filters as the first section, so it examines the entries that
    // section would write. Transfers are not covered, as their number comes from the transfer
    // between entities.
    k.Abre_Registro(QStringLiteral("SELECT REC.NLANC AS NREXTRA_ORIGEM, REC.NLANC_ANULA AS NREXTRA_ESTORNO") +
                        origemReceitasAex(k, false, false) + QStringLiteral(" ORDER BY 1"),
                    q);
    for (; !q.eof(); q.next()) {
        // The first entry without an origin ends the check, so later ones are not reported in the
        // same run. It is logged with 0 in place of a line number because the sections have not
        // started. The file is still closed, but without the records of any section.
        if (!EstaVazio(campo(q, "NREXTRA_ESTORNO"))) continue;
        k.Log(k.ArquivoTXT, QStringLiteral("AEX"),
              QStringLiteral("Não identificado origem do estorno de receita extra"),
              QStringLiteral("O Estorno de Receita Extra, Lançamento nro: ") + campo(q, "NREXTRA_ORIGEM") +
                  QStringLiteral(" deve ser realizado através da opção Estorno"),
              0);
        q.close();
        k.Fechar_Arquivo(70);
        return;
    }
    q.close();

    secaoAex(c, {false, false, false});
    secaoAex(c, {false, true, false});
    secaoAex(c, {true, true, false});
    secaoAex(c, {true, false, true});
    k.Fechar_Arquivo(70);
}
