#include "gera_ordax.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "export/field_format.h"
#include "platform/db/win1252.h"
#include "platform/system/fechamento.h"
#include "platform/system/pasta_compartilhada.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include <sys/stat.h>

#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

namespace {

const QString kResolverValorCampo = QStringLiteral("Verifique o valor no cadastro de origem do registro.");

// `erro` is errno as the failed call left it (none: the system said nothing more than that it failed).
[[noreturn]] void falhaArquivo(const QString& caminho, int erro) {
    throw ErroGravacaoArquivo(caminho, compartilhada::motivoGravacao(erro != 0 ? erro : EIO));
}

ErroGravacaoArquivo erroDeFechamento(const QString& caminho, int erro) {
    return ErroGravacaoArquivo(caminho, compartilhada::motivoGravacao(erro));
}

}  // namespace

ErroGravacaoArquivo::ErroGravacaoArquivo(const QString& arquivo, const QString& motivo)
    : std::runtime_error(
          QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(arquivo, motivo).toStdString()),
      arquivo_(arquivo),
      motivo_(motivo) {}

QString ErroGravacaoArquivo::mensagem() const {
    return QString::fromUtf8(what());
}

void GravaArquivoTrabalho(ds::ClientDataset& dados, const QString& arquivo) {
    try {
        dados.saveToFile(arquivo, ds::PacketFormat::Xml);
    } catch (const ds::DatasetError& e) {
        if (e.kind() != ds::DatasetError::Kind::FileWrite) throw;
        throw ErroGravacaoArquivo(
            arquivo, compartilhada::motivoGravacao(e.systemError() != 0 ? e.systemError() : EIO));
    }
}

GeraOrdax::GeraOrdax(ExportView& view, ds::ClientDataset& cdsAux) : view_(view), cdsAux_(cdsAux) {}

GeraOrdax::~GeraOrdax() {
    if (!arquivo_) return;
    try {
        descarrega();
    } catch (const std::exception&) {
        // Leaving anyway; the file stays as far as the system took it.
    }
    arquivo_->close();
    if (fd_ >= 0) ::close(fd_);
}

void GeraOrdax::usaPasta(const compartilhada::Pasta* pasta) {
    pasta_ = pasta;
}

const compartilhada::Pasta& GeraOrdax::pastaArquivos() {
    if (pasta_) return *pasta_;
    if (!pastaPropria_.aberta() || caminhoPastaPropria_ != PastaArquivos) {
        const int erro = compartilhada::Pasta::abre(PastaArquivos, pastaPropria_);
        caminhoPastaPropria_ = PastaArquivos;
        if (erro != 0) {
            const int motivo = erro == ELOOP ? ENOTDIR : erro;
            throw ErroGravacaoArquivo(caminhoArquivoAtual(),
                                      compartilhada::motivoGravacao(motivo));
        }
    }
    return pastaPropria_;
}

QString GeraOrdax::caminhoArquivoAtual() const {
    return PastaArquivos + NomeArquivo + QStringLiteral(".TXT");
}

std::optional<bool> GeraOrdax::ArquivoMarcado(const QString& codigo) {
    const QStringList itens = view_.itensArquivos();
    for (int i = 0; i < itens.size(); ++i)
        if (itens[i].left(3) == codigo.left(3)) return view_.itemMarcado(i);
    return std::nullopt;
}

bool GeraOrdax::Arquivo_Selecionado() {
    const QString codigo = SoLetras(NomeArquivo);
    if (const std::optional<bool> marcado = ArquivoMarcado(codigo)) return *marcado;
    view_.mensagem(QStringLiteral("Arquivo não Listado. Nome: ") + NomeArquivo + QStringLiteral(" (") +
                   codigo + QStringLiteral(")"));
    return false;
}

