/*
 * Builds three configuration screens on a shared grid form: one links negative entity transfers to
 * the transfer and receipt they return, one corrects the previous-year codes and original values
 * of carried commitments, and one sets the bank account types of 2014 beside those of 2013. Rules
 * and SQL sit in free functions that take plain values; a screen reads the current row, asks them,
 * and writes the answer back with edit, setValue and post. Such edits stay in the client dataset
 * until the form's save button applies them. The commitment and account screens also use a second
 * connection that copies the main one's parameters and takes its database path by swapping the
 * year, so it cannot be opened before that path is set.
 */
#include "registration/devolucoes_comparacao.h"

#include "app/screen_registry.h"
#include "common/ordena_coluna.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/version_routines.h"
#include "export/dominio_codigos.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using ds::FieldDef;
using ds::FieldType;

// Shared by the money columns of the grids and by the refusal texts of RecusaEscolha, so an amount
// in a warning reads as it does in the list.
const QString kMascaraValor = QStringLiteral("###,###,##0.00");

// Asks for the current dialog service at each call instead of keeping a reference, so a service
// that is swapped later is the one used.
ui::Dialogs& caixas() {
    return ui::Dialogs::current();
}

// Null and empty text come out the same, and the callers count on it: ApagaLigacoes reads an empty
// result as "no link" and ZeraSubElemento as "no category".
QString texto(ds::ClientDataset& d, const QString& campo) {
    ds::Field& f = d.fieldByName(campo);
    return f.isNull() ? QString() : f.asString();
}

// Keeps null apart from 0. SqlPesquisa leaves a condition out when the value is missing, while a 0
// would search for entity or item 0 and find other rows.
std::optional<int> inteiro(ds::ClientDataset& d, const QString& campo) {
    ds::Field& f = d.fieldByName(campo);
    if (f.isNull()) return std::nullopt;
    return f.asInteger();
}

// Columns that need the fourth argument of FieldDef::make call it directly and set readOnly by
// hand afterwards where they want it.
FieldDef campo(const char* nome, FieldType tipo, int tamanho = 0, bool somenteLeitura = false) {
    FieldDef d = FieldDef::make(QString::fromLatin1(nome), tipo, tamanho);
    d.readOnly = somenteLeitura;
    return d;
}

// Money column with precision 15 and size 2; the mask is set here so that the columns built this
// way share one format.
FieldDef valor(const char* nome, bool somenteLeitura) {
    FieldDef d = campo(nome, FieldType::Bcd, 2, somenteLeitura);
    d.precision = 15;
    d.displayFormat = kMascaraValor;
    return d;
}

// The previous-year codes of a carried commitment that the clerk changed, as the court files write
// them: one out of its domain raises the field's refusal (the grid's box names its column). A value
// stored before and left as it is stays in the way of no other edit; the analysis tells it.
void recusaCodigosAnteriores(ds::ClientDataset& d) {
    // A stored value to compare with exists only while an existing row is being edited; on a new
    // row all four codes are checked.
    const bool lida = d.state() == ds::DatasetState::Edit;
    for (const char* coluna : {"CATEC_ANT2", "CODUNI_MS", "FRG", "FRC"}) {
        ds::Field& f = d.fieldByName(QString::fromLatin1(coluna));
        const QVariant novo = f.value();
        // A row stored with a bad FRG can therefore still have its CATEC_ANT2 corrected: FRG is
        // unchanged and is passed over, and just the new category is judged.
        if (lida && d.oldValue(f.index()) == novo) continue;
        const QString dica = dominio_codigos::ColunaEmpenho(f.fieldName(), novo);
        if (dica.isEmpty()) continue;
        ds::DatasetError e(ds::DatasetError::Kind::Other, dica, d.name());
        // The throw leaves the loop, so one column is reported per post, the first failing one in
        // the order of the list above. The problem carries the field name, the typed text and the
        // hint.
        e.setFieldProblem(f.fieldName(), f.asString(), dica);
        throw e;
    }
}

// Places `widget` above the grid of a grid-configuration form.
void acimaDaGrade(TFrmConfiguracaoGrade* form, QWidget* widget) {
    // Needs a form whose layout is a QVBoxLayout with the grid as a direct item. Once the grid has
    // been moved into a nested layout, indexOf gives -1 and the widget would land at the end
    // instead of above it.
    auto* layout = static_cast<QVBoxLayout*>(form->layout());
    layout->insertWidget(layout->indexOf(form->DBGrid1), widget);
}

QLabel* titulo(const QString& t, QWidget* pai) {
    auto* l = new QLabel(t, pai);
    // Starts from the label's own font, so bold is the sole change and family and size follow the
    // application.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The "missing client library" message of a connect step, with what was looked for.
QString mensagemBiblioteca(const QString& dll) {
    return QStringLiteral(
               "Um arquivo DLL necessário para o correto funcionamento do sistema não foi "
               "encontrado (dbxfb.dll) !!! \n") +
           BibliotecaProcurada(dll) +
           QStringLiteral(
               "\n\nSOLUÇÃO:\nFaça atualização do sistema "
               "utilizando o atualizador automático e marque a opção \"Biblioteca para "
               "Conexão Nova\" .\n\nO Sistema será finalizado.");
}

}  // namespace

// ---------------------------------------------------------------- devolution rules

