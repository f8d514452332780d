#include "zip_folder.h"

#include "platform/system/fechamento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zipper {
namespace {

using compartilhada::Achado;
using compartilhada::Pasta;

// Input read between two reports of the progress.
constexpr qint64 kBytesEntreAvisos = qint64(4) << 20;

// libzip's error in the user's words when the system gave it (a write refused, a disk full);
// libzip's own text otherwise.
QString zipMessage(zip_error_t* e) {
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        return zip_error_code_zip(e) == ZIP_ER_READ ? compartilhada::motivoLeitura(zip_error_code_system(e))
                                                    : compartilhada::motivoGravacao(zip_error_code_system(e));
    return QString::fromLocal8Bit(zip_error_strerror(e));
}
QString zipMessage(zip_t* z) {
    return zipMessage(zip_get_error(z));
}

// What stands in place of a file of the packing (a probe, the archive) when it is not one: a link
// is never followed nor removed.
QString notOwnFileMessage(const QString& path, int error) {
    return error == ELOOP
               ? QStringLiteral(
                     "%1 é um link simbólico (atalho) no lugar de um arquivo da compactação: nada "
                     "foi gravado, lido ou apagado através dele. Apague o link e gere os arquivos novamente")
                     .arg(path)
               : QStringLiteral("%1 não é um arquivo comum (%2): o arquivo compactado não foi gravado")
                     .arg(path, compartilhada::motivoGravacao(error));
}

QString folderLinkMessage(const QString& path) {
    return QStringLiteral(
               "A pasta %1 é um link simbólico (atalho), não uma pasta: nada foi compactado através dele")
        .arg(path);
}

QString linkMessage(const QString& path) {
    return QStringLiteral(
               "%1 é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na pasta o "
               "próprio arquivo no lugar do link")
        .arg(path);
}

QString hardLinkMessage(const QString& path) {
    return QStringLiteral(
               "%1 tem mais de um nome (é um link físico para outro arquivo) e não foi compactado: ponha na "
               "pasta uma cópia do arquivo no lugar do link")
        .arg(path);
}

QString missingMessage(const QString& path) {
    return QStringLiteral("Não foi possível ler %1 para compactar: arquivo inexistente").arg(path);
}

QString notRegularMessage(const QString& path) {
    return QStringLiteral("%1 não é um arquivo comum e não foi compactado").arg(path);
}

QString unreadableMessage(const QString& path, int error) {
    return QStringLiteral("Não foi possível ler %1 para compactar: %2")
        .arg(path, compartilhada::motivoLeitura(error, 0));
}

// Why `folder` refuses a new file: the system error of creating and filling a probe in it (the
// probe carries the temporary files' prefix, so a probe left behind goes as their leftovers do);
// 0 when it takes one. The probe is created exclusively and without following links: a link or
// anything but a regular file found in its place raises ZipError naming it.
int folderError(const Pasta& folder) {
    const QString probe =
        QLatin1String(kPrefixoTemporario) + QStringLiteral("sonda-") + QString::number(::getpid());
    int fd = -1;
    // A regular file of that name is a probe left by an earlier process of this number.
    const int created = folder.cria(probe, fd);
    if (created == ELOOP || created == EINVAL || created == EISDIR)
        throw ZipError(notOwnFileMessage(folder.caminhoDe(probe), created));
    if (created != 0) return created;
    const QByteArray block(4096, '\0');
    int error = 0;
    errno = 0;
    if (::write(fd, block.constData(), size_t(block.size())) != block.size()) error = errno ? errno : ENOSPC;
    if (const int e = compartilhada::fechaGravado(fd, probe); error == 0) error = e;
    folder.remove(probe);
    return error;
}

// The first failure of a packing, told by the sources libzip calls back (which must not throw).
class Falhas {
  public:
    bool houve() const { return falha_.has_value() || excecao_; }
    void registra(ZipError falha) {
        if (!houve()) falha_.emplace(std::move(falha));
    }
    void registra(std::exception_ptr excecao) {
        if (!houve()) excecao_ = std::move(excecao);
    }
    [[noreturn]] void lanca() const {
        if (excecao_) std::rethrow_exception(excecao_);
        throw *falha_;
    }

