/*
 * Lets the user type the rows of several report annexes and, for some of them, fill a month from
 * the liquidated and paid amounts in the database. TFrmDigAnexo builds the common part (month,
 * entity, binding to one dataset of the data module), and the derived forms add their own edits
 * and grid columns in their constructors. A filling goes from a form's button through
 * preencheAutomatico to a function of the namespace digitacao, which posts rows into the form's
 * own dataset inside emTransacao; the form then reopens that dataset. The helpers share CdsAux,
 * CdsCliente and CdsEntidade of the data module, so a value of CdsAux must be read before the next
 * query replaces it.
 */
#include "reports/digitacao.h"

#include "app/screen_registry.h"
#include "common/conversion_error.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/ev_check_document.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_error.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Literals with accents are UTF-8 and must pass through here; fromLatin1, used below for field
// names and SQL pieces, would turn each accented letter into two wrong characters.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Thousands separators and two decimals; the part after the semicolon is the pattern for negative
// amounts.
const QString kFormatoValor = QStringLiteral("#,0.00;-#,0.00");

// A plain message under the program's title, without icon.
void avisoSimples(const QString& texto, QWidget* pai) {
    ui::Dialogs::current().message(QApplication::applicationDisplayName(), texto, ui::DlgType::Custom,
                                   ui::mbOK, ui::mrNone, pai);
}

// The fiscal year of the client row, read again.
QString exercicio(TDM& dm) {
    // Reopening fetches the row anew, so that a year changed since the last read can be seen. It
    // also leaves CdsCliente open on its first row, whatever its state was before.
    dm.CdsCliente.close();
    dm.CdsCliente.open();
    return dm.CdsCliente.fieldByName(QStringLiteral("MEXER")).asString();
}

// Last day of the month as two digits.
QString ultimoDia(const QString& mes, const QString& ano) {
    // "02" and "2019" give "28", which the callers join as it stands into "28.02.2019". Both texts
    // must be numbers for StrToInt.
    return InteiroComZeros(UltimoDiaMes(StrToInt(mes), StrToInt(ano)), 2);
}

// Reads the scratch chain's one row for `sql`, left open.
void abreAux(TDM& dm, const QString& sql) {
    // The previous result is gone from here on, so the callers take what they need from one query
    // before they ask for the next, and close CdsAux when they finish.
    dm.CdsAux.close();
    dm.CdsAux.setCommandText(sql);
    dm.CdsAux.open();
}

// Entity list of an automatic filling through DM.CdsEntidade; gives the entity numbers and puts
// the data module's own query back.
QStringList entidades(TDM& dm, const QString& entidade) {
    // The text goes into the SQL without quotes, so it must consist of digits: "12" passes, while
    // "12a" or "-3" raises before CdsEntidade is touched. An empty text skips the check and, with
    // no WHERE, selects the whole table.
    const QString texto = entidade.trimmed();
    if (!texto.isEmpty() && SoNumeros(texto) != texto) throw ConversionError::notAnInteger(entidade);
    const QString anterior = dm.CdsEntidade.commandText();
    QStringList r;
    dm.CdsEntidade.close();
    dm.CdsEntidade.setCommandText(
        QStringLiteral("SELECT * FROM TABEMPRESA ") +
        (texto.isEmpty() ? QString() : QStringLiteral(" WHERE  EMPRESA = ") + texto + QStringLiteral(" ")));
    // A failure while opening or reading must not leave the query of the filling in the shared
    // dataset, where a later user would get a list limited to one entity. Hence the same restoring
    // on both ways out.
    try {
        dm.CdsEntidade.open();
        for (dm.CdsEntidade.first(); !dm.CdsEntidade.eof(); dm.CdsEntidade.next())
            r << dm.CdsEntidade.fieldByName(QStringLiteral("EMPRESA")).asString();
    } catch (...) {
        dm.CdsEntidade.close();
        dm.CdsEntidade.setCommandText(anterior);
        throw;
    }
    // The dataset ends closed even if it was open on entry; the command text is put back, the open
    // state is not.
    dm.CdsEntidade.close();
    dm.CdsEntidade.setCommandText(anterior);
    return r;
}

// Goes to the row of entity/month/year, or appends one (CODIGO 0), in edit state with the key set.
void editaLinha(ds::ClientDataset& d, const QString& e, const QString& mes, const QString& ano) {
    // MES and ANO are compared as text, so the callers pass the month with two digits. The
    // fillings call this once per group of columns: the first call appends the row, and the later
    // ones find it again after its post, which is how several queries build one row per entity and
    // month.
    if (d.locate(QStringLiteral("ENTIDADE;MES;ANO"), QVariantList{StrToInt(e), mes, ano}))
        d.edit();
    else
        d.append();
    // The key is written in both cases; for a row that was found it repeats the values it already
    // has. The caller still has to set the amounts and post.
    d.fieldByName(QStringLiteral("ENTIDADE")).setAsInteger(StrToInt(e));
    d.fieldByName(QStringLiteral("MES")).setAsString(mes);
    d.fieldByName(QStringLiteral("ANO")).setAsString(ano);
}

// Runs a filling of `anexo` for the entities `lista` in one transaction of the connection (its
// own unless one is active). The entities are locked first, so that the same filling on another
// workstation waits for this one, and the annex rows are read again in it: a row of an entity and
// month that was typed or filled elsewhere since the form read its list is rewritten, never added
// again. Then `preenche` posts the rows and the change log is applied (up to `maxErros`
// refusals); it is committed only when nothing was refused, else rolled back: a filling writes
// all its rows or none. A failure rolls back, drops what the filling posted and raises.
digitacao::ResultadoPreenchimento emTransacao(TDM& dm, ds::ClientDataset& anexo, const QStringList& lista,
                                              int maxErros, const std::function<void()>& preenche) {
    // A transaction that is already active is joined, not nested, and the commit or rollback below
    // ends it as well.
    db::Connection& conexao = dm.Conexao;
    if (!conexao.inTransaction()) conexao.startTransaction();
    digitacao::ResultadoPreenchimento r;
    try {
        // The lock has to come before the annex is read. In the reverse order a second workstation
        // could read its list, wait for the lock and then append a month that the first one had
        // just added. The lock lasts until the transaction ends.
        for (const QString& e : lista)
            conexao.queryAll(QStringLiteral("SELECT EMPRESA FROM TABEMPRESA WHERE EMPRESA = ? WITH LOCK"),
                             {StrToInt(e)});
        anexo.close();
        anexo.open();
        preenche();
        // When `lista` is empty nothing is posted, the log is not applied and the transaction is
        // simply committed.
        if (anexo.changeCount() > 0) r.recusados = AplicaComMotivo(anexo, maxErros);
    } catch (...) {
        // The dataset may be closed here if its own opening failed. If it is open, a row still
        // being edited is cancelled first, then cancelUpdates drops the rows already posted to the
        // change log. The transaction is tested again because the failure may have ended it.
        if (anexo.active()) {
            if (anexo.state() != ds::DatasetState::Browse) anexo.cancel();
            anexo.cancelUpdates();
        }
        if (conexao.inTransaction()) conexao.rollback();
        throw;
    }
    // A single refusal undoes the accepted rows too. The rows posted on the client side are not
    // reset here: both fillings close the annex afterwards, and the form reopens it to show what
    // the database holds.
    if (r.recusados == 0)
        conexao.commit();
    else
        conexao.rollback();
    return r;
}