namespace devolucao {

// Puts the parts in day.month.year order, which Firebird reads as a date literal: year 2013, month
// 12 and day 31 give "31.12.2013". A null part is passed on as empty text to be filled up.
// BtnConfirmaClick compares the result with kSemTrava and also writes it back, so the text has to
// serve both uses.
QString TextoTrava(const QVariant& Ano, const QVariant& Mes, const QVariant& Dia) {
    auto parte = [](const QVariant& v, int tamanho) {
        return CompletaZeros(v.isNull() ? QString() : v.toString(), tamanho);
    };
    return parte(Dia, 2) + QLatin1Char('.') + parte(Mes, 2) + QLatin1Char('.') + parte(Ano, 4);
}

// Takes a snapshot of the row under the cursor, so the rules below need no dataset. Null fields
// leave the struct's own defaults in place. The dataset must be open with a current row;
// AbrePesquisa and Transfere test that before the pickers get here.
Devolucao DevolucaoAtual(ds::ClientDataset& Devolucoes) {
    Devolucao d;
    d.entidadeOrigem = inteiro(Devolucoes, QStringLiteral("ENTIDADEORIGEM"));
    d.entidadeDestino = inteiro(Devolucoes, QStringLiteral("ENTIDADEDESTINO"));
    d.ficha = inteiro(Devolucoes, QStringLiteral("FICHADESPESA"));
    ds::Field& data = Devolucoes.fieldByName(QStringLiteral("DTLAN"));
    if (!data.isNull()) d.data = data.asDate();
    ds::Field& v = Devolucoes.fieldByName(QStringLiteral("VALOR"));
    if (!v.isNull()) d.valor = v.asDecimal();
    d.contaOrigem = texto(Devolucoes, QStringLiteral("CONTAORIGEM"));
    d.contaDestino = texto(Devolucoes, QStringLiteral("CONTADESTINO"));
    return d;
}

// Both searches return the columns ID, CONTA, VALOR, DTLAN and DESCRICAO, the receipt search
// through aliases such as Nlanc AS ID. The picker's grid and Transfere read those names for either
// kind, so a column renamed in one query has to be renamed in the other.
QString SqlPesquisa(Pesquisa Tipo, const Devolucao& Dev) {
    const auto numero = [](int n) { return QString::number(n); };
    // Day first with dots, as Firebird reads it. An invalid date gives empty text, and then no
    // date limit is added.
    const QString data = Dev.data.isValid() ? Dev.data.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    QString sql;
    if (Tipo == Pesquisa::Transferencia) {
        sql = QStringLiteral(
            "SELECT RP.ID, RP.CONTA, RP.VALOR, RP.DTLAN, C.DESCRICAO from rateio_pagamento RP "
            "INNER JOIN DESPES DP ON DP.PKEMP = RP.PKEMP "
            "INNER JOIN DESDIS DD ON DD.FICHA = DP.FICHA "
            "INNER JOIN TABEMPRESA E ON E.EMPRESA = DD.EMPRESA "
            "INNER JOIN EXTRA C ON C.EXTRA = DD.FICHA_EXTRA AND C.EMPRESA = E.EMPRESA "
            "WHERE dd.EXTRA = 'S' AND c.BALCO NOT LIKE '3211%' AND rp.valor > 0 ");
        // A missing value drops its condition and so widens the search. The numbers come from int,
        // so the quoted literals hold nothing but digits and a sign.
        if (Dev.entidadeOrigem)
            sql += QStringLiteral(" AND E.empresa = '") + numero(*Dev.entidadeOrigem) + QStringLiteral("' ");
        if (Dev.ficha) sql += QStringLiteral(" AND DP.Ficha = '") + numero(*Dev.ficha) + QStringLiteral("' ");
        // What is returned must have been moved on or before that day: a devolution of 10 March
        // 2014 adds RP.dtLan <= '10.03.2014'. The newest candidates come first.
        if (!data.isEmpty()) sql += QStringLiteral(" AND RP.dtLan <= '") + data + QStringLiteral("' ");
        return sql + QStringLiteral(" ORDER BY RP.dtlan desc");
    }
    // The left joins to recdis and tabempresa keep no unmatched receipt, since the test on
    // RD.EXTRA and the inner join to extra drop such rows. The CAST removes any time part, so
    // DTLAN arrives as a plain date.
    sql = QStringLiteral(
        "SELECT REC.Nlanc AS ID, REC.conta, REC.varec AS Valor, CAST( REC.dtlan AS DATE) AS DtLan, "
        "C.Descricao from receit rec "
        "left join recdis RD on (rec.FICHA=rd.FICHA) "
        "left join tabempresa e on (e.empresa = rd.EMPRESA) "
        "INNER JOIN extra C ON C.extra = RD.ficha_extra and c.empresa = e.empresa "
        "left join TIPO_EXTRA TE ON TE.CODIGO = C.COD_TIPOEXTRA "
        "WHERE RD.EXTRA = 'S' AND c.BALCO NOT LIKE '3211%' AND REC.varec > 0 ");
    // The receipt is the destination entity's; a devolution with an origin but no destination
    // has no entity to look for, and lists every entity's receipts.
    if (Dev.entidadeOrigem && Dev.entidadeDestino)
        sql += QStringLiteral(" AND rd.empresa = '") + numero(*Dev.entidadeDestino) + QStringLiteral("' ");
    if (Dev.ficha) sql += QStringLiteral(" AND rd.Ficha   = '") + numero(*Dev.ficha) + QStringLiteral("' ");
    if (!data.isEmpty()) sql += QStringLiteral(" AND REC.dtLan <= '") + data + QStringLiteral("' ");
    return sql + QStringLiteral(" ORDER BY REC.dtlan desc");
}

// The single mapping from kind of search to link column. Transfere writes through it and
// ApagaLigacoes clears through it, so both agree on which column belongs to F3 and which to F4.
QString CampoLigacao(Pesquisa Tipo) {
    return Tipo == Pesquisa::Transferencia ? QStringLiteral("IDEXTRAANULADO_MS")
                                           : QStringLiteral("IDEXTRAANULADO_MS2");
}

// An empty result means the choice is accepted; otherwise it is the full text for the warning. The
// amount is tested first and the account just when the amount passes, so a choice that fails both
// tests is refused for its amount.
QString RecusaEscolha(Pesquisa Tipo, const Devolucao& Dev, const db::Decimal& Valor, const QString& Conta) {
    const bool transferencia = Tipo == Pesquisa::Transferencia;
    QString motivo;
    // Devolutions are listed with negative amounts and the candidates are above zero, hence the
    // comparison by magnitude. For a devolution of -500.00 a transfer of 300.00 is refused, while
    // 500.00 or 800.00 goes on to the account test.
    if (Valor.abs() < Dev.valor.abs()) {
        const QString escolhido = ds::convert::formatNumber(kMascaraValor, Valor);
        const QString devolvido = ds::convert::formatNumber(kMascaraValor, Dev.valor);
        motivo = transferencia ? QStringLiteral("Valor Transferido: ") + escolhido +
                                     QStringLiteral(" é menor que Valor Devolvido: ") + devolvido
                               : QStringLiteral("Valor Arrecadado: ") + escolhido +
                                     QStringLiteral(" é menor que Valor Estornado: ") + devolvido;
    } else {
        // A transfer is held against the devolution's origin account, a receipt against its
        // destination account. Blanks around either text do not count as a difference.
        const QString conta = transferencia ? Dev.contaOrigem : Dev.contaDestino;
        if (Conta.trimmed() == conta.trimmed()) return QString();
        motivo = transferencia ? QStringLiteral("Conta Bancária da Transferência: ") + Conta +
                                     QStringLiteral(" é diferente que da Devolução: ") + conta
                               : QStringLiteral("Conta Bancária da Arrecadação: ") + Conta +
                                     QStringLiteral(" é diferente que do Estorno: ") + conta;
    }
    return motivo + QLatin1Char('\n') +
           QStringLiteral("Relacionamento não permitido devido à inconsistência no Arquivo AEX do ORDAX: ") +
           QLatin1Char('\n') +
           QStringLiteral(
               "\"Movimentação Financeira para esta Anulação não encontrada na Movimentação "
               "Financeira da Extra-orçamentária original.\"") +
           QStringLiteral("\n\n") +
           QStringLiteral(
               "Mais informações: https://www.tce.ms.gov.br/portal/admin/db/arquivos/"
               "arquivos_sistemas/67.pdf");
}

}  // namespace devolucao

// ---------------------------------------------------------------- TFrmConfigDevolucaoDuodecimo

DadosConfigDevolucao::DadosConfigDevolucao(TDM& dm) : DspTransfEntidade(dm.Conexao) {
    // The fields are declared before the form takes the dataset by reference, so this base has to
    // stay ahead of TFrmConfiguracaoGrade in the class declaration. Field names here must match
    // the columns of the screen's SqlBase.
    ds::ClientDataset& d = CdsTransfEntidade;
    d.addField(FieldDef::make(QStringLiteral("TRANSFENTIDADE"), FieldType::Integer, 0, true));
    d.addField(campo("ENTIDADEORIGEM", FieldType::Integer));
    d.addField(campo("CONTAORIGEM", FieldType::String, 12));
    d.addField(campo("ENTIDADEDESTINO", FieldType::Integer));
    d.addField(campo("CONTADESTINO", FieldType::String, 12));
    d.addField(campo("HISTO", FieldType::String, 200));
    FieldDef data = campo("DTLAN", FieldType::Date);
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    d.addField(data);
    d.addField(campo("FICHADESPESA", FieldType::Integer));
    d.addField(valor("VALOR", false));
    // The two link columns, filled by the pickers through CampoLigacao and emptied together by
    // ApagaLigacoes.
    d.addField(campo("IDEXTRAANULADO_MS", FieldType::Integer));
    d.addField(campo("IDEXTRAANULADO_MS2", FieldType::Integer));
    d.setProvider(&DspTransfEntidade);
}

