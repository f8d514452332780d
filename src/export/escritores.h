#pragma once

#include "export/opcoes_geracao.h"

#include <QString>

#include <functional>
#include <vector>

class GeraOrdax;
class TDM;

// Everything a file writer reads: the engine (state, kit, log), the data module and the window's
// choices. Writers of later files find here whatever else they share (registers, validators).
struct ContextoGeracao {
    GeraOrdax& kit;
    TDM& dm;
    const OpcoesGeracao& opcoes;
};

struct Escritor {
    QString codigo;                                   // file code, e.g. "REC"
    std::function<void(ContextoGeracao&)> gera;       // empty while the writer is not built
};

// The writers of each set in the fixed order of the run. This is the one place where a writer
// joins the run: a code without a function is skipped and writes nothing.
const std::vector<Escritor>& EscritoresAnuais();
const std::vector<Escritor>& EscritoresMensais();
