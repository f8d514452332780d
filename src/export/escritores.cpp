#include "escritores.h"

namespace {

std::vector<Escritor> tabela(std::initializer_list<const char*> codigos) {
    std::vector<Escritor> t;
    for (const char* c : codigos) t.push_back({QString::fromLatin1(c), {}});
    return t;
}

}  // namespace

const std::vector<Escritor>& EscritoresAnuais() {
    // Gera_IDE_PPA, Gera_ORGAO_PPA, Gera_ISI_PPA, Gera_UOC_PPA, Gera_LPP, Gera_PRO, Gera_AMP,
    // Gera_LDO, Gera_LOC, Gera_REC_PPA, Gera_DSP
    static const std::vector<Escritor> t =
        tabela({"IDE", "ORGAO", "ISI", "UOC", "LPP", "PRO", "AMP", "LDO", "LOC", "REC", "DSP"});
    return t;
}

const std::vector<Escritor>& EscritoresMensais() {
    // CTB comes last: it compares the bank balances with what the other files moved; LNC comes
    // after every file whose lines it keys to.
    static const std::vector<Escritor> t =
        tabela({"IDE", "ORGAO", "ISI", "UOC", "REC", "ARE", "AOC", "COB", "EMP", "ANL", "EOC", "LQD", "ALQ", "EXT",
                "AEX", "OPS", "AOP", "RSP", "CON", "CVC", "ECL", "DFR", "DIC", "DCL", "PAR", "PCT", "BLC", "TRB",
                "TFR", "AAL", "ABL", "ARP", "DMR", "DSI", "HBL", "HML", "JGL", "LNC", "PRL", "RPL", "CTB"});
    return t;
}