namespace {

// For the screens that list all entities at once: their SqlBase has no entity or month condition
// to be filled, so the combos and the preselection are switched off.
TFrmConfiguracaoGrade::Opcoes opcoesSemCombo(const QString& legenda) {
    TFrmConfiguracaoGrade::Opcoes o;
    o.comboEntidade = false;
    o.comboMes = false;
    o.preseleciona = false;
    o.legendaGravar = legenda;
    return o;
}

}  // namespace

TFrmConfigDevolucaoDuodecimo::TFrmConfigDevolucaoDuodecimo(TDM& dm, QWidget* owner)
    : DadosConfigDevolucao(dm),
      TFrmConfiguracaoGrade(dm, CdsTransfEntidade, opcoesSemCombo(QStringLiteral("&Confirmar")), owner) {
    setWindowTitle(QStringLiteral("Configurar Devolução de Duodécimo"));
    // Negative amounts are what makes a transfer a devolution here; positive ones do not enter the
    // list.
    SqlBase = QStringLiteral(
        "SELECT TE.TRANSFENTIDADE, TE.ENTIDADEORIGEM, TE.CONTAORIGEM, TE.ENTIDADEDESTINO, TE.CONTADESTINO, "
        "TE.HISTO, TE.DTLAN, TE.FICHADESPESA, TE.VALOR, TE.IDEXTRAANULADO_MS, TE.IDEXTRAANULADO_MS2 "
        "FROM TransfEntidade TE WHERE TE.Valor < 0");
    // BtnConfirmaClick hands this to GravaAlteracoes as its error limit.
    LimiteErrosGravacao = 1;

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, titulo(QStringLiteral("Configurar Devolução de Duodécimo com a Transferência "
                                                  "Realizada "),
                                   this));

    DsDados->setColumns({{QStringLiteral("TRANSFENTIDADE"), QStringLiteral("Id.Devolução"), {}},
                         {QStringLiteral("ENTIDADEORIGEM"), QStringLiteral("Ent.Origem"), {}},
                         {QStringLiteral("CONTAORIGEM"), QStringLiteral("Conta Origem"), {}},
                         {QStringLiteral("ENTIDADEDESTINO"), QStringLiteral("Ent.Destino"), {}},
                         {QStringLiteral("CONTADESTINO"), QStringLiteral("Conta Destino"), {}},
                         {QStringLiteral("HISTO"), QStringLiteral("Histórico Devolução"), {}},
                         {QStringLiteral("DTLAN"), QStringLiteral("Data Devolução"), {}},
                         {QStringLiteral("FICHADESPESA"), QStringLiteral("Ficha"), {}},
                         {QStringLiteral("VALOR"), QStringLiteral("Valor Devolução"), kMascaraValor},
                         {QStringLiteral("IDEXTRAANULADO_MS"), QStringLiteral("Id.Ent.Origem(F3)"), {}},
                         {QStringLiteral("IDEXTRAANULADO_MS2"), QStringLiteral("Id.Ent.Destino(F4)"), {}}});
    DbgFichas = DBGrid1;
    DbgFichas->setObjectName(QStringLiteral("DbgFichas"));
    DbgFichas->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into. The links change through the F3 and F4 pickers and the Delete
    // key, so a picked id has passed RecusaEscolha first.
    DbgFichas->setEditTriggers(QAbstractItemView::NoEditTriggers);

    LabelTeclas = new QLabel(QStringLiteral("F3/F4 - Pesquisa transferência realizada / DELETE - Apaga a "
                                            "identificação da transferência selecionada."),
                             this);
    acimaDaGrade(this, LabelTeclas);

    // With a null slot, disconnect removes every connection from this signal to this form, so it
    // must run before the new connect. Left out, a header click would still run a handler set by
    // the base form as well.
    disconnect(DbgFichas->horizontalHeader(), &QHeaderView::sectionClicked, this, nullptr);
    connect(DbgFichas->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { DbgFichasTitleClick(coluna); });
    // Same replacement for the confirm button: the save must pass through BtnConfirmaClick, which
    // puts the lock date and the triggers aside first. A second handler would save outside that
    // bracket.
    disconnect(BtnConfirma, &QPushButton::clicked, this, nullptr);
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
}

TFrmConfigDevolucaoDuodecimo::~TFrmConfigDevolucaoDuodecimo() = default;

// Returns null when there is no devolution to link. Otherwise the picker is non-modal and deletes
// itself on closing, so the returned pointer must not be kept past that moment; this form also
// owns it as parent.
TFrmPesqDevolucao* TFrmConfigDevolucaoDuodecimo::AbrePesquisa(devolucao::Pesquisa Tipo) {
    if (!CdsTransfEntidade.active() || CdsTransfEntidade.isEmpty()) return nullptr;
    TFrmPesqDevolucao* pesquisa = nullptr;
    if (Tipo == devolucao::Pesquisa::Transferencia)
        pesquisa = new TFrmPesqTransfDuodecimo(dm(), CdsTransfEntidade, this);
    else
        pesquisa = new TFrmPesqArrecExtra(dm(), CdsTransfEntidade, this);
    pesquisa->setAttribute(Qt::WA_DeleteOnClose);
    pesquisa->show();
    return pesquisa;
}

// Clears the two links as a pair and just when both are filled: a row with 15 in one column and
// nothing in the other stays as it is. The change waits in the dataset for the confirm button.
void TFrmConfigDevolucaoDuodecimo::ApagaLigacoes() {
    if (!CdsTransfEntidade.active() || CdsTransfEntidade.isEmpty()) return;
    const QString origem = devolucao::CampoLigacao(devolucao::Pesquisa::Transferencia);
    const QString destino = devolucao::CampoLigacao(devolucao::Pesquisa::Arrecadacao);
    if (texto(CdsTransfEntidade, origem).trimmed().isEmpty() ||
        texto(CdsTransfEntidade, destino).trimmed().isEmpty())
        return;
    CdsTransfEntidade.edit();
    CdsTransfEntidade.fieldByName(origem).clear();
    CdsTransfEntidade.fieldByName(destino).clear();
    CdsTransfEntidade.post();
}

// Sorts the loaded rows by a local index on the clicked column's field instead of querying again,
// so links not yet confirmed are kept. A column without a field is ignored. The cursor goes to the
// first row, which makes that row the target of the next F3, F4 or Delete.
void TFrmConfigDevolucaoDuodecimo::DbgFichasTitleClick(int Coluna) {
    const int campo = DsDados->fieldIndexOfColumn(Coluna);
    if (campo < 0 || !CdsTransfEntidade.active()) return;
    QCoreApplication::processEvents();
    CdsTransfEntidade.setIndexFieldNames(CdsTransfEntidade.field(campo).fieldName());
    CdsTransfEntidade.first();
}