  private:
    std::optional<ZipError> falha_;
    std::exception_ptr excecao_;
};

// A listed file: its name as given, split into the sub-folders on its way and its own name.
struct Arquivo {
    QString nome;
    QStringList pastas;
    QString proprio;
    const Expected* esperado = nullptr;
    qint64 listado = 0;  // its size when listed

    // How far it is read: what the writer wrote, or for a document its size when listed.
    qint64 tamanho() const { return esperado ? esperado->size : listado; }
};

// False when `nome` is not a name below the folder: absolute, an empty step, "." or "..".
bool separa(const QString& nome, Arquivo& arquivo) {
    QStringList partes = nome.split(u'/');
    for (const QString& p : partes)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QChar(0)))
            return false;
    arquivo.nome = nome;
    arquivo.proprio = partes.takeLast();
    arquivo.pastas = partes;
    return true;
}

// Finds `arquivo` below `raiz`, each sub-folder by a handle of its own and never through a link:
// its status in `st`, and, when `fd` is given, the file opened for reading. Empty when found,
// otherwise what stands in the way.
QString localiza(const Pasta& raiz, const Arquivo& arquivo, struct stat& st, int* fd = nullptr) {
    const QString path = raiz.caminhoDe(arquivo.nome);
    Pasta sub;
    const Pasta* pasta = &raiz;
    for (const QString& nome : arquivo.pastas) {
        Pasta proxima;
        const int e = pasta->subpasta(nome, proxima);
        if (e == ELOOP) return folderLinkMessage(pasta->caminhoDe(nome));
        if (e == ENOENT || e == ENOTDIR) return missingMessage(path);
        if (e != 0) return unreadableMessage(path, e);
        sub = std::move(proxima);
        pasta = &sub;
    }
    // Looked at first, so that a device or a pipe is not even opened.
    int erro = 0;
    switch (pasta->achado(arquivo.proprio, &st, &erro)) {
        case Achado::Erro:
            return unreadableMessage(path, erro);
        case Achado::Nada:
            return missingMessage(path);
        case Achado::Link:
            return linkMessage(path);
        case Achado::Pasta:
        case Achado::Outro:
            return notRegularMessage(path);
        case Achado::Arquivo:
            if (st.st_nlink > 1) return hardLinkMessage(path);
            break;
    }
    if (!fd) return QString();
    const int e = pasta->abreArquivo(arquivo.proprio, *fd, &st);
    switch (e) {
        case 0:
            return QString();
        case ENOENT:
            return missingMessage(path);
        case ELOOP:
            return linkMessage(path);
        case EMLINK:
            return hardLinkMessage(path);
        case EINVAL:
        case EISDIR:
            return notRegularMessage(path);
        default:
            return unreadableMessage(path, e);
    }
}

// What the sources of one packing share: the progress told to the caller and the first failure.
struct Compactacao {
    Compactacao(const Pasta& o, const Progress& p) : origem(o), progress(p) {}

    const Pasta& origem;
    const Progress& progress;
    qint64 total = 0;
    qint64 feitos = 0;
    qint64 avisado = 0;
    Falhas falhas;

    // False when the caller asked to stop.
    bool avisa(const QString& entrada) {
        avisado = feitos;
        if (!progress || progress(feitos, total, entrada)) return true;
        falhas.registra(
            ZipError(QStringLiteral("A compactação foi interrompida: o arquivo compactado não foi gravado"),
                     0, QString(), true));
        return false;
    }
};

// A libzip source of the packing, answering its commands; what fails is told to the packing,
// libzip only told that the command failed.
class Fonte {
  public:
    explicit Fonte(Compactacao& c) : c_(c) { zip_error_init(&erro_); }
    virtual ~Fonte() { zip_error_fini(&erro_); }
    Fonte(const Fonte&) = delete;
    Fonte& operator=(const Fonte&) = delete;

