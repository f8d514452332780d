#include "platform/system/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("VENK.INI");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

TEST(IniFile, ReadsLikeTheWindowsProfileFunctions) {
    QTemporaryDir dir;
    const QString path =
        writeFile(dir,
                  "; comentário\r\n[venk]\r\nAno = 2014 \r\nCaminho_Base_Dados=C:\\VENK_8\\\r\n"
                  "DLL=\"fbclient.dll\"\r\nVazio=\r\n[OUTRA]\r\nAno=1999\r\n");
    sys::IniFile ini(path);
    ASSERT_TRUE(ini.loaded());
    EXPECT_EQ(ini.readString("VENK", "ano"), "2014");
    EXPECT_EQ(ini.readString("Venk", "CAMINHO_BASE_DADOS"), "C:\\VENK_8\\");
    EXPECT_EQ(ini.readString("VENK", "DLL"), "fbclient.dll");
    EXPECT_EQ(ini.readString("VENK", "Vazio", "padrão"), "");
    EXPECT_EQ(ini.readString("VENK", "Servidor", "padrão"), "padrão");
    EXPECT_EQ(ini.readString("OUTRA", "Ano"), "1999");

    sys::IniFile missing(dir.filePath("nao_existe.ini"));
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.readString("VENK", "Ano", "x"), "x");
}

TEST(IniFile, WritesKeepingTheRestAndTheEncoding) {
    QTemporaryDir dir;
    // Windows-1252 bytes ("Saída"): the file is written back in the same encoding.
    const QString path = writeFile(dir,
                                   "[KAVRO]\r\n; nota\r\nPASTA=C:\\Sa\xED"
                                   "da\r\n\r\n[OUTRA]\r\nX=1\r\n");
    sys::IniFile ini(path);
    EXPECT_EQ(ini.readString("KAVRO", "PASTA"), QStringLiteral("C:\\Saída"));
    ini.writeString("KAVRO", "PASTA", QStringLiteral("/dados/Saída"));
    ini.writeString("KAVRO", "MES", "3");
    ini.writeString("NOVA", "A", "b");
    ini.save();

    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(),
              "[KAVRO]\r\n; nota\r\nPASTA=/dados/Sa\xED"
              "da\r\nMES=3\r\n\r\n[OUTRA]\r\nX=1\r\n[NOVA]\r\nA=b\r\n");
    sys::IniFile again(path);
    EXPECT_EQ(again.readString("kavro", "pasta"), QStringLiteral("/dados/Saída"));
}