// True tells the caller that the key was used up. F3 and F4 count as handled even when the list is
// empty and no picker opens.
bool TFrmConfigDevolucaoDuodecimo::teclaGrade(QKeyEvent* tecla) {
    switch (tecla->key()) {
        case Qt::Key_F3:
            AbrePesquisa(devolucao::Pesquisa::Transferencia);
            return true;
        case Qt::Key_F4:
            AbrePesquisa(devolucao::Pesquisa::Arrecadacao);
            return true;
        case Qt::Key_Delete:
            ApagaLigacoes();
            return true;
        default:
            return false;
    }
}

// The trigger's name goes into the statement as text because SQL takes no parameter for an
// identifier, so pass it constants alone. A failure is swallowed, and the caller gets no sign of
// it.
void TFrmConfigDevolucaoDuodecimo::alternaGatilho(const QString& Gatilho, bool Ativo) {
    db::Connection& c = dm().Conexao;
    try {
        if (!c.connected()) c.connect();
        c.execute(QStringLiteral("ALTER TRIGGER ") + Gatilho +
                  (Ativo ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")));
        // A Firebird trigger change takes effect at commit, so it is committed here before the
        // save goes on. If execute left no transaction open, one is started for the commit to end;
        // a transaction that was already open on this shared connection is committed along with
        // it.
        if (!c.inTransaction()) c.startTransaction();
        c.commit();
    } catch (const std::exception&) {
        // Without the right to alter triggers the save goes on with the trigger as it was.
    }
}

// Saves the links with the lock date and two triggers out of the way. The order matters: read the
// lock, clear it, switch the triggers off, apply, put all of it back, and then report.
void TFrmConfigDevolucaoDuodecimo::BtnConfirmaClick() {
    ds::ClientDataset& aux = dm().CdsAux;
    aux.close();
    // The date is fetched as three numbers and put together by TextoTrava, so its text does not
    // depend on any regional date format.
    aux.setCommandText(
        QStringLiteral("SELECT EXTRACT(YEAR FROM TRAVA) AS ANO, EXTRACT(MONTH FROM TRAVA) AS "
                       "MES, EXTRACT(DAY FROM TRAVA) AS DIA FROM CadCli "));
    aux.open();
    // A table without rows counts as having no lock.
    const QString trava = aux.isEmpty()
                              ? devolucao::kSemTrava
                              : devolucao::TextoTrava(aux.fieldByName(QStringLiteral("ANO")).value(),
                                                      aux.fieldByName(QStringLiteral("MES")).value(),
                                                      aux.fieldByName(QStringLiteral("DIA")).value());
    aux.close();
    // With no lock set, neither UPDATE on TRAVA runs and the column is left alone.
    const bool comTrava = trava != devolucao::kSemTrava;

    auto executa = [&aux](const QString& sql) {
        aux.close();
        aux.setCommandText(sql);
        aux.execute();
    };
    // From here until restaura runs, the local text is the one copy of the lock date that this
    // method has. No step that can throw may be put between this line and the try block below.
    if (comTrava) executa(QStringLiteral("UPDATE CadCli SET TRAVA = NULL"));

    // The lock date and the triggers come back on every path, an exception of the apply included.
    auto restaura = [&] {
        // For a lock of 31 December 2013 this writes '31.12.2013', the same literal that was read.
        // The trigger calls swallow their own failures, so trouble with the first does not keep
        // the second from being tried.
        if (comTrava) executa(QStringLiteral("UPDATE CadCli SET TRAVA = '") + trava + QLatin1Char('\''));
        alternaGatilho(devolucao::kGatilhoReceita, true);
        alternaGatilho(devolucao::kGatilhoTransferencia, true);
    };
    int erros = 0;
    try {
        alternaGatilho(devolucao::kGatilhoReceita, false);
        alternaGatilho(devolucao::kGatilhoTransferencia, false);
        // Returns the number of rows that failed; 0 is the success case tested below.
        erros = GravaAlteracoes(dm().Conexao, CdsTransfEntidade, LimiteErrosGravacao);
    } catch (...) {
        try {
            restaura();
        } catch (...) {
            // The apply's own error is the one to tell.
        }
        // The inner handler has ended by now, so this passes on the exception of the apply and not
        // one raised by the restore.
        throw;
    }
    restaura();

    // The result is reported after the restore, so the lock and the triggers do not wait for the
    // user to answer a box.
    if (erros != 0) {
        caixas().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar), this);
        return;
    }
    caixas().information(QString(), MensagemSucesso, this);
}

// Closing a picker with WA_DeleteOnClose defers its deletion to the event loop, so the child list
// does not change under the loop.
void TFrmConfigDevolucaoDuodecimo::done(int resultado) {
    // Pickers write into the list: they go with it.
    for (QObject* filho : children())
        if (auto* pesquisa = dynamic_cast<TFrmPesqDevolucao*>(filho)) pesquisa->close();
    TFrmConfiguracaoGrade::done(resultado);
    // Whatever transaction is still open when the screen goes away is discarded.
    if (dm().Conexao.inTransaction()) dm().Conexao.rollback();
}

// ---------------------------------------------------------------- pickers

