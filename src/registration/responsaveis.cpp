/*
 * Keeps the register of responsible persons: it fills an empty RESPONSAVEIS from the role columns
 * of TABEMPRESA and builds the form that lists, edits and validates the rows. The form runs the
 * import from preparaExibicao. Import and form share DM.CdsResponsavel, so the import has to leave
 * it with no pending row and with its own error handler back in place. New codes come from one
 * query on DM.CdsAux, both for imported rows and for rows typed by the clerk. On the form,
 * carregaChave sets the key to read, validaRegistro checks the edits, and AbreRegistro walks the
 * list and loads the row it lands on.
 */
#include "registration/responsaveis.h"

#include "app/screen_registry.h"
#include "common/caixa_alta.h"
#include "common/routines.h"
#include "controls/ev_check_document.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "export/dominio_codigos.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace responsaveis {

// The import writes six of these texts to TIPO_RELAT through kPapeis, so a spelling changed here
// has to change there too. The list is built on first use and the reference stays valid until the
// program ends.
const QStringList& TiposCargo() {
    static const QStringList l{QStringLiteral("AUTORIDADE"),       QStringLiteral("CONTADOR"),
                               QStringLiteral("FINANÇAS"),         QStringLiteral("GESTOR"),
                               QStringLiteral("ORDENADOR"),        QStringLiteral("TESOUREIRO"),
                               QStringLiteral("CONTROLE INTERNO"), QStringLiteral("SETOR JURIDICO")};
    return l;
}

// The last text is shortened on purpose: "TERC. PESSOA JURIDIC" is exactly 20 characters, and the
// full word would make 21.
const QStringList& Provimentos() {
    static const QStringList l{QStringLiteral("CARGO EFETIVO"), QStringLiteral("CARGO COMISSÃO"),
                               QStringLiteral("TERC. PESSOA FISICA"), QStringLiteral("TERC. PESSOA JURIDIC")};
    return l;
}

// The codes are split at each single space, so a doubled space in the literal would add an empty
// entry to the list.
const QStringList& UfsCrc() {
    static const QStringList l =
        QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO RR SC SP SE TO")
            .split(QLatin1Char(' '));
    return l;
}

// The maximum is read anew on each call and nothing is reserved. A caller that adds several rows
// must send each one to the database before asking for the next code, as ImportaResponsaveis does.
QString ProximoCodigoResponsavel(TDM& dm) {
    ds::ClientDataset& aux = dm.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("Select Max(Codigo) as Codigo from RESPONSAVEIS "));
    aux.open();
    // The guard closes the shared dataset on return and also when reading the field throws.
    const auto fecha = qScopeGuard([&aux] { aux.close(); });
    const ds::Field& f = aux.fieldByName(QStringLiteral("CODIGO"));
    // Max over an empty table still gives one row, with a null value, which counts as 0 and yields
    // "1". A maximum of 41 yields "42".
    return QString::number((f.isNull() ? 0 : f.asLargeInt()) + 1);
}

QString NumeroEndereco(const QString& endereco) {
    return Direita(SoNumeros(endereco), 4);
}

// Zeros are dropped before the digits are counted. "(067) 3321-1234" becomes 6733211234, ten
// digits, and splits into "67" and "33211234". An empty text gives two empty parts, not nullopt.
// Nine digits, or more than ten, give nullopt.
std::optional<Telefone> TelefoneImportado(const QString& fone) {
    QString digitos = SoNumeros(fone);
    while (digitos.startsWith(QLatin1Char('0'))) digitos.remove(0, 1);
    if (digitos.size() <= 8) return Telefone{QString(), digitos};
    if (digitos.size() == 10) return Telefone{digitos.left(2), digitos.mid(2)};
    return std::nullopt;
}

// A text of 8 characters or fewer passes unchanged. "79002-000" has 9, so it is reduced to
// "79002000". If more than 8 digits remain, the size check in copiaPapel leaves the field blank
// and reports it.
QString CepImportado(const QString& cep) {
    // The old column holds 10 characters, the new one 8: "79.002-000" would lose its last digits.
    return cep.size() > 8 ? SoNumeros(cep) : cep;
}

// Only spaces are removed here, so the dots and the dash of a punctuated CPF reach the check as
// typed.
bool CpfValido(const QString& texto) {
    return controls::TEvCheckCPF::IsValid(RetiraEspacos(texto));
}

