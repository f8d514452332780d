#pragma once

#include "platform/system/pasta_compartilhada.h"

#include <QDateTime>
#include <QString>

#include <cerrno>

#include <memory>
#include <optional>

// A run's hold on its output set's folder: the hidden file ".ordax-posse" in the folder names the
// workstation, the user, the process and since when; a thread of its own renews it every
// periodoRenovacao() while it is held, whatever the run's thread is waiting on. Another run (of this
// program, another program or another workstation through a shared folder) that finds a live hold
// is refused before it writes or removes anything.
//
// The folder is held by a handle (opened by the caller, or from its path by toma()) and may be
// writable by anyone. The hold file is the one file of the rule: it is put in place whole and only
// where nothing stands (a rename that replaces nothing), renewed in place only while it still holds
// this hold's key, and removed only after it was taken aside and seen to be what was judged; there
// is no lock beside it to wait on. It is read only when it is a regular file, without blocking and
// up to kTamanhoMaximo bytes, whatever its names (a share without an exclusive rename publishes it
// by a second name). A hold is taken over only when it is stale: on this workstation its process is
// gone or it was not renewed for kAbandonoMs by this clock, or this process saw it unchanged for
// kAbandonoMs (this machine's monotonic clock, whatever the other machine's clock says). What cannot
// be a hold (a link, not a regular file, too big, content that cannot be true and is not changing)
// is replaced at once; a hold that cannot be read is never taken over. The helpers' temporaries that a run
// which ended left in the folder are removed by the same rule while it is held (kept unchanged for
// kAbandonoMs as this process saw them). Widget-free.
class PossePasta {
  public:
    struct Dono {
        QString estacao;  // host name
        QString usuario;
        qint64 processo = 0;
        QDateTime desde;     // UTC
        QDateTime renovada;  // UTC
        QString chave;       // tells one hold from another
        // Why the file in the hold's place is not a hold that can be read (naming it); empty for
        // a hold as written by a run.
        QString invalida{};
        // The file that keeps the folder held (full path); empty when unknown.
        QString arquivo{};
    };

    static constexpr const char* kArquivo = ".ordax-posse";
    static constexpr int kRenovacaoMs = 30 * 1000;
    static constexpr qint64 kAbandonoMs = 5 * 60 * 1000;
    // The most a hold file as written by a run can have.
    static constexpr qint64 kTamanhoMaximo = 4096;

    // The folder held by the caller's handle (duplicated: the hold keeps its own).
    explicit PossePasta(const compartilhada::Pasta& pasta);
    // The folder `pasta`, opened by toma() without following a link in its place.
    explicit PossePasta(QString pasta);
    ~PossePasta();  // lets the hold go
    PossePasta(const PossePasta&) = delete;
    PossePasta& operator=(const PossePasta&) = delete;

    // Takes the hold. False when another live run holds the folder, or when what is in the hold's
    // place can neither be judged nor replaced: the holder (or why) is in ocupante(). Never waits.
    // A hold that cannot be written because of the folder (no permission, no space, read-only
    // disk, gone) raises ErroGravacaoArquivo naming the hold's file and saying why.
    bool toma();
    const Dono& ocupante() const { return ocupante_; }
    // True while the folder's hold file is still this one (a hold left unrenewed for too long may
    // have been taken over from another workstation).
    bool valida() const;
    // True once a renewal found the hold no longer this one: another run's hold in its place, or
    // none after so long without a renewal that another run may have held the folder meanwhile.
    // Reads nothing.
    bool perdida() const;
    // Stops the renewal and removes the hold file when it is still this one: gone when this returns,
    // unless a renewal under way stalls on the share for longer than a retry waits (its thread then
    // removes the file when done).
    void libera();
    bool tomada() const { return tomada_; }
    const QString& pasta() const { return pasta_; }

    // What the user reads when `dono` holds `pasta`.
    static QString mensagemOcupada(const QString& pasta, const Dono& dono);

    // The hold file of `pasta` as read; nullopt when there is none. What cannot be read as a hold
    // comes with `invalida` set.
    static std::optional<Dono> le(const QString& pasta);
    static QByteArray texto(const Dono& dono);
    static QString estacaoAtual();

    // For tests: the renewal period of the holds taken from now on (0: kRenovacaoMs); this
    // process's clock moved ahead by `ms` (what the hold has seen stays as seen); the next `n`
    // reads of a hold file fail with `erro` (a share that does not answer, or that refuses it).
    static void definePeriodoRenovacao(int ms);
    static void avancaRelogio(qint64 ms);
    static void simulaFalhasLeitura(int n, int erro = EIO);

  private:
    struct Renovacao;

    QString caminho() const;

    QString pasta_;
    std::shared_ptr<compartilhada::Pasta> handle_;
    Dono dono_;
    Dono ocupante_;
    bool tomada_ = false;
    std::shared_ptr<Renovacao> renovacao_;
};
