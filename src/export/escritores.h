#pragma once

#include "export/opcoes_geracao.h"

#include <QString>

#include <functional>
#include <vector>

class GeraOrdax;
class RegistrosCruzados;
class TDM;
class ValidadoresTce;

// Everything a file writer reads: the engine (state, kit, log), the data module, the window's
// choices, the court validators and the cross-file registers of the run.
struct ContextoGeracao {
    GeraOrdax& kit;
    TDM& dm;
    const OpcoesGeracao& opcoes;
    ValidadoresTce& validadores;
    RegistrosCruzados& registros;
};

struct Escritor {
    QString codigo;                              // file code, e.g. "REC"
    std::function<void(ContextoGeracao&)> gera;  // empty while the writer is not built
};

// The writers of each set in the fixed order of the run. This is the one place where a writer
// joins the run: a code without a function is skipped and writes nothing.
const std::vector<Escritor>& EscritoresAnuais();
const std::vector<Escritor>& EscritoresMensais();
