/*
 * Finds invalid source codes in expenses, bank accounts and revenues, lists them, and writes the
 * user's replacements back to the database. ConsistenciaFontes::Verifica fills the list and puts a
 * mark in place of each wrong part; on the screen F2, F3 and F4 replace a mark with a picked code.
 * Corrige turns the replaced parts into UPDATE commands in one transaction and then checks again.
 * A part counts as corrected when its Erro_ flag is set and its field no longer holds the mark,
 * and painting and saving both rely on this. The queries share DM.CdsAux, so one must end before
 * the next starts.
 */
#include "registration/fontes_recurso.h"

#include "app/screen_registry.h"
#include "common/caixa_alta.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "export/checagens_configuracao.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/gravacao.h"
#include "registration/vinculo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace fontes_recurso {

namespace {

// These words are stored in the list's Tipo field, and Corrige compares them to choose the tables.
// DESPESA and BANCO are also written as literals in the query of verificaDespesasEBancos, so
// change both together.
const QString kDespesa = QStringLiteral("DESPESA");
const QString kBanco = QStringLiteral("BANCO");
const QString kReceita = QStringLiteral("RECEITA");
const QString kMsgRubrica =
    QStringLiteral("Rúbrica inválida para consistência. Verifique em Configurações > Config.Receita");

QString texto(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// A code part as a whole number; 0 when empty or not a number.
int inteiro(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Appends a code as an SQL string literal to a comma-separated criterion, once.
void acrescentaCriterio(QString& criterio, const QString& codigo) {
    // The test is made on the separate codes of the criterion, not on its text. Adding 01, 10 and
    // 01 again leaves '01','10'.
    const QString item = codigo.trimmed();
    if (ItensListaSql(criterio).contains(item)) return;
    if (!criterio.isEmpty()) criterio += u',';
    criterio += TextoSql(item);
}

QString valor(ds::ClientDataset& d, const QString& campo) {
    return d.fieldByName(campo).asString();
}

// CorBgr takes blue in the high byte and red in the low one, so 0x0000FF is red. kCorrigido reads
// the same in either order, a pale green.
const QColor kVermelho = CorBgr(0x0000FF);
const QColor kCorrigido = CorBgr(0xC0DCC0);

}  // namespace

void DefineCamposLista(ds::ClientDataset& lista) {
    using ds::FieldDef;
    using ds::FieldType;
    // Also used for a list that already has fields, so the old definitions go first. The size of
    // FonteRecurso follows from its parts: group 1, especificação 2, detalhamento 3 and two dots
    // make 8.
    lista.clearFields();
    for (const auto& [nome, tamanho] : std::vector<std::pair<const char*, int>>{{"Tipo", 20},
                                                                                {"Categoria", 20},
                                                                                {"Empresa", 0},
                                                                                {"Ficha", 20},
                                                                                {"FonteRecurso", 8},
                                                                                {"FonteGrupo", 1},
                                                                                {"FonteEspecificacao", 2},
                                                                                {"FonteDetalhamento", 3},
                                                                                {"FonteSubDetalhamento", 3},
                                                                                {"Erro", 100}}) {
        // Empresa is the one integer in this group, and its size of 0 is not used.
        const QString n = QString::fromLatin1(nome);
        lista.addField(n == QLatin1String("Empresa") ? FieldDef::make(n, FieldType::Integer)
                                                     : FieldDef::make(n, FieldType::String, tamanho));
    }
    for (const char* nome : {"Erro_Grupo", "Erro_Especif", "Erro_Detalhe", "Erro_Catec"})
        lista.addField(FieldDef::make(QString::fromLatin1(nome), FieldType::Boolean));
    for (const char* nome : {"CriterioEsp", "CriterioDet", "CriterioGru"})
        lista.addField(FieldDef::make(QString::fromLatin1(nome), FieldType::String, 500));
}

// Looks for the part as a piece of the list's text. The empty part is refused separately, because
// every string contains the empty string and a missing code would pass.
bool ParteValida(const QString& parte, const QString& lista) {
    return !parte.isEmpty() && lista.contains(parte);
}

// Group and detalhamento wrong give "Grupo Detalhamento Inválido". Callers use it when at least
// one part is wrong; with none it would return just "Inválido".
QString TextoErro(bool grupo, bool especificacao, bool detalhamento) {
    QString t;
    if (grupo) t += QStringLiteral("Grupo ");
    if (especificacao) t += QStringLiteral("Especificação ");
    if (detalhamento) t += QStringLiteral("Detalhamento ");
    return t + QStringLiteral("Inválido");
}

// Compares one revenue source with the combinations its revenue code allows. The parts are tested
// in sequence: an especificação counts only within a matching group, and a detalhamento only
// within a matching pair. With 1.01.000 as the sole combination, source 2.01.000 therefore gets
// all three errors, although 01 and 000 occur in it.
AvaliacaoReceita AvaliaReceita(const std::vector<Combinacao>& combinacoes, const QString& grupo,
                               const QString& especificacao, const QString& detalhamento) {
    AvaliacaoReceita r;
    const int g = inteiro(grupo);
    // The source's especificação is brought to two digits before the comparison: "1" becomes "01",
    // and empty or non-numeric text becomes "00". The group is compared as a number, so "01"
    // equals "1".
    const QString e = QString::number(inteiro(especificacao)).rightJustified(2, u'0');
    const QString d = detalhamento.trimmed();

    bool achouGrupo = false;
    bool achouEspecificacao = false;
    std::vector<const Combinacao*> iguais;  // same group and especificação
    for (const Combinacao& c : combinacoes) {
        if (inteiro(c.grupo) != g) continue;
        achouGrupo = true;
        if (c.especificacao.trimmed() != e) continue;
        achouEspecificacao = true;
        iguais.push_back(&c);
    }
    bool detalheCerto = false;
    if (!iguais.empty()) {
        // When the first matching combination holds the mark instead of a code, any detalhamento
        // is accepted for this group and especificação.
        if (iguais.front()->detalhamento.trimmed() == kMarcaDetalhamento) {
            detalheCerto = true;
        } else {
            for (const Combinacao* c : iguais) {
                const QString v = c->detalhamento.trimmed();
                // "5XX" stands for any detalhamento beginning with 5: "512" passes and "412" does
                // not. Other values must be equal.
                if (v == d || (v == QLatin1String("5XX") && d.startsWith(u'5'))) {
                    detalheCerto = true;
                    break;
                }
            }
        }
    }
    r.erroGrupo = !achouGrupo;
    r.erroEspecificacao = !achouEspecificacao;
    r.erroDetalhamento = !detalheCerto;
    // The criteria collect the codes to offer in the pickers and are filled just for the wrong
    // parts. They take the codes of all combinations, not of those that match the other parts.
    if (r.erroGrupo)
        for (const Combinacao& c : combinacoes) acrescentaCriterio(r.criterioGrupo, c.grupo);
    if (r.erroEspecificacao)
        for (const Combinacao& c : combinacoes) acrescentaCriterio(r.criterioEspecificacao, c.especificacao);
    if (r.erroDetalhamento)
        for (const Combinacao& c : combinacoes) {
            // Once the mark, which accepts any code, is in the criterion, further codes add
            // nothing. The test comes before the append, so the mark itself stays in the
            // criterion.
            if (r.criterioDetalhamento.contains(kMarcaDetalhamento)) break;
            acrescentaCriterio(r.criterioDetalhamento, c.detalhamento);
        }
    return r;
}

// ---- check and correction

ConsistenciaFontes::ConsistenciaFontes(TDM& dm, ds::ClientDataset& lista, const QString& PastaDados,
                                       const QString& PastaTabelas, QWidget* parent)
    : dm_(dm), lista_(lista), pastaDados_(PastaDados), pastaTabelas_(PastaTabelas), parent_(parent) {}

// Leaves the list open, empty and with the right fields, whatever became of an earlier work file.
// A failed delete is reported and the method goes on, because the file may still be usable.
void ConsistenciaFontes::preparaArquivo() {
    const QString arquivo = QDir(pastaDados_).filePath(kArquivoErros);
    if (const int erro = compartilhada::remove(arquivo))
        ui::Dialogs::current().error(msg_registro::Atencao,
                                     QStringLiteral("Erro ao apagar arquivo de trabalho: ") + kArquivoErros +
                                         u'\n' + QStringLiteral("Erro: ") +
                                         compartilhada::motivoGravacao(erro),
                                     parent_);
    lista_.close();
    lista_.setFileName(arquivo);
    bool aberta = false;
    if (compartilhada::achado(arquivo) != compartilhada::Achado::Nada) {
        // A work file that could not be deleted: reused when it still has the list's fields.
        try {
            lista_.loadFromFile(arquivo);
            // One field from each of the last two groups of DefineCamposLista is tested, so a file
            // written with an older set of fields is not reused. A failed load ends the same way:
            // the list is closed and created again below.
            aberta = lista_.findField(QStringLiteral("CriterioGru")) &&
                     lista_.findField(QStringLiteral("Erro_Catec"));
            if (!aberta) lista_.close();
        } catch (const std::exception&) {
            lista_.close();
        }
    }
    if (!aberta) {
        DefineCamposLista(lista_);
        lista_.createDataSet();
    }
    // A reused file may hold the rows of an earlier check, which must not mix with the new ones.
    lista_.emptyDataSet();
    try {
        lista_.saveToFile(arquivo, ds::PacketFormat::Binary);
    } catch (const std::exception&) {
        // Only a work copy: the list stays usable in memory.
    }
}

// Writes one line of the list. FonteRecurso keeps the source exactly as read, for example
// 1.01.000, even when the separate parts are replaced by marks; Corrige needs it to see whether
// the database still holds that source. With erroCatec the three parts show marks but their own
// flags stay false, so Atribuicoes returns nothing for the row and Corrige leaves it alone.
void ConsistenciaFontes::acrescenta(const QString& tipo, const QString& categoria, const QVariant& empresa,
                                    const QString& ficha, const QString& grupo, const QString& especificacao,
                                    const QString& detalhamento, const QString& subDetalhamento,
                                    bool erroGrupo, bool erroEspecif, bool erroDetalhe, bool erroCatec,
                                    const QString& erro, const AvaliacaoReceita* criterios) {
    lista_.append();
    auto set = [this](const char* campo, const QVariant& v) {
        lista_.fieldByName(QString::fromLatin1(campo)).setValue(v);
    };
    set("Tipo", tipo);
    set("Categoria", categoria);
    set("Empresa", empresa.isNull() ? QVariant() : QVariant(empresa.toInt()));
    set("Ficha", ficha);
    set("FonteRecurso", grupo + u'.' + especificacao + u'.' + detalhamento);
    set("FonteGrupo", erroGrupo || erroCatec ? kMarcaGrupo : grupo);
    set("FonteEspecificacao", erroEspecif || erroCatec ? kMarcaEspecificacao : especificacao);
    set("FonteDetalhamento", erroDetalhe || erroCatec ? kMarcaDetalhamento : detalhamento);
    set("FonteSubDetalhamento", subDetalhamento);
    set("Erro", erro);
    set("Erro_Grupo", erroGrupo);
    set("Erro_Especif", erroEspecif);
    set("Erro_Detalhe", erroDetalhe);
    set("Erro_Catec", erroCatec);
    // Expense and bank rows pass null, which leaves the criteria blank; the especificação picker
    // then offers its whole table.
    if (criterios) {
        set("CriterioGru", criterios->criterioGrupo);
        set("CriterioEsp", criterios->criterioEspecificacao);
        set("CriterioDet", criterios->criterioDetalhamento);
    }
    lista_.post();
}

// Expenses and bank accounts are checked against the fixed lists of ChecagensConfiguracao, part by
// part, without looking at combinations; those are checked for revenues.
void ConsistenciaFontes::verificaDespesasEBancos() {
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    // The CASTs give both halves of the UNION the same text columns. Bank rows carry the account
    // in FICHA and an empty category, which is why Corrige compares Ficha with Conta for them.
    aux.setCommandText(QStringLiteral(
        "SELECT DISTINCT CAST('DESPESA' AS VARCHAR(20)) AS TIPO, CAST(CATEC AS VARCHAR(20)) AS CATEGORIA, "
        "EMPRESA, CAST(FICHA AS VARCHAR(20)) AS FICHA, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO "
        "FROM DESDIS WHERE FICHA_EXTRA IS NULL "
        "UNION "
        "SELECT DISTINCT CAST('BANCO' AS VARCHAR(20)) AS TIPO, CAST('' AS VARCHAR(20)) AS CATEGORIA, "
        "EMPRESA, CAST(CONTA AS VARCHAR(20)) AS FICHA, FONGRUPO, FONCODIGO, VINGRUPO, VINCODIGO "
        "FROM DESCON "
        "ORDER BY 1, 2, 3, 4"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const QString grupo = valor(aux, QStringLiteral("FONGRUPO"));
        const QString especificacao = valor(aux, QStringLiteral("FONCODIGO"));
        const QString detalhamento = valor(aux, QStringLiteral("VINGRUPO"));
        const bool erroGrupo = !ParteValida(grupo, ChecagensConfiguracao::kGrupos);
        const bool erroEspecif = !ParteValida(especificacao, ChecagensConfiguracao::kEspecificacoes);
        const bool erroDetalhe = !ParteValida(detalhamento, ChecagensConfiguracao::kDetalhamentos);
        // Rows without an error are not listed, so an empty list means that nothing was found.
        if (!erroGrupo && !erroEspecif && !erroDetalhe) continue;
        acrescenta(valor(aux, QStringLiteral("TIPO")).trimmed(), valor(aux, QStringLiteral("CATEGORIA")),
                   aux.fieldByName(QStringLiteral("EMPRESA")).value(), valor(aux, QStringLiteral("FICHA")),
                   grupo, especificacao, detalhamento, valor(aux, QStringLiteral("VINCODIGO")), erroGrupo,
                   erroEspecif, erroDetalhe, false, TextoErro(erroGrupo, erroEspecif, erroDetalhe), nullptr);
    }
    aux.close();
}

// False means that the table of allowed combinations is missing or unreadable. Verifica does not
// stop for it, and the expense and bank rows found before remain in the list.
bool ConsistenciaFontes::verificaReceitas() {
    const QString tabelaNome = tabelas_tce::kValidaFonteRec;
    const QString semTabela = QStringLiteral("Arquivo \"") + tabelaNome +
                              QStringLiteral("\" não encontrado na pasta \"") +
                              QDir::toNativeSeparators(pastaTabelas_);
    if (tabelas_tce::LocalizaArquivo(pastaTabelas_, tabelaNome).isEmpty()) {
        ui::Dialogs::current().information(msg_registro::Atencao, semTabela, parent_);
        return false;
    }
    ds::ClientDataset tabela(QStringLiteral("CdsFRitem"));
    try {
        tabelas_tce::CarregaTabela(tabela, pastaTabelas_, tabelaNome,
                                   {QStringLiteral("CODRE"), QStringLiteral("FONTEDADOS")});
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        // An unreadable table is treated like a missing one: only expense and bank rows.
        ui::Dialogs::current().warning(msg_registro::Atencao, e.message(), parent_);
        return false;
    }
    // findKey searches by the fields of the current index, so this must be set before the loop.
    tabela.setIndexFieldNames(QStringLiteral("CODRE"));

    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral(
        "select ficha, empresa, codre, fongrupo, foncodigo, vingrupo, vincodigo, cod_ms as codre_origem "
        "from recdis where extra = 'N' order by ficha"));
    aux.open();
    for (aux.first(); !aux.eof(); aux.next()) {
        const QString grupo = valor(aux, QStringLiteral("FONGRUPO"));
        const QString especificacao = valor(aux, QStringLiteral("FONCODIGO"));
        const QString detalhamento = valor(aux, QStringLiteral("VINGRUPO"));
        const QString subDetalhamento = valor(aux, QStringLiteral("VINCODIGO"));
        // The key comes from COD_MS, which the query renames to codre_origem, and not from the
        // CODRE column read beside it.
        const QString codigo =
            ChecagensConfiguracao::ChaveReceita(valor(aux, QStringLiteral("CODRE_ORIGEM")));
        const QVariant empresa = aux.fieldByName(QStringLiteral("EMPRESA")).value();
        const QString ficha = valor(aux, QStringLiteral("FICHA"));

        // An unknown revenue code is an error of the category, not of a source part, so there is
        // nothing to evaluate and no criterion to offer. A successful findKey also places the
        // table on the row whose nested combinations are read next.
        if (!tabela.findKey({codigo})) {
            acrescenta(kReceita, codigo, empresa, ficha, grupo, especificacao, detalhamento, subDetalhamento,
                       false, false, false, true, kMsgRubrica, nullptr);
            continue;
        }
        std::vector<Combinacao> combinacoes;
        if (ds::ClientDataset* itens = tabela.fieldByName(QStringLiteral("FONTEDADOS")).nestedDataset())
            for (itens->first(); !itens->eof(); itens->next())
                combinacoes.push_back({valor(*itens, QStringLiteral("FONGRUPO")),
                                       valor(*itens, QStringLiteral("FONCODIGO")),
                                       valor(*itens, QStringLiteral("VINGRUPO"))});
        // A code that is in the table without combinations gives nothing to compare with, so its
        // source is not reported.
        if (combinacoes.empty()) continue;
        const AvaliacaoReceita a = AvaliaReceita(combinacoes, grupo, especificacao, detalhamento);
        if (!a.algumErro()) continue;
        acrescenta(kReceita, codigo, empresa, ficha, grupo, especificacao, detalhamento, subDetalhamento,
                   a.erroGrupo, a.erroEspecificacao, a.erroDetalhamento, false,
                   TextoErro(a.erroGrupo, a.erroEspecificacao, a.erroDetalhamento), &a);
    }
    aux.close();
    return true;
}

// Rebuilds the list from the database; picks that were not saved are lost. The controls are held
// while it fills and are released on both paths. On an exception the shared query is closed too,
// and the exception goes on to the caller.
void ConsistenciaFontes::Verifica() {
    lista_.disableControls();
    try {
        preparaArquivo();
        // The rows are appended without an index and sorted once at the end. This also drops an
        // order the user had chosen by clicking a title.
        lista_.setIndexFieldNames({});
        verificaDespesasEBancos();
        verificaReceitas();
        lista_.setIndexFieldNames(QStringLiteral("Tipo;Categoria;Empresa;Ficha"));
        lista_.first();
    } catch (...) {
        dm_.CdsAux.close();
        lista_.enableControls();
        throw;
    }
    lista_.enableControls();
}

// Builds the SET list for the list's current row. A part enters when its flag is set and the mark
// has been replaced. With both group and especificação wrong and just the group picked as 1, the
// result is " FONGRUPO = '1'" and the especificação stays for another time. Empty means that the
// row has nothing to write.
QString ConsistenciaFontes::Atribuicoes() const {
    ds::ClientDataset& l = lista_;
    QString r;
    auto junta = [&r](const QString& parte) {
        if (!r.isEmpty()) r += u',';
        r += parte;
    };
    const QString grupo = valor(l, QStringLiteral("FonteGrupo"));
    const QString especificacao = valor(l, QStringLiteral("FonteEspecificacao"));
    const QString detalhamento = valor(l, QStringLiteral("FonteDetalhamento"));
    if (l.fieldByName(QStringLiteral("Erro_Grupo")).asBoolean() && grupo != kMarcaGrupo)
        junta(QStringLiteral(" FONGRUPO = ") + TextoSql(grupo));
    if (l.fieldByName(QStringLiteral("Erro_Especif")).asBoolean() && especificacao != kMarcaEspecificacao)
        junta(QStringLiteral(" FONCODIGO = ") + TextoSql(especificacao));
    if (l.fieldByName(QStringLiteral("Erro_Detalhe")).asBoolean() && detalhamento != kMarcaDetalhamento) {
        junta(QStringLiteral(" VINGRUPO = ") + TextoSql(detalhamento));
        // VINCODIGO goes with VINGRUPO, as both come from one pick. The comma is written directly
        // because junta has just made the text non-empty.
        r += QStringLiteral(", VINCODIGO = ") + TextoSql(valor(l, QStringLiteral("FonteSubDetalhamento")));
    }
    return r;
}

// Returns the number of rows changed, which Corrige needs to notice a row that is no longer as it
// was read. It closes DM.CdsAux first, so it must not be called while a loop is still reading from
// that dataset.
qint64 ConsistenciaFontes::executa(const QString& sql) {
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(sql);
    const qint64 linhas = aux.execute();
    aux.close();
    return linhas;
}

// Makes sure that the detalhamento has at least one row in VINCODIGO, adding code '000' when there
// is none. Nothing is inserted when the group already has a code, whichever it is. Corrige calls
// it inside its transaction, so the insert is undone with the rest after a failure.
void ConsistenciaFontes::garanteCodigoVinculo(const QString& grupo) {
    ds::ClientDataset& aux = dm_.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT VINCODIGO from VINCODIGO WHERE vingrupo = ") + TextoSql(grupo));
    aux.open();
    const bool temCodigo = !aux.isEmpty();
    aux.close();
    if (temCodigo) return;
    executa(QStringLiteral("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES (") +
            TextoSql(grupo) + QStringLiteral(", '000', ") +
            TextoSql(QStringLiteral("recursos que não se enquadram nos detalh")) + u')');
}

bool ConsistenciaFontes::Corrige() {
    // Every row is written, also those the search edit hides now, in one transaction.
    const bool filtrada = lista_.filtered();
    lista_.disableControls();
    lista_.setFiltered(false);
    db::Connection& conexao = dm_.Conexao;
    // When a transaction is already open, this method joins it and leaves commit and rollback to
    // whoever started it.
    const bool propria = !conexao.inTransaction();
    if (propria) conexao.startTransaction();
    // Common ending for success and failure. After a successful commit no transaction is open, so
    // the rollback is skipped. It also moves the list to the first row, so values of the current
    // row must be read before calling it.
    auto restaura = [&] {
        dm_.CdsAux.close();
        if (propria && conexao.inTransaction()) conexao.rollback();
        lista_.setFiltered(filtrada);
        lista_.first();
        lista_.enableControls();
    };
    for (lista_.first(); !lista_.eof(); lista_.next()) {
        const QString atribuicoes = Atribuicoes();
        // Rows where no mark was replaced are passed over and stay as they are in the database.
        if (atribuicoes.isEmpty()) continue;
        const QString detalhamento = valor(lista_, QStringLiteral("FonteDetalhamento"));
        if (lista_.fieldByName(QStringLiteral("Erro_Detalhe")).asBoolean() &&
            detalhamento != kMarcaDetalhamento) {
            // Runs before the UPDATE that writes this detalhamento, so the group already has its
            // code by then.
            try {
                garanteCodigoVinculo(detalhamento);
            } catch (const std::exception& e) {
                restaura();
                AppException(e);
                return false;
            }
        }
        const QString tipo = valor(lista_, QStringLiteral("Tipo"));
        const QString ficha = TextoSql(valor(lista_, QStringLiteral("Ficha")));
        // The table the check read the source from is written only while it still holds the source
        // read: a correction another workstation saved since is not undone.
        const QStringList lida = valor(lista_, QStringLiteral("FonteRecurso")).split(u'.');
        // The source read as 1.01.000 becomes three conditions, one for each part. COALESCE is
        // needed because a null column was read as empty text, and in SQL a comparison of null
        // with '' would not match. A part missing from the split counts as empty.
        const QString comoLida = QStringLiteral(" AND COALESCE(FONGRUPO, '') = ") + TextoSql(lida.value(0)) +
                                 QStringLiteral(" AND COALESCE(FONCODIGO, '') = ") + TextoSql(lida.value(1)) +
                                 QStringLiteral(" AND COALESCE(VINGRUPO, '') = ") + TextoSql(lida.value(2));
        QStringList comandos;
        // The loop below tests the row count of this command alone, so the UPDATE on the table
        // that was read must stay first in the list.
        int daLeitura = 0;  // the command on the table read
        QString falha;
        if (tipo == kBanco) {
            comandos << QStringLiteral("UPDATE DESCON SET ") + atribuicoes +
                            QStringLiteral(" WHERE Conta = ") + ficha + comoLida;
            falha = QStringLiteral("Erro na atualização da Fonte de Recurso na Conta Banco.");
        } else if (tipo == kDespesa) {
            // The condition on the old source is added while the command list is still empty, that
            // is for DESDIS. DESORC is not read by the check, so it is written by FICHA alone, and
            // no matching row there is accepted.
            for (const char* tabela : {"DESDIS", "DESORC"})
                comandos << QStringLiteral("UPDATE ") + QString::fromLatin1(tabela) +
                                QStringLiteral(" SET ") + atribuicoes + QStringLiteral(" WHERE FICHA = ") +
                                ficha + (comandos.isEmpty() ? comoLida : QString());
            falha = QStringLiteral("Erro na atualização da Fonte de Recurso na Despesa.");
        } else if (tipo == kReceita) {
            // Same arrangement as for expenses: RECDIS was read and carries the condition on the
            // old source, RECORC follows by FICHA.
            for (const char* tabela : {"RECDIS", "RECORC"})
                comandos << QStringLiteral("UPDATE ") + QString::fromLatin1(tabela) +
                                QStringLiteral(" SET ") + atribuicoes + QStringLiteral(" WHERE FICHA = ") +
                                ficha + (comandos.isEmpty() ? comoLida : QString());
            falha = QStringLiteral("Erro na atualização da Fonte de Recurso na Receita.");
        }
        for (int i = 0; i < comandos.size(); ++i) {
            qint64 linhas = 0;
            try {
                linhas = executa(comandos[i]);
            } catch (const std::exception& e) {
                restaura();
                ui::Dialogs::current().error(msg_registro::Atencao,
                                             falha + u'\n' + QStringLiteral("Erro: ") + texto(e), parent_);
                return false;
            }
            // No row changed in the table that was read means that the row is gone or its source
            // is different now. The whole correction is undone, including the rows before this
            // one.
            if (i == daLeitura && linhas == 0) {
                // Built before restaura, which moves the list to another row.
                const QString nome = tipo + u' ' + valor(lista_, QStringLiteral("Ficha"));
                restaura();
                ui::Dialogs::current().error(
                    msg_registro::Erro,
                    msg_registro::ErroGravar + QStringLiteral("\n\n") + nome + QStringLiteral(": ") +
                        MotivoAlteradoPorOutro() +
                        QStringLiteral("\nNada foi gravado; a lista mostra as fontes como estão agora."),
                    parent_);
                // Shows the sources as they are in the database now. The picks made so far are
                // dropped with the old list.
                Verifica();
                return false;
            }
        }
    }
    try {
        // Runs just for a transaction started here. If the commit fails, restaura rolls back what
        // is still open, and the list keeps the user's picks.
        if (propria) conexao.commit();
    } catch (const std::exception& e) {
        restaura();
        AppException(e);
        return false;
    }
    restaura();
    ui::Dialogs::current().information(msg_registro::Atencao, QStringLiteral("Atualização Efetuada!"),
                                       parent_);
    // The new check takes corrected rows off the list; rows with parts still wrong or without a
    // pick appear again.
    Verifica();
    return true;
}

// Reads the values by record number, so painting does not move the list's current row. A wrong
// part is red while it holds the mark and green once a code has been picked. Rows with a category
// error show marks too, but there just the Categoria cell is coloured, since the flags of the
// parts are false.
std::optional<QColor> ConsistenciaFontes::CorCelula(int recNo, const QString& campo) const {
    auto v = [this, recNo](const char* nome) {
        return lista_.valueAt(recNo, lista_.fieldIndex(QString::fromLatin1(nome)));
    };
    if (campo == QLatin1String("Categoria"))
        return v("Erro_Catec").toBool() ? std::optional<QColor>(kVermelho) : std::nullopt;
    struct Parte {
        const char* campo;
        const char* erro;
        const QString& marca;
    };
    for (const Parte& p : {Parte{"FonteGrupo", "Erro_Grupo", kMarcaGrupo},
                           Parte{"FonteEspecificacao", "Erro_Especif", kMarcaEspecificacao},
                           Parte{"FonteDetalhamento", "Erro_Detalhe", kMarcaDetalhamento}}) {
        if (campo != QLatin1String(p.campo)) continue;
        if (!v(p.erro).toBool()) return std::nullopt;
        return v(p.campo).toString() == p.marca ? kVermelho : kCorrigido;
    }
    return std::nullopt;
}

}  // namespace fontes_recurso

// ---- group and especificação picker

TFrmPesqFonteRecurso::TFrmPesqFonteRecurso(TDM& dm, QWidget* owner)
    : QDialog(owner), DspLocaliza(dm.Conexao) {
    setObjectName(QStringLiteral("FrmPesqFonteRecurso"));
    setWindowTitle(QStringLiteral("Pesquisa Fonte de Recurso"));
    setModal(true);
    CdsLocaliza.setProvider(&DspLocaliza);
    // The names are the aliases that both queries in ComandoPesquisa give to their columns; a new
    // query must use the same two.
    CdsLocaliza.addField(ds::FieldDef::make(QStringLiteral("CODIGO"), ds::FieldType::String, 3, true));
    CdsLocaliza.addField(ds::FieldDef::make(QStringLiteral("DESCRICAO"), ds::FieldType::String, 70, true));

    LabTitulo = new QLabel(QStringLiteral("Pesquisa Fonte de Recurso"), this);
    LabTitulo->setObjectName(QStringLiteral("LabTitulo"));
    QFont fonte = LabTitulo->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    LabTitulo->setFont(fonte);

    DsLocaliza = new ds::DatasetTableModel(CdsLocaliza, this);
    DsLocaliza->setColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), {}}});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->verticalHeader()->hide();
    ConfiguraGradeLista(DBGrid1, DsLocaliza);
    PintaGrade(DBGrid1, DsLocaliza, CoresGrade::Registro());
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->setColumnWidth(1, 420);

    BtnConfirmar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setDefault(true);
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);
    auto* botoes = LinhaBotoes({BtnConfirmar, BtnCancelar});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabTitulo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);
    resize(560, 420);

    // Accepts only with a row present, because EscolheFonteRecurso reads CODIGO from the current
    // row afterwards. With an empty table the dialog stays open until it is cancelled.
    auto confirma = [this] {
        if (CdsLocaliza.active() && !CdsLocaliza.isEmpty()) accept();
    };
    connect(BtnConfirmar, &QPushButton::clicked, this, confirma);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [confirma](const QModelIndex& i) {
        if (i.isValid()) confirma();
    });
}

