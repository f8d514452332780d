/*
 * Fills two grids from the database, lets the user correct or auto-fill them, and writes them
 * back. For the chart of accounts, typed cells are checked by a beforePost hook, the month fill
 * changes only the loaded list, and the default correlation runs its updates straight on the
 * connection and then reloads the list. For the balance sheet, choosing a type sets the offered
 * lines and the query and takes a snapshot of the stored mapping before the grid loads. Saving
 * compares that snapshot inside the transaction and then replaces the type's whole mapping, so the
 * order snapshot, grid, save must be kept.
 */
#include "registration/plano_contas.h"

#include "app/screen_registry.h"
#include "common/message_dialog.h"
#include "common/routines.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/dataset_error.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/connection.h"
#include "platform/widgets/dialogs.h"
#include "registration/comum_telas.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using ds::FieldDef;
using ds::FieldType;

ui::Dialogs& caixas() {
    return ui::Dialogs::current();
}

// A null field reads as an empty text, so the comparisons, blank checks and inserts below treat
// null and empty alike.
QString texto(ds::ClientDataset& d, const QString& campo) {
    ds::Field& f = d.fieldByName(campo);
    return f.isNull() ? QString() : f.asString();
}

// Works on its own copy of the definition, so it can wrap a FieldDef::make call directly inside
// addField.
FieldDef somenteLeitura(FieldDef d) {
    d.readOnly = true;
    return d;
}

// A Yes/No question with the information icon; true for Yes.
bool perguntaInformacao(QWidget* pai, const QString& mensagem) {
    return caixas().message(TituloDoTipo(ui::DlgType::Information), mensagem, ui::DlgType::Information,
                            ui::mbYesNo, ui::mrNone, pai) == ui::mrYes;
}

// The column layout of a grid-configuration form: headings, the grid, the buttons.
QVBoxLayout* layoutDe(TFrmConfiguracaoGrade* form) {
    // The cast is unchecked: it holds only while the base form's top-level layout is a
    // QVBoxLayout.
    return static_cast<QVBoxLayout*>(form->layout());
}

QLabel* titulo(QWidget* pai, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

// Both screens call this after a successful save, to give the close button back its enabled state
// and its plain caption.
void fechaHabilitado(QPushButton* fechar) {
    fechar->setEnabled(true);
    fechar->setText(QStringLiteral("&Fechar"));
}

}  // namespace

// ---------------------------------------------------------------- court chart of accounts

