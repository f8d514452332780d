/*
 * Numbers, validates, deletes and links the classes of extra-budget items, each a type, a subtype
 * and a breakdown kept in TIPO_EXTRA, and runs the dialogs for them. The functions of the
 * tipos_extra namespace hold the rules and the SQL, and the class screen calls them from its
 * button, grid and focus handlers. That screen has two modes: it maintains the classes, or, opened
 * by a double click on the item list, it links the chosen item to a class, after which the list is
 * read again. Number lookups and counts share the dataset DM.CdsAux, so a result is copied out
 * before the next read. A separate screen edits changes of organ and unit in DM.CdsAltOrg and has
 * no part in the classes.
 */
#include "registration/tipos_extra.h"

#include "app/screen_registry.h"
#include "common/caixa_alta.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace tipos_extra {

namespace {

// The rules compare codes as three-digit text, so a typed 1 has to become "001" before it meets
// them.
QString tres(const QString& codigo) {
    return CompletaZeros(codigo, 3);
}

// The integer of the first column of a one-row read through DM.CdsAux; nullopt for NULL.
std::optional<int> leInteiro(TDM& dm, const QString& sql, int coluna = 0) {
    // The dataset is shared by the whole data module: it is closed before its command changes, and
    // closed again once the value is in r.
    ds::ClientDataset& aux = dm.CdsAux;
    aux.close();
    aux.setCommandText(sql);
    aux.open();
    std::optional<int> r;
    // No row and a NULL value both leave r empty, so the value_or of a caller covers the two cases
    // at once.
    if (!aux.isEmpty() && !aux.field(coluna).isNull()) r = aux.field(coluna).asInteger();
    aux.close();
    return r;
}

// A number as a quoted SQL literal, 4 giving '4'. Only an int gets in, so there is no quote inside
// it to double.
QString aspas(int n) {
    return QStringLiteral("'") + QString::number(n) + QStringLiteral("'");
}

}  // namespace

// The position in this list is the stored type less one: index 3 is type 4. An entry put in the
// middle or moved would change the meaning of the CODTIPO values already saved; a new one belongs
// at the end.
const QStringList& ItensTipo() {
    static const QStringList itens{
        QStringLiteral("01 - Depósitos e Consignações"), QStringLiteral("02 - Débitos de Tesouraria"),
        QStringLiteral("03 - Ativo Realizável"), QStringLiteral("04 - Transferências Financeiras"),
        QStringLiteral("05 - Diversos")};
    return itens;
}

// The name a reserved subtype must carry, such as "IRRF" for type 1, subtype 3. An empty result
// means that the user names the subtype freely, and the exit handlers then leave the typed text
// alone.
QString DescricaoFixa(int tipo, int subtipo) {
    if (tipo == 1) {
        switch (subtipo) {
            case 1:
                return QStringLiteral("INSS");
            case 2:
                return QStringLiteral("RPPS");
            case 3:
                return QStringLiteral("IRRF");
            case 4:
                return QStringLiteral("ISSQN");
        }
    } else if (tipo == 4) {
        switch (subtipo) {
            case 1:
                return QStringLiteral("Câmara Municipal");
            case 2:
                return QStringLiteral("FUNDEB");
            case 3:
                return QStringLiteral("FMS");
        }
    }
    return {};
}

// Says whether SubTipoExit proposes a numbered breakdown or 0. It has to agree with ValidaClasse:
// a pair that is false here but needs a breakdown there would be given a 0 that the confirmation
// then refuses. Type 4, subtype 2 has a fixed name but takes no breakdown.
bool ExigeDesdobramento(int tipo, int subtipo) {
    return (tipo == 1 && subtipo >= 1 && subtipo <= 4) || (tipo == 4 && (subtipo == 1 || subtipo == 3));
}

// Checks the type, then the subtype, then the breakdown, and stops at the first refusal; nullopt
// means accepted. The refusal carries the field to focus and whether the message is shown in the
// plain form without an icon. For example, type 4, subtype 3, breakdown 5 passes the zero test and
// is refused because only 001 and 002 are accepted there.
std::optional<Recusa> ValidaClasse(const Classe& c) {
    using C = Recusa::Campo;
    if (c.indiceTipo < 0) return Recusa{QStringLiteral("Selecione o Tipo de Lançamento!!!"), false, C::Tipo};
    if (EstaVazio(c.subtipo))
        return Recusa{QStringLiteral("Informe o Código do SubTipo!!!"), false, C::SubTipo};
    // Padded before the test, so that 0, 00 and 000 are all refused as zero.
    const QString sub = tres(c.subtipo);
    if (sub == QLatin1String("000"))
        return Recusa{QStringLiteral("O Códido do SubTipo do Lançamento Extra não pode ser ZERO."), true,
                      C::SubTipo};
    if (EstaVazio(c.desdobramento))
        return Recusa{QStringLiteral("Informe o Código do Desdobramento do SubTipo!!!"), false,
                      C::Desdobramento};
    const QString desd = tres(c.desdobramento);
    // The combo counts from 0 and the types from 1.
    const int tipo = c.indiceTipo + 1;
    const bool zero = desd == QLatin1String("000");
    // The breakdown rules below share the plain message form and send the focus to the breakdown.
    auto recusa = [](const QString& m) { return Recusa{m, true, C::Desdobramento}; };
    const QString prefixo = QStringLiteral("O Desdobramento de Subtipo do Lançamento ");
    if (tipo == 1 && (sub == QLatin1String("001") || sub == QLatin1String("002") ||
                      sub == QLatin1String("003") || sub == QLatin1String("004"))) {
        if (zero)
            return recusa(prefixo + QStringLiteral("não pode ser Zero quando o Tipo for 1 e o SubTipo for "
                                                   "001,002,003 ou 004"));
        // The pair is settled here. Going on would reach the last rule, which demands a zero
        // breakdown and would refuse every valid one of this group.
        return std::nullopt;
    }
    if (tipo == 4 && sub == QLatin1String("001")) {
        if (zero)
            return recusa(prefixo +
                          QStringLiteral("não pode ser Zero quando o Tipo for 4 e o SubTipo for 001"));
        return std::nullopt;
    }
    if (tipo == 4 && sub == QLatin1String("003")) {
        if (zero)
            return recusa(prefixo +
                          QStringLiteral("não pode ser Zero quando o Tipo for 4 e o SubTipo for 003"));
        if (desd != QLatin1String("001") && desd != QLatin1String("002"))
            return recusa(prefixo +
                          QStringLiteral("não pode ser diferente de 001 ou 002 quando o Tipo for 4 e o "
                                         "SubTipo for 003"));
        return std::nullopt;
    }
    // What is left takes no breakdown, type 4 with subtype 002 included: type 2, subtype 5 passes
    // with 0 and is refused with 1.
    if (!zero) return recusa(prefixo + QStringLiteral("precisa ser Zero."));
    return std::nullopt;
}

// One more than the highest subtype of the type: with 1, 2 and 5 stored the answer is 6, so gaps
// are not filled. A type without classes has a NULL maximum, NULL plus one is still NULL, and the
// result is 1.
int ProximoSubTipo(TDM& dm, int tipo) {
    return leInteiro(dm,
                     QStringLiteral("Select Max(Coalesce(te.CodSubTipo,0))+1 as codigo from tipo_extra te "
                                    "where te.CodTipo = ") +
                         aspas(tipo))
        .value_or(1);
}

// The same count within one type and subtype: breakdowns 1 and 2 give 3, and a pair with no class
// yet gives 1.
int ProximoDesdobramento(TDM& dm, int tipo, int subtipo) {
    return leInteiro(
               dm, QStringLiteral("Select Max(Coalesce(te.CodDesdSubTipo,0))+1 as codigo from tipo_extra te "
                                  "where te.CodTipo = ") +
                       aspas(tipo) + QStringLiteral(" and te.CodSubTipo = ") + aspas(subtipo))
        .value_or(1);
}

