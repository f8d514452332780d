/*
 * Simulates the year-end closing on a local copy of the condia journal and prints previous
 * balances, movement and current balances by account. Monta drives the run: it stores the
 * parameters that the queries read, CALCULO posts rows with IE 35, REVERSO posts rows with IE 36
 * when the month is December, and montaLinhas builds the report rows. Closing amounts are summed
 * from the database through CdsAu while the postings go to CdsCondia, so simulated rows do not
 * feed later sums. montaLinhas sees what was last saved to the work file, so the steps must save
 * before it runs. SpeedButton1Click lays out the report, runs Monta and prints, after which
 * Encerra closes the datasets and deletes the file.
 */
#include "reports/analise_orcamento.h"

#include "common/arquivo_trabalho.h"
#include "common/routines.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "platform/dataset/work_pulse.h"
#include "platform/widgets/dialogs.h"
#include "reports/elementos_relatorio.h"
#include "reports/registro_subanexo.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <set>
#include <utility>

using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace {

// The order matters: montaLinhas writes v[i] into the column named at index i. The same names,
// prefixed with TOT, form the columns that marcaTotais fills and the group footer sums, so a
// rename must also reach consultaContas and layoutAnalise.
const char* const kValores[] = {"DEVANT", "CREANT", "DEVMOV", "CREMOV", "DEVSAL", "CRESAL"};

// A function-local static, so the folder is shared by every AnaliseOrcamento in the process and
// stays as set until DefinirPastaTrabalho changes it.
QString& pastaTrabalho() {
    static QString pasta;
    return pasta;
}

// A date as the closing sums write it: 'mm/dd/yyyy' (quoted).
QString dataSql(const QDate& d) {
    // Month comes first here, with slashes. consultaCopia instead passes DataFim as received, day
    // first with dots, so the two forms must not be swapped.
    return QStringLiteral("'") + d.toString(QStringLiteral("MM/dd/yyyy")) + QStringLiteral("'");
}

// "0.00" on the workstation's settings: decimal comma, no grouping.
QString texto(const db::Decimal& v) {
    return v.rounded(2).toPtBr(false);
}

// Closing rows fill one side and leave the other null (see grava), so a null amount has to count
// as zero when the journal is read back.
db::Decimal valor(ds::Field& f) {
    return f.isNull() ? db::Decimal() : f.asCurrency();
}

// Gives account codes one form, upper case without trailing blanks. Sorting, binary search and
// prefix tests in montaLinhas compare codes directly and would miss matches if one side skipped
// this.
QString maiusculo(const QString& codigo) {
    return ds::convert::withoutTrailingBlanks(codigo.toUpper());
}

}  // namespace

// Cuts a summary code down to its significant part. A code whose 5th and 6th characters are not
// "00" comes back whole, as "351101" does; otherwise trailing zeros go, down to one character at
// least: "351100" gives "3511" and "300000" gives "3".
QString PrefixoAnalise(const QString& balco) {
    if (balco.mid(4, 2) != QLatin1String("00")) return balco;
    int p = std::min<int>(6, int(balco.size()));
    while (p > 1 && balco.at(p - 1) == u'0') --p;
    return balco.left(p);
}

// Turns the prefix into what montaLinhas searches for. One character means the exact code, "3"
// giving "300000"; two to five characters match whatever begins with them, "3511" giving "3511%";
// a full code, or an empty one, is returned unchanged and matched exactly.
QString PadraoAnalise(const QString& prefixo) {
    if (prefixo.size() == 1) return prefixo + QStringLiteral("00000");
    if (prefixo.size() >= 2 && prefixo.size() <= 5) return prefixo + QStringLiteral("%");
    return prefixo;
}

// ---- the simulation

AnaliseOrcamento::AnaliseOrcamento(TDM& dm)
    : dm_(dm), DspAtu(dm.Conexao), DspCondia(dm.Conexao), DspAu(dm.Conexao), DspAnalitico(dm.Conexao) {
    CdsAtu.setProvider(&DspAtu);
    CdsAu.setProvider(&DspAu);
    CdsAnalitico.setProvider(&DspAnalitico);
    CdsCondia.onPostError = [](ds::ClientDataset&, const ds::DatasetError& e) {
        TrataErro(QString::fromUtf8(e.what()));
    };
    CdsCondia.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        return info.kind == ds::UpdateKind::Delete ? ds::ReconcileAction::Cancel
                                                   : ds::ReconcileAction::Correct;
    };
}

// Removes the work file even when the last run ended without printing.
AnaliseOrcamento::~AnaliseOrcamento() {
    Encerra();
}

// The file name is fixed, so instances using the same folder share one file. Runs must not
// overlap, because Monta and Encerra both delete it.
QString AnaliseOrcamento::ArquivoTrabalho() {
    return CaminhoTrabalho(pastaTrabalho(), QStringLiteral("kavro_i.xml"));
}

void AnaliseOrcamento::DefinirPastaTrabalho(const QString& pasta) {
    pastaTrabalho() = pasta;
}

db::Decimal AnaliseOrcamento::Arredonda(int Decimal, const db::Decimal& Valor) {
    return ArredondaValor(Valor, Decimal);
}

// A sum over no rows comes back from SQL as null, and this turns it into zero so the callers can
// subtract without testing. Values already held as Decimal are taken directly; others go through
// their text form.
db::Decimal AnaliseOrcamento::VarToFloat(const QVariant& Valor) {
    if (!Valor.isValid() || Valor.isNull()) return {};
    if (Valor.userType() == qMetaTypeId<db::Decimal>()) return Valor.value<db::Decimal>();
    return db::Decimal::fromText(Valor.toString(), db::Decimal::TextForm::Plain);
}

