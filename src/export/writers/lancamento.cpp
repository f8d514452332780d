/*
 * Writes the month's journal entries (LNC) and the chart of accounts (PCT). Gera_LNC runs one or
 * two passes of passagemLnc, each of which turns a header query into records 10 and their details
 * into records 11; the month's pass first loads details and histories into memory, and the others
 * query per entry. The register of entry keys must be open while the passes run, and is saved and
 * closed after them. Gera_PCT writes the unit type, then each level followed by its accounts.
 * Helpers share the data module's datasets, so one that runs inside a loop must use a dataset the
 * loop does not hold open.
 */
#include "export/writers/lancamento.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/tabelas_tce.h"
#include "export/validadores_tce.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/decimal.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <chrono>
#include <functional>
#include <future>

namespace {

using namespace escrita;

// ---------------------------------------------------------------------------------------------
// LNC

const QString kRegistro10Lnc = QStringLiteral("10 – Lançamento Contábil");
const QString kRegistro11Lnc = QStringLiteral("11 – Detalhamento do Lançamento Contábil");
// Places of a record between its type and its line number. Record 10 gives 2+13+2+8+1+8+1000 =
// 1034, and record 11 reaches the same sum with 822 blanks at its end.
constexpr int kLarguraLnc = 1034;

// Abertura takes the rows of January with neither key nor event, Acumulado sums what lies before
// July into one entry, and Mes takes the rows of the month that have a key or an event.
enum class Passagem { Abertura, Acumulado, Mes };

// Year and month of a journal row as text, e.g. '202507'.
const QString kPeriodo =
    QStringLiteral("Extract(Year from C.datae) || Lpad(Extract(month from C.datae), 2, '0')");
// COALESCE turns a sum over NULLs into 0, and the cast fixes two decimals. The alias C is part of
// the text, so a query that uses it must name its journal source C.
const QString kSomas = QStringLiteral(
    "CAST(COALESCE(SUM(C.debit), 0) AS NUMERIC(14,2)) AS debito, "
    "CAST(COALESCE(SUM(C.credi), 0) AS NUMERIC(14,2)) AS credito ");
// An `ie` of 2 gives '1', 10 gives '2', and 33 or NULL falls to '3'. Type '1' also matters later:
// passagemLnc moves the date of such an entry to the first of its month.
const QString kTipoLancamento = QStringLiteral(
    "CASE WHEN C.ie IN (0, 1, 2, 3) THEN '1' WHEN C.ie BETWEEN 4 AND 32 THEN '2' ELSE '3' END");
// Journal rows on accounts with a court account: an entry is written when it moves one. Its details
// take every account it moves, as the journal balances only whole; the analysis names an account
// without a court code, and a journal line on an account the chart lacks (which the join drops),
// before the run.
const QString kContaTce = QStringLiteral(" AND P.Codigo_TCE IS NOT NULL AND P.Codigo_TCE <> '' ");

// What the passes of one run share. The texts are already quoted or complete conditions, ready to
// be joined into a statement, and must not go through TextoSql again.
struct EstadoLnc {
    ContextoGeracao& c;
    QString ug;          // the entity, quoted
    QString periodoMes;  // AnoExercicio + MesReferencia, quoted
    QString mesEnviado;  // send-month condition
};

// The month's days as a range beside the month's text: the same rows, which the index on the
// entity and the date then serves instead of the whole year's.
QString mesComoIntervalo(const GeraOrdax& k) {
    // Without both bounds the range is left out; in the header query the comparison of the period
    // text then selects the month alone.
    if (k.DataInicialSQL.isEmpty() || k.DataFinalSQL.isEmpty()) return QString();
    return QStringLiteral(" AND C.DATAE BETWEEN ") + TextoSql(k.DataInicialSQL) + QStringLiteral(" AND ") +
           TextoSql(k.DataFinalSQL);
}

// Builds the query that gives one row per entry to write. Abertura and Mes share a statement and
// differ in the key condition, while Acumulado has a simpler one without key, event, date or type,
// so passagemLnc must not read those columns in that pass.
QString sqlCabecalho(const EstadoLnc& e, Passagem p) {
    const QString orgao = TextoSql(e.c.opcoes.orgao);
    const QString de = QStringLiteral(
        "FROM CONDIA_TCE C INNER JOIN CONPLA_TCE P ON P.BALCO = C.BALCO "
        "INNER JOIN TABEMPRESA E ON E.EMPRESA = C.UG ");
    // The comparison is between texts, which works because the month always has two digits:
    // '202506' and '202412' both sort before '202507'. Earlier years are therefore summed as well.
    // The send month is not applied here, and the grouping leaves one row for the entity.
    if (p == Passagem::Acumulado)
        return QStringLiteral("SELECT DISTINCT E.EMPRESA, ") + orgao +
               QStringLiteral(" AS CODORGAO, E.TIPO_TCE AS TipoOrgao, ") + kSomas + de +
               QStringLiteral("WHERE C.UG = ") + e.ug + QStringLiteral(" AND ") + kPeriodo +
               QStringLiteral(" < ") + TextoSql(e.c.kit.AnoExercicio + QStringLiteral("07")) + kContaTce +
               QStringLiteral("GROUP BY E.EMPRESA, E.TIPO_TCE");
    // The two conditions are exact opposites, so in January a row belongs to the opening or to the
    // month's pass and is never written by both. The type is part of the grouping: rows of one
    // key, event and day with `ie` 2 and 10 give two entries. ORDER BY counts columns, so a column
    // added before Chave shifts it.
    const QString chaveEvento = p == Passagem::Abertura
                                    ? QStringLiteral(" AND C.Chave IS NULL AND C.Evento IS NULL ")
                                    : QStringLiteral(" AND (C.Chave IS NOT NULL OR C.Evento IS NOT NULL) ");
    // Entries in the order of their grouping, so that a file is the same from one run to the next.
    return QStringLiteral("SELECT DISTINCT E.EMPRESA, ") + orgao +
           QStringLiteral(
               " AS CODORGAO, E.TIPO_TCE AS TipoOrgao, C.Chave AS Chave, C.Evento AS Evento, "
               "C.Datae AS dataRegistro, ") +
           kTipoLancamento + QStringLiteral(" AS tipoLancamento, ") + kSomas + de +
           QStringLiteral("WHERE C.UG = ") + e.ug + mesComoIntervalo(e.c.kit) + QStringLiteral(" AND ") + kPeriodo +
           QStringLiteral(" = ") + e.periodoMes + kContaTce + chaveEvento + e.mesEnviado +
           QStringLiteral("GROUP BY E.EMPRESA, E.TIPO_TCE, C.Chave, C.Evento, C.Datae, ") + kTipoLancamento +
           QStringLiteral(" ORDER BY 4, 5, 6, 7");
}

// Finds the entry whose number and text stand for the group. In the month's pass `cab` must be on
// the entry being written; in the others it is not read. The in-memory lookup of passagemLnc gives
// the same answer, so a change of conditions or order belongs in both places.
QString sqlHistorico(const EstadoLnc& e, Passagem p, ds::ClientDataset& cab) {
    QString onde;
    if (p == Passagem::Mes) {
        const QString chave = campo(cab, "CHAVE");
        const QString evento = campo(cab, "EVENTO");
        if (!EstaVazio(chave)) onde += QStringLiteral(" AND CHAVE = ") + TextoSql(chave);
        if (!EstaVazio(evento)) onde += QStringLiteral(" AND EVENTO = ") + TextoSql(evento);
        // The day is always compared, so an entry with a blank key and a blank event gets the
        // first journal row of its day.
        onde += QStringLiteral(" AND DATAE = ") + TextoSql(cab.fieldByName(QStringLiteral("DATAREGISTRO"))
                                                               .asDate()
                                                               .toString(QStringLiteral("dd.MM.yyyy")));
    } else {
        // There is no date here: the order by date and number makes the earliest row without key
        // and event the chosen one.
        onde = QStringLiteral(" AND CHAVE IS NULL AND EVENTO IS NULL");
    }
    // Entries of one day in the order of their numbers, so that "the first" is always the same.
    return QStringLiteral(
               "SELECT FIRST 1 SEQUENCIA, SUBSTRING(DISCRI FROM 1 FOR 1000) AS HISTORICO FROM ConDia_TCE "
               "WHERE UG = ") +
           e.ug + onde + QStringLiteral(" ORDER BY DATAE, SEQUENCIA");
}

// NULL or another letter gives '0'. The text refers to the chart as P.
const QString kAtributoConta =
    QStringLiteral("CASE P.identificador_sup_finan WHEN 'F' THEN '1' WHEN 'P' THEN '2' ELSE '0' END");
// A row with both amounts counts as a debit, and one with neither gets an empty nature.
// carregaMesLnc reuses this text with "C." replaced by "D.", so the alias must keep that form.
const QString kNaturezaLancamento =
    QStringLiteral("CASE WHEN C.debit <> 0 THEN 'D' WHEN C.credi <> 0 THEN 'C' ELSE '' END");

// Reads the accounts an entry moves, one row per account, attribute and nature. An account with a
// debit of 100 and a credit of 30 in the same entry therefore gives two details and not a net of
// 70.
QString sqlDetalhe(const EstadoLnc& e, Passagem p, ds::ClientDataset& cab) {
    const QString& atributo = kAtributoConta;
    const QString& natureza = kNaturezaLancamento;
    QString onde;
    switch (p) {
        case Passagem::Abertura:
            // Takes the rows without key and event with no limit of date, as the history query of
            // this pass does.
            onde = QStringLiteral("C.Chave IS NULL AND C.Evento IS NULL AND C.UG = ") + e.ug;
            break;
        case Passagem::Acumulado:
            // The limit is the same as in the header of this pass, so that the details cover the
            // period that was summed there.
            onde = QStringLiteral("C.UG = ") + e.ug + QStringLiteral(" AND ") + kPeriodo +
                   QStringLiteral(" < ") + TextoSql(e.c.kit.AnoExercicio + QStringLiteral("07"));
            break;
        case Passagem::Mes:
            // The entry is found by key and event alone. The preload in carregaMesLnc follows the
            // same rule, and both must change together.
            onde = QStringLiteral("C.Chave = ") + TextoSql(campo(cab, "CHAVE")) +
                   QStringLiteral(" AND C.Evento = ") + TextoSql(campo(cab, "EVENTO")) +
                   QStringLiteral(" AND C.UG = ") + e.ug;
            break;
    }
    return QStringLiteral("SELECT P.balco AS codConta, ") + atributo + QStringLiteral(" AS atributoConta, ") +
           natureza + QStringLiteral(" AS natLancamento, ") + kSomas +
           QStringLiteral("FROM CONDIA_TCE C INNER JOIN CONPLA_TCE P ON P.BALCO = C.BALCO WHERE ") + onde +
           QStringLiteral(" GROUP BY P.balco, ") + atributo + QStringLiteral(", ") + natureza +
           QStringLiteral(" ORDER BY 1, 2, 3");
}

// The amount of a detail is written without sign: a negative debit is a credit and a negative
// credit a debit.
struct Movimento {
    // Never negative: movimentoDoDetalhe turns the sign into the nature.
    db::Decimal valor;
    QString natureza;
};

// Picks the amount to write, looking at the debit first. A debit of -150.00 becomes 150.00 with
// nature "C", and a credit of -20.00 becomes 20.00 with "D". Rows of 100 and -100 cancel out to
// zero and keep the nature of their group.
Movimento movimentoDoDetalhe(const db::Decimal& debito, const db::Decimal& credito, const QString& natureza) {
    const db::Decimal zero;
    if (debito > zero) return {debito, natureza};
    if (credito > zero) return {credito, natureza};
    if (debito < zero) return {-debito, QStringLiteral("C")};
    if (credito < zero) return {-credito, QStringLiteral("D")};
    return {zero, natureza};
}

// Texts compared as the engine compares them: trailing blanks do not count.
using ds::convert::withoutTrailingBlanks;

// What the month's entries need, read once for the whole month instead of once per entry: the
// details of every (key, event) pair the month uses, over all dates as the entry's own query reads
// them, and the first entry of each day by key and event for the history.
struct MesLnc {
    // One account of an entry, with the sums still signed as the query gives them; the sign is
    // resolved when the record is written.
    struct Detalhe {
        QString conta, atributo, natureza;
        db::Decimal debito, credito;
    };
    // Number and text of a journal row, the two columns that sqlHistorico returns.
    struct Historico {
        QString sequencia, historico;
    };
    // Stays false outside the month's pass and when the month's bounds are not dates; passagemLnc
    // then falls back to one query per entry.
    bool carregado = false;
    // Days covered by the history maps. An entry dated outside them is looked up by query.
    QDate inicio, fim;
    // Keyed by key and event without trailing blanks. The rows keep the order of the query, by
    // account, attribute and nature, which is also that of sqlDetalhe.
    QHash<QPair<QString, QString>, QVector<Detalhe>> detalhes;
    // By day: the first entry of the day, the first with a key, with an event, with both.
    QHash<QDate, Historico> porDia;
    // Separate maps are needed because a blank key or event is not compared: the first entry with
    // a key may be another one than the first with that key and a given event.
    QHash<QPair<QDate, QString>, Historico> porChave, porEvento;
    QHash<QPair<QDate, QString>, Historico> porChaveEvento;  // key + '\n' + event