// Takes the highest number found in either table, plus one: classes up to 7 and items that name up
// to 9 give 10. The outer Max skips the NULL of an empty table, and with both empty the Coalesce
// makes the result 1.
int ProximoCodigo(TDM& dm) {
    // A code an item still names is never handed out again: the class deleted under it stays
    // unknown to the item instead of becoming one nobody chose for it.
    return leInteiro(dm, QStringLiteral("Select Coalesce(Max(c), 0) + 1 as codigo from (Select Max(codigo) as c "
                                        "from tipo_extra union all Select Max(cod_tipoextra) from extra) "))
        .value_or(1);
}

// Empty when the code is free. When a class already has it, the result is the number to suggest
// instead, one above the highest breakdown of that type and subtype: with 1, 2 and 3 stored,
// asking for 2 returns 4. A single statement brings both the count and the suggestion.
std::optional<int> DesdobramentoUsado(TDM& dm, int tipo, int subtipo, int desdobramento) {
    ds::ClientDataset& aux = dm.CdsAux;
    aux.close();
    aux.setCommandText(
        QStringLiteral("select   count(*) as Existe,   (select max(coalesce(te.CodDesdSubTipo,0))+1 "
                       "as Maximo from tipo_extra te where te.CodTipo = ") +
        aspas(tipo) + QStringLiteral(" and te.CodSubTipo = ") + aspas(subtipo) +
        QStringLiteral(") from   tipo_extra where   CodDesdSubTipo = ") + aspas(desdobramento) +
        QStringLiteral("  and CodSubTipo = ") + aspas(subtipo) + QStringLiteral("  and CodTipo = ") +
        aspas(tipo));
    aux.open();
    std::optional<int> r;
    // The first column is the count and decides; the second matters only when the code is taken.
    if (!aux.isEmpty() && aux.field(0).asInteger() != 0)
        r = aux.field(1).isNull() ? 1 : aux.field(1).asInteger();
    aux.close();
    return r;
}

// Counts the items that name the class; ExcluiClasse refuses the deletion for any result above
// zero.
int ItensDaClasse(TDM& dm, int codigo) {
    return leInteiro(dm,
                     QStringLiteral("select count(*) from extra e where e.cod_tipoextra = ") + aspas(codigo))
        .value_or(0);
}

// Meant for a count of at least one. The singular is chosen twice, for the noun and for the
// closing instruction, so a change of wording has to touch both.
QString MensagemClasseVinculada(int itens) {
    const QString fichas = itens == 1
                               ? QStringLiteral("1 ficha extra-orçamentária")
                               : QString::number(itens) + QStringLiteral(" fichas extra-orçamentárias");
    return QStringLiteral("Este Tipo de Lançamento está vinculado a ") + fichas +
           QStringLiteral(" e não pode ser excluído!\n") +
           (itens == 1 ? QStringLiteral("Desvincule a ficha") : QStringLiteral("Desvincule as fichas")) +
           QStringLiteral(" antes de excluí-lo.");
}

namespace {

const QString kCodigo = QStringLiteral("CODIGO");

// The columns of a class that a link finds as the list read them.
const QStringList& colunasClasse() {
    // The lock query selects these columns in this order and comoLida reads its values back by the
    // same index. A column added here is therefore both fetched and compared, with nothing else to
    // change.
    static const QStringList colunas{QStringLiteral("CODTIPO"),        QStringLiteral("CODSUBTIPO"),
                                     QStringLiteral("CODDESDSUBTIPO"), QStringLiteral("DESCR_SUBTIPO"),
                                     QStringLiteral("DESCR_DESDOBRA"), QStringLiteral("EMPRESA")};
    return colunas;
}

// Locks the class row in the connection's transaction, so that a concurrent delete or link of
// it waits for this transaction (or this one for it); its values, none when it is gone.
std::optional<QVariantList> travaClasse(db::Connection& conexao, const QVariant& codigo) {
    // The lock lasts until the transaction ends, so the caller must have one open and must end it
    // on every path. The code is passed as a parameter and not put into the text.
    const auto linhas = conexao.queryAll(QStringLiteral("SELECT ") + colunasClasse().join(QLatin1Char(',')) +
                                             QStringLiteral(" FROM TIPO_EXTRA WHERE CODIGO = ? WITH LOCK"),
                                         {codigo});
    if (linhas.empty()) return std::nullopt;
    return linhas.front();
}

// An invalid variant counts as NULL too, so a value that was never set is treated like an empty
// column.
bool nulo(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Whether the stored class has the values of the current row of `classes`.
bool comoLida(const QVariantList& gravada, ds::ClientDataset& classes) {
    for (qsizetype i = 0; i < colunasClasse().size(); ++i) {
        const QVariant lida = classes.fieldByName(colunasClasse()[i]).value();
        const QVariant agora = gravada.value(i);
        // NULL on one side only is a change, and NULL on both sides is not. Other values are
        // compared as text, so that the number 3 and the text "3" count as equal when the two
        // reads deliver different types.
        if (nulo(lida) != nulo(agora) || (!nulo(lida) && lida.toString() != agora.toString())) return false;
    }
    return true;
}

// A lock the database refused because another transaction changed or deleted the row.
bool conflito(const db::DbError& e) {
    return e.hasCode(335544451) || e.hasCode(335544336) || e.hasCode(335544345);
}

}  // namespace

// Deletes the current row of `classes` unless items still name it. The order is lock, count,
// delete: counting before the lock would let a link made in between go unnoticed. With linked
// items the result carries their number and nothing is deleted; otherwise it carries the error
// count of ExcluiRegistro.
ExclusaoClasse ExcluiClasse(TDM& dm, ds::ClientDataset& classes, int maxErros) {
    db::Connection& conexao = dm.Conexao;
    // Only a transaction started here is ended here. One that the caller opened stays open, and
    // its outcome is the caller's decision.
    const bool propria = !conexao.inTransaction();
    if (propria) conexao.startTransaction();
    ExclusaoClasse r;
    try {
        // A link of the class in progress on another workstation finishes (and is counted) first.
        travaClasse(conexao, classes.fieldByName(kCodigo).value());
        r.itensVinculados = ItensDaClasse(dm, classes.fieldByName(kCodigo).asInteger());
    } catch (...) {
        // The failed call may already have ended the transaction, so the rollback asks first; the
        // error then goes on to the caller.
        if (propria && conexao.inTransaction()) conexao.rollback();
        throw;
    }
    if (r.itensVinculados > 0) {
        // The items would be left pointing at no class, or at the next class to take its number.
        if (propria) conexao.rollback();
        return r;
    }
    // The same connection is handed over with the transaction still open, so the row stays locked
    // between the count and the deletion. There is no commit in this function.
    r.erros = ExcluiRegistro(conexao, classes, maxErros);
    return r;
}

// Writes the class into the item only if both still are what the user saw. The class row is locked
// and compared with the list, and the item must still have the class in `classeLida`. An item read
// with class 5 and since moved to 7 does not match the condition on 5, no row is updated, and the
// answer is FichaMudou.
Vinculo VinculaFicha(TDM& dm, ds::ClientDataset& classes, const QString& ficha, const QString& empresa,
                     const QVariant& classeLida) {
    db::Connection& conexao = dm.Conexao;
    const QString codigo = classes.fieldByName(kCodigo).asString();
    QString sql = QStringLiteral("Update extra e set e.cod_tipoExtra = ") + TextoSql(codigo) +
                  QStringLiteral(" where e.Extra = ") + TextoSql(ficha);
    // An item number repeats across entities: only the chosen entity's item is linked.
    if (!EstaVazio(empresa)) sql += QStringLiteral(" and e.Empresa = ") + TextoSql(empresa.trimmed());
    // In SQL a comparison with NULL through "=" is never true, so an item that had no class needs
    // its own condition or it could not be linked.
    sql += nulo(classeLida) ? QStringLiteral(" and e.cod_tipoExtra is null")
                            : QStringLiteral(" and e.cod_tipoExtra = ") + TextoSql(classeLida.toString());
    // As in ExcluiClasse, a transaction found open is neither committed nor rolled back here; a
    // caller that opened one has to commit for the link to last.
    const bool propria = !conexao.inTransaction();
    if (propria) conexao.startTransaction();
    // Shared by the two refusals and by the error path, so that the lock on the class row is not
    // held after this function has left its own transaction.
    auto desfaz = [&] {
        if (propria && conexao.inTransaction()) conexao.rollback();
    };
    try {
        std::optional<QVariantList> gravada;
        try {
            gravada = travaClasse(conexao, classes.fieldByName(kCodigo).value());
        } catch (const db::DbError& e) {
            // A lock conflict leaves `gravada` empty and so ends in ClasseMudou, like a class that
            // is gone. Any other database error goes to the outer handler, which undoes the work
            // and passes it on.
            if (!conflito(e)) throw;
        }
        // Compared only once the row is locked: from here until the commit no other transaction
        // can change the values that were checked.
        if (!gravada || !comoLida(*gravada, classes)) {
            desfaz();
            return Vinculo::ClasseMudou;
        }
        // No updated row means that the item is gone or has another class by now. That is a normal
        // answer, not an error.
        if (conexao.execute(sql) == 0) {
            desfaz();
            return Vinculo::FichaMudou;
        }
        if (propria) conexao.commit();
        return Vinculo::Gravado;
    } catch (...) {
        // Also covers a commit that fails.
        desfaz();
        throw;
    }
}

// Describes the class from the current row of the list, as the user saw it, not as it is now in
// the database. Type 1, subtype 2, breakdown 1 reads "Tipo 01, SubTipo 002, Desdobramento 001",
// followed by the descriptions when there are any. The reason for the refusal closes the text.
QString MensagemVinculoRecusado(ds::ClientDataset& classes, const QString& ficha) {
    // NULL becomes an empty text, which the tests below use to leave out a missing description.
    auto texto = [&classes](const char* campo) {
        const ds::Field& f = classes.fieldByName(QString::fromLatin1(campo));
        return f.isNull() ? QString() : f.asString().trimmed();
    };
    QString descricao = texto("DESCR_SUBTIPO");
    if (!texto("DESCR_DESDOBRA").isEmpty()) descricao += QStringLiteral(" - ") + texto("DESCR_DESDOBRA");
    // The type is padded to three digits and cut to the last two, 1 to 001 to 01, which is how the
    // type combo writes it.
    return QStringLiteral("Não foi possível vincular a Ficha Extra \"") + ficha +
           QStringLiteral("\" ao Tipo de Lançamento ") + texto("CODIGO") + QStringLiteral(" (Tipo ") +
           tres(texto("CODTIPO")).right(2) + QStringLiteral(", SubTipo ") + tres(texto("CODSUBTIPO")) +
           QStringLiteral(", Desdobramento ") + tres(texto("CODDESDSUBTIPO")) +
           (descricao.isEmpty() ? QString() : QStringLiteral(": ") + descricao) + QStringLiteral(").\n\n") +
           MotivoAlteradoPorOutro();
}

}  // namespace tipos_extra