namespace {

// Maps one role to its columns in TABEMPRESA. Columns with a regular name are built from `sufixo`
// ("RG_" + "TESOU"). The name, post and mandate columns are spelled out because they don't share
// that ending, as in CARGO_CONTADOR beside CPF_CONT.
struct Papel {
    // Written to TIPO_RELAT and shown in messages. It holds UTF-8 ("FINANÇAS"), so it must be read
    // with fromUtf8; the other members are plain ASCII and are read with fromLatin1.
    const char* tipo;
    const char* nome;
    const char* cargo;
    const char* sufixo;
    const char* inicio;
    const char* fim;
};

// The order here decides the codes: in an empty table, a first entity with only an accountant and
// a manager gives them codes 1 and 2.
const Papel kPapeis[] = {
    {"CONTADOR", "NOME_CONT", "CARGO_CONTADOR", "CONT", "INIMANDATO_CONTADOR", "FIMMANDATO_CONTADOR"},
    {"TESOUREIRO", "NOME_TESOU", "CARGO_TESOU", "TESOU", "INIMANDATO_TESOUREIRO", "FIMMANDATO_TESOUREIRO"},
    {"ORDENADOR", "NOME_ORDENA", "CARGO_ORDENA", "ORDENA", "INIMANDATO_ORDENADOR", "FIMMANDATO_ORDENADOR"},
    {"FINANÇAS", "NOME_FINAN", "CARGO_FINAN", "FINAN", "INIMANDATO_FINANCAS", "FIMMANDATO_FINANCAS"},
    {"AUTORIDADE", "NOME_AUTORID", "CARGO_AUTORID", "AUTORID", "INIMANDATO_AUTORIDADE",
     "FIMMANDATO_AUTORIDADE"},
    {"GESTOR", "NOME_GESTOR", "CARGO_GESTOR", "GESTOR", "INIMANDATO_GESTOR", "FIMMANDATO_GESTOR"},
};

// Reopens the edited dataset empty (code 0; the entity parameter keeps its value).
void reabreVazio(ds::ClientDataset& d) {
    // The parameters are read at opening, so the dataset is closed first. Codes are given out from
    // 1 upwards, so code 0 finds no row. EMPRESA gets a value only when it is missing, since the
    // query needs both.
    d.close();
    if (!d.params().contains(QStringLiteral("EMPRESA"))) d.setParam(QStringLiteral("EMPRESA"), 0);
    d.setParam(QStringLiteral("CODIGO"), 0);
    d.open();
}

// The label of a column on the data page, without its colon.
QString rotulo(const QString& coluna) {
    static const QHash<QString, QString> rotulos{
        {QStringLiteral("EMPRESA"), QStringLiteral("Entidade")},
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("NOME"), QStringLiteral("Nome do Responsável")},
        {QStringLiteral("CARGO"), QStringLiteral("Cargo do Responsável")},
        {QStringLiteral("TIPO_RELAT"), QStringLiteral("Tipo de Cargo")},
        {QStringLiteral("RG"), QStringLiteral("RG")},
        {QStringLiteral("ORGAO_EXP"), QStringLiteral("Órgão Exped.")},
        {QStringLiteral("CPF"), QStringLiteral("CPF")},
        {QStringLiteral("ENDERECO"), QStringLiteral("Endereço")},
        {QStringLiteral("NUMERO"), QStringLiteral("Numero")},
        {QStringLiteral("BAIRRO"), QStringLiteral("Bairro")},
        {QStringLiteral("MUNICIPIO"), QStringLiteral("Cidade")},
        {QStringLiteral("ESTADO"), QStringLiteral("Estado")},
        {QStringLiteral("CEP"), QStringLiteral("Cep")},
        {QStringLiteral("DDDFONE"), QStringLiteral("DDD")},
        {QStringLiteral("FONE"), QStringLiteral("Telefone")},
        {QStringLiteral("FILIACAO"), QStringLiteral("Filiação")},
        {QStringLiteral("DATA_INICIO"), QStringLiteral("Inicio do Mandato")},
        {QStringLiteral("DATA_FIM"), QStringLiteral("Fim do Mandato")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-Mail")},
        {QStringLiteral("CRC"), QStringLiteral("CRC/OAB")},
        {QStringLiteral("UF_CRC"), QStringLiteral("UF CRC/OAB")},
    };
    // The lookup ignores case, and a column without an entry comes back as it was given:
    // "MATRICULA" stays "MATRICULA". The import also passes this function to MotivoRecusa, to name
    // columns in database refusals.
    return rotulos.value(coluna.toUpper(), coluna);
}

// The row of one role of one entity, as the import's messages name it.
QString descricao(const QString& empresa, const Papel& p, const QString& nome) {
    // The three texts go in with a single arg call, so a percent sign followed by a digit inside a
    // name is not taken for another placeholder.
    return QStringLiteral("entidade %1, %2 \"%3\"").arg(empresa, QString::fromUtf8(p.tipo), nome.trimmed());
}

// Appends and posts the row of role `p` of the current entity. A value longer than its column is
// left blank and told in `deixados` (never cut).
void copiaPapel(TDM& dm, ds::ClientDataset& ent, ds::ClientDataset& resp, const Papel& p,
                QStringList& deixados) {
    const auto col = [&ent](const QString& nome) -> ds::Field& { return ent.fieldByName(nome); };
    const auto texto = [&col](const QString& nome) { return col(nome).asString(); };
    // Completes the regular column names: for the treasurer "CPF_" + x reads CPF_TESOU and "END_"
    // + x reads END_TESOU.
    const QString x = QString::fromLatin1(p.sufixo);
    const QString linha = descricao(texto(QStringLiteral("EMPRESA")), p, texto(QString::fromLatin1(p.nome)));
    // Only records the message. Whoever calls it must also blank the field, or the report and the
    // row would disagree.
    const auto deixa = [&](const char* campo, const QString& valor, const QString& porque) {
        deixados << QStringLiteral("- %1: campo \"%2\" com \"%3\": %4.")
                        .arg(linha, rotulo(QString::fromLatin1(campo)), valor, porque);
    };
    // The assignments below go through this function, so that blank values and values too long for
    // their column are treated alike. `f` is the target field in RESPONSAVEIS, whose declared size
    // sets the limit.
    const auto set = [&](const char* campo, const QVariant& v) {
        ds::Field& f = resp.fieldByName(QString::fromLatin1(campo));
        // A null or empty source is stored as null, not as an empty text, and is not reported
        // because nothing was lost.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            f.clear();
            return;
        }
        // Only texts are measured; codes and dates go straight to setValue. A size of 0 means no
        // limit to compare with. A text of 14 characters for a column of 11 is reported with both
        // numbers and the field is cleared.
        if (v.typeId() == QMetaType::QString && f.size() > 0 && v.toString().size() > f.size()) {
            deixa(campo, v.toString(),
                  QStringLiteral("tem %1 caracteres e o campo guarda %2")
                      .arg(v.toString().size())
                      .arg(f.size()));
            f.clear();
            return;
        }
        f.setValue(v);
    };
    // CRC_CONT and UF_CRC_CONT are read for the accountant alone. The other roles get both fields
    // blank.
    const bool contador = x == QLatin1String("CONT");