    // The line break between the parts keeps pairs apart that would run together without it: "A"
    // with "BC" and "AB" with "C" would both read "ABC".
    static QString par(const QString& chave, const QString& evento) {
        return withoutTrailingBlanks(chave) + u'\n' + withoutTrailingBlanks(evento);
    }
};

// Fills `mes` with two queries, one for details and one for histories. Both use CdsAux2, which
// passagemLnc later needs for details, so each is closed before the function goes on.
void carregaMesLnc(EstadoLnc& e, MesLnc& mes) {
    GeraOrdax& k = e.c.kit;
    ds::ClientDataset& q = e.c.dm.CdsAux2;
    // The kit holds the bounds as texts in the form the statements take; they are parsed with that
    // same pattern so that days can be compared.
    mes.inicio = QDate::fromString(k.DataInicialSQL, QStringLiteral("dd.MM.yyyy"));
    mes.fim = QDate::fromString(k.DataFinalSQL, QStringLiteral("dd.MM.yyyy"));
    // Leaves `carregado` false, which is enough for the caller to work without the maps.
    if (!mes.inicio.isValid() || !mes.fim.isValid()) return;
    const QString periodo = QStringLiteral(" BETWEEN ") + TextoSql(k.DataInicialSQL) +
                            QStringLiteral(" AND ") + TextoSql(k.DataFinalSQL);

    // An entry's details compare its key and event as texts (a missing one as ''), with no date.
    // The entries of the month's pairs are summed by account and nature before the chart is
    // joined (the sums of exact amounts are the same): the engine then reads the chart for those
    // sums instead of for every entry of the year.
    k.RegistroAtual = kRegistro11Lnc;
    // From the inside out: K is the month's distinct pairs, D the entity's journal rows of those
    // pairs, C their sums by account and nature, and P the chart. The nature is found row by row
    // before the first sum, as otherwise debits and credits of an account would fall into one
    // group. The outer grouping then joins nothing that sqlDetalhe would keep apart.
    k.Abre_Registro(
        QStringLiteral("SELECT C.Chave AS ChaveDet, C.Evento AS EventoDet, P.balco AS codConta, ") +
            kAtributoConta +
            QStringLiteral(" AS atributoConta, C.natLancamento, "
                           "CAST(COALESCE(SUM(C.debit), 0) AS NUMERIC(14,2)) AS debito, "
                           "CAST(COALESCE(SUM(C.credi), 0) AS NUMERIC(14,2)) AS credito "
                           "FROM (SELECT D.Chave, D.Evento, D.BALCO, ") +
            QString(kNaturezaLancamento).replace(QStringLiteral("C."), QStringLiteral("D.")) +
            QStringLiteral(" AS natLancamento, SUM(D.debit) AS debit, SUM(D.credi) AS credi "
                           "FROM (SELECT DISTINCT COALESCE(M.Chave, '') AS Chave, COALESCE(M.Evento, '') "
                           "AS Evento FROM CONDIA_TCE M WHERE M.UG = ") +
            e.ug + QStringLiteral(" AND M.DATAE") + periodo +
            QStringLiteral(") K INNER JOIN CONDIA_TCE D ON D.Chave = K.Chave AND D.Evento = K.Evento "
                           "AND D.UG = ") +
            e.ug +
            QStringLiteral(" GROUP BY 1, 2, 3, 4) C INNER JOIN CONPLA_TCE P ON P.BALCO = C.BALCO "
                           "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4, 5"),
        q);
    for (int n = 0; !q.eof(); q.next()) {
        mes.detalhes[{withoutTrailingBlanks(campo(q, "CHAVEDET")),
                      withoutTrailingBlanks(campo(q, "EVENTODET"))}]
            .append({campo(q, "CODCONTA"), campo(q, "ATRIBUTOCONTA"), campo(q, "NATLANCAMENTO"),
                     valor(q, "DEBITO"), valor(q, "CREDITO")});
        // Lets the window take its events once in 2000 rows, as the load can be long.
        if (++n % 2000 == 0) k.view().processaEventos();
    }
    q.close();

    k.RegistroAtual = kRegistro10Lnc;
    // The order is what makes the maps right: with day and number ascending, the first row met for
    // a map key is the one that FIRST 1 returns in sqlHistorico.
    k.Abre_Registro(
        QStringLiteral("SELECT SEQUENCIA, CHAVE, EVENTO, DATAE, SUBSTRING(DISCRI FROM 1 FOR 1000) AS "
                       "HISTORICO FROM ConDia_TCE WHERE UG = ") +
            e.ug + QStringLiteral(" AND DATAE") + periodo + QStringLiteral(" ORDER BY DATAE, SEQUENCIA"),
        q);
    for (int n = 0; !q.eof(); q.next()) {
        const QDate dia = data(q, "DATAE");
        const MesLnc::Historico h{campo(q, "SEQUENCIA"), campo(q, "HISTORICO")};
        // NULL is told apart from an empty text, since a comparison in SQL never matches NULL;
        // such a row goes into porDia, and into the map of its other column if that one has a
        // value.
        const bool temChave = !q.fieldByName(QStringLiteral("CHAVE")).isNull();
        const bool temEvento = !q.fieldByName(QStringLiteral("EVENTO")).isNull();
        const QString chave = withoutTrailingBlanks(campo(q, "CHAVE"));
        const QString evento = withoutTrailingBlanks(campo(q, "EVENTO"));
        // QHash::insert would replace an earlier value, so the test in front of each insert is
        // what keeps the first entry of the day.
        if (!mes.porDia.contains(dia)) mes.porDia.insert(dia, h);
        if (temChave && !mes.porChave.contains({dia, chave})) mes.porChave.insert({dia, chave}, h);
        if (temEvento && !mes.porEvento.contains({dia, evento})) mes.porEvento.insert({dia, evento}, h);
        if (temChave && temEvento && !mes.porChaveEvento.contains({dia, MesLnc::par(chave, evento)}))
            mes.porChaveEvento.insert({dia, MesLnc::par(chave, evento)}, h);
        if (++n % 2000 == 0) k.view().processaEventos();
    }
    q.close();
    // Set last, after both queries have been read to the end.
    mes.carregado = true;
}

// Writes the entries of one pass. For each header row it finds the history, asks the register for
// the key of the record behind the entry, writes the record 10 and then its records 11. The header
// stays open on CdsAux during the loop, so details and history have datasets of their own.
void passagemLnc(EstadoLnc& e, Passagem p) {
    GeraOrdax& k = e.c.kit;
    ds::ClientDataset& cab = e.c.dm.CdsAux;
    ds::ClientDataset& det = e.c.dm.CdsAux2;
    ds::ClientDataset& hist = e.c.dm.CdsAux6;

    // Empty in the opening and accumulated passes, which read details and histories by query.
    MesLnc mes;
    if (p == Passagem::Mes) carregaMesLnc(e, mes);

    k.RegistroAtual = kRegistro10Lnc;
    k.Abre_Registro(sqlCabecalho(e, p), cab);
    while (!cab.eof()) {
        QString sequencia, historico;
        // The accumulated pass has no date of its own.
        const QDate dia = p == Passagem::Acumulado ? QDate() : data(cab, "DATAREGISTRO");
        if (mes.carregado && dia >= mes.inicio && dia <= mes.fim) {
            // The history query of sqlHistorico: a blank key or event is not compared.
            const QString chave = campo(cab, "CHAVE");
            const QString evento = campo(cab, "EVENTO");
            const bool comChave = !EstaVazio(chave), comEvento = !EstaVazio(evento);
            // Points into one of the maps of `mes`, which are not changed during the loop, so the
            // address stays good until the texts are copied.
            const MesLnc::Historico* h = nullptr;
            auto busca = [&](const QHash<QPair<QDate, QString>, MesLnc::Historico>& mapa,
                             const QString& valor) {
                const auto i = mapa.constFind({dia, valor});
                h = i == mapa.constEnd() ? nullptr : &*i;
            };
            if (comChave && comEvento)
                busca(mes.porChaveEvento, MesLnc::par(chave, evento));
            else if (comChave)
                busca(mes.porChave, withoutTrailingBlanks(chave));
            else if (comEvento)
                busca(mes.porEvento, withoutTrailingBlanks(evento));
            else {
                const auto i = mes.porDia.constFind(dia);
                h = i == mes.porDia.constEnd() ? nullptr : &*i;
            }
            if (h) {
                sequencia = h->sequencia;
                historico = h->historico;
            }
        } else {
            // The command may change from entry to entry, so the dataset is closed, given the new
            // text and opened again.
            hist.close();
            hist.setCommandText(sqlHistorico(e, p, cab));
            hist.open();
            if (!hist.isEmpty()) {
                sequencia = campo(hist, "SEQUENCIA");
                historico = campo(hist, "HISTORICO");
            }
            hist.close();
        }

        const QString tipo = e.c.validadores.Valida_Tipo_Orgao(campo(cab, "EMPRESA"), campo(cab, "CODORGAO"),
                                                               campo(cab, "TIPOORGAO"));

        // Without an entry number there is no key to look for.
        QString chave = QStringLiteral("00");
        // The register is asked with the number of the chosen journal row. Its answer is one text:
        // two places with the code of the file, then the key of the record in that file.
        if (!EstaVazio(sequencia)) chave = e.c.registros.Obter_Chave_Arquivo(sequencia);
        const QString codigoArquivo = chave.left(2);
        // Code "00" means that no record was found, and the key field is then 150 zeros; otherwise
        // the key is what follows the two places of the code.
        const QString chaveRegistro = codigoArquivo == QLatin1String("00")
                                          ? CompletaZeros(QStringLiteral("0"), 150)
                                          : chave.mid(2, 150);

        QDate dataLancamento;
        QString tipoLancamento;
        if (p == Passagem::Acumulado) {
            // The sums of the earlier months are dated on the first day of the reference month,
            // 01/07/2025 for a run of July 2025, and always written as type "1".
            dataLancamento = QDate(e.c.kit.AnoExercicio.toInt(), e.c.kit.MesReferencia.toInt(), 1);
            tipoLancamento = QStringLiteral("1");
            // A text is put in when no journal row without key and event was found to lend its
            // own.
            if (EstaVazio(sequencia)) historico = QStringLiteral("-");
        } else {
            dataLancamento = dia;
            tipoLancamento = campo(cab, "TIPOLANCAMENTO");
            // An entry of type "1" is written on the first of its month: 15/01/2025 becomes
            // 01/01/2025. An invalid date is passed on unchanged.
            if (tipoLancamento == QLatin1String("1") && dataLancamento.isValid())
                dataLancamento = QDate(dataLancamento.year(), dataLancamento.month(), 1);
        }
        const QString dataTexto = k.Ret(DSBarra, dataLancamento, 8);
        const QString unidade = k.Ret(N, tipo, 2);
        // Repeated in the records 11, where it ties the details to their record 10.
        const QString lancamento = k.Ret(N, sequencia, 13);

        // The date fills two fields of the record, both from the same text.
        k.Grava_Linha(QStringLiteral("10") + unidade + lancamento + k.Ret(N, k.MesReferencia, 2) + dataTexto +
                      k.Ret(N, tipoLancamento, 1) + dataTexto + k.Ret(S, historico, 1000) + numeroLinha(k));

        k.RegistroAtual = kRegistro11Lnc;
        // Shared by the two sources of details, so that the layout of the record stands in one
        // place. The account is filled with zeros on the right to 30 places, which keeps its
        // levels aligned: "1111" becomes "1111" and 26 zeros. File code and key are those of the
        // whole entry, the same in each detail.
        auto gravaDetalhe = [&](const QString& conta, const QString& atributo, const Movimento& m) {
            k.Grava_Linha(QStringLiteral("11") + unidade + lancamento +
                          k.Ret(N, CompletaDireita(conta, u'0', 30), 30) + k.Ret(N, atributo, 1) +
                          k.Ret(S, m.natureza, 1) + k.Ret(V, m.valor, 13) + k.Ret(N, codigoArquivo, 2) +
                          k.Ret(S, chaveRegistro, 150) + k.Ret(S, QString(), 822) + numeroLinha(k));
        };
        // The maps serve the details whenever they were loaded, even for an entry whose history
        // came by query. A pair that is not in them leaves the record 10 without details.
        if (mes.carregado) {
            const auto i = mes.detalhes.constFind(
                {withoutTrailingBlanks(campo(cab, "CHAVE")), withoutTrailingBlanks(campo(cab, "EVENTO"))});
            if (i != mes.detalhes.constEnd())
                for (const MesLnc::Detalhe& d : *i)
                    gravaDetalhe(d.conta, d.atributo, movimentoDoDetalhe(d.debito, d.credito, d.natureza));
        } else {
            k.Abre_Registro(sqlDetalhe(e, p, cab), det);
            for (; !det.eof(); det.next())
                gravaDetalhe(campo(det, "CODCONTA"), campo(det, "ATRIBUTOCONTA"),
                             movimentoDoDetalhe(valor(det, "DEBITO"), valor(det, "CREDITO"),
                                                campo(det, "NATLANCAMENTO")));
            det.close();
        }
        // The details changed the record name that the kit holds, so it is set back before the
        // next entry.
        k.RegistroAtual = kRegistro10Lnc;
        k.Proximo_Registro();
    }
    cab.close();
    // A capital's month holds hundreds of thousands of entries here: they are let go on another
    // thread, the window taking its events meanwhile.
    auto solta = std::async(std::launch::async, [m = std::move(mes)]() mutable { m = MesLnc(); });
    // The wait is cut into steps of 20 ms to give the window its turn. Without this loop the
    // destructor of the future would wait for the thread just the same, but in one piece and with
    // no events taken.
    while (solta.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        k.view().processaEventos();
}

// ---------------------------------------------------------------------------------------------
// PCT

const QString kRegistro10Pct = QStringLiteral("10 – Plano de Contas por Tipo de Unidade");
const QString kRegistro11Pct = QStringLiteral("11 – Formatação das Contas Contábeis por Tipo de Unidade");
const QString kRegistro12Pct = QStringLiteral("12 – Detalhamento das Contas Contábeis - INCLUSÃO");
// Places between the record type and the line number. Record 12 gives 2+30+1+30+2+100+1+1+9+1 =
// 177; records 10 and 11 reach it with 174 and 171 blanks.
constexpr int kLarguraPct = 177;

// An account is at level k (1 to 6) when its code equals Nk, else at level 7.
const QString kNivel = QStringLiteral(
    "CASE WHEN BALCO = N1 THEN 1 WHEN BALCO = N2 THEN 2 WHEN BALCO = N3 THEN 3 WHEN BALCO = N4 THEN 4 "
    "WHEN BALCO = N5 THEN 5 WHEN BALCO = N6 THEN 6 ELSE 7 END");
// Levels 1 to 5 have one digit, levels 6 and 7 have two. The levels tested must agree with kNivel,
// because Gera_PCT filters the accounts by both values.
const QString kDigitosNivel = QStringLiteral(
    "CASE WHEN BALCO = N1 OR BALCO = N2 OR BALCO = N3 OR BALCO = N4 OR BALCO = N5 "
    "THEN 1 ELSE 2 END");

// The FROM and WHERE shared by the query of the levels and that of the accounts, so that a level
// is written exactly when it has a selected account. Months are compared as texts: '02' passes in
// July and '11' does not. A NULL send month fails the comparison and leaves the account out.
QString contasEnviadas(const QString& mes) {
    return QStringLiteral(
               " FROM CONPLA_TCE WHERE CODIGO_TCE IS NOT NULL AND CODIGO_TCE <> '' AND ENVIADO_TCE <= ") +
           TextoSql(mes);
}

const QString kResolverEnviado = QStringLiteral("Corrigir em Cadastros > PCASP, coluna Enviado TCE.");
const QString kResolverCodigo = QStringLiteral("Corrigir em Cadastros > PCASP, coluna Código TCE.");
const QString kAspas = QStringLiteral("\"");

// Start of a log sentence; the caller adds the verb and the reason.
QString nomeConta(const QString& conta, const QString& titulo) {
    return QStringLiteral("A conta ") + conta + QStringLiteral(" - ") + titulo;
}

// What became of an account with a send month out of its domain in this month's file: taken in,
// left out.
struct DestinoConta {
    // Each text closes the log sentence after its colon and brings its own full stop.
    QString incluida, deFora;
};

// The accounts with a court account whose send month is no month "01" to "12": the text
// comparison of the selections leaves them out or takes them in by their characters, not by a
// month. Each is logged as an advertence, with what became of it in this month's file; `temDados`
// (when given) tells whether an account has anything in the file to lose.
void avisaMesesInvalidos(ContextoGeracao& c, const DestinoConta& destino,
                         const std::function<bool(const QString& conta)>& temDados = {}) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux3;
    q.close();
    q.setCommandText(QStringLiteral(
        "SELECT BALCO, TITCO, ENVIADO_TCE FROM CONPLA_TCE WHERE CODIGO_TCE IS NOT NULL AND CODIGO_TCE <> '' "
        "AND ENVIADO_TCE IS NOT NULL AND ENVIADO_TCE <> '' ORDER BY BALCO"));
    q.open();
    struct Invalida {
        QString conta, titulo, enviado;
    };
    // The accounts are gathered first and logged after the dataset is closed, because the
    // `temDados` of Gera_LNC opens its own query on this same CdsAux3 and would end a loop still
    // reading from it.
    std::vector<Invalida> invalidas;
    for (q.first(); !q.eof(); q.next()) {
        const QString enviado = campo(q, "ENVIADO_TCE");
        if (!MesGuardadoValido(enviado)) invalidas.push_back({campo(q, "BALCO"), campo(q, "TITCO"), enviado});
    }
    q.close();
    for (const Invalida& i : invalidas) {
        if (temDados && !temDados(i.conta)) continue;
        // Repeats in memory the comparison the selections make in SQL, so that the message tells
        // what really happened. In July, "00" sorts before "07" and the account is in; "13" sorts
        // after it and the account is out.
        const bool incluida = ds::convert::withoutTrailingBlanks(i.enviado) <= k.MesReferencia;
        k.LogAdvertencia = true;
        k.Log(k.ArquivoTXT, QStringLiteral("Enviado TCE"),
              nomeConta(i.conta, i.titulo) + QStringLiteral(" tem o Enviado TCE ") + kAspas + i.enviado + kAspas +
                  QStringLiteral(", que não é um mês de 01 a 12: ") + (incluida ? destino.incluida : destino.deFora),
              kResolverEnviado, k.SequenciaLinha);
    }
}

// The court's chart file of the tables' folder, when there is one; one that cannot be read is
// logged and leaves the nine-digit rule alone.
std::optional<QSet<QString>> planoDoTce(ContextoGeracao& c) {
    // The caller gets the set of court accounts, or nothing, in which case the codes are checked
    // without a chart. Only the table's own error is caught; another exception passes through to
    // the caller.
    try {
        return tabelas_tce::ContasDoArquivoPlano(c.validadores.pastaTabelas());
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        c.kit.LogAdvertencia = true;
        c.kit.Log(c.kit.ArquivoTXT, tabelas_tce::kPlanoContas,
                  e.message() + QStringLiteral(" Os Códigos TCE foram conferidos só pelos seus 9 algarismos."),
                  QStringLiteral("Atualize o arquivo ") + tabelas_tce::kPlanoContas +
                      QStringLiteral(" na pasta das tabelas do TCE."),
                  c.kit.SequenciaLinha);
        return std::nullopt;
    }
}

// The nature of an account without one: that of its first sub-account that has one (empty when
// none has).
QString naturezaDaConta(ContextoGeracao& c, const QString& conta) {
    // Runs inside the account loop of Gera_PCT, which holds CdsAux, CdsAux2 and CdsAux4 open;
    // CdsAux3 is free there because avisaMesesInvalidos has closed it. The send month is not asked
    // for, so a sub-account that is not in this month's file can still lend its nature.
    ds::ClientDataset& q = c.dm.CdsAux3;
    q.close();
    q.setCommandText(QStringLiteral("SELECT FIRST 1 D_C FROM CONPLA_TCE WHERE BALCO LIKE ") +
                     TextoSql(RetiraNiveisZerados(conta) + u'%') +
                     QStringLiteral(" AND D_C IS NOT NULL AND D_C <> '' ORDER BY BALCO"));
    q.open();
    const QString natureza = q.isEmpty() ? QString() : campo(q, "D_C").trimmed();
    q.close();
    return natureza;
}

}  // namespace

