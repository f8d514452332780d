/*
 * Chooses where a work file goes and saves a dataset there, turning a failed save into a message
 * for the user. An empty path stands for "no folder" from PastaTrabalhoPrivada through
 * CaminhoTrabalho to GravaArquivoTrabalho, which is where it finally becomes an exception.
 */
#include "common/arquivo_trabalho.h"

#include "platform/dataset/dataset_error.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QTemporaryDir>

QString PastaTrabalhoPrivada() {
    // Being static, the folder is made at the first call and shared by later ones; its destructor
    // removes it at exit. The X's become a random suffix.
    static QTemporaryDir pasta(QDir(QDir::tempPath()).filePath(QStringLiteral("ordax-XXXXXX")));
    return pasta.isValid() ? pasta.path() : QString();
}

QString CaminhoTrabalho(const QString& pasta, const QString& nome) {
    const QString p = pasta.isEmpty() ? PastaTrabalhoPrivada() : pasta;
    return p.isEmpty() ? QString() : QDir(p).filePath(nome);
}

void GravaArquivoTrabalho(ds::ClientDataset& dados, const QString& arquivo, ds::PacketFormat formato) {
    if (arquivo.isEmpty())
        throw ErroArquivoTrabalho(QStringLiteral("Não foi possível criar a pasta de trabalho em \"") +
                                  QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\"."));
    try {
        dados.saveToFile(arquivo, formato);
    } catch (const ds::DatasetError& e) {
        // Something that is not a regular file at the name is told as such; the rest is the folder's.
        const int erro = e.systemError();
        const bool noNome =
            erro == ELOOP || erro == EMLINK || erro == EINVAL || erro == EISDIR || erro == EEXIST;
        const QString motivo = noNome ? compartilhada::motivoGravacao(erro) : QString();
        // When motivo is empty, because the error is the folder's or has no text of its own, the
        // message advises checking the folder.
        throw ErroArquivoTrabalho(QStringLiteral("Não foi possível gravar o arquivo de trabalho \"") +
                                  QDir::toNativeSeparators(arquivo) +
                                  (motivo.isEmpty()
                                       ? QStringLiteral("\". Verifique se a pasta existe e permite gravação.")
                                       : QStringLiteral("\": ") + motivo + u'.'));
    }
}