// Returns a condition that starts with AND, so it can only follow an existing where clause. The
// alias must be the table name or alias used in that query.
QString AnaliseOrcamento::FiltroEmpresa(const QString& alias) const {
    if (parametros_.CodEMP != QLatin1String("0") && !parametros_.CodEMP.isEmpty())
        return QStringLiteral(" AND ") + alias + QStringLiteral(".EMPRESA = '") +
               SoNumeros(parametros_.CodEMP) + QStringLiteral("'");
    // Consolidated and group scopes ("0") sum every entity.
    return {};
}

// Rows with IE 35 stay out because CALCULO posts its own in their place. In SQL a null IE does not
// satisfy ie<>35 either, so such rows are not copied.
QString AnaliseOrcamento::consultaCopia() const {
    return QStringLiteral("select * from condia where datae<='") + parametros_.DataFim +
           QStringLiteral("' and ie<>35 ") + FiltroEmpresa(QStringLiteral("CONDIA")) +
           QStringLiteral(" order by balco");
}

// Lists the candidate accounts: those used in condia with their title in conpla_venk, joined by
// union with the conpla accounts whose code ends in "00". No entity filter applies here; accounts
// without amounts are dropped later by montaLinhas. The zero columns exist to be filled in memory.
// The final order is positional (ORDEM, D_C, BALCO), so moving a column changes the sort, and the
// report's group relies on ORDEM coming first.
QString AnaliseOrcamento::consultaContas() const {
    QString zeros;
    for (const char* c : kValores)
        zeros += QStringLiteral(", cast(0 as numeric(18,2)) as ") + QString::fromLatin1(c);
    // Amounts that the system total adds (see marcaTotais).
    for (const char* c : kValores)
        zeros += QStringLiteral(", cast(0 as numeric(18,2)) as TOT") + QString::fromLatin1(c);
    return QStringLiteral(
               "select distinct substring(condia.balco from 1 for 1) as ORDEM, cast(condia.balco as "
               "varchar(6)) "
               "as BALCO, cast(substring(conpla_venk.titco from 1 for 50) as varchar(50)) as NOME_CONTA, "
               "cast(conpla_venk.d_c as char(1)) as D_C, substring(condia.balco from 2 for 1) as TIP") +
           zeros +
           QStringLiteral(
               ", cast(' ' as varchar(2)) as GRUPO from condia inner join conpla_venk on condia.balco = "
               "conpla_venk.balco and condia.empresa = conpla_venk.empresa where condia.balco is not null "
               "union select substring(balco from 1 for 1), cast(balco as varchar(6)), "
               "cast(substring(titco from 1 for 50) as varchar(50)), cast(d_c as char(1)), "
               "substring(balco from 2 for 1)") +
           zeros +
           QStringLiteral(
               ", cast(' ' as varchar(2)) from conpla where substring(balco from 5 for 2)='00' "
               "order by 1, 4, 2");
}

// Totals debits and credits of one exact account in the database, skipping the IE values in the
// list; rows with a null IE are skipped too, since not in is not true for null. condicao must be
// empty or begin with "and". It reopens CdsAu, so it must not be called while a loop is still
// reading that dataset.
AnaliseOrcamento::Somas AnaliseOrcamento::soma(const QString& balco, const QString& condicao,
                                               const QString& ieExcluidos) {
    CdsAu.close();
    CdsAu.setCommandText(
        QStringLiteral("select sum(debit) as DEB, sum(credi) as CRE from condia where balco='") + balco +
        QStringLiteral("' and ie not in (") + ieExcluidos + QStringLiteral(") ") + condicao +
        FiltroEmpresa(QStringLiteral("CONDIA")));
    CdsAu.open();
    Somas s{VarToFloat(CdsAu.fieldByName(QStringLiteral("DEB")).value()),
            VarToFloat(CdsAu.fieldByName(QStringLiteral("CRE")).value())};
    CdsAu.close();
    return s;
}

// Writes one closing row into the in-memory copy. The optional parts of Linha are stored only when
// present, so an unused side stays null instead of becoming 0.
void AnaliseOrcamento::grava(const Linha& l, const QDate& data) {
    // Closing rows are numbered after the copy's own rows, so none of them is ever replaced.
    const int numero = baseSequencia_ + sequencia_;
    if (CdsCondia.locate(QStringLiteral("SEQUENCIA"), numero))
        CdsCondia.edit();
    else
        CdsCondia.append();
    auto f = [this](const char* nome) -> ds::Field& {
        return CdsCondia.fieldByName(QString::fromLatin1(nome));
    };
    f("SEQUENCIA").setAsInteger(numero);
    f("SEQ").setAsInteger(sequencia_);
    f("EMPRESA").setAsInteger(SoNumeros(parametros_.CodEMP).toInt());
    f("DATAE").setValue(data);
    f("IE").setAsInteger(l.ie);
    f("IMP").setAsInteger(lote_);
    if (!l.balco.isEmpty()) f("BALCO").setValue(l.balco);
    if (l.histo) f("HISTO").setAsInteger(*l.histo);
    if (l.comDebito) f("DEBIT").setAsDecimal(l.debit);
    if (l.comCredito) f("CREDI").setAsDecimal(l.credi);
    if (!l.titco.isEmpty()) f("TITCO").setValue(l.titco);
    if (!l.discri.isEmpty()) f("DISCRI").setValue(l.discri);
    if (!l.tipo.isEmpty()) f("TIPO").setValue(l.tipo);
    // The number advances before the post, so a row that fails to post leaves a gap and its number
    // is not used again. An error while the fields are being set comes earlier and leaves the
    // number free for the next row.
    ++sequencia_;
    try {
        CdsCondia.post();
    } catch (const std::exception&) {
        CdsCondia.cancel();
    }
}

