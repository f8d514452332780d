#include "platform/system/ini_file.h"

#include "intrusos.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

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

// A Windows-1252 file is never written with "?" for what the code page lacks: the save is refused
// naming the characters and the file stays as it was; a file of the program's own becomes UTF-8
// and reads back exactly.
TEST(IniFile, TextTheCodePageLacksIsRefusedOrKeptWhole) {
    QTemporaryDir dir;
    const QByteArray antes =
        "[VENK]\r\nAno=2026\r\nCaminho_Base_Dados=C:\\Sa\xED"
        "da\\\r\n";
    const QString path = writeFile(dir, antes);
    sys::IniFile ini(path);
    ini.writeString("VENK", "Caminho_Base_Dados", QStringLiteral("/dados/Łódź\u200B/"));
    try {
        ini.save();
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()),
            QStringLiteral("Não foi possível gravar o arquivo \"%1\". O texto \"/dados/Łódź\u200B/\" tem "
                           "caracteres que esse arquivo não guarda: \"Ł\", \"ź\", U+200B. Troque-os e "
                           "grave de novo.")
                .arg(path));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    f.close();

    ini.writeUtf8WhenNeeded();
    ini.save();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QStringLiteral("[VENK]\r\nAno=2026\r\nCaminho_Base_Dados=/dados/Łódź\u200B/\r\n").toUtf8());
    EXPECT_EQ(sys::IniFile(path).readString("VENK", "Caminho_Base_Dados"),
              QStringLiteral("/dados/Łódź\u200B/"));
}

// KAVROPARAM.INI of the shared data folder when a colleague put something else in its place: it is
// not read (the object says why, naming the file), not written (the save raises naming it), and
// what stands there, and what a link points to, is left as it was; nothing waits on a pipe or
// takes the memory of a huge file.
TEST(IniFile, WhatIsNotASettingsFileIsNeitherReadNorWritten) {
    for (const intrusos::Caso& c : intrusos::kCasos) {
        SCOPED_TRACE(c.nome);
        const intrusos::Plantio plantio(c, "KAVROPARAM.INI");
        ASSERT_TRUE(plantio.ok());
        const QString& path = plantio.caminho();
        EXPECT_TRUE(intrusos::terminaNoPrazo(
            [&] {
                sys::IniFile ini(path);
                EXPECT_FALSE(ini.loaded());
                EXPECT_NE(ini.error(), 0);
                EXPECT_TRUE(intrusos::diz(ini.errorMessage(), {path, plantio.motivo()}));
                ini.writeString("KAVRO", "CAMINHO", "/dados/");
                EXPECT_TRUE(intrusos::recusa([&] { ini.save(); }, path, plantio.motivo()));
            },
            path));
        EXPECT_TRUE(plantio.intacto());
        EXPECT_EQ(plantio.vizinhos(), QStringList());
    }
}

// A link put in the file's place after it was read is replaced by nothing: the save refuses it and
// the other user's file keeps its bytes.
TEST(IniFile, ALinkPutInPlaceAfterReadingIsNotWrittenThrough) {
    QTemporaryDir dados;
    QTemporaryDir usuario;
    const QString path = writeFile(dados, "[KAVRO]\r\nCOMBOMES=2\r\n");
    const QString fora = usuario.filePath("meu.ini");
    sys::IniFile ini(path);
    ASSERT_TRUE(ini.loaded());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(intrusos::planta(intrusos::Tipo::LinkParaFora, path, fora));
    ini.writeString("KAVRO", "COMBOMES", "3");
    EXPECT_THROW(ini.save(), std::runtime_error);
    EXPECT_TRUE(intrusos::intacto(intrusos::Tipo::LinkParaFora, path, fora));
}