namespace {

namespace te = tipos_extra;

// Both captions of the button put the mnemonic on the same letter, so the shortcut stays the same
// when the button changes from closing to cancelling.
const QString kFechar = QStringLiteral("Fecha&r");
const QString kCancelar = QStringLiteral("Cancela&r");
const QString kInformacao = QStringLiteral("Informação");
// A link the database could not write.
const QString kErroVinculo =
    QStringLiteral("Erro no processo de gravação do registro.") + u'\r' + QStringLiteral("Tente Novamente!");

// A message without icon under the program's title.
void mensagemSimples(const QString& texto, QWidget* pai) {
    ui::Dialogs::current().message(QApplication::applicationDisplayName(), texto, ui::DlgType::Custom,
                                   ui::mbOK, ui::mrNone, pai);
}

// Takes up to nine digits or nothing. The highest, 999999999, still fits an int, so the toInt()
// calls on these edits cannot overflow; an empty edit gives 0 and has to be tested before.
QLineEdit* editCodigo(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    LigaNavegacaoTeclado(e);
    return e;
}

QLineEdit* editTexto(QWidget* pai, const char* nome, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    LigaNavegacaoTeclado(e);
    return e;
}

// A row being inserted counts as being edited too.
bool editando(const ds::ClientDataset& d) {
    return d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert;
}

// Sorts by column position. With "select *" the positions are those of the table itself, so a
// column placed among its first five would change the order of the list.
const QString kSqlClasses = QStringLiteral("select * from tipo_extra te order by 2,3,4,5 ");
// Joining text to NULL gives NULL in SQL, so without a breakdown description the second Coalesce
// drops the dash along with it: "FMS" stays "FMS" and does not become "FMS - ". A statement that
// uses this must call the table TE; case does not matter.
const QString kDescricaoClasse =
    QStringLiteral("Coalesce(TE.descr_subtipo, '')||Coalesce(' - '||TE.DESCR_DESDOBRA, '') as descricao");

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFrmCadTipoExtra

DadosTipoExtra::DadosTipoExtra(TDM& dm) : DspSub(dm.Conexao, QStringLiteral("select * from tipo_extra te")) {
    // Rows are written back to this table and identified by this key.
    DspSub.setTableName(QStringLiteral("TIPO_EXTRA"));
    DspSub.setKeyFields({QStringLiteral("CODIGO")});
    CdsSub.setProvider(&DspSub);
    // Runs when a row is appended, so a new class has its number before the user types anything.
    // The data module is held by reference and has to outlive the dataset.
    CdsSub.onNewRecord = [&dm](ds::ClientDataset& d) {
        d.fieldByName(QStringLiteral("CODIGO")).setAsInteger(te::ProximoCodigo(dm));
    };
}

// CdsSub belongs to the DadosTipoExtra base, which must be built before TFrmRegistro receives the
// dataset by reference.
TFrmCadTipoExtra::TFrmCadTipoExtra(TDM& dm, QWidget* owner)
    : DadosTipoExtra(dm), TFrmRegistro(dm, CdsSub, owner) {
    setWindowTitle(QStringLiteral("Cadastro de Tipo, Sub Tipo e Desdobramento de Ficha Extra-Orçamentária"));
    // Child dialogs are run through this function object and not by a direct exec(), so replacing
    // it changes how they are run.
    ExecutaModal = [](QDialog& d) { return d.exec(); };
    LimiteErrosGravacao = 1;
    LimiteErrosExclusao = -1;

    // The screen's own handlers replace the base's.
    for (QPushButton* b : {BtnIncluir, BtnAlterar, BtnExcluir, BtnConfirma, BtnFechar})
        disconnect(b, nullptr, this, nullptr);
    // Left connected, the base's reaction to a double click would run along with the one set
    // below.
    disconnect(DBGrid1, &QTableView::doubleClicked, this, nullptr);
    connect(BtnIncluir, &QPushButton::clicked, this, [this] { BtnIncluirClick(); });
    connect(BtnAlterar, &QPushButton::clicked, this, [this] { BtnAlterarClick(); });
    connect(BtnExcluir, &QPushButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, [this] { BtnFecharClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DBGrid1DblClick();
    });
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DBGrid1CellClick();
    });
    BtnFechar->setProperty("tag", 0);
    BtnFechar->setText(kFechar);

    DsDados->setColumns(
        {{QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
         {QStringLiteral("CODTIPO"), QStringLiteral("Tipo"), {}},
         {QStringLiteral("CODSUBTIPO"), QStringLiteral("SubTipo"), {}},
         {QStringLiteral("DESCR_SUBTIPO"), QStringLiteral("Descrição do SubTipo"), {}},
         {QStringLiteral("CODDESDSUBTIPO"), QStringLiteral("Desdobr."), {}},
         {QStringLiteral("DESCR_DESDOBRA"), QStringLiteral("Descrição do Desdobramento"), {}}});

    CbTipo = new QComboBox(PanelEdicao);
    CbTipo->setObjectName(QStringLiteral("CbTipo"));
    CbTipo->addItems(te::ItensTipo());
    // Nothing chosen at first. Adding items to an empty combo selects the first one, and
    // ValidaClasse relies on -1 to notice a missing type.
    CbTipo->setCurrentIndex(-1);
    LigaNavegacaoTeclado(CbTipo);
    SubTipo = editCodigo(PanelEdicao, "SubTipo");
    SubTipo->setToolTip(
        QStringLiteral("Tipo 01: 001 INSS, 002 RPPS, 003 IRRF, 004 ISSQN, próprios a partir de 005; "
                       "Tipo 04: 001 Câmara Municipal, 002 FUNDEB, 003 FMS, próprios a partir de "
                       "004; demais: a partir de 001."));
    Descr_subTipo = editTexto(PanelEdicao, "Descr_subTipo", 100);
    Desdobra = editCodigo(PanelEdicao, "Desdobra");
    Descr_Desdobra = editTexto(PanelEdicao, "Descr_Desdobra", 100);
    LayoutEdicao->addRow(QStringLiteral("Tipo"), CbTipo);
    LayoutEdicao->addRow(QStringLiteral("SubTipo"), SubTipo);
    LayoutEdicao->addRow(QStringLiteral("Descrição do SubTipo"), Descr_subTipo);
    LayoutEdicao->addRow(QStringLiteral("Desdobramento"), Desdobra);
    LayoutEdicao->addRow(QStringLiteral("Descrição do Desdobramento"), Descr_Desdobra);
    auto* regras = new QLabel(PanelEdicao);
    regras->setObjectName(QStringLiteral("LabRegras"));
    regras->setWordWrap(true);
    regras->setText(QStringLiteral(
        "Tipo 01 - SubTipos: 001 INSS, 002 RPPS, 003 IRRF, 004 ISSQN; próprios a partir de 005.\n"
        "Tipo 04 - SubTipos: 001 Câmara Municipal, 002 FUNDEB, 003 FMS; próprios a partir de 004.\n"
        "Tipo 04 / SubTipo 001 - Desdobramentos: 001 Duodécimo, 002 Sessão Extraordinária, 003 Inativos; "
        "próprios a partir de 004.\n"
        "SubTipo 003 (FMS) - Desdobramentos: 001 Transferência do Fundo Nacional de Saúde, 002 Transferência "
        "do "
        "Poder Executivo.\n"
        "Demais: SubTipos a partir de 001 e Desdobramento 000."));
    LayoutEdicao->addRow(regras);

    // The type combo has no link here. mostraTipoDaClasse fills it from CODTIPO and
    // BtnConfirmaClick writes it back, so a new path that shows or saves a class must handle the
    // type itself.
    Campos.liga(SubTipo, QStringLiteral("CODSUBTIPO"));
    Campos.liga(Descr_subTipo, QStringLiteral("DESCR_SUBTIPO"));
    Campos.liga(Desdobra, QStringLiteral("CODDESDSUBTIPO"));
    Campos.liga(Descr_Desdobra, QStringLiteral("DESCR_DESDOBRA"));
    PrimeiroControle = CbTipo;

    LabDica = new QLabel(this);
    LabDica->setObjectName(QStringLiteral("LabDica"));
    LabFicha = new QLabel(this);
    LabFicha->setObjectName(QStringLiteral("LabFicha"));
    BtnLocalizar = BotaoNomeado(this, "BtnLocalizar", QStringLiteral("&Localizar"));
    BtnAdicionar = BotaoNomeado(this, "BtnAdicionar", QStringLiteral("Adicionar/Alterar"));
    auto* topo = new QHBoxLayout;
    topo->addWidget(LabFicha, 1);
    topo->addWidget(BtnLocalizar);
    topo->addWidget(BtnAdicionar);
    // The cast is unchecked and needs the base to lay out its window with a QVBoxLayout. The
    // positions count what is already there: once the top row is at 0, position 2 comes right
    // after the first entry of the base.
    auto* principal = static_cast<QVBoxLayout*>(layout());
    principal->insertLayout(0, topo);
    principal->insertWidget(2, LabDica);
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    connect(BtnAdicionar, &QPushButton::clicked, this, [this] { BtnAdicionarClick(); });
    // Connected only after the combo was filled and reset, so that building the screen does not
    // run CbTipoChange.
    connect(CbTipo, &QComboBox::currentIndexChanged, this, [this] { CbTipoChange(); });

    // Done last, when all four controls exist. Descr_Desdobra is left out because nothing depends
    // on leaving it.
    for (QWidget* w : std::initializer_list<QWidget*>{CbTipo, SubTipo, Desdobra, Descr_subTipo})
        w->installEventFilter(this);
}