// Closes the dataset while the provider and the grid's model still exist.
TFrmPesqFonteRecurso::~TFrmPesqFonteRecurso() {
    CdsLocaliza.close();
}

// The criterion limits the FONCODIGO query. With '01','15' the picker lists just those two codes;
// blank, it lists the whole table. Any type other than FONGRUPO ends in this second query.
QString TFrmPesqFonteRecurso::ComandoPesquisa() const {
    if (vsTipoPesquisa == QLatin1String("FONGRUPO"))
        return QStringLiteral("SELECT FonGrupo as Codigo, FonGrupoDesc as Descricao FROM FONGRUPO ");
    QString sql = QStringLiteral("SELECT FonCodigo as Codigo, FonCodigoDesc as Descricao FROM FONCODIGO ");
    // The criterion comes from the court's table: each code is quoted again here.
    if (!vsCriterio.trimmed().isEmpty())
        sql += QStringLiteral("WHERE FonCodigo IN ( ") + ListaTextoSql(ItensListaSql(vsCriterio)) +
               QStringLiteral(" ) ");
    return sql;
}

void TFrmPesqFonteRecurso::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. It must not load the table again and lose the selected row.
    if (!event->spontaneous()) FormShow();
}

// vsTipoPesquisa and vsCriterio have to be set before the dialog is shown, as title and query are
// made from them here.
void TFrmPesqFonteRecurso::FormShow() {
    if (vsTipoPesquisa == QLatin1String("FONGRUPO"))
        LabTitulo->setText(QStringLiteral("Pesquisa Fonte de Recurso - Grupo"));
    else if (vsTipoPesquisa == QLatin1String("FONCODIGO"))
        LabTitulo->setText(QStringLiteral("Pesquisa Fonte de Recurso - Especificação"));
    CdsLocaliza.close();
    CdsLocaliza.setCommandText(ComandoPesquisa());
    CdsLocaliza.open();
    CdsLocaliza.first();
    DBGrid1->setFocus();
}