// Posts one side of an entry; the caller must make a second call for the opposite side. "debit" in
// upper or lower case selects DEBIT and any other text selects CREDI.
void AnaliseOrcamento::Salva_condia(const QString& Balco, int Histo, const QDate& Data,
                                    const db::Decimal& Valor, int Ie, const QString& Tipo) {
    Linha l;
    l.balco = Balco;
    l.histo = Histo;
    l.ie = Ie;
    if (Tipo.compare(QLatin1String("debit"), Qt::CaseInsensitive) == 0) {
        l.debit = Valor;
        l.comDebito = true;
    } else {
        l.credi = Valor;
        l.comCredito = true;
    }
    try {
        grava(l, Data);
    } catch (const std::exception&) {
        // An error raised while fields were being set leaves the dataset in edit or insert state.
        // Cancelling drops the half-filled row, and the closing goes on without it.
        if (CdsCondia.state() == ds::DatasetState::Edit || CdsCondia.state() == ds::DatasetState::Insert)
            CdsCondia.cancel();
    }
}

// Adds a title row that opens a batch. It has no BALCO and no amounts, so montaLinhas skips it and
// it does not affect any balance. lote_ must be set first, because grava copies it into IMP.
void AnaliseOrcamento::cabecalhoLote(int ie, const QString& titulo, const QDate& data) {
    Linha l;
    l.ie = ie;
    l.titco = titulo;
    try {
        grava(l, data);
    } catch (const std::exception&) {
        if (CdsCondia.state() == ds::DatasetState::Edit || CdsCondia.state() == ds::DatasetState::Insert)
            CdsCondia.cancel();
    }
}

void AnaliseOrcamento::salvaCopia(ds::PacketFormat formato) {
    GravaArquivoTrabalho(CdsCondia, ArquivoTrabalho(), formato);
}

// Simulates the closing of the result accounts. a is the 1 January debit balance of 351101, b the
// 1 January credit balance of 361101, and c the debit balance of 491101 up to Data, all without IE
// 35 rows. Returns 1 when the copy was saved and -1 on a failure other than one of the work file.
int AnaliseOrcamento::CALCULO(const QDate& Data) {
    try {
        const QString primeiroDia =
            QStringLiteral(" and extract(month from datae)=1 and extract(day from datae)=1");
        const QString ate = QStringLiteral(" and datae<=") + dataSql(Data);
        const QString ie = QStringLiteral("35");
        Somas s = soma(QStringLiteral("351101"), primeiroDia, ie);
        const db::Decimal a = s.deb - s.cre;
        s = soma(QStringLiteral("361101"), primeiroDia, ie);
        const db::Decimal b = s.cre - s.deb;
        s = soma(QStringLiteral("491101"), ate, ie);
        const db::Decimal c = s.deb - s.cre;
        const db::Decimal zero;
        // Splits c by sign into two non-negative amounts, at most one of them above zero: c = -100
        // gives e = 100 and f = 0, while c = 150 gives e = 0 and f = 150. The tests below can then
        // work without signs.
        const db::Decimal e = c < zero ? -c : zero;
        const db::Decimal f = c >= zero ? c : zero;

        // The working copy: read once, never applied (it has no way back to the database).
        CdsCondia.close();
        DspCondia.setSql(consultaCopia());
        CdsCondia.setProvider(&DspCondia);
        CdsCondia.setCommandText(consultaCopia());
        CdsCondia.open();
        CdsCondia.setProvider(nullptr);
        // Takes the highest SEQUENCIA in the copy as the base. If it is 5000, the first closing
        // row gets 5001, since sequencia_ starts at 1.
        baseSequencia_ = 0;
        for (CdsCondia.first(); !CdsCondia.eof(); CdsCondia.next())
            baseSequencia_ =
                std::max(baseSequencia_, int(CdsCondia.fieldByName(QStringLiteral("SEQUENCIA")).asInteger()));

        const QString debito = QStringLiteral("debit");
        const QString credito = QStringLiteral("credi");
        // These rows carry IE 35 and the date Data, the end of the period, so montaLinhas normally
        // counts them as movement and not as previous balance.
        auto linha = [&](const char* balco, int histo, const db::Decimal& v, const QString& lado) {
            Salva_condia(QString::fromLatin1(balco), histo, Data, v, 35, lado);
        };

        lote_ = 700;
        cabecalhoLote(35, QStringLiteral("SISTEMA PATRIMONIAL"), Data);
        if (b > zero && !e.isZero()) {
            linha("391101", 466, e, debito);
            linha("361101", 468, e, credito);
        }
        // e fits inside a, so 351101 takes it whole: with a = 300 and e = 100, 391101 is debited
        // 100 and 351101 credited 100.
        if (!a.isZero() && !e.isZero() && e < a) {
            linha("391101", 496, e, debito);
            linha("351101", 467, e, credito);
        }
        // e exceeds a, so 351101 takes a and the rest goes to 361101. With a = 60 and e = 100,
        // 391101 is debited 60 and 40, 351101 is credited 60 and 361101 credited 40.
        if (!a.isZero() && !e.isZero() && e > a) {
            linha("391101", 465, a, debito);
            linha("391101", 466, e - a, debito);
            linha("351101", 467, a, credito);
            linha("361101", 482, e - a, credito);
        }
        // f fits inside b: with b = 100 and f = 40, 361101 is debited 40 against a credit of 40 in
        // 391101.
        if (b > zero && !f.isZero() && f < b) {
            linha("391101", 484, f, credito);
            linha("361101", 494, f, debito);
        }
        // f exceeds b, so 361101 gives up b and the excess goes to 351101: with b = 100 and f =
        // 150, 361101 is debited 100 and 351101 debited 50, against credits of 100 and 50 in
        // 391101.
        if (b > zero && !f.isZero() && f > b) {
            linha("391101", 493, b, credito);
            linha("361101", 495, b, debito);
            linha("391101", 484, f - b, credito);
            linha("351101", 482, f - b, debito);
        }
        if (!a.isZero() && !f.isZero()) {
            linha("391101", 484, f, credito);
            linha("351101", 482, f, debito);
        }
        // Together with the next test, this covers an opening where a and b are both zero, in
        // which none of the earlier tests can post. The whole of f then goes to 351101, or the
        // whole of e to 361101.
        if ((a + b).isZero() && !f.isZero()) {
            linha("391101", 484, f, credito);
            linha("351101", 482, f, debito);
        }
        if ((a + b).isZero() && !e.isZero()) {
            linha("391101", 466, e, debito);
            linha("361101", 468, e, credito);
        }

        lote_ = 701;
        cabecalhoLote(35, QStringLiteral("SISTEMA ECONOMICO"), Data);
        // Brings 491101 to zero. With c = 150 it is credited 150 against a debit in 451101; with c
        // = -100 it is debited 100 against a credit in 461101, the sign being turned so that
        // amounts stay positive.
        if (c >= zero) {
            linha("491101", 492, c, credito);
            linha("451101", 491, c, debito);
        } else {
            linha("491101", 469, -c, debito);
            linha("461101", 470, -c, credito);
        }
        // Outside December this is the last save, so it is the version that montaLinhas loads.
        salvaCopia(ds::PacketFormat::Xml);
        return 1;
    } catch (const ErroArquivoTrabalho&) {
        // A work file error must reach SpeedButton1Click, which shows its message, so it is passed
        // on before the general handler can turn it into -1.
        throw;
    } catch (...) {
        return -1;
    }
}

