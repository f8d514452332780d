/*
 * Builds the monthly REC (revenue) and ARE (revenue annulment) text files from the entries in
 * RECEIT. REC runs a budget, a month and an accumulated pass, gathers the amounts in memory tables
 * linked by sequence numbers, and writes the lines only once the passes are complete; ARE writes
 * its lines while it reads. Both look rubrics up in TabelaReceitas, which must be built before the
 * first lookup. They share the data module's datasets and the kit's state: the line number, the
 * current record title and the parts of the last bank account checked. Each also posts its account
 * amounts by source of funds to the cross-record register in c.registros.
 */
#include "export/writers/receita.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <map>
#include <vector>

namespace {

// First argument of Ret in the record lines below: S goes with texts and blank filler, N with
// numeric codes, V with amounts and CPF with rubrics.
const QString S = QStringLiteral("S");
const QString N = QStringLiteral("N");
const QString V = QStringLiteral("V");
const QString CPF = QStringLiteral("CPFSemPontos");
const QChar DQ = u'"';

// The name is converted from Latin-1, so column names passed here must stay within that character
// set.
QString campo(ds::ClientDataset& d, const char* nome) {
    return d.fieldByName(QString::fromLatin1(nome)).asString();
}

// A null amount comes back as zero, so a row without a value can be summed like the others.
db::Decimal valor(ds::ClientDataset& d, const char* nome) {
    ds::Field& f = d.fieldByName(QString::fromLatin1(nome));
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

// Reads the counter at the moment the line is put together, which is before Grava_Linha runs with
// that line.
QString numeroLinha(GeraOrdax& k) {
    return k.Ret(N, QString::number(k.SequenciaLinha), 6);
}

// A deduction rubric: its amounts are stored negative and reported positive.
bool rubricaDeducao(const QString& rubrica) {
    // An empty rubric is not a deduction. A negative "1328" entry does count as one, because the
    // queries hand it over with a "9" put in front.
    return rubrica.startsWith(u'9');
}

// ---- REC working tables (CdsTemp1 to CdsTemp3): rows kept in insertion order, each numbered by
// one counter shared by the three tables. Texts are cut to their column widths when stored.

struct LinhaRubrica {  // CdsTemp1
    // One row per organ, unit and nine-character rubric. The three passes of Gera_REC each fill
    // one of the three amounts, so a row may hold a budget and no revenue, or the reverse.
    QString orgao, unidade, rubrica, nome;
    db::Decimal previsto, mes, acumulado;
    int sequencia = 0;
};

// The defaulted comparison is an exact match of the eight texts. Whoever builds a key must
// therefore cut its parts to their widths first, or one account would end up in two rows.
struct ChaveConta {
    QString orgao, unidade, rubrica, banco, agencia, conta, digito, tipo;
    bool operator==(const ChaveConta&) const = default;
};

struct LinhaConta {  // CdsTemp2
    ChaveConta chave;
    db::Decimal valor;
    // seque1 holds the sequencia of the rubric row that the account belongs to; the writing loop
    // finds a rubric's accounts by it.
    int sequencia = 0, seque1 = 0;
};

struct LinhaFonte {  // CdsTemp3
    ChaveConta chave;
    QString fonte;
    db::Decimal valor;
    // seque2 holds the sequencia of the account row above this source, in the same way as seque1
    // links an account to its rubric.
    int sequencia = 0, seque2 = 0;
};

// Each method returns the row for its key and adds a zeroed one when there is none yet, so callers
// can add to the result without checking whether it is new.
class TabelasRec {
  public:
    LinhaRubrica& rubrica(const QString& orgao, const QString& unidade, const QString& rubrica) {
        // The cut comes before the search, so ten-digit rubrics with the same first nine digits
        // share a row: 1112131401 and 1112131402 both land on 111213140.
        const QString o = orgao.left(2), u = unidade.left(2), r = rubrica.left(9);
        for (LinhaRubrica& l : rubricas)
            if (l.orgao == o && l.unidade == u && l.rubrica == r) return l;
        // The values follow the order of the struct's fields: four texts, three zero amounts, then
        // the number. A field added in the middle of LinhaRubrica shifts them.
        rubricas.push_back({o, u, r, {}, {}, {}, {}, ++contador_});
        return rubricas.back();
    }
    // Unlike rubrica() and fonte(), this does not cut anything: the key must arrive already cut.
    LinhaConta& conta(const ChaveConta& chave) {
        for (LinhaConta& l : contas)
            if (l.chave == chave) return l;
        contas.push_back({chave, {}, ++contador_, 0});
        return contas.back();
    }
    LinhaFonte& fonte(const ChaveConta& chave, const QString& fonte) {
        // The source is cut to the six characters that record 12 gives it, so the comparison sees
        // the same text that was stored.
        const QString f = fonte.left(6);
        for (LinhaFonte& l : fontes)
            if (l.chave == chave && l.fonte == f) return l;
        fontes.push_back({chave, f, {}, ++contador_, 0});
        return fontes.back();
    }

    // deques: references stay valid while rows are added.
    std::deque<LinhaRubrica> rubricas;
    std::deque<LinhaConta> contas;
    std::deque<LinhaFonte> fontes;

  private:
    // Raised before use, so the first row gets 1 and 0 never names a row. After two rubrics, a
    // first account gets 3 and its source 4: numbers are unique across the tables, but have gaps
    // within each one.
    int contador_ = 0;
};

// Checks the bank account of the current row of `contas` and answers its current account.
QString validaContaCorrente(ContextoGeracao& c, ds::ClientDataset& contas) {
    // The callers read BancoConta, AgenciaConta, NumeroConta, DigitoConta and TipoContaTce from
    // the kit right after this call, so it has to run for each row before those parts are used.
    const QString contaCorrente = campo(contas, "CONTACORRENTE");
    c.validadores.Valida_Conta_Corrente(campo(contas, "TIPOCONTA"), campo(contas, "EMPRESA"),
                                        campo(contas, "BANCO"), campo(contas, "AGENCIA"), contaCorrente);
    return contaCorrente;
}

// The source-of-funds check of a REC account row.
void validaFonteRec(ContextoGeracao& c, const QString& fonte, const QString& contaCorrente) {
    GeraOrdax& k = c.kit;
    const QString arquivoGrupo = QStringLiteral("Código do Grupo da Fonte Recursos");
    // An empty source gets this one message and leaves at once; going on would add a group message
    // for the same cause. The caller still stores and writes the row.
    if (EstaVazio(fonte)) {
        k.Log(k.ArquivoTXT, arquivoGrupo,
              QStringLiteral("Os códigos das Fontes de Recursos da Conta ") + DQ + contaCorrente + DQ +
                  QStringLiteral(" precisam ser todos informados."),
              QStringLiteral("Contas > Conta Corrente > Manutenção"), k.SequenciaLinha);
        return;
    }
    validaGrupoEspecificacaoFonte(
        c, fonte,
        QStringLiteral("Analise as Contas Bancárias e seus Cód. de Fontes de Recursos. Precisam ser válidos "
                       "conforme ") +
            DQ + QStringLiteral("SUBANEXO V - FONTES/DESTINAÇÃO DE RECURSOS") + DQ +
            QStringLiteral(" do Layout."));
}

// Record type, organ, unit and rubric: the start of the REC records 11 and 12.
QString prefixoRec(GeraOrdax& k, const QString& tipo, const ChaveConta& ch) {
    // The account is part of this prefix too. Its widths add up to 37 characters: 2 + 2 + 2 + 9
    // for type, organ, unit and rubric, and 3 + 4 + 12 + 1 + 2 for the account.
    return tipo + k.Ret(N, ch.orgao, 2) + k.Ret(N, ch.unidade, 2) + k.Ret(CPF, ch.rubrica, 9) +
           k.Ret(N, ch.banco, 3) + k.Ret(N, ch.agencia, 4) + k.Ret(N, ch.conta, 12) + k.Ret(S, ch.digito, 1) +
           k.Ret(N, ch.tipo, 2);
}

}  // namespace

// Copies the table once into two indexes, one by the code as stored and one by the code without
// dots. Lookups then no longer depend on where the shared dataset is positioned.
TabelaReceitas::TabelaReceitas(ContextoGeracao& c) {
    // The revenue check loads the table of the run's table folder into the data module's
    // CdsPesqRec, whose name, type and superior fields are there for the revenue writers.
    c.validadores.Valida_Campos_Arquivos(QString(), QStringLiteral("R"));
    ds::ClientDataset& t = c.dm.CdsPesqRec;
    ds::Field& codigo = t.fieldByName(QStringLiteral("CODIGO"));
    ds::Field& especificacao = t.fieldByName(QStringLiteral("ESPECIFICACAO"));
    ds::Field& tipo = t.fieldByName(QStringLiteral("TIPO"));
    for (t.first(); !t.eof(); t.next()) {
        const QString cod = codigo.asString().trimmed();
        // A row without a code is passed over, so a blank key never enters the indexes.
        if (cod.isEmpty()) continue;
        // The type must match this word exactly, accent included, once trimmed; with other types
        // the rubric may carry amounts.
        const Natureza n{especificacao.asString().trimmed(),
                         tipo.asString().trimmed() == QStringLiteral("Sintética")};
        // The first row of a repeated code wins. Without the test, insert would replace it with
        // the last one.
        if (!porCodigo_.contains(cod)) porCodigo_.insert(cod, n);
        // The copy is needed because remove changes the string in place. A code 1.1.2 is filed
        // here as 112, so rubrics that come from the database without dots are found.
        const QString semPontos = QString(cod).remove(u'.');
        if (!semPontos_.contains(semPontos)) semPontos_.insert(semPontos, n);
    }
}

// Tries the code as written first and the form without dots second. The result points into the
// table object and must not outlive it; a blank or unknown rubric gives a null pointer, which
// callers have to test.
const TabelaReceitas::Natureza* TabelaReceitas::procura(const QString& rubrica) const {
    const QString r = rubrica.trimmed();
    if (r.isEmpty()) return nullptr;
    if (auto i = porCodigo_.constFind(r); i != porCodigo_.cend()) return &*i;
    if (auto i = semPontos_.constFind(r); i != semPontos_.cend()) return &*i;
    return nullptr;
}

// Returns the rubric's name for record 10. An unknown rubric is logged and gives an empty name,
// but processing goes on. It runs for each row of each pass, so one bad rubric can be logged
// several times.
QString validaRubricaRec(GeraOrdax& k, const TabelaReceitas& tabela, const QString& rubrica,
                         const db::Decimal& valorPasso) {
    const TabelaReceitas::Natureza* n = tabela.procura(rubrica);
    if (!n) {
        k.Log(
            k.ArquivoTXT, QStringLiteral("Rubrica não Encontrada"),
            QStringLiteral("O Código da Receita ") + DQ + rubrica + DQ +
                QStringLiteral(" não foi encontrada na tabela de Receitas do TCE"),
            QStringLiteral("Configurações - Config. Receitas - Procure o Código de Receita e Altere para um "
                           "válido."),
            k.SequenciaLinha);
        return QString();
    }
    // valorPasso is the amount of the current pass with its sign already turned for deductions. It
    // is rounded to cents before the test, so 0.004 on a synthetic rubric passes and 0.01 is
    // logged.
    if (n->sintetica && valorPasso.rounded(2) > db::Decimal())
        k.Log(
            k.ArquivoTXT, QStringLiteral("Rubrica não pode aceitar Valor"),
            QStringLiteral("O Código da Receita ") + DQ + rubrica + DQ +
                QStringLiteral(" não  pode aceitar valores por ser uma conta ") + DQ +
                QStringLiteral("Sintética") + DQ,
            QStringLiteral("Configurações - Config. Receitas - Procure o Código de Receita e Altere para uma "
                           "Conta Analitica."),
            k.SequenciaLinha);
    return n->especificacao;
}

void validaGrupoEspecificacaoFonte(ContextoGeracao& c, const QString& fonte,
                                   const QString& resolverEspecificacao) {
    GeraOrdax& k = c.kit;
    // The first character of the source is the group and the next two are the specification:
    // 115073 gives group 1 and specification 15. The two checks are independent, so one source can
    // log both messages.
    const QString grupo = fonte.left(1);
    // The empty test is needed because every string contains the empty string, and an empty group
    // would otherwise pass.
    if (grupo.isEmpty() || !QStringLiteral("1,2").contains(grupo))
        k.Log(k.ArquivoTXT, QStringLiteral("Código do Grupo da Fonte Recursos"),
              QStringLiteral("O código do Grupo das Fontes de Recursos ") + DQ + grupo + DQ +
                  QStringLiteral(" não existe na tabela oficial do TCE"),
              QString(), k.SequenciaLinha);
    const QString especificacao = fonte.mid(1, 2);
    if (!c.validadores.Valida_Campos_Arquivos(especificacao, QStringLiteral("F")))
        k.Log(k.ArquivoTXT, QStringLiteral("Código da Especificação da Fonte Recursos"),
              QStringLiteral("O código da Especificação da Fonte de Recursos  ") + DQ + especificacao + DQ +
                  QStringLiteral(" não existe na tabela oficial do TCE"),
              resolverEspecificacao, k.SequenciaLinha);
}

// The order of the passes matters: a rubric's row is created by the first pass that meets it, and
// that fixes both its place in the file and the sequence number its accounts refer to.
void Gera_REC(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    TDM& dm = c.dm;
    ds::ClientDataset& q = dm.CdsAux;
    k.NomeArquivo = QStringLiteral("REC") + k.MesAno;
    // Nothing has been opened yet at this point, so leaving here needs no clean-up.
    if (!k.Criar_Arquivo()) return;

    TabelasRec t;
    // Built once for the whole file, ahead of the passes that look rubrics up in it.
    const TabelaReceitas tabela(c);
    const QString entidade = TextoSql(k.EmpresaGeracao);
    const QString mes = TextoSql(k.MesReferencia);
    // Organ and unit are constants taken from the options, not columns of the database, so they
    // are the same on every row of the run. The trailing comma lets the fragment stand inside a
    // select list.
    const QString orgaoUnidade = TextoSql(c.opcoes.orgao) + QStringLiteral(" AS CODORGAO, ") +
                                 TextoSql(c.opcoes.unidade) + QStringLiteral(" AS CodUnid, ");
    // The year is read by the database itself, as a subselect inside each query that uses this
    // text.
    const QString ano = QStringLiteral("(SELECT MEXER FROM CADCLI)");

    // Deduction entries of the month that do not name the revenue item they deduct from.
    ds::ClientDataset& deducoes = dm.CdsAux5;
    // CdsAux5 is a shared dataset, so it is closed before it receives a new command.
    deducoes.close();
    deducoes.setCommandText(
        QStringLiteral(
            "SELECT DISTINCT R.NLANC FROM RECEIT R INNER JOIN RECDIS D ON D.FICHA = R.FICHA "
            "INNER JOIN RECTAB T ON T.CODRE = D.CODRE WHERE SUBSTRING(D.CODRE FROM 1 FOR 2) = '95' "
            "AND D.EMPRESA = ") +
        entidade + QStringLiteral(" AND EXTRACT(MONTH FROM R.DTLAN) = ") + mes +
        QStringLiteral(" AND EXTRACT(YEAR FROM R.DTLAN) = ") + ano +
        QStringLiteral(" AND D.EXTRA = 'N' AND T.TIPO = 'A' AND R.FICHADEDUZ IS NULL"));
    deducoes.open();
    for (deducoes.first(); !deducoes.eof(); deducoes.next()) {
        // The flag is raised for each message, inside the loop. The other checks in REC call Log
        // without touching it.
        k.LogAdvertencia = true;
        k.Log(k.ArquivoTXT, QStringLiteral("Codigo de Dedução"),
              QStringLiteral("O Nº Lançto de Receita: ") + DQ + campo(deducoes, "NLANC") + DQ +
                  QStringLiteral(" esta sem informar a Ficha de Dedução."),
              QStringLiteral("CONTAS > Receitas > Lançamentos > Campo ") + DQ +
                  QStringLiteral("Retenção Referente a Ficha de Receita") + DQ,
              k.SequenciaLinha);
    }
    deducoes.close();

    // The month's revenue entries, keyed later to the records 10 of their rubrics.
    ds::ClientDataset& lancamentos = dm.CdsGerarLnc2;
    lancamentos.close();
    // A filter left on this shared dataset by earlier use would hide entries of the month, so it
    // is switched off and emptied before the new query.
    lancamentos.setFiltered(false);
    lancamentos.setFilter(QString());
    lancamentos.setCommandText(
        QStringLiteral(
            "SELECT RECEIT.NLANC, SUBSTRING(RECDIS.COD_MS FROM 1 FOR 8) AS COD_MS FROM RECEIT "
            "INNER JOIN RECDIS ON RECDIS.FICHA = RECEIT.FICHA WHERE EXTRACT(MONTH FROM RECEIT.DTREC) = ") +
        mes + QStringLiteral(" AND RECEIT.VAREC <> '0' AND RECDIS.EMPRESA = ") + entidade +
        QStringLiteral(" AND EXTRACT(YEAR FROM RECEIT.DTREC) = ") + ano);
    // COD_MS is cut to eight characters in the query, the same length as the key that the writing
    // loop makes from a rubric. Changing one of the two lengths alone would leave entries
    // unmatched.
    lancamentos.open();

    // Budget pass.
    k.RegistroAtual = QStringLiteral("10 - Detalhamento das Receitas do Mês");
    // The grouping includes TIPO_TCE, so one rubric may come on several rows; somaRubrica adds
    // them up. Rows without a RECDIS or RECTAB match drop out in the WHERE clause despite the left
    // joins.
    k.Abre_Registro(
        QStringLiteral("SELECT B.EMPRESA, B.TIPO_TCE, ") + orgaoUnidade +
            QStringLiteral(
                "SUBSTRING(B.COD_MS FROM 1 FOR 10) AS RUBRICA, SUBSTRING(B.COD_MS FROM 1 FOR 1) AS "
                "TIPORUBRICA, SUM(COALESCE(CAST(A.ORCADA_ATUAL AS NUMERIC(14,2)), 0)) AS "
                "VLRPREVISTOATUALIZADO FROM RECEITA_NIVEL(") +
            TextoSql(k.DataInicialSQL) + QStringLiteral(", ") + TextoSql(k.DataFinalSQL) +
            QStringLiteral(
                ") A LEFT JOIN RECDIS B ON B.FICHA = A.FICHA LEFT JOIN RECTAB C ON C.CODRE = B.CODRE "
                "WHERE B.EXTRA = 'N' AND C.TIPO = 'A' AND B.EMPRESA = ") +
            entidade + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6"),
        q);
    // Adds the current row's value (negated on deductions) to its rubric's `parcela`.
    auto somaRubrica = [&](const char* coluna, db::Decimal LinhaRubrica::*parcela) -> LinhaRubrica& {
        const QString rubrica = campo(q, "RUBRICA");
        db::Decimal v = valor(q, coluna).rounded(4);
        // The sign is turned before the rubric is checked, so a deduction of -150.00 is tested and
        // added as 150.00.
        if (rubricaDeducao(rubrica)) v = -v;
        const QString nome = validaRubricaRec(k, tabela, rubrica, v);
        // The row is created even when the amount is zero, which is how a rubric with a budget
        // line gets its place before its revenue is read.
        LinhaRubrica& l = t.rubrica(campo(q, "CODORGAO"), campo(q, "CODUNID"), rubrica);
        // The name is set again on each call, so the last pass to see the rubric decides it,
        // including an empty name when the lookup fails.
        l.nome = nome.left(100);
        // The member pointer chooses which of previsto, mes and acumulado receives the value; the
        // other two stay as they are.
        l.*parcela += v;
        return l;
    };
    // The loops on q move on with Proximo_Registro, which takes no dataset, while loops on the
    // account dataset step with next(). Keep the two apart, because the accounts are read while q
    // is still being walked.
    while (!q.eof()) {
        somaRubrica("VLRPREVISTOATUALIZADO", &LinhaRubrica::previsto);
        k.Proximo_Registro();
    }

    // The revenue of the ordinary rubrics, the deductions (negative entries of "9" rubrics) and
    // the negative entries of the "1328" revenues, which count as deductions of those revenues.
    // UNION ALL: a rubric that comes out of both selects keeps both sums.
    auto receitas = [&](const QString& periodo, const QString& soma, bool semNegativos1328) -> QString {
        // Both selects share this FROM and WHERE text, so they always cover the same company and
        // period.
        const QString corpo = QStringLiteral(
                                  " FROM RECEIT R LEFT JOIN RECDIS A ON A.FICHA = R.FICHA "
                                  "INNER JOIN RECTAB B ON B.CODRE = A.CODRE "
                                  "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
                                  "WHERE A.EXTRA = 'N' AND C.EMPRESA = ") +
                              entidade + QStringLiteral(" AND ") + periodo;
        // An entry of -50 on 1328001100 fits neither arm of the first select, which wants a
        // positive amount or a leading 9. It is taken by the second select alone, as rubric
        // 9132800110, and somaRubrica turns it into 50.
        const QString negativo1328 =
            QStringLiteral("(SUBSTRING(A.COD_MS FROM 1 FOR 4) = '1328' AND R.VAREC < 0)");
        // GROUP BY and ORDER BY go by position: organ, unit, rubric. A column added before the sum
        // means changing the ordinals in both selects.
        return QStringLiteral("SELECT ") + orgaoUnidade +
               QStringLiteral(
                   "SUBSTRING(A.COD_MS FROM 1 FOR 10) AS RUBRICA, "
                   "SUM(COALESCE(CAST(R.VAREC AS NUMERIC(14,2)), 0)) AS ") +
               soma + corpo +
               QStringLiteral(
                   " AND ((SUBSTRING(A.COD_MS FROM 1 FOR 1) <> '9' AND R.VAREC > 0) OR "
                   "(SUBSTRING(A.COD_MS FROM 1 FOR 1) = '9' AND R.VAREC < 0))") +
               (semNegativos1328 ? QStringLiteral(" AND NOT ") + negativo1328 : QString()) +
               QStringLiteral(" GROUP BY 1, 2, 3 UNION ALL SELECT ") + orgaoUnidade +
               QStringLiteral(
                   "'9' || SUBSTRING(A.COD_MS FROM 1 FOR 9) AS RUBRICA, "
                   "SUM(COALESCE(CAST(R.VAREC AS NUMERIC(14,2)), 0)) AS ") +
               soma + corpo + QStringLiteral(" AND ") + negativo1328 +
               QStringLiteral(" GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
    };

    // Month pass.
    k.RegistroAtual = QStringLiteral("11 – Conta Bancária/Caixa Destino");
    k.Abre_Registro(receitas(QStringLiteral("R.DTLAN BETWEEN ") + TextoSql(k.DataInicialSQL) +
                                 QStringLiteral(" AND ") + TextoSql(k.DataFinalSQL),
                             QStringLiteral("VLARRECADADOMES"), false),
                    q);
    // A rubric with revenue but no budget line first appears here and is placed after those of the
    // budget pass.
    while (!q.eof()) {
        somaRubrica("VLARRECADADOMES", &LinhaRubrica::mes);
        k.Proximo_Registro();
    }

    // Accumulated pass, and the month's bank accounts and sources of funds of each rubric.
    k.Abre_Registro(receitas(QStringLiteral("R.DTLAN <= ") + TextoSql(k.DataFinalSQL),
                             QStringLiteral("VLARRECADADOACUMULADO"), true),
                    q);
    // The accumulated query has no lower date limit: entries up to the last day of the month are
    // summed. The accounts need a dataset of their own because q stays open on the current rubric.
    ds::ClientDataset& contas = dm.CdsAux2;
    QSet<QString> rubricasComContas;
    while (!q.eof()) {
        const QString orgao = campo(q, "CODORGAO");
        const QString unidade = campo(q, "CODUNID");
        const QString rubrica = campo(q, "RUBRICA");
        const bool deducao = rubricaDeducao(rubrica);
        // The reference is held while accounts and sources are added below; its sequence number
        // and its cut codes go into their rows.
        LinhaRubrica& l = somaRubrica("VLARRECADADOACUMULADO", &LinhaRubrica::acumulado);

        // A rubric that comes twice (from both selects) has its accounts read once: its account
        // query already covers both.
        const QString chaveRubrica = orgao + u'|' + unidade + u'|' + rubrica;
        if (!rubricasComContas.contains(chaveRubrica)) {
            rubricasComContas.insert(chaveRubrica);
            // The account is reached through the entry's detail rows in DESCON_DETALHE. These are
            // left joins, so an entry without a detail still comes out, with the account and
            // source empty, and is then logged by the source check.
            const QString corpo = QStringLiteral(
                                      " FROM RECEIT G LEFT JOIN RECDIS B ON B.FICHA = G.FICHA "
                                      "LEFT JOIN RECTAB C ON C.CODRE = B.CODRE "
                                      "LEFT JOIN DESCON_DETALHE L ON L.CONTAD = G.CONTAD "
                                      "LEFT JOIN DESCON H ON H.CONTA = L.CONTA WHERE B.EMPRESA = ") +
                                  entidade + QStringLiteral(" AND EXTRACT(MONTH FROM G.DTLAN) = ") + mes +
                                  QStringLiteral(" AND EXTRACT(YEAR FROM G.DTLAN) = ") + ano +
                                  // the same month as a range, which the date's index serves
                                  QStringLiteral(" AND G.DTLAN BETWEEN ") + TextoSql(k.DataInicialSQL) +
                                  QStringLiteral(" AND ") + TextoSql(k.DataFinalSQL) +
                                  QStringLiteral(" AND B.EXTRA = 'N' AND C.TIPO = 'A' AND ");
            // Entries whose history starts with the 13 characters "Receita Desc." count as zero
            // but keep their row. The accounts of a rubric can thus add up to less than its month
            // amount, and an account with nothing else is written with zero.
            const QString colunas =
                QStringLiteral("SELECT B.EMPRESA, ") + c.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
                QStringLiteral(
                    " L.FONGRUPO || L.FONCODIGO || L.VINGRUPO AS CODFONTRECURSOS, "
                    "SUM(CASE WHEN SUBSTRING(G.HISTO FROM 1 FOR 13) = 'Receita Desc.' THEN 0 "
                    "ELSE COALESCE(CAST(G.VAREC AS NUMERIC(14,2)), 0) END) AS VLRECOLHIMENTORETENCAO");
            const QString negativo1328 =
                QStringLiteral("(SUBSTRING(B.COD_MS FROM 1 FOR 4) = '1328' AND G.VAREC < 0)");
            // The sign conditions repeat those of receitas(), applied to one rubric; change them
            // together or accounts and rubric will disagree. The six ordinals are the company,
            // four columns from Sql_Conta_Corrente and the source, so that fragment must keep
            // yielding four.
            k.Abre_Registro(
                colunas + corpo +
                    QStringLiteral("CAST(SUBSTRING(B.COD_MS FROM 1 FOR 10) AS VARCHAR(10)) = ") +
                    TextoSql(rubrica) +
                    QStringLiteral(" AND ((SUBSTRING(B.COD_MS FROM 1 FOR 1) <> '9' AND G.VAREC > 0) OR "
                                   "(SUBSTRING(B.COD_MS FROM 1 FOR 1) = '9' AND G.VAREC < 0)) AND NOT ") +
                    negativo1328 + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6 UNION ALL ") + colunas + corpo +
                    QStringLiteral("CAST('9' || SUBSTRING(B.COD_MS FROM 1 FOR 9) AS VARCHAR(10)) = ") +
                    TextoSql(rubrica) + QStringLiteral(" AND ") + negativo1328 +
                    QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6 ORDER BY 1, 2, 3, 4, 5, 6"),
                contas);
            for (; !contas.eof(); contas.next()) {
                const QString contaCorrente = validaContaCorrente(c, contas);
                db::Decimal valorConta = valor(contas, "VLRECOLHIMENTORETENCAO").rounded(4);
                // Same turn of sign as in somaRubrica, so the account amounts have the sign of the
                // rubric they are listed under.
                if (deducao) valorConta = -valorConta;
                const QString fonte = campo(contas, "CODFONTRECURSOS");

                // The account parts are those the check just left in the kit. They are cut here to
                // the widths of the record, and the rubric part comes from the stored row, so the
                // key alone is enough to write the prefix of records 11 and 12.
                const ChaveConta chave{l.orgao,
                                       l.unidade,
                                       l.rubrica,
                                       k.BancoConta.left(3),
                                       k.AgenciaConta.left(4),
                                       k.NumeroConta.left(12),
                                       k.DigitoConta.left(1),
                                       k.TipoContaTce.left(2)};
                LinhaConta& lc = t.conta(chave);
                // Rows of one account with different sources meet here: 100 from one source and 50
                // from another give one record 11 of 150 and two records 12.
                lc.valor += valorConta;
                // Set again for each source, always to the same number, since the rubric is part
                // of the account's key.
                lc.seque1 = l.sequencia;

                validaFonteRec(c, fonte, contaCorrente);
                // The direction is carried by the word and not by the sign: revenue is posted as
                // ENT, a deduction as SAI with its amount already turned. The register receives
                // the uncut account parts and source.
                c.registros.Soma_Fonte_Recurso(QString(), QString(), k.BancoConta, k.AgenciaConta,
                                               k.NumeroConta, k.DigitoConta, k.TipoContaTce, fonte,
                                               deducao ? QStringLiteral("SAI") : QStringLiteral("ENT"),
                                               QStringLiteral("REC"), valorConta);

                LinhaFonte& lf = t.fonte(chave, fonte);
                lf.valor += valorConta;
                lf.seque2 = lc.sequencia;
            }
            // Closed so that the next rubric can open its own query on the same dataset.
            contas.close();
        }
        k.Proximo_Registro();
    }
    q.close();

    // Writing: every rubric with revenue up to the end of the month, in the order of its first
    // appearance, its accounts under it and their sources under each account.
    ds::Field* nlanc = lancamentos.findField(QStringLiteral("NLANC"));
    ds::Field* codMs = lancamentos.findField(QStringLiteral("COD_MS"));
    // The month's entries by their rubric's first eight digits, in the order of the dataset: read
    // once instead of once per rubric.
    QHash<QString, QStringList> lancamentosPorCodigo;
    if (c.opcoes.gerarPlanoConta && nlanc && codMs) {
        int n = 0;
        for (lancamentos.first(); !lancamentos.eof(); lancamentos.next()) {
            // The index operator creates an empty list the first time a code appears, so no
            // separate insert is needed.
            lancamentosPorCodigo[codMs->asString().trimmed()].append(nlanc->asString().trimmed());
            // Lets the window handle its events after every 4096 entries, so that it keeps
            // responding during a long read.
            if (++n % 4096 == 0) k.view().processaEventos();
        }
    }
    for (const LinhaRubrica& r : t.rubricas) {
        // A rubric that has only a budget amount is left out of the file, along with its sequence
        // number.
        if (r.mes.isZero() && r.acumulado.isZero()) continue;
        // The fields add up to 160 characters: 2 + 2 + 2 + 9, the name of 100, three amounts of 13
        // and the line number of 6.
        k.Grava_Linha(QStringLiteral("10") + k.Ret(N, r.orgao, 2) + k.Ret(N, r.unidade, 2) +
                      k.Ret(CPF, r.rubrica, 9) + k.Ret(S, r.nome, 100) + k.Ret(V, r.previsto, 13) +
                      k.Ret(V, r.mes, 13) + k.Ret(V, r.acumulado, 13) + numeroLinha(k));
        if (c.opcoes.gerarPlanoConta && nlanc && codMs) {
            const QString cod = k.Ret(CPF, r.rubrica.left(8), 8);
            int n = 0;
            // A rubric without entries gets an empty list from value(), so the loop does not run.
            for (const QString& l : lancamentosPorCodigo.value(cod)) {
                c.registros.GravaLNC(QStringLiteral(" Receit = '") + l + u'\'', QStringLiteral("01"),
                                     QStringLiteral("15"));
                if (++n % 512 == 0) k.view().processaEventos();  // a capital's month has many entries
            }
        }
        k.UltimaLinha.clear();
        for (const LinhaConta& lc : t.contas) {
            // The link is the sequence number, not the codes. The scan keeps the accounts in the
            // order in which they were first met.
            if (lc.seque1 != r.sequencia) continue;
            // The 104 blanks bring record 11 to the length of record 10: 37 + 13 + 104 + 6 = 160.
            k.Grava_Linha(prefixoRec(k, QStringLiteral("11"), lc.chave) + k.Ret(V, lc.valor, 13) +
                          k.Ret(S, QString(), 104) + numeroLinha(k));
            for (const LinhaFonte& lf : t.fontes) {
                if (lf.seque2 != lc.sequencia) continue;
                // The source takes six characters more than record 11 has, so the filler drops
                // from 104 to 98 and the line stays at 160.
                k.Grava_Linha(prefixoRec(k, QStringLiteral("12"), lf.chave) + k.Ret(N, lf.fonte, 6) +
                              k.Ret(V, lf.valor, 13) + k.Ret(S, QString(), 98) + numeroLinha(k));
            }
        }
    }
    // The argument is the line length of 160 less 8; ARE keeps the same relation with 281 for its
    // lines of 289.
    k.Fechar_Arquivo(152);
    lancamentos.close();
}

namespace {

// A bank account as the annulment records name it, for the bank-balance register.
struct PartesRegistro {
    // These are copies, because the kit's account fields change with the next account checked,
    // while the register is only fed after the whole rubric has been written.
    QString banco, agencia, conta, digito, tipo;
};

// Made from the raw columns, so both account queries of ARE must return these five under the same
// names. The company is left out because the query already fixes it.
QString chaveContaRegistro(ds::ClientDataset& d) {
    return campo(d, "BANCO") + u'|' + campo(d, "AGENCIA") + u'|' + campo(d, "CONTACORRENTE") + u'|' +
           campo(d, "TIPOCONTA") + u'|' + campo(d, "TIPORUBRICA");
}

}  // namespace

// For each rubric row, writes record 10, then a pair of records 11 and 12 per account row, and
// finally runs a second account query for the register. The two account queries are separate
// because they take the source of funds from different places.
void Gera_ARE(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& contas = c.dm.CdsAux2;
    k.NomeArquivo = QStringLiteral("ARE") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    const TabelaReceitas tabela(c);
    k.view().avancaProgressoParcial();

    const QString registro10 = QStringLiteral("10 – Detalhamento das Anulações de Receitas");
    // Both sums use the same column alias, so the code that reads the amount does not depend on
    // which query ran. The "9" and "1328" rubrics are kept out of the query below because REC
    // already reports their negative entries as deductions.
    const QString soma =
        QStringLiteral("SUM(COALESCE(CAST(R.VAREC AS NUMERIC(14,2)), 0)) AS VLARRECADADOMES");
    // Negative entries of the month of the ordinary rubrics, through the entry's own bank account.
    const QString corpo = QStringLiteral(
                              " FROM RECEIT R LEFT JOIN RECDIS A ON A.FICHA = R.FICHA "
                              "INNER JOIN RECTAB B ON B.CODRE = A.CODRE "
                              "INNER JOIN TABEMPRESA C ON C.EMPRESA = A.EMPRESA "
                              "INNER JOIN DESCON H ON H.CONTA = R.CONTA "
                              "WHERE A.EXTRA = 'N' AND C.EMPRESA = ") +
                          TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND EXTRACT(MONTH FROM R.DTLAN) = ") +
                          TextoSql(k.MesReferencia) +
                          QStringLiteral(
                              " AND R.VAREC < 0 AND SUBSTRING(A.COD_MS FROM 1 FOR 1) <> '9' "
                              "AND SUBSTRING(A.COD_MS FROM 1 FOR 4) <> '1328'");
    // The register leaves out reversals of withheld revenue ("Receita Desc."), whose ledger
    // entries are discounts that the bank file leaves out, as REC leaves out the withholdings.
    const QString somaRegistro = QStringLiteral(
        "SUM(CASE WHEN ORIG.HISTO LIKE 'Receita Desc.%' THEN 0 "
        "ELSE COALESCE(CAST(R.VAREC AS NUMERIC(14,2)), 0) END) AS VLARRECADADOMES");
    // The replacement works on the exact text of the join, including its final space. If that join
    // is reworded in corpo, nothing is replaced, and the register query fails on the aliases L and
    // ORIG that it uses.
    QString corpoFontes = corpo;
    corpoFontes.replace(QStringLiteral("INNER JOIN DESCON H ON H.CONTA = R.CONTA "),
                        QStringLiteral("INNER JOIN DESCON H ON H.CONTA = R.CONTA "
                                       "LEFT JOIN DESCON_DETALHE L ON L.CONTAD = R.CONTAD "
                                       "LEFT JOIN RECEIT ORIG ON ORIG.NLANC = R.NLANC_ANULA "));

    k.RegistroAtual = registro10;
    k.Abre_Registro(
        QStringLiteral("SELECT DISTINCT C.EMPRESA, ") + TextoSql(c.opcoes.orgao) +
            QStringLiteral(" AS CODORGAO, ") + TextoSql(c.opcoes.unidade) +
            QStringLiteral(" AS CodUnid, SUBSTRING(A.COD_MS FROM 1 FOR 10) AS RUBRICA, A.COD_MS, ") + soma +
            corpo + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4"),
        q);
    while (!q.eof()) {
        const QString orgao = campo(q, "CODORGAO");
        const QString unidade = campo(q, "CODUNID");
        const QString rubrica = campo(q, "RUBRICA");
        const TabelaReceitas::Natureza* n = tabela.procura(rubrica);
        const QString nome = n ? n->especificacao : QString();
        // True both for a rubric missing from the table and for one whose name is blank there. The
        // message does not stop the record, which is written with a blank name.
        if (EstaVazio(nome))
            k.Log(k.ArquivoTXT, QStringLiteral("Especificação"),
                  QStringLiteral("A especificação da receita é de preenchimento obrigatório"), QString(),
                  k.SequenciaLinha);
        // The 13 characters that follow the record type in records 10, 11 and 12 alike.
        const QString inicio = k.Ret(N, orgao, 2) + k.Ret(N, unidade, 2) + CompletaZeros(rubrica, 9);
        // Set again for each rubric, since the steps below leave the title of record 11 or 12
        // behind.
        k.RegistroAtual = registro10;
        // The query selects negative entries, so the sum is below zero and is written as a
        // positive amount. The line is 2 + 13 + 13 + 255 + 6 = 289 characters.
        k.Grava_Linha(QStringLiteral("10") + inicio + k.Ret(V, valor(q, "VLARRECADADOMES").abs(), 13) +
                      k.Ret(S, nome, 255) + numeroLinha(k));

        // In the query that follows, the source comes from the account itself. Its eight ordinals
        // are the company, the four account columns, the source, the rubric and its first digit.
        k.RegistroAtual =
            QStringLiteral("Registro 11 – Movimentação Financeira da Anulação da Receita por Conta");
        k.Abre_Registro(
            QStringLiteral("SELECT DISTINCT C.EMPRESA, ") +
                c.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
                QStringLiteral(" H.FONGRUPO || H.FONCODIGO || H.VINGRUPO AS CODFONTERECURSO, "
                               "SUBSTRING(A.COD_MS FROM 1 FOR 10) AS RUBRICA, "
                               "SUBSTRING(A.COD_MS FROM 1 FOR 1) AS TIPORUBRICA, ") +
                soma + corpo + QStringLiteral(" AND SUBSTRING(A.COD_MS FROM 1 FOR 10) = ") +
                TextoSql(rubrica) +
                QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7, 8 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"),
            contas);
        // Starts empty for each rubric, so the register step below can only match accounts written
        // under the current one.
        std::map<QString, PartesRegistro> contasRegistro;
        for (; !contas.eof(); contas.next()) {
            const QString contaCorrente = validaContaCorrente(c, contas);
            const db::Decimal valorConta = valor(contas, "VLARRECADADOMES").abs();
            // The 22 characters of the account, built once and shared by the pair of records so
            // that they cannot differ.
            const QString conta = k.Ret(N, k.BancoConta, 3) + k.Ret(N, k.AgenciaConta, 4) +
                                  k.Ret(N, k.NumeroConta, 12) + k.Ret(S, k.DigitoConta, 1) +
                                  k.Ret(N, k.TipoContaTce, 2);
            // Filler again evens out the lengths: 2 + 13 + 22 + 13 + 233 + 6 = 289 here, and 227
            // blanks in record 12 to make room for the source.
            k.Grava_Linha(QStringLiteral("11") + inicio + conta + k.Ret(V, valorConta, 13) +
                          k.Ret(S, QString(), 233) + numeroLinha(k));

            k.RegistroAtual = QStringLiteral(
                "Registro 12 – Detalhamento da Movimentação da Receita por Fontes de Recursos");
            const QString fonte = campo(contas, "CODFONTERECURSO");
            c.validadores.Valida_Fonte_Conta(fonte, contaCorrente);
            // emplace keeps the first entry when the same key comes back on another row.
            contasRegistro.emplace(
                chaveContaRegistro(contas),
                PartesRegistro{k.BancoConta, k.AgenciaConta, k.NumeroConta, k.DigitoConta, k.TipoContaTce});
            k.Grava_Linha(QStringLiteral("12") + inicio + conta + k.Ret(N, fonte, 6) +
                          k.Ret(V, valorConta, 13) + k.Ret(S, QString(), 227) + numeroLinha(k));
        }
        contas.close();
        // The register takes each annulment under the source of the account detail moved, as the
        // bank file does.
        contas.setCommandText(
            QStringLiteral("SELECT C.EMPRESA, ") + c.validadores.Sql_Conta_Corrente(QStringLiteral("H")) +
            QStringLiteral(" COALESCE(L.FONGRUPO || L.FONCODIGO || L.VINGRUPO, "
                           "H.FONGRUPO || H.FONCODIGO || H.VINGRUPO) AS CODFONTERECURSO, "
                           "SUBSTRING(A.COD_MS FROM 1 FOR 1) AS TIPORUBRICA, ") +
            somaRegistro + corpoFontes + QStringLiteral(" AND SUBSTRING(A.COD_MS FROM 1 FOR 10) = ") +
            TextoSql(rubrica) + QStringLiteral(" GROUP BY 1, 2, 3, 4, 5, 6, 7"));
        // The source falls back to the account's own when a part of the detail's source is null,
        // since joining texts with a null gives null. An entry that reverses nothing has no ORIG
        // row, fails the "Receita Desc." test and counts in full.
        contas.open();
        for (contas.first(); !contas.eof(); contas.next()) {
            // Takes the parts saved during the first query instead of checking the account again,
            // which also avoids repeating its messages.
            const auto p = contasRegistro.find(chaveContaRegistro(contas));
            if (p == contasRegistro.end()) continue;
            // An annulment lowers the account, so it is posted as SAI with a positive amount, the
            // opposite of the ENT that REC posts for revenue. A reversal of withheld revenue is
            // posted as zero here, although records 11 and 12 show its amount.
            c.registros.Soma_Fonte_Recurso(
                QString(), QString(), p->second.banco, p->second.agencia, p->second.conta, p->second.digito,
                p->second.tipo, campo(contas, "CODFONTERECURSO"),
                rubricaDeducao(campo(contas, "TIPORUBRICA")) ? QStringLiteral("ENT") : QStringLiteral("SAI"),
                QStringLiteral("ARE"), valor(contas, "VLARRECADADOMES").abs());
        }
        // Closed before moving on, because the next rubric uses this dataset for its first account
        // query.
        contas.close();
        k.Proximo_Registro();
    }
    q.close();
    k.Fechar_Arquivo(281);
}
