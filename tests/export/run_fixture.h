#pragma once

#include "platform/db/connection.h"

// A client row, two entities (the prefeitura's journal closed in March 2025, the câmara's not)
// and the send record of February: what an export run needs to pass its checks.
inline void preparaBaseGeracao(db::Connection& c) {
    c.execute("INSERT INTO CADCLI (CLNT1, EST, COD_MUNIC, MEXER, EMPRESA, CONTATCE) "
              "VALUES ('MUNICÍPIO DE TESTE', 'MS', 9047, '2025', 1, 'S')");
    c.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE, TRAVA) "
              "VALUES (1, 'PREFEITURA MUNICIPAL', 2, 1, 1, '2025-03-31')");
    c.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE) "
              "VALUES (2, 'CÂMARA MUNICIPAL', 1, 1, 2)");
    c.execute("INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO) VALUES ('MS', 1, 2025, 2, '2025-03-10')");
}