void AnaliseOrcamento::restosAPagar(const QDate& Data, int passo) {
    static const char* const categorias[] = {
        "b.catec not like '3.1%'",
        "b.catec like '3.1%' and b.catec not like '3.1.90.13%'",
        "b.catec like '3.1.90.13%'",
    };
    static const char* const contas[] = {"321102", "321104", "321105"};
    const QString categoria = QString::fromLatin1(categorias[passo]);
    const QString juncoes = QStringLiteral(
        " inner join desdis b on a.ficha=b.ficha inner join vincodigo v on v.vingrupo=b.vingrupo and "
        "v.vincodigo=b.vincodigo");
    const QString filtros = QStringLiteral(" and b.extra='N' and ") + categoria +
                            FiltroEmpresa(QStringLiteral("B")) +
                            QStringLiteral(" group by b.tipoorc,v.empresa");

    // Committed amounts, then the payments merged in by budget type and entity.
    struct Diferenca {
        QVariant tipoorc, empresa;
        db::Decimal credi, debit;
    };
    std::vector<Diferenca> linhas;
    // Finds the line for a type and entity, treating null as equal to null so such groups also
    // merge. The pointer leads into the vector and is valid only until the next push_back.
    auto procura = [&](const QVariant& tipo, const QVariant& empresa) -> Diferenca* {
        for (Diferenca& d : linhas)
            if (d.tipoorc.isNull() == tipo.isNull() && d.empresa.isNull() == empresa.isNull() &&
                (tipo.isNull() || d.tipoorc.toString() == tipo.toString()) &&
                (empresa.isNull() || d.empresa.toString() == empresa.toString()))
                return &d;
        return nullptr;
    };
    ds::ClientDataset& q = CdsAu;
    q.close();
    q.setCommandText(QStringLiteral("select b.tipoorc,v.empresa,cast(sum(a.vadem) as numeric(18,2)) as CREDI,"
                                    "cast(0 as numeric(18,2)) as DEBIT from despes a") +
                     juncoes + QStringLiteral(" where a.datae<=") + dataSql(Data) + filtros);
    q.open();
    for (q.first(); !q.eof(); q.next())
        linhas.push_back({q.fieldByName(QStringLiteral("TIPOORC")).value(),
                          q.fieldByName(QStringLiteral("EMPRESA")).value(),
                          VarToFloat(q.fieldByName(QStringLiteral("CREDI")).value()),
                          {}});
    q.close();
    q.setCommandText(QStringLiteral("select b.tipoorc,v.empresa,cast(sum(a.vapag) as numeric(18,2)) as DEBIT,"
                                    "cast(0 as numeric(18,2)) as CREDI from viewvapag a") +
                     juncoes + QStringLiteral(" where a.dtpag<=") + dataSql(Data) + filtros);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QVariant tipo = q.fieldByName(QStringLiteral("TIPOORC")).value();
        const QVariant empresa = q.fieldByName(QStringLiteral("EMPRESA")).value();
        const db::Decimal pago = VarToFloat(q.fieldByName(QStringLiteral("DEBIT")).value());
        // A payment group without a commitment group still gets a line, with a credit of zero, so
        // its difference comes out negative.
        if (Diferenca* d = procura(tipo, empresa))
            d->debit += pago;
        else
            linhas.push_back({tipo, empresa, {}, pago});
    }
    q.close();

    for (const Diferenca& d : linhas) {
        const db::Decimal diferenca = d.credi - d.debit;
        // Groups paid in full produce no row. With 1000 committed and 600 paid, 400 is credited;
        // with 1000 and 1000 the group is skipped.
        if (Arredonda(2, diferenca).isZero()) continue;
        Linha l;
        l.balco = QString::fromLatin1(contas[passo]);
        l.ie = 36;
        l.tipo = d.tipoorc.isNull() ? QString() : d.tipoorc.toString();
        l.discri = passo == 2 ? QStringLiteral("Empenhada no exercício")
                              : QStringLiteral("Parte transf. da conta 325101");
        l.credi = passo == 1 ? diferenca : Arredonda(2, diferenca);
        l.comCredito = true;
        grava(l, Data);
    }
}

