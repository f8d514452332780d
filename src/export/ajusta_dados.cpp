/*
 * Prepares the database for an export run by moving discount entries off the cash account, filling
 * in missing bank account fields and numbering documents that have no number. Ajusta_Dados_Geracao
 * runs these steps in that order inside one transaction, either its own or one already open. The
 * steps share two datasets: CdsAux holds the rows being walked, while executa sends the updates
 * through CdsAux2, so a write does not replace the open query. Company, year and month come from
 * kit_, and a step that lacks the values it needs returns without touching the data.
 */
#include "export/ajusta_dados.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"

#include <functional>
#include <map>
#include <vector>

namespace {

// Fiscal type of a document kind (column Doc of VIEWLIQ): 1 fiscal note, 2 ticket, 4 receipt,
// 5 payroll; 0 for a kind that is never numbered.
const QString kTipoFiscal = QStringLiteral(
    "CASE A.DOC "
    "WHEN 'FOLHA DE PAGAMEN' THEN 5 WHEN 'CONTRATO' THEN 4 WHEN 'DIÁRIA' THEN 4 WHEN 'NOTA FISCAL' THEN 1 "
    "WHEN 'RECIBO' THEN 4 WHEN 'BILHETE PASSAGEM' THEN 2 WHEN 'OUTROS' THEN 4 ELSE 0 END");

// valor is the last number given out and is raised before use, so a new counter begins at the
// year's base and its first document gets base plus one.
struct Contador {
    QString tipo;  // TIPO_CONTROLE
    int fiscal;    // fiscal type it numbers
    qint64 valor = 0;
    int inicio = 0;  // MES_INICIO; 0: numbering not configured
};

}  // namespace

AjustaDados::AjustaDados(GeraOrdax& kit, TDM& dm) : kit_(kit), dm_(dm) {}

QString AjustaDados::E() const {
    return TextoSql(kit_.EmpresaGeracao);
}

// The shared dataset may still hold the previous command, so it is closed before its text is
// replaced. Do not walk rows on CdsAux2: the next call here would close them.
void AjustaDados::executa(const QString& sql) {
    dm_.CdsAux2.close();
    dm_.CdsAux2.setCommandText(sql);
    dm_.CdsAux2.execute();
}

bool AjustaDados::Ajusta_Dados_Geracao(bool detalhamento) {
    db::Connection& conexao = dm_.Conexao;
    if (!conexao.connected()) conexao.connect();
    // The transaction is begun and ended where the statements run: through the connection's
    // reads, on the run's read thread when the export window runs them.
    auto naConexao = [&conexao](const std::function<void()>& passo) { conexao.runRead(QString(), passo); };
    // Records whether the transaction belongs to this call. One that was already open is neither
    // committed nor rolled back here; the error is passed on and its owner decides.
    const bool propria = !conexao.inTransaction();
    if (propria) naConexao([&conexao] { conexao.startTransaction(); });
    try {
        if (detalhamento) MoveDescontos();
        PreencheContasTce();
        NumeraDocumentos();
        if (propria) naConexao([&conexao] { conexao.commit(); });
    } catch (...) {
        // Both datasets are closed before the rollback, so neither is still reading when the
        // transaction ends.
        dm_.CdsAux.close();
        dm_.CdsAux2.close();
        // The failure told is the first one: a connection broken off by "Fechar" cannot roll back.
        try {
            if (propria && conexao.inTransaction()) naConexao([&conexao] { conexao.rollback(); });
        } catch (...) {
        }
        throw;
    }
    dm_.CdsAux.close();
    dm_.CdsAux2.close();
    return true;
}