// Returns a reference to one shared function object, so assigning to the result replaces the
// picker for later calls. The default shows the dialog modally and gives nullopt when it is
// cancelled. The code is read before the local dialog, which owns the dataset, is destroyed.
SeletorFonteRecurso& EscolheFonteRecurso() {
    static SeletorFonteRecurso seletor = [](const QString& tipo, const QString& criterio, QWidget* owner) {
        TFrmPesqFonteRecurso f(*DM, owner);
        f.vsTipoPesquisa = tipo;
        f.vsCriterio = criterio;
        if (f.exec() != QDialog::Accepted) return std::optional<QString>();
        return std::optional<QString>(
            f.CdsLocaliza.fieldByName(QStringLiteral("CODIGO")).asString().trimmed());
    };
    return seletor;
}

// ---- the screen

namespace {

// DbgFichasDrawColumnCell: the marked cells of the list.
class PintaCelulas : public QStyledItemDelegate {
  public:
    PintaCelulas(ds::DatasetTableModel* modelo, std::function<std::optional<QColor>(int, const QString&)> cor,
                 QObject* parent)
        : QStyledItemDelegate(parent), modelo_(modelo), cor_(std::move(cor)) {}

  protected:
    // The base call comes first because it fills the option from the model; colours set before it
    // could be overwritten. Columns without a dataset field keep their normal look, and row 0 of
    // the view is record 1 of the dataset.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int campo = modelo_->fieldIndexOfColumn(index.column());
        if (campo < 0) return;
        if (auto c = cor_(index.row() + 1, modelo_->dataset().field(campo).fieldName())) {
            option->backgroundBrush = *c;
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

  private:
    ds::DatasetTableModel* modelo_;
    std::function<std::optional<QColor>(int, const QString&)> cor_;
};

// The check covers all entities at once, so the entity combo of the configuration screens is
// switched off.
TFrmConfiguracaoGrade::Opcoes opcoesTela() {
    TFrmConfiguracaoGrade::Opcoes o;
    o.comboEntidade = false;
    o.preseleciona = false;
    o.legendaGravar = QStringLiteral("&Confirmar");
    return o;
}

}  // namespace

TFrmConfigFonteRecurso::TFrmConfigFonteRecurso(TDM& dm, QWidget* owner, const QString& PastaDados,
                                               const QString& PastaTabelas)
    : TFrmConfiguracaoGrade(dm, CdsFichas, opcoesTela(), owner),
      pastaDados_(PastaDados),
      pastaTabelas_(PastaTabelas) {
    setObjectName(QStringLiteral("FrmConfigFonteRecurso"));
    setWindowTitle(QStringLiteral("Configurar Fonte de Recurso"));
    // The fields are defined here so that the columns set below have something to refer to before
    // the first check runs.
    fontes_recurso::DefineCamposLista(CdsFichas);

    LabTitulo = new QLabel(QStringLiteral("Listagem de Fontes de Recurso inválidas para a Categoria"), this);
    LabTitulo->setObjectName(QStringLiteral("LabTitulo"));
    QFont fonte = LabTitulo->font();
    fonte.setBold(true);
    fonte.setPointSizeF(fonte.pointSizeF() * 1.3);
    LabTitulo->setFont(fonte);
    auto* nota = new QLabel(
        QStringLiteral(
            "Para a configuração das Fontes de Recursos, seguir a PORTARIA TC/MS Nº 69/2013 SUBANEXO VI"),
        this);
    nota->setObjectName(QStringLiteral("LabNota"));
    CampoPesq = new QLineEdit(this);
    CampoPesq->setObjectName(QStringLiteral("CampoPesq"));
    LabLegenda = new QLabel(QStringLiteral("Campos com Erro"), this);
    LabLegenda->setObjectName(QStringLiteral("LabLegenda"));
    LabLegenda->setAutoFillBackground(true);
    QPalette pl = LabLegenda->palette();
    pl.setColor(QPalette::Window, CorBgr(0x0000FF));
    pl.setColor(QPalette::WindowText, Qt::black);
    LabLegenda->setPalette(pl);
    auto* busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Categoria:"), this));
    busca->addWidget(CampoPesq, 1);
    busca->addWidget(LabLegenda);
    // The indexes put title, note and search row, in this order, above what the configuration form
    // has already placed.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) {
        v->insertWidget(0, LabTitulo);
        v->insertWidget(1, nota);
        v->insertLayout(2, busca);
    }