    // From here until post the row is open for editing. If anything in between throws, the row
    // stays unposted and the guard in ImportaResponsaveis cancels it.
    resp.append();
    set("EMPRESA", col(QStringLiteral("EMPRESA")).value());
    set("CODIGO", ProximoCodigoResponsavel(dm).toInt());
    set("NOME", texto(QString::fromLatin1(p.nome)));
    set("MATRICULA", QString());
    set("CARGO", texto(QString::fromLatin1(p.cargo)));
    set("TIPO_RELAT", QString::fromUtf8(p.tipo));
    set("RG", texto(QStringLiteral("RG_") + x));
    set("ORGAO_EXP", texto(QStringLiteral("RG_EMISSOR_") + x));
    set("CPF", texto(QStringLiteral("CPF_") + x));
    set("ENDERECO", texto(QStringLiteral("END_") + x));
    set("NUMERO", NumeroEndereco(texto(QStringLiteral("END_") + x)));
    set("COMPLEMENTO", QString());
    set("BAIRRO", texto(QStringLiteral("BAIRRO_") + x));
    set("MUNICIPIO", texto(QStringLiteral("CIDADE_") + x));
    set("ESTADO", texto(QStringLiteral("UF_") + x));
    set("CEP", CepImportado(texto(QStringLiteral("CEP_") + x)));
    // The area code and the number go together, or neither does.
    const QString fone = texto(QStringLiteral("FONE_") + x);
    // An entity with no telephone also takes this branch, with two empty parts, so both fields end
    // up null and nothing is reported.
    if (const std::optional<Telefone> t = TelefoneImportado(fone)) {
        set("DDDFONE", t->ddd);
        set("FONE", t->numero);
    } else {
        // Reported by hand because `set` would see only the empty texts that follow. "(67)
        // 99321-1234" has eleven digits and ends up here.
        deixa("FONE", fone.trimmed(), QStringLiteral("o número passa dos 8 dígitos que o campo guarda"));
        set("DDDFONE", QString());
        set("FONE", QString());
    }
    set("FILIACAO", texto(QStringLiteral("FILIACAO_") + x));
    set("DATA_INICIO", col(QString::fromLatin1(p.inicio)).value());
    set("DATA_FIM", col(QString::fromLatin1(p.fim)).value());
    set("EMAIL", texto(QStringLiteral("EMAIL_") + x));
    // A CRC the unit file would cut is left for the clerk to type, as a value too long for its column.
    const QString crc = contador ? texto(QStringLiteral("CRC_CONT")) : QString();
    // Crc gives back the reason for a refusal, and an empty text means the number is accepted. The
    // limit depends on the role, so the message takes it from TamanhoCrc instead of repeating a
    // number.
    if (!dominio_codigos::Crc(crc, QString::fromUtf8(p.tipo)).isEmpty()) {
        deixa("CRC", crc.trimmed(),
              QStringLiteral("passa das %1 posições que o arquivo do Tribunal guarda")
                  .arg(dominio_codigos::TamanhoCrc(QString::fromUtf8(p.tipo))));
        set("CRC", QString());
    } else {
        set("CRC", crc);
    }
    set("UF_CRC", contador ? texto(QStringLiteral("UF_CRC_CONT")) : QString());
    set("ATIVO", QString());
    // The row is now a pending change of the dataset; it reaches the database only when the caller
    // applies it.
    resp.post();
}

// A refusal of the import, naming its row.
class RecusaImportacao : public std::runtime_error {
  public:
    // The reason also goes to the base class, so what() still works for a handler that knows only
    // std::exception. The row is kept apart because the final box words it in its own sentence.
    RecusaImportacao(const QString& linha, const QString& motivo)
        : std::runtime_error(motivo.toStdString()), linha(linha), motivo(motivo) {}
    QString linha, motivo;
};

}  // namespace