// Moves discount entries booked on the company's cash account to the account of the payment
// order's first row. The lock dates are lifted for the updates and written back on success and on
// failure alike.
void AjustaDados::MoveDescontos() {
    if (EstaVazio(kit_.EmpresaGeracao)) return;
    ds::ClientDataset& aux = dm_.CdsAux;

    aux.close();
    aux.setCommandText(QStringLiteral("SELECT TRAVA FROM TABEMPRESA  WHERE EMPRESA = ") + E());
    aux.open();
    // The date has to be read before the updates below clear it, since restaura has no other
    // source for it.
    const QDate trava = aux.isEmpty() ? QDate() : aux.fieldByName(QStringLiteral("TRAVA")).asDate();
    aux.close();
    // Without a lock date the lock was empty before: it is left empty again.
    const QString travaSql =
        trava.isValid() ? TextoSql(trava.toString(QStringLiteral("dd.MM.yyyy"))) : QStringLiteral("NULL");
    // Both columns are written from the one TRAVA date, so after the run the company's DESCON rows
    // carry that date.
    auto restaura = [&] {
        executa(QStringLiteral("UPDATE TABEMPRESA SET TRAVA = ") + travaSql +
                QStringLiteral(" WHERE EMPRESA = ") + E());
        executa(QStringLiteral("UPDATE DESCON SET TRAVA_CONC_USUARIO = ") + travaSql +
                QStringLiteral(" WHERE EMPRESA = ") + E());
    };

    executa(QStringLiteral("UPDATE TABEMPRESA SET TRAVA = NULL   WHERE EMPRESA = ") + E());
    executa(QStringLiteral("UPDATE DESCON SET TRAVA_CONC_USUARIO = NULL   WHERE EMPRESA = ") + E());
    try {
        // The cash account is the one with class '3'. When the company has none, caixa stays
        // empty, no order is marked and the loop below updates nothing.
        aux.setCommandText(QStringLiteral("SELECT FIRST 1 CONTA FROM DESCON   WHERE EMPRESA = ") + E() +
                           QStringLiteral("   AND CLASSPI = '3' "));
        aux.open();
        const QString caixa = aux.isEmpty() ? QString() : aux.fieldByName(QStringLiteral("CONTA")).asString();
        aux.close();

        struct Ordem {
            QString ordpg, conta, contad;
            bool mover = false;
        };
        // Orders are collected in full before anything is updated, because the updates change the
        // CONTA column this query reads and the loop below needs CdsAux for SUBORD.
        std::vector<Ordem> ordens;
        aux.setCommandText(
            QStringLiteral("SELECT a.ORDPG, a.CHEQORD, a.CONTA as CONTA, a.CONTAD, a.CHEQN FROM "
                           "CHEQORD a  INNER JOIN DESCON b ON b.CONTA = a.CONTA  WHERE b.EMPRESA = ") +
            E() + QStringLiteral(" ORDER BY 1, 2 "));
        aux.open();
        for (aux.first(); !aux.eof(); aux.next()) {
            const QString ordpg = aux.fieldByName(QStringLiteral("ORDPG")).asString();
            const QString conta = aux.fieldByName(QStringLiteral("CONTA")).asString();
            // Rows arrive sorted by ORDPG and CHEQORD, so comparing with the last entry is enough
            // to group them, and the account kept is that of the order's lowest CHEQORD.
            if (ordens.empty() || ordens.back().ordpg != ordpg)
                ordens.push_back({ordpg, conta, aux.fieldByName(QStringLiteral("CONTAD")).asString(), false});
            // One discount row on the cash account marks the whole order. If order 10 has account
            // A on its first row and a DESCON row on the cash account after it, its discounts go
            // to A.
            if (!caixa.isEmpty() &&
                aux.fieldByName(QStringLiteral("CHEQN")).asString() == QLatin1String("DESCON") &&
                conta == caixa)
                ordens.back().mover = true;
        }
        aux.close();

        for (const Ordem& o : ordens) {
            if (!o.mover || EstaVazio(o.conta)) continue;
            const QString A = TextoSql(o.conta);
            // An empty counterpart account is written as NULL, not as an empty text.
            const QString D = o.contad.isEmpty() ? QStringLiteral("NULL") : TextoSql(o.contad);
            const QString O = TextoSql(o.ordpg);
            executa(QStringLiteral("UPDATE CHEQORD     SET CONTA  = ") + A +
                    QStringLiteral("      , CONTAD = ") + D + QStringLiteral("  WHERE ORDPG  = ") + O +
                    QStringLiteral("    AND CHEQN  =  'DESCON' "));
            executa(QStringLiteral("UPDATE ORDCRE     SET CONTA  = ") + A +
                    QStringLiteral("      , CONTAD = ") + D + QStringLiteral("  WHERE ORDPG  = ") + O +
                    QStringLiteral("    AND NOME LIKE 'Receita Desc.%' "));
            // DESCSUB is reached by PKEMP and NUMSUB rather than by order, so the order's SUBORD
            // rows supply those keys.
            aux.setCommandText(QStringLiteral("SELECT PKEMP, NUMSUB FROM SUBORD   WHERE ORDPG  = ") + O);
            aux.open();
            for (aux.first(); !aux.eof(); aux.next())
                executa(QStringLiteral("UPDATE DESCSUB     SET CONTA  = ") + A +
                        QStringLiteral("      , CONTAD = ") + D + QStringLiteral("  WHERE PKEMP  = ") +
                        TextoSql(aux.fieldByName(QStringLiteral("PKEMP")).asString()) +
                        QStringLiteral("   AND NUMSUB  = ") +
                        TextoSql(aux.fieldByName(QStringLiteral("NUMSUB")).asString()));
            aux.close();
        }
    } catch (...) {
        // The lock goes back even when the moves fail (and the caller's rollback undoes them).
        aux.close();
        try {
            restaura();
        } catch (...) {
        }
        throw;
    }
    // On the normal path the restore stands outside the try, so a failure to put the lock back
    // reaches the caller instead of being swallowed.
    restaura();
}

