#pragma once

// The sub-annexes printed in labelled blocks or grouped a page per entity (I, X, XXX, XXXIV).

#include "reports/subanexo_ajustado.h"

MembroAnexo MembroAnexoI();
MembroAnexo MembroAnexoX();
MembroAnexo MembroAnexoXXX();
MembroAnexo MembroAnexoXXXIV();

class TFrmPrest_Anexo_I : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_I(TDM& dm);
};
class TFrmPrest_Anexo_X : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_X(TDM& dm);
};
class TFrmPrest_Anexo_XXX : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_XXX(TDM& dm);
};
class TFrmPrest_Anexo_XXXIV : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_XXXIV(TDM& dm);
};