TFrmPesqDevolucao::TFrmPesqDevolucao(TDM& dm, devolucao::Pesquisa Tipo, ds::ClientDataset& Devolucoes,
                                     QWidget* owner)
    : QDialog(owner, Qt::Window), DspPesquisa(dm.Conexao), tipo_(Tipo), devolucoes_(&Devolucoes) {
    // The kind sets just the texts and the grid's object name here; the query follows from tipo_
    // in FormShow.
    const bool transferencia = Tipo == devolucao::Pesquisa::Transferencia;
    setWindowTitle(transferencia ? QStringLiteral("Pesquisar Transferências Realizadas")
                                 : QStringLiteral("Pesquisar Receitas Extras Realizadas"));
    CdsPesquisa.setProvider(&DspPesquisa);

    DsPesquisa = new ds::DatasetTableModel(CdsPesquisa, this);
    // One column set serves both kinds because SqlPesquisa gives its two queries the same result
    // names.
    DsPesquisa->setColumns({{QStringLiteral("ID"), QStringLiteral("Id.Transferência"), {}},
                            {QStringLiteral("CONTA"), QStringLiteral("Conta Banc."), {}},
                            {QStringLiteral("VALOR"), QStringLiteral("Valor Transferência"), kMascaraValor},
                            {QStringLiteral("DTLAN"), QStringLiteral("Data Transferência"), {}},
                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição da Ficha"), {}}});
    Grade = new QTableView(this);
    Grade->setObjectName(transferencia ? QStringLiteral("DbRateio") : QStringLiteral("DbArrec"));
    Grade->verticalHeader()->hide();
    ConfiguraGradeLista(Grade, DsPesquisa);
    PintaGrade(Grade, DsPesquisa, CoresGrade::Registro());
    // The table view has the focus and gets key presses first, so Enter has to be caught before
    // the view acts on it.
    Grade->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo(transferencia ? QStringLiteral("Selecione a Transferência Realizada")
                                           : QStringLiteral("Selecione a Receita Extra Realizada"),
                             this));
    layout->addWidget(Grade, 1);
    layout->addWidget(new QLabel(
        QStringLiteral("Selecione a grade e tecle: ESC - Sair / ENTER ou DUPLO CLICK - Transferir."), this));
    resize(720, 400);

    connect(Grade, &QTableView::doubleClicked, this, [this] { Transfere(); });
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Searching again then would throw away the row the user had reached.
void TFrmPesqDevolucao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Searches with the devolution that is current when the window appears. The command text is set
// while the dataset is closed, then the list is opened anew.
void TFrmPesqDevolucao::FormShow() {
    CdsPesquisa.close();
    CdsPesquisa.setCommandText(devolucao::SqlPesquisa(tipo_, devolucao::DevolucaoAtual(*devolucoes_)));
    CdsPesquisa.open();
    CdsPesquisa.first();
}

// True means that the link was written and the window is closing. A refused choice gives false and
// leaves the window open, so another row can be tried.
bool TFrmPesqDevolucao::Transfere() {
    if (!CdsPesquisa.active() || CdsPesquisa.isEmpty()) return false;
    // The screen's list may have been closed or emptied meanwhile: nothing to write into.
    if (!devolucoes_->active() || devolucoes_->isEmpty()) return false;
    ds::Field& v = CdsPesquisa.fieldByName(QStringLiteral("VALOR"));
    // Both searches ask for amounts above zero, so the null branch is just a guard for the
    // conversion.
    const db::Decimal valor = v.isNull() ? db::Decimal() : v.asDecimal();
    // The devolution is read again here instead of being kept from FormShow, because the list
    // behind stays usable. The test and the write below thus concern the same row.
    const QString recusa = devolucao::RecusaEscolha(tipo_, devolucao::DevolucaoAtual(*devolucoes_), valor,
                                                    texto(CdsPesquisa, QStringLiteral("CONTA")));
    if (!recusa.isEmpty()) {
        caixas().warning(msg_registro::Atencao, recusa, this);
        return false;
    }
    // Writes the id into the screen's own dataset; the database gets it when that screen is
    // confirmed.
    devolucoes_->edit();
    devolucoes_->fieldByName(devolucao::CampoLigacao(tipo_))
        .setValue(CdsPesquisa.fieldByName(QStringLiteral("ID")).value());
    devolucoes_->post();
    // With WA_DeleteOnClose set by AbrePesquisa, the object is deleted later by the event loop, so
    // returning from this method is still valid.
    close();
    return true;
}

void TFrmPesqDevolucao::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Accepts both the main Return key and the keypad's Enter. The key is consumed even when Transfere
// refuses, so it does not also reach the view.
bool TFrmPesqDevolucao::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grade && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Transfere();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- previous-year rules

namespace exercicio_anterior {

// Replaces every occurrence of the year in the path, folders included: "dados2014/base2014" with
// year 2014 becomes "dados2013/base2013". An empty or non-numeric year gives the path back
// unchanged. The copy is needed because replace works in place.
QString BaseAnterior(const QString& Base, const QString& Ano) {
    bool ok = false;
    const int ano = Ano.trimmed().toInt(&ok);
    if (!ok || Ano.trimmed().isEmpty()) return Base;
    return QString(Base).replace(Ano.trimmed(), QString::number(ano - 1));
}

// No value means that there is nothing to write. A filled CATEC_ANT2 wins over CATEC_ANT:
// "33903915" keeps its first six characters and becomes "33903900", while one that already ends in
// "00" at that position is left alone.
std::optional<QString> ZeraSubElemento(const QString& CatecAnt2, const QString& CatecAnt) {
    if (!CatecAnt2.trimmed().isEmpty()) {
        if (CatecAnt2.mid(6, 2) == QLatin1String("00")) return std::nullopt;
        return CatecAnt2.left(6) + QStringLiteral("00");
    }
    if (CatecAnt.trimmed().isEmpty()) return std::nullopt;
    return CatecAnt.mid(0, 1) + CatecAnt.mid(2, 1) + CatecAnt.mid(4, 2) + CatecAnt.mid(7, 2) +
           QStringLiteral("00");
}

QString SqlValorOriginal(const QString& Entidade, const QString& Nome, const QString& Nempg,
                         const QString& TpemResto, const QString& AnoResto) {
    // The entity is matched by code and by the first 30 characters of its name, so a code that
    // stands for another entity in the previous year's base finds nothing. Both forms of the query
    // name their result VALOR_EMPENHO, the one column the caller reads.
    const QString juncao = QStringLiteral(
        "   FROM DESPES A INNER JOIN DESDIS B ON B.FICHA=A.FICHA INNER JOIN TABEMPRESA C ON "
        "C.EMPRESA=B.EMPRESA WHERE (C.EMPRESA    = ");
    const QString comum = TextoSql(Entidade) + QStringLiteral(" )") +
                          QStringLiteral("  AND (SUBSTRING(C.NOME FROM 1 FOR 30) = ") + TextoSql(Nome) +
                          QStringLiteral(" )") + QStringLiteral("  AND (A.NEMPG      = ") + TextoSql(Nempg) +
                          QStringLiteral(" )");
    // For year "2013" the amount is VADEM and the kind is matched in TPEM. For other years the row
    // is looked up by TPEM_RESTO and ANO_RESTO, and the amount is VAORIGINAL with null turned into
    // 0. The test is on the exact text, so an empty year takes the second form.
    if (AnoResto == QLatin1String("2013"))
        return QStringLiteral("SELECT VADEM AS VALOR_EMPENHO") + juncao + comum +
               QStringLiteral("  AND (A.TPEM       = ") + TextoSql(TpemResto) + QStringLiteral(" )");
    return QStringLiteral("SELECT COALESCE(VAORIGINAL,0) AS VALOR_EMPENHO") + juncao + comum +
           QStringLiteral("  AND (A.TPEM_RESTO = ") + TextoSql(TpemResto) + QStringLiteral(" )") +
           QStringLiteral("  AND (A.ANO_RESTO  = ") + TextoSql(AnoResto) + QStringLiteral(" )");
}

}  // namespace exercicio_anterior

// ---------------------------------------------------------------- TFrmCatec2012

DadosCatec::DadosCatec(TDM& dm) : DspDes(dm.Conexao), DspAux(ConexaoExercicioAnterior) {
    // Login and server settings follow the main connection, but the copied path is cleared: it
    // names the current base, and the right one is worked out at connect time.
    ConexaoExercicioAnterior.params() = dm.Conexao.params();
    ConexaoExercicioAnterior.params().database.clear();
    ConexaoExercicioAnterior.params().charset = QStringLiteral("WIN1252");
    ds::ClientDataset& d = CdsDes;
    d.addField(FieldDef::make(QStringLiteral("NEMPG"), FieldType::Integer, 0, true));
    d.addField(campo("PKEMP", FieldType::Integer, 0, true));
    d.addField(campo("FICHA", FieldType::Integer, 0, true));
    FieldDef data = FieldDef::make(QStringLiteral("DATAE"), FieldType::Date, 0, true);
    data.readOnly = true;
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    d.addField(data);
    d.addField(campo("CATEC_ANT", FieldType::String, 12, true));
    d.addField(campo("CATEC_ANT2", FieldType::String, 12));
    d.addField(campo("CODUNI_MS", FieldType::Integer));
    d.addField(campo("FRG", FieldType::String, 3));
    d.addField(campo("FRC", FieldType::String, 4));
    d.addField(campo("FONRO", FieldType::Integer));
    d.addField(valor("VAORIGINAL", false));
    d.addField(campo("TPEM_RESTO", FieldType::String, 2));
    d.addField(campo("ANO_RESTO", FieldType::String, 4));
    // Marks NEMPG read-only by its place as the first field added; a field put before it would
    // take the mark instead.
    d.fieldDefs().front().readOnly = true;
    // Applies to typed edits and also to the posts made in the loops of the two buttons.
    d.beforePost = recusaCodigosAnteriores;
    d.setProvider(&DspDes);
    // This CdsAux reads from the previous year's connection; dm().CdsAux is a different dataset on
    // the data module.
    CdsAux.setProvider(&DspAux);
}

TFrmCatec2012::TFrmCatec2012(TDM& dm, QWidget* owner)
    : DadosCatec(dm),
      TFrmConfiguracaoGrade(dm, CdsDes, {true, false, true, QStringLiteral("&Gravar")}, owner) {
    setWindowTitle(QStringLiteral("Correlação da Categoria Econômica dos Empenhos"));
    // The WHERE is left open on purpose: the entity's condition comes next, then OrderBy, which
    // begins with AND. Its "order by 1, 2, 3" counts the columns of this SELECT, so moving nempg,
    // pkemp or ficha changes the sort.
    SqlBase = QStringLiteral(
        "SELECT   dp.nempg,   dp.pkemp,   dp.Ficha,   dp.datae,   dp.catec_ant,   dp.catec_ant2,   "
        "dp.coduni_ms,    dp.frg,    dp.frc,    dp.fonro,   dp.VaOriginal,   dp.tpem_resto,   dp.ano_resto "
        "FROM   DESPES DP   INNER JOIN DESDIS C ON C.FICHA = DP.FICHA   INNER JOIN TABEMPRESA D ON D.EMPRESA "
        "= C.EMPRESA WHERE   EXTRACT(YEAR FROM DP.DATAE) <= '2013' ");
    // Must stay the alias that the query above gives to TABEMPRESA.
    AliasTabela = QStringLiteral("d");
    // The fixed conditions follow the entity's.
    OrderBy = QStringLiteral(
        " AND C.BALCO LIKE '3211%'   AND CAST(DP.VADEM AS NUMERIC(14,2)) > 0 order by   "
        "1, 2, 3");
    LimiteErrosGravacao = 0;

    // The base form makes the combo; BtnOriginalClick later takes the entity's code and name from
    // it.
    ComboTipoENT = ComboEntidade;
    ComboTipoENT->setObjectName(QStringLiteral("ComboTipoENT"));
    Dbxml = DBGrid1;
    Dbxml->setObjectName(QStringLiteral("Dbxml"));
    DsDados->setColumns({{QStringLiteral("NEMPG"), QStringLiteral("Nº do Empenho"), {}},
                         {QStringLiteral("DATAE"), QStringLiteral("Data do Empenho"), {}},
                         {QStringLiteral("PKEMP"), QStringLiteral("Nº Lançto."), {}},
                         {QStringLiteral("FICHA"), QStringLiteral("Ficha"), {}},
                         {QStringLiteral("CATEC_ANT"), QStringLiteral("Categ. Econ. (ATUAL)"), {}},
                         {QStringLiteral("CATEC_ANT2"), QStringLiteral("Categ. Econ. (ANTIGA)"), {}},
                         {QStringLiteral("CODUNI_MS"), QStringLiteral("Cod.Unidade (ANTIGA)"), {}},
                         {QStringLiteral("FRG"), QStringLiteral("FRG"), {}},
                         {QStringLiteral("FRC"), QStringLiteral("FRC"), {}},
                         {QStringLiteral("FONRO"), QStringLiteral("FONRO"), {}},
                         {QStringLiteral("VAORIGINAL"), QStringLiteral("VAORIGINAL"), kMascaraValor}});
    // The commitment's number, date, key, item and current category are shown only.
    DsDados->setEditableFields({QStringLiteral("CATEC_ANT2"), QStringLiteral("CODUNI_MS"),
                                QStringLiteral("FRG"), QStringLiteral("FRC"), QStringLiteral("FONRO"),
                                QStringLiteral("VAORIGINAL")});

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, titulo(QStringLiteral("Correlação da Categoria Econômica dos Empenhos"), this));
    auto* nota = new QLabel(
        QStringLiteral("Esta correlação corrige os erros de validação do site do TCE \"Não foi encontrado "
                       "Empenho para a dotação do Resto a Pagar\" e \"Resto a pagar não encontrado para a "
                       "dotação da OP\", pois algumas categorias econômicas do exercício anterior foram "
                       "substituídas por serem inválidas no PCASP."),
        this);
    nota->setWordWrap(true);
    layout->insertWidget(1, nota);
    p1 = new QProgressBar(this);
    p1->setObjectName(QStringLiteral("p1"));
    // Stays hidden except while one of the two batch loops runs.
    p1->hide();
    acimaDaGrade(this, p1);

    BtnZerar = new QPushButton(QStringLiteral("Zerar Sub Elementos"), this);
    BtnZerar->setObjectName(QStringLiteral("BtnZerar"));
    // Buttons in a dialog react to Enter by default; with this off, an Enter in the form does not
    // start a batch change.
    BtnZerar->setAutoDefault(false);
    BtnOriginal = new QPushButton(QStringLiteral("Valor Original"), this);
    BtnOriginal->setObjectName(QStringLiteral("BtnOriginal"));
    BtnOriginal->setAutoDefault(false);
    // Relies on the button row being the last item of the form's layout and a QHBoxLayout. Nothing
    // may be appended to the layout before this line.
    auto* botoes = static_cast<QHBoxLayout*>(layout->itemAt(layout->count() - 1)->layout());
    // Both buttons go in at position 0, so the one inserted second, BtnZerar, ends up leftmost.
    botoes->insertWidget(0, BtnOriginal);
    botoes->insertWidget(0, BtnZerar);
    connect(BtnZerar, &QPushButton::clicked, this, [this] { BtnZerarClick(); });
    connect(BtnOriginal, &QPushButton::clicked, this, [this] { BtnOriginalClick(); });

    // Any connect of the previous year's connection passes through this hook, which supplies the
    // database path cleared in DadosCatec.
    ConexaoExercicioAnterior.beforeConnect = [this](db::Connection& c) {
        ConexaoExercicioAnteriorBeforeConnect(c);
    };
}

// The connection belongs to a base class and outlives this body, while its hook points back to the
// form, so the hook is removed first. The dataset is closed while its provider and connection
// still exist.
TFrmCatec2012::~TFrmCatec2012() {
    ConexaoExercicioAnterior.beforeConnect = nullptr;
    CdsAux.close();
}

// Gets the year in use from cadcli, checks the client library, and then sets the path. The path is
// derived at each connect from the main connection's current one, so a changed main base is
// followed.
void TFrmCatec2012::ConexaoExercicioAnteriorBeforeConnect(db::Connection& Conexao) {
    ds::ClientDataset& aux = dm().CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("select * from cadcli "));
    aux.open();
    const QString ano = aux.isEmpty() ? QString() : texto(aux, QStringLiteral("MEXER"));
    aux.close();
    // Without a check function installed the library is taken as present.
    if (dm().VerificaBiblioteca && !dm().VerificaBiblioteca(dm().BibliotecaCliente)) {
        caixas().message(QStringLiteral("Erro na Base de Dados"), mensagemBiblioteca(dm().BibliotecaCliente),
                         ui::DlgType::Error, ui::mbOK);
        if (dm().TerminaAplicacao) dm().TerminaAplicacao();
        // The throw is needed even after TerminaAplicacao, which may return: the connect must not
        // go on without a database path.
        throw ConexaoAbortada();
    }
    Conexao.params().charset = QStringLiteral("WIN1252");
    Conexao.params().database = exercicio_anterior::BaseAnterior(dm().Conexao.params().database, ano);
}