// SQL conditions of one category. Step 1 of MontaDadosAnexos joins filtro1 with an account
// condition built there, because the account depends on the annex; step 2 joins filtro2 with
// extra2. The first two letters of nome are the prefix of the amount columns, "EDUCACAO" giving
// ED_VALOR1 to ED_VALOR8, so renaming a category changes the columns that are written.
struct CategoriaAnexo {
    const char* nome;
    const char* filtro1;
    const char* filtro2;
    const char* extra2;
};

// These pieces are appended to a WHERE clause as they stand, so they start with AND or are blank,
// and keep their outer spaces. CONTAINING is Firebird's substring test, which ignores case.
// EDUCACAO and FUNDEB share function 12 and are told apart by TIPO. DEMAIS takes in step 1 the
// functions that contain neither 10 nor 12; its filtro2 is blank, so in step 2 extra2 alone
// selects the rows.
const CategoriaAnexo kCategorias[] = {
    {"EDUCACAO",
     "  AND DESDIS.FUNCAO CONTAINING '12'   AND ((UPPER(DESDIS.TIPO) CONTAINING UPPER('EI')) OR "
     "(UPPER(DESDIS.TIPO) CONTAINING UPPER('EF'))) ",
     "  AND ((UPPER(DESDIS.TIPO) CONTAINING UPPER('EI')) OR (UPPER(DESDIS.TIPO) CONTAINING UPPER('EF'))) ",
     "  AND DESDIS.Extra = 'S' "},
    {"SAUDE", "  and DESDIS.FUNCAO CONTAINING '10'   and (UPPER(DESDIS.TIPO) CONTAINING UPPER('SD')) ",
     "  and (UPPER(DESDIS.TIPO) CONTAINING UPPER('SD')) ", "  AND DESDIS.Extra = 'S' "},
    {"FUNDEB", "  and DESDIS.FUNCAO CONTAINING '12'   and ((UPPER(DESDIS.TIPO) CONTAINING UPPER('FM')) ) ",
     "  and ((UPPER(DESDIS.TIPO) CONTAINING UPPER('FM')) ) ", "  AND DESDIS.Extra = 'S' "},
    {"DEMAIS", "  and ((NOT DESDIS.FUNCAO CONTAINING '10') AND (NOT DESDIS.FUNCAO CONTAINING '12')) ", "  ",
     "  AND DESDIS.balco_tce = '218810102'   AND DESDIS.Extra = 'S' "},
};

}  // namespace

// ---- automatic fillings ------------------------------------------------------------------------

