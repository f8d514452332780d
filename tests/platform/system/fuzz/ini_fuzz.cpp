// Fuzz target: the INI reader and the export screen's settings read through it (KAVROPARAM.INI).
// Any bytes read without a crash; the settings written back read back the same.
#include "fuzz_seeds.h"

#include "export/parametros_kavro.h"
#include "platform/system/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// A folder of this run's own: nothing is written to the shared temporary folder itself.
const QString& arquivo() {
    static QTemporaryDir pasta;
    static const QString caminho = pasta.filePath(QStringLiteral("KAVROPARAM.INI"));
    if (!pasta.isValid()) std::abort();
    return caminho;
}

bool iguais(const ParametrosKavro& a, const ParametrosKavro& b) {
    return a.COMBOTIPO == b.COMBOTIPO && a.COMBOMES == b.COMBOMES && a.COMBOTIPOENT == b.COMBOTIPOENT &&
           a.CHECKZIPAR == b.CHECKZIPAR && a.CHECKDOTACAO == b.CHECKDOTACAO &&
           a.COMBODESCREXTRA == b.COMBODESCREXTRA && a.CHECKFAZREG93 == b.CHECKFAZREG93;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile f(arquivo());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const sys::IniFile ini(arquivo());
    if (!ini.loaded()) std::abort();
    for (const char* secao : {"VENK", "KAVRO", ""})
        for (const char* chave : {"Ano", "Caminho_Base_Dados", "Servidor", "CAMINHO", "COMBOTIPOENT"})
            (void)ini.readString(QString::fromLatin1(secao), QString::fromLatin1(chave), QStringLiteral("?"));

    const ParametrosKavro lidos = ParametrosKavro::Le(arquivo());
    try {
        lidos.Grava(arquivo());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write failed: %s\n", e.what());
        std::abort();
    }
    if (!iguais(ParametrosKavro::Le(arquivo()), lidos)) std::abort();
    return 0;
}

std::vector<QByteArray> fuzzSeeds() {
    return {
        "[VENK]\r\nAno=2025\r\nCaminho_Base_Dados=C:\\VENK_8\\\r\nServidor=\r\n",
        "[KAVRO]\r\nCAMINHO=C:\\ORDAX\\\r\nCOMBOTIPO=1\r\nCOMBOMES=2\r\nCOMBOTIPOENT=3\r\nCHECKZIPAR=1\r\n"
        "CHECKDOTACAO=0\r\nCOMBODESCREXTRA=2\r\nCHECKFAZREG93=TRUE\r\n",
        "; comment\n[kavro]\ncombomes = \"7\"\n[OUTRA]\nCOMBOMES=9\n",
        "\xEF\xBB\xBF[KAVRO]\r\nEDTORGAO=Órgão\r\n"};
}
