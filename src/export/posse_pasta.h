#pragma once

#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// A run's hold on its output set's folder: the hidden file ".ordax-posse" in the folder names the
// workstation, the user, the process and since when; a thread of its own renews it every
// kRenovacaoMs while it is held, whatever the run's thread is waiting on. Another run (of this
// program, another program or another workstation through a shared folder) that finds a live hold
// is refused before it writes or removes anything. A hold is abandoned, and taken over, when on
// the same workstation its process is gone, or from another workstation when it has not been
// renewed for kAbandonoMs. Widget-free.
class PossePasta {
  public:
    struct Dono {
        QString estacao;  // host name
        QString usuario;
        qint64 processo = 0;
        QDateTime desde;     // UTC
        QDateTime renovada;  // UTC
        QString chave;       // tells one hold from another
    };

    static constexpr const char* kArquivo = ".ordax-posse";
    static constexpr int kRenovacaoMs = 30 * 1000;
    static constexpr qint64 kAbandonoMs = 5 * 60 * 1000;

    explicit PossePasta(QString pasta);
    ~PossePasta();  // lets the hold go
    PossePasta(const PossePasta&) = delete;
    PossePasta& operator=(const PossePasta&) = delete;

    // Takes the hold. False when another live run holds the folder: its holder is in ocupante().
    // A hold that cannot be written because of the folder (no permission, no space, read-only
    // disk) raises ErroGravacaoArquivo naming the hold's file and saying why.
    bool toma();
    const Dono& ocupante() const { return ocupante_; }
    // True while the folder's hold file is still this one (a hold left unrenewed for too long may
    // have been taken over from another workstation).
    bool valida() const;
    // Removes the hold file when it is still this one; stops the renewal.
    void libera();
    bool tomada() const { return tomada_; }
    const QString& pasta() const { return pasta_; }

    // What the user reads when `dono` holds `pasta`.
    static QString mensagemOcupada(const QString& pasta, const Dono& dono);

    // The hold file of `pasta` as read; nullopt when there is none. A file that cannot be read
    // as a hold is taken for one of an unknown workstation renewed when the file was last written.
    static std::optional<Dono> le(const QString& pasta);
    // Whether `dono` is abandoned as seen from this workstation at `agora`.
    static bool abandonada(const Dono& dono, const QDateTime& agora);
    static QByteArray texto(const Dono& dono);
    static QString estacaoAtual();

  private:
    QString caminho() const;
    // Writes `dono_` over the hold file (a new file renamed over it); errno-style result.
    int grava();
    void renovaPeriodicamente();

    QString pasta_;
    Dono dono_;
    Dono ocupante_;
    bool tomada_ = false;
    std::thread renovacao_;
    std::mutex mutex_;
    std::condition_variable acorda_;
    bool parar_ = false;
};