bool GeraOrdax::Criar_Arquivo() {
    if (GeracaoCancelada || !Arquivo_Selecionado()) return false;
    interrompido_ = false;
    LinhasArquivo = 0;
    LogAdvertencia = false;
    StatusArquivo.clear();
    ErrosArquivo = 0;
    SequenciaLinha = 1;
    naoNumericos_.clear();
    ArquivoTXT = NomeArquivo + QStringLiteral(".TXT");
    view_.avancaProgressoTotal();
    linhaLista_ = view_.adicionaLinhaArquivo(ArquivoTXT, TipoArquivo);
    view_.imagemLinhaArquivo(linhaLista_, ExportView::SendoPreenchido);
    view_.arquivoAtual(QStringLiteral("Gerando o Arquivo \"") + ArquivoTXT + QStringLiteral("\" "));
    view_.registroAtual(QStringLiteral("Iniciando Registro... "));
    view_.processaEventos();

    const QString caminho = caminhoArquivoAtual();
    auto f = std::make_unique<QFile>(caminho);
    auto interrompe = [&] {
        view_.completaLinhaArquivo(linhaLista_, 0, QDate::currentDate(), QString(),
                                   QStringLiteral("GERAÇÃO INTERROMPIDA!"));
        view_.imagemLinhaArquivo(linhaLista_, ExportView::DadosIncorretos);
    };
    auto falha = [&](int erro) {
        interrompe();
        falhaArquivo(caminho, erro);
    };
    // The folder may be written by others: the file is made anew in the folder held, exclusively
    // and without following a link; a link or anything but a file of an earlier run in its place
    // is refused.
    const compartilhada::Pasta* pasta = nullptr;
    try {
        pasta = &pastaArquivos();
    } catch (const ErroGravacaoArquivo&) {
        interrompe();
        throw;
    }
    int fd = -1;
    if (const int erro = pasta->cria(ArquivoTXT, fd)) {
        // "Fechar" ended the wait between two tries of a look-up the share did not answer.
        if (GeracaoCancelada && compartilhada::momentaneo(erro)) {
            interrompe();
            throw LeituraInterrompida{};
        }
        falha(erro);
    }
    errno = 0;
    // The handle is closed by the kit, which checks that close.
    if (!f->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        const int erro = errno;
        ::close(fd);
        falha(erro);
    }
    arquivo_ = std::move(f);
    fd_ = fd;
    caminhoAberto_ = caminho;
    nomeAberto_ = ArquivoTXT;
    gravado_ = {};
    quebras_ = 0;
    ultimo_ = '\n';
    pendente_.resize(0);
    pendente_.reserve(kBlocoGravacao + 4096);
    desdeGravacao_.start();
    return true;
}

void GeraOrdax::descarrega() {
    if (!arquivo_ || pendente_.isEmpty()) return;
    const qint64 tamanho = pendente_.size();
    errno = 0;
    const qint64 gravados = arquivo_->write(pendente_);
    const int erro = errno;
    gravado_.crc32 = quint32(crc32_z(gravado_.crc32, reinterpret_cast<const Bytef*>(pendente_.constData()),
                                     size_t(tamanho)));
    gravado_.tamanho += tamanho;
    quebras_ += std::count(pendente_.cbegin(), pendente_.cend(), '\n');
    ultimo_ = pendente_.back();
    pendente_.resize(0);
    desdeGravacao_.start();
    if (gravados != tamanho) falhaArquivo(caminhoAberto_, erro);
}

void GeraOrdax::Grava_Linha(const QString& Linha) {
    if (!arquivo_) throw std::logic_error("nenhum arquivo de exportação aberto");
    // Lines reach the system in blocks of kBlocoGravacao bytes, at least once a second and before
    // every query that runs under the wait window; every way out of a file (closing it, abandoning it
    // after a failure, destroying the kit while an error unwinds) hands over what is left, so the
    // file on disk is complete up to the last record whenever the program itself ends the run.
    if (!naoNumericos_.empty()) registraNaoNumericos(Linha);
    const qsizetype inicio = pendente_.size();
    db::appendWin1252(Linha, pendente_);
    // A control character inside a record (a tab or line break pasted into a field) would break the
    // court's reading of the line: a blank takes its place, one byte for one.
    for (char* c = pendente_.data() + inicio, *fim = pendente_.data() + pendente_.size(); c != fim; ++c)
        if (static_cast<unsigned char>(*c) < 0x20) *c = ' ';
    pendente_.append("\r\n", 2);
    if (pendente_.size() >= kBlocoGravacao || desdeGravacao_.hasExpired(1000)) descarrega();
    UltimaLinha = Linha;
    ++SequenciaLinha;
    ++LinhasArquivo;
}

