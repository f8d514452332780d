/*
 * Locates the suite's settings file, reads its keys and turns a short path code into a folder or a
 * database location. A lookup goes from Retorna_Caminho through leChaves and ArquivoConfiguracao
 * to DiretorioConfiguracao, which chooses between the program's folder and a per-user copy. Only
 * the program's own location is kept between calls; the settings are located and read again at
 * each lookup. Some codes also create the folder they name, so resolving a path can write to disk
 * or raise ErroDiretorio. TestaBase builds on the same lookup to try out a connection.
 */
#include "suite_settings.h"

#include "common/conversion_error.h"
#include "common/routines.h"
#include "platform/db/connection.h"
#include "platform/system/ini_file.h"
#include "platform/system/pasta_compartilhada.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The software supplier's own Windows domain: its users get one more folder level per program.
const QString kDominioFornecedor = QStringLiteral("QUENTARO");
const QString kSecao = QStringLiteral("VENK");

// cbd, cbf and cbdq go into locations as the database server sees them, while ds and dsq are the
// folders a workstation opens. Without a server, cbd serves both purposes.
struct Chaves {
    QString ano, servidor, servidorFotos, servidorQuorin, soServidor;
    QString cbd, cbf, ds, cbdq, dsq, dsf;
};

Chaves leChaves() {
    const sys::IniFile ini(ArquivoConfiguracao());
    auto ler = [&](const char* chave, const QString& padrao = {}) {
        return ini.readString(kSecao, QString::fromLatin1(chave), padrao);
    };
    Chaves c;
    c.ano = ler("Ano");
    c.servidor = ler("Servidor");
    c.servidorFotos = ler("ServidorFOTOS");
    // Servidor has to be read before this line because it is the default here; in the same way cbd
    // must be read before cbdq.
    c.servidorQuorin = ler("ServidorQUORIN", c.servidor);
    c.soServidor = ler("SO_Servidor", QStringLiteral("WINDOWS"));
    c.cbd = ler("Caminho_Base_Dados");
    c.cbf = ler("Caminho_Base_Fotos");
    c.ds = ler("Diretorio_Servidor");
    c.cbdq = ler("Caminho_Base_Dados_QUORIN", CortaAposVenk8(c.cbd));
    c.dsq = ler("Diretorio_Servidor_QUORIN");
    // The fallback is tested on the trimmed result, so a key that holds only blanks also falls
    // back to ds.
    if (c.dsq.trimmed().isEmpty()) c.dsq = c.ds;
    c.dsf = ler("Diretorio_Servidor_FOTOS");
    if (c.dsf.trimmed().isEmpty()) c.dsf = c.ds;
    return c;
}

// ComPais creates missing parents too; UmNivel creates just the last folder, so a missing parent
// ends in ErroDiretorio.
enum class Criacao { Nenhuma, ComPais, UmNivel };

void cria(const QString& pasta, Criacao modo) {
    // An existing folder must leave here, since QDir::mkdir reports failure for one that is
    // already there.
    if (modo == Criacao::Nenhuma || QFileInfo(pasta).isDir()) return;
    const bool ok = modo == Criacao::ComPais ? QDir().mkpath(pasta) : QDir().mkdir(pasta);
    if (!ok) throw ErroDiretorio(pasta);
}

