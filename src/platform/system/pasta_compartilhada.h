#pragma once

// Folders that others can write (a shared output folder, the data folder, the court's tables):
// a folder is held open by a handle and every step names its files relative to it, so a folder
// renamed or replaced by a link meanwhile changes nothing elsewhere. Files are created
// exclusively and without following links, a whole file under a temporary name renamed into
// place; nothing is written, truncated or removed through a link; a file is read only when it is
// a regular file, without blocking, up to a limit.
// Every step answers 0 or an errno value, what it gives in an output parameter; ELOOP: a symbolic link stands
// at the name, EINVAL: something that is not a regular file (a device, a pipe, a socket) stands there,
// EISDIR: a folder does, EEXIST: something took the name while it was being created, EMLINK: a regular file
// with more than one name stands there (someone's other file by a second name), taken as a link is; ESTALE:
// the file being written under a temporary name was removed or replaced meanwhile (its folder is still
// there), or what stands at a name did not pass its check.
//
// A share answers an error now and then (EIO, ETIMEDOUT, ESTALE, EINTR on soft SMB and NFS mounts): a
// look-up or an open by name that fails is never taken for "nothing there". Nothing there is ENOENT (or
// ENOTDIR where the name's folder is gone) alone; any other error but those that tell what stands at the
// name or that the step may not be done is tried again (reintenta), and one that lasts is answered
// as it is, with its errno.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include <sys/stat.h>

namespace compartilhada {

// What stands at a name; Erro: it could not be looked at (the errno is given apart).
enum class Achado { Nada, Arquivo, Pasta, Link, Outro, Erro };

// How often a step that the share answered with a momentary error is run in all, and how long it
// waits between two tries (a share's hiccup passes; NFS advises a second look-up after ESTALE).
inline constexpr int kTentativas = 3;
inline constexpr int kReintentoMs = 5000;

// Whether `erro`, answered by a look-up or an open by name, may pass when the step is tried again:
// anything but nothing there, what tells what stands at the name, and what may not be done there.
bool momentaneo(int erro);

// Runs `passo` (a system call by name: 0 or its errno) and, while it answers a momentary error, runs
// it again, up to kTentativas times in all, kReintentoMs apart (the thread's EsperaReintento waits);
// its last answer. Within the step of another reintenta of the same thread it runs `passo` once:
// the outer one tries the whole again, so that tries never multiply.
int reintenta(const std::function<int()>& passo);

// While alive on a thread, the waits of that thread between two tries call `continua` every few
// milliseconds (a window processes its events there); a wait ends at once, the step's error then
// answered as it stands, once `continua` answers false or raises (the exception goes no further:
// never through a step half done). Nests: the innermost waits. Without one, the thread sleeps
// through the wait.
class EsperaReintento {
  public:
    explicit EsperaReintento(std::function<bool()> continua);
    ~EsperaReintento();
    EsperaReintento(const EsperaReintento&) = delete;
    EsperaReintento& operator=(const EsperaReintento&) = delete;