    DsDados->setColumns({{QStringLiteral("Tipo"), QStringLiteral("Tipo"), {}},
                         {QStringLiteral("Categoria"), QStringLiteral("Categoria"), {}},
                         {QStringLiteral("Empresa"), QStringLiteral("Empresa"), {}},
                         {QStringLiteral("Ficha"), QStringLiteral("Ficha"), {}},
                         {QStringLiteral("FonteRecurso"), QStringLiteral("Fonte Recurso"), {}},
                         {QStringLiteral("FonteGrupo"), QStringLiteral("Grupo (F2)"), {}},
                         {QStringLiteral("FonteEspecificacao"), QStringLiteral("Especificação (F3)"), {}},
                         {QStringLiteral("FonteDetalhamento"), QStringLiteral("Detalhamento (F4)"), {}},
                         {QStringLiteral("FonteSubDetalhamento"), QStringLiteral("SubDetalhamento"), {}},
                         {QStringLiteral("Erro"), QStringLiteral("Erro"), {}}});
    // Cells are not typed into; a source part changes through the pickers opened by F2, F3 and F4.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The colour function goes through consistencia(), which creates the object when needed, so
    // painting works even before the first check.
    DBGrid1->setItemDelegate(new PintaCelulas(
        DsDados, [this](int recNo, const QString& campo) { return consistencia().CorCelula(recNo, campo); },
        DBGrid1));
    // Column 9 is Erro, the last of the ten set above, counted from 0. The number must follow a
    // change in the column list.
    DBGrid1->setColumnWidth(9, 320);

