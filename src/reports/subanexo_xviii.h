#pragma once

#include "reports/subanexo_ajustado.h"

MembroAnexo MembroAnexoXVIII();

// XVIII: contracts signed and amendments registered in the month, one block each.
class TFrmPrest_Anexo_XVIII : public TFrmSubAnexoAjustado {
  public:
    explicit TFrmPrest_Anexo_XVIII(TDM& dm);
};
