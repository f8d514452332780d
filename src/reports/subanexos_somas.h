#pragma once

// The typed tables summed for the month into one row, printed as fixed lines (sub-annexes VII,
// VIII and XXXI to XXXIII).

#include "reports/subanexo_ajustado.h"

#include <QStringList>

// One printed line: its caption and the summed columns shown in the value columns, in order.
struct LinhaSomas {
    QString rotulo;
    QStringList campos;
};

struct MembroSomas {
    QString titulo;  // the whole first title line
    QString titulo2;
    QString prefixoEntidade;
    QString tabela;
    QString tituloRotulo;              // caption of the line captions' column
    std::vector<ColunaAnexo> valores;  // captions, widths and groups; fields VALOR1, VALOR2...
    std::vector<LinhaSomas> linhas;
};

// The month's sums of the typed table (MES and the client's year, the entity condition) in
// CdsRelatorio; when every sum is null the typed-table notice and nothing printed; else the
// fixed lines in CdsLinhas (a null sum prints an empty cell).
class TFrmAnexoSomas : public TFrmRelatorioAnexo {
  public:
    TFrmAnexoSomas(TDM& dm, MembroSomas membro);
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsLinhas{QStringLiteral("CdsLinhas")};

    // The query of the month's sums.
    static QString ConsultaSomas(const MembroSomas& membro, const QString& mes, const QString& condicao);

  protected:
    void SpeedButton1Click() override;

  private:
    MembroSomas membro_;
    ds::SqlProvider DspRelatorio;
};

MembroSomas MembroAnexoVII();
MembroSomas MembroAnexoVIII();
MembroSomas MembroAnexoXXXI();
MembroSomas MembroAnexoXXXII();
MembroSomas MembroAnexoXXXIII();

#define ORDAX_SUBANEXO_SOMAS(Classe, Membro)                       \
    class Classe : public TFrmAnexoSomas {                         \
      public:                                                      \
        explicit Classe(TDM& dm) : TFrmAnexoSomas(dm, Membro()) {} \
    };

ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_VII, MembroAnexoVII)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_VIII, MembroAnexoVIII)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_XXXI, MembroAnexoXXXI)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_XXXII, MembroAnexoXXXII)
ORDAX_SUBANEXO_SOMAS(TFrmPrest_Anexo_XXXIII, MembroAnexoXXXIII)

#undef ORDAX_SUBANEXO_SOMAS