QString GeraOrdax::ajusta(const QString& tipo, const QString& valorMostrado, CampoFormatado&& campo,
                          int tamanho) {
    if (campo.excedeu) {
        Log(ArquivoTXT, RegistroAtual,
            QStringLiteral(
                "O valor \"%1\" não cabe no campo de %2 posições (tipo %3) e foi gravado como \"%4\", "
                "o que quebra o leiaute do registro.")
                .arg(valorMostrado)
                .arg(tamanho)
                .arg(tipo, campo.texto),
            kResolverValorCampo, SequenciaLinha);
    }
    if (campo.naoNumerico && arquivo_) naoNumericos_.push_back({tipo, valorMostrado, campo.texto, tamanho});
    return std::move(campo.texto);
}

void GeraOrdax::registraNaoNumericos(const QString& linha) {
    std::vector<std::pair<qsizetype, CampoNaoNumerico>> campos;
    for (CampoNaoNumerico& c : naoNumericos_) {
        // A field formatted but left out of the line is not sent.
        const qsizetype inicio = linha.indexOf(c.texto);
        if (inicio >= 0) campos.emplace_back(inicio, std::move(c));
    }
    naoNumericos_.clear();
    std::stable_sort(campos.begin(), campos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [inicio, c] : campos)
        Log(ArquivoTXT, RegistroAtual,
            QStringLiteral("O campo numérico das posições %1 a %2 (tipo %3, %4 posições) recebeu o valor "
                           "\"%5\", que tem caracteres que não são dígitos, e foi gravado como \"%6\"; o "
                           "Tribunal lê esse campo como número.")
                .arg(inicio + 1)
                .arg(inicio + c.texto.size())
                .arg(c.tipo)
                .arg(c.tamanho)
                .arg(c.valor, c.texto),
            kResolverValorCampo, SequenciaLinha);
}

QString GeraOrdax::Ret(const QString& Tipo, const QString& Valor, int Tamanho) {
    return ajusta(Tipo, Valor, FormataCampo(Tipo, Valor, Tamanho), Tamanho);
}

QString GeraOrdax::Ret(const QString& Tipo, const db::Decimal& Valor, int Tamanho) {
    if (Tipo.size() == 1 && Tipo.front() == u'V') {
        CampoFormatado c = FormataValor(Valor, Tamanho);
        return c.excedeu ? ajusta(Tipo, Valor.toPtBr(false), std::move(c), Tamanho) : std::move(c.texto);
    }
    return Ret(Tipo, Valor.toPtBr(false), Tamanho);
}

QString GeraOrdax::Ret(const QString& Tipo, const QDate& Valor, int Tamanho) {
    if (Valor.isValid() && Tipo.size() == 1 && Tipo.front() == u'D') return FormataData(Valor, false);
    if (Valor.isValid() && Tipo == QLatin1String("DSBarra")) return FormataData(Valor, true);
    return Ret(Tipo, Valor.isValid() ? FormataData(Valor, false) : QString(), Tamanho);
}

QString GeraOrdax::Ret(const QString& Tipo, qint64 Valor, int Tamanho) {
    return Ret(Tipo, QString::number(Valor), Tamanho);
}

int GeraOrdax::QuantasLin(const QString& NomeDoArquivo) {
    compartilhada::Pasta pasta;
    const QFileInfo info(NomeDoArquivo);
    if (compartilhada::Pasta::abre(info.absolutePath(), pasta) != 0) return 0;
    return QuantasLin(pasta, info.fileName());
}

int GeraOrdax::QuantasLin(const compartilhada::Pasta& pasta, const QString& nome) {
    // Lines after the first: every line break but a final one, read in large blocks. Only a
    // regular file, never through a link nor waiting on a device or a pipe put in its place.
    int fd = -1;
    if (pasta.abreArquivo(nome, fd) != 0) return 0;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 0;
    }
    qint64 quebras = 0;
    char ultimo = '\n';
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = f.read(bloco.data(), bloco.size())) > 0;) {
        quebras += std::count(bloco.constData(), bloco.constData() + n, '\n');
        ultimo = bloco[n - 1];
        ds::WorkPulse::beat();  // a file of a capital's month is read back with events between blocks
    }
    const qint64 linhas = quebras + (ultimo == '\n' ? 0 : 1);
    return int(std::max<qint64>(linhas - 1, 0));
}