// Simulates the budget closing on the copy left open by CALCULO, so it must run after it. The sums
// leave out IE 34, 35 and 36, which keeps closings already in the journal out of the amounts.
int AnaliseOrcamento::REVERSO(const QDate& Data) {
    // The journal's own budget closing is replaced by the simulated one.
    for (CdsCondia.first(); !CdsCondia.eof();) {
        ds::Field& ie = CdsCondia.fieldByName(QStringLiteral("IE"));
        // Deleting moves the cursor to the following row, so next() is called only when the row is
        // kept. The IE 35 rows just posted by CALCULO are kept.
        if (!ie.isNull() && (ie.asInteger() == 34 || ie.asInteger() == 36))
            CdsCondia.deleteRecord();
        else
            CdsCondia.next();
    }
    salvaCopia(ds::PacketFormat::Xml);

    const QString ate = QStringLiteral(" and datae<=") + dataSql(Data);
    const QString ies = QStringLiteral("34,35,36");
    Somas s = soma(QStringLiteral("163101"), ate, ies);
    // x is the credit balance of 163101 and r the debit balance of 153101. They are taken with
    // opposite signs so that both are normally positive and can be compared below.
    const db::Decimal x = s.cre - s.deb;
    s = soma(QStringLiteral("153101"), ate, ies);
    const db::Decimal r = s.deb - s.cre;
    const db::Decimal zero;

    lote_ = 800;
    cabecalhoLote(36, QStringLiteral("SISTEMA ORCAMENTARIO"), Data);
    salvaCopia(ds::PacketFormat::Binary);

    // Reads the balance of each matching account, with the sign chosen so that an open balance is
    // positive, and also returns the number of accounts found. The results are copied and CdsAu
    // closed before anything is posted.
    auto porConta = [&](const QString& padroes, bool creditoMenosDebito) {
        std::vector<std::pair<QString, db::Decimal>> contas;
        CdsAu.close();
        CdsAu.setCommandText(
            QStringLiteral("select balco, sum(debit) as DEB, sum(credi) as CRE from condia where (") +
            padroes + QStringLiteral(") and ie not in (34,35,36)") + ate +
            FiltroEmpresa(QStringLiteral("CONDIA")) + QStringLiteral(" group by balco order by balco"));
        CdsAu.open();
        for (CdsAu.first(); !CdsAu.eof(); CdsAu.next()) {
            const db::Decimal deb = VarToFloat(CdsAu.fieldByName(QStringLiteral("DEB")).value());
            const db::Decimal cre = VarToFloat(CdsAu.fieldByName(QStringLiteral("CRE")).value());
            contas.emplace_back(CdsAu.fieldByName(QStringLiteral("BALCO")).asString(),
                                creditoMenosDebito ? cre - deb : deb - cre);
        }
        const int linhas = CdsAu.recordCount();
        CdsAu.close();
        return std::make_pair(contas, linhas);
    };
    // Closes the accounts under 1611 and 1621 by debiting their credit balance; the revenue
    // accounts under 1511 and 1521 are closed below by crediting their debit balance. Zero or
    // reversed balances are left as they are.
    const auto despesa = porConta(QStringLiteral("balco like '1611%' or balco like '1621%'"), true);
    for (const auto& [conta, v] : despesa.first)
        if (v > zero) Salva_condia(conta, 471, Data, v, 36, QStringLiteral("debit"));
    const auto receita = porConta(QStringLiteral("balco like '1511%' or balco like '1521%'"), false);
    for (const auto& [conta, v] : receita.first)
        if (v > zero) Salva_condia(conta, 471, Data, v, 36, QStringLiteral("credi"));
    // The test is on accounts found, not on positive balances. It moves x from 163101 to 153101,
    // leaving r - x there for the result entry below.
    if (receita.second > 0) {
        Salva_condia(QStringLiteral("163101"), 472, Data, x, 36, QStringLiteral("debit"));
        Salva_condia(QStringLiteral("153101"), 473, Data, x, 36, QStringLiteral("credi"));
    }

    // Result of the year.
    const QString resumo =
        QStringLiteral(
            "Valor transf. da conta 153101-Receita Arrecadada, resultado da exec financ/orcam "
            "a saber: Receita Arrec:") +
        texto(r) + QStringLiteral(" Despesa Realizd:") + texto(x);
    Linha resultado;
    resultado.ie = 36;
    // Clears what remains in 153101. With r = 1000 and x = 900, 132101 is debited 100 and 153101
    // credited 100; with r = 900 and x = 1000, 142101 is credited 100 and 153101 debited 100.
    // Equal amounts take this first branch with zero values.
    if (x >= r) {
        resultado.balco = QStringLiteral("142101");
        resultado.credi = x - r;
        resultado.comCredito = true;
        resultado.discri = resumo + QStringLiteral("  Deficit Verif:") + texto(x - r);
        // Goes through grava directly because Salva_condia has no way to store the explanatory
        // text in DISCRI.
        grava(resultado, Data);
        Salva_condia(QStringLiteral("153101"), 477, Data, x - r, 36, QStringLiteral("debit"));
    } else {
        resultado.balco = QStringLiteral("132101");
        resultado.debit = r - x;
        resultado.comDebito = true;
        resultado.discri = resumo + QStringLiteral("  Superav Verif:") + texto(r - x);
        grava(resultado, Data);
        Salva_condia(QStringLiteral("153101"), 476, Data, r - x, 36, QStringLiteral("credi"));
    }

    // Commitments carried over.
    s = soma(QStringLiteral("325101"), ate, ies);
    const db::Decimal p = s.cre - s.deb;
    // Clears the credit balance of 325101 with a single debit; the three steps of restosAPagar
    // then post the credits by expense category. With no balance, the whole batch is left out,
    // title row included.
    if (!p.isZero()) {
        lote_ = 801;
        cabecalhoLote(36, QStringLiteral("SISTEMA PATRIMONIAL"), Data);
        Linha l;
        l.ie = 36;
        l.balco = QStringLiteral("325101");
        l.debit = p;
        l.comDebito = true;
        grava(l, Data);
        for (int passo = 0; passo < 3; ++passo) restosAPagar(Data, passo);
    }

    // The batch number depends on what came before: the financial batch becomes 803 when batch 801
    // was written, and 802 when it was not.
    ++lote_;
    s = soma(QStringLiteral("242101"), ate, ies);
    const db::Decimal t = s.cre - s.deb;
    if (!t.isZero()) {
        ++lote_;
        cabecalhoLote(36, QStringLiteral("SISTEMA FINANCEIRO"), Data);
        Linha d;
        d.ie = 36;
        d.balco = QStringLiteral("242101");
        d.debit = t;
        d.comDebito = true;
        d.discri = QStringLiteral("Saldo desta conta transferido para conta 241101");
        grava(d, Data);
        Linha c;
        c.ie = 36;
        c.balco = QStringLiteral("241101");
        c.credi = t;
        c.comCredito = true;
        c.discri = QStringLiteral("Saldo Transferido da conta 242101");
        grava(c, Data);
    }
    // Replaces the earlier saves with the complete closing. Rows posted after this point would not
    // reach the report.
    salvaCopia(ds::PacketFormat::Xml);
    return 1;
}

