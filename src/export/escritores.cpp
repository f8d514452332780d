#include "escritores.h"

#include "export/writers/alteracao_orcamentaria.h"
#include "export/writers/empenho.h"
#include "export/writers/ide_orgao_isi.h"
#include "export/writers/lancamento.h"
#include "export/writers/liquidacao.h"
#include "export/writers/ordem_pagamento.h"
#include "export/writers/receita.h"
#include "export/writers/saldo_bancario.h"
#include "export/writers/unidade_orcamentaria.h"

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
    static const std::vector<Escritor> t = tabela({
        {"IDE", Gera_IDE_PPA},
        {"ORGAO", Gera_ORGAO_PPA},
        {"ISI", Gera_ISI_PPA},
        {"UOC", Gera_UOC_PPA}, {"LPP"}, {"PRO"}, {"AMP"}, {"LDO"}, {"LOC"}, {"REC"}, {"DSP"},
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
        {"UOC", Gera_UOC}, {"REC", Gera_REC}, {"ARE", Gera_ARE}, {"AOC", Gera_AOC}, {"COB"},
        {"EMP", Gera_EMP}, {"ANL", Gera_ANL}, {"EOC"}, {"LQD", Gera_LQD}, {"ALQ", Gera_ALQ}, {"EXT"},
        {"AEX"}, {"OPS", Gera_OPS}, {"AOP"}, {"RSP"}, {"CON"}, {"CVC"}, {"ECL"}, {"DFR"}, {"DIC"}, {"DCL"},
        {"PAR"}, {"PCT", Gera_PCT}, {"BLC"}, {"TRB"}, {"TFR"}, {"AAL"}, {"ABL"}, {"ARP"}, {"DMR"}, {"DSI"},
        {"HBL"}, {"HML"}, {"JGL"}, {"LNC", Gera_LNC}, {"PRL"}, {"RPL"}, {"CTB", Gera_CTB},
    });
    return t;
}
// clang-format on