int GeraOrdax::linhasGravadas() const {
    // As QuantasLin counts them, from the bytes handed to the system.
    const qint64 linhas = quebras_ + (ultimo_ == '\n' ? 0 : 1);
    return int(std::max<qint64>(linhas - 1, 0));
}

int GeraOrdax::fechaArquivo() {
    arquivo_->close();
    arquivo_.reset();
    // Checked at the close, where a share reports what it could not write; not forced to the disk
    // (a sync for each file would cost the monthly set a tenth of its time).
    return compartilhada::fechaGravado(std::exchange(fd_, -1), nomeAberto_, false);
}

void GeraOrdax::interrompeLinha() {
    view_.completaLinhaArquivo(linhaLista_, linhasGravadas() + 1, QDate::currentDate(), QString(),
                               QStringLiteral("GERAÇÃO INTERROMPIDA!"));
    view_.imagemLinhaArquivo(linhaLista_, ExportView::DadosIncorretos);
}

void GeraOrdax::Fechar_Arquivo(int Tambranco99) {
    if (interrompido_) {
        interrompido_ = false;
        if (auto falha = AbandonaArquivo()) throw *falha;
        return;
    }
    if (Tambranco99 != 0)
        Grava_Linha(QStringLiteral("99") + Ret(QStringLiteral("S"), QString(), Tambranco99) +
                    Ret(QStringLiteral("N"), QString::number(SequenciaLinha), 6));
    view_.processaEventos();
    const QString caminho = arquivo_ ? caminhoAberto_ : caminhoArquivoAtual();
    const QString nome = arquivo_ ? nomeAberto_ : ArquivoTXT;
    const compartilhada::Pasta& pasta = pastaArquivos();
    struct stat st {};
    bool existe = false;
    if (arquivo_) {
        descarrega();
        // The file as the run wrote it, seen through its own handle; a share tells a write it could
        // not complete only at the flush or the close.
        struct stat proprio {};
        const int erroStat = ::fstat(fd_, &proprio) != 0 ? errno : 0;
        if (const int erro = fechaArquivo(); erro != 0 || erroStat != 0) {
            interrompeLinha();
            throw erroDeFechamento(caminho, erro != 0 ? erro : erroStat);
        }
        // What stands at the name must be that file: one swapped in meanwhile is not the run's. A
        // look-up the share does not answer is tried again; one that lasts is told as such.
        struct stat noNome {};
        int erroConsulta = 0;
        const compartilhada::Achado achado = pasta.achado(nome, &noNome, &erroConsulta);
        if (achado == compartilhada::Achado::Erro) {
            interrompeLinha();
            // "Fechar" ended the wait between two tries.
            if (GeracaoCancelada) throw LeituraInterrompida{};
            throw ErroArquivoPasta(
                QStringLiteral("Não foi possível conferir o arquivo \"%1\" logo depois de gravado (%2): não se "
                               "sabe se o que está com esse nome é o que esta geração gravou. Gere os arquivos "
                               "novamente.")
                    .arg(caminho, compartilhada::motivoLeitura(erroConsulta)));
        }
        if (achado != compartilhada::Achado::Arquivo || !compartilhada::mesmoObjeto(noNome, proprio)) {
            interrompeLinha();
            throw ErroArquivoPasta(
                QStringLiteral("O arquivo \"%1\" foi trocado, enquanto esta geração o gravava, pelo que "
                               "outro programa ou outra estação pôs com esse nome: o que está lá não é o que "
                               "esta geração gravou. Gere os arquivos novamente.")
                    .arg(caminho));
        }
        gravado_.dispositivo = proprio.st_dev;
        gravado_.inode = proprio.st_ino;
        ArquivosGravados.insert(caminho, gravado_);
        st = proprio;
        existe = true;
    } else {
        existe = pasta.achado(nome, &st) == compartilhada::Achado::Arquivo;
    }
    if (ZiparArquivos) NomesArquivos << caminho;

    const db::Decimal kb =
        existe ? db::Decimal(qint64(st.st_size), 0).divided(db::Decimal(1024, 0), 3) : db::Decimal(1000, 3);
    QString status;
    ExportView::Imagem imagem = ExportView::ComSucesso;
    if (ErrosArquivo > 0) {
        status = QString::number(ErrosArquivo) + QStringLiteral(" REGISTROS COM ERROS!");
        imagem = ExportView::DadosIncorretos;
    } else if (StatusArquivo == QLatin1String("ADVERTENCIA")) {
        status = QStringLiteral("COM ADVERTÊNCIA!");
        imagem = ExportView::ComAdvertencia;
    }
    if (Tambranco99 != 0 && LinhasArquivo == 1) imagem = ExportView::NenhumaInformacao;
    view_.completaLinhaArquivo(linhaLista_, linhasGravadas() + 1, QDate::currentDate(),
                               kb.toPtBr(false) + QStringLiteral(" Kb"), status);
    view_.imagemLinhaArquivo(linhaLista_, imagem);
}