// Prepares the copy, runs the closing steps and builds the rows. parametros_ has to be set first,
// since consultaCopia and FiltroEmpresa read it.
void AnaliseOrcamento::Monta(const ParametrosAnexos& parametros, bool dezembro) {
    parametros_ = parametros;
    const QString arquivo = ArquivoTrabalho();
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) QFile::remove(arquivo);
    CdsAtu.close();
    CdsAtu.setCommandText(consultaCopia());
    CdsAtu.open();
    // Stores the untouched copy first, before any closing row exists; the later saves overwrite
    // it.
    GravaArquivoTrabalho(CdsAtu, arquivo, ds::PacketFormat::Binary);
    CdsAtu.close();

    // Restarts the numbering for each run, so that repeated prints number their closing rows in
    // the same way.
    sequencia_ = 1;
    const QDate fim =
        QDate::fromString(QString(parametros_.DataFim).replace(u'.', u'/'), QStringLiteral("dd/MM/yyyy"));
    CALCULO(fim);
    if (dezembro) REVERSO(fim);
    montaLinhas();
}

void AnaliseOrcamento::montaLinhas() {
    // The copy as the steps left it, sorted by account so each pattern is one run of entries.
    CdsAnt.close();
    CdsAnt.loadFromFile(ArquivoTrabalho());
    std::vector<Lancamento> diario;
    diario.reserve(std::size_t(CdsAnt.recordCount()));
    for (CdsAnt.first(); !CdsAnt.eof(); CdsAnt.next()) {
        ds::Field& balco = CdsAnt.fieldByName(QStringLiteral("BALCO"));
        // Leaves out the batch title rows, which have no account.
        if (balco.isNull()) continue;
        diario.push_back({maiusculo(balco.asString()), CdsAnt.fieldByName(QStringLiteral("DATAE")).asDate(),
                          valor(CdsAnt.fieldByName(QStringLiteral("DEBIT"))),
                          valor(CdsAnt.fieldByName(QStringLiteral("CREDI")))});
        ds::WorkPulse::beat();
    }
    CdsAnt.close();
    std::stable_sort(diario.begin(), diario.end(),
                     [](const Lancamento& a, const Lancamento& b) { return a.balco < b.balco; });

    // Previous balances run to the day before the period, except that in January the entries of
    // 1 January (the year's opening) belong to them; the movement is the rest of the period, so
    // the current balance is the balance at the period's end.
    const QDate inicio = QDate::fromString(parametros_.DataIni, QStringLiteral("dd.MM.yyyy"));
    const QDate fim = QDate::fromString(parametros_.DataFim, QStringLiteral("dd.MM.yyyy"));
    const QDate fimAnterior = inicio.month() == 1 && inicio.day() == 1 ? inicio : inicio.addDays(-1);

    // Sums one pattern over the sorted journal: a binary search finds the first code not below the
    // key, and the scan stops at the first code that no longer matches. This depends on the sort
    // above, which puts codes sharing a prefix side by side.
    auto soma = [&](const QString& padrao, Somas& ant, Somas& mov) {
        ant = {};
        mov = {};
        const bool prefixo = padrao.endsWith(u'%');
        const QString chave = maiusculo(prefixo ? padrao.chopped(1) : padrao);
        auto it = std::lower_bound(diario.begin(), diario.end(), chave,
                                   [](const Lancamento& l, const QString& k) { return l.balco < k; });
        for (int n = 0; it != diario.end(); ++it) {
            if (prefixo ? !it->balco.startsWith(chave) : it->balco != chave) break;
            if ((++n & 1023) == 0) ds::WorkPulse::beat();  // a system's run is most of the journal
            // For a period starting on 1 March, entries up to the last day of February go to the
            // previous balance, and those from 1 March to the end date to the movement. Later
            // entries count in neither.
            if (it->data <= fimAnterior) {
                ant.deb += it->debit;
                ant.cre += it->credi;
            } else if (it->data <= fim) {
                mov.deb += it->debit;
                mov.cre += it->credi;
            }
        }
    };

    CdsAnalitico.close();
    CdsAnalitico.setCommandText(consultaContas());
    CdsAnalitico.open();
    CdsAnalitico.first();
    while (!CdsAnalitico.eof()) {
        const QString prefixo =
            PrefixoAnalise(maiusculo(CdsAnalitico.fieldByName(QStringLiteral("BALCO")).asString()));
        Somas ant, mov;
        soma(PadraoAnalise(prefixo), ant, mov);
        const bool devedora =
            CdsAnalitico.fieldByName(QStringLiteral("D_C")).asString() == QLatin1String("D");
        db::Decimal v[6];
        // The balance stays in the column of the account's own nature, even when it is reversed: a
        // debit account with 20 debited and 50 credited shows -30 under debit, not 30 under
        // credit. The other column keeps its zero.
        if (devedora)
            v[0] = Arredonda(2, ant.deb - ant.cre);
        else
            v[1] = Arredonda(2, ant.cre - ant.deb);
        v[2] = Arredonda(2, mov.deb);
        v[3] = Arredonda(2, mov.cre);
        if (devedora)
            v[4] = v[0] + mov.deb - mov.cre;
        else
            v[5] = v[1] + mov.cre - mov.deb;
        CdsAnalitico.edit();
        // Replaces the code with its short form, so "351100" prints as "3511". marcaTotais relies
        // on this form to tell which rows contain others.
        CdsAnalitico.fieldByName(QStringLiteral("BALCO")).setValue(prefixo);
        for (int i = 0; i < 6; ++i)
            CdsAnalitico.fieldByName(QString::fromLatin1(kValores[i])).setAsDecimal(v[i]);
        CdsAnalitico.post();
        const bool zerada =
            std::all_of(std::begin(v), std::end(v), [](const db::Decimal& d) { return d.isZero(); });
        // Rows without amounts are dropped, except the one-character rows that stand for a whole
        // system. As above, deleting already brings the next row under the cursor.
        if (zerada && prefixo.size() > 1)
            CdsAnalitico.deleteRecord();
        else
            CdsAnalitico.next();
        ds::WorkPulse::beat();
    }
    marcaTotais();
    CdsAnalitico.first();
}

