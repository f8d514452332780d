#include "platform/system/pasta_compartilhada.h"
#include "qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

namespace {

bool escreve(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

}  // namespace

// What can stand at a name of a shared folder, and what writing, removing and reading it do: only a
// regular file (or nothing) is written, removed or read; nothing goes through a link, and the
// folder ends with no temporary file.
TEST(PastaCompartilhada, OnlyRegularFilesAreWrittenRemovedOrRead) {
    QTemporaryDir dir;
    const QString pasta = dir.filePath("BALANCETE");
    const QString fora = dir.filePath("fora.txt");
    const QString nome = pasta + "/FONTES_RECURSOS.XML";
    const struct {
        const char* caso;
        std::function<bool()> planta;
        int erro;  // of grava, remove and le alike; 0: a regular file or nothing
    } casos[] = {
        {"nada", [] { return true; }, 0},
        {"arquivo", [&] { return escreve(nome, "<antigo/>"); }, 0},
        {"link", [&] { return QFile::link(fora, nome); }, ELOOP},
        {"link para /dev/zero", [&] { return QFile::link("/dev/zero", nome); }, ELOOP},
        {"link sem destino", [&] { return QFile::link(dir.filePath("nenhum"), nome); }, ELOOP},
        {"pasta", [&] { return QDir().mkdir(nome); }, EISDIR},
        {"pipe", [&] { return ::mkfifo(QFile::encodeName(nome).constData(), 0600) == 0; }, EINVAL},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(pasta));
        ASSERT_TRUE(escreve(fora, "do outro usuário"));
        ASSERT_TRUE(c.planta());
        const compartilhada::Achado antes = compartilhada::achado(nome);

        int erro = -1;
        const QByteArray lido = compartilhada::le(nome, 1024, erro);
        EXPECT_EQ(erro, c.erro == 0 && antes == compartilhada::Achado::Nada ? ENOENT : c.erro);
        if (antes == compartilhada::Achado::Arquivo) {
            EXPECT_EQ(lido, "<antigo/>");
        }

        EXPECT_EQ(compartilhada::grava(nome, "<novo/>"), c.erro);
        EXPECT_EQ(compartilhada::achado(nome), c.erro ? antes : compartilhada::Achado::Arquivo);
        if (c.erro == 0) {
            EXPECT_EQ(conteudo(nome), "<novo/>");
        }

        EXPECT_EQ(compartilhada::remove(nome), c.erro);
        EXPECT_EQ(compartilhada::achado(nome), c.erro ? antes : compartilhada::Achado::Nada);

        int fd = -1;
        EXPECT_EQ(compartilhada::cria(nome, fd), c.erro);
        EXPECT_EQ(fd >= 0, c.erro == 0);
        if (fd >= 0) ::close(fd);

        EXPECT_EQ(conteudo(fora), "do outro usuário");
        const QStringList restantes =
            QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        EXPECT_EQ(restantes, QStringList{"FONTES_RECURSOS.XML"});
    }
}

// A folder that is a link is refused for the files created in it; a file past the limit is not read.
TEST(PastaCompartilhada, AFolderLinkIsRefusedAndReadsStopAtTheLimit) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real");
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, dir.filePath("BALANCETE")));
    EXPECT_EQ(compartilhada::confirmaPasta(real), 0);
    EXPECT_EQ(compartilhada::confirmaPasta(dir.filePath("BALANCETE") + "/"), ELOOP);
    EXPECT_EQ(compartilhada::confirmaPasta(dir.filePath("nenhuma")), ENOENT);
    EXPECT_EQ(compartilhada::grava(dir.filePath("BALANCETE/IDE.TXT"), "10IDE"), ENOTDIR);
    int fd = -1;
    EXPECT_EQ(compartilhada::cria(dir.filePath("BALANCETE/IDE.TXT"), fd), ENOTDIR);
    EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    ASSERT_TRUE(escreve(real + "/grande.xml", QByteArray(1025, 'x')));
    int erro = 0;
    EXPECT_EQ(compartilhada::le(real + "/grande.xml", 1024, erro), QByteArray());
    EXPECT_EQ(erro, EFBIG);
    EXPECT_EQ(compartilhada::le(real + "/grande.xml", 1025, erro), QByteArray(1025, 'x'));
    EXPECT_EQ(erro, 0);
}
