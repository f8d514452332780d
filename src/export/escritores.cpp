/*
 * Pairs each file code with the function that writes that file, in one table for the annual set
 * and one for the monthly set. Both are built once from literal entries through tabela and handed
 * out by const reference. ExecucaoGeracao::executaEscritores walks such a list front to back, so
 * an entry's position is its turn in the run. ArquivosAZipar reads the codes of both tables to
 * recognise the sets' text files of other periods and keep them out of the archive.
 */
#include "escritores.h"

#include "export/writers/alteracao_orcamentaria.h"
#include "export/writers/anulacao_op.h"
#include "export/writers/arquivos_vazios.h"
#include "export/writers/empenho.h"
#include "export/writers/extra_orcamentaria.h"
#include "export/writers/ide_orgao_isi.h"
#include "export/writers/lancamento.h"
#include "export/writers/licitacao_abertura.h"
#include "export/writers/licitacao_julgamento.h"
#include "export/writers/liquidacao.h"
#include "export/writers/obras_contratos.h"
#include "export/writers/orcamento_anual.h"
#include "export/writers/ordem_pagamento.h"
#include "export/writers/plano_plurianual.h"
#include "export/writers/receita.h"
#include "export/writers/saldo_bancario.h"
#include "export/writers/transferencias.h"
#include "export/writers/unidade_orcamentaria.h"

namespace {

using Gera = void (*)(ContextoGeracao&);

// One entry of a table: the file code and its writer (none while the writer is not built).
struct Entrada {
    const char* codigo;
    Gera gera = nullptr;
};

// Keeps the order of the entries. Codes are copied into a QString, so the literals are needed only
// during the call.
std::vector<Escritor> tabela(std::initializer_list<Entrada> entradas) {
    std::vector<Escritor> t;
    for (const Entrada& e : entradas) {
        Escritor escritor{QString::fromLatin1(e.codigo), {}};
        // With no writer the std::function stays empty, which executaEscritores tests before
        // calling.
        if (e.gera) escritor.gera = e.gera;
        t.push_back(std::move(escritor));
    }
    return t;
}

}  // namespace

// clang-format off
const std::vector<Escritor>& EscritoresAnuais() {
    // Built at the first call; the returned reference stays valid until the program exits.
    static const std::vector<Escritor> t = tabela({
        {"IDE", Gera_IDE_PPA}, {"ORGAO", Gera_ORGAO_PPA}, {"ISI", Gera_ISI_PPA}, {"UOC", Gera_UOC_PPA},
        {"LPP", Gera_LPP}, {"PRO", Gera_PRO}, {"AMP", Gera_AMP}, {"LDO", Gera_LDO}, {"LOC", Gera_LOC},
        {"REC", Gera_REC_PPA}, {"DSP", Gera_DSP},
    });
    return t;
}

// IDE, ORGAO, ISI, UOC and REC are also in the annual table, bound there to their _PPA writers, so
// a code alone does not identify a writer.
const std::vector<Escritor>& EscritoresMensais() {
    // CTB comes last: it compares the bank balances with what the other files moved; LNC comes
    // after every file whose lines it keys to.
    static const std::vector<Escritor> t = tabela({
        {"IDE", Gera_IDE}, {"ORGAO", Gera_ORGAO}, {"ISI", Gera_ISI}, {"UOC", Gera_UOC}, {"REC", Gera_REC},
        {"ARE", Gera_ARE}, {"AOC", Gera_AOC}, {"COB", Gera_COB}, {"EMP", Gera_EMP}, {"ANL", Gera_ANL},
        {"EOC", Gera_EOC}, {"LQD", Gera_LQD}, {"ALQ", Gera_ALQ}, {"EXT", Gera_EXT}, {"AEX", Gera_AEX},
        {"OPS", Gera_OPS}, {"AOP", Gera_AOP}, {"RSP", Gera_RSP}, {"CON", Gera_CON}, {"CVC", Gera_CVC},
        {"ECL", Gera_ECL}, {"DFR", Gera_DFR}, {"DIC", Gera_DIC}, {"DCL", Gera_DCL}, {"PAR", Gera_PAR},
        {"PCT", Gera_PCT}, {"BLC", Gera_BLC}, {"TRB", Gera_TRB}, {"TFR", Gera_TFR}, {"AAL", Gera_AAL},
        {"ABL", Gera_ABL}, {"ARP", Gera_ARP}, {"DMR", Gera_DMR}, {"DSI", Gera_DSI}, {"HBL", Gera_HBL},
        {"HML", Gera_HML}, {"JGL", Gera_JGL}, {"LNC", Gera_LNC}, {"PRL", Gera_PRL}, {"RPL", Gera_RPL},
        {"CTB", Gera_CTB},
    });
    return t;
}
// clang-format on
