#pragma once

// The suite's settings file "VENK.INI" and the path resolver shared by every screen.
#include <QString>

#include <functional>
#include <stdexcept>

// Where the running program lives; computed once from the executable, replaceable in tests.
struct LocalPrograma {
    QString pasta;            // folder of the executable, with a trailing "/"
    QString nomeSemExtensao;  // file name without extension
};
LocalPrograma& LocalProgramaAtual();

// A folder that the resolver must create and cannot.
class ErroDiretorio : public std::runtime_error {
  public:
    explicit ErroDiretorio(const QString& pasta);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Installs the global exception handler (set by the application at start-up; empty in tools
// and tests, where installing does nothing).
extern std::function<void()> InstaladorTratamentoExcecao;
void InstalaTratamentoExcecao();

// Folder of the settings file, with a trailing separator: the program's folder, or the per-user
// copy under APPDATA when TERMINAL_SERVICES is "S".
QString DiretorioConfiguracao(const QString& Arquivo, bool Forcar);
// Full path of the settings file ("venk.ini", found without regard to case).
QString ArquivoConfiguracao();

// Folder or database location of a path code ("B", "BA", "D", "TD", "RTM", ...). Raises
// ConversionError for a non-numeric year and ErroDiretorio for a folder it cannot create.
QString Retorna_Caminho(const QString& Codigo);

// Whether the database file Arquivo in the database folder of the path code can be opened.
bool TestaBase(const QString& Arquivo, const QString& Codigo);

QString LeVariavelAmbiente(const QString& Nome);
bool ExisteDiretorio(const QString& Pasta);

// The text up to and including its first "VENK_8" (written in upper case), or the whole text.
QString CortaAposVenk8(const QString& Texto);

// The suite's fixed database login.
inline constexpr const char* kUsuarioBanco = "QTXVENK8";
inline constexpr const char* kSenhaBanco = "wudo";
inline constexpr const char* kPapelBanco = "RoleName";