    // A new libzip source over this one, which outlives it.
    zip_source_t* cria(zip_error_t* erro) { return zip_source_function_create(&Fonte::chama, this, erro); }

  protected:
    virtual zip_int64_t executa(void* dados, zip_uint64_t tamanho, zip_source_cmd_t comando) = 0;

    Compactacao& c_;
    zip_error_t erro_;

  private:
    // Nothing thrown goes through libzip.
    static zip_int64_t chama(void* estado, void* dados, zip_uint64_t tamanho, zip_source_cmd_t comando) {
        auto* f = static_cast<Fonte*>(estado);
        try {
            return f->executa(dados, tamanho, comando);
        } catch (...) {
            f->c_.falhas.registra(std::current_exception());
            zip_error_set(&f->erro_, ZIP_ER_INTERNAL, 0);
            return -1;
        }
    }
};

// One entry's bytes: the file is opened when libzip starts reading it and closed when it is done,
// its size and CRC-32 taken as it is read, never past the size it was listed with.
class Entrada : public Fonte {
  public:
    Entrada(Compactacao& c, Arquivo arquivo) : Fonte(c), arquivo_(std::move(arquivo)) {}
    ~Entrada() override { fecha(); }

    const Arquivo& arquivo() const { return arquivo_; }
    bool conferida() const { return conferida_; }

  private:
    zip_int64_t falha(int erroZip, int erroSistema, const QString& mensagem) {
        if (!mensagem.isEmpty()) c_.falhas.registra(ZipError(mensagem));
        zip_error_set(&erro_, erroZip, erroSistema);
        return -1;
    }