void ImportaResponsaveis(TDM& dm, QWidget* janela) {
    // CdsAux is not among these three because ProximoCodigoResponsavel closes and reopens it for
    // each row. Holding the entity loop there would lose its place.
    ds::ClientDataset& existentes = dm.CdsAux3;
    ds::ClientDataset& ent = dm.CdsAux2;
    ds::ClientDataset& resp = dm.CdsResponsavel;
    // A refused row is told once, by this import, and undoes it.
    const auto reconcilia = resp.onReconcileError;
    // The handler shows no box of its own. The form edits through the same dataset, so the
    // previous handler is kept in `reconcilia` and put back by the guard below.
    resp.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        return info.kind == ds::UpdateKind::Delete ? ds::ReconcileAction::Cancel
                                                   : ds::ReconcileAction::Correct;
    };
    // Runs on every way out, including the early return for a table that already has rows.
    const auto fim = qScopeGuard([&] {
        resp.onReconcileError = reconcilia;
        if (resp.active()) {
            // An unposted row is cancelled first, then the posted rows not yet applied are
            // dropped. Without both steps, the form would start with leftovers of a failed import.
            if (resp.state() != ds::DatasetState::Browse) resp.cancel();
            if (resp.changeCount() > 0) resp.cancelUpdates();
        }
        existentes.close();
        ent.close();
    });
    ui::Dialogs& dlg = ui::Dialogs::current();
    QStringList deixados;
    int importados = 0;
    try {
        existentes.close();
        existentes.setCommandText(QStringLiteral("Select * From Responsaveis  "));
        existentes.open();
        // One row is enough to stop, whether it was imported or typed, so the import never adds to
        // a register already in use.
        if (!existentes.isEmpty()) return;

        ent.close();
        ent.setCommandText(QStringLiteral("Select * From TabEmpresa  "));
        ent.open();
        reabreVazio(resp);
        // All the rows or none: a refused row leaves the table empty, to be imported again.
        EmTransacao(dm.Conexao, [&] {
            // Walks entity by entity and, inside each, role by role, so the codes of one entity
            // follow one another.
            for (ent.first(); !ent.eof(); ent.next()) {
                for (const Papel& p : kPapeis) {
                    const QString nome = ent.fieldByName(QString::fromLatin1(p.nome)).asString();
                    // A blank name means that nobody holds the role. No row is made and no code is
                    // used up, even when other columns of the role are filled.
                    if (EstaVazio(nome)) continue;
                    // Built before the copy, so that both ways of failing below can name the row.
                    const QString linha =
                        descricao(ent.fieldByName(QStringLiteral("EMPRESA")).asString(), p, nome);
                    try {
                        copiaPapel(dm, ent, resp, p, deixados);
                        // Each row is applied before the next is built, so that the next
                        // Max(Codigo) counts it; applying them together at the end would give the
                        // rows the same code. A refusal comes back as a count, and throwing is
                        // what takes it out of the transaction block.
                        if (AplicaComMotivo(resp, 0) != 0) throw RecusaImportacao(linha, MotivoGravacao);
                    } catch (const RecusaImportacao&) {
                        // RecusaImportacao is itself a std::exception. Without this clause the
                        // next one would catch it and wrap a reason that is already worded.
                        throw;
                    } catch (const std::exception& e) {
                        throw RecusaImportacao(linha, MotivoRecusa(e, rotulo));
                    }
                    // Counted only after the row was applied. The dataset is then emptied, so the
                    // next append starts again with no rows.
                    ++importados;
                    reabreVazio(resp);
                }
            }
        });
    } catch (const std::exception& e) {
        // The failure may come before any transaction starts, for instance while opening
        // TabEmpresa, so the state is checked before rolling back.
        if (dm.Conexao.inTransaction()) dm.Conexao.rollback();
        // Null when the failure belongs to no single row. The box then leaves out the row and
        // takes its reason from the text of the exception.
        const auto* recusa = dynamic_cast<const RecusaImportacao*>(&e);
        dlg.error(
            msg_registro::Atencao,
            QStringLiteral("Os responsáveis não foram importados do cadastro das entidades") +
                (recusa ? QStringLiteral(": o banco de dados recusou a linha da %1.").arg(recusa->linha)
                        : QStringLiteral(".")) +
                QStringLiteral(" Nenhum responsável foi importado; a importação será feita de novo quando "
                               "esta tela for aberta.\r\r") +
                (recusa ? recusa->motivo : MotivoRecusa(0, QString::fromUtf8(e.what()))),
            janela);
        // Leaves before the second box: the fields noted in `deixados` belong to rows that were
        // just undone.
        return;
    }
    // When every value fitted, the import ends without a box.
    if (!deixados.isEmpty())
        dlg.information(msg_registro::Atencao,
                        QStringLiteral("Responsáveis importados do cadastro das entidades: %1.\r\r"
                                       "Estes dados não cabem nos campos e ficaram em branco; informe-os "
                                       "no cadastro de cada responsável:\r")
                                .arg(importados) +
                            deixados.join(QLatin1Char('\r')),
                        janela);
}

