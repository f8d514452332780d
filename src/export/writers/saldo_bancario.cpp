/*
 * Builds the month's bank balance file in two phases: five queries are read one after another into
 * memory, then the records are written from memory. Each query row is reduced to an account
 * identification and a source code, and its amounts go into two stores side by side: accounts with
 * their nested sources, for records 10 and 11, and the organ and unit's totals by account type,
 * for records 90 and 91. The previous-exercise query feeds only the second store. The opening
 * balances must be read before the movements, because reading them resets inflows and outflows.
 * Sorting comes last, since it moves the rows that earlier lookups pointed to.
 */
#include "export/writers/saldo_bancario.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <algorithm>
#include <tuple>

namespace {

using namespace escrita;

// An amount as the balance tables keep it: four decimals at most.
db::Decimal quatroCasas(const db::Decimal& v) {
    // Only a longer scale is touched: 1.23456 becomes 1.2346, while 12.34 keeps its two decimals
    // and is not widened.
    return v.scale() > 4 ? v.rounded(4) : v;
}

// A bank or cash account as the court identifies it; every cash account (type "03") shares one
// identification, and so do the accounts of types "04" and "05".
struct IdConta {
    // The order of the fields matters twice: the brace lists in identifica fill them by position,
    // and chave() compares them in this order, so accounts sort by bank, then branch, account,
    // digit and type. Two rows that differ only in type are two accounts. The tuple holds
    // references, so it must not outlive its IdConta.
    QString banco, agencia, conta, digito, tipo;
    auto chave() const { return std::tie(banco, agencia, conta, digito, tipo); }
};

// The account's identification from the DESCON columns of a query row.
IdConta identifica(ds::ClientDataset& q, const QString& contaTce) {
    // The branches below compare the trimmed class as stored ("3"), not the padded form that goes
    // into the key ("03").
    const QString classe = campo(q, "CLASSPI").trimmed();
    IdConta id;
    // Set before the branches because all of them need it; the brace lists below read id.tipo back
    // while building the new value, so the type survives the assignment.
    id.tipo = CompletaZeros(classe, 2);
    if (classe == QLatin1String("3")) {
        id = {QStringLiteral("999"), QStringLiteral("9999"), QStringLiteral("999999999999"),
              QStringLiteral("9"), id.tipo};
    } else if (classe == QLatin1String("4")) {
        id = {QStringLiteral("888"), QStringLiteral("8888"), QStringLiteral("888888888888"),
              QStringLiteral("8"), id.tipo};
    } else if (classe == QLatin1String("5")) {
        id = {QStringLiteral("777"), QStringLiteral("7777"), QStringLiteral("777777777777"),
              QStringLiteral("7"), id.tipo};
    } else {
        // Cut first and padded afterwards, so the text is three characters wide at the end: "1"
        // gives "001".
        id.banco = CompletaZeros(campo(q, "BANCO").left(3), 3);
        // With "S" the number and its check digit come from separate columns; otherwise both are
        // taken out of the single CONTA code.
        if (contaTce == QLatin1String("S")) {
            id.agencia = CompletaZeros(SoNumeros(campo(q, "AGENCIA_XML")).left(4), 4);
            id.conta = CompletaZeros(SoLetrasNumeros(campo(q, "CONTA_XML")), 12);
            id.digito = SoLetrasNumeros(campo(q, "DV_CONTA_XML"));
        } else {
            // The account code holds the check digit as its last character. Blanks are dropped
            // first, so that a code ending in a blank does not lose its digit.
            id.agencia = CompletaZeros(SoNumeros(campo(q, "AGENCIA")).left(4), 4);
            // For example "12345-6" is reduced to "123456", which gives the account "000000012345"
            // and the digit "6".
            const QString conta = RetiraEspacos(SoLetrasNumeros(campo(q, "CONTA")));
            id.conta = CompletaZeros(conta.left(conta.size() - 1), 12);
            id.digito = Direita(conta, 1);
        }
    }
    // The record has one position for the digit and the digit is part of the key, so a longer text
    // such as "10" is cut to "1" here, before any lookup compares it.
    id.digito = id.digito.left(1);
    return id;
}

// Opening balance, inflows, outflows and closing balance of an account or of one of its sources.
struct Movimento {
    // The closing balance is stored, not computed on reading, so whoever changes inflows or
    // outflows has to call recalcula() afterwards. An opening balance of 100 with 30 in and 20 out
    // closes at 110.
    db::Decimal saldoInicial, entradas, saidas, saldoFinal;
    void recalcula() { saldoFinal = saldoInicial + entradas - saidas; }
};

struct ContaFonte {
    QString fonte;
    Movimento m;
};

// The account's own movement is not derived from its sources. It agrees with their sum because the
// reading loops add the same amounts to both rows returned by linhas().
struct ContaCtb {
    IdConta id;
    Movimento m;
    std::vector<ContaFonte> fontes;
};

// The accounts of records 10 and, nested in each, its sources of funds of records 11.
class ContasCtb {
  public:
    // The account's row and its row for the source, each created with zeros when missing.
    std::pair<Movimento*, Movimento*> linhas(const IdConta& id, const QString& fonte) {
        // Accounts are matched on all five parts of the key, so ledger accounts that share an
        // identification, such as the cash accounts, are merged into one row here.
        auto c = std::find_if(contas_.begin(), contas_.end(),
                              [&](const ContaCtb& x) { return x.id.chave() == id.chave(); });
        // insert() returns an iterator into the possibly reallocated vector, so `c` stays usable
        // for the source lookup that follows.
        if (c == contas_.end()) c = contas_.insert(contas_.end(), ContaCtb{id, {}, {}});
        auto f = std::find_if(c->fontes.begin(), c->fontes.end(),
                              [&](const ContaFonte& x) { return x.fonte == fonte; });
        if (f == c->fontes.end()) f = c->fontes.insert(c->fontes.end(), ContaFonte{fonte, {}});
        // These pointers lead into vectors that may grow or be sorted: use them before the next
        // call of linhas() or ordenadas().
        return {&c->m, &f->m};
    }
    // Accounts by their identification, each account's sources by code.
    std::vector<ContaCtb>& ordenadas() {
        // Sorts in place and returns the member itself, so no row is copied. Keys are unique in
        // the list, hence an unstable sort still gives one definite order. The parts are compared
        // as text, which follows the numeric order where they are zero-padded to equal width.
        std::sort(contas_.begin(), contas_.end(),
                  [](const ContaCtb& a, const ContaCtb& b) { return a.id.chave() < b.id.chave(); });
        for (ContaCtb& c : contas_)
            std::sort(c.fontes.begin(), c.fontes.end(),
                      [](const ContaFonte& a, const ContaFonte& b) { return a.fonte < b.fonte; });
        return contas_;
    }

