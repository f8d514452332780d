/*
 * Applies a dataset's change log inside a connection transaction and turns refusals into text a
 * user can read. AplicaComMotivo is the core: it wraps the dataset's reconcile handler for one
 * apply and keeps the first reason in MotivoGravacao. GravaAlteracoes and ExcluiRegistro build on
 * it and return an error count, while GravaCadastro and ExcluiCadastro go through AplicaOuFalha
 * and protegido, where a refusal travels as an exception and comes back as a ResultadoCadastro.
 * The two globals hold the result of the latest call, so read them before another save runs.
 */
#include "registration/gravacao.h"

#include "data/error_handler.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "registration/vinculo_campos.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <stdexcept>

int ResultadoGravacao = 0;
QString MotivoGravacao;

QString msg_registro::CampoObrigatorio(const QString& rotulo) {
    return QStringLiteral("Campo ") + rotulo + QStringLiteral(" Obrigatório!");
}

QString msg_registro::ComMotivo(const QString& mensagem) {
    return MotivoGravacao.isEmpty() ? mensagem : mensagem + QStringLiteral("\n\n") + MotivoGravacao;
}

// With 3 saved and 2 refused the text opens with "3 alterações foram gravadas; 2 não foram
// gravadas e continuam na grade", then gives one "- linha: motivo" item per refusal. Singular and
// plural are chosen separately for each count.
QString msg_registro::ComRecusas(const QString& mensagem, const GravacaoParcial& g) {
    const qsizetype recusadas = qsizetype(g.recusadas.size());
    if (recusadas == 0) return mensagem;
    if (recusadas == 1 && g.gravadas == 0)
        return mensagem + QStringLiteral("\n\n") + g.recusadas.front().motivo;
    QString r = mensagem + QStringLiteral("\n\n");
    if (g.gravadas == 0)
        r += QStringLiteral(
                 "Nenhuma das %1 alterações foi gravada; elas continuam na grade para nova tentativa:")
                 .arg(recusadas);
    else
        r += (g.gravadas == 1 ? QStringLiteral("1 alteração foi gravada; ")
                              : QStringLiteral("%1 alterações foram gravadas; ").arg(g.gravadas)) +
             (recusadas == 1
                  ? QStringLiteral("1 não foi gravada e continua na grade para nova tentativa:")
                  : QStringLiteral("%1 não foram gravadas e continuam na grade para nova tentativa:")
                        .arg(recusadas));
    for (const GravacaoParcial::Recusa& x : g.recusadas)
        r += QStringLiteral("\n- ") + (x.linha.isEmpty() ? QString() : x.linha + QStringLiteral(": ")) +
             x.motivo;
    return r;
}

namespace {

bool emEdicao(const ds::ClientDataset& d) {
    return d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert;
}

// Joins a transaction that is already open; the later commit or rollback then ends that one,
// including work the caller did in it before.
void inicia(db::Connection& c) {
    if (!c.inTransaction()) c.startTransaction();
}

void desfaz(db::Connection& c) {
    if (c.inTransaction()) c.rollback();
}

// The label of the control that the active window binds to `campo` (a data-aware edit), as its
// form shows it; empty when there is none.
QString rotuloNaTela(const QString& campo) {
    // Matches on the "dataField" property without regard to case and takes the first control whose
    // label is not empty. With no active window it gives an empty text, and the caller falls back.
    QWidget* janela = QApplication::activeWindow();
    if (!janela) return {};
    for (QWidget* w : janela->findChildren<QWidget*>())
        if (w->property("dataField").toString().compare(campo, Qt::CaseInsensitive) == 0)
            if (const QString rotulo = VinculoCampos::RotuloDoCampo(w, nullptr); !rotulo.isEmpty())
                return rotulo;
    return {};
}

// How the user knows `coluna` of the table: the label of its field in the dataset, else the label
// of its control on the active screen; empty when neither has one.
QString rotuloDoCampo(const ds::ClientDataset& d, const QString& coluna) {
    // The origin is cut after its first dot, so "TABELA.COLUNA" is compared as "COLUNA"; a field
    // without an origin is compared by its own name. The first matching field decides, even when
    // it ends up with no label.
    for (const ds::FieldDef& f : d.fieldDefs()) {
        const QString origem = f.origin.isEmpty() ? f.name : f.origin.section(QLatin1Char('.'), 1);
        if (origem.trimmed().compare(coluna, Qt::CaseInsensitive) != 0) continue;
        return f.displayLabel.isEmpty() ? rotuloNaTela(f.name) : f.displayLabel;
    }
    return {};
}

// The reason of a row the apply refused, its columns named as the user knows them.
QString motivoDaRecusa(ds::ClientDataset& d, const ds::ReconcileInfo& info) {
    return MotivoRecusa(info.iscCode, info.message,
                        [&d](const QString& coluna) { return rotuloDoCampo(d, coluna); });
}

}  // namespace

QString MotivoAlteradoPorOutro() {
    return MotivoRecusa(0, QStringLiteral("Record not found or changed by another user"));
}

// The temporary handler notes the first reason and then lets the earlier handler decide, or skips
// the row when there was none. It captures locals by reference, so it has to be taken off on the
// normal path and on the exception path alike.
int AplicaComMotivo(ds::ClientDataset& d, int maxErros) {
    MotivoGravacao.clear();
    auto anterior = d.onReconcileError;
    d.onReconcileError = [&](ds::ClientDataset& ds, const ds::ReconcileInfo& info) {
        if (MotivoGravacao.isEmpty()) MotivoGravacao = motivoDaRecusa(ds, info);
        return anterior ? anterior(ds, info) : ds::ReconcileAction::Skip;
    };
    int erros = 0;
    try {
        erros = d.applyUpdates(maxErros);
    } catch (...) {
        d.onReconcileError = anterior;
        throw;
    }
    d.onReconcileError = anterior;
    return erros;
}

