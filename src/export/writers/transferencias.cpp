/*
 * Writes the two transfer files (TRB and TFR) and the unpaid commitments file (RSP). The transfer
 * files share one routine, steered by a constant that holds what differs between them. It
 * validates and registers each transfer as it is read and sums it into two in-memory tables, one
 * for origins and one for the details under them; after the last row it writes each origin
 * followed by its details. The commitments file is written while read, with a second dataset
 * looking up registered values that replace the computed ones. All three use the dataset CdsAux,
 * so they cannot overlap and must leave it closed and unfiltered.
 */
#include "export/writers/transferencias.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "export/dotacao_restos.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "export/writers/comum.h"
#include "export/writers/escrita.h"
#include "platform/dataset/client_dataset.h"

#include <QDir>

#include <vector>

namespace {

using namespace escrita;

// ---- transfers

// One text column of a staging table: its width, how the record writes it ("N" or "S"; empty
// when the record does not carry it) and whether it is part of the row's key.
struct CampoEstagio {
    // The width serves three purposes: the size of the staging column, the cut applied to key
    // values, and the width written in the record.
    const char* nome;
    int tamanho;
    const char* tipoRet;
    bool chave;
};

// A staging table: text columns, one amount, SEQUENCIA and (records 11) SEQUE1. Rows of equal key
// are summed into one; rows keep the order of their first appearance.
class Estagio {
  public:
    // Only stores the description. cria() must run before the first acumula(), as the dataset has
    // no columns until then.
    Estagio(const QString& nome, std::vector<CampoEstagio> campos, const char* campoValor, bool comSeque1)
        : cds_(nome),
          campos_(std::move(campos)),
          campoValor_(QString::fromLatin1(campoValor)),
          comSeque1_(comSeque1) {}

    void cria() {
        for (const CampoEstagio& c : campos_)
            cds_.addField(
                ds::FieldDef::make(QString::fromLatin1(c.nome), ds::FieldType::FixedChar, c.tamanho));
        // Amounts stay exact: a currency column where a floating one would round.
        cds_.addField(ds::FieldDef::make(campoValor_, ds::FieldType::Currency));
        // Numbers the rows and thereby gives the writing order. SEQUE1 in the detail table holds
        // the SEQUENCIA of the origin row it belongs to.
        cds_.addField(ds::FieldDef::make(QStringLiteral("SEQUENCIA"), ds::FieldType::Integer));
        if (comSeque1_) cds_.addField(ds::FieldDef::make(QStringLiteral("SEQUE1"), ds::FieldType::Integer));
        cds_.createDataSet();
        // Rows are walked in the order they were created, whatever their keys.
        cds_.setIndexFieldNames(QStringLiteral("SEQUENCIA"));
    }

    // Adds Valor to the row of the key that `valores` (one per text column, in column order)
    // holds, creating it with the next number of `sequencia`; answers the row's SEQUENCIA.
    int acumula(const QStringList& valores, const db::Decimal& Valor, int& sequencia, int seque1 = 0) {
        // Collects the key's names and values in parallel, leaving out columns that are carried
        // but do not identify the row.
        QStringList nomes;
        QVariantList chave;
        for (size_t i = 0; i < campos_.size(); ++i)
            if (campos_[i].chave) {
                nomes << QString::fromLatin1(campos_[i].nome);
                // The stored column keeps only its width, so the uncut value would never match it
                // again: a 14-character account in a 12-character column would start a new row for
                // each transfer.
                chave << cabe(valores[int(i)], campos_[i].tamanho);
            }
        // A successful search also places the cursor on the row, which is what edit() then
        // changes.
        if (cds_.locate(nomes.join(u';'), chave)) {
            cds_.edit();
        } else {
            cds_.append();
            // A new row starts from an explicit zero, so the addition below is the same for new
            // and existing rows.
            cds_.fieldByName(campoValor_).setValue(QVariant::fromValue(db::Decimal()));
            // The counter belongs to the caller and is shared by both tables. A first transfer
            // takes 1 for its origin and 2 for its detail; a second one from the same origin to
            // another destination finds origin 1 and takes 3. Gaps within a table are therefore
            // normal.
            cds_.fieldByName(QStringLiteral("SEQUENCIA")).setValue(sequencia++);
        }
        // An existing row is rewritten too. This leaves its key unchanged, but a column outside
        // the key takes the value of the latest transfer. `valores` must have one entry per
        // column, as it is read by position.
        for (size_t i = 0; i < campos_.size(); ++i)
            cds_.fieldByName(QString::fromLatin1(campos_[i].nome)).setValue(valores[int(i)]);
        // An existing row keeps the same parent, because the detail key contains all the columns
        // of the origin key.
        if (comSeque1_) cds_.fieldByName(QStringLiteral("SEQUE1")).setValue(seque1);
        ds::Field& total = cds_.fieldByName(campoValor_);
        // Two transfers of 100 and 50 with equal keys leave one row of 150.
        total.setValue(QVariant::fromValue(total.asDecimal() + Valor));
        cds_.post();
        // Read after posting, while the cursor is still on the row. The caller passes this number
        // on as the details' SEQUE1.
        return cds_.fieldByName(QStringLiteral("SEQUENCIA")).asInteger();
    }

