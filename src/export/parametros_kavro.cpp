/*
 * Loads and saves the export window's choices as text keys in one INI section. The public
 * overloads of Le and Grava differ only in how they open the file, by path or through a held
 * folder, and both hand it to a private overload that does the work. Reading doesn't throw for a
 * bad value but falls back to a default, while a failed save reaches the caller as an exception.
 * Aviso turns a recorded read error into text for the user.
 */
#include "parametros_kavro.h"

#include "platform/system/ini_file.h"
#include "platform/system/pasta_compartilhada.h"

#include <cerrno>
#include <stdexcept>

namespace {

const QString kSecao = QStringLiteral("KAVRO");

int inteiro(const sys::IniFile& ini, const char* chave, int padrao) {
    bool ok = false;
    // An absent key reads like an empty one: toInt fails and the default stands. " 3 " gives 3 and
    // "3x" gives the default, but no range is checked, so 99 comes back as 99.
    const int v = ini.readString(kSecao, QString::fromLatin1(chave)).trimmed().toInt(&ok);
    return ok ? v : padrao;
}

bool booleano(const sys::IniFile& ini, const char* chave, bool padrao) {
    // Upper-casing makes "true" and "True" count as TRUE; other words, such as "yes", give the
    // default.
    const QString v = ini.readString(kSecao, QString::fromLatin1(chave)).trimmed().toUpper();
    if (v == QLatin1String("1") || v == QLatin1String("TRUE")) return true;
    if (v == QLatin1String("0") || v == QLatin1String("FALSE")) return false;
    return padrao;
}

}  // namespace

ParametrosKavro ParametrosKavro::Le(const QString& arquivo) {
    return Le(sys::IniFile(arquivo));
}

ParametrosKavro ParametrosKavro::Le(const compartilhada::Pasta& dados) {
    return Le(sys::IniFile(dados, QString::fromLatin1(kArquivoParametros)));
}

ParametrosKavro ParametrosKavro::Le(const sys::IniFile& ini) {
    ParametrosKavro p;
    // A file that doesn't exist yet is normal and leaves no warning.
    if (ini.error() != ENOENT) p.Erro = ini.errorMessage();
    p.CAMINHO = ini.readString(kSecao, QStringLiteral("CAMINHO"));
    p.EDTORGAO = ini.readString(kSecao, QStringLiteral("EDTORGAO"));
    p.EDTUNIDADE = ini.readString(kSecao, QStringLiteral("EDTUNIDADE"));
    // These fallbacks replace the member initialisers in the header, so a default changed in one
    // place must be changed in both.
    p.COMBOTIPO = inteiro(ini, "COMBOTIPO", 1);
    p.COMBOMES = inteiro(ini, "COMBOMES", -1);
    p.COMBOTIPOENT = inteiro(ini, "COMBOTIPOENT", 0);
    p.TIPOARQUIVO = inteiro(ini, "TIPOARQUIVO", 0);
    p.CHECKZIPAR = booleano(ini, "CHECKZIPAR", true);
    p.CHECKDOTACAO = booleano(ini, "CHECKDOTACAO", false);
    p.COMBODESCREXTRA = inteiro(ini, "COMBODESCREXTRA", 2);
    p.CHECKFAZREG93 = booleano(ini, "CHECKFAZREG93", false);
    return p;
}

void ParametrosKavro::Grava(const QString& arquivo) const {
    sys::IniFile ini(arquivo);
    Grava(ini);
}

void ParametrosKavro::Grava(const compartilhada::Pasta& dados) const {
    sys::IniFile ini(dados, QString::fromLatin1(kArquivoParametros));
    Grava(ini);
}

void ParametrosKavro::Grava(sys::IniFile& ini) const {
    // Only this program reads the file: a folder whose name Windows-1252 lacks is kept exactly.
    ini.writeUtf8WhenNeeded();
    // Writes the same "1" and "0" that booleano reads back.
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.writeString(kSecao, QStringLiteral("CAMINHO"), CAMINHO);
    ini.writeString(kSecao, QStringLiteral("EDTORGAO"), EDTORGAO);
    ini.writeString(kSecao, QStringLiteral("EDTUNIDADE"), EDTUNIDADE);
    ini.writeString(kSecao, QStringLiteral("COMBOTIPO"), QString::number(COMBOTIPO));
    ini.writeString(kSecao, QStringLiteral("COMBOMES"), QString::number(COMBOMES));
    ini.writeString(kSecao, QStringLiteral("COMBOTIPOENT"), QString::number(COMBOTIPOENT));
    ini.writeString(kSecao, QStringLiteral("TIPOARQUIVO"), QString::number(0));
    ini.writeString(kSecao, QStringLiteral("CHECKZIPAR"), b(CHECKZIPAR));
    ini.writeString(kSecao, QStringLiteral("CHECKDOTACAO"), b(CHECKDOTACAO));
    ini.writeString(kSecao, QStringLiteral("COMBODESCREXTRA"), QString::number(COMBODESCREXTRA));
    ini.writeString(kSecao, QStringLiteral("CHECKFAZREG93"), b(CHECKFAZREG93));
    try {
        ini.save();
    } catch (const std::runtime_error& e) {
        // Something else in the file's place (a second name of another file, a pipe, a folder, a file
        // far too large) is never written over: the user removes it, and the next run saves the
        // choices again. A link's words say so already.
        const int erro = ini.error();
        // Other failures go up unchanged, since deleting the file is advice only for these four.
        if (erro != EMLINK && erro != EINVAL && erro != EISDIR && erro != EFBIG) throw;
        const QString conselho =
            QStringLiteral(
                " Apague \"%1\" e confirme novamente: as escolhas desta tela (pasta, entidade, mês e "
                "opções) são gravadas de novo na próxima geração.")
                .arg(ini.path());
        // Still a std::runtime_error, so callers catch both cases alike.
        throw std::runtime_error(e.what() + conselho.toStdString());
    }
}

// Call only when Erro is set: it isn't checked here, and the text would claim the choices went
// unused.
QString ParametrosKavro::Aviso() const {
    return Erro + QStringLiteral(
                      "\r\rAs escolhas salvas na última geração dos arquivos (pasta, entidade, mês e opções) "
                      "não foram usadas.");
}