// Opens the register if needed, warns about invalid send months, runs the passes that the month
// calls for and then lets the register go. The register must be active before the first pass, as
// each entry with a number is looked up in it.
void Gera_LNC(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    RegistrosCruzados& r = c.registros;
    k.NomeArquivo = QStringLiteral("LNC") + k.MesAno;
    // Outside a run the register comes from the file of the last one.
    if (!r.CdsChaveLnc.active()) {
        // The register is loaded when the folder is known and the file is there; otherwise it
        // stays closed and the writer goes on.
        const QString arquivo = QDir(r.PastaPrograma).filePath(RegistrosCruzados::kChaveLncXml);
        if (!r.PastaPrograma.isEmpty() && QFile::exists(arquivo)) r.CdsChaveLnc.loadFromFile(arquivo);
    }

    if (k.Criar_Arquivo()) {
        if (!c.opcoes.gerarPlanoConta) {
            // The entries were not loaded: the file holds its trailer and the register stays open.
            k.Fechar_Arquivo(kLarguraLnc);
            return;
        }
        // The send-month condition ends in a blank because GROUP BY follows it directly in the
        // header query.
        EstadoLnc e{c, TextoSql(k.EmpresaGeracao), TextoSql(k.AnoExercicio + k.MesReferencia),
                    QStringLiteral(" AND P.ENVIADO_TCE <= ") + TextoSql(k.MesReferencia) + u' '};
        // Only an account with entries of the month has entries to lose.
        avisaMesesInvalidos(
            c,
            {QStringLiteral("os lançamentos do mês nesta conta entram no arquivo."),
             QStringLiteral("os lançamentos do mês que só movem esta conta ficaram fora do arquivo.")},
            [&](const QString& conta) {
                // Runs once per invalid account, after avisaMesesInvalidos has closed its own
                // query on this dataset. One row is enough to show that the account has entries.
                ds::ClientDataset& q = c.dm.CdsAux3;
                q.close();
                q.setCommandText(QStringLiteral("SELECT FIRST 1 C.SEQUENCIA FROM CONDIA_TCE C WHERE C.UG = ") +
                                 e.ug + QStringLiteral(" AND C.BALCO = ") + TextoSql(conta) +
                                 mesComoIntervalo(k));
                q.open();
                const bool tem = !q.isEmpty();
                q.close();
                return tem;
            });
        // January starts with the opening and July with the sums of what came before, so that
        // these entries stand ahead of the month's own; other months have the single pass. In July
        // 2025 the file begins with one entry for the rows up to June.
        if (k.MesReferencia == QLatin1String("01"))
            passagemLnc(e, Passagem::Abertura);
        else if (k.MesReferencia == QLatin1String("07"))
            passagemLnc(e, Passagem::Acumulado);
        passagemLnc(e, Passagem::Mes);
        k.Fechar_Arquivo(kLarguraLnc);
    }

    // Also reached when Criar_Arquivo refuses the file, so the register is saved and closed in
    // that case too. Saving comes first, while the dataset is still open.
    r.Salva_Chave_Lnc();
    r.CdsChaveLnc.close();
}