namespace detail {

// The dataset keeps the address of the provider beside it. The provider is declared first and so
// is destroyed last, which keeps that address valid for as long as the dataset exists.
ListaResponsaveis::ListaResponsaveis(TDM& dm) : DspLista(dm.Conexao) {
    CdsLista.setProvider(&DspLista);
}

}  // namespace detail

}  // namespace responsaveis

using namespace responsaveis;

namespace {

// Livre leaves the text as typed; it is used for CEP, area code, telephone and CNPJ.
enum class Caixa { Maiuscula, Minuscula, Livre };

// Typed letters turned to upper or lower case, as the edit's character case does.
void ajustaCaixa(QLineEdit* e, Caixa caixa) {
    if (caixa == Caixa::Maiuscula) LigaCaixaAlta(e);
    if (caixa == Caixa::Minuscula) LigaCaixaBaixa(e);
}

// Puts several fields in one row of the form. The first label is not drawn because the row's own
// label already names that field, so callers pass {} there.
QWidget* linha(std::initializer_list<std::pair<QString, QWidget*>> campos) {
    // Created without a parent: addRow gives it one. The fields, created on the data page, become
    // children of this widget when they enter its layout.
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    bool primeiro = true;
    for (const auto& [rotulo, campo] : campos) {
        if (!primeiro) l->addWidget(new QLabel(rotulo));
        auto* e = qobject_cast<QLineEdit*>(campo);
        // An edit with no limit set has Qt's default of 32767 characters and so counts as long.
        // Other kinds of widget also take the stretching branch.
        const bool curto = e && e->maxLength() <= 4;  // state, area code, house number
        if (curto) e->setMaximumWidth(60);
        l->addWidget(campo, curto ? 0 : 1);
        primeiro = false;
    }
    return w;
}

}  // namespace