  private:
    std::vector<ContaCtb> contas_;
};

// Select list shared by the ledger queries (A, B, C): the account's columns and its source.
QString colunasConta(const QString& dvConta) {
    // Eight columns, which the callers group by position (1 to 8), so adding or moving one changes
    // their GROUP BY and ORDER BY. The text ends in a comma: the caller must append at least one
    // aggregate. The column names are those that identifica() and fonteDe() read.
    return QStringLiteral("select con.conta, con.agencia, con.banco, con.agencia_xml, con.conta_xml, ") +
           dvConta +
           QStringLiteral(", con.classpi, cod.fongrupo||cod.foncodigo||cod.vingrupo as codFonteRecurso, ");
}

// Queries A and B: the balance of the ledger entries that pass `filtroData`, per account and source.
QString sqlSaldo(const QString& empresa, const QString& filtroData, const QString& inicio) {
    // A credit raises the balance and a debit lowers it: credits of 150 and debits of 50 give 100.
    // Accounts closed before `inicio` drop out, while one closed on that day or later still
    // counts. The account is reached through the entry's detail row (cod.conta), which also
    // supplies the source.
    return colunasConta(QStringLiteral("DV_Conta_xml")) +
           QStringLiteral(
               "sum(CAST(cai.credi AS NUMERIC(14,2))) - sum(CAST(cai.Debit AS NUMERIC(14,2))) as "
               "saldoinicial "
               "from ordcai cai "
               "inner join descon_detalhe cod on cod.contad = cai.contad "
               "inner join descon con on con.conta = cod.conta "
               "where con.empresa = ") +
           empresa + QStringLiteral(" and ") + filtroData +
           QStringLiteral(" and ((con.DATA_ENCERRA IS NULL) OR (con.DATA_ENCERRA >= ") + inicio +
           QStringLiteral(")) group by 1,2,3,4,5,6,7,8 order by 6,7,1");
}

// Query C: inflows and outflows of the period on the movement's own account.
QString sqlMovimento(const QString& empresa, const QString& inicio, const QString& fim) {
    // A negative amount changes sides instead of reducing its own: a debit of -30 is an inflow of
    // 30, a credit of -20 an outflow of 20. The explicit test for a null cheqn is needed because
    // `<>` against null is not true in SQL and would drop the entry. No ORDER BY is given, as the
    // accounts are sorted before writing.
    return colunasConta(QStringLiteral("con.DV_Conta_xml")) +
           QStringLiteral(
               "sum(CAST(case when cai.Credi > 0 then cai.Credi when cai.Debit < 0 then -cai.Debit "
               "else 0 end AS NUMERIC(14,2))) as vlEntradas, "
               "sum(CAST(case when cai.Credi < 0 then -cai.Credi when cai.Debit > 0 then cai.Debit "
               "else 0 end AS NUMERIC(14,2))) as vlSaidas "
               "from ordcai cai "
               "inner join descon_detalhe cod on cod.contad = cai.contad "
               "inner join descon con on con.conta = cai.conta "
               "where con.empresa = ") +
           empresa +
           // An entry without a description is a movement like any other.
           QStringLiteral(
               " and (cai.NOME IS NULL OR NOT (cai.NOME LIKE 'Receita Desc.%' ))"
               " and (cai.cheqn <> 'DESCON' or cai.cheqn is null)"
               " and cai.DTLAN BETWEEN ") +
           inicio + QStringLiteral(" AND ") + fim +
           QStringLiteral(" and ((con.DATA_ENCERRA IS NULL) OR (con.DATA_ENCERRA >= ") + inicio +
           QStringLiteral(")) group by 1,2,3,4,5,6,7,8");
}

// Queries D and E: the period's transfers on the origin account, under the destination's source.
QString sqlTransferencia(const QString& empresa, const QString& inicio, const QString& fim,
                         const QString& filtroContas) {
    // Both amounts are the same sum, so a transfer alters the gross inflows and outflows of a row
    // but not its closing balance. The conditions on O.EMPRESA and D.EMPRESA also discard
    // transfers whose origin or destination account was not found, in spite of the left joins. The
    // columns carry the same names as in the ledger queries, so the same row readers serve.
    return QStringLiteral(
               "select o.conta, o.agencia, o.banco, o.agencia_xml, o.conta_xml, o.DV_Conta_xml, o.classpi, "
               "dl.fongrupo||dl.foncodigo||dl.vingrupo as codFonteRecurso, "
               "sum(CAST(t.Valor AS NUMERIC(14,2))) as vlEntradas, "
               "sum(CAST(t.Valor AS NUMERIC(14,2))) as vlSaidas "
               "from TRANSFERENCIA T "
               "left join DESCON_DETALHE OL on OL.CONTAD = T.CONTADORIGEM "
               "left join DESCON O on O.CONTA = OL.CONTA "
               "left join DESCON_DETALHE DL on DL.CONTAD = T.CONTADDESTINO "
               "left join DESCON D on D.CONTA = DL.CONTA "
               "where O.EMPRESA = ") +
           empresa + QStringLiteral(" and D.EMPRESA = ") + empresa + QStringLiteral(" and T.DTLAN BETWEEN ") +
           inicio + QStringLiteral(" AND ") + fim + QStringLiteral(" and ") + filtroContas +
           QStringLiteral(" group by 1,2,3,4,5,6,7,8 order by 1");
}

// The aliases ol and dl are those of sqlTransferencia. If one of the three parts is null the whole
// text is null, and then neither `=` nor `<>` holds, so such a transfer passes neither filter D
// nor filter E.
const QString kFonteOrigem = QStringLiteral("ol.fongrupo||ol.foncodigo||ol.vingrupo");
const QString kFonteDestino = QStringLiteral("dl.fongrupo||dl.foncodigo||dl.vingrupo");

}  // namespace