bool TFrmCadTipoExtra::eventFilter(QObject* watched, QEvent* event) {
    // Leaving an edit for another control (not the window losing the focus to a message box).
    const auto* foco = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event) : nullptr;
    // Opening the combo's own list also takes the focus away, with the popup reason, and does not
    // count as leaving the field.
    if (foco && foco->reason() != Qt::ActiveWindowFocusReason && foco->reason() != Qt::PopupFocusReason) {
        if (watched == CbTipo)
            CbTipoChange();
        else if (watched == SubTipo)
            SubTipoExit();
        else if (watched == Desdobra)
            DesdobraExit();
        else if (watched == Descr_subTipo)
            Descr_subTipoExit();
    }
    // The base gets the event whatever ran above: the exit handlers only fill in fields and do not
    // keep the focus from moving.
    return TFrmRegistro::eventFilter(watched, event);
}

// The mode is not stored; the panel's own hidden flag tells it. isHidden() also answers before the
// window is shown, when isVisible() would be false for every control, and ModoVinculo is called
// that early.
bool TFrmCadTipoExtra::modoEdicaoClasses() const {
    return !PanelEdicao->isHidden();
}

// BtnAdicionarClick is a toggle, so it is called only from the maintenance mode; a second call
// changes nothing. Call this before the screen loads, because FormShow picks the hint and the item
// label by the mode.
void TFrmCadTipoExtra::ModoVinculo() {
    if (modoEdicaoClasses()) BtnAdicionarClick();
}

void TFrmCadTipoExtra::carrega() {
    FormShow();
}

// The base switches first, so that the caption and the state of BtnAdicionar set here are the ones
// that remain.
void TFrmCadTipoExtra::modoNavegacaoTipo() {
    modoNavegacao();
    BtnFechar->setText(kFechar);
    BtnAdicionar->setEnabled(true);
}

// The caption follows the behaviour of BtnFecharClick, which cancels the editing and leaves the
// window open while this mode lasts.
void TFrmCadTipoExtra::modoEdicaoTipo() {
    modoEdicao();
    BtnFechar->setText(kCancelar);
    BtnAdicionar->setEnabled(true);
}

// Gives 0 when nothing is selected, as -1 + 1, which the callers test as "no type".
int TFrmCadTipoExtra::tipoEscolhido() const {
    return CbTipo->currentIndex() + 1;
}

bool TFrmCadTipoExtra::inserindo() const {
    return CdsSub.state() == ds::DatasetState::Insert;
}

// Signals are blocked because a change of the combo runs CbTipoChange, which during editing can
// put a proposed number in the subtype. Merely showing a stored class must not do that.
void TFrmCadTipoExtra::mostraTipoDaClasse() {
    const QSignalBlocker bloqueio(CbTipo);
    if (!CdsSub.active() || CdsSub.isEmpty()) {
        CbTipo->setCurrentIndex(-1);
        return;
    }
    const ds::Field& tipo = CdsSub.fieldByName(QStringLiteral("CODTIPO"));
    const int indice = tipo.isNull() ? -1 : tipo.asInteger() - 1;
    // A stored type outside the list shows as no choice: with five entries, type 9 gives index 8
    // and the combo stays blank.
    CbTipo->setCurrentIndex(indice >= 0 && indice < CbTipo->count() ? indice : -1);
}

