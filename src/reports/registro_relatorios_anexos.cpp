/*
 * Builds the vínculo condition that reports append to their queries, and keeps one map from class
 * name to report factory. Registrar objects fill the map during static initialisation; cria then
 * looks a name up and runs its factory for a fresh report.
 */
#include "reports/registro_relatorios_anexos.h"

#include "common/sql_filters.h"
#include "reports/anexos.h"

// Report registry and the vínculo filter.

QString RETORNA_FILTRO(const QString& X, const QString& VinGrupo, const QString& VinCodigo) {
    QString filtro;
    if (!VinGrupo.trimmed().isEmpty())
        filtro += QStringLiteral(" AND ") + X + QStringLiteral(".VINGRUPO=") + TextoSql(VinGrupo);
    if (!VinCodigo.trimmed().isEmpty())
        filtro += QStringLiteral(" AND ") + X + QStringLiteral(".VINCODIGO=") + TextoSql(VinCodigo);
    return filtro;
}

RegistroRelatoriosAnexos& RegistroRelatoriosAnexos::instancia() {
    // Built on first use, so registrars in other source files can call this before main in
    // whatever order they are initialised.
    static RegistroRelatoriosAnexos registro;
    return registro;
}

void RegistroRelatoriosAnexos::registra(const QString& classe, FabricaRelatorioAnexo fabrica) {
    fabricas_[classe] = std::move(fabrica);
}

void RegistroRelatoriosAnexos::remove(const QString& classe) {
    fabricas_.erase(classe);
}

bool RegistroRelatoriosAnexos::existe(const QString& classe) const {
    return fabricas_.count(classe) > 0;
}

FabricaRelatorioAnexo RegistroRelatoriosAnexos::fabrica(const QString& classe) const {
    const auto it = fabricas_.find(classe);
    return it == fabricas_.end() ? FabricaRelatorioAnexo() : it->second;
}

std::unique_ptr<RelatorioAnexo> RegistroRelatoriosAnexos::cria(const QString& classe) const {
    const auto it = fabricas_.find(classe);
    // An entry holding an empty function still counts for existe, but calling it would throw, so
    // it gives nullptr here.
    if (it == fabricas_.end() || !it->second) return nullptr;
    return it->second();
}
