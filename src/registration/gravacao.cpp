#include "registration/gravacao.h"

#include "data/error_handler.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"

#include <exception>
#include <functional>
#include <stdexcept>

int ResultadoGravacao = 0;

QString msg_registro::CampoObrigatorio(const QString& rotulo) {
    return QStringLiteral("Campo ") + rotulo + QStringLiteral(" Obrigatório!");
}

namespace {

constexpr qint64 kConflitoDeAtualizacao = 335544451;  // update conflicts with concurrent update

bool emEdicao(const ds::ClientDataset& d) {
    return d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert;
}

void inicia(db::Connection& c) {
    if (!c.inTransaction()) c.startTransaction();
}

void desfaz(db::Connection& c) {
    if (c.inTransaction()) c.rollback();
}

}  // namespace

void AplicaOuFalha(ds::ClientDataset& d) {
    QString primeira;
    auto anterior = d.onReconcileError;
    d.onReconcileError = [&](ds::ClientDataset& ds, const ds::ReconcileInfo& info) {
        // A row another workstation holds is told in the user's words; other refusals as given.
        if (primeira.isEmpty())
            primeira = info.message.contains(QLatin1String("update conflicts with concurrent update"),
                                             Qt::CaseInsensitive)
                           ? *TextoErroInterbase(kConflitoDeAtualizacao, {})
                           : info.message;
        return anterior ? anterior(ds, info) : ds::ReconcileAction::Skip;
    };
    int erros = 0;
    try {
        erros = d.applyUpdates(-1);
    } catch (...) {
        d.onReconcileError = anterior;
        throw;
    }
    d.onReconcileError = anterior;
    if (erros != 0) throw std::runtime_error(primeira.toStdString());
}

namespace {

QString texto(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

ResultadoCadastro protegido(db::Connection& c, const QString& prefixo, const std::function<void()>& passos) {
    try {
        passos();
        return {};
    } catch (const db::DbError& e) {
        if (!ConexaoPerdida(e)) {
            desfaz(c);
            return {false, prefixo + texto(e)};
        }
        try {
            desfaz(c);
        } catch (const db::DbError&) {
            // The transaction went with the connection.
        }
        throw;
    } catch (const std::exception& e) {
        desfaz(c);
        return {false, prefixo + texto(e)};
    }
}

}  // namespace

int GravaAlteracoes(db::Connection& Conexao, ds::ClientDataset& Dados, int maxErros) {
    if (emEdicao(Dados)) Dados.post();
    inicia(Conexao);
    int erros = 0;
    try {
        if (Dados.changeCount() > 0) erros = Dados.applyUpdates(maxErros);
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

int ExcluiRegistro(db::Connection& Conexao, ds::ClientDataset& Dados, int maxErros) {
    inicia(Conexao);
    int erros = 0;
    try {
        Dados.deleteRecord();
        erros = Dados.applyUpdates(maxErros);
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

ResultadoCadastro GravaCadastro(db::Connection& Conexao, ds::ClientDataset& Dados) {
    return protegido(Conexao, msg_registro::ErroSalvarCadastro, [&] {
        if (emEdicao(Dados)) Dados.post();
        inicia(Conexao);
        if (Dados.changeCount() > 0) AplicaOuFalha(Dados);
        Conexao.commit();
    });
}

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