// The system total adds every printed row that no other printed row of the system contains (a
// row of a two- to five-character prefix contains the rows whose code begins with it), once per
// code: each entry then counts once in its system's total.
void AnaliseOrcamento::marcaTotais() {
    // The codes are collected in a first pass because a containing row can come after the rows it
    // contains: the query sorts by D_C before the code.
    std::vector<QString> prefixos;
    for (CdsAnalitico.first(); !CdsAnalitico.eof(); CdsAnalitico.next())
        prefixos.push_back(CdsAnalitico.fieldByName(QStringLiteral("BALCO")).asString());
    std::set<QString> contados;
    for (CdsAnalitico.first(); !CdsAnalitico.eof(); CdsAnalitico.next()) {
        const QString codigo = CdsAnalitico.fieldByName(QStringLiteral("BALCO")).asString();
        const bool contido = std::any_of(prefixos.begin(), prefixos.end(), [&](const QString& p) {
            return p.size() >= 2 && p.size() <= 5 && p != codigo && codigo.startsWith(p);
        });
        // With rows "3511", "351101" and "361101", the second is contained in the first, so only
        // "3511" and "361101" add to the total. A code listed twice counts at its first row;
        // skipped rows keep zero in their TOT columns.
        if (contido || !contados.insert(codigo).second) continue;
        CdsAnalitico.edit();
        for (const char* c : kValores)
            CdsAnalitico.fieldByName(QStringLiteral("TOT") + QString::fromLatin1(c))
                .setValue(CdsAnalitico.fieldByName(QString::fromLatin1(c)).value());
        CdsAnalitico.post();
    }
}