namespace {

// Just an explicit yes starts the process; any other result counts as no.
bool confirmaProcesso(const QString& texto, QWidget* pai) {
    return caixas().message(QStringLiteral("Informação"),
                            texto + QStringLiteral("\nConfirma início do processo ?"),
                            ui::DlgType::Information, ui::mbYesNo, ui::mrNone, pai) == ui::mrYes;
}

const QString kProcessoEfetuado =
    QStringLiteral("Processo Efetuado ! Indique Gravar para confirmar alterações!");

}  // namespace

// Rewrites CATEC_ANT2 in the loaded rows without saving, so the user can look at the outcome
// before choosing to save. The question comes before anything is touched.
void TFrmCatec2012::BtnZerarClick() {
    if (!confirmaProcesso(QStringLiteral("Zerar Subelementos da Categoria da Despesa !"), this)) return;
    if (!CdsDes.active()) return;
    p1->setRange(0, CdsDes.recordCount());
    p1->setValue(0);
    p1->show();
    // Hides the bar on any way out, an exception from a post included.
    auto esconde = qScopeGuard([this] { p1->hide(); });
    QStringList mantidos;  // commitments whose category would not come out with its 8 digits
    for (CdsDes.first(); !CdsDes.eof(); CdsDes.next()) {
        const auto novo = exercicio_anterior::ZeraSubElemento(texto(CdsDes, QStringLiteral("CATEC_ANT2")),
                                                              texto(CdsDes, QStringLiteral("CATEC_ANT")));
        // Three outcomes: no new value leaves the row alone, a category that breaks the rule is
        // listed by commitment number, and a good one is written. Testing here keeps one bad
        // category, such as the six-digit "339000", from stopping the run at its post.
        if (novo && !dominio_codigos::CategoriaAnterior(*novo).isEmpty()) {
            mantidos << texto(CdsDes, QStringLiteral("NEMPG"));
        } else if (novo) {
            CdsDes.edit();
            CdsDes.fieldByName(QStringLiteral("CATEC_ANT2")).setValue(*novo);
            CdsDes.post();
        }
        p1->setValue(p1->value() + 1);
        // Lets the bar repaint while the loop holds the thread.
        QCoreApplication::processEvents();
    }
    CdsDes.first();
    QString aviso = kProcessoEfetuado;
    if (!mantidos.isEmpty())
        aviso += QStringLiteral(
                     "\n\nFicaram como estavam os empenhos %1: a categoria que resultaria não tem os 8 "
                     "algarismos dos arquivos do Tribunal. Digite-a na coluna \"Categ. Econ. (ANTIGA)\".")
                     .arg(mantidos.join(QStringLiteral(", ")));
    caixas().information(QString(), aviso, this);
}

