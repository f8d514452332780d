#pragma once

#include <QString>

namespace compartilhada {
class Pasta;
}
namespace sys {
class IniFile;
}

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

    // Why the file was not read, naming it, when it stands there but is a link, not a regular file
    // or larger than a settings file; the choices above are then the defaults. Empty otherwise.
    QString Erro;

    // Missing file or keys, or values that are not numbers, read as the defaults above. The file
    // is read only as a regular file of a settings file's size, never through a link or waiting
    // on a pipe (see Erro).
    static ParametrosKavro Le(const QString& arquivo);
    // The file of the data folder held `dados`, read through its handle.
    static ParametrosKavro Le(const compartilhada::Pasta& dados);
    // Writes every key in the file's order, as a new file renamed over the name: a link or
    // anything but a regular file at the name is left as it is. Raises std::runtime_error naming
    // the file and why on failure.
    void Grava(const QString& arquivo) const;
    // The same through the handle of the data folder held `dados`, never finding it by its path.
    void Grava(const compartilhada::Pasta& dados) const;
    // What the windows that use the choices tell the user when Erro is not empty: the file, why,
    // and that the saved choices were not used.
    QString Aviso() const;

  private:
    static ParametrosKavro Le(const sys::IniFile& ini);
    void Grava(sys::IniFile& ini) const;
};

inline constexpr const char* kArquivoParametros = "KAVROPARAM.INI";