// ---- balance accumulators

SaldosFinanceiros& SaldosBalanceteFinanceiro::linha(std::vector<SaldosFinanceiros>& tabela,
                                                    const QString& Orgao, const QString& Unidade,
                                                    const QString& FonteRecurso) {
    // The search covers all three parts of the key, and the organ tables simply pass an empty
    // source. The reference returned is good only until the next row is added to the same table.
    for (SaldosFinanceiros& s : tabela)
        if (s.Orgao == Orgao && s.Unidade == Unidade && s.FonteRecurso == FonteRecurso) return s;
    SaldosFinanceiros novo;
    novo.Orgao = Orgao;
    novo.Unidade = Unidade;
    novo.FonteRecurso = FonteRecurso;
    tabela.push_back(novo);
    return tabela.back();
}

void SaldosBalanceteFinanceiro::soma(SaldosFinanceiros& s, bool exercicioAnterior, const QString& TipoConta,
                                     const db::Decimal& Valor) {
    // Stays null for a type without a column; the row has already been created by linha() at that
    // point. For example type "04" with exercicioAnterior false selects VlSaldoMesSegVinculado.
    db::Decimal* coluna = nullptr;
    if (TipoConta == QLatin1String("01"))
        coluna = exercicioAnterior ? &s.VlSaldoExercAntBanco : &s.VlSaldoMesSegBanco;
    else if (TipoConta == QLatin1String("02") || TipoConta == QLatin1String("04") ||
             TipoConta == QLatin1String("05"))
        coluna = exercicioAnterior ? &s.VlSaldoExercAntVinculado : &s.VlSaldoMesSegVinculado;
    else if (TipoConta == QLatin1String("03"))
        coluna = exercicioAnterior ? &s.VlSaldoExercAntCaixa : &s.VlSaldoMesSegCaixa;
    // Each amount is rounded before it is added, not the total afterwards. Amounts are signed, so
    // a column may go below zero.
    if (coluna) *coluna += quatroCasas(Valor);
}

