#pragma once

#include "platform/system/pasta_compartilhada.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cerrno>
#include <functional>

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
// by a second name). The hold is this run's only while the run finds it so: anything else at its
// name (nothing, something that is not a hold, another run's hold) means that it is lost, and
// nothing is put back.
//
// This workstation is told by its boot (the kernel's boot id, the machine id and the process id
// space), never by its host name: a hold is taken over at once only when it carries this boot's
// identity and its process is gone (no process of that id, or one started at another time). Any
// other hold is taken over only when this process saw it unchanged for kAbandonoMs by this
// machine's monotonic clock; the wall clock decides nothing. What cannot be a hold (a link, not a
// regular file, too big, content that cannot be true and is not changing) is replaced at once; a
// hold that cannot be read (or looked at) is never taken over, nor taken for an absent one.
//
// A hold is a lease: a run whose renewals have failed (or not ended) for kAbandonoMs * 4 / 5 since
// the last one began has lost it, before another workstation may judge it stale; and a run always
// removes its own hold when it lets go, whatever it judged. The helpers' temporaries that a run which ended
// left in the folder are removed by the same rule while it is held (kept unchanged for kAbandonoMs
// as this process saw them). Widget-free.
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
        // The boot of the workstation whose process wrote it (see Identidade); empty and 0 in a
        // hold written by an earlier version.
        QString boot{};
        QString maquina{};
        QString espaco{};
        qint64 inicio = 0;
        // Its content kept changing while it was read: a hold being written right now.
        bool gravando = false;
        // It could not be looked at or read (`invalida` says why): whether a hold stands there is
        // not known.
        bool ilegivel = false;
    };

    // This process as a hold records it: the kernel's boot id, the machine id, the process id
    // space, the process id and its start time (clock ticks since the boot).
    struct Identidade {
        QString boot;
        QString maquina;
        QString espaco;
        qint64 processo = 0;
        qint64 inicio = 0;
    };

    // What a run finds at its hold's name.
    struct Situacao {
        enum Estado {
            Propria,   // its own hold
            Ausente,   // nothing: removed by another program or workstation
            Trocada,   // something that is not a hold (`ocupante.invalida` says what)
            DeOutra,   // another run's hold (`ocupante` names it)
            Ilegivel,  // could not be read, every try (`ocupante.invalida` says why)
            // Its own, but not renewed for so long that another may soon take the folder
            // (`ocupante.invalida`: the last renewal's error; `semRenovarMs`: for how long)
            NaoRenovada,
        } estado = Propria;
        Dono ocupante{};
        qint64 semRenovarMs = 0;
    };

    // A renewal that failed: when (wall clock) and why.
    struct FalhaRenovacao {
        QDateTime quando;
        QString motivo;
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
    // disk, gone) raises ErroGravacaoArquivo naming the hold's file and saying why; a folder whose
    // file system cannot put a file in place only where nothing stands raises ErroArquivoPasta.
    bool toma();
    const Dono& ocupante() const { return ocupante_; }
    // What stands at the hold's name now, read (under the renewal's own lock, so that a renewal
    // under way is never caught halfway); a read that fails with a momentary error is tried again
    // as the folder layer tries one (compartilhada::reintenta), unless `parar` is set meanwhile. A
    // hold not renewed for the lease's span is lost (NaoRenovada). Once the hold was found lost (by
    // a renewal or by an earlier look), that finding. Ausente when the hold is not taken.
    Situacao situacao(const std::atomic<bool>* parar = nullptr) const;
    // True while the folder's hold file is still this one (situacao()).
    bool valida() const { return situacao().estado == Situacao::Propria; }
    // True once the hold was found no longer this one (by a renewal or by situacao()): reads
    // nothing. perda() tells what was found.
    bool perdida() const;
    Situacao perda() const;
    // The first renewal of this hold that failed, told once: the next calls answer nullopt.
    std::optional<FalhaRenovacao> primeiraFalhaRenovacao();
    // How long renewals may fail before the hold is lost (four fifths of the stale span).
    static qint64 prazoRenovacaoMs();
    // Stops the renewal and removes the hold file when it is still this one: gone when this returns,
    // unless a renewal under way stalls on the share for longer than a retry waits (its thread then
    // removes the file when done).
    void libera();
    bool tomada() const { return tomada_; }
    const QString& pasta() const { return pasta_; }

    // What the user reads when `dono` holds `pasta`.
    static QString mensagemOcupada(const QString& pasta, const Dono& dono);
    // Estação, Usuário and Desde of `dono`, one line each, as the user reads them.
    static QString identificacao(const Dono& dono);

    // The hold file of `pasta` as read; nullopt when there is none. What cannot be read as a hold
    // comes with `invalida` set.
    static std::optional<Dono> le(const QString& pasta);
    static QByteArray texto(const Dono& dono);
    static QString estacaoAtual();
    static Identidade identidadeAtual();

    // For tests: the renewal period of the holds taken from now on (0: kRenovacaoMs; a retry waits
    // no longer than it); this process's clock moved ahead by `ms` (what the hold has seen stays as
    // seen); the wall clock the holds are stamped by stepped by `ms`; the next `n` reads of a hold
    // file fail with `erro` (a share that does not answer, or that refuses it); this process taken
    // for another workstation's (nullopt: its own again); the stale span of this process (0:
    // kAbandonoMs), and with it the lease's; called between the two reads that tell a hold being
    // written from content that cannot be a hold (nullptr: nothing).
    static void definePeriodoRenovacao(int ms);
    static void defineAbandono(qint64 ms);
    static void defineEntreLeituras(std::function<void()> gancho);
    static void avancaRelogio(qint64 ms);
    static void desviaRelogioParede(qint64 ms);
    static void simulaFalhasLeitura(int n, int erro = EIO);
    static void simulaIdentidade(std::optional<Identidade> identidade);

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