namespace digitacao {

// Both texts appear as they were typed: entity 1 and month "3" give "Entidade/Periodo: 1/3
// Efetuado com Sucesso!".
QString MensagemPreenchimento(const QString& Entidade, const QString& Mes) {
    return u8("Preenchimento Automático da Entidade/Periodo: ") + Entidade + QStringLiteral("/") + Mes +
           QStringLiteral(" Efetuado com Sucesso!");
}

// The exception object is never thrown; it serves to word the refusal from the field, the typed
// text and the hint. validaRegistro and preencheAutomatico both take their text from here, so a
// refused month reads the same when saving and when filling.
QString RecusaMes(const QString& texto) {
    ds::DatasetError e(ds::DatasetError::Kind::OutOfRange, QString());
    e.setFieldProblem(QStringLiteral("MES"), texto, DicaMes);
    return e.problemMessage(u8("Mês"));
}

// Runs one query per entity, category and step. Four categories in two steps make eight queries
// per entity, each setting four columns of the same annex row, 32 amounts in total. A TipoAnexo
// other than "VII" is treated as "VIII". The result carries the number of refused rows; a failure
// is raised after emTransacao has rolled back.
ResultadoPreenchimento MontaDadosAnexos(TDM& dm, const QString& TipoAnexo, const QString& Entidade,
                                        const QString& Mes) {
    const bool vii = TipoAnexo == QStringLiteral("VII");
    const QString tipo = vii ? QStringLiteral("VII") : QStringLiteral("VIII");
    ds::ClientDataset& anexo = vii ? dm.CdsVII : dm.CdsVIII;
    // Account looked for in step 1. This code and the annex table are what differs between the
    // queries of the two annexes; the category conditions are common to both.
    const QString conta = vii ? QStringLiteral("3.1.91.13") : QStringLiteral("3.1.90.13");

    const QString Y = exercicio(dm);
    // Mes may have a single digit. The padded form is needed in the dates, in the month arithmetic
    // and in the text key of the annex row.
    const QString MM = CompletaZeros(Mes, 2);
    const QString P1 = QStringLiteral("01.") + MM + QStringLiteral(".") + Y;
    const QString P2 = ultimoDia(Mes, Y) + QStringLiteral(".") + MM + QStringLiteral(".") + Y;
    // Month arithmetic crosses the year: "01/2019" gives "12/2018", which left(2) and mid(3)
    // split, mid(3) skipping the slash. For January 2019 the current period is thus 01.01.2019 to
    // 31.01.2019 and the previous one 01.12.2018 to 31.12.2018.
    const QString anterior = SubtraiMeses(MM + QStringLiteral("/") + Y, 1);
    const QString PM = anterior.left(2);
    const QString PY = anterior.mid(3);
    const QString Q1 = QStringLiteral("01.") + PM + QStringLiteral(".") + PY;
    const QString Q2 = ultimoDia(PM, PY) + QStringLiteral(".") + PM + QStringLiteral(".") + PY;

    // Read before the transaction begins: emTransacao needs the list for its locks, and a wrong
    // entity text raises while there is nothing to roll back.
    const QStringList lista = entidades(dm, Entidade);
    const ResultadoPreenchimento r = emTransacao(dm, anexo, lista, -1, [&] {
        for (const QString& E : lista) {
            for (const CategoriaAnexo& c : kCategorias) {
                const QString C = QString::fromLatin1(c.nome);
                const QString prefixo = C.left(2);
                // Step 1 fills the columns VALOR1 to VALOR4, shown on the form under "Patronal",
                // and step 2 the columns VALOR5 to VALOR8, shown under "Servidores". `base` is the
                // first column of the step.
                for (int passo = 1; passo <= 2; ++passo) {
                    const QString F = QString::fromLatin1(passo == 1 ? c.filtro1 : c.filtro2);
                    // The account is searched in CATEC, or in CATEC_ANT where CATEC is null. Step
                    // 2 has no account condition and uses the category's own extra one.
                    const QString A = passo == 1 ? QStringLiteral(
                                                       "  AND COALESCE(DESPES.CATEC,DESPES.CATEC_ANT) "
                                                       "CONTAINING '") +
                                                       conta + QStringLiteral("' ")
                                                 : QString::fromLatin1(c.extra2);
                    const int base = passo == 1 ? 1 : 5;
                    const QString coluna =
                        prefixo + QStringLiteral("_VALOR") + QString::number(base) + QStringLiteral(" ");
                    // Sums without GROUP BY give exactly one row, and COALESCE turns the null of
                    // an empty month into 0, so a category without movement still writes zeros
                    // over old amounts. The first subquery reads the stored annex row of the
                    // previous month and is scalar: it must match one row at most, which holds
                    // while there is one row per entity, month and year. The second works out the
                    // previous month's liquidated minus paid amount under the same conditions, F
                    // and A, as the main query.
                    const QString sql =
                        QStringLiteral("SELECT   '") + C + QStringLiteral("' AS DESCRICAO, ") +
                        QStringLiteral("  COALESCE((") + QStringLiteral("    SELECT ") + coluna +
                        QStringLiteral("    FROM ") + QStringLiteral("      NIVRA_ANX_") + tipo.left(4) +
                        QStringLiteral(" T ") + QStringLiteral("    WHERE ") +
                        QStringLiteral("      ENTIDADE = ") + E + QStringLiteral("      AND MES = ") +
                        TextoSql(PM) + QStringLiteral(" ") + QStringLiteral("      AND ANO = ") +
                        TextoSql(PY) + QStringLiteral(" ") + QStringLiteral("  ), 0) AS VALORMESANTES, ") +
                        QStringLiteral("  Coalesce((") + QStringLiteral("    SELECT ") +
                        QStringLiteral("      COALESCE(SUM(V.VADEM) - SUM(V.VAPAG), 0) AS VALORANTES ") +
                        QStringLiteral("    FROM ") + QStringLiteral("      VIEWLIQ AS V ") +
                        QStringLiteral("      INNER JOIN DESPES ON DESPES.PKEMP = V.PKEMP ") +
                        QStringLiteral("      INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA ") +
                        QStringLiteral("    WHERE ") + QStringLiteral("      DESDIS.EMPRESA = ") + E +
                        QStringLiteral("      AND V.DATAE >= ") + TextoSql(Q1) + QStringLiteral(" ") +
                        QStringLiteral("      AND V.DATAE <= ") + TextoSql(Q2) + QStringLiteral(" ") + F + A +
                        QStringLiteral("  ),0) AS VALORANTES, ") +
                        QStringLiteral("  Coalesce(Sum(V.VADEM),0) AS VALORLIQUI, ") +
                        QStringLiteral("  Coalesce(Sum(V.VAPAG),0) AS VALORPAGOS,  ") +
                        QStringLiteral("  Coalesce(SUM(V.VADEM) - SUM(V.VAPAG),0) AS VALORPAGAR ") +
                        QStringLiteral("from ") + QStringLiteral("  VIEWLIQ AS V ") +
                        QStringLiteral("  INNER JOIN DESPES ON DESPES.PKEMP = V.PKEMP ") +
                        QStringLiteral("  INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA ") +
                        QStringLiteral("where ") + QStringLiteral("  DESDIS.EMPRESA = ") + E +
                        QStringLiteral(" ") + QStringLiteral("  and V.DATAE >= ") + TextoSql(P1) +
                        QStringLiteral(" ") + QStringLiteral("  and V.DATAE <= ") + TextoSql(P2) +
                        QStringLiteral(" ") + F + A;
                    abreAux(dm, sql);
                    if (!anexo.active()) anexo.open();
                    for (dm.CdsAux.first(); !dm.CdsAux.eof(); dm.CdsAux.next()) {
                        auto valor = [&](const char* campo) {
                            return NuloParaZero(dm.CdsAux.fieldByName(QString::fromLatin1(campo)).value());
                        };
                        // The key is set from E, MM and Y of the loops, not from the query, whose
                        // row carries just the category name and the amounts.
                        editaLinha(anexo, E, MM, Y);
                        // The previous month's difference is used whenever it is not zero, a
                        // negative one included; the value stored in the annex is the fallback.
                        // With VALORANTES 0, VALORMESANTES 150, VALORLIQUI 500 and VALORPAGOS 400,
                        // VALORPAGAR is 100 and saldo 250, so the four columns receive 150, 500,
                        // 400 and 250.
                        const db::Decimal antes = valor("VALORANTES");
                        const db::Decimal saldoAnterior = !antes.isZero() ? antes : valor("VALORMESANTES");
                        const db::Decimal saldo = valor("VALORPAGAR") + saldoAnterior;
                        const QString descricao =
                            RetiraEspacos(dm.CdsAux.fieldByName(QStringLiteral("DESCRICAO")).asString());
                        // The category name went into the query as a literal and comes back in
                        // DESCRICAO; matching it here gives the column prefix. The names differ,
                        // so one entry matches and the others are skipped.
                        for (const CategoriaAnexo& alvo : kCategorias) {
                            if (descricao != QString::fromLatin1(alvo.nome)) continue;
                            const QString p =
                                QString::fromLatin1(alvo.nome).left(2) + QStringLiteral("_VALOR");
                            // n runs from 0 to 3 above `base`: in step 2 define(3, saldo) writes
                            // column 5 + 3, for instance SA_VALOR8.
                            auto define = [&](int n, const db::Decimal& v) {
                                anexo.fieldByName(p + QString::number(base + n)).setAsDecimal(v);
                            };
                            define(0, saldoAnterior);
                            define(1, valor("VALORLIQUI"));
                            define(2, valor("VALORPAGOS"));
                            define(3, saldo);
                        }
                        // Posting after each step puts the row where the locate of editaLinha
                        // finds it in the next one; the database receives nothing until
                        // emTransacao applies the log.
                        anexo.post();
                    }
                }
            }
        }
    });
    // Both annexes are closed, whichever was filled, so a form showing one of them has to reopen
    // it, as preencheAutomatico does.
    dm.CdsVIII.close();
    dm.CdsVII.close();
    dm.CdsAux.close();
    return r;
}

// Fills the four amounts of the month's row, one query per column, each summing VADEM over the
// month for one group of category codes. No balance is carried over, so the previous month is not
// read. Entity list, locking and all-or-none writing work as in MontaDadosAnexos.
ResultadoPreenchimento PreencheAutomaticoXXXII(TDM& dm, const QString& Entidade, const QString& Mes) {
    const QString Y = exercicio(dm);
    const QString MM = ZerosEsquerda(Mes, 2);
    const QString primeiro = QStringLiteral("01.") + MM + QStringLiteral(".") + Y;
    const QString ultimo = ultimoDia(Mes, Y) + QStringLiteral(".") + MM + QStringLiteral(".") + Y;
    const struct {
        const char* coluna;
        const char* condicao;
    } kValores[] = {
        {"VL_PROV", "  AND (DP.CATEC LIKE '%3.1.90.01%' OR DP.CATEC LIKE '%3.1.90.03%') "},
        {"VL_OUTR", "  AND (DP.CATEC LIKE '%3.1.90.05%') "},
        {"VL_DADM",
         "  AND (DP.CATEC LIKE '3%' OR DP.CATEC LIKE '4%')   AND (NOT (DP.CATEC LIKE '%3.1.90.01%' OR "
         "DP.CATEC LIKE '%3.1.90.03%' OR DP.CATEC LIKE '%3.1.90.05%')) "},
        {"VL_DAPL", "  AND (DP.CATEC LIKE '%9.9.99.99%') "},
    };
    ds::ClientDataset& anexo = dm.CdsXXXII;
    const QStringList lista = entidades(dm, Entidade);
    // The limit passed here is 1, against -1 in MontaDadosAnexos. It concerns the applying of the
    // change log; with either value one refused row is enough to roll the filling back.
    const ResultadoPreenchimento r = emTransacao(dm, anexo, lista, 1, [&] {
        for (const QString& e : lista) {
            for (const auto& k : kValores) {
                // The single row of the sum is read directly, without a loop, and has to be read
                // before the next column's query reuses CdsAux.
                abreAux(dm,
                        QStringLiteral(
                            "SELECT   Coalesce(Sum(V.VADEM),0) AS VALOR from   VIEWLIQ AS V   INNER JOIN "
                            "DESPES DP ON DP.PKEMP = V.PKEMP   INNER JOIN DESDIS DD ON DD.FICHA = DP.FICHA "
                            "where   DD.EMPRESA = ") +
                            e + QStringLiteral(" ") + QStringLiteral("  and V.DATAE >= ") +
                            TextoSql(primeiro) + QStringLiteral(" ") + QStringLiteral("  and V.DATAE <= ") +
                            TextoSql(ultimo) + QStringLiteral(" ") + QString::fromLatin1(k.condicao));
                if (!anexo.active()) anexo.open();
                editaLinha(anexo, e, MM, Y);
                anexo.fieldByName(QString::fromLatin1(k.coluna))
                    .setAsDecimal(NuloParaZero(dm.CdsAux.fieldByName(QStringLiteral("VALOR")).value()));
                anexo.post();
            }
        }
    });
    anexo.close();
    dm.CdsAux.close();
    return r;
}

// MAX over an empty table still gives one row, with a null, which counts as 0 and makes the first
// number 1; a highest number of 41 gives "42". The scratch dataset CdsAux is overwritten and left
// closed.
QString ProximoCodigoXXXI(TDM& dm) {
    abreAux(dm, QStringLiteral("SELECT MAX(CODIGO) AS CODIGO FROM KAVRO_ANX_XXXI"));
    const QVariant v = dm.CdsAux.fieldByName(QStringLiteral("CODIGO")).value();
    const qint64 proximo = (v.isValid() && !v.isNull() ? v.toLongLong() : 0) + 1;
    dm.CdsAux.close();
    return QString::number(proximo);
}

}  // namespace digitacao

