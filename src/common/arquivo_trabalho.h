#pragma once

// Work files of a report run: written where the program may write, never beside the program.

#include "platform/dataset/client_dataset.h"

#include <QString>

#include <stdexcept>

// A work file that could not be written; the text is the message to show.
class ErroArquivoTrabalho : public std::runtime_error {
  public:
    explicit ErroArquivoTrabalho(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}
    const QString& mensagem() const { return mensagem_; }

  private:
    QString mensagem_;
};

// A folder of this process's own under the user's temporary folder, removed when the program
// ends; empty when it cannot be created.
QString PastaTrabalhoPrivada();

// `nome` in `pasta`, or in the private folder when `pasta` is empty; empty when there is no folder.
QString CaminhoTrabalho(const QString& pasta, const QString& nome);

// Saves the dataset to the work file `arquivo`; a failure raises ErroArquivoTrabalho naming it.
void GravaArquivoTrabalho(ds::ClientDataset& dados, const QString& arquivo, ds::PacketFormat formato);