// Empty text passes, which is what lets the bare codes "DA" and "BA" be accepted.
bool soDigitos(const QString& t) {
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

std::function<void()> InstaladorTratamentoExcecao;

void InstalaTratamentoExcecao() {
    if (InstaladorTratamentoExcecao) InstaladorTratamentoExcecao();
}

ErroDiretorio::ErroDiretorio(const QString& pasta)
    : std::runtime_error(("Não é possível criar o diretório: " + pasta).toStdString()),
      message_(QStringLiteral("Não é possível criar o diretório: ") + pasta) {}

LocalPrograma& LocalProgramaAtual() {
    // Computed at the first call, which must come after the application object exists because
    // applicationFilePath depends on it. The reference is not const, so a change made through it
    // is seen by later lookups.
    static LocalPrograma local = [] {
        LocalPrograma l;
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        l.pasta = ComSeparador(exe.absolutePath());
        l.nomeSemExtensao = exe.completeBaseName();
        return l;
    }();
    return local;
}

QString LeVariavelAmbiente(const QString& Nome) {
    return qEnvironmentVariable(Nome.toLocal8Bit().constData());
}

bool ExisteDiretorio(const QString& Pasta) {
    return QFileInfo(Pasta).isDir();
}

QString CortaAposVenk8(const QString& Texto) {
    // The match ignores case but the result does not keep it: "c:/sis/venk_8/dados" gives
    // "c:/sis/VENK_8", without a trailing separator.
    const qsizetype at = Texto.indexOf(QLatin1String("VENK_8"), 0, Qt::CaseInsensitive);
    if (at < 0) return Texto;
    return Texto.left(at) + QStringLiteral("VENK_8");
}

namespace {

// The settings file in `pasta`, whatever the case of its name ("VENK.INI", "venk.ini").
QString arquivoNaPasta(const QString& pasta, const QString& nome) {
    // When no name matches, the path is still built with the name as given, so callers get a path
    // that may not exist.
    QDir dir(pasta);
    for (const QString& n : dir.entryList(QDir::Files))
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return dir.filePath(nome);
}

}  // namespace

QString DiretorioConfiguracao(const QString& Arquivo, bool /*Forcar*/) {
    const LocalPrograma& local = LocalProgramaAtual();
    // Path lookups pass through here, so the installer can run many times in one session; it has
    // to tolerate that.
    if (local.nomeSemExtensao.trimmed().toLower() != QLatin1String("nuvar_servidor"))
        InstalaTratamentoExcecao();
    const QString pastaPrograma = local.pasta;

    QString pastaUsuario;
    const QString appData = LeVariavelAmbiente(QStringLiteral("APPDATA"));
    if (!appData.trimmed().isEmpty()) {
        // The separator follows the style already used in APPDATA, so the path is not mixed.
        const QChar sep = appData.contains(u'/') ? u'/' : u'\\';
        pastaUsuario = appData + sep + QStringLiteral("Quentaro") + sep;
        if (LeVariavelAmbiente(QStringLiteral("USERDOMAIN")).trimmed().toUpper() == kDominioFornecedor) {
            QString caminho = ComSeparador(pastaPrograma);
            caminho.replace(u' ', u'_');
            const QStringList partes = caminho.trimmed().split(QRegularExpression(QStringLiteral("[/\\\\]")));
            // The trailing separator leaves an empty last part, so the third from the end is the
            // parent of the program's folder: "C:/Suite/Prog A/Bin/" splits into "C:", "Suite",
            // "Prog_A", "Bin" and "", and gives "Prog_A".
            if (partes.size() > 2 && !partes[partes.size() - 3].trimmed().isEmpty())
                pastaUsuario += partes[partes.size() - 3] + sep;
        }
        pastaUsuario += QStringLiteral("VENK_8") + sep;
    }

    // This switch is read from the program's folder and not from the user's copy, because it
    // decides whether that copy is used at all.
    const sys::IniFile local_ini(arquivoNaPasta(pastaPrograma, QStringLiteral("VENK.INI")));
    const bool terminal =
        local_ini.readString(kSecao, QStringLiteral("TERMINAL_SERVICES"), QStringLiteral("N"))
            .trimmed()
            .toUpper() == QLatin1String("S");
    if (!terminal || pastaUsuario.isEmpty()) return pastaPrograma;

    // The user's copy is made from the program's file read as a settings file is, never through a
    // link or waiting on a pipe.
    const QString copia = pastaUsuario + Arquivo;
    // The copy is made once, when nothing is there yet; an existing one is kept with the user's
    // settings. A failure to create the folder, read or write falls back to the program's folder.
    if (compartilhada::achado(copia) == compartilhada::Achado::Nada) {
        if (!QDir().mkpath(pastaUsuario)) return pastaPrograma;
        QByteArray bytes;
        if (compartilhada::le(arquivoNaPasta(pastaPrograma, Arquivo), sys::IniFile::kMaxBytes, bytes) != 0 ||
            compartilhada::grava(copia, bytes) != 0)
            return pastaPrograma;
    }
    return QFile::exists(copia) ? pastaUsuario : pastaPrograma;
}

QString ArquivoConfiguracao() {
    return arquivoNaPasta(DiretorioConfiguracao(QStringLiteral("VENK.INI"), false),
                          QStringLiteral("venk.ini"));
}

QString Retorna_Caminho(const QString& Codigo) {
    const Chaves k = leChaves();
    // The year is converted before the code is examined, so a non-numeric year raises even for
    // "AP" or "EXE", which do not use it.
    const int y = StrToInt(k.ano);
    const QString codigo = Codigo.trimmed().toUpper();
    const bool servidor = !k.servidor.isEmpty();
    const QString w = QStringLiteral("/");  // workstation separator
    // Separator for paths seen by the server: a backslash unless SO_Servidor says LINUX. Without a
    // server it is the same as w.
    const QString s = servidor && k.soServidor.trimmed().toUpper() != QLatin1String("LINUX")
                          ? QStringLiteral("\\")
                          : QStringLiteral("/");
    auto arq = [](int ano) { return QStringLiteral("ARQ") + QString::number(ano); };
    auto base = servidor ? k.ds : k.cbd;  // workstation view of the base folder
    // With server "SRV", cbd "C:\VENK_8\" and year 2024 this gives "SRV:C:\VENK_8\ARQ2024\".
    // Nothing is inserted between cbd and "ARQ", so the key must end in a separator.
    auto banco = [&](int ano) {
        return servidor ? k.servidor + u':' + k.cbd + arq(ano) + s : k.cbd + arq(ano) + w;
    };
    auto juntaQuorin = [&](const QString& raiz) {
        return raiz + (raiz.endsWith(u'/') || raiz.endsWith(u'\\') ? QString() : w) +
               QStringLiteral("QUORIN") + w;
    };
    const QString padraoLocal = juntaQuorin(CortaAposVenk8(k.cbd));

    // Year offset of "DA"n / "BA"n: the number after the two letters, 1 without one.
    auto deslocamento = [&](const QString& c) -> int {
        const QString resto = c.mid(2);
        return resto.isEmpty() ? 1 : resto.toInt();
    };
    // The digits test keeps codes with other letters after "DA" or "BA" out of the year branches.
    // With year 2024, "DA" gives ARQ2023 and "DA3" gives ARQ2021.
    const bool ehDA = codigo.startsWith(QLatin1String("DA")) && soDigitos(codigo.mid(2));
    const bool ehBA = codigo.startsWith(QLatin1String("BA")) && soDigitos(codigo.mid(2));

    QString r;
    if (codigo == QLatin1String("D")) {
        r = base + arq(y) + w;
    } else if (ehDA) {
        r = base + arq(y - deslocamento(codigo)) + w;
    } else if (codigo == QLatin1String("DS")) {
        r = servidor ? k.ds + arq(y + 1) + w : padraoLocal;
    } else if (codigo == QLatin1String("DF")) {
        r = servidor ? k.dsf + QStringLiteral("FOTOS") + w : padraoLocal;
    } else if (codigo == QLatin1String("DE") || codigo == QLatin1String("DI")) {
        r = base + arq(y) + w +
            (codigo == QLatin1String("DE") ? QStringLiteral("EXPORTA") : QStringLiteral("IMPORTA")) + w;
        cria(r, Criacao::ComPais);
    } else if (codigo == QLatin1String("B")) {
        r = banco(y);
    } else if (ehBA) {
        r = banco(y - deslocamento(codigo));
    } else if (codigo == QLatin1String("BS")) {
        r = servidor ? banco(y + 1) : padraoLocal;
    } else if (codigo.left(3) == QLatin1String("B2A") || codigo.left(3) == QLatin1String("B3A") ||
               codigo.left(3) == QLatin1String("B4A")) {
        // The second character is the number of years to go back: "B2A" in 2024 gives ARQ2022.
        r = banco(y - (codigo[1].unicode() - u'0'));
    } else if (codigo == QLatin1String("BF") || codigo == QLatin1String("BKF")) {
        if (!servidor) {
            r = padraoLocal;
        } else {
            // cbf may name the database file itself, used as it is, or a base folder, which gets
            // "FOTOS" and the file name added. "BKF" returns the location without the server
            // prefix.
            const bool arquivo = k.cbf.trimmed().toUpper().endsWith(QLatin1String(".FDB"));
            const QString local =
                arquivo ? k.cbf : k.cbf + QStringLiteral("FOTOS") + s + QStringLiteral("VENKFOTOS.FDB");
            r = codigo == QLatin1String("BF") ? k.servidorFotos + u':' + local : local;
        }
    } else if (codigo == QLatin1String("BK")) {
        r = k.cbd + arq(y) + (servidor ? s : w);
    } else if (codigo == QLatin1String("BKA")) {
        r = servidor ? k.cbd + arq(y - 1) + s : padraoLocal;
    } else if (codigo == QLatin1String("BKT")) {
        r = servidor ? k.cbd + arq(y) + s + QStringLiteral("TEMP") + s : padraoLocal;
    } else if (codigo == QLatin1String("BKAD")) {
        r = base + arq(y) + w + QStringLiteral("BCK") + w;
        cria(r, Criacao::ComPais);
    } else if (codigo == QLatin1String("BKAB")) {
        r = k.cbd + arq(y) + w + QStringLiteral("BCK") + w;
        // The result is the server's view of the folder, but it is created through the
        // workstation's view, the one this process can reach. "TPB" does the same.
        cria(base + arq(y) + w + QStringLiteral("BCK") + w, Criacao::ComPais);
    } else if (codigo == QLatin1String("TPD")) {
        r = base + arq(y) + w + QStringLiteral("TEMP") + w;
        // Only TEMP is created, so the year folder must already exist.
        cria(r, Criacao::UmNivel);
    } else if (codigo == QLatin1String("TPB")) {
        r = k.cbd + arq(y) + w + QStringLiteral("TEMP") + w;
        cria(base + arq(y) + w + QStringLiteral("TEMP") + w, Criacao::UmNivel);
    } else if (codigo == QLatin1String("AP")) {
        r = base;
    } else if (codigo == QLatin1String("TD")) {
        if (servidor) {
            r = juntaQuorin(CortaAposVenk8(k.dsq));
            cria(r, Criacao::ComPais);
        } else {
            r = padraoLocal;
        }
    } else if (codigo == QLatin1String("TB")) {
        r = servidor ? k.servidorQuorin + u':' + k.cbdq + (k.cbdq.endsWith(s) ? QString() : s) +
                           QStringLiteral("QUORIN") + s
                     : padraoLocal;
    } else if (codigo == QLatin1String("RTM")) {
        r = base + QStringLiteral("RTM") + w;
        cria(r, Criacao::UmNivel);
    } else if (codigo == QLatin1String("EXE")) {
        r = ComSeparador(CortaAposVenk8(base));
    } else {
        r = servidor ? QString() : padraoLocal;
    }
    return r;
}

bool TestaBase(const QString& Arquivo, const QString& Codigo) {
    QString codigo = Codigo;
    // Just the first D changes, turning a folder code into its database counterpart: "DA2" becomes
    // "BA2", "TD" becomes "TB" and "BKAD" becomes "BKAB".
    const qsizetype d = codigo.indexOf(u'D', 0, Qt::CaseInsensitive);
    if (d >= 0) codigo[d] = u'B';
    try {
        // The trial uses a connection of its own and leaves the shared one alone. Path errors such
        // as ErroDiretorio are also caught and count as false.
        db::ConnectionParams p;
        p.database = Retorna_Caminho(codigo) + Arquivo;
        p.user = QString::fromLatin1(kUsuarioBanco);
        p.password = QString::fromLatin1(kSenhaBanco);
        p.role = QString::fromLatin1(kPapelBanco);
        db::Connection c(p);
        c.connect();
        c.disconnect();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
