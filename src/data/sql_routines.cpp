/*
 * Runs a single statement on the shared connection and turns an exception, a missing data module
 * included, into an error dialog and a false result.
 */
#include "sql_routines.h"

#include "data_module.h"
#include "platform/db/statement.h"
#include "platform/widgets/dialogs.h"

#include <QApplication>

namespace {
// The cast gives null under a plain QCoreApplication, where QApplication has no windows to ask
// for, so the dialog then gets no parent.
QWidget* janelaPrincipal() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr;
}
}  // namespace

bool ExecutaSQL(const QString& Comando) {
    try {
        if (!DM) throw std::logic_error("data module not created");
        db::Connection& conexao = DM->Conexao;
        if (!conexao.connected()) conexao.connect();
        std::unique_ptr<db::Statement> query = conexao.prepare(Comando);
        query->execute();
        query->close();
        return true;
    } catch (...) {
        ui::Dialogs::current().message(QStringLiteral("Atenção"),
                                       QStringLiteral("Erro no processo de gravação do registro.") + u'\r' +
                                           QStringLiteral("Tente Novamente!"),
                                       ui::DlgType::Error, ui::mbOK, ui::mrNone, janelaPrincipal());
        return false;
    }
}