namespace plano_tce {

QString ObterParametro(const QString& Conta) {
    // The cut to nine characters must come before the zeros are dropped. "1110100001234" is first
    // cut to "111010000" and then to "11101"; starting from the full text, the final 4 would stop
    // the loop at once. The loop also ends on a text of zeros only, because an empty text ends
    // with no character.
    QString p = Conta.left(9);
    while (p.endsWith(QLatin1Char('0'))) p.chop(1);
    return p.trimmed();
}

void AbrePlano(ds::ClientDataset& Plano, const QString& PastaTabelas) {
    tabelas_tce::CarregaTabela(Plano, PastaTabelas, kArquivoPlano,
                               {QStringLiteral("BALCO"), QStringLiteral("BALCO_TCE")});
    // CorrelacaoPadrao relies on this index for its ascending walk, so the key must be set before
    // the rows are run.
    Plano.setIndexFieldNames(QStringLiteral("BALCO"));
}

// The row's code becomes a prefix for LIKE, so one row of the file can update many accounts. Dots
// have to go before the prefix is cut: "1.1.1.1.1.01.00" becomes "111110100" and then "1111101",
// while cutting the dotted text at nine characters would leave only "1.1.1.1.1".
QString ComandoCorrelacao(const QString& Balco, const QString& BalcoTce) {
    // Digits only on both sides: nothing of the file reaches the statement but digits.
    const QString prefixo = ObterParametro(SoNumeros(Balco));
    const QString codigo = SoNumeros(BalcoTce).trimmed();
    return QStringLiteral("UPDATE CONPLA_TCE SET CODIGO_TCE = '") + codigo +
           QStringLiteral("' WHERE BALCO LIKE '") + prefixo + QStringLiteral("%'");
}

void CorrelacaoPadrao(db::Connection& Conexao, ds::ClientDataset& Plano,
                      const std::function<void(int)>& Progresso) {
    int feitas = 0;
    // Later rows overwrite earlier ones, which is why the order matters. Row "111000000" first
    // sets its code on accounts LIKE '111%', then row "111010000" sets its own on those LIKE
    // '11101%'. In the opposite order the general row would wipe out the detailed one.
    for (Plano.first(); !Plano.eof(); Plano.next()) {
        Conexao.execute(ComandoCorrelacao(texto(Plano, QStringLiteral("BALCO")),
                                          texto(Plano, QStringLiteral("BALCO_TCE"))));
        ++feitas;
        // The callback is optional, and calling an empty std::function would throw, hence the
        // test.
        if (Progresso) Progresso(feitas);
    }
}

// Walks the whole list with the bound controls switched off and posts row by row. Each post goes
// through the dataset's beforePost hook, so on the screen's own list validaLinha checks every
// filled row too. An account that already has a month is skipped, so a second run with another
// month changes nothing that the first one filled.
int CompletaMes(ds::ClientDataset& Contas, const QString& Mes) {
    int preenchidas = 0;
    Contas.disableControls();
    try {
        for (Contas.first(); !Contas.eof(); Contas.next()) {
            if (!EstaVazio(texto(Contas, QStringLiteral("ENVIADO_TCE")))) continue;
            Contas.edit();
            Contas.fieldByName(QStringLiteral("ENVIADO_TCE")).setValue(Mes);
            Contas.post();
            ++preenchidas;
        }
    } catch (...) {
        // A failure in the assignment or the post can leave the row in edit state. It is cancelled
        // before the controls come back; rows posted earlier in the loop keep their month.
        if (Contas.state() != ds::DatasetState::Browse) Contas.cancel();
        Contas.enableControls();
        throw;
    }
    // The cursor goes back to the first row while the controls are still off, so the grid doesn't
    // follow the move from the end of the list.
    Contas.first();
    Contas.enableControls();
    return preenchidas;
}

}  // namespace plano_tce

// ---------------------------------------------------------------- balance-sheet lines