// ---- the record form of the annexes ------------------------------------------------------------

TFrmDigAnexo::TFrmDigAnexo(TDM& dm, ds::ClientDataset& dados, const QString& titulo, bool comMes,
                           bool comRotulo, QWidget* owner)
    : TFrmRegistro(dm, dados, owner), comMes_(comMes) {
    // Runs before the derived constructors, so month and entity stand above the fields they add.
    // DBEdit1 is created just for forms with a month and LABELEMPRESA just with comRotulo; code
    // that uses DBEdit1 must test comMes_ first or belong to a form that has a month.
    setWindowTitle(QStringLiteral("VOD - ID"));
    Panel1 = new QLabel(titulo, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    // Relies on the base form having a QVBoxLayout as its main layout; position 0 puts the title
    // above what is already there. The filling buttons of the derived forms are added to this
    // layout too.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Panel1);

    if (comMes_) {
        DBEdit1 = adicionaTexto(LayoutEdicao, u8("Mês"), QStringLiteral("MES"));
        DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
        // adicionaTexto has already bound the edit to MES and named it after the field; the name
        // is replaced above, and the length kept to a two-digit month.
        DBEdit1->setMaxLength(2);
        // DBEdit1KeyPress: digits only.
        DBEdit1->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), DBEdit1));
    }
    // Built by hand because it shares its row with the search button, which adicionaTexto cannot
    // do. The binding, the keyboard navigation and the entry in edits_ below repeat the steps of
    // that method and have to follow it if it changes.
    DBEdit2 = new QLineEdit(PanelEdicao);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    LocEmpresa = new QToolButton(PanelEdicao);
    LocEmpresa->setObjectName(QStringLiteral("LocEmpresa"));
    LocEmpresa->setText(QStringLiteral("..."));
    auto* linha = new QHBoxLayout;
    linha->addWidget(DBEdit2);
    linha->addWidget(LocEmpresa);
    if (comRotulo) {
        LABELEMPRESA = new QLabel(PanelEdicao);
        LABELEMPRESA->setObjectName(QStringLiteral("LABELEMPRESA"));
        linha->addWidget(LABELEMPRESA, 1);
    } else {
        linha->addStretch(1);
    }
    LayoutEdicao->addRow(QStringLiteral("Entidade"), linha);
    Campos.liga(DBEdit2, QStringLiteral("ENTIDADE"));
    edits_.insert(QStringLiteral("ENTIDADE"), DBEdit2);
    LigaNavegacaoTeclado(DBEdit2);
    // Created after the edit, the button and the optional label, because it receives the pointers
    // to them.
    Entidade = new LigacaoEntidade(dm, DBEdit2, LocEmpresa, LABELEMPRESA, true);

    if (comMes_) adicionaObrigatorio(DBEdit1, u8("Mês"));
    adicionaObrigatorio(DBEdit2, QStringLiteral("Entidade"));
    PrimeiroControle = comMes_ ? DBEdit1 : DBEdit2;
    // Starting values for the derived forms, which may replace them in their own constructors, as
    // TFrmDigContribuicoes does with the first.
    LimiteErrosGravacao = 1;
    LimiteErrosExclusao = 1;
}

