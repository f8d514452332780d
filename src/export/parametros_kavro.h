#pragma once

#include <QString>

// The export window's saved choices, "KAVROPARAM.INI" section [KAVRO] in the data folder of the
// fiscal year. Other windows read COMBOTIPOENT and COMBOMES to preselect the same entity and month.
struct ParametrosKavro {
    QString CAMINHO;
    QString EDTORGAO;
    QString EDTUNIDADE;
    int COMBOTIPO = 1;
    int COMBOMES = -1;
    int COMBOTIPOENT = 0;
    int TIPOARQUIVO = 0;
    bool CHECKZIPAR = true;
    bool CHECKDOTACAO = false;
    int COMBODESCREXTRA = 2;
    bool CHECKFAZREG93 = false;

    // Missing file or keys, or values that are not numbers, read as the defaults above.
    static ParametrosKavro Le(const QString& arquivo);
    // Writes every key in the file's order; raises std::runtime_error naming the file on failure.
    void Grava(const QString& arquivo) const;
};

inline constexpr const char* kArquivoParametros = "KAVROPARAM.INI";