namespace balanco_fontes {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The text itself is what gets stored in VINCULO, not a position: rewording a line
// leaves the rows already saved with the old wording. A new line has to fit the 100 characters
// declared for that field.
const QStringList& LinhasAnexo13() {
    static const QStringList linhas = {
        QStringLiteral("ORDINÁRIA"),
        QStringLiteral("Recursos do Sistema Único de Saúde - SUS"),
        QStringLiteral("Recursos do Fundo Nacional de Assistência Social - FNAS"),
        QStringLiteral("Recursos do Fundo Nacional de Desenvolvimento da Educação - FNDE"),
        QStringLiteral("Contribuição de Intervenção no Domínio Econômico - CIDE"),
        QStringLiteral("Contribuição para Serviços de Iluminação Pública"),
        QStringLiteral("Regime Próprio de Previdência dos Servidores - RPPS"),
        QStringLiteral("Recursos do Estado para Programas de Saúde"),
        QStringLiteral("Recursos do FIS"),
        QStringLiteral("Recursos do FUNDERSUL"),
        QStringLiteral("FUNDEB"),
        QStringLiteral("Convênios da União Para Sistema Único de Saúde"),
        QStringLiteral("Convênios da União para Programas de Educação"),
        QStringLiteral("Convênios da União Para Programas de Assistência Social"),
        QStringLiteral("Convênios da União Para Para Programas de Combate à Fome"),
        QStringLiteral("Convênios da União Para Programas de Saneamento Básico"),
        QStringLiteral("Outros Convênios da União"),
        QStringLiteral("Convênios do Estado Para Sistema Único de Saúde"),
        QStringLiteral("Convênios do Estado para Programas de Educação"),
        QStringLiteral("Outros Convênios do Estado"),
        QStringLiteral("Outros Convênios"),
        QStringLiteral("Operações de Crédito - Finalidade Específica"),
    };
    return linhas;
}

// The two digits in front of a line are part of the text shown and stored, with no separator. The
// first line carries none, so code that reads the digits can't assume they are present.
const QStringList& LinhasAnexo14C() {
    static const QStringList linhas = {
        QStringLiteral("ORDINÁRIA"),
        QStringLiteral("11Receitas de Impostos e de Transferência de Impostos - Educação"),
        QStringLiteral("12Transferências do FUNDEB 60%"),
        QStringLiteral("13Transferências do FUNDEB 40%"),
        QStringLiteral("14Transferência de Recursos do Fundo Nacional do Desenvolvimento da Educação - FNDE"),
        QStringLiteral("15Transferência de Convênios do União - Educação"),
        QStringLiteral("16Transferências de Convênios da Estado - Educação"),
        QStringLiteral("19Outros Recursos Destinados à Educação"),
        QStringLiteral("21Receitas de Impostos e de Transferência de Impostos - Saúde"),
        QStringLiteral("22Transferência de Recursos do Sistema Único de Saúde - SUS"),
        QStringLiteral("23Transferências de Convênios União - Saúde"),
        QStringLiteral("24Transferências de Convênios do Estado - Saúde"),
        QStringLiteral("29Outros Recursos Destinados à Saúde"),
        QStringLiteral("31Transferência de Recursos do Fundo Nacional de Assistência Social - FNAS"),
        QStringLiteral("32Transferências de Convênios - Assistência Social"),
        QStringLiteral("33Transferências de Convênios da União - Assistência Social"),
        QStringLiteral("34Transferências de Convênios do Estado - Assistência Social"),
        QStringLiteral("35Transferência de Recursos do Fundo de Investimentos Sociais"),
        QStringLiteral("39Outros Recursos Destinados à Assistência Social"),
        QStringLiteral("41Recursos destinados ao RPPS - Plano Previdenciário"),
        QStringLiteral("42Recursos destinados ao RPPS - Plano Financeiro"),
        QStringLiteral("60Recursos próprios dos consórcios"),
        QStringLiteral("70Recursos de Operações de Crédito"),
        QStringLiteral("71Recursos de Alienação de Bens/Ativos"),
        QStringLiteral("91Transferencias do Fundo de Desenvolvimento do Sist.Rodoviário MS - FUNDERSUL"),
        QStringLiteral("92Outros Convênios do Estado"),
        QStringLiteral("93Outros Convênios da União"),
        QStringLiteral("99Outras Destinações Vinculadas de Recursos"),
    };
    return linhas;
}

const QStringList& Linhas(const QString& Tipo) {
    // A static empty list, because the function returns a reference and a local one would be gone
    // on return.
    static const QStringList nenhuma;
    if (Tipo == kAnexo13) return LinhasAnexo13();
    if (Tipo == kAnexo14C) return LinhasAnexo14C();
    return nenhuma;
}

// Builds the same select for revenue items (RECDIS) and expense items (DESDIS) and joins them with
// union, which drops equal rows, so a source used on both sides shows up once. The Balanco
// condition sits in the join and not in the where clause: that way a source without a line for
// this type still comes back, with a null vinculo, and can be filled in. The final order is by
// group and then code.
QString ComandoFontes(const QString& Tipo) {
    auto parte = [&Tipo](const QString& tabela, const QString& alias) {
        return QStringLiteral("select ") + alias + QStringLiteral(".FonGrupo, ") + alias +
               QStringLiteral(".FonCodigo, G.foncodigodesc, c.vinculo from ") + tabela + QLatin1Char(' ') +
               alias + QStringLiteral(" inner join FONCODIGO G on G.FonCodigo = ") + alias +
               QStringLiteral(".FonCodigo left join CADVINCULO_FR_BG_MS C on C.FonGrupo = ") + alias +
               QStringLiteral(".FonGrupo and C.FonCodigo = ") + alias +
               QStringLiteral(".FonCodigo and C.Balanco   = '") + Tipo +
               QStringLiteral("' where extra = 'N' ");
    };
    return parte(QStringLiteral("RECDIS"), QStringLiteral("R")) + QStringLiteral("union ") +
           parte(QStringLiteral("DESDIS"), QStringLiteral("D")) + QStringLiteral("order by 1,2");
}

// The result serves as a fingerprint of the stored mapping, so the fixed row order is essential:
// two readings of the same data must give equal lists. An empty line keeps its equals sign, as in
// "001/0100=", while a null one gives "001/0100"; a change from null to empty therefore counts as
// a difference.
QStringList LeMapeamento(TDM& dm, const QString& Tipo) {
    QStringList r;
    for (const QVariantList& linha :
         dm.Conexao.queryAll(QStringLiteral("SELECT FONGRUPO, FONCODIGO, VINCULO FROM CADVINCULO_FR_BG_MS "
                                            "WHERE BALANCO = ? ORDER BY FONGRUPO, FONCODIGO"),
                             {Tipo}))
        r << linha[0].toString() + QLatin1Char('/') + linha[1].toString() +
                 (linha[2].isNull() ? QString() : QLatin1Char('=') + linha[2].toString());
    return r;
}

// Checks, deletes and reinserts as one unit. A transaction that is already active is joined rather
// than nested, and the commit or rollback here ends it as well, so a caller must not count on it
// staying open.
bool GravaMapeamento(TDM& dm, const QString& Tipo, ds::ClientDataset& Fontes, const QStringList& Lido) {
    db::Connection& conexao = dm.Conexao;
    ds::ClientDataset& aux = dm.CdsAux;
    if (!conexao.inTransaction()) conexao.startTransaction();
    try {
        // The comparison comes before the delete and inside the transaction. Lists differ when a
        // row was added, removed or given another line since the snapshot, and also when the
        // snapshot was taken for another type with different rows.
        if (LeMapeamento(dm, Tipo) != Lido) {
            conexao.rollback();
            return false;
        }
        // CdsAux belongs to the data module and is shared, so whatever its last user left open or
        // bound is cleared before the delete runs.
        aux.close();
        aux.params().clear();
        aux.setCommandText(QStringLiteral("DELETE FROM CADVINCULO_FR_BG_MS WHERE BALANCO = '") + Tipo +
                           QStringLiteral("' "));
        aux.execute();
        // Values as parameters: a line typed with a quote is stored as typed.
        aux.setCommandText(
            QStringLiteral("INSERT INTO CADVINCULO_FR_BG_MS ( BALANCO, FONGRUPO, FONCODIGO, VINCULO ) "
                           "VALUES ( :BALANCO, :FONGRUPO, :FONCODIGO, :VINCULO )"));
        // Each row of the grid is inserted, including sources without a line, so after a save the
        // table holds one row per source shown and not only the mapped ones.
        for (Fontes.first(); !Fontes.eof(); Fontes.next()) {
            aux.setParam(QStringLiteral("BALANCO"), Tipo);
            aux.setParam(QStringLiteral("FONGRUPO"), texto(Fontes, QStringLiteral("FONGRUPO")));
            aux.setParam(QStringLiteral("FONCODIGO"), texto(Fontes, QStringLiteral("FONCODIGO")));
            aux.setParam(QStringLiteral("VINCULO"), texto(Fontes, QStringLiteral("VINCULO")));
            aux.execute();
        }
        aux.params().clear();
        // On success the dataset is handed back closed, so the caller has to load it again before
        // showing it. On a refusal it has not been touched.
        Fontes.close();
        conexao.commit();
        return true;
    } catch (...) {
        aux.params().clear();
        // The failure may come after the transaction has already ended, so the rollback runs only
        // when one is still active. The original exception is then passed on.
        if (conexao.inTransaction()) conexao.rollback();
        throw;
    }
}

}  // namespace balanco_fontes