// Two handlers nest here: AplicaComMotivo wraps the one installed below and calls it as the
// earlier handler, so one refusal fills both MotivoGravacao and g.recusadas. The reason is cleared
// at once because the early return never reaches AplicaComMotivo.
GravacaoParcial AplicaParcial(ds::ClientDataset& d, const std::function<QString(ds::ClientDataset&)>& linha) {
    MotivoGravacao.clear();
    GravacaoParcial g;
    const int pendentes = d.changeCount();
    if (pendentes == 0) return g;
    auto anterior = d.onReconcileError;
    d.onReconcileError = [&](ds::ClientDataset& ds, const ds::ReconcileInfo& info) {
        g.recusadas.push_back({linha ? linha(ds) : QString(), motivoDaRecusa(ds, info)});
        return anterior ? anterior(ds, info) : ds::ReconcileAction::Skip;
    };
    int erros = 0;
    try {
        erros = AplicaComMotivo(d, -1);
    } catch (...) {
        d.onReconcileError = anterior;
        throw;
    }
    d.onReconcileError = anterior;
    // The pending count was taken before the apply, since the log changes during it: 5 pending
    // with 2 errors gives 3 saved.
    g.gravadas = pendentes - erros;
    return g;
}

namespace {

// A refusal already in the user's words.
class Recusa : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace

// Throws the Recusa type so that protegido can tell a reason already worded from a raw error that
// still needs MotivoRecusa.
void AplicaOuFalha(ds::ClientDataset& d) {
    if (AplicaComMotivo(d, -1) != 0) throw Recusa(MotivoGravacao.toStdString());
}

namespace {

QString texto(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The order of the handlers matters: Recusa is itself a std::exception, so it must come before the
// general one or its text would be worded a second time. When the connection is lost the rollback
// may fail too; that second error is swallowed so that the throw below still raises the original.
ResultadoCadastro protegido(db::Connection& c, const QString& prefixo, const std::function<void()>& passos) {
    try {
        passos();
        return {};
    } catch (const db::DbError& e) {
        if (!ConexaoPerdida(e)) {
            desfaz(c);
            return {false, prefixo + MotivoRecusa(e, rotuloNaTela)};
        }
        try {
            desfaz(c);
        } catch (const db::DbError&) {
            // The transaction went with the connection.
        }
        throw;
    } catch (const Recusa& e) {
        desfaz(c);
        return {false, prefixo + texto(e)};
    } catch (const std::exception& e) {
        desfaz(c);
        return {false, prefixo + MotivoRecusa(e, rotuloNaTela)};
    }
}

}  // namespace

// The post comes before the transaction, so a row the dataset itself rejects raises with no
// transaction opened here. One refused row undoes the whole save, as any non-zero count leads to
// the rollback.
int GravaAlteracoes(db::Connection& Conexao, ds::ClientDataset& Dados, int maxErros) {
    MotivoGravacao.clear();
    if (emEdicao(Dados)) Dados.post();
    inicia(Conexao);
    int erros = 0;
    try {
        if (Dados.changeCount() > 0) erros = AplicaComMotivo(Dados, maxErros);
    } catch (...) {
        desfaz(Conexao);
        throw;
    }
    ResultadoGravacao = erros;
    if (erros != 0)
        desfaz(Conexao);
    else
        Conexao.commit();
    return erros;
}

// The dataset keeps its own record of the deletion, which a database rollback does not touch;
// hence cancelUpdates on both failure paths. It empties the whole change log, not just this
// deletion.
int ExcluiRegistro(db::Connection& Conexao, ds::ClientDataset& Dados, int maxErros) {
    inicia(Conexao);
    int erros = 0;
    try {
        Dados.deleteRecord();
        erros = AplicaComMotivo(Dados, maxErros);
    } catch (...) {
        desfaz(Conexao);
        Dados.cancelUpdates();
        throw;
    }
    ResultadoGravacao = erros;
    if (erros != 0) {
        desfaz(Conexao);
        Dados.cancelUpdates();
    } else {
        Conexao.commit();
    }
    return erros;
}

// Posting happens inside the protected block, so a rejected post also comes back as a message. The
// commit runs with an empty log too, which closes the transaction just opened.
ResultadoCadastro GravaCadastro(db::Connection& Conexao, ds::ClientDataset& Dados) {
    return protegido(Conexao, msg_registro::ErroSalvarCadastro, [&] {
        if (emEdicao(Dados)) Dados.post();
        inicia(Conexao);
        if (Dados.changeCount() > 0) AplicaOuFalha(Dados);
        Conexao.commit();
    });
}

// A failure can leave protegido in two ways, as a result with ok false or as the exception of a
// lost connection, and the deletion is taken back in the dataset on both.
ResultadoCadastro ExcluiCadastro(db::Connection& Conexao, ds::ClientDataset& Dados) {
    ResultadoCadastro r;
    try {
        r = protegido(Conexao, msg_registro::ErroExcluirCadastro, [&] {
            Dados.deleteRecord();
            inicia(Conexao);
            if (Dados.changeCount() > 0) AplicaOuFalha(Dados);
            Conexao.commit();
        });
    } catch (...) {
        Dados.cancelUpdates();  // the row is shown again
        throw;
    }
    if (!r.ok) Dados.cancelUpdates();
    return r;
}