// The widgets come first, then the rows that hold them, then the connections. LigacaoEntidade
// receives the entity edit, its button and its label, so it has to be created after them.
TFrmCadResponsavel::TFrmCadResponsavel(TDM& dm, QWidget* owner)
    : ListaResponsaveis(dm), TFrmCadastro(dm, dm.CdsResponsavel, ListaResponsaveis::CdsLista, owner) {
    setObjectName(QStringLiteral("FrmCadResponsavel"));
    setWindowTitle(QStringLiteral("Cadastro de Responsáveis"));

    // List page.
    SqlLista = QStringLiteral("SELECT   EMPRESA, CODIGO, CPF, NOME, TIPO_RELAT as CARGO FROM RESPONSAVEIS ");
    // The numbers are positions in the SELECT above: 1 is EMPRESA and 5 is TIPO_RELAT. Reordering
    // its columns changes the sort.
    OrderByLista = QStringLiteral("ORDER BY 1,2,3,4,5 ");
    for (const char* c : {"EMPRESA", "CODIGO", "CPF", "NOME", "CARGO"})
        adicionaCampoPesquisa(QString::fromLatin1(c), QString::fromLatin1(c));
    // Counted from zero in the order of the loop above, 3 is NOME. A field added before it would
    // move the initial choice.
    ComboCampo->setCurrentIndex(3);
    // The CARGO column of the grid shows TIPO_RELAT, renamed in the SELECT, and not the post typed
    // in DbCargo.
    DsLista->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("EMP."), {}},
                         {QStringLiteral("CODIGO"), QStringLiteral("COD."), {}},
                         {QStringLiteral("CPF"), QStringLiteral("CPF"), {}},
                         {QStringLiteral("NOME"), QStringLiteral("NOME"), {}},
                         {QStringLiteral("CARGO"), QStringLiteral("CARGO"), {}}});
    MensagemExclusao = QStringLiteral("Responsável excluido com Sucesso!");

    // Data page.
    const auto edit = [this](const char* nome, const char* campo, int tamanho, Caixa caixa) {
        auto* e = new QLineEdit(TabCadastro);
        e->setObjectName(QString::fromLatin1(nome));
        // Size 0 means no limit is set here, as for the entity and the code.
        if (tamanho > 0) e->setMaxLength(tamanho);
        Campos.liga(e, QString::fromLatin1(campo));
        ajustaCaixa(e, caixa);
        LigaNavegacaoTeclado(e);
        return e;
    };
    const auto data = [this](const char* nome, const char* campo) {
        auto* e = EditDataNomeado(TabCadastro, nome);
        Campos.liga(e, QString::fromLatin1(campo));
        LigaNavegacaoTeclado(e);
        return e;
    };
    const auto lista = [this](QWidget* painel, const char* nome, const char* campo,
                              const QStringList& itens) {
        // The combo is not editable, so the clerk can choose only one of the listed texts.
        auto* c = new QComboBox(painel);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(itens);
        Campos.liga(c, QString::fromLatin1(campo));
        return c;
    };
    const auto M = Caixa::Maiuscula;
    DBEdit17 = edit("DBEdit17", "EMPRESA", 0, M);
    LocEmpresa = new QToolButton(TabCadastro);
    LocEmpresa->setObjectName(QStringLiteral("LocEmpresa"));
    LocEmpresa->setText(QStringLiteral("..."));
    LabelEmpresa = new QLabel(TabCadastro);
    LabelEmpresa->setObjectName(QStringLiteral("LABELEMPRESA"));
    CodResp = edit("CodResp", "CODIGO", 0, M);
    // The same edit under the name used by the base form; there is no second widget for the code.
    EdtCodigo = CodResp;
    DbNome = edit("DbNome", "NOME", 60, M);
    DbCargo = edit("DbCargo", "CARGO", 50, M);
    DbRg = edit("DbRg", "RG", 11, M);
    DbOrgaoExp = edit("DbOrgaoExp", "ORGAO_EXP", 11, M);
    // Room for a punctuated CPF: 11 digits, two dots and a dash make 14, which DBEdit9Exit needs
    // when it formats the text.
    DBEdit9 = edit("DBEdit9", "CPF", 14, M);
    DbEndereco = edit("DbEndereco", "ENDERECO", 50, M);
    DbNumero = edit("DbNumero", "NUMERO", 4, M);
    DbComplemento = edit("DbComplemento", "COMPLEMENTO", 50, M);
    DbBairro = edit("DbBairro", "BAIRRO", 30, M);
    DbMunicipio = edit("DbMunicipio", "MUNICIPIO", 60, M);
    DbEstado = edit("DbEstado", "ESTADO", 2, M);
    // Eight characters leave no room for punctuation, the same limit that CepImportado works to.
    DbCep = edit("DbCep", "CEP", 8, Caixa::Livre);
    DbDddFone = edit("DbDddFone", "DDDFONE", 2, Caixa::Livre);
    DbFone = edit("DbFone", "FONE", 8, Caixa::Livre);
    DbFiliacao = edit("DbFiliacao", "FILIACAO", 40, M);
    DbDataInicio = data("DbDataInicio", "DATA_INICIO");
    DbDataFim = data("DbDataFim", "DATA_FIM");
    DbEmail = edit("DbEmail", "EMAIL", 50, Caixa::Minuscula);
    DbMatricula = edit("DbMatricula", "MATRICULA", 30, M);
    // The edit accepts up to 20 characters, which can be more than the unit file takes for the
    // chosen role. validaRegistro refuses the excess with a message, so the clerk sees it instead
    // of losing characters.
    DbCrc = edit("DbCrc", "CRC", 20, M);
    // Room for a punctuated CNPJ: 14 digits and 4 marks make 18.
    DbCnpjTerc = edit("DbCnpjTerc", "CNPJ_EMPRESA_TERC", 18, Caixa::Livre);
    DbRazaoTerc = edit("DbRazaoTerc", "RAZAO_EMPRESA_TERC", 80, M);

    // The two panels of the lists, usable only while editing.
    PanelListas1 = new QWidget(TabCadastro);
    PanelListas1->setObjectName(QStringLiteral("PanelListas1"));
    // The combos are children of the panel, so enabling or disabling the panel does the same to
    // them.
    CbTipoRelat = lista(PanelListas1, "CbTipoRelat", "TIPO_RELAT", TiposCargo());
    CbProvimento = lista(PanelListas1, "CbProvimento", "PROVIMENTO", Provimentos());
    auto* l1 = new QHBoxLayout(PanelListas1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(CbTipoRelat, 1);
    l1->addWidget(new QLabel(QStringLiteral("Situação do Cargo:")));
    l1->addWidget(CbProvimento, 1);
    PanelListas2 = new QWidget(TabCadastro);
    PanelListas2->setObjectName(QStringLiteral("PanelListas2"));
    CbUfCrc = lista(PanelListas2, "CbUfCrc", "UF_CRC", UfsCrc());
    auto* l2 = new QHBoxLayout(PanelListas2);
    l2->setContentsMargins(0, 0, 0, 0);
    // DbCrc was created on the data page; entering this layout makes it a child of PanelListas2,
    // so it follows the panel's state as the combo does.
    l2->addWidget(DbCrc, 1);
    l2->addWidget(new QLabel(QStringLiteral("UF CRC/OAB")));
    l2->addWidget(CbUfCrc);
    PaineisEdicao = {PanelListas1, PanelListas2};

    auto* empresa = new QWidget(TabCadastro);
    auto* le = new QHBoxLayout(empresa);
    le->setContentsMargins(0, 0, 0, 0);
    le->addWidget(DBEdit17);
    le->addWidget(LocEmpresa);
    le->addWidget(LabelEmpresa, 1);
    le->addWidget(new QLabel(QStringLiteral("Código:")));
    le->addWidget(CodResp);

    QFormLayout* f = LayoutCadastro;
    f->addRow(QStringLiteral("Entidade:"), empresa);
    // The row's label names the entity edit (a refusal of its code names the field so).
    if (auto* rotuloEntidade = qobject_cast<QLabel*>(f->labelForField(empresa)))
        rotuloEntidade->setBuddy(DBEdit17);
    f->addRow(QStringLiteral("Nome do Responsável:"), DbNome);
    f->addRow(QStringLiteral("Cargo do Responsável:"), DbCargo);
    f->addRow(QStringLiteral("Tipo de Cargo:"), PanelListas1);
    f->addRow(QStringLiteral("RG:"), linha({{{}, DbRg},
                                            {QStringLiteral("Órgão Exped.:"), DbOrgaoExp},
                                            {QStringLiteral("CPF:"), DBEdit9}}));
    f->addRow(QStringLiteral("Endereço:"), linha({{{}, DbEndereco}, {QStringLiteral("Numero:"), DbNumero}}));
    f->addRow(QStringLiteral("Complemento:"),
              linha({{{}, DbComplemento}, {QStringLiteral("Bairro:"), DbBairro}}));
    f->addRow(
        QStringLiteral("Cidade:"),
        linha({{{}, DbMunicipio}, {QStringLiteral("Estado:"), DbEstado}, {QStringLiteral("Cep:"), DbCep}}));
    f->addRow(QStringLiteral("DDD:"), linha({{{}, DbDddFone},
                                             {QStringLiteral("Telefone:"), DbFone},
                                             {QStringLiteral("E-Mail:"), DbEmail}}));
    f->addRow(QStringLiteral("Filiação:"), DbFiliacao);
    f->addRow(QStringLiteral("Inicio do Mandato:"),
              linha({{{}, DbDataInicio},
                     {QStringLiteral("Fim do Mandato:"), DbDataFim},
                     {QStringLiteral("Nº da Matricula:"), DbMatricula}}));
    f->addRow(QStringLiteral("CRC/OAB"), PanelListas2);
    f->addRow(QStringLiteral("CNPJ da Empresa Terceirizada: (Cont. Jur.)"), DbCnpjTerc);
    f->addRow(QStringLiteral("Razão Social da Empresa Terceirizada (Cont. e S. Juridico):"), DbRazaoTerc);

    PrimeiroControleInclusao = DBEdit17;
    PrimeiroControleAlteracao = DbNome;

    entidade_ = new LigacaoEntidade(dm, DBEdit17, LocEmpresa, LabelEmpresa, true);
    connect(DBEdit9, &QLineEdit::editingFinished, this, &TFrmCadResponsavel::DBEdit9Exit);
    // Shows the entity's name after each load, except while AbreRegistro is moving. DBEdit17Exit
    // may open the picker for an unknown code, which must not happen while the clerk only browses;
    // AbreRegistro fills the label itself.
    connect(this, &TFrmCadastro::registroCarregado, this, [this] {
        if (!navegando_) DBEdit17Exit();
    });
    // This signal comes from clicks on the tabs, not from page changes made by code, so the search
    // choice is reset only when the clerk clicks.
    connect(PageControl->tabBar(), &QTabBar::tabBarClicked, this, [this] { PagManTabClick(); });

    // Record buttons: positioned on the loaded row first, browse mode after.
    for (auto [botao, direcao] : {std::pair{BtnPrimeiro, "<<"}, std::pair{BtnAnterior, "<"},
                                  std::pair{BtnProximo, ">"}, std::pair{BtnUltimo, ">>"}}) {
        // Removes the base form's connection to this object; otherwise one click would run both
        // handlers.
        disconnect(botao, &QPushButton::clicked, this, nullptr);
        // Copied into the lambda by value, because the loop variables are gone when the button is
        // clicked.
        const QString d = QString::fromLatin1(direcao);
        connect(botao, &QPushButton::clicked, this, [this, d] { AbreRegistro(d); });
    }
}