// The edit is created as a child of the widget that holds `layout`, so the layout must already be
// installed on a widget. That widget owns the edit; the returned pointer is for further settings
// such as the required-field check. edits_ is keyed by the field name in upper case.
QLineEdit* TFrmDigAnexo::adicionaTexto(QFormLayout* layout, const QString& rotulo, const QString& campo) {
    auto* e = new QLineEdit(layout->parentWidget());
    e->setObjectName(QStringLiteral("Edt") + campo);
    layout->addRow(rotulo, e);
    Campos.liga(e, campo);
    LigaNavegacaoTeclado(e);
    edits_.insert(campo.toUpper(), e);
    return e;
}

// Takes the same steps as adicionaTexto but binds the edit as a date. The forms that make such a
// field required pass `true` to adicionaObrigatorioMensagem.
QLineEdit* TFrmDigAnexo::adicionaData(QFormLayout* layout, const QString& rotulo, const QString& campo) {
    auto* e = new QLineEdit(layout->parentWidget());
    e->setObjectName(QStringLiteral("Edt") + campo);
    layout->addRow(rotulo, e);
    Campos.ligaData(e, campo);
    LigaNavegacaoTeclado(e);
    edits_.insert(campo.toUpper(), e);
    return e;
}

// Forms without a month accept here at once and get no ANO. In the others a month that MesDoTexto
// turns into an empty text is refused with a warning, the focus returns to the month, and false is
// given back.
bool TFrmDigAnexo::validaRegistro() {
    if (!comMes_) return true;
    const QString mes = MesDoTexto(DBEdit1->text());
    if (mes.isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, digitacao::RecusaMes(DBEdit1->text()), this);
        DBEdit1->setFocus();
        return false;
    }
    // A field can be written only in an edit state, so a row that is just being browsed is put
    // into one first. The year is not typed: it is taken from the client's fiscal year, so a row
    // saved again under another fiscal year moves to that year.
    ds::ClientDataset& d = Dados();
    if (d.state() == ds::DatasetState::Browse) d.edit();
    d.fieldByName(QStringLiteral("ANO")).setAsString(exercicio(dm()));
    DBEdit1->setText(mes);
    return true;
}

void TFrmDigAnexo::aposGravar() {
    // Rows are numbered by the database: read them back so that the saved row can be changed or
    // deleted at once (a row kept with the number it was sent with matches nothing there).
    ds::ClientDataset& d = Dados();
    // The number must be read before the close, which loses the current row. Zero, or a null that
    // converts to zero, marks a row the database has still to number.
    const QVariant codigo = d.fieldByName(QStringLiteral("CODIGO")).value();
    const bool novo = codigo.isValid() && codigo.toLongLong() == 0;
    d.close();
    d.open();
    // The new number is not known on this side, so the row with the highest CODIGO is taken as the
    // one just saved: numbers 7, 9 and 8 leave `linha` at the second row. It stays 0 when the list
    // is empty, and then the cursor is not moved.
    if (novo) {
        qint64 maior = 0;
        int linha = 0;
        for (d.first(); !d.eof(); d.next()) {
            const qint64 c = d.fieldByName(QStringLiteral("CODIGO")).asLargeInt();
            if (c > maior) {
                maior = c;
                linha = d.recNo();
            }
        }
        if (linha > 0) d.setRecNo(linha);
    } else if (codigo.isValid()) {
        // A row that had its number before the saving is found again by it; this includes new rows
        // of TFrmDigXXXI, which get theirs when the inclusion starts.
        d.locate(QStringLiteral("CODIGO"), codigo);
    }
}

// Common course of the filling buttons: check the typed entity and month, give up any row being
// edited, run `rotina`, report the result and reload the grid. It uses DBEdit1 without a test, so
// it is meant for forms built with comMes.
void TFrmDigAnexo::preencheAutomatico(
    const std::function<digitacao::ResultadoPreenchimento(const QString& e, const QString& m)>& rotina) {
    if (EstaVazio(DBEdit2->text()) || EstaVazio(DBEdit1->text())) {
        avisoSimples(digitacao::InformeEmpresaPeriodo, this);
        // After the warning an inclusion is started, so that the user can type the missing entity
        // and month.
        BtnIncluir->click();
        return;
    }
    // Copies are taken now because the cancel and the reopening below load other values into the
    // edits. The month goes on as typed; the fillings pad it themselves.
    const QString mes = DBEdit1->text().left(2);
    const QString entidade = DBEdit2->text();
    if (MesDoTexto(mes).isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, digitacao::RecusaMes(mes), this);
        DBEdit1->setFocus();
        return;
    }
    // The filling works on this same dataset and closes it, so a row still being edited is given
    // up first, and what was typed in it is lost.
    ds::ClientDataset& d = Dados();
    if (d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert) d.cancel();
    const digitacao::ResultadoPreenchimento r = rotina(entidade, mes);
    if (r.recusados == 0)
        avisoSimples(digitacao::MensagemPreenchimento(entidade, mes), this);
    else
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar),
                                     this);
    // The filling left the dataset closed. Reopening shows the new rows or, after a refusal, the
    // rows as they were, since the transaction was rolled back.
    d.close();
    d.open();
    // With the signals blocked, putting the two texts back is not taken for typing by the handlers
    // connected to these edits, and the row shown after the reopening is not changed.
    const QSignalBlocker b1(DBEdit1);
    const QSignalBlocker b2(DBEdit2);
    DBEdit1->setText(mes);
    DBEdit2->setText(entidade);
}

// ---- annexes VII and VIII ------------------------------------------------------------------------