// Puts the screen back to browsing, chooses the texts for the current mode and reads the classes
// again from the database.
void TFrmCadTipoExtra::FormShow() {
    modoNavegacaoTipo();
    if (modoEdicaoClasses()) {
        LabDica->setText(QStringLiteral("Clique 2 vezes na grade acima para alterar o código escolhido."));
        LabFicha->clear();
    } else {
        LabDica->setText(QStringLiteral(
            "Clique 2 vezes na grade acima para vincular o código escolhido a ficha selecionada."));
        LabFicha->setText(QStringLiteral("Vinculando na FICHA: \"") + Ficha + QStringLiteral("\""));
    }
    CdsSub.close();
    CdsSub.setCommandText(kSqlClasses);
    CdsSub.open();
}

// Switches between maintaining and linking by showing or hiding five controls together. The state
// is read from BtnIncluir here and from PanelEdicao in modoEdicaoClasses, so these two must always
// be in the same group.
void TFrmCadTipoExtra::BtnAdicionarClick() {
    const bool mostra = BtnIncluir->isHidden();
    for (QWidget* w :
         std::initializer_list<QWidget*>{BtnIncluir, BtnAlterar, BtnExcluir, PanelEdicao, BtnConfirma})
        w->setVisible(mostra);
}

// The editing mode comes first because CbTipoChange, called at the end, does nothing outside it.
// The row is appended before the edits are refreshed, so that they show the new row and not the
// one that was current.
void TFrmCadTipoExtra::BtnIncluirClick() {
    modoEdicaoTipo();
    CdsSub.close();
    CdsSub.setCommandText(kSqlClasses);
    CdsSub.open();
    CdsSub.append();
    Campos.atualiza();
    CbTipo->setFocus();
    {
        // The signal is blocked and the handler called by hand: if the combo was already at index
        // 0 no signal would come, and otherwise the proposal would run twice.
        const QSignalBlocker bloqueio(CbTipo);
        CbTipo->setCurrentIndex(0);
    }
    CbTipoChange();
}

void TFrmCadTipoExtra::BtnAlterarClick() {
    if (!CdsSub.active() || CdsSub.isEmpty()) {
        ui::Dialogs::current().information(kInformacao,
                                           QStringLiteral("Não existem registros para alterar!!!"), this);
        return;
    }
    modoEdicaoTipo();
    CdsSub.edit();
    Campos.atualiza();
    mostraTipoDaClasse();
    CbTipo->setFocus();
}

// Checks the list, asks the user, and leaves the count of linked items and the deletion to
// ExcluiClasse. Linked items are reported first, since in that case no deletion was tried.
void TFrmCadTipoExtra::BtnExcluirClick() {
    if (!CdsSub.active() || CdsSub.isEmpty()) {
        ui::Dialogs::current().information(kInformacao,
                                           QStringLiteral("Não existem registros para excluir!!!"), this);
        return;
    }
    if (!ui::Dialogs::current().question(msg_registro::Atencao, msg_registro::ConfirmaExcluir, true, this))
        return;
    const te::ExclusaoClasse exclusao = te::ExcluiClasse(dm(), CdsSub, LimiteErrosExclusao);
    if (exclusao.itensVinculados > 0)
        ui::Dialogs::current().warning(msg_registro::Atencao,
                                       te::MensagemClasseVinculada(exclusao.itensVinculados), this);
    else if (exclusao.erros != 0)
        ui::Dialogs::current().error(msg_registro::Erro,
                                     msg_registro::ComMotivo(QStringLiteral("Erro ao Excluir o Regitro!!!")),
                                     this);
    else
        ui::Dialogs::current().information(kInformacao, QStringLiteral("Registro Excluído com Sucesso!!!"),
                                           this);
    modoNavegacaoTipo();
    // After a deletion another row is current, and the unlinked combo has to be moved to it by
    // hand.
    mostraTipoDaClasse();
}

void TFrmCadTipoExtra::focaCampo(te::Recusa::Campo campo) {
    switch (campo) {
        case te::Recusa::Tipo:
            CbTipo->setFocus();
            break;
        case te::Recusa::SubTipo:
            SubTipo->setFocus();
            break;
        case te::Recusa::Desdobramento:
            Desdobra->setFocus();
            break;
    }
}

// Validates, looks for a duplicate, moves the edits into the row, saves, and reads the list again.
// Each refusal returns with the editing still open, so that the user can correct the entry and
// confirm again.
void TFrmCadTipoExtra::BtnConfirmaClick() {
    if (const auto recusa = te::ValidaClasse({CbTipo->currentIndex(), SubTipo->text(), Desdobra->text()})) {
        if (recusa->simples)
            mensagemSimples(recusa->mensagem, this);
        else
            ui::Dialogs::current().information(QString(), recusa->mensagem, this);
        focaCampo(recusa->campo);
        return;
    }
    const int tipo = tipoEscolhido();
    // Only for a new class: when an existing one is changed, the search would find the very row
    // being edited and refuse it.
    if (inserindo()) {
        if (const auto maximo =
                te::DesdobramentoUsado(dm(), tipo, SubTipo->text().toInt(), Desdobra->text().toInt())) {
            ui::Dialogs::current().information(
                QString(),
                QStringLiteral(
                    "Este código de Desdobramento já foi utilizado!\nCódigo indicado para utilização: \"") +
                    QString::number(*maximo) + QStringLiteral("\""),
                this);
            Desdobra->setFocus();
            return;
        }
    }
    // The row has to be in an editing state before the fields and CODTIPO can be set.
    if (!editando(CdsSub)) CdsSub.edit();
    // When the edits cannot be moved into the row, nothing is saved and the screen goes on
    // editing.
    if (!Campos.gravaPendentes()) return;
    CdsSub.fieldByName(QStringLiteral("CODTIPO")).setAsInteger(tipo);
    // Kept before the list is closed, since the reading below loses the current row and locate()
    // needs the number to return to it.
    const QVariant codigo = CdsSub.fieldByName(QStringLiteral("CODIGO")).value();
    if (GravaAlteracoes(dm().Conexao, CdsSub, LimiteErrosGravacao) != 0) {
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar),
                                     this);
        return;
    }
    ui::Dialogs::current().information(QString(), msg_registro::SalvoComSucesso, this);
    // Reading again puts the saved class in its place in the sort order and shows it as the
    // database holds it.
    CdsSub.close();
    CdsSub.setCommandText(kSqlClasses);
    CdsSub.open();
    CdsSub.locate(QStringLiteral("CODIGO"), codigo);
    modoNavegacaoTipo();
    mostraTipoDaClasse();
}

// One button with two roles, told apart by BtnConfirma: disabled, the user is browsing and the
// window closes; enabled, the editing is dropped and the window stays open.
void TFrmCadTipoExtra::BtnFecharClick() {
    if (!BtnConfirma->isEnabled()) {
        // Calls the version of QDialog directly. The reject() of this class comes back to this
        // method, and calling it here would recurse without end.
        QDialog::reject();
        return;
    }
    // Undone from the inside out: the row still being edited, then the changes held in the dataset
    // but not saved, then an open transaction.
    if (editando(CdsSub)) CdsSub.cancel();
    if (CdsSub.active() && CdsSub.changeCount() > 0) CdsSub.cancelUpdates();
    if (dm().Conexao.inTransaction()) dm().Conexao.rollback();
    modoNavegacaoTipo();
    for (QLineEdit* e : {SubTipo, Desdobra, Descr_subTipo, Descr_Desdobra}) {
        // Emptied with signals off, so that clearing is not taken for typing by whatever listens
        // to the edits.
        const QSignalBlocker bloqueio(e);
        e->clear();
    }
    const QSignalBlocker bloqueio(CbTipo);
    CbTipo->setCurrentIndex(-1);
}

// Qt ends a dialog through here on Esc and on closing the window, so during editing these cancel
// the changes first, exactly like the button.
void TFrmCadTipoExtra::reject() {
    BtnFecharClick();
}

void TFrmCadTipoExtra::BtnLocalizarClick() {
    // The dialog holds a reference to CdsSub and moves its current row itself when confirmed; what
    // remains here is to bring the combo in line.
    TFrmLocSubTipo loc(dm(), CdsSub, this);
    ExecutaModal(loc);
    mostraTipoDaClasse();
}