// Splits account texts into agency, number and check digit. Accounts whose CONTA_XML is already
// filled are not selected, so existing values stay, and nothing is selected unless CADCLI has a
// row with contaTce 'S'.
void AjustaDados::PreencheContasTce() {
    if (EstaVazio(kit_.EmpresaGeracao)) return;
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    // Bank accounts (types 1 and 2) compared as texts: a blank or lettered classification is
    // simply not a bank account.
    aux.setCommandText(
        QStringLiteral("SELECT AGENCIA,CONTA FROM DESCON WHERE ((CONTA_XML IS NULL) OR (CONTA_XML = '')) "
                       "AND exists ( select ContaTce from cadcli where contaTce = 'S' ) AND ( CLASSPI IN "
                       "('1','2') ) AND EMPRESA = ") +
        E());
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        // The text is kept exactly as stored because it is the key of the update below; the
        // cleaned form might not match the row.
        const QString conta = aux.fieldByName(QStringLiteral("CONTA")).asString();
        // left(4) runs before the padding so that the leading four digits are kept; CompletaZeros
        // alone would keep the last four. A short "12" becomes "0012".
        const QString agencia =
            CompletaZeros(SoNumeros(aux.fieldByName(QStringLiteral("AGENCIA")).asString()).left(4), 4);
        const QString c = RetiraEspacos(SoLetrasNumeros(conta));
        // The last character is taken as the check digit and may be a letter: "12345X" gives
        // "000000012345" and "X". An empty account gives twelve zeros and an empty digit.
        const QString numero = CompletaZeros(c.left(c.size() - 1), 12);
        const QString digito = c.right(1);
        executa(QStringLiteral("UPDATE DESCON     SET AGENCIA_XML  = ") + TextoSql(agencia) +
                QStringLiteral("      , CONTA_XML    = ") + TextoSql(numero) +
                QStringLiteral("      , DV_CONTA_XML = ") + TextoSql(digito) +
                QStringLiteral(" WHERE CONTA  = ") + TextoSql(conta));
    }
    aux.close();
}