    // The current row's record body: its written columns in order, then the amount.
    QString corpo(GeraOrdax& k) {
        // The order of the column list is the layout of the record. A column with an empty type is
        // skipped, although it stays in the table for other uses.
        QString t;
        for (const CampoEstagio& c : campos_)
            if (*c.tipoRet)
                t += k.Ret(QString::fromLatin1(c.tipoRet), texto(QString::fromLatin1(c.nome)), c.tamanho);
        return t + k.Ret(V, cds_.fieldByName(campoValor_).asDecimal(), 13);
    }

    // A text column of the current row as it was set (the fixed column's blanks dropped).
    QString texto(const QString& nome) {
        return ds::convert::withoutTrailingBlanks(cds_.fieldByName(nome).asString());
    }

    // Gives the writing loop the cursor and the filter. corpo() and texto() read whatever row this
    // dataset stands on.
    ds::ClientDataset& cds() { return cds_; }

  private:
    // What a fixed column of that width keeps of the value, so that the key compares alike.
    static QString cabe(const QString& valor, int tamanho) { return valor.left(tamanho); }

    ds::ClientDataset cds_;
    std::vector<CampoEstagio> campos_;
    QString campoValor_;
    bool comSeque1_;
};

// The parts of a bank account in the court's normal form.
struct PartesConta {
    // Used for both sides of a transfer, so that origin and destination can be held at the same
    // time.
    QString banco, agencia, conta, digito;
};

// Copies the parts out of the generator, where Valida_Conta_Corrente leaves them. Take the copy
// right after validating one account, since validating the next one overwrites them.
PartesConta partesAtuais(const GeraOrdax& k) {
    return {k.BancoConta, k.AgenciaConta, k.NumeroConta, k.DigitoConta};
}

// One side's account columns of the transfer query: X is the DESCON alias, Lado "Origem" or
// "Destino".
QString colunasConta(const QString& X, const QString& Lado, bool contaTce) {
    // Builds four columns named after the side, such as bancoOrigem and contaCorrenteOrigem, and
    // ends in a comma, so another column must follow. Class 3 has a fixed account number, while
    // classes 4 and 5 take theirs from balco_tce. When the XML columns are used, a null number or
    // a null digit makes the joined text null, and the account becomes twelve zeros.
    return QStringLiteral("case when ") + X + QStringLiteral(".CLASSPI = '3' then '999' when ") + X +
           QStringLiteral(".CLASSPI = '4' then '888' when ") + X +
           QStringLiteral(".CLASSPI = '5' then '777' else Coalesce(") + X +
           QStringLiteral(".BANCO, '000') end AS banco") + Lado + QStringLiteral(", case when ") + X +
           QStringLiteral(".CLASSPI = '3' then '9999' when ") + X +
           QStringLiteral(".CLASSPI = '4' then '8888' when ") + X +
           QStringLiteral(".CLASSPI = '5' then '7777' else COALESCE(") + X +
           (contaTce ? QStringLiteral(".AGENCIA_XML, '0000')") : QStringLiteral(".AGENCIA, '0000')")) +
           QStringLiteral(" end AS agencia") + Lado + QStringLiteral(", case when ") + X +
           QStringLiteral(".CLASSPI = '3' then '999999999999' when ") + X +
           QStringLiteral(".CLASSPI = '4' then ") + X + QStringLiteral(".balco_tce when ") + X +
           QStringLiteral(".CLASSPI = '5' then ") + X + QStringLiteral(".balco_tce else coalesce(") +
           (contaTce ? QString(X + QStringLiteral(".CONTA_XML || ") + X +
                               QStringLiteral(".DV_CONTA_XML, '000000000000')"))
                     : QString(X + QStringLiteral(".CONTA, '000000000000')"))) +
           QStringLiteral(" end AS contaCorrente") + Lado + QStringLiteral(", ") + X +
           QStringLiteral(".Classpi AS tipoConta") + Lado + QStringLiteral(", ");
}

// A null in one of the three parts makes the whole source null; TFR's comparison is then not true
// and the transfer is not selected.
const QString kFonteOrigem = QStringLiteral("OL.FONgrupo||OL.FONcodigo||OL.vingrupo");
const QString kFonteDestino = QStringLiteral("DL.FONgrupo||DL.FONcodigo||DL.vingrupo");

// The month's transfers of the entity; `filtro` is what tells one file's transfers.
QString sqlTransferencias(const ContextoGeracao& c, const QString& filtro) {
    // The organ and unit are put into the query as literals, so all rows carry the values of the
    // options. Transfers come one per row, without sums: adding them up is the work of the staging
    // tables. Only the origin's entity is tested, so the destination side may be null, which is
    // why its columns have defaults.
    const bool contaTce = c.kit.ContaTceAtual == QLatin1String("S");
    return QStringLiteral("SELECT O.EMPRESA, ") + TextoSql(c.opcoes.orgao) +
           QStringLiteral(" AS CODORGAO, ") + TextoSql(c.opcoes.unidade) + QStringLiteral(" AS CodUnid, ") +
           colunasConta(QStringLiteral("O"), QStringLiteral("Origem"), contaTce) +
           colunasConta(QStringLiteral("D"), QStringLiteral("Destino"), contaTce) + kFonteOrigem +
           QStringLiteral(" AS CODFONTERECURSOORIGEM, ") + kFonteDestino +
           QStringLiteral(
               " AS CODFONTERECURSODESTINO, O.Conta AS Conta1, D.Conta AS Conta2, "
               "COALESCE(T.VALOR, 0) AS vlTransferencia "
               "FROM TRANSFERENCIA T "
               "LEFT JOIN DESCON_DETALHE OL ON OL.CONTAD = T.CONTADORIGEM "
               "LEFT JOIN DESCON O ON O.CONTA = OL.CONTA "
               "LEFT JOIN DESCON_DETALHE DL ON DL.CONTAD = T.CONTADDESTINO "
               "LEFT JOIN DESCON D ON D.CONTA = DL.conta "
               "WHERE O.EMPRESA = ") +
           TextoSql(c.kit.EmpresaGeracao) + QStringLiteral(" AND EXTRACT(MONTH FROM t.dtlan) = ") +
           TextoSql(c.kit.MesReferencia) + QStringLiteral(" AND ") + filtro;
}

// What tells TRB from TFR.
struct Transferencias {
    // Chooses the filter, the column lists, the checks and the register entries.
    bool trb;
    const char* codigo;
    // The line's width without the record type and the line number, which have to be the same for
    // records 10 and 11 of a file.
    int largura;
    const char* legenda10;
    const char* legenda11;
    int branco10;  // filler of record 10
};

// For record 10 the columns (32), the amount (13) and the filler (24) make 69, and for record 11
// the columns (56) and the amount (13) do so as well. Changing a width in the column lists means
// changing these numbers too.
const Transferencias kTRB{
    true, "TRB", 69, "10 – Conta Bancária/Caixa Origem", "11 – Conta Bancária/Caixa Destino", 24};
// Here it is 32 + 13 + 6 = 51 for record 10 and 38 + 13 = 51 for record 11.
const Transferencias kTFR{
    false, "TFR", 51, "10 – Detalhamento da Fonte de Recurso Origem", "11 – Conta Bancária/Caixa Destino", 6};

// Both lists have the same eight positions and widths and differ only in their names, so one value
// list (chave1) fills either. Since all the columns are keys, there is one record 10 per account
// and source.
std::vector<CampoEstagio> camposTemp1(bool trb) {
    if (trb)
        return {{"CODORGAO", 2, "N", true},        {"CODUNID", 2, "N", true},
                {"BANCOORIGEM", 3, "N", true},     {"AGENCIAORIGEM", 4, "N", true},
                {"CONTAORIGEM", 12, "N", true},    {"DIGVERIFORIGEM", 1, "S", true},
                {"TIPOCONTAORIGEM", 2, "N", true}, {"FONTERECURSO", 6, "N", true}};
    return {{"CODORGAO", 2, "N", true},        {"CODUNID", 2, "N", true},
            {"BancoOri", 3, "N", true},        {"AgenciaOri", 4, "N", true},
            {"ContaCorOri", 12, "N", true},    {"DigVerifOri", 1, "S", true},
            {"TipoContaOrigem", 2, "N", true}, {"CodFonteRecursoOrigem", 6, "N", true}};
}

// The account texts that key the journal's entries keep their check digit after a full
// twelve-digit number: they are as wide as the journal's account.
constexpr int kContaLnc = 20;

// The first columns repeat the origin key, which binds a detail to a single origin row. In the TRB
// list, ContaOri and ContaDes are carried for the accounting-entry keys only: they are neither
// written nor compared. The order must match the way linha2 is put together in geraTransferencias.
std::vector<CampoEstagio> camposTemp2(bool trb) {
    if (trb)
        return {{"CodOrgao", 2, "N", true},        {"CodUnid", 2, "N", true},
                {"BancoOri", 3, "N", true},        {"AgenciaOri", 4, "N", true},
                {"ContaCorOri", 12, "N", true},    {"ContaOri", kContaLnc, "", false},
                {"DigVerifOri", 1, "S", true},     {"TipoContaOrigem", 2, "N", true},
                {"CodFonteRecurso", 6, "N", true}, {"codUnidadeDestino", 2, "N", true},
                {"BancoDes", 3, "N", true},        {"AgenciaDes", 4, "N", true},
                {"ContaCorDes", 12, "N", true},    {"ContaDes", kContaLnc, "", false},
                {"DigVerifDes", 1, "S", true},     {"TipoContaDestino", 2, "N", true}};
    return {{"CodOrgao", 2, "N", true},
            {"codUnid", 2, "N", true},
            {"BancoOri", 3, "N", true},
            {"AgenciaOri", 4, "N", true},
            {"ContaCorOri", 12, "N", true},
            {"DigVerifOri", 1, "S", true},
            {"TipoContaOrigem", 2, "N", true},
            {"CodFonteRecursoOrigem", 6, "N", true},
            {"CodFonteRecursoDestino", 6, "N", true}};
}

void geraTransferencias(ContextoGeracao& c, const Transferencias& t) {
    GeraOrdax& k = c.kit;
    ds::ClientDataset& q = c.dm.CdsAux;
    const QString codigo = QString::fromLatin1(t.codigo);
    k.NomeArquivo = codigo + k.MesAno;
    if (!k.Criar_Arquivo()) return;

    // Origins in temp1, details in temp2; only the latter has the SEQUE1 link.
    Estagio temp1(QStringLiteral("CdsTemp1"), camposTemp1(t.trb),
                  t.trb ? "VALORTRANSFORIGEM" : "vlDecrescido", false);
    Estagio temp2(QStringLiteral("CdsTemp2"), camposTemp2(t.trb), t.trb ? "vlTransfDestino" : "vlAcrescido",
                  true);
    temp1.cria();
    temp2.cria();
    const QString legenda10 = QString::fromUtf8(t.legenda10);
    const QString legenda11 = QString::fromUtf8(t.legenda11);
    k.RegistroAtual = legenda10;
    // TRB takes transfers whose account, digit and class differ as a whole, and also those where
    // an account number is null, since `<>` would not be true for them. The loop below compares
    // the accounts again as they will be identified in the file. TFR looks only at the two
    // sources.
    const QString filtro =
        t.trb ? QStringLiteral(
                    "( ( O.CONTA_XML IS NULL OR D.CONTA_XML IS NULL ) OR "
                    "(O.CONTA_XML||O.dv_conta_xml||O.CLASSPI <> D.CONTA_XML||D.dv_conta_xml||D.CLASSPI ) )")
              : QString(QStringLiteral("( ") + kFonteOrigem + QStringLiteral(" <> ") + kFonteDestino +
                        QStringLiteral(" )"));
    k.Abre_Registro(sqlTransferencias(c, filtro), q);

    // Without transfers the file is still closed below, but no staging rows, work copies or
    // records are produced.
    if (!q.isEmpty()) {
        // One counter for both tables, so it must not be restarted between them.
        int sequencia = 1;
        const QString orgaoTela = c.opcoes.orgao;
        const QString unidadeTela = c.opcoes.unidade;
        while (!q.eof()) {
            const QString orgao = campo(q, "CODORGAO");
            const QString unidade = campo(q, "CODUNID");
            const QString empresa = campo(q, "EMPRESA");
            const QString contaOrigem = campo(q, "CONTACORRENTEORIGEM");
            const QString tipoOrigem = campo(q, "TIPOCONTAORIGEM");
            const QString contaDestino = campo(q, "CONTACORRENTEDESTINO");
            const QString tipoDestino = campo(q, "TIPOCONTADESTINO");
            const QString fonteOrigem = campo(q, "CODFONTERECURSOORIGEM");
            const QString fonteDestino = campo(q, "CODFONTERECURSODESTINO");
            const db::Decimal vlTransferencia = valor(q, "VLTRANSFERENCIA");

            if (EstaVazio(orgao)) comum::logOrgaoVazio(k, k.SequenciaLinha);
            // One bank account and type on both sides moves nothing between accounts.
            if (t.trb && contaOrigem + tipoOrigem == contaDestino + tipoDestino) {
                // The cursor has to move before the `continue`, otherwise the loop would stay on
                // this row for ever.
                k.Proximo_Registro();
                continue;
            }

            // Besides its checks this call fills the account parts in `k` that the next line
            // copies, so the two must stay together.
            c.validadores.Valida_Conta_Corrente(tipoOrigem, empresa, campo(q, "BANCOORIGEM"),
                                                campo(q, "AGENCIAORIGEM"), contaOrigem);
            const PartesConta origem = partesAtuais(k);
            // Stays empty for TFR, which has no destination account and does not use it.
            PartesConta destino;
            if (t.trb) {
                c.validadores.Valida_Conta_Corrente(tipoDestino, empresa, campo(q, "BANCODESTINO"),
                                                    campo(q, "AGENCIADESTINO"), contaDestino);
                destino = partesAtuais(k);
                // TRB moves money under the destination's source, so that source is checked
                // against both accounts.
                c.validadores.Valida_Fonte_Conta(fonteDestino, contaOrigem);
                c.validadores.Valida_Fonte_Conta(fonteDestino, contaDestino);
            } else {
                // In TFR the account is the same on both sides, so both sources are checked
                // against the origin account.
                c.validadores.Valida_Fonte_Conta(fonteOrigem, contaOrigem);
                c.validadores.Valida_Fonte_Conta(fonteDestino, contaOrigem);
            }

            // TRB moves money between accounts under the destination's source; TFR moves it
            // between two sources of the origin account.
            const QString fonte10 = t.trb ? fonteDestino : fonteOrigem;
            // The outflow is on the origin account in both files and differs only in its source.
            // Each transfer is registered singly here, not from the summed rows.
            c.registros.Soma_Fonte_Recurso(orgaoTela, unidadeTela, origem.banco, origem.agencia, origem.conta,
                                           origem.digito, tipoOrigem, fonte10, QStringLiteral("SAI"), codigo,
                                           vlTransferencia);
            // The inflow balances the outflow. A TRB of 100 from account A to B under source S
            // gives 100 out of A and 100 into B, both under S; a TFR of 100 from S1 to S2 gives
            // 100 out under S1 and 100 in under S2, both on A.
            if (t.trb)
                c.registros.Soma_Fonte_Recurso(orgaoTela, unidadeTela, destino.banco, destino.agencia,
                                               destino.conta, destino.digito, tipoDestino, fonteDestino,
                                               QStringLiteral("ENT"), codigo, vlTransferencia);
            else
                c.registros.Soma_Fonte_Recurso(orgaoTela, unidadeTela, origem.banco, origem.agencia,
                                               origem.conta, origem.digito, tipoOrigem, fonteDestino,
                                               QStringLiteral("ENT"), codigo, vlTransferencia);

            // The values must follow the column order of camposTemp1.
            const QStringList chave1{orgao,        unidade,       origem.banco, origem.agencia,
                                     origem.conta, origem.digito, tipoOrigem,   fonte10};
            // Whether the origin row is new or already there, its number comes back and links the
            // detail added below.
            const int seque1 = temp1.acumula(chave1, vlTransferencia, sequencia);
            QStringList linha2 = chave1;
            if (t.trb) {
                // Position 5 is where ContaOri stands in the TRB detail list, between the account
                // number and its digit. Inserting elsewhere would shift all the values after it.
                linha2.insert(5, contaOrigem);
                // The destination's unit is the same one as the origin's, because the query knows
                // only the unit from the options.
                linha2 << unidade << destino.banco << destino.agencia << destino.conta << contaDestino
                       << destino.digito << tipoDestino;
            } else {
                // For TFR the detail key is the origin key plus the destination's source, so one
                // origin has one detail per source it was moved to.
                linha2 << fonteDestino;
            }
            temp2.acumula(linha2, vlTransferencia, sequencia, seque1);
            k.Proximo_Registro();
        }

        // Work copies of the staged rows beside the program.
        const QString pasta = c.registros.PastaPrograma;
        // Done before the filter below is set, while the detail table still shows all its rows.
        GravaArquivoTrabalho(temp1.cds(), QDir(pasta).filePath(QStringLiteral("temporario1.XML")));
        GravaArquivoTrabalho(temp2.cds(), QDir(pasta).filePath(QStringLiteral("temporario2.XML")));

        ds::ClientDataset& r10 = temp1.cds();
        ds::ClientDataset& r11 = temp2.cds();
        for (r10.first(); !r10.eof(); r10.next()) {
            // Set again for each origin, because the inner loop leaves the label of record 11
            // behind.
            k.RegistroAtual = legenda10;
            k.Grava_Linha(QStringLiteral("10") + temp1.corpo(k) + k.Ret(S, QString(), t.branco10) +
                          numeroLinha(k));
            // Narrows the details to this origin: those whose SEQUE1 equals its SEQUENCIA. The
            // filter is replaced on each pass of the outer loop.
            r11.setFilter(QStringLiteral(" SEQUE1 = ") + TextoSql(campo(r10, "SEQUENCIA")));
            r11.setFiltered(true);
            // first() is called after the filter changes, so the walk starts at the first detail
            // of this origin.
            for (r11.first(); !r11.eof(); r11.next()) {
                k.RegistroAtual = legenda11;
                k.Grava_Linha(QStringLiteral("11") + temp2.corpo(k) + numeroLinha(k));
                // The rest of the loop body is for TRB only.
                if (!t.trb) continue;
                // Each record 11 gives two entries, one for the origin's and one for the
                // destination's account text. They come from the wider carried columns, not from
                // the 12-character ones that the record shows.
                if (c.opcoes.gerarPlanoConta)
                    for (const char* lado : {"ContaOri", "ContaDes"})
                        c.registros.GravaLNC(QStringLiteral(" Conta   = ") +
                                                 TextoSql(temp2.texto(QString::fromLatin1(lado))) +
                                                 QStringLiteral(" and Evento = '3.R.058' "),
                                             QStringLiteral("15"), QStringLiteral("58"));
                // Runs for each TRB detail, with or without the option: the `if` above governs
                // only its loop.
                k.UltimaLinha.clear();
            }
        }
        r11.setFiltered(false);
        r11.setFilter(QString());
    }
    // Outside the block, so an empty result is closed as well.
    q.close();
    k.Fechar_Arquivo(t.largura);
}

// ---- unpaid commitments

QString sqlRestos(const ContextoGeracao& c) {
    const GeraOrdax& k = c.kit;
    // The same expression has to appear in the select list and in the GROUP BY, so it is built
    // once and used in both places.
    const QString dotacao = dotacao_restos::Expressao(c.opcoes.dotacao2012);
    const QString mes = TextoSql(k.MesReferencia);
    // Used as a single value, so cadcli may not hold more than one row.
    const QString exercicio = QStringLiteral("(SELECT CADCLI.mexer FROM cadcli)");
    // The inner query works per commitment key (PKEMP), with payments and liquidations of the
    // month fetched by subqueries that give 0 when there are none. Only payments whose BALCO
    // begins with 3211 count. The outer query drops PKEMP and sums the rows that agree in the nine
    // descriptive columns, ordered by year and commitment number.
    return QStringLiteral("WITH TABRSP AS (SELECT ") + TextoSql(c.opcoes.orgao) +
           QStringLiteral(" AS CODORGAO, substring(B.codlo_ant FROM 3 FOR 2) AS UnidAnt, ") + dotacao +
           QStringLiteral(
               " AS DOTORIGP2002, C.EMPRESA, EXTRACT(YEAR FROM B.DATAE) AS ANO_RESTO, B.pkEmp AS PKEMP, "
               "B.nempg AS NROEMPENHO, b.datae AS DTEMPENHO, e.nome AS NomeCredor, "
               "b.coduni_ms AS CodUni_MS, cast(sum(b.vadem) as numeric(14,2)) as VlOriginal, "
               "COALESCE((SELECT CAST(SUM(Z.VALOR) AS NUMERIC(14,2)) FROM RATEIO_PAGAMENTO Z "
               "INNER JOIN DESPES Y ON Y.PKEMP = Z.PKEMP "
               "INNER JOIN DESDIS W ON W.FICHA = Y.FICHA "
               "WHERE Z.PKEMP = B.PKEMP AND W.BALCO LIKE '3211%' "
               "AND EXTRACT(YEAR FROM Y.DATAE) = EXTRACT(YEAR FROM B.DATAE) "
               "AND W.EMPRESA = C.EMPRESA AND EXTRACT(MONTH FROM Z.DTLAN) = ") +
           mes + QStringLiteral(" AND EXTRACT(YEAR FROM Z.DTLAN) = ") + exercicio +
           QStringLiteral(
               "), 0) AS VlBaixaPgto, "
               "COALESCE((SELECT CAST(SUM(V.VADEM) AS NUMERIC(14,2)) FROM VIEWLIQ V "
               "WHERE V.PKEMP = B.PKEMP AND EXTRACT(MONTH FROM V.DATAE) = ") +
           mes + QStringLiteral(" AND EXTRACT(YEAR FROM V.DATAE) = ") + exercicio +
           QStringLiteral(
               "), 0) AS VLLIQUIDADO ") +
           dotacao_restos::OrigemEmpenhos(TextoSql(k.EmpresaGeracao)) + QStringLiteral(" GROUP BY ") + dotacao +
           QStringLiteral(
               ", substring(B.codlo_ant FROM 3 FOR 2), C.EMPRESA, EXTRACT(YEAR FROM B.DATAE), B.PKEMP, "
               "B.NEMPG, B.DATAE, E.NOME, b.coduni_ms) "
               "SELECT CODORGAO, UNIDANT, DOTORIGP2002, EMPRESA, ANO_RESTO, NROEMPENHO, DTEMPENHO, "
               "NOMECREDOR, CODUNI_MS, SUM(VLORIGINAL) AS VLORIGINAL, SUM(VLBAIXAPGTO) AS VLBAIXAPGTO, "
               "SUM(VLLIQUIDADO) AS VLLIQUIDADO FROM TABRSP GROUP BY 1,2,3,4,5,6,7,8,9 ORDER BY 5,6");
}

}  // namespace