    void fecha() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    zip_int64_t executa(void* dados, zip_uint64_t tamanho, zip_source_cmd_t comando) override {
        switch (comando) {
            case ZIP_SOURCE_OPEN: {
                // Read again from the start: what was counted of it is counted again.
                c_.feitos -= lidos_;
                lidos_ = 0;
                crc_ = quint32(crc32_z(0, nullptr, 0));
                fim_ = false;
                if (!c_.avisa(arquivo_.nome)) return falha(ZIP_ER_CANCELLED, 0, QString());
                const QString erro = localiza(c_.origem, arquivo_, st_, &fd_);
                if (!erro.isEmpty()) return falha(ZIP_ER_OPEN, 0, erro);
                // A file of another size than written or listed is refused here, before a byte of it
                // is read.
                if (st_.st_size != arquivo_.tamanho()) return alterado(st_.st_size, Visto::AoAbrir);
                return 0;
            }
            case ZIP_SOURCE_READ: {
                // Never past what the writer wrote, or a document's size when listed: the end of that
                // is the file's end here.
                const zip_uint64_t pedir =
                    std::min<zip_uint64_t>({tamanho, SSIZE_MAX, zip_uint64_t(arquivo_.tamanho() - lidos_)});
                if (pedir == 0 && tamanho > 0) return confere();
                ssize_t n;
                do n = ::read(fd_, dados, size_t(pedir));
                while (n < 0 && errno == EINTR);
                if (n < 0) {
                    const int e = errno;
                    return falha(ZIP_ER_READ, e, unreadableMessage(c_.origem.caminhoDe(arquivo_.nome), e));
                }
                if (n == 0) return confere();
                crc_ = quint32(crc32_z(crc_, static_cast<const Bytef*>(dados), size_t(n)));
                lidos_ += n;
                c_.feitos += n;
                if (c_.feitos - c_.avisado >= kBytesEntreAvisos && !c_.avisa(arquivo_.nome))
                    return falha(ZIP_ER_CANCELLED, 0, QString());
                return n;
            }
            case ZIP_SOURCE_CLOSE:
                fecha();
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, dados, tamanho, &erro_);
                if (!st) return -1;
                zip_stat_init(st);
                if (fim_) {
                    st->size = zip_uint64_t(lidos_);
                } else if (fd_ < 0) {
                    // Not kept open: looked at again through the folders.
                    const QString erro = localiza(c_.origem, arquivo_, st_);
                    if (!erro.isEmpty()) return falha(ZIP_ER_OPEN, 0, erro);
                    st->size = zip_uint64_t(st_.st_size);
                } else {
                    st->size = zip_uint64_t(st_.st_size);
                }
                st->mtime = st_.st_mtime;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&erro_, dados, tamanho);
            case ZIP_SOURCE_FREE:
                fecha();
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_READABLE | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS);
            default:
                return falha(ZIP_ER_OPNOTSUPP, 0, QString());
        }
    }

    // Where the size a changed file was found with was seen.
    enum class Visto {
        AoAbrir,  // its size when opened: nothing of it was read
        Lidos,    // the bytes read before its end
        AoFim,    // its size once read as far as it goes
    };
    // A file of the run that no longer holds what its writer wrote, or a document that is no longer
    // the size it was listed with: `tamanho` bytes found, as `visto`.
    zip_int64_t alterado(qint64 tamanho, Visto visto) {
        const QString caminho = c_.origem.caminhoDe(arquivo_.nome);
        const QString achado = visto == Visto::AoAbrir
                                   ? QStringLiteral("%1 bytes ao ser aberto para compactar")
                               : visto == Visto::Lidos ? QStringLiteral("%1 bytes lidos para compactar")
                                                       : QStringLiteral("%1 bytes ao fim da leitura");
        if (!arquivo_.esperado)
            return falha(ZIP_ER_CRC, 0,
                         QStringLiteral("O arquivo %1 mudou enquanto era compactado (%2 bytes ao ser "
                                        "listado, %3): outro programa ou outra estação gravou nele. O "
                                        "arquivo compactado não foi gravado")
                             .arg(caminho)
                             .arg(arquivo_.listado)
                             .arg(achado.arg(tamanho)));
        return falha(ZIP_ER_CRC, 0,
                     QStringLiteral("O arquivo %1 não é mais o que esta geração gravou (%2 bytes "
                                    "gravados, %3): outro programa ou outra estação gravou nele depois. "
                                    "O arquivo compactado não foi gravado")
                         .arg(caminho)
                         .arg(arquivo_.esperado->size)
                         .arg(achado.arg(tamanho)));
    }

    // At the file's end (the end of what was written, or of a document's size when listed): the file
    // must still hold that, and no more; a file whose writer told its CRC-32, the same bytes.
    zip_int64_t confere() {
        fim_ = true;
        const Expected* e = arquivo_.esperado;
        struct stat agora {};
        if (lidos_ != arquivo_.tamanho() || (e && e->crc32 != crc_)) return alterado(lidos_, Visto::Lidos);
        if (::fstat(fd_, &agora) == 0 && agora.st_size != arquivo_.tamanho())
            return alterado(qint64(agora.st_size), Visto::AoFim);
        conferida_ = true;
        return 0;
    }

    const Arquivo arquivo_;
    int fd_ = -1;
    struct stat st_ {};
    qint64 lidos_ = 0;
    quint32 crc_ = 0;
    bool fim_ = false;
    bool conferida_ = false;
};

// The archive as libzip writes it: the temporary file `fd` of the folder, which starts empty.
class Saida : public Fonte {
  public:
    Saida(Compactacao& c, const Pasta& pasta, const QString& temporario, const QString& arquivo, int fd)
        : Fonte(c), pasta_(pasta), temporario_(temporario), arquivo_(arquivo), fd_(fd) {}

    // Written whole and flushed to the disk.
    bool gravada() const { return gravada_; }

  private:
    zip_int64_t falhaSistema(int erroZip, int e) {
        c_.falhas.registra(ZipError(QStringLiteral("Não foi possível gravar o arquivo compactado %1: %2")
                                        .arg(pasta_.caminhoDe(arquivo_), compartilhada::motivoGravacao(e)),
                                    e, pasta_.caminho()));
        zip_error_set(&erro_, erroZip, e);
        return -1;
    }