// Numbers the month's documents from one yearly counter per kind, then lets numeraMesesAnteriores
// deal with the months before numbering began.
void AjustaDados::NumeraDocumentos() {
    if (EstaVazio(kit_.EmpresaGeracao) || EstaVazio(kit_.AnoExercicio)) return;
    bool ok = false;
    const int mes = kit_.MesReferencia.trimmed().toInt(&ok);
    // An annual run has no month: there is nothing to number.
    if (!ok || mes < 1 || mes > 12) return;
    const QString MM = TextoSql(kit_.MesReferencia);
    const QString YYYY = TextoSql(kit_.AnoExercicio);
    // The year's last two digits lead a ten-digit number: 2024 gives 2400000000, so the first
    // document gets 2400000001. That is beyond a 32-bit int, hence the 64-bit arithmetic.
    const qint64 inicioAno = qint64(kit_.AnoExercicio.right(2).toInt()) * 100000000LL;
    ds::ClientDataset& aux = dm_.CdsAux;

    // Fiscal types 1 and 0 have no counter here, so documents of those types are read below but
    // get no number.
    std::vector<Contador> contadores = {
        {QStringLiteral("RECIBO"), 4}, {QStringLiteral("FOLHA"), 5}, {QStringLiteral("CUPOM"), 2}};
    auto condicao = [](const Contador& k) -> QString {
        return QStringLiteral("   AND TIPO_CONTROLE = '") + k.tipo + QStringLiteral("' ");
    };
    for (Contador& k : contadores) {
        aux.close();
        aux.setCommandText(
            QStringLiteral("SELECT COALESCE(CONTROLE,'0') AS CONTROLE, MES_INICIO FROM TCE_CONTROLE  "
                           "WHERE UF = 'MS'    AND EMPRESA = ") +
            E() + QStringLiteral("   AND ANO = ") + YYYY + condicao(k));
        aux.open();
        if (!aux.isEmpty()) {
            k.valor = aux.fieldByName(QStringLiteral("CONTROLE")).asString().trimmed().toLongLong();
            // A null start month becomes 0, which the loop below treats as a counter that must not
            // number.
            k.inicio = aux.fieldByName(QStringLiteral("MES_INICIO")).isNull()
                           ? 0
                           : aux.fieldByName(QStringLiteral("MES_INICIO")).asInteger();
            // A counter that never numbered anything starts the year's numbering like a new one.
            if (k.valor == 0) k.valor = inicioAno;
            aux.close();
        } else {
            aux.close();
            // A missing counter is created with this month as its start. It is stored as '0' and
            // gets its real value in the write-back, once there are documents to process.
            executa(QStringLiteral(
                        "INSERT INTO TCE_CONTROLE (UF,EMPRESA,ANO,TIPO_CONTROLE,CONTROLE,MES_INICIO) VALUES "
                        "( 'MS',") +
                    E() + u',' + YYYY + u',' + u'\'' + k.tipo + QStringLiteral("',") +
                    QStringLiteral("'0',") + MM + u')');
            k.valor = inicioAno;
            k.inicio = mes;
        }
    }

    // The NUMERODOC IS NULL filter lets a repeated run number only what is new. The sort fixes who
    // gets which number: by date, then PKEMP, then the third column, TIPO, then NUMSUB.
    aux.setCommandText(QStringLiteral("SELECT A.PKEMP, A.NUMSUB, ") + kTipoFiscal +
                       QStringLiteral(" AS TIPO FROM VIEWLIQ A INNER JOIN DESPES B ON B.PKEMP = A.PKEMP "
                                      "INNER JOIN DESDIS C ON C.FICHA = B.FICHA WHERE C.EMPRESA = ") +
                       E() + QStringLiteral(" AND EXTRACT(MONTH FROM A.DATAE) = ") + MM +
                       QStringLiteral(" AND EXTRACT(YEAR FROM A.DATAE) = (SELECT MEXER FROM CADCLI) "
                                      "AND A.NUMERODOC IS NULL AND (C.EXTRA = 'N' OR C.BALCO LIKE '3211%') "
                                      "AND A.VADEM > 0 ORDER BY A.DATAE, A.PKEMP, 3, A.NUMSUB"));
    aux.open();
    if (!aux.isEmpty()) {
        for (aux.first(); !aux.eof(); aux.next()) {
            const int tipo = aux.fieldByName(QStringLiteral("TIPO")).asInteger();
            for (Contador& k : contadores) {
                // A counter applies when the type matches, numbering is configured and the start
                // month has been reached: with a start of 5, a run for month 3 numbers nothing.
                if (k.fiscal != tipo || k.inicio == 0 || mes < k.inicio) continue;
                ++k.valor;
                executa(QStringLiteral("UPDATE VIEWLIQ     SET NUMERODOC = ") +
                        TextoSql(QString::number(k.valor)) + QStringLiteral(" WHERE PKEMP  = ") +
                        TextoSql(aux.fieldByName(QStringLiteral("PKEMP")).asString()) +
                        QStringLiteral("   AND NUMSUB = ") +
                        TextoSql(aux.fieldByName(QStringLiteral("NUMSUB")).asString()));
            }
        }
        aux.close();
        // Counters are saved after the last document, in the same transaction as the numbers, so a
        // rollback undoes both together and no number is used twice. A counter that numbered
        // nothing is written too.
        for (const Contador& k : contadores)
            executa(QStringLiteral("UPDATE TCE_CONTROLE    SET CONTROLE = ") +
                    TextoSql(QString::number(k.valor)) + QStringLiteral(" WHERE UF = 'MS' ") +
                    QStringLiteral("   AND EMPRESA = ") + E() + QStringLiteral("   AND ANO = ") + YYYY +
                    condicao(k));
    }
    aux.close();
    // This must follow the counter loop, which may have just inserted the MES_INICIO that the call
    // looks up.
    numeraMesesAnteriores(mes);
}