void SaldosBalanceteFinanceiro::Soma_Saldo_Exercicio_Anterior(const QString& Orgao, const QString& Unidade,
                                                              const QString& TipoConta,
                                                              const db::Decimal& Valor) {
    // The empty source keeps one row per organ and unit in orgaos_. This call does not touch
    // fontes_: the caller must also call the method for the source, or records 90 and 91 will
    // disagree.
    soma(linha(orgaos_, Orgao, Unidade, QString()), true, TipoConta, Valor);
}

void SaldosBalanceteFinanceiro::Soma_Saldo_Mes_Seguinte(const QString& Orgao, const QString& Unidade,
                                                        const QString& TipoConta, const db::Decimal& Valor) {
    soma(linha(orgaos_, Orgao, Unidade, QString()), false, TipoConta, Valor);
}

void SaldosBalanceteFinanceiro::Soma_Saldo_Exercicio_Anterior_Fonte(const QString& Orgao,
                                                                    const QString& Unidade,
                                                                    const QString& FonteRecurso,
                                                                    const QString& TipoConta,
                                                                    const db::Decimal& Valor) {
    // Rows without a source are kept here too, under an empty code, so the sources still add up to
    // the organ's row.
    soma(linha(fontes_, Orgao, Unidade, FonteRecurso), true, TipoConta, Valor);
}