TFrmDigContribuicoes::TFrmDigContribuicoes(TDM& dm, const QString& anexo, QWidget* owner)
    : TFrmDigAnexo(dm, anexo == QStringLiteral("VII") ? dm.CdsVII : dm.CdsVIII,
                   anexo == QStringLiteral("VII") ? u8("Digitação do Anexo VII - RPPS")
                                                  : u8("Digitação do Anexo VIII - RGPS INSS"),
                   true, true, owner),
      anexo_(anexo) {
    // One class serves both annexes. The test on "VII" that chooses the dataset above is the same
    // as in MontaDadosAnexos, so the form and its filling work on one dataset. The limit replaces
    // the 1 set by the base constructor.
    LimiteErrosGravacao = -1;
    // The prefixes have to equal the first two letters of the names in kCategorias, from which the
    // filling derives its column names; otherwise the form would show columns that the filling
    // does not write.
    const struct {
        const char* prefixo;
        const char* pagina;
        const char* grade;
    } grupos[] = {{"ED", "Educação", "(Edu)"},
                  {"SA", "Saúde", "(Sau)"},
                  {"FU", "Fundeb 60%", "(Fun)"},
                  {"DE", "Demais Segurados", "(Dem)"}};
    // Labels in column order, 1 to 4 for the employer's part and 5 to 8 for the servants' part,
    // read with index n - 1.
    const char* rotulos[] = {"Saldo Anterior não Transferido",
                             "Liquidado no Mês",
                             "Transferido no Mês",
                             "Saldo Devedor p/Mês seguinte",
                             "Saldo Anterior não Recolhido",
                             "Retido no Mês",
                             "Recolhido no Mês",
                             "Saldo Devedor p/Mês seguinte"};
    // These four titles serve both halves through (n - 1) % 4: for n = 6 the index is 1, and in
    // the first group the grid title becomes "Liquidado Servidor (Edu)".
    const char* titulos[] = {"Saldo Ant.", "Liquidado", "Pago", "Saldo Dev."};

    // The key columns come first; the loop adds eight per group, which makes 3 + 4 x 8 = 35
    // columns.
    std::vector<ds::DatasetTableModel::Column> colunas = {{QStringLiteral("ENTIDADE"), {}, {}},
                                                          {QStringLiteral("MES"), {}, {}},
                                                          {QStringLiteral("ANO"), {}, {}}};
    Paginas = new QTabWidget(PanelEdicao);
    Paginas->setObjectName(QStringLiteral("Paginas"));
    for (const auto& g : grupos) {
        auto* pagina = new QWidget(Paginas);
        auto* l = new QHBoxLayout(pagina);
        for (int parte = 0; parte < 2; ++parte) {
            auto* caixa =
                new QGroupBox(parte == 0 ? QStringLiteral("Patronal") : QStringLiteral("Servidores"), pagina);
            // The layout is installed on the group box as it is created, since adicionaTexto takes
            // the parent of the new edit from it.
            auto* f = new QFormLayout(caixa);
            for (int i = 1; i <= 4; ++i) {
                // Column number within the group: part 1 and i = 2 give 1 x 4 + 2 = 6, so the edit
                // is labelled "Retido no Mês" and bound to ED_VALOR6 in the first group.
                const int n = parte * 4 + i;
                const QString campo =
                    QString::fromLatin1(g.prefixo) + QStringLiteral("_VALOR") + QString::number(n);
                adicionaTexto(f, u8(rotulos[n - 1]), campo);
            }
            l->addWidget(caixa);
        }
        Paginas->addTab(pagina, u8(g.pagina));
        for (int n = 1; n <= 8; ++n)
            colunas.push_back({QString::fromLatin1(g.prefixo) + QStringLiteral("_VALOR") + QString::number(n),
                               u8(titulos[(n - 1) % 4]) +
                                   (n <= 4 ? QStringLiteral(" Patronal ") : QStringLiteral(" Servidor ")) +
                                   QString::fromLatin1(g.grade),
                               kFormatoValor});
    }
    LayoutEdicao->addRow(Paginas);
    DsDados->setColumns(colunas);

    BtnPreencheAuto = new QPushButton(QStringLiteral("Preencher Valores Automaticamente"), this);
    BtnPreencheAuto->setObjectName(QStringLiteral("BtnPreencheAuto"));
    // In a dialog, an auto-default button can be pressed by Enter from another field, which here
    // would start a filling that rewrites the month.
    BtnPreencheAuto->setAutoDefault(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(BtnPreencheAuto);
    connect(BtnPreencheAuto, &QPushButton::clicked, this, &TFrmDigContribuicoes::BtnPreencheAutoClick);
    // Incluir and Alterar leave the button usable in edit mode.
    for (QPushButton* b : {BtnIncluir, BtnAlterar})
        connect(b, &QPushButton::clicked, this, [this] { BtnPreencheAuto->setEnabled(true); });
}

void TFrmDigContribuicoes::BtnPreencheAutoClick() {
    TDM& modulo = dm();
    const QString anexo = anexo_;
    // The function is called before preencheAutomatico returns, so holding the data module by
    // reference is enough.
    preencheAutomatico([&modulo, anexo](const QString& e, const QString& m) {
        return digitacao::MontaDadosAnexos(modulo, anexo, e, m);
    });
}

// ---- the other annexes ---------------------------------------------------------------------------

namespace {

using Coluna = ds::DatasetTableModel::Column;

// Titles may carry accents and go through u8; field names are plain ASCII. Without a title the
// column gets an empty one.
Coluna col(const char* campo, const char* titulo = nullptr, const QString& formato = {}) {
    return {QString::fromLatin1(campo), titulo ? u8(titulo) : QString(), formato};
}

}  // namespace

TFrmDigXXIV::TFrmDigXXIV(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXIV, u8("Digitação do Anexo XXIV"), false, false, owner) {
    // The annex has no month: its rows are dated by DATA and VIGENCIA, and validaRegistro neither
    // checks a month nor writes ANO.
    auto* lei = adicionaTexto(LayoutEdicao, QStringLiteral("Lei"), QStringLiteral("LEI"));
    auto* data = adicionaData(LayoutEdicao, QStringLiteral("Data Lei"), QStringLiteral("DATA"));
    auto* vigencia = adicionaData(LayoutEdicao, u8("Vigência"), QStringLiteral("VIGENCIA"));
    auto* segmento = adicionaTexto(LayoutEdicao, QStringLiteral("Segmento"), QStringLiteral("SEGMENTO"));
    auto* valor = adicionaTexto(LayoutEdicao, QStringLiteral("Valor"), QStringLiteral("VALOR"));
    auto* tipo = adicionaTexto(LayoutEdicao, u8("Tipo Benefício"), QStringLiteral("TIPOBENEFICIO"));
    auto* finalidade =
        adicionaTexto(LayoutEdicao, QStringLiteral("Finalidade"), QStringLiteral("FINALIDADE"));
    // Seven fields are required besides the entity, each with its own message; the `true` goes
    // with the edits created by adicionaData. The grid shows only part of them.
    adicionaObrigatorioMensagem(lei, u8("Campo Lei Obrigatório!"));
    adicionaObrigatorioMensagem(data, u8("Campo Data da Lei Obrigatório!"), true);
    adicionaObrigatorioMensagem(vigencia, u8("Campo Vigência Obrigatório!"), true);
    adicionaObrigatorioMensagem(segmento, u8("Campo Segmento Obrigatório!"));
    adicionaObrigatorioMensagem(valor, u8("Campo Valor Obrigatório!"));
    adicionaObrigatorioMensagem(tipo, u8("Campo Tipo Benefício Obrigatório!"));
    adicionaObrigatorioMensagem(finalidade, u8("Campo Finalidade Obrigatório!"));
    DsDados->setColumns({col("ENTIDADE", "Entidade"), col("LEI", "Lei"), col("DATA", "Data Lei"),
                         col("VIGENCIA", "Vigência"), col("VALOR", "Valor", kFormatoValor)});
}

TFrmDigXXV::TFrmDigXXV(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXV, u8("Digitação do Anexo XXV"), false, false, owner) {
    // Also an annex without a month. EMPRESA is a field of its own here, apart from ENTIDADE,
    // which the base constructor binds to DBEdit2.
    auto* lei = adicionaTexto(LayoutEdicao, QStringLiteral("Lei"), QStringLiteral("LEI"));
    auto* data = adicionaData(LayoutEdicao, QStringLiteral("Data Lei"), QStringLiteral("DATA"));
    auto* vigencia = adicionaData(LayoutEdicao, u8("Vigência"), QStringLiteral("VIGENCIA"));
    auto* empresa =
        adicionaTexto(LayoutEdicao, QStringLiteral("Empresa Cadastrada"), QStringLiteral("EMPRESA"));
    adicionaObrigatorioMensagem(lei, u8("Campo Lei Obrigatório!"));
    adicionaObrigatorioMensagem(data, u8("Campo Data da Lei Obrigatório!"), true);
    adicionaObrigatorioMensagem(vigencia, u8("Campo Vigência Obrigatório!"), true);
    adicionaObrigatorioMensagem(empresa, u8("Campo Entidade Obrigatório!"));
    DsDados->setColumns({col("ENTIDADE", "Entidade"), col("LEI", "Lei"), col("DATA", "Data Lei")});
}

TFrmDigXXIX::TFrmDigXXIX(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXIX, u8("Digitação do Anexo XXIX"), false, false, owner) {
    // Dated by DATA, without a month. MOTIVO is required although the grid has no column for it.
    auto* data = adicionaData(LayoutEdicao, QStringLiteral("Data Proc."), QStringLiteral("DATA"));
    auto* processo = adicionaTexto(LayoutEdicao, QStringLiteral("Processo"), QStringLiteral("PROCESSO"));
    auto* motivo = adicionaTexto(LayoutEdicao, QStringLiteral("Motivo"), QStringLiteral("MOTIVO"));
    auto* responsavel = adicionaTexto(LayoutEdicao, u8("Responsável"), QStringLiteral("RESPONSAVEL"));
    adicionaObrigatorioMensagem(data, u8("Campo Data Obrigatório!"), true);
    adicionaObrigatorioMensagem(processo, u8("Campo Processo Obrigatório!"));
    adicionaObrigatorioMensagem(responsavel, u8("Campo Responsável Obrigatório!"));
    adicionaObrigatorioMensagem(motivo, u8("Campo Motivo Obrigatório!"));
    // The fourth column shows the responsible person its title names.
    DsDados->setColumns({col("ENTIDADE", "Entidade"), col("DATA", "Data"), col("PROCESSO", "Processo"),
                         col("RESPONSAVEL", "Responsável")});
}

TFrmDigXXX::TFrmDigXXX(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXX, u8("Digitação do Anexo XXX"), true, false, owner) {
    // An annex with a month. The edits kept in a variable are the ones made required below; TCE
    // process, reason, address, conclusion and value may stay empty.
    auto* processo = adicionaTexto(LayoutEdicao, QStringLiteral("Processo"), QStringLiteral("PROCESSO"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Processo TCE"), QStringLiteral("PROCESSO_TCE"));
    auto* periodo = adicionaTexto(LayoutEdicao, u8("Período das Contas"), QStringLiteral("PERIODO"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Motivo"), QStringLiteral("MOTIVO"));
    auto* responsavel = adicionaTexto(LayoutEdicao, u8("Responsável"), QStringLiteral("RESPONSAVEL"));
    DBEdit7 = adicionaTexto(LayoutEdicao, QStringLiteral("CPF"), QStringLiteral("CPF"));
    DBEdit7->setObjectName(QStringLiteral("DBEdit7"));
    // Room for a CPF with its punctuation: 11 digits, two dots and a dash make 14 characters.
    DBEdit7->setMaxLength(14);
    adicionaTexto(LayoutEdicao, u8("Endereço Responsável"), QStringLiteral("ENDRESP"));
    adicionaTexto(LayoutEdicao, u8("Conclusão"), QStringLiteral("CONCLUSAO"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Valor "), QStringLiteral("VALOR"));
    adicionaObrigatorioMensagem(processo, u8("Campo Processo Obrigatório!"));
    adicionaObrigatorioMensagem(periodo, u8("Campo Período das Contas Obrigatório!"));
    adicionaObrigatorioMensagem(responsavel, u8("Campo Responsável Obrigatório!"));
    adicionaObrigatorioMensagem(DBEdit7, u8("Campo CPF do Responsável Obrigatório!"));
    // Lets the form see the focus leaving the edit without a subclass of QLineEdit. eventFilter
    // compares with DBEdit7, so the pointer has to be set before this.
    DBEdit7->installEventFilter(this);
    DsDados->setColumns({col("ENTIDADE", "Entidade"), col("MES", "Mês"), col("ANO", "Ano"),
                         col("PROCESSO", "Processo"), col("PROCESSO_TCE", "Processo TCE/MT")});
}

// The event is checked and then passed on, so the edit still handles its own loss of focus.
bool TFrmDigXXX::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBEdit7 && event->type() == QEvent::FocusOut) DBEdit7Exit();
    return TFrmDigAnexo::eventFilter(watched, event);
}

// An empty text is let through so that the user can leave the field; the required-field check
// registered in the constructor covers it. An invalid number gives a warning and brings the focus
// back.
void TFrmDigXXX::DBEdit7Exit() {
    const QString cpf = DBEdit7->text();
    if (EstaVazio(cpf) || controls::TEvCheckCPF::IsValid(cpf)) return;
    ui::Dialogs::current().warning(msg_registro::Atencao, digitacao::CpfInvalido, this);
    DBEdit7->setFocus();
}

TFrmDigXXXI::TFrmDigXXXI(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXXI, u8("Digitação do Anexo XXXI"), true, false, owner) {
    // One table feeds both the edits and the grid, so their order and titles stay equal and a new
    // amount needs one entry here. VALOR_TOTAL is an edit like the others: nothing in this form
    // adds up the eleven amounts above it.
    const struct {
        const char* campo;
        const char* rotulo;
    } valores[] = {{"VALOR_SERV_PRF", "Contrib. Servidores da Prefeitura"},
                   {"VALOR_SERV_CAM", "Contrib. Servidores da Câmara"},
                   {"VALOR_SERV_ADM", "Contrib. Serv. da Admin. Indireta"},
                   {"VALOR_PATR_PRF", "Contrib. Patronal da Prefeitura"},
                   {"VALOR_PATR_CAM", "Contrib. Patronal da Câmara"},
                   {"VALOR_PATR_ADM", "Contrib. Patron. Admin. Indireta"},
                   {"VALOR_INAT_PEN", "Contrib. Inativos e Pensionistas"},
                   {"VALOR_APLC_FIN", "Resultado de Aplic. Financeiras"},
                   {"VALOR_COMP_FIN", "Receb. Compensação Financeira"},
                   {"VALOR_MULT_JUR", "Recebimento de Multas e Juros"},
                   {"VALOR_OUTR_REC", "Outras Receitas"},
                   {"VALOR_TOTAL", "Valor Total"}};
    std::vector<Coluna> colunas = {col("ENTIDADE", "Ent."), col("MES", "Mês"), col("ANO", "Ano")};
    for (const auto& v : valores) {
        adicionaTexto(LayoutEdicao, u8(v.rotulo), QString::fromLatin1(v.campo));
        colunas.push_back(col(v.campo, v.rotulo, kFormatoValor));
    }
    DsDados->setColumns(colunas);
    // Incluir numbers the new row from the stored rows.
    connect(BtnIncluir, &QPushButton::clicked, this, [this] {
        // Qt runs the slots of a signal in the order of their connection, so this one comes after
        // those connected in the base constructors. If the click did not lead to an inclusion, no
        // number is given and the focus stays where it is.
        if (Dados().state() != ds::DatasetState::Insert) return;
        Dados()
            .fieldByName(QStringLiteral("CODIGO"))
            .setAsInteger(digitacao::ProximoCodigoXXXI(this->dm()).toLongLong());
        DBEdit1->setFocus();
    });
}

TFrmDigXXXII::TFrmDigXXXII(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXXII, u8("Digitação do Anexo XXXII"), true, false, owner) {
    const QString formato = QStringLiteral("###,###,###,##0.00");
    // The four fields are the columns that PreencheAutomaticoXXXII writes, so a renamed column has
    // to change in its table of conditions as well.
    adicionaTexto(LayoutEdicao, QStringLiteral("Prov./Pensões"), QStringLiteral("VL_PROV"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Outros Ben.Prev."), QStringLiteral("VL_OUTR"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Despesa Admin."), QStringLiteral("VL_DADM"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Desp.Aplic.Finan."), QStringLiteral("VL_DAPL"));
    DsDados->setColumns({col("MES", "Mês"), col("ENTIDADE", "Ent."), col("ANO", "Ano"),
                         col("VL_PROV", "Proventos e Pensões", formato),
                         col("VL_OUTR", "Outros Ben.Previdenciários", formato),
                         col("VL_DADM", "Despesas Admin.", formato),
                         col("VL_DAPL", "Desp.com Aplic. Financeira", formato)});
    BtnPreencheAuto = new QPushButton(QStringLiteral("Preencher Valores Automaticamente"), this);
    BtnPreencheAuto->setObjectName(QStringLiteral("BtnPreencheAuto"));
    BtnPreencheAuto->setAutoDefault(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(BtnPreencheAuto);
    connect(BtnPreencheAuto, &QPushButton::clicked, this, &TFrmDigXXXII::BtnPreencheAutoClick);
}

void TFrmDigXXXII::BtnPreencheAutoClick() {
    TDM& modulo = dm();
    // preencheAutomatico checks the month and cancels a pending edit before it calls this, so the
    // filling finds its dataset free.
    preencheAutomatico([&modulo](const QString& e, const QString& m) {
        return digitacao::PreencheAutomaticoXXXII(modulo, e, m);
    });
}

TFrmDigXXXIII::TFrmDigXXXIII(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXXIII, u8("Digitação do Anexo XXXIII"), true, false, owner) {
    // The four amounts are typed and there is no automatic filling. The form adds no required
    // field to the month and entity of the base, so an amount may be left empty.
    adicionaTexto(LayoutEdicao, QStringLiteral("Vlr. Prefeitura"), QStringLiteral("VL_PREF"));
    adicionaTexto(LayoutEdicao, u8("Vlr. Câmara"), QStringLiteral("VL_CAMA"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Vlr. Admin. Ind."), QStringLiteral("VL_ADMI"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Vlr. Inativos"), QStringLiteral("VL_INAT"));
    DsDados->setColumns({col("ENTIDADE", "Ent."), col("MES", "Mês"), col("ANO", "Ano"),
                         col("VL_PREF", "Vlr. Prefeitura", kFormatoValor),
                         col("VL_CAMA", "Vlr. Câmara", kFormatoValor),
                         col("VL_ADMI", "Vlr. Admin. Indireta", kFormatoValor),
                         col("VL_INAT", "Vlr. Inativos e Pensionistas", kFormatoValor)});
}

TFrmDigXXXIV::TFrmDigXXXIV(TDM& dm, QWidget* owner)
    : TFrmDigAnexo(dm, dm.CdsXXXIV, u8("Digitação do Anexo XXXIV"), true, false, owner) {
    // Each rate AL_ has its legal basis in the field FU_ with the same ending, such as AL_PATRONAL
    // and FU_PATRONAL. The grid lists the rates with two decimals; the texts of the legal basis
    // are seen in the edits alone.
    adicionaTexto(LayoutEdicao, u8("Alíq. Patronal"), QStringLiteral("AL_PATRONAL"));
    adicionaTexto(LayoutEdicao, u8("Alíq. Servidor"), QStringLiteral("AL_SERVIDOR"));
    adicionaTexto(LayoutEdicao, u8("Alíq. Inativos"), QStringLiteral("AL_INATIVOS"));
    adicionaTexto(LayoutEdicao, u8("Alíq. Pensionista"), QStringLiteral("AL_PENSIONI"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Fundamento Legal Patrontal"), QStringLiteral("FU_PATRONAL"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Fundamento Legal Servidores"), QStringLiteral("FU_SERVIDOR"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Fundamento Legal Inativos"), QStringLiteral("FU_INATIVOS"));
    adicionaTexto(LayoutEdicao, QStringLiteral("Fundamento Legal Pensionistas"),
                  QStringLiteral("FU_PENSIONI"));
    DsDados->setColumns({col("ENTIDADE", "Ent."), col("MES", "Mês"), col("ANO", "Ano"),
                         col("AL_PATRONAL", "Alíq.Patronal", kFormatoValor),
                         col("AL_SERVIDOR", "Alíq.Servidor", kFormatoValor),
                         col("AL_INATIVOS", "Alíq.Inativo", kFormatoValor),
                         col("AL_PENSIONI", "Alíq.Pensionista", kFormatoValor)});
}

// ---- registration ---------------------------------------------------------------------------------

ORDAX_REGISTRA_TELA(TFrmDigVII, [](QWidget* owner) { return new TFrmDigVII(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigVIII, [](QWidget* owner) { return new TFrmDigVIII(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXIV, [](QWidget* owner) { return new TFrmDigXXIV(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXV, [](QWidget* owner) { return new TFrmDigXXV(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXIX, [](QWidget* owner) { return new TFrmDigXXIX(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXX, [](QWidget* owner) { return new TFrmDigXXX(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXXI, [](QWidget* owner) { return new TFrmDigXXXI(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXXII, [](QWidget* owner) { return new TFrmDigXXXII(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXXIII, [](QWidget* owner) { return new TFrmDigXXXIII(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDigXXXIV, [](QWidget* owner) { return new TFrmDigXXXIV(*DM, owner); })
