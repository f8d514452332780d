#include "escritores.h"

#include "export/writers/ide_orgao_isi.h"

namespace {

using Gera = void (*)(ContextoGeracao&);

// One entry of a table: the file code and its writer (none while the writer is not built).
struct Entrada {
    const char* codigo;
    Gera gera = nullptr;
};

std::vector<Escritor> tabela(std::initializer_list<Entrada> entradas) {
    std::vector<Escritor> t;
    for (const Entrada& e : entradas) {
        Escritor escritor{QString::fromLatin1(e.codigo), {}};
        if (e.gera) escritor.gera = e.gera;
        t.push_back(std::move(escritor));
    }
    return t;
}

}  // namespace

// clang-format off
const std::vector<Escritor>& EscritoresAnuais() {
    // Gera_UOC_PPA, Gera_LPP, Gera_PRO, Gera_AMP, Gera_LDO, Gera_LOC, Gera_REC_PPA, Gera_DSP
    static const std::vector<Escritor> t = tabela({
        {"IDE", Gera_IDE_PPA},
        {"ORGAO", Gera_ORGAO_PPA},
        {"ISI", Gera_ISI_PPA},
        {"UOC"}, {"LPP"}, {"PRO"}, {"AMP"}, {"LDO"}, {"LOC"}, {"REC"}, {"DSP"},
    });
    return t;
}

const std::vector<Escritor>& EscritoresMensais() {
    // CTB comes last: it compares the bank balances with what the other files moved; LNC comes
    // after every file whose lines it keys to.
    static const std::vector<Escritor> t = tabela({
        {"IDE", Gera_IDE},
        {"ORGAO", Gera_ORGAO},
        {"ISI", Gera_ISI},
        {"UOC"}, {"REC"}, {"ARE"}, {"AOC"}, {"COB"}, {"EMP"}, {"ANL"}, {"EOC"}, {"LQD"}, {"ALQ"}, {"EXT"},
        {"AEX"}, {"OPS"}, {"AOP"}, {"RSP"}, {"CON"}, {"CVC"}, {"ECL"}, {"DFR"}, {"DIC"}, {"DCL"}, {"PAR"},
        {"PCT"}, {"BLC"}, {"TRB"}, {"TFR"}, {"AAL"}, {"ABL"}, {"ARP"}, {"DMR"}, {"DSI"}, {"HBL"}, {"HML"},
        {"JGL"}, {"LNC"}, {"PRL"}, {"RPL"}, {"CTB"},
    });
    return t;
}
// clang-format on