// Looks up each listed commitment in the previous year's base and copies its amount into
// VAORIGINAL. Like BtnZerarClick it changes the loaded rows alone, and saving is a separate step.
void TFrmCatec2012::BtnOriginalClick() {
    if (!confirmaProcesso(QStringLiteral("Processar Valor Original do Empenho conforme Exercício Anterior !"),
                          this))
        return;
    try {
        // Connecting runs the beforeConnect hook, which finds the path; an open connection is used
        // again with the base it has.
        if (!ConexaoExercicioAnterior.connected()) ConexaoExercicioAnterior.connect();
        if (!ConexaoExercicioAnterior.inTransaction()) ConexaoExercicioAnterior.startTransaction();
    } catch (const std::exception&) {
        // A failed connection ends the run before any row has been changed.
        return;
    }
    if (!CdsDes.active()) return;
    // Without an entity there is no previous-year row to match: every value stays.
    const std::optional<int> entidade = EntidadeDoCombo(ComboTipoENT);
    const QString codigo = entidade ? QString::number(*entidade) : QString();
    // Skips the 7 characters in front of the name in the combo's text and takes at most 30, the
    // same length that SqlValorOriginal cuts from C.NOME. Changing one length without the other
    // would break the match for long names.
    const QString nome = ComboTipoENT->currentText().mid(7, 30);

    p1->setRange(0, CdsDes.recordCount());
    p1->setValue(0);
    p1->show();
    auto esconde = qScopeGuard([this] { p1->hide(); });
    for (CdsDes.first(); entidade && !CdsDes.eof(); CdsDes.next()) {
        CdsAux.close();
        CdsAux.setCommandText(exercicio_anterior::SqlValorOriginal(
            codigo, nome, texto(CdsDes, QStringLiteral("NEMPG")), texto(CdsDes, QStringLiteral("TPEM_RESTO")),
            texto(CdsDes, QStringLiteral("ANO_RESTO"))));
        CdsAux.open();
        // A commitment with no counterpart keeps its present amount. If several rows match, the
        // first one returned is used.
        if (!CdsAux.isEmpty()) {
            const QVariant anterior = CdsAux.fieldByName(QStringLiteral("VALOR_EMPENHO")).value();
            CdsDes.edit();
            CdsDes.fieldByName(QStringLiteral("VAORIGINAL")).setValue(anterior);
            CdsDes.post();
        }
        CdsAux.close();
        p1->setValue(p1->value() + 1);
        QCoreApplication::processEvents();
    }
    CdsDes.first();
    caixas().information(QString(), kProcessoEfetuado, this);
}

// Brings the close button back with its usual caption, then runs ComboChange as if the entity had
// just been picked.
void TFrmCatec2012::aposGravar() {
    BtnFechar->setEnabled(true);
    BtnFechar->setText(QStringLiteral("&Fechar"));
    ComboChange();
}

// ---------------------------------------------------------------- TFrmCompararContaBancaria

DadosCompararConta::DadosCompararConta(TDM& dm)
    : DspCon(dm.Conexao),
      DspCon2(Conexao2,
              QStringLiteral("select EMPRESA, CONTA, FONINDUSO, FONGRUPO, FONCODIGO, SALDO, CLASSPI "
                             "from DESCON where Saldo <> 0 order by Empresa,Saldo, FONINDUSO, "
                             "FONGRUPO, FONCODIGO")) {
    // Same login as the main connection with the path left empty until carrega sets it. The query
    // for this second connection is fixed and needs no SqlBase.
    Conexao2.params() = dm.Conexao.params();
    Conexao2.params().database.clear();
    ds::ClientDataset& d = CdsCon;
    d.addField(FieldDef::make(QStringLiteral("EMPRESA"), FieldType::Integer, 0, true));
    d.addField(FieldDef::make(QStringLiteral("CONTA"), FieldType::String, 12, true));
    d.addField(campo("FONGRUPO", FieldType::String, 3, true));
    d.addField(campo("FONCODIGO", FieldType::String, 3, true));
    d.addField(campo("VINGRUPO", FieldType::String, 3, true));
    d.addField(valor("SALDOINICIAL", true));
    d.addField(campo("CLASSPI", FieldType::String, 2));
    // Positions 0 and 1 are EMPRESA and CONTA. They depend on the order of the addField calls
    // above.
    d.fieldDefs()[0].readOnly = true;
    d.fieldDefs()[1].readOnly = true;
    d.setProvider(&DspCon);
    CdsCon2.setProvider(&DspCon2);
}