    // The title click and the confirm button are this screen's own.
    DBGrid1->horizontalHeader()->disconnect(this);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { DbgFichasTitleClick(coluna); });
    BtnConfirma->disconnect(this);
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    LigaCaixaAlta(CampoPesq);
    // If LigaCaixaAlta replaces a typed "ab" with "AB", the change to "AB" sends its own signal
    // and runs the filter. The signal still carrying "ab" then differs from the edit's text and is
    // ignored.
    connect(CampoPesq, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t == CampoPesq->text()) CampoPesqChange(t);  // not again with the text as typed
    });
}

TFrmConfigFonteRecurso::~TFrmConfigFonteRecurso() = default;

// Created at the first use and kept for the life of the screen. Folders given to the constructor
// win; an empty one is taken from Retorna_Caminho, "D" for the data and "TD" for the tables.
fontes_recurso::ConsistenciaFontes& TFrmConfigFonteRecurso::consistencia() {
    if (!consistencia_) {
        const QString dados = pastaDados_.isEmpty() ? Retorna_Caminho(QStringLiteral("D")) : pastaDados_;
        const QString tabelas =
            pastaTabelas_.isEmpty() ? Retorna_Caminho(QStringLiteral("TD")) : pastaTabelas_;
        consistencia_ = std::make_unique<fontes_recurso::ConsistenciaFontes>(
            dm(), CdsFichas, ComSeparador(dados), ComSeparador(tabelas), this);
    }
    return *consistencia_;
}

