#pragma once

// A sub-annex form run by the annex dispatcher: created for one run with the dispatcher's controls
// as the form reads them, and released after it. Register one with ORDAX_REGISTRA_SUBANEXO(Classe),
// Classe being both the form's class and its name in the dispatch tables.

#include "reports/registro_relatorios_anexos.h"
#include "reports/subanexos.h"

#include <memory>

inline ControlesAnexos ControlesDoDespachante(const ContextoAnexos& c) {
    ControlesAnexos k;
    k.RgEntidade = c.Escopo;
    k.EdtEmpresa = c.Empresa;
    k.EdtGrupo = c.Grupo;
    k.NomeGrupo = c.NomeGrupo;
    k.EdtMes = c.TextoMes;
    k.CheckData = c.MostraDataImpressao;
    return k;
}

template <class Formulario>
class FormularioDoDespachante : public RelatorioAnexo {
  public:
    void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) override {
        Formulario f(*contexto.dm);
        f.imprime(parametros, ControlesDoDespachante(contexto));
    }
};

#define ORDAX_REGISTRA_SUBANEXO(Classe) \
    ORDAX_REGISTRA_RELATORIO_ANEXO(Classe, [] { return std::make_unique<FormularioDoDespachante<Classe>>(); })

// A form that reads the dispatcher's context itself through its own run,
// roda(parametros, contexto). Register one with ORDAX_REGISTRA_FORMULARIO_ANEXO(Classe).
template <class Formulario>
class FormularioComContexto : public RelatorioAnexo {
  public:
    void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) override {
        Formulario f(*contexto.dm);
        f.roda(parametros, contexto);
    }
};

#define ORDAX_REGISTRA_FORMULARIO_ANEXO(Classe) \
    ORDAX_REGISTRA_RELATORIO_ANEXO(Classe, [] { return std::make_unique<FormularioComContexto<Classe>>(); })