  private:
    friend int reintenta(const std::function<int()>& passo);
    std::function<bool()> continua_;
    EsperaReintento* anterior_;
};

// Prefixes of the hidden names of the helpers' own files: a whole file being written, a name set
// aside to be judged (both removed once sure to be left by a run that ended), and what failed its
// check and could not be put back (never removed by the program).
inline constexpr const char* kPrefixoNovo = ".ordax-novo-";
inline constexpr const char* kPrefixoAparte = ".ordax-aparte-";
inline constexpr const char* kPrefixoMantido = ".ordax-mantido-";

// Where a file of the helpers is about to be created exclusively (the folder's handle and the
// name): for tests, which plant there what a stranger would.
using GanchoCriacao = std::function<void(int pasta, const QByteArray& nome)>;
void defineGanchoCriacao(GanchoCriacao gancho);

// For tests: the helpers act as on a network share (NFS, SMB) whose server has no exclusive rename
// (renameat2 with RENAME_NOREPLACE answers EINVAL, so a file is published by a hard link) and takes
// `remocaoMs` to remove a name. `aoRemover`, when set, is called with the folder's handle and the
// name as each removal begins: the moment another station finds both names of a file published.
// `aoDescarregar`, when set, is called as a whole file written under a temporary name is flushed
// (a flush that stalls on the share lasts as long as the call). `falhaConsulta`, when set, is
// called with the folder's handle (AT_FDCWD for a path) and the name as each look-up or open by
// name (but the exclusive creations) is about to be made, and an errno it answers is taken for the
// step's (a share's server that does not answer). `semLinks`: the file system has no hard links
// either (linkat answers EPERM).
// `reintentoMs`: the wait between two tries of a momentary error (0: kReintentoMs).
struct Compartilhamento {
    bool semRenomeacaoExclusiva = false;
    int remocaoMs = 0;
    std::function<void(int pasta, const QByteArray& nome)> aoRemover{};
    std::function<void(int pasta, const QByteArray& nome)> aoDescarregar{};
    std::function<int(int pasta, const QByteArray& nome)> falhaConsulta{};
    bool semLinks = false;
    int reintentoMs = 0;
};
void simulaCompartilhamento(Compartilhamento c);

// Whether the file `st` describes is one this process is writing under a temporary name, or has
// set aside to judge, right now: never someone's leftover, however long it stays unchanged (a
// flush stalled on a share).
bool temporarioProprio(const struct stat& st);

// Whether `a` and `b` describe one object of the file system (the same device and inode).
bool mesmoObjeto(const struct stat& a, const struct stat& b);

// Writes all of `dados` to `fd` (at `posicao` when it is not negative, else where the file stands),
// again after an interruption: 0 or the errno (ENOSPC when the system takes nothing).
int escreveTudo(int fd, const char* dados, qint64 tamanho, qint64 posicao = -1);

// A folder held open. The path it was opened by serves messages only: no step finds the folder
// again by it.
class Pasta {
  public:
    Pasta() = default;
    ~Pasta();
    Pasta(Pasta&& outra) noexcept;
    Pasta& operator=(Pasta&& outra) noexcept;
    Pasta(const Pasta&) = delete;
    Pasta& operator=(const Pasta&) = delete;

    // Opens the folder `caminho`. Without `segueLink` a link in its own place is refused (ELOOP);
    // the folders above it are taken as they are. ENOTDIR: something else stands there.
    static int abre(const QString& caminho, Pasta& pasta, bool segueLink = false);
    // The sub-folder `nome` (one name, no "/"), never through a link; made first when missing and
    // `cria` (`criada` tells whether this call made it).
    int subpasta(const QString& nome, Pasta& sub, bool cria = false, bool* criada = nullptr) const;
    // Makes the sub-folder `nome` when nothing stands there; 0 also when something does (subpasta
    // tells what). `criada` tells whether this call made it.
    int criaSubpasta(const QString& nome, bool* criada = nullptr) const;

    // A second handle on the same folder (for a thread that may outlive this one).
    int duplica(Pasta& copia) const;
    // Whether this handle and `outra` hold the same folder.
    bool mesma(const Pasta& outra) const;
    // Whether `nome` of this folder still names the folder `sub` holds (that folder itself, not a
    // link to it): a folder held is not found again by its name, only confirmed. False also when
    // it could not be looked at: then `erro` (when asked) holds why, otherwise 0.
    bool nomeDe(const QString& nome, const Pasta& sub, int* erro = nullptr) const;

    bool aberta() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QString& caminho() const { return caminho_; }
    // `nome` under the folder's path, for messages.
    QString caminhoDe(const QString& nome) const;