void TFrmConfigFonteRecurso::FormShow() {
    consistencia().Verifica();
}

void TFrmConfigFonteRecurso::BtnConfirmaClick() {
    if (!CdsFichas.active()) return;
    consistencia().Corrige();
}

// Both fields go into one edit and post, so a detalhamento is not stored without its
// sub-detalhamento. An empty campo2 leaves the second field out.
void TFrmConfigFonteRecurso::editaLinha(const QString& campo, const QString& valor, const QString& campo2,
                                        const QString& valor2) {
    CdsFichas.edit();
    CdsFichas.fieldByName(campo).setAsString(valor);
    if (!campo2.isEmpty()) CdsFichas.fieldByName(campo2).setAsString(valor2);
    CdsFichas.post();
}

// Returns true when the key was used, also when the picker was cancelled, and false to let the key
// go on. Each key acts only while its part holds the mark, so a part already picked cannot be
// picked again until a new check brings the mark back.
bool TFrmConfigFonteRecurso::DbgFichasKeyDown(int tecla) {
    if (!CdsFichas.active() || CdsFichas.isEmpty()) return false;
    auto campo = [this](const char* nome) {
        return CdsFichas.fieldByName(QString::fromLatin1(nome)).asString();
    };
    using namespace fontes_recurso;
    if (tecla == Qt::Key_F2 && campo("FonteGrupo") == kMarcaGrupo) {
        // The pick is cut to the size of the list's field: 1 character for the group, 2 for the
        // especificação, 3 for each part of the detalhamento.
        if (auto c = EscolheFonteRecurso()(QStringLiteral("FONGRUPO"), campo("CriterioGru"), this))
            editaLinha(QStringLiteral("FonteGrupo"), c->left(1));
        return true;
    }
    if (tecla == Qt::Key_F3 && campo("FonteEspecificacao") == kMarcaEspecificacao) {
        if (auto c = EscolheFonteRecurso()(QStringLiteral("FONCODIGO"), campo("CriterioEsp"), this))
            editaLinha(QStringLiteral("FonteEspecificacao"), c->left(2));
        return true;
    }
    if (tecla == Qt::Key_F4 && campo("FonteDetalhamento") == kMarcaDetalhamento) {
        if (auto v = EscolheVinculoFonte()(campo("CriterioDet"), this))
            editaLinha(QStringLiteral("FonteDetalhamento"), v->grupo.left(3),
                       QStringLiteral("FonteSubDetalhamento"), v->codigo.left(3));
        return true;
    }
    return false;
}

