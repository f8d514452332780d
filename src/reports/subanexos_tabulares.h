/*
 * Pairs each function that returns a MembroAnexo with a form class that adds no behaviour of its
 * own. Constructing a form calls its function and hands the description, together with
 * AmpliaTitulosColunas, to TFrmSubAnexoAjustado, which does the rest. A further annex needs both a
 * function declaration and a macro line.
 */
#pragma once

// The tabular sub-annexes beyond the trial balances: one member description each, printed by the
// adjusted sub-annex form with wrapped column captions.

#include "reports/subanexo_ajustado.h"

// The member descriptions (title, query, empty-data behaviour, colours and columns).
MembroAnexo MembroAnexoIV();
MembroAnexo MembroAnexoV();
MembroAnexo MembroAnexoVI();
MembroAnexo MembroAnexoIX();
MembroAnexo MembroAnexoXIX();
MembroAnexo MembroAnexoXX();
MembroAnexo MembroAnexoXXI();
MembroAnexo MembroAnexoXXII();
MembroAnexo MembroAnexoXXIV();
MembroAnexo MembroAnexoXXV();
MembroAnexo MembroAnexoXXVI();
MembroAnexo MembroAnexoXXVII();
MembroAnexo MembroAnexoXXVIII();
MembroAnexo MembroAnexoXXIX();

// Membro is the bare function name: the macro adds the call, so the description is built anew for
// each form constructed. The closing semicolon is part of the macro, so its uses take none.
#define ORDAX_SUBANEXO_TABULAR(Classe, Membro)                                                 \
    class Classe : public TFrmSubAnexoAjustado {                                               \
      public:                                                                                  \
        explicit Classe(TDM& dm) : TFrmSubAnexoAjustado(dm, Membro(), AmpliaTitulosColunas) {} \
    };

// Becomes class TFrmPrest_Anexo_IV, whose constructor calls MembroAnexoIV().
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_IV, MembroAnexoIV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_V, MembroAnexoV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_VI, MembroAnexoVI)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_IX, MembroAnexoIX)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XIX, MembroAnexoXIX)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XX, MembroAnexoXX)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXI, MembroAnexoXXI)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXII, MembroAnexoXXII)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXIV, MembroAnexoXXIV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXV, MembroAnexoXXV)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXVI, MembroAnexoXXVI)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXVII, MembroAnexoXXVII)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXVIII, MembroAnexoXXVIII)
ORDAX_SUBANEXO_TABULAR(TFrmPrest_Anexo_XXIX, MembroAnexoXXIX)

#undef ORDAX_SUBANEXO_TABULAR