// ---------------------------------------------------------------- TFrmPcasp

DadosPcasp::DadosPcasp(TDM& dm)
    : DspCon(dm.Conexao,
             QStringLiteral(
                 "SELECT          BalCo,        Tipo,         TitCo,        Codigo_Tce,   Enviado_Tce "
                 "FROM          CONPLA_TCE    ORDER BY 1    ")) {
    // The read-only marks match the form's setEditableFields call: the account, its type and its
    // title are shown, while the court code and the month are typed. CODIGO_TCE is 20 wide, which
    // leaves room for a dotted code such as "1.1.1.1.1.01.00", 15 characters long.
    CdsCon.addField(somenteLeitura(FieldDef::make(QStringLiteral("BALCO"), FieldType::String, 21, true)));
    CdsCon.addField(somenteLeitura(FieldDef::make(QStringLiteral("TIPO"), FieldType::String, 1)));
    CdsCon.addField(somenteLeitura(FieldDef::make(QStringLiteral("TITCO"), FieldType::String, 90)));
    CdsCon.addField(FieldDef::make(QStringLiteral("CODIGO_TCE"), FieldType::String, 20));
    CdsCon.addField(FieldDef::make(QStringLiteral("ENVIADO_TCE"), FieldType::String, 2));
    CdsCon.setProvider(&DspCon);
}

