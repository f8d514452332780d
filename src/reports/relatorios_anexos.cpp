// The report forms that the annex dispatcher runs, registered under the class names of its
// dispatch tables.
#include "reports/anexos.h"
#include "reports/subanexos.h"

#include <memory>

namespace {

// What the sub-annex forms read of the dispatcher's controls.
ControlesAnexos controlesDe(const ContextoAnexos& c) {
    ControlesAnexos k;
    k.RgEntidade = c.Escopo;
    k.EdtEmpresa = c.Empresa;
    k.EdtGrupo = c.Grupo;
    k.NomeGrupo = c.NomeGrupo;
    k.EdtMes = c.TextoMes;
    k.CheckData = c.MostraDataImpressao;
    return k;
}

// A sub-annex form created for one run and released after it.
template <class Formulario>
class SubAnexo : public RelatorioAnexo {
  public:
    void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) override {
        Formulario f(*contexto.dm);
        f.imprime(parametros, controlesDe(contexto));
    }
};

}  // namespace

ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmPrest_Anexo_II,
                               [] { return std::make_unique<SubAnexo<TFrmPrest_Anexo_II>>(); })
ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmPrest_Anexo_III,
                               [] { return std::make_unique<SubAnexo<TFrmPrest_Anexo_III>>(); })
