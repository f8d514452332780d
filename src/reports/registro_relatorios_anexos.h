#pragma once

// Report forms join the annex dispatcher through RegistroRelatoriosAnexos, by the class name of
// their row in the dispatch tables ("TFrmPrest_Anexo_I", "TFrmMen_Anexo_III", "TLrfSimplesReceita"...):
//
//     #include "reports/registro_relatorios_anexos.h"
//     ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmPrest_Anexo_I,
//                                    [] { return std::make_unique<RelatorioAnexoI>(); })
//
// A listed item whose report is not registered answers that it is not available yet.

#include "reports/parametros_anexos.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;
class TDM;

// ---------------------------------------------------------------------------------------------
// What a report reads of the dispatcher besides ParametrosAnexos.

// The vínculo filter for a table alias: " AND X.VINGRUPO='001' AND X.VINCODIGO='002'" (each
// condition only when its edit holds more than blanks; the value as the edit gives it).
QString RETORNA_FILTRO(const QString& X, const QString& VinGrupo, const QString& VinCodigo);

struct ContextoAnexos {
    TDM* dm = nullptr;
    QWidget* dono = nullptr;              // the dispatcher: owner of the report's windows
    int Tag = 0;                          // month 1-12 (monthly forms) or bimester 1-6 (LRF); else 0
    QString TextoMes;                     // EdtMes text: "03 - MARÇO" or "2º Bimestre"
    bool MostraDataImpressao = false;     // CheckData: print date in the page footer
    int Escopo = 0;                       // RgEntidade: 0 Consolidado, 1 Entidade, 2 Grupo
    QString Empresa;                      // EdtEmpresa text
    QString Grupo;                        // EdtGrupo text
    QString NomeGrupo;                    // group name for report titles
    QString VinGrupo, VinCodigo;          // EdVingrupo, EdVinCodigo texts
    QString NomeVinGrupo, NomeVinCodigo;  // LGRUPO, LCODIGO

    // The month label of a report: from the fifth character of the month text, upper-cased.
    QString MesExtenso() const { return TextoMes.mid(5).toUpper(); }
    QString FiltroVinculo(const QString& alias) const { return RETORNA_FILTRO(alias, VinGrupo, VinCodigo); }
};

// One report of the dispatch tables. imprime() returns when the report has been shown (its
// preview closed) or printed; exceptions pass to the dispatcher's caller.
class RelatorioAnexo {
  public:
    virtual ~RelatorioAnexo() = default;
    virtual void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) = 0;
};

using FabricaRelatorioAnexo = std::function<std::unique_ptr<RelatorioAnexo>()>;

class RegistroRelatoriosAnexos {
  public:
    static RegistroRelatoriosAnexos& instancia();

    void registra(const QString& classe, FabricaRelatorioAnexo fabrica);
    void remove(const QString& classe);
    bool existe(const QString& classe) const;
    // The factory registered under the class; empty when there is none.
    FabricaRelatorioAnexo fabrica(const QString& classe) const;
    // nullptr when the class is not registered.
    std::unique_ptr<RelatorioAnexo> cria(const QString& classe) const;

  private:
    std::map<QString, FabricaRelatorioAnexo> fabricas_;
};

struct RegistradorRelatorioAnexo {
    RegistradorRelatorioAnexo(const char* classe, FabricaRelatorioAnexo fabrica) {
        RegistroRelatoriosAnexos::instancia().registra(QString::fromLatin1(classe), std::move(fabrica));
    }
};

#define ORDAX_REGISTRA_RELATORIO_ANEXO(Classe, fabrica) \
    static const ::RegistradorRelatorioAnexo ordax_relatorio_##Classe{#Classe, fabrica};