// Runs after each print and again in the destructor; a repeated call finds the datasets closed and
// no file to remove.
void AnaliseOrcamento::Encerra() {
    CdsAnt.close();
    CdsAnalitico.close();
    CdsCondia.close();
    CdsAtu.close();
    CdsAu.close();
    const QString arquivo = ArquivoTrabalho();
    if (!arquivo.isEmpty() && QFile::exists(arquivo)) QFile::remove(arquivo);
}

// ---- the report form

namespace {

// The widths add up to 284 (18, 74 and six times 32) and are scaled to the page in
// SpeedButton1Click. The field names must be those produced by consultaContas.
LayoutAnexo layoutAnalise() {
    LayoutAnexo layout;
    layout.nome = QStringLiteral("Relatorio");
    layout.pipeline = QStringLiteral("DbpAnalitico");
    layout.coresAlternadas = false;
    layout.colunas = {
        Coluna(QStringLiteral("Código"), QStringLiteral("BALCO"), 18, {}, HAlign::Left, false,
               QStringLiteral("Contas")),
        // The account's title prints whole, wrapping in its column.
        Coluna(QStringLiteral("Nome da Conta"), QStringLiteral("NOME_CONTA"), 74, {}, HAlign::Left, true)};
    const double largura = 32;
    const QString anteriores = QStringLiteral("Saldos Anteriores");
    const QString movimento = QStringLiteral("Movimento");
    const QString atuais = QStringLiteral("Saldos Atuais");
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Devedores"), QStringLiteral("DEVANT"), largura, false, anteriores));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Credores"), QStringLiteral("CREANT"), largura, false, anteriores));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Débito"), QStringLiteral("DEVMOV"), largura, false, movimento));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Crédito"), QStringLiteral("CREMOV"), largura, false, movimento));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Devedores"), QStringLiteral("DEVSAL"), largura, false, atuais));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Credores"), QStringLiteral("CRESAL"), largura, false, atuais));
    return layout;
}

}  // namespace

TFrmAnexo_I::TFrmAnexo_I(TDM& dm) : TFrmRelatorioAnexo(dm), Analise(dm) {}

QString TFrmAnexo_I::Titulo() {
    return QStringLiteral("TCE MS - ORÇAMENTO - Análise da Execução para o Exercício seguinte");
}

// Builds the report definition before the data exists: the report is tied to CdsAnalitico, which
// Monta fills only afterwards.
void TFrmAnexo_I::SpeedButton1Click() {
    const LayoutAnexo layout = layoutAnalise();
    report::Report& r = CriaRelatorio(layout, Analise.CdsAnalitico);
    report::ReportDef& def = r.definition();

    // Letter paper, portrait: the frame's columns narrowed to the page.
    const double fator = elementos::retrato(def, report::Paper::Letter);

    // A group per system with its totals.
    report::GroupDef grupo;
    grupo.name = QStringLiteral("ppGroup1");
    grupo.field = QStringLiteral("ORDEM");
    def.groups.push_back(grupo);
    report::BandDef& rodape = def.addBand(BandKind::GroupFooter, 6, grupo.name);
    rodape.name = QStringLiteral("ppGroupFooterBand1");
    double x = 0;
    for (const ColunaAnexo& c : layout.colunas) {
        const double w = c.largura * fator;
        // Columns without a number format are text and get no total, but their width still moves x
        // so that the totals line up under their columns.
        if (c.formato.isEmpty()) {
            x += w;
            continue;
        }
        report::VariableDef v;
        v.name = QStringLiteral("Total") + c.campo;
        v.kind = report::VariableKind::Sum;
        // Sums the TOT column, not the printed one, because printed rows can contain each other
        // and would be counted twice. Resetting by group starts each system at zero.
        v.field = QStringLiteral("TOT") + c.campo;
        v.resetGroup = grupo.name;
        def.variables.push_back(v);
        ElementDef e;
        e.kind = ElementKind::Variable;
        e.name = QStringLiteral("ppTotal") + c.campo;
        e.variable = v.name;
        e.x = x;
        e.y = 1;
        e.width = w;
        e.height = 4;
        e.displayFormat = FormatoValor;
        e.align = HAlign::Right;
        e.font.size = 7;
        e.font.bold = true;
        rodape.elements.push_back(e);
        x += w;
    }
    ElementDef rotulo;
    rotulo.kind = ElementKind::Label;
    rotulo.name = QStringLiteral("ppLabelTotalSistema");
    rotulo.text = QStringLiteral("TOTAL DO SISTEMA");
    rotulo.x = 0;
    rotulo.y = 1;
    // Spans the two text columns, less 2 units that keep the label apart from the first total.
    rotulo.width = (layout.colunas[0].largura + layout.colunas[1].largura) * fator - 2;
    rotulo.height = 4;
    rotulo.align = HAlign::Right;
    rotulo.font.size = 8;
    rotulo.font.bold = true;
    rodape.elements.push_back(rotulo);

    PreparaCabecalho(Titulo());

    // The guard runs when the method is left, after Imprime, because printing still reads
    // CdsAnalitico. It also cleans up when the work file fails or another exception passes
    // through.
    const auto encerra = qScopeGuard([this] { Analise.Encerra(); });
    try {
        // The budget closing is simulated only when the month field begins with "12"; for other
        // months only CALCULO's entries are added.
        Analise.Monta(parametros(), controles().EdtMes.left(2) == QLatin1String("12"));
    } catch (const ErroArquivoTrabalho& e) {
        ui::Dialogs::current().warning(QStringLiteral("Atenção"), e.mensagem());
        return;
    }
    Imprime();
}

ORDAX_REGISTRA_SUBANEXO(TFrmAnexo_I)