// Proposes the next free subtype of the chosen type. For a new class it replaces the number at
// each change of type; for an existing one it fills only an empty field, so that a stored code is
// not lost. It runs on a change of the combo and also when the focus leaves it.
void TFrmCadTipoExtra::CbTipoChange() {
    if (!emEdicao() || !editando(CdsSub) || tipoEscolhido() <= 0) return;
    if (!inserindo() && !EstaVazio(SubTipo->text())) return;
    SubTipo->setText(QString::number(te::ProximoSubTipo(dm(), tipoEscolhido())));
}

// Completes the class from its type and subtype. Type 1, subtype 2 gets the description "RPPS" and
// the next breakdown, 1 if there is none yet; type 2, subtype 7 keeps its description and gets 0.
// An existing class is completed only while its breakdown is empty.
void TFrmCadTipoExtra::SubTipoExit() {
    if (!emEdicao() || !editando(CdsSub)) return;
    if (!inserindo() && !EstaVazio(Desdobra->text())) return;
    if (tipoEscolhido() <= 0 || EstaVazio(SubTipo->text())) return;
    const int tipo = tipoEscolhido();
    const int sub = SubTipo->text().toInt();
    const QString fixa = te::DescricaoFixa(tipo, sub);
    if (!fixa.isEmpty()) Descr_subTipo->setText(fixa);
    Desdobra->setText(te::ExigeDesdobramento(tipo, sub)
                          ? QString::number(te::ProximoDesdobramento(dm(), tipo, sub))
                          : QStringLiteral("0"));
}

// Puts the fixed name back if the user typed over it. Subtypes without a fixed name keep what was
// typed.
void TFrmCadTipoExtra::Descr_subTipoExit() {
    if (!emEdicao() || tipoEscolhido() <= 0 || EstaVazio(SubTipo->text())) return;
    const QString fixa = te::DescricaoFixa(tipoEscolhido(), SubTipo->text().toInt());
    if (!fixa.isEmpty() && Descr_subTipo->text() != fixa) Descr_subTipo->setText(fixa);
}

// An empty breakdown description takes the subtype's; one already typed is kept.
void TFrmCadTipoExtra::DesdobraExit() {
    if (!emEdicao()) return;
    if (EstaVazio(Descr_Desdobra->text())) Descr_Desdobra->setText(Descr_subTipo->text());
}

void TFrmCadTipoExtra::DBGrid1CellClick() {
    mostraTipoDaClasse();
}

// In the maintenance mode a double click edits the class; in the link mode it links the item in
// Ficha and Empresa to it. The fields Ficha, Empresa and ClasseDaFicha must have been set before
// the screen was run.
void TFrmCadTipoExtra::DBGrid1DblClick() {
    if (modoEdicaoClasses()) {
        BtnAlterarClick();
        return;
    }
    const QString codigo = CdsSub.active() && !CdsSub.isEmpty()
                               ? CdsSub.fieldByName(QStringLiteral("CODIGO")).asString()
                               : QString();
    // Stops when there is no class to link to or when no item was handed to the screen.
    if (EstaVazio(codigo) || EstaVazio(Ficha)) {
        ui::Dialogs::current().warning(msg_registro::Atencao,
                                       QStringLiteral("É necessário escolher um código antes de gravar!\n"
                                                      "Processo Cancelado!"),
                                       this);
        return;
    }
    // A failure or a refusal is told and the screen stays open; no success follows.
    te::Vinculo vinculo = te::Vinculo::Gravado;
    try {
        vinculo = te::VinculaFicha(dm(), CdsSub, Ficha, Empresa, ClasseDaFicha);
    } catch (const std::exception&) {
        // VinculaFicha has already rolled back its own transaction by the time the error arrives,
        // so only the message is left to give.
        ui::Dialogs::current().message(msg_registro::Atencao, kErroVinculo, ui::DlgType::Error, ui::mbOK,
                                       ui::mrNone, this);
        return;
    }
    if (vinculo != te::Vinculo::Gravado) {
        ui::Dialogs::current().error(msg_registro::Erro, te::MensagemVinculoRecusado(CdsSub, Ficha), this);
        return;
    }
    mensagemSimples(
        QStringLiteral("Gravação na Ficha Extra \"") + Ficha + QStringLiteral("\" efetuada com Sucesso!"),
        this);
    // No class is being edited in this mode, so the click closes the screen and control returns to
    // the item list, which then reads itself again.
    BtnFechar->click();
}

// ---------------------------------------------------------------------------------------------
// TFrmLocSubTipo

TFrmLocSubTipo::TFrmLocSubTipo(TDM& dm, ds::ClientDataset& destino, QWidget* owner)
    : QDialog(owner), DspLoc(dm.Conexao), destino_(destino) {
    setWindowTitle(QStringLiteral("Pesquisa Tipo de Lançamento de Ficha Extra Orçamentária"));
    CdsLoc.setProvider(&DspLoc);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* modelo = new ds::DatasetTableModel(CdsLoc, this);
    modelo->setColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
                        {QStringLiteral("CODTIPO"), QStringLiteral("Tipo"), {}},
                        {QStringLiteral("CODSUBTIPO"), QStringLiteral("SubTipo"), {}},
                        {QStringLiteral("CODDESDSUBTIPO"), QStringLiteral("Desdobr."), {}},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), {}}});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ConfiguraGradeLista(DBGrid1, modelo);
    PintaGrade(DBGrid1, modelo, CoresGrade::Registro());
    DBGrid1->verticalHeader()->hide();
    BtnConfirma = BotaoNomeado(this, "BtnConfirma", QStringLiteral("&Confirmar"));
    BtnFechar = BotaoNomeado(this, "BtnFechar", QStringLiteral("&Fechar"));
    auto* botoes = LinhaBotoes({BtnConfirma, BtnFechar});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Descrição:"), this));
    layout->addWidget(Edit1);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, [this] { BtnFecharClick(); });
    // Goes through the button, so that both ways of choosing a row run the same handler.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) BtnConfirma->click();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        if (CdsLoc.active() && !CdsLoc.isEmpty()) OrdenaColuna(DBGrid1, coluna);
    });
}

TFrmLocSubTipo::~TFrmLocSubTipo() {
    // The grid and its model still exist at this point, since Qt deletes the children of a dialog
    // only after this body.
    CdsLoc.close();
}

void TFrmLocSubTipo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the list as it is.
    if (!event->spontaneous()) FormShow();
}

void TFrmLocSubTipo::FormShow() {
    Edit1Change();
}

// Runs at each change of the text and queries the database each time. Without text it lists every
// class in code order; with text, those where either description contains it, ordered by
// description.
void TFrmLocSubTipo::Edit1Change() {
    const QString texto = Edit1->text().trimmed();
    QString sql;
    if (texto.isEmpty()) {
        sql = QStringLiteral("SELECT te.*, ") + kDescricaoClasse +
              QStringLiteral(" FROM TIPO_EXTRA te ORDER BY te.CodTipo, te.CodSubTipo, te.CodDesdSubTipo");
    } else {
        // The text goes into the statement as a literal (a quote in it is doubled).
        const QString padrao = TextoBuscaSql(QStringLiteral("%") + texto + QStringLiteral("%"));
        sql = QStringLiteral("SELECT te.*, ") + kDescricaoClasse +
              QStringLiteral(" FROM TIPO_EXTRA te WHERE (te.DESCR_SUBTIPO LIKE ") + padrao +
              QStringLiteral(") OR (te.DESCR_DESDOBRA LIKE ") + padrao +
              QStringLiteral(") ORDER BY te.DESCR_SUBTIPO, te.DESCR_DESDOBRA ASCENDING");
    }
    CdsLoc.close();
    CdsLoc.setCommandText(sql);
    CdsLoc.open();
}