    // What stands at `nome` itself (a link is told as a link); its status in `st` when asked. Erro
    // when it could not be looked at (a momentary error tried again first), why in `erro`.
    Achado achado(const QString& nome, struct stat* st = nullptr, int* erro = nullptr) const;
    // Removes `nome` when it is a regular file of that one name; 0 also when there is nothing
    // there. A link or anything else in its place is left as it is (ELOOP, EMLINK, EINVAL, EISDIR),
    // and so is what could not be looked at (its errno).
    int remove(const QString& nome) const;
    // Removes the empty sub-folder `nome`; a link or a file there is left (ENOTDIR).
    int removePasta(const QString& nome) const;
    // Creates `nome` empty, exclusively and without following links, after removing a regular
    // file of that name (remove's rule). On 0, `fd` is open for writing.
    int cria(const QString& nome, int& fd) const;
    // Writes `dados` as `nome`: a new file of a temporary name of this folder, created
    // exclusively, flushed to the disk and renamed over the name. A link or anything but a
    // regular file at the name is refused before anything is written.
    int grava(const QString& nome, const QByteArray& dados) const;
    // grava without looking at what stands at the name: the rename replaces whatever is there (a
    // link itself, never what it points to; a folder refuses it).
    int substitui(const QString& nome, const QByteArray& dados) const;
    // Puts `dados` at `nome` only while nothing stands there, all at once (EEXIST otherwise): a
    // reader finds either nothing or the whole file. EOPNOTSUPP when the folder's file system has
    // neither the exclusive rename nor hard links: then a file cannot be put in place that way.
    int publica(const QString& nome, const QByteArray& dados) const;
    // Creates a hidden file of a new name beginning with `prefixo`, exclusively; on 0 `fd` is open
    // for writing and `nome` holds its name.
    int criaTemporario(const QString& prefixo, QString& nome, int& fd) const;
    int renomeia(const QString& de, const QString& para) const;
    // Removes `nome` only while what stands there passes `confere` (given the file opened for
    // reading as `abreArquivo` opens it, or -1 for what is not a regular file, and its status): the name
    // is first taken aside under a new name, so that what another process puts at the name
    // meanwhile is never removed, and the object then opened is the one judged and the only one
    // removed. What does not pass is never removed: it is put back, or, when the name was taken
    // meanwhile, left under a hidden name beginning with kPrefixoMantido and its own name. 0 when
    // removed, ENOENT when nothing was there, ESTALE when what stands there did not pass; what could
    // not be looked at before its removal is put back the same way, with the look-up's errno.
    int removeSe(const QString& nome, const std::function<bool(int fd, const struct stat& st)>& confere) const;

    // Opens `nome` for reading when it is a regular file, without following links and without
    // blocking: 0 with `fd` open (and its status in `st` when asked), or ENOENT, ELOOP, EMLINK,
    // EINVAL, EISDIR or the system's errno. With `qualquerNome` a file of more than one name is
    // opened too (a file of the program's own that holds nothing private: a share publishes it by a
    // second name for a moment).
    int abreArquivo(const QString& nome, int& fd, struct stat* st = nullptr, bool qualquerNome = false) const;
    // The contents of `nome` into `dados` when it is a regular file of at most `limite` bytes
    // (abreArquivo's rules): 0, ENOENT, ELOOP, EMLINK, EINVAL, EISDIR, EFBIG (larger than `limite`)
    // or the read's errno. The status of the file read, when asked.
    int le(const QString& nome, qint64 limite, QByteArray& dados, struct stat* st = nullptr) const;
    // The name of this folder's entry that is `nome` without regard to case (the exact name
    // first); empty when none. `nome` itself when it could not be looked at: the next step tells why.
    QString localiza(const QString& nome) const;

    struct Item {
        QByteArray bruto;  // the name as the folder holds it
        QString nome;      // decoded; empty when the name is not valid UTF-8
        Achado tipo;
        int erro = 0;      // why, when tipo is Erro
    };
    // The folder's entries but "." and "..", in the order the folder gives them, into `itens`.
    int lista(std::vector<Item>& itens) const;

  private:
    int fd_ = -1;
    QString caminho_;
};

// Path-based conveniences for one step: the file's folder is opened (a link in its place refused
// as ENOTDIR) and the step done through it.
Achado achado(const QString& caminho, int* erro = nullptr);
// 0 when `pasta` is a folder itself (not a link to one); otherwise ELOOP, ENOTDIR or ENOENT.
int confirmaPasta(const QString& pasta);
int remove(const QString& arquivo);
int cria(const QString& arquivo, int& fd);
int grava(const QString& arquivo, const QByteArray& dados);
int substitui(const QString& arquivo, const QByteArray& dados);
int abreArquivo(const QString& arquivo, int& fd);
int le(const QString& arquivo, qint64 limite, QByteArray& dados);

// Reads from an open regular file into `dados` up to `limite` bytes (EFBIG past it), its size taken
// from `st`.
int leAberto(int fd, const struct stat& st, qint64 limite, QByteArray& dados);

// The one wording of the program for why a file was not read, and for why one was not written or
// removed: the helpers' results above (ELOOP, EMLINK, EINVAL, EISDIR, EEXIST, ESTALE) and whatever
// the system answered, in the user's words, never the system's own text. `limite`: that read's
// limit, told for EFBIG; `pasta`: what was not read is a folder (its entries). ENOTDIR: the file's
// folder is a link or not a folder.
QString motivoLeitura(int erro, qint64 limite = 0, bool pasta = false);
QString motivoGravacao(int erro);

}  // namespace compartilhada
