#pragma once

#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <type_traits>
#include <vector>
namespace ds {
class ClientDataset;
}

// The common save and delete paths of the registration screens, without widgets of their own.
//
// Record and grid-configuration forms (errors counted, messages by the form):
//   GravaAlteracoes  posts a pending insert or edit, starts a transaction unless one is active,
//                    applies the change log when it is not empty, then commits (0 errors) or
//                    rolls back (any error). A save that finds nothing pending applies nothing
//                    and counts as successful. The result goes to ResultadoGravacao.
//   ExcluiRegistro   the same for the deletion of the current row; a failed deletion is undone in
//                    the dataset too, so the row is shown again and nothing stays pending.
// Failed rows stay in the change log (a failed save keeps the user's change for a retry).
//
// Cadastro forms (errors as exceptions, message texts returned):
//   GravaCadastro / ExcluiCadastro run the same steps inside one protected block; a database
//   error, or a row the apply could not write, rolls back and gives the message
//   "ERRO ao Salvar o Registro: " / "ERRO ao Excluir o Registro: " followed by the error's text.
//   A lost connection is raised (db::DbError) for the global handler, which tells it and
//   reconnects; the change stays pending for the next try.
//
// Grids that keep what a save wrote (the refused rows left pending): AplicaParcial, and the box
// ComRecusas, which tells what was saved and what was not.

// Error count of the last apply of any record or grid-configuration form (and of the entity
// settings screen): one integer for the whole program. 0 after a save with nothing pending.
extern int ResultadoGravacao;

// The reason of the first row the last apply of these paths refused (GravaAlteracoes,
// ExcluiRegistro, AplicaComMotivo, AplicaOuFalha), as MotivoRecusa words it; empty after an apply
// that nothing refused.
extern QString MotivoGravacao;

// The reason of a save refused because a row it read was changed or deleted by another
// workstation since: the provider's own refusal, as MotivoRecusa words it.
QString MotivoAlteradoPorOutro();

// Applies the change log of `Dados` as ClientDataset::applyUpdates does (the dataset's own
// reconcile handler still decides each refused row) and keeps the reason of the first refusal in
// MotivoGravacao. A column is named by its field's label, else by the label of the control bound
// to it on the active screen, else by its name.
int AplicaComMotivo(ds::ClientDataset& Dados, int maxErros);

// A save that keeps what it wrote: the change log applied with no limit on errors in the provider's
// own transaction (the connection in none), which commits the rows written; the refused ones stay
// pending. What it saved and what it did not, each refused change named as the clerk knows its row.
struct GravacaoParcial {
    struct Recusa {
        QString linha;   // the row, as `linha` of AplicaParcial names it
        QString motivo;  // as MotivoRecusa words it
    };
    int gravadas = 0;
    std::vector<Recusa> recusadas;  // in the order of the change log
};
// `linha` names the refused row the dataset stands on (the dataset's own reconcile handler still
// decides each refused row). Nothing pending: nothing saved nor refused. MotivoGravacao keeps the
// first reason.
GravacaoParcial AplicaParcial(ds::ClientDataset& Dados,
                              const std::function<QString(ds::ClientDataset&)>& linha);

// maxErros: -1 no limit, else the apply stops once more rows than that failed.
int GravaAlteracoes(db::Connection& Conexao, ds::ClientDataset& Dados, int maxErros);
int ExcluiRegistro(db::Connection& Conexao, ds::ClientDataset& Dados, int maxErros);

// Runs `passos` in the connection's transaction (started when none is active) and commits it; any
// error rolls the transaction back and raises again.
template <class Passos>
auto EmTransacao(db::Connection& Conexao, Passos&& passos) -> decltype(passos()) {
    if (!Conexao.inTransaction()) Conexao.startTransaction();
    try {
        if constexpr (std::is_void_v<decltype(passos())>) {
            passos();
            Conexao.commit();
        } else {
            auto r = passos();
            Conexao.commit();
            return r;
        }
    } catch (...) {
        if (Conexao.inTransaction()) Conexao.rollback();
        throw;
    }
}

// Applies the change log of `Dados` with no limit; a row the database refused raises with the
// reason of the first refusal (MotivoGravacao).
void AplicaOuFalha(ds::ClientDataset& Dados);

struct ResultadoCadastro {
    bool ok = true;
    QString mensagem;  // the message to show when !ok
};
ResultadoCadastro GravaCadastro(db::Connection& Conexao, ds::ClientDataset& Dados);
ResultadoCadastro ExcluiCadastro(db::Connection& Conexao, ds::ClientDataset& Dados);

// Messages of the paths, as the screens show them.
namespace msg_registro {
inline const QString ErroGravar = QStringLiteral("Erro ao Gravar o Registro!");
inline const QString ErroExcluir = QStringLiteral("Erro ao Excluir o Registro!");
inline const QString ConfirmaExcluir = QStringLiteral("Deseja realmente Excluir o Registro?");
inline const QString SemRegistroAlterar = QStringLiteral("Não há Registros para Alterar!");
inline const QString SemRegistroExcluir = QStringLiteral("Não há Registros para Excluir!");
inline const QString SalvoComSucesso = QStringLiteral("Salvo com sucesso!");
inline const QString ErroSalvarCadastro = QStringLiteral("ERRO ao Salvar o Registro: ");
inline const QString ErroExcluirCadastro = QStringLiteral("ERRO ao Excluir o Registro: ");
inline const QString Atencao = QStringLiteral("Atenção");
inline const QString Erro = QStringLiteral("Erro");
// "Campo " + rotulo + " Obrigatório!"
QString CampoObrigatorio(const QString& rotulo);
// `mensagem`, then a blank line and MotivoGravacao when there is one: the box of a refused save.
QString ComMotivo(const QString& mensagem);
// `mensagem`, then a blank line and what a save that keeps what it wrote did: how many changes were
// saved and each one that was not, its row and its reason, left in the grid for another try. A
// single change refused with nothing else to save: its reason alone, as ComMotivo gives it.
QString ComRecusas(const QString& mensagem, const GravacaoParcial& gravacao);
}  // namespace msg_registro