// The class is found again by CODIGO because the two lists differ in filter and order, so row
// positions do not correspond. With an empty result the dialog still closes as accepted, and the
// caller's current row does not move.
void TFrmLocSubTipo::BtnConfirmaClick() {
    if (CdsLoc.active() && !CdsLoc.isEmpty() && destino_.active())
        destino_.locate(QStringLiteral("CODIGO"), CdsLoc.fieldByName(QStringLiteral("CODIGO")).value());
    accept();
}

void TFrmLocSubTipo::BtnFecharClick() {
    reject();
}

// ---------------------------------------------------------------------------------------------
// TFrmExtraConfig

DadosExtraConfig::DadosExtraConfig(TDM& dm) : DspExtra(dm.Conexao) {
    // Unlike DadosTipoExtra, no table or key is given to the provider: this list is only read.
    CdsExtra.setProvider(&DspExtra);
}

TFrmExtraConfig::TFrmExtraConfig(TDM& dm, QWidget* owner)
    : DadosExtraConfig(dm), TFrmConfiguracaoGrade(dm, CdsExtra, Opcoes{}, owner) {
    setWindowTitle(QStringLiteral("Configuração do Tipo de Lançamento da Ficha Extra Orçamentária"));
    ExecutaModal = [](QDialog& d) { return d.exec(); };
    // The left join keeps the items that have no class yet, which an inner join would hide
    // although they are the ones to be linked. CODIGO comes from the item and not from the class,
    // so it keeps its value even where no class matches.
    SqlBase = QStringLiteral(
        "SELECT   E.EMPRESA,   E.EXTRA,   E.BALCO,   E.DESCRICAO AS DESCRICAO_EXTRA,   E.VINGRUPO,   "
        "E.VINCODIGO,   TE.codtipo,   TE.codsubtipo,   TE.coddesdsubtipo,   E.cod_tipoextra as codigo,   "
        "Coalesce(TE.descr_subtipo, '')||Coalesce(' - '||TE.DESCR_DESDOBRA, '') as DESCRICAO_TIPO FROM   "
        "EXTRA "
        "E   left join tipo_extra TE on TE.codigo = E.cod_tipoextra WHERE   e.BALCO NOT LIKE '3211%' ");
    AliasTabela = QStringLiteral("e");
    // Positions in the SELECT above: type, subtype, breakdown, class description, item number. A
    // column inserted before any of these shifts the numbers and changes the order without an
    // error.
    OrderBy = QStringLiteral("ORDER BY 7,8,9,11,2 ");
    DsDados->setColumns(
        {{QStringLiteral("EMPRESA"), QStringLiteral("Empresa"), {}},
         {QStringLiteral("EXTRA"), QStringLiteral("Extra"), {}},
         {QStringLiteral("CODTIPO"), QStringLiteral("Tipo"), {}},
         {QStringLiteral("CODSUBTIPO"), QStringLiteral("SubTipo"), {}},
         {QStringLiteral("CODDESDSUBTIPO"), QStringLiteral("Desdobr."), {}},
         {QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Descrição do SubTipo e do Desdobramento"), {}},
         {QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
         {QStringLiteral("BALCO"), QStringLiteral("Balco"), {}},
         {QStringLiteral("VINGRUPO"), QStringLiteral("VinGrupo"), {}},
         {QStringLiteral("VINCODIGO"), QStringLiteral("VinCodigo"), {}}});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list is read only: the class is linked by the class screen, nothing is saved here.
    BtnConfirma->hide();

    LabDescricao = new QLabel(QStringLiteral("..."), this);
    LabDescricao->setObjectName(QStringLiteral("LabDescricao"));
    LabDica = new QLabel(
        QStringLiteral("Clique 2 vezes na grade acima para ABRIR uma janela para vincular um Tipo de "
                       "Lançamento a ficha selecionada."),
        this);
    LabDica->setObjectName(QStringLiteral("LabDica"));
    BtnAdicionar = BotaoNomeado(this, "BtnAdicionar", QStringLiteral("Adicionar/Alterar"));
    BtnAdicionar->setVisible(false);
    // The base layout has to be a QVBoxLayout, and the three positions below count its existing
    // entries.
    auto* principal = static_cast<QVBoxLayout*>(layout());
    principal->insertWidget(2, LabDescricao);
    principal->insertWidget(3, LabDica);
    principal->insertWidget(4, BtnAdicionar, 0, Qt::AlignLeft);
    connect(BtnAdicionar, &QPushButton::clicked, this, [this] { BtnAdicionarClick(); });
    connect(DBGrid1, &QTableView::clicked, this, [this] { DbgExtraCellClick(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DbgExtraDblClick();
    });
}

bool TFrmExtraConfig::eventFilter(QObject* watched, QEvent* event) {
    const bool tratado = TFrmConfiguracaoGrade::eventFilter(watched, event);
    // Follows moves by keyboard. On release the grid has already changed its row, while on the
    // press the label would still describe the old one.
    if (watched == DBGrid1 && event->type() == QEvent::KeyRelease) DbgExtraCellClick();
    return tratado;
}

void TFrmExtraConfig::DbgExtraCellClick() {
    const QString descricao = CdsExtra.active() && !CdsExtra.isEmpty()
                                  ? CdsExtra.fieldByName(QStringLiteral("DESCRICAO_EXTRA")).asString()
                                  : QString();
    LabDescricao->setText(descricao.isEmpty() ? QStringLiteral("...")
                                              : QStringLiteral("Descr. Ficha Extra: ") + descricao);
}

// Opens the class screen for the current item and then returns to that item in the refreshed list.
// The item number and the entity are copied beforehand, because ComboChange reads the list again
// and the current row is lost.
void TFrmExtraConfig::DbgExtraDblClick() {
    if (!CdsExtra.active() || CdsExtra.isEmpty()) return;
    const QVariant extra = CdsExtra.fieldByName(QStringLiteral("EXTRA")).value();
    const QVariant empresa = CdsExtra.fieldByName(QStringLiteral("EMPRESA")).value();
    {
        TFrmCadTipoExtra classes(dm(), this);
        // Set before the screen runs, so that it loads with the texts and buttons for linking.
        classes.ModoVinculo();
        classes.Ficha = extra.toString();
        classes.Empresa = empresa.toString();
        // The class as this list read it, NULL when the item has none. VinculaFicha updates only
        // while the item still has this value, which is how a change made elsewhere since then is
        // noticed.
        classes.ClasseDaFicha = CdsExtra.fieldByName(QStringLiteral("CODIGO")).value();
        ExecutaModal(classes);
    }
    ComboChange();
    // Both columns are needed, since an item number repeats across entities.
    CdsExtra.locate(QStringLiteral("EMPRESA;EXTRA"), QVariantList{empresa, extra});
    LabDica->setText(
        QStringLiteral("Clique 2 vezes na grade acima para ABRIR uma janela para vincular um Tipo de "
                       "Lançamento a ficha selecionada."));
}

// Without ModoVinculo the screen opens for maintaining classes. The list is read again afterwards
// because it shows their codes and descriptions.
void TFrmExtraConfig::BtnAdicionarClick() {
    TFrmCadTipoExtra classes(dm(), this);
    ExecutaModal(classes);
    ComboChange();
}

// ---------------------------------------------------------------------------------------------
// TFrmAltOrgUnid

TFrmAltOrgUnid::TFrmAltOrgUnid(TDM& dm, QWidget* owner) : TFrmRegistro(dm, dm.CdsAltOrg, owner) {
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo = new QLabel(QStringLiteral("Alteração de Orgão / Unidade Orçamentária"), this);
    titulo->setObjectName(QStringLiteral("LabTitulo"));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, titulo);
    LimiteErrosGravacao = -1;
    LimiteErrosExclusao = 1;

    DsDados->setColumns({{QStringLiteral("ID"), QStringLiteral("Código"), {}},
                         {QStringLiteral("EMPRESA"), QStringLiteral("Entidade"), {}},
                         {QStringLiteral("ORGAO_ORI"), QStringLiteral("Orgão Origem"), {}},
                         {QStringLiteral("UNID_ORI"), QStringLiteral("Unid. Origem"), {}},
                         {QStringLiteral("ORGAO_DEST"), QStringLiteral("Orgão Destino"), {}},
                         {QStringLiteral("UNID_DEST"), QStringLiteral("Unid. Destino"), {}},
                         {QStringLiteral("DATA_INICIO"), QStringLiteral("Data Inicio"), {}},
                         {QStringLiteral("DATA_FIM"), QStringLiteral("Data Fim"), {}},
                         {QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Justificativa"), {}}});
    // Only the selected cell is painted.
    PintaGrade(DBGrid1, DsDados, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});

    DBEdit2 = new QLineEdit(PanelEdicao);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    LocEmpresa = new QToolButton(PanelEdicao);
    LocEmpresa->setObjectName(QStringLiteral("LocEmpresa"));
    LocEmpresa->setText(QStringLiteral("..."));
    LABELEMPRESA = new QLabel(PanelEdicao);
    LABELEMPRESA->setObjectName(QStringLiteral("LABELEMPRESA"));
    auto* linhaEntidade = new QHBoxLayout;
    linhaEntidade->addWidget(DBEdit2);
    linhaEntidade->addWidget(LocEmpresa);
    linhaEntidade->addWidget(LABELEMPRESA, 1);
    LayoutEdicao->addRow(QStringLiteral("Entidade"), linhaEntidade);

    // Each call adds its row at the end of the form, so the order of the calls below is the order
    // on the screen.
    auto codigo = [this](const char* nome, const QString& rotulo, const QString& dica) {
        QLineEdit* e = editCodigo(PanelEdicao, nome);
        e->setToolTip(dica);
        LayoutEdicao->addRow(rotulo, e);
        return e;
    };
    DbOrgaoOri =
        codigo("DbOrgaoOri", QStringLiteral("Orgão Origem"), QStringLiteral("Código do órgão de origem"));
    DbUnidOri = codigo("DbUnidOri", QStringLiteral("Unidade Origem"),
                       QStringLiteral("Código da unidade orçamentária de origem"));
    DbOrgaoDest =
        codigo("DbOrgaoDest", QStringLiteral("Orgão Destino"), QStringLiteral("Código do órgão de destino"));
    DbUnidDest = codigo("DbUnidDest", QStringLiteral("Unidade Destino"),
                        QStringLiteral("Código da unidade orçamentária de destino"));
    DbDataInicio = EditDataNomeado(PanelEdicao, "DbDataInicio");
    LigaNavegacaoTeclado(DbDataInicio);
    DbDataInicio->setToolTip(QStringLiteral("Data de início da existência do órgão/unidade na origem"));
    LayoutEdicao->addRow(QStringLiteral("Data Inicio"), DbDataInicio);
    DbDataFim = EditDataNomeado(PanelEdicao, "DbDataFim");
    LigaNavegacaoTeclado(DbDataFim);
    DbDataFim->setToolTip(QStringLiteral("Data de final da existência do órgão/unidade na origem"));
    LayoutEdicao->addRow(QStringLiteral("Data Fim"), DbDataFim);
    DbJustificativa = editTexto(PanelEdicao, "DbJustificativa", 255);
    DbJustificativa->setToolTip(QStringLiteral("Justificativa da alteração."));
    LayoutEdicao->addRow(QStringLiteral("Justificativa"), DbJustificativa);
    LigaCaixaAlta(DbJustificativa);

    Campos.liga(DBEdit2, QStringLiteral("EMPRESA"));
    Campos.liga(DbOrgaoOri, QStringLiteral("ORGAO_ORI"));
    Campos.liga(DbUnidOri, QStringLiteral("UNID_ORI"));
    Campos.liga(DbOrgaoDest, QStringLiteral("ORGAO_DEST"));
    Campos.liga(DbUnidDest, QStringLiteral("UNID_DEST"));
    Campos.liga(DbDataInicio, QStringLiteral("DATA_INICIO"));
    Campos.liga(DbDataFim, QStringLiteral("DATA_FIM"));
    Campos.liga(DbJustificativa, QStringLiteral("JUSTIFICATIVA"));
    LigaNavegacaoTeclado(DBEdit2);
    Entidade = new LigacaoEntidade(dm, DBEdit2, LocEmpresa, LABELEMPRESA, true);
    // The origin fields depend on this signal: entidadeEncontrada fills them from the entity that
    // was found.
    connect(Entidade, &LigacaoEntidade::entidadeEncontrada, this,
            [this](int empresa, const QString&) { entidadeEncontrada(empresa); });

    adicionaObrigatorio(DbOrgaoOri, QStringLiteral("Orgão Origem"));
    adicionaObrigatorio(DbUnidOri, QStringLiteral("Unidade Origem"));
    adicionaObrigatorio(DbOrgaoDest, QStringLiteral("Orgão Destino"));
    adicionaObrigatorio(DbUnidDest, QStringLiteral("Unidade Destino"));
    adicionaObrigatorioMensagem(DbDataInicio, QStringLiteral("Data Inicio Obrigatório!"), true);
    adicionaObrigatorioMensagem(DbDataFim, QStringLiteral("Data Fim Obrigatório!"), true);
    adicionaObrigatorio(DBEdit2, QStringLiteral("Entidade"));
    PrimeiroControle = DBEdit2;
}

// Looks the entity up through CdsAux2. Only a row being inserted is filled; for a saved one,
// finding its entity again must not overwrite the origin that was recorded.
void TFrmAltOrgUnid::entidadeEncontrada(int empresa) {
    ds::ClientDataset& aux = dm().CdsAux2;
    aux.close();
    aux.setCommandText(
        QStringLiteral("select empresa,nome, CodAudesp, COD_UNID from TABEMPRESA where empresa = '") +
        QString::number(empresa) + QStringLiteral("' "));
    aux.open();
    // A new row takes the entity's current organ and unit as its origin.
    if (!aux.isEmpty() && Dados().state() == ds::DatasetState::Insert) {
        Dados()
            .fieldByName(QStringLiteral("ORGAO_ORI"))
            .setValue(aux.fieldByName(QStringLiteral("CODAUDESP")).value());
        Dados()
            .fieldByName(QStringLiteral("UNID_ORI"))
            .setValue(aux.fieldByName(QStringLiteral("COD_UNID")).value());
        // The values went straight into the dataset, so the edits have to be refreshed to show
        // them.
        Campos.atualiza();
    }
}

bool TFrmAltOrgUnid::validaRegistro() {
    // The change reaches the court file in the month of its start only while its end is not earlier.
    return Campos.periodoEmOrdem(DbDataInicio, QStringLiteral("Data Inicio"), DbDataFim,
                                 QStringLiteral("Data Fim"));
}

void TFrmAltOrgUnid::aposGravar() {
    // The database numbered a new row: the list is read again to show its number.
    ds::ClientDataset& d = Dados();
    // Read before the list is closed, while the saved row is still current.
    const QVariant id = d.fieldByName(QStringLiteral("ID")).value();
    d.close();
    d.open();
    if (id.isValid() && id.toInt() != 0) {
        d.locate(QStringLiteral("ID"), id);
    } else {
        // The saved row has no number on this side, so the row with the highest ID is taken as the
        // new one: with IDs 4, 9 and 7, row 2 is chosen. The start at -1 lets an ID of 0 count as
        // well.
        int maior = -1, linha = 0;
        for (d.first(); !d.eof(); d.next()) {
            const int atual = d.fieldByName(QStringLiteral("ID")).asInteger();
            if (atual > maior) {
                maior = atual;
                linha = d.recNo();
            }
        }
        // The loop left the dataset at its end, so the current row must be set back. A value of 0
        // means that the list had no row to go to.
        if (linha > 0) d.setRecNo(linha);
    }
}

// The factories dereference DM when a screen is created, so the data module must exist by then.
// The class screen and its search dialog are not registered, as they are opened from other
// screens.
ORDAX_REGISTRA_TELA(TFrmExtraConfig, [](QWidget* owner) { return new TFrmExtraConfig(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmAltOrgUnid, [](QWidget* owner) { return new TFrmAltOrgUnid(*DM, owner); })