bool TFrmConfigFonteRecurso::teclaGrade(QKeyEvent* tecla) {
    return DbgFichasKeyDown(tecla->key());
}

// Sorts by the one field clicked, in place of the four-field order that Verifica sets. Clicks on a
// column without a field, or before the list is open, do nothing.
void TFrmConfigFonteRecurso::DbgFichasTitleClick(int coluna) {
    const int campo = DsDados->fieldIndexOfColumn(coluna);
    if (campo < 0 || !CdsFichas.active()) return;
    QCoreApplication::processEvents();
    CdsFichas.setIndexFieldNames(CdsFichas.field(campo).fieldName());
    CdsFichas.first();
}

// Typing 17 gives the filter " Categoria like '%17%'", which finds the text anywhere in the
// category. The filter just hides rows: Corrige switches it off while it writes, so hidden picks
// are saved too. Bank rows have an empty category and disappear as soon as something is typed.
void TFrmConfigFonteRecurso::CampoPesqChange(const QString& texto) {
    if (!CdsFichas.active()) return;
    if (texto.isEmpty()) {
        CdsFichas.setFiltered(false);
        CdsFichas.setFilter({});
    } else {
        CdsFichas.setFilter(QStringLiteral(" Categoria like ") + TextoSql(u'%' + texto + u'%'));
        CdsFichas.setFiltered(true);
    }
    CdsFichas.first();
}

// The folder arguments are left out, so a screen opened from here uses the default folders chosen
// in consistencia().
ORDAX_REGISTRA_TELA(TFrmConfigFonteRecurso,
                    [](QWidget* owner) { return new TFrmConfigFonteRecurso(*DM, owner); })