TFrmCadResponsavel::~TFrmCadResponsavel() = default;

void TFrmCadResponsavel::mensagem(const QString& texto) {
    ui::Dialogs::current().information(QString(), texto, this);
}

// Calling this again does no harm: once the table has a row, the import only runs its first query
// and returns.
void TFrmCadResponsavel::preparaExibicao() {
    ImportaResponsaveis(dm(), this);
}

// Sets the key only; it does not open the dataset. Without a list row the code becomes 0, which
// finds nothing, and an entity already set is kept.
void TFrmCadResponsavel::carregaChave(ds::ClientDataset* linha) {
    ds::ClientDataset& d = Dados();
    if (linha) {
        d.setParam(QStringLiteral("EMPRESA"), linha->fieldByName(QStringLiteral("EMPRESA")).value());
        d.setParam(QStringLiteral("CODIGO"), linha->fieldByName(QStringLiteral("CODIGO")).value());
    } else {
        if (!d.params().contains(QStringLiteral("EMPRESA"))) d.setParam(QStringLiteral("EMPRESA"), 0);
        d.setParam(QStringLiteral("CODIGO"), 0);
    }
}

void TFrmCadResponsavel::novoRegistro() {
    // The code edit shows the proposal; the new row is saved with it.
    Dados().fieldByName(QStringLiteral("CODIGO")).setAsString(ProximoCodigoResponsavel(dm()));
}