// The base form's grid shows the current year and can be edited in one column; the second grid,
// built here, shows the previous year for reference.
TFrmCompararContaBancaria::TFrmCompararContaBancaria(TDM& dm, QWidget* owner)
    : DadosCompararConta(dm),
      TFrmConfiguracaoGrade(dm, CdsCon, opcoesSemCombo(QStringLiteral("&Gravar")), owner) {
    setWindowTitle(QStringLiteral("COMPARAR TIPO DE CONTA BANCÁRIA ENTRE EXERCÍCIOS"));
    // Opening balances of this year are set against the closing balances that DspCon2 reads from
    // the year before. Both lists leave out zero balances and sort by company and then balance, so
    // an account carried over unchanged tends to stand at a similar height on both sides.
    SqlBase = QStringLiteral(
        "select EMPRESA, CONTA, FONGRUPO, FONCODIGO, VINGRUPO, SALDOINICIAL, CLASSPI from DESCON where "
        "SaldoInicial <> 0");
    OrderBy = QStringLiteral("order by Empresa,SaldoInicial,fongrupo,foncodigo,vingrupo");
    LimiteErrosGravacao = 0;

    Dbxml = DBGrid1;
    Dbxml->setObjectName(QStringLiteral("Dbxml"));
    DsDados->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Empresa"), {}},
                         {QStringLiteral("CONTA"), QStringLiteral("Conta"), {}},
                         {QStringLiteral("FONGRUPO"), QStringLiteral("Grp."), {}},
                         {QStringLiteral("FONCODIGO"), QStringLiteral("Esp."), {}},
                         {QStringLiteral("VINGRUPO"), QStringLiteral("Det."), {}},
                         {QStringLiteral("SALDOINICIAL"), QStringLiteral("Saldo Inicial"), kMascaraValor},
                         {QStringLiteral("CLASSPI"), QStringLiteral("Tipo"), {}}});
    // CLASSPI is the value being compared, and the one column that may be corrected.
    DsDados->setEditableFields({QStringLiteral("CLASSPI")});

    DsCon2 = new ds::DatasetTableModel(CdsCon2, this);
    // The shared headings hide a shift in the field names: "Grp.", "Esp." and "Det." come from
    // FONINDUSO, FONGRUPO and FONCODIGO here, but from FONGRUPO, FONCODIGO and VINGRUPO in the
    // current year's grid. Match the columns by heading, not by field name.
    DsCon2->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Empresa"), {}},
                        {QStringLiteral("CONTA"), QStringLiteral("Conta"), {}},
                        {QStringLiteral("FONINDUSO"), QStringLiteral("Grp."), {}},
                        {QStringLiteral("FONGRUPO"), QStringLiteral("Esp."), {}},
                        {QStringLiteral("FONCODIGO"), QStringLiteral("Det."), {}},
                        {QStringLiteral("SALDO"), QStringLiteral("Saldo Final"), kMascaraValor},
                        {QStringLiteral("CLASSPI"), QStringLiteral("Tipo"), {}}});
    Dbxml2 = new QTableView(this);
    Dbxml2->setObjectName(QStringLiteral("Dbxml2"));
    Dbxml2->verticalHeader()->hide();
    ConfiguraGradeLista(Dbxml2, DsCon2);
    // Set after ConfiguraGradeLista so that this choice is the one that holds: single cells can be
    // selected.
    Dbxml2->setSelectionBehavior(QAbstractItemView::SelectItems);
    PintaGrade(Dbxml2, DsCon2, CoresGrade::Registro());
    Dbxml2->horizontalHeader()->setSectionsClickable(true);
    connect(Dbxml2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { OrdenaColuna(Dbxml2, coluna); });

    // The two years side by side.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, titulo(QStringLiteral("COMPARAR TIPO DE CONTA BANCÁRIA ENTRE EXERCÍCIOS"), this));
    // The place is noted before the grid is taken out, because indexOf would no longer find it.
    // Removing it from the layout does not delete it; it goes into the left column below.
    const int posicao = layout->indexOf(Dbxml);
    layout->removeWidget(Dbxml);
    auto* lados = new QHBoxLayout;
    for (const auto& [ano, grade] :
         {std::pair{QStringLiteral("2014"), Dbxml}, {QStringLiteral("2013"), Dbxml2}}) {
        auto* coluna = new QVBoxLayout;
        coluna->addWidget(titulo(ano, this));
        coluna->addWidget(grade, 1);
        lados->addLayout(coluna, 1);
    }
    layout->insertLayout(posicao, lados, 1);

    // A failing row is reported and skipped, so the remaining rows are still processed.
    CdsCon2.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        TrataErro(info.message);
        return ds::ReconcileAction::Skip;
    };
}

// Closes the previous year's list while Conexao2, which lives in a base class, still exists.
TFrmCompararContaBancaria::~TFrmCompararContaBancaria() {
    CdsCon2.onReconcileError = nullptr;
    CdsCon2.close();
}

// Opens this year's accounts first and the previous year's second, so a failure of the second
// leaves the first in place. CdsCliente is reopened to get the year as it is stored now.
void TFrmCompararContaBancaria::carrega() {
    ds::ClientDataset& cliente = dm().CdsCliente;
    cliente.close();
    cliente.open();
    const QString ano = cliente.isEmpty() ? QString() : texto(cliente, QStringLiteral("MEXER"));
    // The screen is tied to this pair of years; a missing client row gives an empty year and is
    // turned away too.
    if (ano != QLatin1String("2014")) {
        caixas().information(QString(), QStringLiteral("Configuração válida apenas no de Exercício 2014. "),
                             this);
        // The form may still be in the middle of opening, so the reject is queued and runs once
        // control is back in the event loop.
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    TFrmConfiguracaoGrade::carrega();  // opens the current year's accounts

    // Every "2014" in the main path becomes "2013", folder names included. A path without "2014"
    // comes out unchanged.
    Conexao2.params().database =
        QString(dm().Conexao.params().database).replace(QStringLiteral("2014"), QStringLiteral("2013"));
    try {
        Conexao2.connect();
    } catch (const std::exception&) {
        caixas().information(
            QString(), QStringLiteral("Base de 2013 não encontrada. \nErro: ") + Conexao2.params().database,
            this);
        // Without the previous year the current list stays usable on its own.
        return;
    }
    // Closing first makes a repeated load read the rows again.
    CdsCon2.close();
    CdsCon2.open();
    CdsCon2.first();
}

// Just restores the close button; unlike TFrmCatec2012, no reload follows.
void TFrmCompararContaBancaria::aposGravar() {
    BtnFechar->setEnabled(true);
    BtnFechar->setText(QStringLiteral("&Fechar"));
}

// The registered functions dereference DM when they are called, so the data module must exist by
// the time a screen is opened, not at registration. The new form belongs to the owner passed in.
ORDAX_REGISTRA_TELA(TFrmConfigDevolucaoDuodecimo,
                    [](QWidget* owner) { return new TFrmConfigDevolucaoDuodecimo(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmCatec2012, [](QWidget* owner) { return new TFrmCatec2012(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmCompararContaBancaria,
                    [](QWidget* owner) { return new TFrmCompararContaBancaria(*DM, owner); })