// Gives documents from the months before the first numbered one a number built from their own
// keys, leaving the counters untouched.
void AjustaDados::numeraMesesAnteriores(int mes) {
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(
        QStringLiteral("SELECT FIRST 1 MES_INICIO FROM TCE_CONTROLE  WHERE UF = 'MS'    AND EMPRESA = ") +
        E() + QStringLiteral("   AND ANO = ") + TextoSql(kit_.AnoExercicio) +
        QStringLiteral("   AND MES_INICIO IS NOT NULL ") + QStringLiteral(" ORDER BY MES_INICIO "));
    aux.open();
    const int primeiro = aux.isEmpty() ? 0 : aux.fieldByName(QStringLiteral("MES_INICIO")).asInteger();
    aux.close();
    // The work is done just in the run for the earliest start month: with a start of 5, the run
    // for May covers January to April and the run for June returns here.
    if (primeiro == 0 || primeiro != mes) return;

    aux.setCommandText(
        QStringLiteral("SELECT A.PKEMP, A.NUMSUB, ") + kTipoFiscal +
        QStringLiteral(" AS TIPO, (SELECT FIRST 1 N.NOTA FROM NOTA N WHERE N.PKEMP = A.PKEMP AND "
                       "N.NUMSUB = A.NUMSUB ORDER BY N.NOTA) AS NOTA FROM VIEWLIQ A INNER JOIN DESPES B "
                       "ON B.PKEMP = A.PKEMP INNER JOIN DESDIS C ON C.FICHA = B.FICHA WHERE C.EMPRESA = ") +
        E() + QStringLiteral(" AND EXTRACT(MONTH FROM A.DATAE) < ") + QString::number(mes) +
        QStringLiteral(" AND EXTRACT(YEAR FROM A.DATAE) = (SELECT MEXER FROM CADCLI) "
                       "AND A.NUMERODOC IS NULL AND C.EXTRA = 'N' AND A.VADEM > 0 "
                       "ORDER BY A.DATAE, A.PKEMP, A.NUMSUB"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const int tipo = aux.fieldByName(QStringLiteral("TIPO")).asInteger();
        // Fiscal notes and kinds that are never numbered stay without a number.
        if (tipo == 1 || tipo == 0) continue;
        const QString pkemp = aux.fieldByName(QStringLiteral("PKEMP")).asString();
        const QString numsub = aux.fieldByName(QStringLiteral("NUMSUB")).asString();
        // The note is reduced to at most ten digits without leading zeros, and "0" stands in when
        // there are none: "00567" becomes "567".
        QString nota = SoNumeros(aux.fieldByName(QStringLiteral("NOTA")).asString()).right(10);
        while (nota.size() > 1 && nota.startsWith(u'0')) nota.remove(0, 1);
        if (nota.isEmpty()) nota = QStringLiteral("0");
        // Only the last ten characters are kept, so an overlong number loses the front of PKEMP
        // first: "1234567", "12" and "567" join to "123456712567" and give "3456712567".
        const QString numero = QString(pkemp + numsub + nota).right(10);
        executa(QStringLiteral("UPDATE VIEWLIQ     SET NUMERODOC = ") + TextoSql(numero) +
                QStringLiteral(" WHERE PKEMP  = ") + TextoSql(pkemp) + QStringLiteral("   AND NUMSUB = ") +
                TextoSql(numsub));
    }
    aux.close();
}

// Adapts the step to the run's context; the detalhamento option decides whether discounts are
// moved.
bool Ajusta_Dados_Geracao(ContextoGeracao& contexto) {
    AjustaDados ajuste(contexto.kit, contexto.dm);
    return ajuste.Ajusta_Dados_Geracao(contexto.opcoes.detalhamento);
}
