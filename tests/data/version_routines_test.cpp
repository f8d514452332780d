/*
 * Checks how version numbers are read from executables and how digit strings are brought to a
 * fixed width. The executables are small images built in memory and written to a temporary folder,
 * next to damaged ones that must give "0" instead of an error.
 */
#include "data/version_routines.h"
#include "common/conversion_error.h"
#include "platform/system/pe_version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the path so that a table row can create its file and name it in one expression. The file
// is closed on return, before anything reads it.
QString escreve(const QTemporaryDir& dir, const QString& nome, const QByteArray& bytes) {
    const QString path = dir.filePath(nome);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

TEST(VersaoArquivo, JoinsTheFourNumbersOrGivesZero) {
    QTemporaryDir dir;
    const QByteArray v157 = sys::buildVersionedImage({8, 0, 0, 157});
    const struct {
        QString arquivo;
        const char* esperado;
    } casos[] = {
        {escreve(dir, "a.exe", v157), "800157"},
        {escreve(dir, "b.exe", sys::buildVersionedImage({8, 0, 0, 156})), "800156"},
        {escreve(dir, "c.exe", sys::buildVersionedImage({8, 0, 1, 0})), "8010"},
        {dir.filePath("nao_existe.exe"), "0"},
        {escreve(dir, "truncado.exe", v157.left(v157.size() / 2)), "0"},
        {escreve(dir, "texto.exe", "MZ isto nao e um executavel"), "0"},
        {escreve(dir, "vazio.exe", QByteArray()), "0"},
    };
    for (const auto& c : casos) EXPECT_EQ(VersaoArquivo(c.arquivo), c.esperado) << c.arquivo.toStdString();
    EXPECT_LT(VersaoArquivo(dir.filePath("c.exe")).toInt(), 800157);
}

TEST(VersaoPrograma, FourNumbers) {
    const QStringList partes = VersaoPrograma().split('.');
    ASSERT_EQ(partes.size(), 4);
    for (const QString& p : partes) EXPECT_TRUE(!p.isEmpty() && p.toInt() >= 0) << p.toStdString();
}

// Non-digits are dropped first, then zeros are added on the left or surplus digits cut there:
// "12/3" at width 4 becomes 123, then 0123, while "123456" keeps 3456.
TEST(CompletaZeros, DigitsFilledAndCutFromTheLeft) {
    const struct {
        const char* texto;
        int tamanho;
        const char* esperado;
    } casos[] = {
        {"12/3", 4, "0123"}, {"123456", 4, "3456"}, {"abc", 3, "000"},      {"", 2, "00"},
        {"0012", 4, "0012"}, {"7", 1, "7"},         {"1.2-3", 6, "000123"}, {"99", 0, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(CompletaZeros(c.texto, c.tamanho), c.esperado) << c.texto;
    EXPECT_EQ(CompletaZeros("5", QStringLiteral("3")), "005");
    // The overload with a text width must reject a width that is not a number.
    EXPECT_THROW(CompletaZeros("5", QStringLiteral("x")), ConversionError);
}