    zip_int64_t escreve(const void* dados, zip_uint64_t tamanho) {
        if (const int e = compartilhada::escreveTudo(fd_, static_cast<const char*>(dados), qint64(tamanho),
                                                     qint64(posicao_)))
            return falhaSistema(ZIP_ER_WRITE, e);
        posicao_ += tamanho;
        escrito_ = std::max(escrito_, posicao_);
        return zip_int64_t(tamanho);
    }

    zip_int64_t executa(void* dados, zip_uint64_t tamanho, zip_source_cmd_t comando) override {
        switch (comando) {
            // Reading: the archive is new, there is nothing in it.
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_READ:
            case ZIP_SOURCE_TELL:
            case ZIP_SOURCE_ACCEPT_EMPTY:
                return 0;
            case ZIP_SOURCE_SEEK:
                return zip_source_seek_compute_offset(0, 0, dados, tamanho, &erro_) < 0 ? -1 : 0;
            case ZIP_SOURCE_STAT: {
                auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, dados, tamanho, &erro_);
                if (!st) return -1;
                zip_stat_init(st);
                st->size = 0;
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_BEGIN_WRITE:
                if (::ftruncate(fd_, 0) != 0) return falhaSistema(ZIP_ER_WRITE, errno);
                posicao_ = escrito_ = 0;
                gravada_ = false;
                return 0;
            case ZIP_SOURCE_WRITE:
                return escreve(dados, tamanho);
            case ZIP_SOURCE_SEEK_WRITE: {
                const zip_int64_t p =
                    zip_source_seek_compute_offset(posicao_, escrito_, dados, tamanho, &erro_);
                if (p < 0) return -1;
                posicao_ = zip_uint64_t(p);
                return 0;
            }
            case ZIP_SOURCE_TELL_WRITE:
                return zip_int64_t(posicao_);
            case ZIP_SOURCE_COMMIT_WRITE:
                if (::fsync(fd_) != 0) return falhaSistema(ZIP_ER_WRITE, errno);
                gravada_ = true;
                return 0;
            case ZIP_SOURCE_ROLLBACK_WRITE:
                // The temporary file goes with the failed packing.
                gravada_ = false;
                return 0;
            case ZIP_SOURCE_REMOVE: {
                // An archive of no entries is not written.
                gravada_ = false;
                const int e = pasta_.remove(temporario_);
                if (e != 0) {
                    zip_error_set(&erro_, ZIP_ER_REMOVE, e);
                    return -1;
                }
                return 0;
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&erro_, dados, tamanho);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE |
                       ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ACCEPT_EMPTY);
            default:
                zip_error_set(&erro_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

    const Pasta& pasta_;
    const QString temporario_;
    const QString arquivo_;
    const int fd_;
    zip_uint64_t posicao_ = 0;
    zip_uint64_t escrito_ = 0;
    bool gravada_ = false;
};

// The temporary file of the archive, removed unless put in the archive's place: only while its name
// still holds the file written, never what another program or workstation renamed there.
class Temporario {
  public:
    Temporario(const Pasta& pasta, const QString& nome, int fd) : pasta_(pasta), nome_(nome), fd_(fd) {
        erroEscrito_ = ::fstat(fd_, &escrito_) == 0 ? 0 : errno;
    }
    ~Temporario() {
        if (fd_ >= 0) ::close(fd_);
        if (nome_.isEmpty() || erroEscrito_ != 0) return;
        pasta_.removeSe(nome_, [this](int, const struct stat& st) {
            return S_ISREG(st.st_mode) && compartilhada::mesmoObjeto(st, escrito_);
        });
    }
    Temporario(const Temporario&) = delete;
    Temporario& operator=(const Temporario&) = delete;

    const QString& nome() const { return nome_; }
    // Closed, and still the file written at its name: 0, or the error of the close or of the look-up;
    // `trocado` when something else stands at its name (renamed there meanwhile).
    int fecha(bool& trocado) {
        trocado = false;
        struct stat nome {};
        int e = erroEscrito_;
        if (const int f = compartilhada::fechaGravado(std::exchange(fd_, -1), nome_); e == 0) e = f;
        if (e != 0) return e;
        const Achado achou = pasta_.achado(nome_, &nome, &e);
        if (achou == Achado::Erro) return e;
        trocado = achou != Achado::Arquivo || !compartilhada::mesmoObjeto(nome, escrito_);
        return trocado ? ESTALE : 0;
    }
    void renomeado() { nome_.clear(); }

  private:
    const Pasta& pasta_;
    QString nome_;
    int fd_;
    struct stat escrito_ {};  // the file written, as created
    int erroEscrito_ = 0;     // when it could not be told
};

// The name `arquivo` of `pasta` may hold an older archive, never a link or anything but a file;
// what could not be looked at is not replaced either.
void checkArchiveName(const Pasta& pasta, const QString& arquivo) {
    int erro = 0;
    switch (pasta.achado(arquivo, nullptr, &erro)) {
        case Achado::Erro:
            throw ZipError(QStringLiteral("Não foi possível ver o que está no lugar do arquivo compactado %1 (%2): "
                                          "o arquivo compactado não foi gravado")
                               .arg(pasta.caminhoDe(arquivo), compartilhada::motivoLeitura(erro)));
        case Achado::Link:
            throw ZipError(notOwnFileMessage(pasta.caminhoDe(arquivo), ELOOP));
        case Achado::Pasta:
            throw ZipError(notOwnFileMessage(pasta.caminhoDe(arquivo), EISDIR));
        case Achado::Outro:
            throw ZipError(notOwnFileMessage(pasta.caminhoDe(arquivo), EINVAL));
        default:
            break;
    }
}

using Entradas = std::vector<std::unique_ptr<Entrada>>;

// The entries of `files`, each once, in their order, every one found a regular file of `origem`
// as it stands now (ZipError naming the first that is not); what each is read to is added to c.total.
Entradas listaEntradas(Compactacao& c, const Pasta& origem, const QStringList& files,
                       const QHash<QString, Expected>& expected) {
    Entradas entradas;
    QSet<QString> vistos;
    for (const QString& f : files) {
        Arquivo arquivo;
        if (!separa(f, arquivo))
            throw ZipError(QStringLiteral("%1 não é um arquivo da pasta %2 e não foi compactado")
                               .arg(f, origem.caminho()));
        if (vistos.contains(f)) continue;
        vistos.insert(f);
        const auto e = expected.constFind(f);
        if (e != expected.constEnd()) arquivo.esperado = &*e;
        struct stat st {};
        const QString erro = localiza(origem, arquivo, st);
        if (!erro.isEmpty()) throw ZipError(erro);
        arquivo.listado = qint64(st.st_size);
        c.total += arquivo.tamanho();
        entradas.push_back(std::make_unique<Entrada>(c, std::move(arquivo)));
    }
    return entradas;
}

// The archive's temporary file, created exclusively in `destino`: its name and handle.
void criaTemporario(const Pasta& destino, const QString& archive, QString& nome, int& fd) {
    const int e = destino.criaTemporario(QLatin1String(kPrefixoTemporario) + archive, nome, fd);
    if (e == 0) return;
    // A name taken each time is no fault of the folder's.
    int sistema = folderError(destino);
    if (sistema == 0 && e != EEXIST) sistema = e;
    throw ZipError(QStringLiteral("Não foi possível criar o arquivo compactado %1: %2")
                       .arg(destino.caminhoDe(archive), compartilhada::motivoGravacao(e)),
                   sistema, destino.caminho());
}

// libzip writes `entradas` through `saida`, each read as it goes in; every file of the run must
// have been checked against what it held.
void escreveEntradas(Compactacao& c, Saida& saida, const Entradas& entradas, const Pasta& destino,
                     const QString& archive) {
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = saida.cria(&erro);
    zip_t* z = fonte ? zip_open_from_source(fonte, ZIP_CREATE | ZIP_TRUNCATE, &erro) : nullptr;
    if (!z) {
        zip_source_free(fonte);
        const QString msg = zipMessage(&erro);
        zip_error_fini(&erro);
        if (c.falhas.houve()) c.falhas.lanca();
        throw ZipError(QStringLiteral("Não foi possível criar o arquivo compactado %1: %2")
                           .arg(destino.caminhoDe(archive), msg),
                       folderError(destino), destino.caminho());
    }
    for (const auto& entrada : entradas) {
        zip_source_t* src = entrada->cria(&erro);
        const zip_int64_t index =
            src ? zip_file_add(z, entrada->arquivo().nome.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(src);
            const QString msg = src ? zipMessage(z) : zipMessage(&erro);
            zip_error_fini(&erro);
            zip_discard(z);
            throw ZipError(
                QStringLiteral("Não foi possível compactar %1: %2").arg(entrada->arquivo().nome, msg));
        }
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    zip_error_fini(&erro);
    if (zip_close(z) != 0) {
        const QString msg = zipMessage(z);
        zip_discard(z);
        if (c.falhas.houve()) c.falhas.lanca();
        throw ZipError(QStringLiteral("Não foi possível gravar o arquivo compactado %1: %2")
                           .arg(destino.caminhoDe(archive), msg),
                       folderError(destino), destino.caminho());
    }
    for (const auto& entrada : entradas)
        if (entrada->arquivo().esperado && !entrada->conferida())
            throw ZipError(QStringLiteral("O arquivo %1 não foi conferido ao ser compactado. O arquivo "
                                          "compactado não foi gravado")
                               .arg(c.origem.caminhoDe(entrada->arquivo().nome)));
    if (!saida.gravada())
        throw ZipError(QStringLiteral("Nenhum arquivo a compactar em %1").arg(c.origem.caminho()));
}

// The temporary file closed (its close checked) and, once `antesDePor` let it, renamed over `archive`.
void poeNoLugar(Temporario& temporario, const Pasta& destino, const QString& archive,
                const std::function<void()>& antesDePor) {
    bool trocado = false;
    if (const int e = temporario.fecha(trocado)) {
        if (trocado)
            throw ZipError(
                QStringLiteral("O arquivo temporário %1 foi trocado por outro programa ou outra "
                               "estação enquanto era gravado: o arquivo compactado não foi gravado")
                    .arg(destino.caminhoDe(temporario.nome())));
        throw ZipError(QStringLiteral("Não foi possível gravar o arquivo compactado %1: %2")
                           .arg(destino.caminhoDe(archive), compartilhada::motivoGravacao(e)),
                       e, destino.caminho());
    }
    // Looked at again right before the rename, which replaces what stands at the name (a link
    // itself, never what it points to).
    checkArchiveName(destino, archive);
    if (antesDePor) antesDePor();
    // One rename puts the new archive over the old one: there is never a moment without either.
    if (const int e = destino.renomeia(temporario.nome(), archive))
        throw ZipError(QStringLiteral("Não foi possível substituir o arquivo compactado %1")
                           .arg(destino.caminhoDe(archive)),
                       e == EACCES || e == EPERM || e == EROFS ? e : 0, destino.caminho());
    temporario.renomeado();
}

// Packs `files` of `origem` into `archive` of `destino` (zipFiles' rules): the entries listed,
// the temporary file made, the entries written into it, the archive put in place.
QStringList compacta(const Pasta& origem, const Pasta& destino, const QStringList& files,
                     const QString& archive, const QHash<QString, Expected>& expected,
                     const Progress& progress, const std::function<void()>& antesDePor = {}) {
    if (files.isEmpty())
        throw ZipError(QStringLiteral("Nenhum arquivo a compactar em %1").arg(origem.caminho()));
    if (archive.isEmpty() || archive.contains(u'/') || archive == QLatin1String(".") ||
        archive == QLatin1String(".."))
        throw ZipError(QStringLiteral("Nome inválido para o arquivo compactado em %1: %2")
                           .arg(destino.caminho(), archive));

    Compactacao c(origem, progress);
    const Entradas entradas = listaEntradas(c, origem, files, expected);
    checkArchiveName(destino, archive);

    QString nomeTemporario;
    int fd = -1;
    criaTemporario(destino, archive, nomeTemporario, fd);
    Temporario temporario(destino, nomeTemporario, fd);
    Saida saida(c, destino, nomeTemporario, archive, fd);
    escreveEntradas(c, saida, entradas, destino, archive);
    poeNoLugar(temporario, destino, archive, antesDePor);

    QStringList names;
    for (const auto& entrada : entradas) names << entrada->arquivo().nome;
    return names;
}

// Opens the folder `path` to pack from or into, never through a link in its place.
Pasta openFolder(const QString& path) {
    Pasta pasta;
    const int e = Pasta::abre(path, pasta);
    if (e == ELOOP) throw ZipError(folderLinkMessage(QDir::cleanPath(path)));
    if (e != 0) throw ZipError(QStringLiteral("Pasta a compactar não existe: %1").arg(path));
    return pasta;
}

// The regular files of `pasta` and its sub-folders, named below it with `prefixo`.
void collect(const Pasta& pasta, const QString& prefixo, QStringList& files) {
    std::vector<Pasta::Item> itens;
    if (const int erro = pasta.lista(itens))
        throw ZipError(QStringLiteral("Não foi possível ler a pasta %1: %2")
                           .arg(pasta.caminho(), compartilhada::motivoLeitura(erro, 0)));
    for (const auto& item : itens) {
        if (item.nome.isEmpty()) continue;  // a name that cannot be told
        if (item.tipo == Achado::Erro) throw ZipError(unreadableMessage(pasta.caminhoDe(item.nome), item.erro));
        if (item.tipo == Achado::Pasta) {
            Pasta sub;
            if (pasta.subpasta(item.nome, sub) == 0) collect(sub, prefixo + item.nome + u'/', files);
        } else if (item.tipo == Achado::Arquivo &&
                   !item.nome.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) &&
                   !item.nome.startsWith(QLatin1String(kPrefixoTemporario)) &&
                   item.nome != QLatin1String(".ordax-zip.lock")) {
            files << prefixo + item.nome;
        }
    }
}

}  // namespace

QStringList zipFiles(const Pasta& folder, const QStringList& files, const QString& archive,
                     const QHash<QString, Expected>& expected, const Progress& progress,
                     const std::function<void()>& antesDePor) {
    return compacta(folder, folder, files, archive, expected, progress, antesDePor);
}

QStringList zipFolder(const QString& folder, const QString& archive) {
    const Pasta origem = openFolder(folder);
    QStringList files;
    collect(origem, QString(), files);
    std::sort(files.begin(), files.end());
    if (files.isEmpty()) throw ZipError(QStringLiteral("Nenhum arquivo a compactar em %1").arg(folder));

    const QFileInfo info(archive);
    if (QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
        return compacta(origem, origem, files, info.fileName(), {}, {});
    const Pasta destino = openFolder(info.absolutePath());
    return compacta(origem, destino, files, info.fileName(), {}, {});
}

int removeLeftovers(const Pasta& folder) {
    std::vector<Pasta::Item> itens;
    folder.lista(itens);
    int removed = 0;
    for (const auto& item : itens)
        if (item.tipo == Achado::Arquivo && item.nome.startsWith(QLatin1String(kPrefixoTemporario)) &&
            folder.remove(item.nome) == 0)
            ++removed;
    return removed;
}

std::vector<Entry> readArchive(const QString& archive) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) throw ZipError(QStringLiteral("Não foi possível abrir o arquivo compactado %1").arg(archive));
    std::vector<Entry> out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f) {
            zip_close(z);
            throw ZipError(QStringLiteral("Entrada ilegível em %1").arg(archive));
        }
        QByteArray data(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) {
            zip_close(z);
            throw ZipError(QStringLiteral("Entrada truncada em %1").arg(archive));
        }
        out.push_back({QString::fromUtf8(st.name), data});
    }
    zip_close(z);
    return out;
}

}  // namespace zipper