// Writes the chart for the unit type of the exported entity. Levels and accounts are read once per
// type, and the accounts are then filtered level by level, which gives each record 11 the records
// 12 that belong to it.
void Gera_PCT(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    k.NomeArquivo = QStringLiteral("PCT") + k.MesAno;
    if (!k.Criar_Arquivo()) return;
    if (c.opcoes.gerarPlanoConta) {
        // Read once, ahead of the loops, as each account is checked against the same set.
        const std::optional<QSet<QString>> plano = planoDoTce(c);
        ds::ClientDataset& entidade = c.dm.CdsAux2;
        ds::ClientDataset& niveis = c.dm.CdsAux4;
        ds::ClientDataset& contas = c.dm.CdsAux;
        k.RegistroAtual = kRegistro10Pct;
        k.Abre_Registro(QStringLiteral("SELECT EMPRESA, CODAUDESP AS CODORGAO, TIPO_TCE AS TipoOrgao FROM "
                                       "TABEMPRESA WHERE EMPRESA = ") +
                            TextoSql(k.EmpresaGeracao) + QStringLiteral(" ORDER BY CodAudesp"),
                        entidade);
        // Types already written: a second row of the same type is passed over, since the chart is
        // given by type of unit and not by entity.
        QStringList tiposGravados;
        while (!entidade.eof()) {
            const QString tipo = c.validadores.Valida_Tipo_Orgao(
                campo(entidade, "EMPRESA"), campo(entidade, "CODORGAO"), campo(entidade, "TIPOORGAO"));
            // Filled to two places so that the list compares types of one width.
            const QString tipoZeros = CompletaZeros(tipo, 2);
            if (tiposGravados.contains(tipoZeros)) {
                entidade.next();
                continue;
            }
            const QString unidade = k.Ret(N, tipo, 2);
            k.Grava_Linha(QStringLiteral("10") + unidade + k.Ret(N, QStringLiteral("2"), 1) +
                          k.Ret(S, QString(), 174) + numeroLinha(k));

            // No `temDados` here, so each account with an invalid send month is logged, whether it
            // was taken in or not.
            avisaMesesInvalidos(c, {QStringLiteral("a conta foi incluída no arquivo deste mês."),
                                    QStringLiteral("a conta ficou fora do arquivo deste mês.")});
            const QString enviadas = contasEnviadas(k.MesReferencia);
            // DISTINCT gives one row per pair of level and digits that occurs among the selected
            // accounts, so an unused level gets no record 11.
            k.Abre_Registro(QStringLiteral("SELECT DISTINCT ") + kNivel + QStringLiteral(" AS Nivel, ") +
                                kDigitosNivel + QStringLiteral(" AS qtDigitosNivel") + enviadas +
                                QStringLiteral(" ORDER BY 1, 2"),
                            niveis);
            // The superior account is the code one level up: an account of level 4 gets N3, one of
            // level 7 gets N6, and level 1 gets an empty text. The aliases nivel and
            // qtDigitosNivel are the names the filter below relies on.
            k.Abre_Registro(
                QStringLiteral("SELECT DISTINCT ") + kNivel + QStringLiteral(" AS nivel, ") + kDigitosNivel +
                    QStringLiteral(
                        " AS qtDigitosNivel, BALCO AS codConta, "
                        "CASE WHEN identificador_sup_finan IS NULL OR identificador_sup_finan = '' THEN '0' "
                        "WHEN identificador_sup_finan = 'F' THEN '1' WHEN identificador_sup_finan = 'P' THEN "
                        "'2' "
                        "ELSE '' END AS indicadorCalcSupFinanceiro, ") +
                    QStringLiteral("CASE ") + kNivel +
                    QStringLiteral(
                        " WHEN 1 THEN '' WHEN 2 THEN N1 WHEN 3 THEN N2 WHEN 4 THEN N3 WHEN 5 THEN N4 "
                        "WHEN 6 THEN N5 ELSE N6 END AS codContaSuperior, TITCO AS descricao, "
                        "COALESCE(D_C, '') AS naturezaConta, TIPO AS tipoConta, "
                        "CASE WHEN CODIGO_TCE <> '' THEN CODIGO_TCE ELSE BALCO END AS contaPCASP, "
                        "CASE identificador_sup_finan WHEN 'F' THEN '1' WHEN 'P' THEN '2' ELSE '0' END "
                        "AS indicadorCalcSupPCASP") +
                    enviadas + QStringLiteral(" ORDER BY 1, 2, 3, 4, 5, 6, 7"),
                contas);

            for (niveis.first(); !niveis.eof(); niveis.next()) {
                const QString nivel = campo(niveis, "NIVEL");
                const QString digitos = campo(niveis, "QTDIGITOSNIVEL");
                k.RegistroAtual = kRegistro11Pct;
                k.Grava_Linha(QStringLiteral("11") + unidade + k.Ret(N, nivel, 2) + k.Ret(N, digitos, 2) +
                              k.Ret(S, QString(), 171) + numeroLinha(k));
                // The filter is off while its text changes. Both values are numbers taken from the
                // level's row, giving for instance "Nivel = 6 AND qtDigitosNivel = 2".
                contas.setFiltered(false);
                contas.setFilter(QStringLiteral("Nivel = ") + nivel + QStringLiteral(" AND ") +
                                 QStringLiteral("qtDigitosNivel = ") + digitos);
                contas.setFiltered(true);
                for (contas.first(); !contas.eof(); contas.next()) {
                    const QString conta = campo(contas, "CODCONTA");
                    QString natureza = campo(contas, "NATUREZACONTA");
                    // The account's own nature comes first; the sub-accounts are queried only when
                    // it is blank.
                    if (EstaVazio(natureza)) natureza = naturezaDaConta(c, conta);
                    // An account for which no nature is found at all gets no record 12.
                    if (EstaVazio(natureza)) continue;
                    k.RegistroAtual = kRegistro12Pct;
                    const QString contaPcasp = campo(contas, "CONTAPCASP");
                    const QString contaEscrita = k.Ret(N, contaPcasp, 9);
                    // A fault does not keep the account out: it is logged as an advertence and the
                    // record follows. The message quotes both the stored code and the nine places
                    // written, taken from the same variable as the record.
                    const tabelas_tce::FalhaContaTce falha = tabelas_tce::VerificaContaTce(contaPcasp, plano);
                    if (falha != tabelas_tce::FalhaContaTce::Nenhuma) {
                        k.LogAdvertencia = true;
                        k.Log(k.ArquivoTXT, QStringLiteral("Código TCE"),
                              nomeConta(conta, campo(contas, "DESCRICAO")) + QStringLiteral(" tem o Código TCE ") +
                                  kAspas + contaPcasp + kAspas + QStringLiteral(", que ") +
                                  tabelas_tce::DescreveFalhaContaTce(falha) + QStringLiteral(": foi escrito como ") +
                                  kAspas + contaEscrita + kAspas + u'.',
                              kResolverCodigo, k.SequenciaLinha);
                    }
                    // Account and superior are filled on the right to 30 places, so the empty
                    // superior of level 1 is written as 30 zeros.
                    k.Grava_Linha(QStringLiteral("12") + unidade +
                                  k.Ret(N, CompletaDireita(conta, u'0', 30), 30) +
                                  k.Ret(N, campo(contas, "INDICADORCALCSUPFINANCEIRO"), 1) +
                                  k.Ret(N, CompletaDireita(campo(contas, "CODCONTASUPERIOR"), u'0', 30), 30) +
                                  k.Ret(N, nivel, 2) + k.Ret(S, campo(contas, "DESCRICAO"), 100) +
                                  k.Ret(S, natureza, 1) + k.Ret(S, campo(contas, "TIPOCONTA"), 1) +
                                  contaEscrita +
                                  k.Ret(N, campo(contas, "INDICADORCALCSUPPCASP"), 1) + numeroLinha(k));
                }
                k.view().avancaProgressoParcial();
                k.view().processaEventos();
            }
            // CdsAux serves other queries too, the header of LNC among them; a filter left on it
            // would hide their rows.
            contas.setFiltered(false);
            contas.setFilter(QString());
            contas.close();
            niveis.close();
            tiposGravados << tipoZeros;
            entidade.next();
        }
        entidade.close();
    }
    // Without the option gerarPlanoConta nothing above has written a record, and the file holds
    // its trailer alone.
    k.Fechar_Arquivo(kLarguraPct);
}