std::optional<ErroGravacaoArquivo> GeraOrdax::AbandonaArquivo() {
    if (!arquivo_) return std::nullopt;
    try {
        descarrega();
    } catch (const std::exception&) {
        // The failure that is being reported already; the file stays as far as it was written.
    }
    std::optional<ErroGravacaoArquivo> falha;
    if (const int erro = fechaArquivo()) falha.emplace(erroDeFechamento(caminhoAberto_, erro));
    interrompeLinha();
    return falha;
}

void GeraOrdax::Abre_Registro(const QString& SQL, ds::ClientDataset& DataSet) {
    Abre_Registro(SQL, QVariantMap(), DataSet);
}

QString GeraOrdax::comValores(const QString& SQL, const QVariantMap& Parametros) {
    // The text split at its parameters, kept for the texts repeated per record.
    auto partes = partesSql_.constFind(SQL);
    if (partes == partesSql_.constEnd()) {
        static const QRegularExpression nome(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        std::vector<ParteSql> p;
        qsizetype fim = 0;
        for (auto it = nome.globalMatch(SQL); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            p.push_back({SQL.mid(fim, m.capturedStart() - fim), m.captured(1).toUpper(), m.captured()});
            fim = m.capturedEnd();
        }
        p.push_back({SQL.mid(fim), QString(), QString()});
        if (partesSql_.size() >= 64) partesSql_.clear();
        partes = partesSql_.insert(SQL, std::move(p));
    }
    QString mostrada;
    for (const ParteSql& p : *partes) {
        mostrada += p.texto;
        if (p.parametro.isEmpty()) continue;
        const auto valor = Parametros.constFind(p.parametro);
        if (valor == Parametros.constEnd())
            mostrada += p.original;
        else if (valor->isNull())
            mostrada += QStringLiteral("NULL");
        else if (valor->typeId() == QMetaType::Int || valor->typeId() == QMetaType::LongLong)
            mostrada += valor->toString();
        else
            mostrada += TextoSql(valor->toString());
    }
    return mostrada;
}

void GeraOrdax::Abre_Registro(const QString& SQL, const QVariantMap& Parametros, ds::ClientDataset& DataSet) {
    // A query that runs for the first time, or took long the last time, runs under the wait
    // window, with every line already made handed over first; queries repeated per record with
    // parameters are quick once prepared.
    const QString tipo = NomeArquivo + u'|' + RegistroAtual;
    const auto anterior = duracoes_.constFind(tipo);
    const bool aguarda = Parametros.isEmpty() && (anterior == duracoes_.constEnd() || *anterior >= 150);
    if (aguarda) descarrega();
    view_.registroAtual(QStringLiteral("Gerando Registro ") + RegistroAtual);
    view_.adicionaSql({QStringLiteral(" "),
                       QStringLiteral("-- ############ ") + NomeArquivo.toUpper() + QStringLiteral(" - (") +
                           RegistroAtual + QStringLiteral(") ############"),
                       QStringLiteral(" "), Parametros.isEmpty() ? SQL : comValores(SQL, Parametros)});
    DataSet.close();
    DataSet.setFiltered(false);
    DataSet.setIndexFieldNames(QString());
    DataSet.setFilter(QString());
    DataSet.setCommandText(SQL);
    DataSet.params() = Parametros;
    QElapsedTimer relogio;
    relogio.start();
    if (aguarda) view_.aguardaConsulta(true);
    try {
        DataSet.open();
    } catch (...) {
        if (aguarda) view_.aguardaConsulta(false);
        throw;
    }
    if (aguarda) view_.aguardaConsulta(false);
    duracoes_.insert(tipo, relogio.elapsed());
    DataSet.first();
    view_.totalProgressoParcial(DataSet.recordCount());
    view_.processaEventos();
}

void GeraOrdax::Le(const QString& sql, const std::function<void()>& leitura) {
    Q_UNUSED(sql);
    if (AoPedirLeitura) AoPedirLeitura(*this);
    aguardaLeitura(leitura, -1);
}

bool GeraOrdax::ServidorResponde() {
    if (!conexao_ || !conexao_->connected()) return false;
    bool responde = false;
    try {
        aguardaLeitura([this, &responde] { responde = conexao_->ping(); }, kLimiteRespostaMs);
    } catch (...) {
        return false;
    }
    return responde;
}

void GeraOrdax::aguardaLeitura(const std::function<void()>& leitura, qint64 limiteMs) {
    // A read asked for by an event taken while another runs waits behind it on the read thread.
    db::ReadWorker::Read pedido;
    leitor_.start(pedido, leitura);
    // Most reads end within the first slice, the events taken at the window's own pace.
    if (leitor_.waitFor(pedido, 20)) {
        db::ReadWorker::finish(pedido);
        return;
    }
    QElapsedTimer relogio;
    relogio.start();
    qint64 paradaEm = -1;
    bool rompeu = false;
    QString servidor;
    std::exception_ptr falhaEventos;
    do {
        try {
            view_.processaEventos();
        } catch (...) {
            // Raised once the read has ended: the connection is never left to a running read.
            if (!falhaEventos) falhaEventos = std::current_exception();
        }
        if (!conexao_) continue;
        const qint64 decorrido = relogio.elapsed();
        const bool parar = GeracaoCancelada || falhaEventos || (limiteMs >= 0 && decorrido >= limiteMs);
        if (parar && paradaEm < 0) {
            paradaEm = decorrido;
            conexao_->cancelOperation();
        } else if (paradaEm >= 0 && !rompeu && decorrido - paradaEm >= kRompeMs) {
            rompeu = true;
            conexao_->breakOff();
        }
        if (servidor.isEmpty() && decorrido >= kAvisoServidorMs) {
            servidor = conexao_->params().server();
            if (!servidor.isEmpty()) view_.aguardaServidor(servidor);
        }
    } while (!leitor_.waitFor(pedido, 20));
    if (!servidor.isEmpty()) view_.aguardaServidor(QString());
    if (rompeu) conexao_->disconnect();
    if (falhaEventos) std::rethrow_exception(falhaEventos);
    if (paradaEm >= 0) {
        // Stopped, whether the engine took the cancel or the read ended first (a cancel that
        // reaches the engine before the read has begun there is not kept): its rows are not used.
        try {
            db::ReadWorker::finish(pedido);
        } catch (...) {
        }
        throw LeituraInterrompida{};
    }
    db::ReadWorker::finish(pedido);
}

void GeraOrdax::Trabalha(const std::function<void(const std::atomic<bool>& parar)>& tarefa,
                         const std::function<void()>& aCada) {
    std::atomic<bool> parar{false};
    const std::function<void()> trabalho = [&] {
        // A step of the folder layer tried again waits until "Fechar".
        const compartilhada::EsperaReintento espera([&parar] { return !parar.load(); });
        tarefa(parar);
    };
    db::ReadWorker::Read pedido;
    leitor_.start(pedido, trabalho);
    std::exception_ptr falhaEventos;
    while (!leitor_.waitFor(pedido, 20)) {
        try {
            view_.processaEventos();
            if (aCada) aCada();
        } catch (...) {
            // Raised once the task has ended: it is never left running.
            if (!falhaEventos) falhaEventos = std::current_exception();
        }
        if (GeracaoCancelada || falhaEventos) parar = true;
    }
    if (falhaEventos) std::rethrow_exception(falhaEventos);
    db::ReadWorker::finish(pedido);
}

LeituraSemTravar::LeituraSemTravar(GeraOrdax& kit, db::Connection& conexao)
    : kit_(kit), conexao_(conexao), pulso_([&kit] { kit.view().processaEventos(); }, 50) {
    conexao_.setReadRunner(
        [&kit](const QString& sql, const std::function<void()>& leitura) { kit.Le(sql, leitura); });
    kit_.conexao_ = &conexao;
}

LeituraSemTravar::~LeituraSemTravar() {
    conexao_.setReadRunner(nullptr);
    kit_.conexao_ = nullptr;
}

void GeraOrdax::Proximo_Registro() {
    if (desdeGravacao_.isValid() && desdeGravacao_.hasExpired(1000)) descarrega();
    cdsAux_.next();
    view_.avancaProgressoParcial();
    view_.processaEventos();
    // "Fechar" ends the walk at once: the writer's loop sees the end, and the file in hand is
    // closed as interrupted.
    if (GeracaoCancelada && !cdsAux_.eof()) {
        interrompido_ = true;
        cdsAux_.last();
        cdsAux_.next();
    }
}

void GeraOrdax::AnexaDocumento(const QString& caminho) {
    if (!DocumentosAnexos.contains(caminho)) DocumentosAnexos << caminho;
}

QString GeraOrdax::LocalizaDocumento(const QString& nome) {
    const compartilhada::Pasta& pasta = pastaArquivos();
    const QString achado = pasta.localiza(nome);
    if (achado.isEmpty() || pasta.achado(achado) == compartilhada::Achado::Pasta) return QString();
    return PastaArquivos + achado;
}

int GeraOrdax::GravaDocumento(const QString& nome, const QByteArray& dados) {
    return pastaArquivos().grava(nome, dados);
}

void GeraOrdax::ZeraContadores() {
    TotalErros = 0;
    ErrosDuplicados = 0;
    ErrosArquivo = 0;
    StatusArquivo.clear();
    LogAdvertencia = false;
}

void GeraOrdax::CriaLog() {
    chavesLog_.clear();
    linhasChaves_ = 0;
    CdsLog.close();
    CdsLog.clearFields();
    using ds::FieldDef;
    using ds::FieldType;
    CdsLog.addField(FieldDef::make(QStringLiteral("STATUS"), FieldType::FixedChar, 11));
    CdsLog.addField(FieldDef::make(QStringLiteral("TIPOARQUIVO"), FieldType::FixedChar, 50));
    CdsLog.addField(FieldDef::make(QStringLiteral("ARQUIVO"), FieldType::FixedChar, 50));
    CdsLog.addField(FieldDef::make(QStringLiteral("REGISTRO"), FieldType::Integer));
    CdsLog.addField(FieldDef::make(QStringLiteral("DESCRICAO"), FieldType::FixedChar, 5000));
    CdsLog.addField(FieldDef::make(QStringLiteral("RESOLVER"), FieldType::FixedChar, 5000));
    CdsLog.addField(FieldDef::make(QStringLiteral("DATA"), FieldType::Date));
    CdsLog.addField(FieldDef::make(QStringLiteral("HORA"), FieldType::Time));
    CdsLog.createDataSet();
}

namespace {
// The log's text fields that tell a repeated error, with their widths.
constexpr int kLarguraStatus = 11, kLarguraTipoArquivo = 50, kLarguraArquivo = 50, kLarguraDescricao = 5000;
}  // namespace

// A row matches a new error when each of these fields, as the row holds it (cut to its width) and
// without trailing blanks, equals the new text without trailing blanks: a text longer than its
// field matches no row. The key of a text that cannot match is empty.
QString GeraOrdax::chaveLog(const QString& status, const QString& tipoArquivo, const QString& arquivo,
                            const QString& descricao) {
    QString chave;
    const std::pair<const QString*, int> campos[] = {
        {&status, kLarguraStatus}, {&tipoArquivo, kLarguraTipoArquivo}, {&arquivo, kLarguraArquivo},
        {&descricao, kLarguraDescricao}};
    for (const auto& [texto, largura] : campos) {
        const QString t = ds::convert::withoutTrailingBlanks(*texto);
        if (t.size() > largura) return QString();
        chave += QString::number(t.size()) + u':' + t;
    }
    return chave;
}

// A row with an empty field (held as null) matches no error.
QString GeraOrdax::chaveLinhaLog() {
    QString textos[4];
    const char* campos[] = {"STATUS", "TIPOARQUIVO", "ARQUIVO", "DESCRICAO"};
    for (int i = 0; i < 4; ++i) {
        const ds::Field& f = CdsLog.fieldByName(QLatin1String(campos[i]));
        if (f.isNull()) return QString();
        textos[i] = f.asString();
    }
    return chaveLog(textos[0], textos[1], textos[2], textos[3]);
}

bool GeraOrdax::logTem(const QString& chave) {
    if (CdsLog.filtered()) CdsLog.setFiltered(false);
    if (CdsLog.recordCount() != linhasChaves_) {
        chavesLog_.clear();
        for (CdsLog.first(); !CdsLog.eof(); CdsLog.next()) chavesLog_.insert(chaveLinhaLog());
        linhasChaves_ = CdsLog.recordCount();
    }
    return !chave.isEmpty() && chavesLog_.contains(chave);
}

void GeraOrdax::Log(const QString& TIPOARQUIVO, const QString& ARQUIVO, const QString& DESCRICAO,
                    const QString& RESOLVER, int REGISTRO) {
    if (!CdsLog.active()) CriaLog();
    StatusArquivo = LogAdvertencia ? QStringLiteral("ADVERTENCIA") : QStringLiteral("ERRO");
    bool existe;
    const QString textos[] = {TIPOARQUIVO, ARQUIVO, DESCRICAO};
    if (std::any_of(std::begin(textos), std::end(textos), [](const QString& t) { return t.endsWith(u'*'); })) {
        // A text ending in "*" matches the rows that begin with the rest: the log's filter decides.
        CdsLog.setFilter(
            QStringLiteral("STATUS = %1 AND TIPOARQUIVO = %2 AND ARQUIVO = %3 AND DESCRICAO = %4")
                .arg(TextoSql(StatusArquivo), TextoSql(TIPOARQUIVO), TextoSql(ARQUIVO), TextoSql(DESCRICAO)));
        CdsLog.setFiltered(true);
        existe = CdsLog.recordCount() > 0;
        CdsLog.setFiltered(false);
    } else {
        existe = logTem(chaveLog(StatusArquivo, TIPOARQUIVO, ARQUIVO, DESCRICAO));
    }
    if (existe) {
        CdsLog.first();
        ++ErrosDuplicados;
        view_.contadorDuplicados(QString::number(ErrosDuplicados) +
                                 (ErrosDuplicados > 1 ? QStringLiteral(" Erros Ignorados Duplicados.")
                                                      : QStringLiteral(" Erro Ignorados Duplicados.")));
    } else {
        if (!LogAdvertencia) {
            ++TotalErros;
            ++ErrosArquivo;
            view_.contadorErros(QString::number(TotalErros) + (TotalErros > 1
                                                                   ? QStringLiteral(" Erros Encontrados.")
                                                                   : QStringLiteral(" Erro Encontrado.")));
        }
        CdsLog.append();
        CdsLog.fieldByName(QStringLiteral("STATUS")).setAsString(StatusArquivo);
        CdsLog.fieldByName(QStringLiteral("TIPOARQUIVO")).setAsString(TIPOARQUIVO);
        CdsLog.fieldByName(QStringLiteral("ARQUIVO")).setAsString(ARQUIVO);
        CdsLog.fieldByName(QStringLiteral("REGISTRO")).setAsInteger(REGISTRO);
        CdsLog.fieldByName(QStringLiteral("DESCRICAO")).setAsString(DESCRICAO);
        CdsLog.fieldByName(QStringLiteral("RESOLVER")).setAsString(RESOLVER);
        const QDateTime agora = QDateTime::currentDateTime();
        CdsLog.fieldByName(QStringLiteral("DATA")).setAsDate(agora.date());
        CdsLog.fieldByName(QStringLiteral("HORA"))
            .setAsTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
        CdsLog.post();
        chavesLog_.insert(chaveLinhaLog());
        ++linhasChaves_;
    }
    view_.processaEventos();
    LogAdvertencia = false;
}