void SaldosBalanceteFinanceiro::Soma_Saldo_Mes_Seguinte_Fonte(const QString& Orgao, const QString& Unidade,
                                                              const QString& FonteRecurso,
                                                              const QString& TipoConta,
                                                              const db::Decimal& Valor) {
    soma(linha(fontes_, Orgao, Unidade, FonteRecurso), false, TipoConta, Valor);
}

// ---- the file

void Gera_CTB(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    k.NomeArquivo = QStringLiteral("CTB") + k.MesAno;
    // Leaves before any query is opened, so there is nothing to close.
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = QStringLiteral("10 – Contas Bancárias/Caixa");

    const QString orgao = c.opcoes.orgao;
    const QString unidade = c.opcoes.unidade;
    if (EstaVazio(orgao)) comum::logOrgaoVazio(k, 0);

    // January starts on the 2nd: the entries of 1 January bring the previous exercise's balances.
    const QString inicio = TextoSql(c.opcoes.textoMes.left(2) == QLatin1String("01")
                                        ? QStringLiteral("02.") + k.MesReferencia + u'.' + k.AnoExercicio
                                        : k.DataInicialSQL);
    const QString fim = TextoSql(k.DataFinalSQL);
    const QString empresa = TextoSql(k.EmpresaGeracao);

    ContasCtb contas;
    SaldosBalanceteFinanceiro saldos;
    // Every change of balance in steps B to E goes through here, which keeps the row of record 90
    // equal to the sum of its rows of record 91.
    auto somaMesSeguinte = [&](const QString& tipo, const QString& fonte, const db::Decimal& v) {
        saldos.Soma_Saldo_Mes_Seguinte(orgao, unidade, tipo, v);
        saldos.Soma_Saldo_Mes_Seguinte_Fonte(orgao, unidade, fonte, tipo, v);
    };
    // Reads the row `q` stands on at the moment of the call, so it must be called before
    // Proximo_Registro().
    auto fonteDe = [&] { return campo(q, "CODFONTERECURSO").trimmed().left(6); };

    // A: balances brought from the previous exercise.
    k.Abre_Registro(
        sqlSaldo(empresa,
                 QStringLiteral("cai.DTLAN = ") + TextoSql(QStringLiteral("01.01.") + k.AnoExercicio),
                 inicio),
        q);
    // These amounts do not enter `contas`. In January the entries of the 1st are read again by
    // query B, whose limit is the 2nd, and only there become opening balances.
    while (!q.eof()) {
        const IdConta id = identifica(q, k.ContaTceAtual);
        const db::Decimal saldo = valor(q, "SALDOINICIAL");
        saldos.Soma_Saldo_Exercicio_Anterior(orgao, unidade, id.tipo, saldo);
        saldos.Soma_Saldo_Exercicio_Anterior_Fonte(orgao, unidade, fonteDe(), id.tipo, saldo);
        k.Proximo_Registro();
    }

    // B: opening balances, everything before the start date.
    k.Abre_Registro(sqlSaldo(empresa, QStringLiteral("cai.DTLAN < ") + inicio, inicio), q);
    while (!q.eof()) {
        const IdConta id = identifica(q, k.ContaTceAtual);
        const QString fonte = fonteDe();
        const db::Decimal saldo = quatroCasas(valor(q, "SALDOINICIAL"));
        auto [conta, porFonte] = contas.linhas(id, fonte);
        // The same change is applied to the account's row and to its source's row.
        for (Movimento* m : {conta, porFonte}) {
            m->saldoInicial += saldo;
            // Clearing is right only while B runs before C, D and E; run later, it would wipe out
            // movements already added.
            m->entradas = db::Decimal();
            m->saidas = db::Decimal();
            // Several query rows may share one identification, so this adds up. With inflows and
            // outflows at zero, the closing balance equals the opening one.
            m->saldoFinal += saldo;
        }
        somaMesSeguinte(id.tipo, fonte, saldo);
        k.Proximo_Registro();
    }

    // C: the period's inflows and outflows.
    k.Abre_Registro(sqlMovimento(empresa, inicio, fim), q);
    while (!q.eof()) {
        const IdConta id = identifica(q, k.ContaTceAtual);
        const QString fonte = fonteDe();
        const db::Decimal entradas = quatroCasas(valor(q, "VLENTRADAS"));
        const db::Decimal saidas = quatroCasas(valor(q, "VLSAIDAS"));
        // An account or source without an opening balance is created here at zero: 50 in and 20
        // out then close at 30.
        auto [conta, porFonte] = contas.linhas(id, fonte);
        for (Movimento* m : {conta, porFonte}) {
            m->entradas += entradas;
            m->saidas += saidas;
            m->recalcula();
        }
        // Only the net change is carried on. With an opening balance of 100 already added by B, 50
        // in and 20 out bring the carried balance to 130, the same as the row's closing balance.
        somaMesSeguinte(id.tipo, fonte, entradas - saidas);
        k.Proximo_Registro();
    }

    // D: transfers inside one account and one source leave both inflows and outflows;
    // E: transfers between different accounts and sources count on the origin account, under the
    // destination's source, as an inflow and an outflow.
    const QString filtroD = QStringLiteral("(") + kFonteOrigem + QStringLiteral(" = ") + kFonteDestino +
                            QStringLiteral(
                                ") and (o.conta_xml||O.dv_conta_xml = d.conta_xml||d.dv_conta_xml)"
                                " and (o.classpi = d.classpi)");
    // The null tests make a missing CONTA_XML count as a different account; `<>` alone would drop
    // those transfers. The sources must differ as well.
    const QString filtroE =
        QStringLiteral(
            "( ( O.CONTA_XML IS NULL OR D.CONTA_XML IS NULL ) OR (O.CONTA_XML <> D.CONTA_XML ) )"
            " and (") +
        kFonteOrigem + QStringLiteral(" <> ") + kFonteDestino + u')';
    // D is subtracted and E added. With 500 in and 500 out, of which 200 was an internal transfer,
    // D leaves 300 and 300.
    for (const auto& [filtro, sinal] : {std::pair{filtroD, -1}, std::pair{filtroE, 1}}) {
        k.Abre_Registro(sqlTransferencia(empresa, inicio, fim, filtro), q);
        while (!q.eof()) {
            const IdConta id = identifica(q, k.ContaTceAtual);
            const QString fonte = fonteDe();
            const db::Decimal entradas = quatroCasas(valor(q, "VLENTRADAS"));
            const db::Decimal saidas = quatroCasas(valor(q, "VLSAIDAS"));
            auto [conta, porFonte] = contas.linhas(id, fonte);
            for (Movimento* m : {conta, porFonte}) {
                m->entradas += sinal < 0 ? -entradas : entradas;
                m->saidas += sinal < 0 ? -saidas : saidas;
                m->recalcula();
            }
            // The difference is zero in both passes. The call still matters because it creates the
            // source's row, so a source met only in a transfer also gets a record 91.
            somaMesSeguinte(id.tipo, fonte, entradas - saidas);
            k.Proximo_Registro();
        }
    }
    q.close();

    // Evaluated for each line, so that it picks up the current sequence number.
    auto numeroLinha = [&] { return k.Ret(N, QString::number(k.SequenciaLinha), 6); };
    const QString inicioRegistro = k.Ret(N, orgao, 2) + k.Ret(N, unidade, 2);

    // Records 10 and 11.
    for (const ContaCtb& conta : contas.ordenadas()) {
        const IdConta& id = conta.id;
        // These 26 characters open records 10 and 11 alike, which ties each source line to its
        // account line.
        const QString idConta = inicioRegistro + k.Ret(N, id.banco, 3) + k.Ret(N, id.agencia, 4) +
                                k.Ret(N, id.conta, 12) + k.Ret(S, id.digito, 1) + k.Ret(N, id.tipo, 2);
        k.RegistroAtual = QStringLiteral("10 – Conta Bancária");
        const Movimento& m = conta.m;
        k.Grava_Linha(QStringLiteral("10") + idConta + k.Ret(V, m.saldoInicial, 13) +
                      k.Ret(V, m.entradas, 13) + k.Ret(V, m.saidas, 13) + k.Ret(V, m.saldoFinal, 13) +
                      k.Ret(S, QString(), 10) + numeroLinha());
        for (const ContaFonte& f : conta.fontes) {
            k.RegistroAtual = QStringLiteral("11 – Conta Bancária/Caixa Destino");
            // The widths add up to the same 96 as in record 10 (2 + 26 + 6 + 39 + 17 + 6): the
            // wider closing balance and the source take the room of the filler there.
            k.Grava_Linha(QStringLiteral("11") + idConta + k.Ret(N, f.fonte, 6) +
                          k.Ret(V, f.m.saldoInicial, 13) + k.Ret(V, f.m.entradas, 13) +
                          k.Ret(V, f.m.saidas, 13) + k.Ret(V, f.m.saldoFinal, 17) + numeroLinha());
            // Both directions are registered even when the amount is zero. They are the final
            // figures, after the transfers of D and E.
            for (const auto& [tipo, quantia] : {std::pair{QStringLiteral("ENT"), f.m.entradas},
                                                std::pair{QStringLiteral("SAI"), f.m.saidas}})
                c.registros.Soma_Fonte_Recurso(
                    orgao, unidade, CompletaZeros(id.banco, 3), CompletaZeros(id.agencia, 4),
                    CompletaZeros(id.conta, 12), id.digito, CompletaZeros(id.tipo, 1),
                    CompletaZeros(f.fonte, 6), tipo, QStringLiteral("CTB"), quantia);
        }
    }

    // Records 90 and 91.
    auto seisSaldos = [&](const SaldosFinanceiros& s) -> QString {
        // The order is fixed by the record: cash, movement, linked, first for the previous
        // exercise and then for the following month, 78 characters in all.
        return k.Ret(V, s.VlSaldoExercAntCaixa, 13) + k.Ret(V, s.VlSaldoExercAntBanco, 13) +
               k.Ret(V, s.VlSaldoExercAntVinculado, 13) + k.Ret(V, s.VlSaldoMesSegCaixa, 13) +
               k.Ret(V, s.VlSaldoMesSegBanco, 13) + k.Ret(V, s.VlSaldoMesSegVinculado, 13);
    };
    // A copy, because Fontes() gives read-only access and the rows have to be put in source order.
    std::vector<SaldosFinanceiros> fontes = saldos.Fontes();
    std::stable_sort(fontes.begin(), fontes.end(),
                     [](const SaldosFinanceiros& a, const SaldosFinanceiros& b) {
                         return a.FonteRecurso < b.FonteRecurso;
                     });
    // The organ and unit are the same in all additions, so there is at most one row, and none when
    // no query returned anything.
    for (const SaldosFinanceiros& s : saldos.Orgaos()) {
        k.RegistroAtual = QStringLiteral("Registro 90 – Saldos do Balancete Financeiro");
        k.Grava_Linha(QStringLiteral("90") + k.Ret(N, s.Orgao, 2) + k.Ret(N, s.Unidade, 2) + seisSaldos(s) +
                      k.Ret(S, QString(), 6) + numeroLinha());
        k.RegistroAtual = QStringLiteral("91 – Conta Bancária/Caixa Destino");
        for (const SaldosFinanceiros& f : fontes)
            if (f.Orgao == s.Orgao && f.Unidade == s.Unidade)
                k.Grava_Linha(QStringLiteral("91") + k.Ret(N, f.Orgao, 2) + k.Ret(N, f.Unidade, 2) +
                              k.Ret(N, f.FonteRecurso, 6) + seisSaldos(f) + numeroLinha());
    }
    // 88 is the 96 characters of a line less the record type (2) and the line number (6).
    k.Fechar_Arquivo(88);
}