// Stops at the first failure, so the clerk gets one box at a time and, in these checks, the focus
// on the field to correct. The order is entity, CPF, kind of post, CRC, CNPJ and then the mandate
// dates.
bool TFrmCadResponsavel::validaRegistro() {
    if (EstaVazio(DBEdit17->text())) {
        mensagem(QStringLiteral("Código da Empresa do Responsável precisa ser Informado!"));
        DBEdit17->setFocus();
        return false;
    }
    // The CPF is optional: a blank one is accepted and only a filled one is checked.
    if (!EstaVazio(DBEdit9->text()) && !CpfValido(DBEdit9->text())) {
        mensagem(QStringLiteral("CPF do Responsável Inválido!"));
        DBEdit9->setFocus();
        return false;
    }
    if (EstaVazio(CbTipoRelat->currentText())) {
        mensagem(QStringLiteral("Tipo de Cargo necessário informar!"));
        CbTipoRelat->setFocus();
        return false;
    }
    // The registration number and the outsourced firm's CNPJ as the unit file writes them.
    const QString tipo = CbTipoRelat->currentText();
    // Both hints are worked out before the loop, and an empty one means the value is accepted. The
    // CRC hint depends on the kind of post, which is why that is required first. If both fail, the
    // CRC is told and the CNPJ waits for the next attempt.
    const struct {
        QLineEdit* edit;
        QString rotulo, dica;
    } campos[] = {
        {DbCrc, rotulo(QStringLiteral("CRC")), dominio_codigos::Crc(DbCrc->text(), tipo)},
        {DbCnpjTerc, QStringLiteral("CNPJ da Empresa Terceirizada"), dominio_codigos::Cnpj(DbCnpjTerc->text())},
    };
    for (const auto& c : campos) {
        if (c.dica.isEmpty()) continue;
        ui::Dialogs::current().warning(msg_registro::Atencao,
                                       dominio_codigos::Recusa(c.rotulo, c.edit->text(), c.dica), this);
        c.edit->setFocus();
        return false;
    }
    return Campos.periodoEmOrdem(DbDataInicio, QStringLiteral("Inicio do Mandato"), DbDataFim,
                                 QStringLiteral("Fim do Mandato"));
}

void TFrmCadResponsavel::DBEdit17Exit() {
    entidade_->saidaEdit();
}

void TFrmCadResponsavel::LocEmpresaClick() {
    entidade_->botaoClick();
}

void TFrmCadResponsavel::DBEdit9Exit() {
    const QString texto = DBEdit9->text();
    if (EstaVazio(texto)) return;
    const QString formatado = FormataCpfCnpj(texto);
    // Writes only when the text changes, since setText moves the cursor and clears the undo
    // history even for an equal text.
    if (formatado != texto) DBEdit9->setText(formatado);
}

void TFrmCadResponsavel::PagManTabClick() {
    EdtPesquisa->setEnabled(true);
    ComboCampo->setEnabled(true);
    // Signals are held back until the method returns, so putting the choice back to NOME does not
    // set off whatever listens to the combo.
    const QSignalBlocker bloqueio(ComboCampo);
    ComboCampo->setCurrentIndex(ComboCampo->findText(QStringLiteral("NOME")));
}

// Moves the list's cursor first and then loads the record under it, so the list and the data page
// show the same person.
void TFrmCadResponsavel::AbreRegistro(const QString& direcao) {
    ds::ClientDataset& lista = CdsLista();
    try {
        // The list may not have been opened yet when a record button is clicked, so the search
        // runs first. With no rows there is nowhere to go and the form stays as it is.
        if (!lista.active()) Pesquisa();
        if (lista.isEmpty()) return;
        ds::ClientDataset& d = Dados();
        // Puts the cursor on the record being shown, so that "<" and ">" start from it and not
        // from wherever the list was left. The code is enough to find it because codes do not
        // repeat between entities.
        if (d.active() && !d.isEmpty())
            lista.locate(QStringLiteral("CODIGO"), d.fieldByName(QStringLiteral("CODIGO")).value());
        if (direcao == QLatin1String("<<"))
            lista.first();
        else if (direcao == QLatin1String("<"))
            lista.prior();
        else if (direcao == QLatin1String(">"))
            lista.next();
        else
            lista.last();
        // Must be set before carregaLinha, as the load may signal registroCarregado. The guard
        // clears it even when the load throws; left on, it would stop later loads from showing the
        // entity's name.
        navegando_ = true;
        const auto fim = qScopeGuard([this] { navegando_ = false; });
        carregaLinha();
        const auto nome = LocalizaEntidade(dm(), lista.fieldByName(QStringLiteral("EMPRESA")).asString());
        // An entity that is not found leaves the label blank, so the name of the previous record
        // does not remain.
        LabelEmpresa->setText(nome.value_or(QString()));
        modoNavegacao();
    } catch (const std::exception&) {
        ui::Dialogs::current().error(msg_registro::Erro, QStringLiteral("Erro ao Abrir o Registro!"), this);
    }
}

// DM is dereferenced when the function runs, not when it is registered, so the data module has to
// exist only by the time the screen is created.
ORDAX_REGISTRA_TELA(TFrmCadResponsavel, [](QWidget* owner) { return new TFrmCadResponsavel(*DM, owner); })