void Gera_TRB(ContextoGeracao& c) {
    geraTransferencias(c, kTRB);
}

void Gera_TFR(ContextoGeracao& c) {
    geraTransferencias(c, kTFR);
}

void Gera_RSP(ContextoGeracao& c) {
    GeraOrdax& k = c.kit;
    // Stays open on the commitments through the whole loop, while `liq` is closed and reopened for
    // each of them; one dataset could not do both.
    ds::ClientDataset& q = c.dm.CdsAux;
    ds::ClientDataset& liq = c.dm.CdsAux3;
    const QString legenda10 = QStringLiteral("10 - Detalhamento dos Restos a Pagar");
    k.NomeArquivo = QStringLiteral("RSP") + k.MesAno;
    k.RegistroAtual = legenda10;
    if (!k.Criar_Arquivo()) return;

    // A registered liquidation whose allocation is none of the entity's commitments' would be left
    // out in silence: the log names it.
    for (const dotacao_restos::LiquidacaoSemEmpenho& l : dotacao_restos::LiquidacoesSemEmpenho(
             liq, k.EmpresaGeracao, c.opcoes.unidade, c.opcoes.dotacao2012)) {
        k.LogAdvertencia = true;
        k.Log(k.ArquivoTXT, QStringLiteral("Dotação Original"),
              l.descricao() + QStringLiteral(" O arquivo leva os valores do empenho, não o Valor Original e o "
                                             "Valor da Baixa registrados."),
              QStringLiteral("ORDAX > Cadastros > Liq.Restos > Campo Dotação Original"), k.SequenciaLinha);
    }

    k.Abre_Registro(sqlRestos(c), q);
    const bool janeiro = c.opcoes.textoMes.left(2) == QLatin1String("01");
    // In January the filter is not set, so all the commitments are listed, including those without
    // movement.
    if (!janeiro) {
        // Only the commitments paid or liquidated in the month.
        q.setFilter(QStringLiteral("VlBaixaPgto <> 0 OR VLLIQUIDADO <> 0"));
        // The filter looks at the computed sums. A value registered on the screen is read later
        // and does not bring in a commitment without payment or liquidation in the month.
        q.setFiltered(true);
        // Puts the cursor on the first row that passes the filter before the loop starts.
        q.first();
    }

    while (!q.eof()) {
        k.RegistroAtual = legenda10;
        const QString orgao = campo(q, "CODORGAO");
        if (EstaVazio(orgao)) comum::logOrgaoVazio(k, k.SequenciaLinha);

        // The completed form is both what the file shows and what the registered liquidations are
        // compared with below.
        const QString dotacao =
            dotacao_restos::Completa(campo(q, "DOTORIGP2002"), campo(q, "CODUNI_MS"), c.opcoes.unidade);

        const QString empenho = campo(q, "NROEMPENHO");
        const QDate dataEmpenho = data(q, "DTEMPENHO");
        db::Decimal original = valor(q, "VLORIGINAL");
        // Kept apart from `baixa`, which may be replaced, so that the two can be compared and both
        // be named in the log.
        const db::Decimal pagoNoMes = valor(q, "VLBAIXAPGTO");
        db::Decimal baixa = pagoNoMes;
        // The screen of liquidations of processed unpaid commitments registers their own values:
        // the first row of the commitment whose allocation is this one, read as the screen takes
        // it. A value left blank keeps the one computed.
        liq.close();
        // The query finds rows by commitment number only; the allocation is compared in the loop.
        // The ORDER BY makes the choice of the first matching row definite.
        liq.setCommandText(QStringLiteral("SELECT DOTACAO_ORIGINAL, VALOR_ORIGINAL, VALOR_BAIXA "
                                          "FROM KAVRO_LIQRESTOS WHERE EMPRESA = ") +
                           TextoSql(k.EmpresaGeracao) + QStringLiteral(" AND NUMEMP = ") + TextoSql(empenho) +
                           QStringLiteral(" ORDER BY NUMOP, NUMLIQ"));
        liq.open();
        for (liq.first(); !liq.eof(); liq.next()) {
            if (!dotacao_restos::Corresponde(campo(liq, "DOTACAO_ORIGINAL"), dotacao)) continue;
            // The two values are replaced independently, and a registered zero is a value. With a
            // blank original and a registered payment of 0, the computed original stays and the
            // payment becomes 0.
            if (!liq.fieldByName(QStringLiteral("VALOR_ORIGINAL")).isNull())
                original = valor(liq, "VALOR_ORIGINAL");
            if (!liq.fieldByName(QStringLiteral("VALOR_BAIXA")).isNull()) baixa = valor(liq, "VALOR_BAIXA");
            // Ends the search at the first matching row even if both its values are blank; later
            // rows are not used to fill them in.
            break;
        }
        liq.close();
        // With payments of 150.00 and a registered 100.00, the file gets 100.00 and the log names
        // both. Equal values are not logged, nor is a replaced original value.
        if (baixa != pagoNoMes) {
            k.LogAdvertencia = true;
            k.Log(
                k.ArquivoTXT, QStringLiteral("Valor da Baixa"),
                QStringLiteral("Empenho: %1 de %2: o Valor da Baixa registrado (%3) foi escrito no lugar dos "
                               "pagamentos do mês (%4).")
                    .arg(empenho.trimmed().rightJustified(6, u'0'),
                         dataEmpenho.toString(QStringLiteral("dd/MM/yyyy")), baixa.rescaled(2).toPtBr(),
                         pagoNoMes.rescaled(2).toPtBr()),
                QStringLiteral("ORDAX > Cadastros > Liq.Restos > Campo Valor da Baixa"), k.SequenciaLinha);
        }

        // These 110 characters are the same in records 10 and 12, which ties the second to its
        // commitment.
        const QString comum = k.Ret(N, orgao, 2) + k.Ret(N, QStringLiteral("0"), 21) +
                              k.Ret(CPFSemPontos, dotacao, 23) + k.Ret(N, empenho, 6) +
                              k.Ret(DSBarra, dataEmpenho, 8) + k.Ret(S, campo(q, "NOMECREDOR"), 50);
        // The original amount fills two neighbouring fields, so a registered value changes both.
        k.Grava_Linha(QStringLiteral("10") + comum + k.Ret(V, original, 13) + k.Ret(V, original, 13) +
                      k.Ret(V, baixa, 13) + numeroLinha(k));

        // Four-digit years compare correctly as text: "2012" passes and "2013" does not. The
        // validity test is needed because an invalid date gives an empty text, which would sort
        // before "2012" and pass.
        if (janeiro && dataEmpenho.isValid() &&
            dataEmpenho.toString(QStringLiteral("yyyy")) <= QLatin1String("2012")) {
            k.RegistroAtual = QStringLiteral("12 - Detalhamento da Encampação/Atribuição do Resto a Pagar");
            // The filler of 20 brings the line to the 157 characters of record 10: 2 + 110 + 2 + 2
            // + 2 + 13 + 20 + 6.
            k.Grava_Linha(QStringLiteral("12") + comum + k.Ret(S, QStringLiteral("02"), 2) +
                          k.Ret(N, orgao, 2) + k.Ret(N, campo(q, "UNIDANT"), 2) + k.Ret(V, original, 13) +
                          k.Ret(S, QString(), 20) + numeroLinha(k));
        }
        k.Proximo_Registro();
    }
    // 149 is those 157 characters less the record type (2) and the line number (6).
    k.Fechar_Arquivo(149);
    // The dataset is shared with other writers, and a filter left on it would hide rows of the
    // next query.
    q.setFiltered(false);
    q.setFilter(QString());
    q.close();
}