namespace {

// The entity and month combos are off because the query on CONPLA_TCE filters by neither.
TFrmConfiguracaoGrade::Opcoes opcoesPcasp() {
    TFrmConfiguracaoGrade::Opcoes o;
    o.comboEntidade = false;
    o.comboMes = false;
    o.preseleciona = false;
    o.legendaGravar = QStringLiteral("&Gravar");
    return o;
}

const QString kConfirmaPadrao = QStringLiteral(
    "Configuração Inicial da Correlação com o Plano de Contas do Tribunal MS !\n"
    "Confirma início de configuração padrão ?");
const QString kConfirmaMes = QStringLiteral(
    "Configuração do Mês de Inclusão do Plano de Contas para o TCE !\n"
    "Processamento apenas para registros com o campo Enviado_Tce em branco!\n"
    "Confirma início da configuração do Mês indicado ?");
const QString kFinalizado = QStringLiteral("Processo Finalizado !");
const QString kConfiraEGrave = QStringLiteral("Após Conferência Confirme Gravar !");

}  // namespace

// DadosPcasp has to remain the first base: bases are built in declaration order, so CdsCon and its
// provider exist by the time TFrmConfiguracaoGrade receives them, and they are destroyed after it.
TFrmPcasp::TFrmPcasp(TDM& dm, QWidget* owner, const QString& PastaTabelas)
    : DadosPcasp(dm), TFrmConfiguracaoGrade(dm, CdsCon, opcoesPcasp(), owner), pastaTabelas_(PastaTabelas) {
    setWindowTitle(plano_tce::kTitulo);
    SqlBase = DspCon.sql();
    LimiteErrosGravacao = 0;

    DsDados->setColumns({{QStringLiteral("BALCO"), QStringLiteral("Conta"), {}},
                         {QStringLiteral("TIPO"), QStringLiteral("Tipo"), {}},
                         {QStringLiteral("TITCO"), QStringLiteral("Título"), {}},
                         {QStringLiteral("CODIGO_TCE"), QStringLiteral("Código TCE"), {}},
                         {QStringLiteral("ENVIADO_TCE"), QStringLiteral("Enviado TCE"), {}}});
    DsDados->setEditableFields({QStringLiteral("CODIGO_TCE"), QStringLiteral("ENVIADO_TCE")});
    DBGrid1->setObjectName(QStringLiteral("Dbxml"));

    QVBoxLayout* layout = layoutDe(this);
    layout->insertWidget(0, titulo(this, plano_tce::kTitulo));
    layout->insertWidget(1, new QLabel(QStringLiteral("PCT00022 - A conta contábil XXXX deve referenciar uma "
                                                      "conta analítica do PCASP"),
                                       this));
    layout->insertWidget(2, new QLabel(QStringLiteral(" Para efetuar a correlação automática, Certifique do "
                                                      "Arquivo PLANO_CONTAS_MS.XML atualizado no QUORIN e "
                                                      "escolha a opção Padrão."),
                                       this));

    BtnPadrao = BotaoNomeado(this, "BtnPadrao", QStringLiteral("Padrão CódigoTCE"));
    EdMes = EditNomeado(this, "EdMes");
    EdMes->setMaxLength(2);
    EdMes->setFixedWidth(40);
    BtnOk = BotaoNomeado(this, "BtnOk", QStringLiteral("OK"));
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(BtnPadrao);
    acoes->addSpacing(24);
    acoes->addWidget(new QLabel(QStringLiteral("Completar Mês Enviado_TCE: "), this));
    acoes->addWidget(EdMes);
    acoes->addWidget(BtnOk);
    acoes->addStretch();
    // Inserting at the grid's own index pushes the grid down, which puts the buttons right above
    // it. The index is asked for again on each insertion because the rows added before it have
    // moved the grid.
    layout->insertLayout(layout->indexOf(DBGrid1), acoes);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setVisible(false);
    layout->insertWidget(layout->indexOf(DBGrid1) + 1, Gauge);

    connect(BtnPadrao, &QPushButton::clicked, this, [this] { BtnPadraoClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // The hook sits on the dataset and not on the grid, so it also covers rows posted by the month
    // fill. An exception thrown from it stops the post.
    CdsCon.beforePost = [this](ds::ClientDataset&) { validaLinha(); };
    resize(820, 560);
}

namespace {

const QString kDicaContaTce = QStringLiteral(
    "digite os 9 algarismos de uma conta do plano de contas do TCE, com ou sem pontos, como "
    "1.1.1.1.1.01.00");
const QString kDicaForaDoPlano = QStringLiteral("a conta não está no plano de contas do TCE (") +
                                 tabelas_tce::kPlanoContas + QStringLiteral("); digite uma conta dele");

// A typed value refused, told by the grid naming its column.
[[noreturn]] void recusa(const QString& campo, const QString& texto, const QString& dica) {
    ds::DatasetError e(ds::DatasetError::Kind::OutOfRange,
                       QStringLiteral("O campo %1 não aceita \"%2\"").arg(campo, texto),
                       QStringLiteral("CdsCon"));
    e.setFieldProblem(campo, texto, dica);
    throw e;
}

// The field's value changed from the one read (a new row: any value).
bool alterado(ds::ClientDataset& d, const QString& campo) {
    const int i = d.fieldIndex(campo);
    // Null and empty count as the same value, so opening and leaving an empty cell is not a change
    // and does not trigger the checks meant for typed values.
    const QVariant antes = d.oldValue(i);
    const QString depois = texto(d, campo);
    return (antes.isNull() ? QString() : antes.toString()) != depois;
}

}  // namespace

// The outer optional tells whether the file has been read, the inner one whether there was a file.
// A missing file is thus remembered as well and not looked for at every post. If reading throws,
// nothing is assigned and the next check tries again.
const std::optional<QSet<QString>>& TFrmPcasp::contasPlano() {
    if (!contasPlano_) {
        try {
            contasPlano_ = tabelas_tce::ContasDoArquivoPlano(pastaTabelas());
        } catch (const tabelas_tce::ErroTabelaTce& e) {
            // The cell is not changed; the box tells what is wrong with the file.
            throw ds::DatasetError(ds::DatasetError::Kind::Other, e.message(), QStringLiteral("CdsCon"));
        }
    }
    return *contasPlano_;
}

// Works in the edit that is being posted, so a month normalized here is saved with the row. A
// stored "13" that was not touched gives no month and no change, and passes: otherwise a user
// correcting only the court code of that row would be blocked. The same "13" typed now is refused.
void TFrmPcasp::validaLinha() {
    const QString enviado = QStringLiteral("ENVIADO_TCE");
    const QString mesDigitado = texto(CdsCon, enviado);
    if (!EstaVazio(mesDigitado)) {
        const QString mes = MesDoTexto(mesDigitado);
        if (mes.isEmpty()) {
            if (alterado(CdsCon, enviado)) recusa(enviado, mesDigitado, DicaMes);
        } else if (mes != mesDigitado) {
            CdsCon.fieldByName(enviado).setValue(mes);
        }
    }
    const QString codigo = QStringLiteral("CODIGO_TCE");
    if (alterado(CdsCon, codigo)) {
        const QString digitado = texto(CdsCon, codigo);
        // A blank code is checked without calling contasPlano, so clearing a cell works even when
        // the chart file can't be read. The cases that call recusa need no break, since it never
        // returns.
        switch (tabelas_tce::VerificaContaTce(digitado, EstaVazio(digitado) ? std::nullopt : contasPlano())) {
            case tabelas_tce::FalhaContaTce::Formato:
                recusa(codigo, digitado, kDicaContaTce);
            case tabelas_tce::FalhaContaTce::ForaDoPlano:
                recusa(codigo, digitado, kDicaForaDoPlano);
            case tabelas_tce::FalhaContaTce::Nenhuma:
                break;
        }
    }
}

QString TFrmPcasp::pastaTabelas() const {
    return pastaTabelas_.isEmpty() ? Retorna_Caminho(QStringLiteral("TD")) : pastaTabelas_;
}

void TFrmPcasp::BtnPadraoClick() {
    if (!perguntaInformacao(this, kConfirmaPadrao)) return;
    ds::ClientDataset plano(QStringLiteral("CdsPlano"));
    // The file is opened before the bar is shown and before any update runs, so a missing or
    // unreadable file raises with the database untouched.
    plano_tce::AbrePlano(plano, pastaTabelas());

    // The bar goes whatever way the run ends.
    struct EscondeBarra {
        QProgressBar* barra;
        ~EscondeBarra() { barra->setVisible(false); }
    } esconde{Gauge};
    Gauge->setRange(0, plano.recordCount());
    Gauge->setValue(0);
    Gauge->setVisible(true);
    plano_tce::CorrelacaoPadrao(dm().Conexao, plano, [this](int feitas) {
        Gauge->setValue(feitas);
        // The updates run on the interface thread, so without this call the bar would not be
        // repainted until the loop ended.
        QCoreApplication::processEvents();
    });
    plano.close();
    // The file may have been replaced since the cell checks first read it, so the cached accounts
    // are dropped and the next typed code is checked against the current file.
    contasPlano_.reset();
    // The updates went past CdsCon, which still holds the old codes. The reload brings in the new
    // ones and discards edits not yet saved in the list.
    ComboChange();
    caixas().information(QString(), kFinalizado, this);
}

// Typing "5" shows "05" in the edit and goes on to the question. A blank text, or one such as "13"
// that is no month, returns before the question with the list unchanged. Nothing reaches the
// database here, which is why the closing message asks the user to check and save.
void TFrmPcasp::BtnOkClick() {
    if (EstaVazio(EdMes->text())) return;
    EdMes->setText(CompletaZeros(EdMes->text(), 2));
    const QString mes = plano_tce::MesDoTexto(EdMes->text());
    if (mes.isEmpty()) return;
    if (!perguntaInformacao(this, kConfirmaMes)) return;
    plano_tce::CompletaMes(CdsCon, mes);
    caixas().information(QString(), kFinalizado + QLatin1Char('\n') + kConfiraEGrave, this);
}

// Reloading after the save makes the saved values the ones alterado compares with from then on.
void TFrmPcasp::aposGravar() {
    fechaHabilitado(BtnFechar);
    ComboChange();
}

// ---------------------------------------------------------------- TFrmConfigVinculo

DadosConfigVinculo::DadosConfigVinculo(TDM& dm) : DspFonte(dm.Conexao) {
    // The provider starts without a command because the query depends on the type chosen later.
    // The field names here must match the columns that ComandoFontes selects, and only VINCULO is
    // left editable.
    CdsFonte.addField(somenteLeitura(FieldDef::make(QStringLiteral("FONGRUPO"), FieldType::String, 3)));
    CdsFonte.addField(somenteLeitura(FieldDef::make(QStringLiteral("FONCODIGO"), FieldType::String, 4)));
    CdsFonte.addField(
        somenteLeitura(FieldDef::make(QStringLiteral("FONCODIGODESC"), FieldType::String, 250, true)));
    CdsFonte.addField(FieldDef::make(QStringLiteral("VINCULO"), FieldType::String, 100));
    CdsFonte.setProvider(&DspFonte);
}

namespace {

TFrmConfiguracaoGrade::Opcoes opcoesVinculo() {
    TFrmConfiguracaoGrade::Opcoes o;
    o.comboEntidade = false;
    o.comboMes = false;
    o.preseleciona = false;
    o.legendaGravar = QStringLiteral("&Gravar");
    return o;
}

const QString kEscolhaTipo =
    QStringLiteral("Escolha o Tipo de Balanço (ANEXO 13 ou ANEXO 14C) antes de gravar.");

// The line cell: a drop-down of the lines the screen offers now that also takes typed text.
class ListaLinhas : public QStyledItemDelegate {
  public:
    // Keeps a pointer to the form's list and not a copy, so each editor opened after a change of
    // type offers the new lines without replacing the delegate. The list must live as long as
    // editors can be created.
    ListaLinhas(const QStringList* linhas, QObject* pai) : QStyledItemDelegate(pai), linhas_(linhas) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(pai);
        combo->setObjectName(QStringLiteral("ListaLinhas"));
        combo->setEditable(true);
        // Without this, pressing Enter on a typed text would add it to the drop-down as if it were
        // one of the standard lines.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(*linhas_);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString atual = index.data(Qt::EditRole).toString();
        // The order matters. For a stored text outside the list findText gives -1, which clears
        // the edit, and the next call puts the text back; the other way round it would be lost. A
        // listed one such as "Recursos do FIS" selects index 8 of the ANEXO 13 lines.
        combo->setCurrentIndex(combo->findText(atual));
        combo->setEditText(atual);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& index) const override {
        modelo->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

  private:
    const QStringList* linhas_;
};

}  // namespace

TFrmConfigVinculo::TFrmConfigVinculo(TDM& dm, QWidget* owner)
    : DadosConfigVinculo(dm), TFrmConfiguracaoGrade(dm, CdsFonte, opcoesVinculo(), owner) {
    setWindowTitle(balanco_fontes::kTitulo);

    ComboTipoBalanco = ComboNomeado(this, "ComboTipoBalanco", true);
    ComboTipoBalanco->addItems({balanco_fontes::kAnexo13, balanco_fontes::kAnexo14C});
    // Adding items to an empty combo selects the first one, so the choice is undone here, before
    // the signal is connected further down. Otherwise the screen would open with a type nobody
    // picked.
    ComboTipoBalanco->setCurrentIndex(-1);
    ComboTipoBalanco->setMinimumWidth(160);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Tipo de Balanço"), this));
    topo->addWidget(ComboTipoBalanco);
    topo->addStretch();
    QVBoxLayout* layout = layoutDe(this);
    layout->insertWidget(0, titulo(this, balanco_fontes::kTitulo));
    layout->insertLayout(layout->indexOf(DBGrid1), topo);

    DsDados->setColumns({{QStringLiteral("FONGRUPO"), QStringLiteral("Grupo"), {}},
                         {QStringLiteral("FONCODIGO"), QStringLiteral("Código"), {}},
                         {QStringLiteral("FONCODIGODESC"), QStringLiteral("Descrição"), {}},
                         {QStringLiteral("VINCULO"), QStringLiteral("Vínculo com o Balanço Geral"), {}}});
    DsDados->setEditableFields({QStringLiteral("VINCULO")});
    DBGrid1->setObjectName(QStringLiteral("Dbxml"));
    // 3 is the zero-based position of VINCULO in the setColumns list above, so moving that column
    // means changing this number too.
    DBGrid1->setItemDelegateForColumn(3, new ListaLinhas(&linhas_, DBGrid1));

    connect(ComboTipoBalanco, &QComboBox::currentIndexChanged, this, [this] { ComboTipoBalancoChange(); });
    // Removes the base form's click handling, so that a click doesn't also run the generic save.
    // It must come before the connect below, because it drops every connection from this signal to
    // the form, the new one included.
    disconnect(BtnConfirma, &QPushButton::clicked, this, nullptr);
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    resize(820, 560);
}

// If another user saves between the two readings, the snapshot is older than the grid and the save
// is refused. With the grid loaded first, the snapshot would already contain that other save, the
// comparison would pass and the older grid would overwrite it.
void TFrmConfigVinculo::ComboTipoBalancoChange() {
    const QString tipo = ComboTipoBalanco->currentText();
    linhas_ = balanco_fontes::Linhas(tipo);
    SqlBase = balanco_fontes::ComandoFontes(tipo);
    // Read before the grid: a save made in between makes this save refused, never lost.
    lido_ = balanco_fontes::LeMapeamento(dm(), tipo);
    ComboChange();
}

void TFrmConfigVinculo::BtnConfirmaClick() {
    if (ComboTipoBalanco->currentIndex() < 0 || ComboTipoBalanco->currentText().isEmpty()) {
        caixas().warning(msg_registro::Atencao, kEscolhaTipo, this);
        ComboTipoBalanco->setFocus();
        return;
    }
    // On a refusal neither the grid nor lido_ is refreshed, so pressing the button again is
    // refused too until a change of type reloads both.
    if (!balanco_fontes::GravaMapeamento(dm(), ComboTipoBalanco->currentText(), CdsFonte, lido_)) {
        MotivoGravacao = MotivoAlteradoPorOutro();
        caixas().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar), this);
        return;
    }
    fechaHabilitado(BtnFechar);
    caixas().information(QString(), MensagemSucesso, this);
    // GravaMapeamento left the dataset closed, and the snapshot is out of date as well: a source
    // that had no row now has one such as "001/0100=". Reading both again lets a second save in
    // the same session pass the comparison.
    ComboTipoBalancoChange();
}

// DM is dereferenced when the screen is created, not when it is registered, so the data module
// only has to exist by the time a screen is opened.
ORDAX_REGISTRA_TELA(TFrmPcasp, [](QWidget* owner) { return new TFrmPcasp(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmConfigVinculo, [](QWidget* owner) { return new TFrmConfigVinculo(*DM, owner); })
