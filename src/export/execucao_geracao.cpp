#include "execucao_geracao.h"

#include "common/message_dialog.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "export/parametros_kavro.h"
#include "platform/db/db_error.h"
#include "platform/db/win1252.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"
#include "platform/zip/zip_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace {

const QString CR = QStringLiteral("\r");
const QString DQ = QStringLiteral("\"");

QString titulo() {
    return QString::fromUtf8(kTituloAplicacao);
}

void aviso(const QString& texto) {
    ui::Dialogs::current().warning(QStringLiteral("Atenção"), texto);
}
void mensagem(const QString& texto) {
    ui::Dialogs::current().information(titulo(), texto);
}
void erro(const QString& texto) {
    ui::Dialogs::current().error(QStringLiteral("ERRO"), texto);
}

// The entity code of the entity combo's text ("0001 - ...") as an integer text, or empty.
QString codigoEntidade(const QString& texto) {
    bool ok = false;
    const int codigo = texto.left(4).trimmed().toInt(&ok);
    return ok ? QString::number(codigo) : QString();
}

// The apportionment dialog of the payment checks: "&Vou efetuar!" (Yes) / "&Já efetuei!" (No).
int dialogoRateio(const QString& texto) {
    return MsgDlgPersonalizado(
        texto, ui::DlgType::Information, ui::mbYes | ui::mbNo, QStringLiteral("DIARIO TCE"),
        {QStringLiteral("&Vou efetuar!"), QStringLiteral("&Já efetuei!")}, 0, ui::mrYes);
}

const QString kMenuRateio = QStringLiteral(
    "Entre no módulo contas, no menu \"Conta Corrente\" - \"6-Ordem de pagamento\" - "
    "\"6-Efetuar Rateio dos cheques p/ empenhos\"!");

// Whether `arquivo` is known to be no longer, byte for byte, what the run closed: gone, something
// other than a regular file in its place (a link is not followed), a second name given to it (it is
// someone's other file too), or other bytes. A file that cannot be read is not known to be altered.
bool alterado(const compartilhada::Pasta& pasta, const QString& nome, const GeraOrdax::Gravado& gravado) {
    int fd = -1;
    if (const int erro = pasta.abreArquivo(nome, fd))
        return erro == ENOENT || erro == ELOOP || erro == EINVAL || erro == EISDIR || erro == EMLINK;
    const auto fecha = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (st.st_size != gravado.tamanho) return true;
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    uLong crc = crc32_z(0, nullptr, 0);
    for (;;) {
        const ssize_t lidos = ::read(fd, bloco.data(), size_t(bloco.size()));
        if (lidos < 0) return false;
        if (lidos == 0) break;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bloco.constData()), size_t(lidos));
    }
    return quint32(crc) != gravado.crc32;
}

// A folder of the run that could not be opened (`qual`: "a pasta", "a pasta de dados"), named with
// why: nothing was written or removed in it.
ErroArquivoPasta pastaNaoAberta(const QString& qual, const QString& caminho, int erro) {
    return ErroArquivoPasta(
        QStringLiteral(
            "Não foi possível abrir %1 \"%2\": %3. Nenhum arquivo desta pasta foi gravado ou apagado.")
            .arg(qual, QDir::cleanPath(caminho), compartilhada::motivoLeitura(erro, 0, true)) +
        CR + CR +
        QStringLiteral("Confira a conexão com a pasta e o acesso a ela e gere os arquivos novamente."));
}

}  // namespace

ExecucaoGeracao::ExecucaoGeracao(GeraOrdax& kit, TDM& dm, JanelaGeracao& janela, EtapasGeracao etapas)
    : kit_(kit), dm_(dm), janela_(janela), etapas_(std::move(etapas)) {
    pastaPrograma = [] { return LocalProgramaAtual().pasta; };
    pastaDados = [] { return Retorna_Caminho(QStringLiteral("D")); };
    pastaTabelas = [] { return Retorna_Caminho(QStringLiteral("TD")); };
}

QString ExecucaoGeracao::arquivoPrograma(const QString& nome) const {
    return QDir(pastaPrograma()).filePath(nome);
}

bool ExecucaoGeracao::existeLinha(const QString& sql) {
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(sql);
    dm_.CdsAux.open();
    const bool existe = !dm_.CdsAux.isEmpty();
    dm_.CdsAux.close();
    return existe;
}

void ExecucaoGeracao::salvaLog() {
    GravaArquivoTrabalho(kit_.CdsLog, arquivoPrograma(QStringLiteral("LOG_ERROS.XML")));
}

ExecucaoGeracao::Resultado ExecucaoGeracao::BtnConfirmaClick(const OpcoesGeracao& opcoes) {
    auto liberaJanela = [this] {
        kit_.AbandonaArquivo();
        janela_.habilitaConfirmar(true);
        janela_.habilitaZipar(true);
    };
    // A file or folder the run cannot write or take ends it, telling which and why; the folders
    // held are let go before the message.
    auto falhou = [&](const QString& mensagem) {
        liberaJanela();
        posse_.reset();
        posseDados_.reset();
        janela_.limpaRotulosProgresso();
        erro(mensagem + CR + CR + QStringLiteral("Geração interrompida!"));
        return Resultado::Falhou;
    };
    // The folders held are let go whichever way the run ends, after the file in hand was closed;
    // a set's folder that the run made and left empty goes with its hold.
    const auto soltaPasta = qScopeGuard([this] {
        // What the registers have not written yet goes through the folders while they are held.
        if (registros_) registros_->soltaPastas();
        posse_.reset();
        posseDados_.reset();
        kit_.usaPasta(nullptr);
        // Only the folder held, when it is still at its name (a folder put there meanwhile stays).
        if (!nomeConjunto_.isEmpty() && pastaSaida_.nomeDe(nomeConjunto_, pastaConjunto_))
            pastaSaida_.removePasta(nomeConjunto_);
        nomeConjunto_.clear();
        pastaConjunto_ = {};
        pastaSaida_ = {};
        pastaDados_ = {};
    });
    LeituraSemTravar leitura(kit_, dm_.Conexao);
    // A look-up of a file or folder that the share answered with a momentary error is tried again
    // with the window answering and saying so; "Fechar" ends the wait.
    const compartilhada::EsperaReintento espera([this] {
        janela_.registroAtual(QStringLiteral("A pasta não respondeu: tentando de novo..."));
        janela_.processaEventos();
        return !kit_.GeracaoCancelada;
    });
    // Whichever way the run ends, the data module's datasets it used are left at rest for the
    // next run and the other screens.
    const auto repousa = qScopeGuard([this] {
        dm_.RepousaAuxiliares();
        RepousaDataset(dm_.CdsGerarLnc);
    });
    try {
        return executa(opcoes);
    } catch (const LeituraInterrompida&) {
        // "Fechar" stopped a query: the file in hand ends as interrupted, as at the next record; a
        // write it reports failed at its close is told.
        if (const auto falha = kit_.AbandonaArquivo()) return falhou(falha->mensagem());
        return encerraCancelada();
    } catch (const ErroGravacaoArquivo& e) {
        return falhou(e.mensagem());
    } catch (const ErroArquivoPasta& e) {
        return falhou(e.mensagem());
    } catch (const db::DbError& e) {
        liberaJanela();
        // A server gone in the middle of a read may answer with a statement's own error ("Cursor
        // is not open") in place of the network's: the connection tells whether it was lost, and
        // a lost one is raised as such, so the handler tells the user and connects again. It is
        // asked on the read thread: a server that does not answer leaves the window answering.
        if (!ConexaoPerdida(e) && dm_.Conexao.connected() && !kit_.ServidorResponde())
            throw db::DbError(e.message(), db::isc::lost_db_connection, e.sqlCode(), e.sqlState());
        throw;
    } catch (...) {
        liberaJanela();
        throw;
    }
}

bool ExecucaoGeracao::verificacoesIniciais(const OpcoesGeracao& o) {
    if (o.textoMes == QString::fromUtf8(kSemFinalizacaoDiario)) {
        mensagem(QStringLiteral("Sem a finalização do diário! Geração não permitida!"));
        return false;
    }
    kit_.ZeraContadores();
    kit_.AmpDspCarregado = false;
    if (o.textoTipo.trimmed().isEmpty()) {
        aviso(QStringLiteral("Informe o Tipo de Geração!"));
        janela_.focaTipo();
        return false;
    }
    if (RetiraEspacos(o.pasta).isEmpty()) {
        aviso(QStringLiteral("Informe o caminho onde os arquivos seräo gerados!"));
        janela_.abreDialogoPasta();
        return false;
    }
    // The chosen folder as it stands (a link to a folder is the user's choice); a share that does not
    // answer is asked again. Only a folder that is not there is told as missing; one that keeps not
    // answering or cannot be opened is told with why.
    {
        compartilhada::Pasta escolhida;
        const int erroPasta = compartilhada::Pasta::abre(o.pasta, escolhida, true);
        if (erroPasta == ENOENT || erroPasta == ENOTDIR) {
            aviso(QStringLiteral("Local onde o Arquivo será gerado Inexistente!"));
            janela_.abreDialogoPasta();
            return false;
        }
        if (erroPasta != 0) {
            const QString confira =
                compartilhada::momentaneo(erroPasta)
                    ? QStringLiteral("Confira a conexão com a pasta e confirme novamente.")
                    : QStringLiteral("Confira o acesso à pasta, ou escolha outra, e confirme novamente.");
            aviso(QStringLiteral("Não foi possível ver a pasta \"%1\", onde os arquivos serão gerados: %2.")
                      .arg(o.pasta, compartilhada::motivoLeitura(erroPasta, 0, true)) +
                  CR + CR + confira);
            return false;
        }
    }
    // Nothing is written, removed or changed, here or in the database, before the run holds its
    // set's folder (and, for the annual set, the data folder where it rewrites AMP_DSP.XML).
    if (!tomaPastas(o)) return false;

    ParametrosKavro p;
    p.CAMINHO = o.pasta;
    p.EDTORGAO = o.orgao;
    p.EDTUNIDADE = o.unidade;
    p.COMBOTIPO = o.tipo;
    p.COMBOMES = o.indiceMes;
    p.COMBOTIPOENT = o.indiceEntidade;
    p.CHECKZIPAR = o.zipar;
    p.CHECKDOTACAO = o.dotacao2012;
    p.COMBODESCREXTRA = o.descricaoExtra;
    p.CHECKFAZREG93 = o.fazReg93;
    try {
        // Read and saved through the data folder held (opened for this alone when the run does not
        // hold it); one that cannot be opened is told by the file's own path.
        compartilhada::Pasta propria;
        if (pastaDados_.aberta())
            p.Grava(pastaDados_);
        else if (compartilhada::Pasta::abre(pastaDados(), propria) == 0)
            p.Grava(propria);
        else
            p.Grava(QDir(pastaDados()).filePath(QString::fromLatin1(kArquivoParametros)));
    } catch (const std::runtime_error& e) {
        throw ErroArquivoPasta(QString::fromUtf8(e.what()));
    }

    janela_.contadorErros(QStringLiteral("..."));
    janela_.contadorDuplicados(QStringLiteral("..."));
    janela_.ativaPrimeiraPagina();
    janela_.limpaSql();

    if (existeLinha(QStringLiteral("select a.codaudesp from TabEmpresa a where a.codaudesp is null"))) {
        mensagem(QStringLiteral("Existe entidade sem código configurado em Configurações. ") + CR +
                 QStringLiteral(
                     "Por favor, configure o código de órgão para cada entidade antes de gerar o arquivo.") +
                 CR + CR + QStringLiteral("Processo Cancelado!"));
        return false;
    }
    if (existeLinha(QStringLiteral(
            "select A.ficha from recdis a where (A.cod_ms is null or A.COD_MS = '') and a.extra = 'N' "))) {
        mensagem(
            QStringLiteral("Existe Conta de Receita sem referência para as Contas de Receita do TCE ") + CR +
            QStringLiteral("nas Fichas de Receitas.") + CR +
            QStringLiteral("Por favor, acesse o formulário CONFIG. RECEITAS e configure o código de cada ") +
            CR + QStringLiteral("Conta de Receita que ainda esteja em branco.") + CR + CR +
            QStringLiteral("Processo Cancelado!"));
        return false;
    }
    // A month after January needs the send-control record of the month before. Without an
    // entity there is nothing to look up: the monthly checks below stop such a run.
    const QString mes = o.textoMes.left(2);
    const QString entidade = codigoEntidade(o.textoEntidade);
    if (!mes.isEmpty() && mes > QLatin1String("01") && !entidade.isEmpty()) {
        bool ok = false;
        const int m = mes.toInt(&ok);
        if (ok && !existeLinha(QStringLiteral(
                                   "select * from tce_envio where uf  = ( select est   from cadcli )    and "
                                   "ano = ( select mexer from cadcli )   and empresa = ") +
                               entidade + QStringLiteral("   and mes = ") + QString::number(m - 1))) {
            mensagem(
                QStringLiteral("Não existe registro de controle do envio do mês anterior.") + CR +
                QStringLiteral(
                    "Acesse no ORDAX > Cadastros > Controle de Envios e registre o mês anterior enviado.") +
                CR + CR + QStringLiteral("Processo Cancelado!"));
            return false;
        }
    }
    return true;
}

void ExecucaoGeracao::defineEstado(const OpcoesGeracao& o) {
    if (o.tipo == 1) {
        kit_.EmpresaGeracao = codigoEntidade(o.textoEntidade);
    } else {
        dm_.CdsAux.close();
        dm_.CdsAux.setCommandText(QStringLiteral("SELECT Empresa   FROM TABEMPRESA  WHERE Tipo_Tce = '1' "));
        dm_.CdsAux.open();
        kit_.EmpresaGeracao =
            dm_.CdsAux.isEmpty() ? QString() : dm_.CdsAux.fieldByName(QStringLiteral("EMPRESA")).asString();
        dm_.CdsAux.close();
    }
    if (!dm_.CdsCliente.active()) dm_.CdsCliente.open();
    dm_.CdsCliente.first();
    kit_.AnoExercicio = dm_.CdsCliente.fieldByName(QStringLiteral("MEXER")).asString().trimmed();
    const QString mm = o.textoMes.left(2);
    kit_.MesReferencia = mm;
    kit_.MesAno = mm + kit_.AnoExercicio.mid(2, 2);
    bool ok = false;
    const int mes = mm.toInt(&ok);
    if (ok && mes >= 1 && mes <= 12) {
        kit_.DataInicial = QStringLiteral("01/") + mm + u'/' + kit_.AnoExercicio;
        const QString ultimo = QString::number(DiasDoMes(kit_.DataInicial)).rightJustified(2, u'0');
        kit_.DataFinal = ultimo + u'/' + mm + u'/' + kit_.AnoExercicio;
        kit_.DataInicialSQL = QStringLiteral("01.") + mm + u'.' + kit_.AnoExercicio;
        kit_.DataFinalSQL = ultimo + u'.' + mm + u'.' + kit_.AnoExercicio;
    } else {
        // An annual run has no month: the period dates stay empty.
        kit_.DataInicial.clear();
        kit_.DataFinal.clear();
        kit_.DataInicialSQL.clear();
        kit_.DataFinalSQL.clear();
    }
}

bool ExecucaoGeracao::verificacoesMensais(const OpcoesGeracao& o) {
    if (o.textoMes.trimmed().isEmpty() || o.textoMes == QString::fromUtf8(kSemFinalizacaoDiario)) {
        mensagem(QStringLiteral("Necessário Executar a Rotina de Lançamento Mensal no Módulo ") + DQ +
                 QStringLiteral("DIÁRIO") + DQ + u'.' + CR + CR + QStringLiteral("Processo Cancelado!"));
        janela_.habilitaMes(true);
        janela_.focaMes();
        janela_.habilitaConfirmar(true);
        return false;
    }
    if (o.textoEntidade.trimmed().isEmpty()) {
        aviso(QStringLiteral("Informe o Tipo de Balancete para a geração dos Arquivos!"));
        janela_.limpaRotulosProgresso();
        janela_.limpaOrgaoUnidade();
        janela_.habilitaConfirmar(true);
        janela_.focaEntidade();
        return false;
    }
    if (o.orgao.trimmed().isEmpty()) {
        mensagem(QStringLiteral("Código do Orgão Necessário para realizar a Geração do Balancete.") + CR +
                 CR + QStringLiteral("Processo Cancelado!"));
        janela_.focaOrgao();
        return false;
    }
    if (o.unidade.trimmed().isEmpty()) {
        mensagem(QStringLiteral("Código de Unidade Necessária para realizar a Geração do Balancete.") + CR +
                 CR + QStringLiteral("Processo Cancelado!"));
        janela_.focaUnidade();
        return false;
    }
    return true;
}

bool ExecucaoGeracao::verificaRateios() {
    // The period's dates carry the year of the client row: quoted like any text.
    const QString inicio = TextoSql(kit_.DataInicialSQL);
    const QString fim = TextoSql(kit_.DataFinalSQL);
    dm_.CdsAux.close();
    dm_.CdsAux.setCommandText(
        QStringLiteral(
            "SELECT   ORDPAG.ORDPG FROM   ORDPAG   LEFT JOIN RATEIO_PAGAMENTO RP ON RP.ORDPG = ORDPAG.ORDPG "
            "WHERE   ID IS NULL   AND ORDPAG.COMP = 'S'   AND ORDPAG.DTPAG >= ") +
        inicio + QStringLiteral(" ") + QStringLiteral("  AND ORDPAG.DTPAG <= ") + fim + QStringLiteral(" ") +
        QStringLiteral("  AND ORDPAG.EMPRESA = ") + TextoSql(kit_.EmpresaGeracao));
    dm_.CdsAux.open();
    if (!dm_.CdsAux.isEmpty()) {
        const QString ordem = dm_.CdsAux.fieldByName(QStringLiteral("ORDPG")).asString();
        dm_.CdsAux.close();
        const int r = dialogoRateio(
            QStringLiteral("Foram encontrados alguns pagamentos sem especificação do empenho!") + CR +
            kMenuRateio);
        if (r == ui::mrYes) return false;
        if (r == ui::mrNo) {
            aviso(QStringLiteral(
                      "Se o Rateio já foi efetuado. Então verifique um possível problema com a ORDEM DE "
                      "PAGAMENTO N.") +
                  ordem + u'!');
            return false;
        }
    }
    dm_.CdsAux.close();

    const QString P =
        QStringLiteral(
            "  (SELECT     SUM(A.VAPAG)    FROM      DESSUB A    WHERE      A.PKEMP = B.PKEMP      "
            "AND A.NUMSUB = B.NUMSUB      AND A.DTPAG >= ") +
        inicio + QStringLiteral(" ") + QStringLiteral("     AND A.DTPAG <= ") + fim + QStringLiteral(" ) ");
    dm_.CdsAux.setCommandText(
        QStringLiteral(
            "SELECT   B.PKEMP,  B.nempg,   B.EMPRESA,   B.NUMSUB,   B.ordpgseq,   SUM(B.VALOR) as RATEIO,") +
        P + QStringLiteral(" as DESSUB, ") + QStringLiteral("  SUM(B.VALOR) -  ") + P +
        QStringLiteral(" as DIF ") + QStringLiteral("FROM ") + QStringLiteral("  RATEIO_PAGAMENTO B ") +
        QStringLiteral("WHERE ") + QStringLiteral("  B.DTLAN >= ") + inicio + QStringLiteral(" ") +
        QStringLiteral("  AND B.DTLAN <= ") + fim + QStringLiteral(" ") +
        QStringLiteral("  AND ITEM <> '99999' ") + QStringLiteral("  AND B.EMPRESA = ") +
        TextoSql(kit_.EmpresaGeracao) + QStringLiteral("  GROUP BY 1, 2, 3, 4, 5 ") +
        QStringLiteral("  HAVING CAST(SUM(B.VALOR) AS NUMERIC(14,2)) <> CAST(") + P +
        QStringLiteral(" as NUMERIC(14,2)) "));
    dm_.CdsAux.open();
    if (!dm_.CdsAux.isEmpty()) {
        auto campo = [&](const char* nome) {
            return dm_.CdsAux.fieldByName(QString::fromLatin1(nome)).asString();
        };
        const QString texto =
            QStringLiteral("Foram encontrados alguns Empenhos com problemas no rateio de pagamento!") + CR +
            kMenuRateio + CR + CR + QStringLiteral("Entidade: ") + campo("EMPRESA") + CR +
            QStringLiteral("Empenho: ") + campo("NEMPG") + CR + QStringLiteral("Nº. Parcela: ") +
            campo("NUMSUB") + CR + QStringLiteral("Nº. Ordem Pagto.: ") + campo("ORDPGSEQ") + CR + CR +
            QStringLiteral("Obs.: Caso não dê certo, utilize tambem no Contas o Menu ") +
            QStringLiteral("\"Relatorios > 1.Boletim Caixa > 1.Analisar Inconsistências\"") +
            QStringLiteral(" para verificar possiveis diferenças nos pagamentos.");
        dm_.CdsAux.close();
        const int r = dialogoRateio(texto);
        if (r == ui::mrYes) return false;
        if (r == ui::mrNo) {
            aviso(QStringLiteral(
                "Se o Rateio já foi efetuado, então verifique um possível problema com o Pagamento do "
                "Empenho citado."));
            return false;
        }
    }
    dm_.CdsAux.close();
    return true;
}

void ExecucaoGeracao::executaEscritores(const std::vector<Escritor>& escritores, ContextoGeracao& contexto) {
    // The writers only read: one transaction for all their queries instead of two per query (the
    // prepare's and the fetch's). Committed whatever happens, as each query was before.
    // Begun and committed on the run's read thread, as its reads are: a server that stops
    // answering there leaves the window answering.
    db::Connection& conexao = dm_.Conexao;
    const bool propria = conexao.connected() && !conexao.inTransaction();
    if (propria) kit_.Le(QString(), [&] { conexao.startTransaction(); });
    const auto encerra = [&] {
        if (propria && conexao.inTransaction()) kit_.Le(QString(), [&] { conexao.commit(); });
    };
    try {
        for (const Escritor& e : escritores) {
            if (kit_.GeracaoCancelada) break;
            // A folder no longer surely held is no longer written: what would follow is no true set.
            // "Fechar" pressed while the share was asked again ends the run as cancelled.
            const QString perda = reservaPerdida();
            if (kit_.GeracaoCancelada) break;
            if (!perda.isEmpty()) throw ErroArquivoPasta(perda);
            // Each writer leaves the scratch chains at rest, the next one's queries never meeting
            // the index or filter of the last, whether it ended or failed.
            RepousoAuxiliares repouso(dm_);
            if (e.gera) e.gera(contexto);
        }
    } catch (...) {
        // The failure told is the first one: a connection broken off by "Fechar" cannot commit.
        try {
            encerra();
        } catch (const db::DbError&) {
        } catch (const LeituraInterrompida&) {
        }
        throw;
    }
    encerra();
}

namespace {

// Why a name cannot go into the court's archive as it is: a separator of another system, a
// control character, bytes that are not UTF-8; empty when it can.
QString nomeImproprio(const compartilhada::Pasta::Item& item) {
    if (item.nome.isEmpty()) return QStringLiteral("o nome tem caracteres que não são de texto");
    if (item.nome.contains(u'\\')) return QStringLiteral("o nome tem uma barra invertida (\\)");
    for (const QChar c : item.nome)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("o nome tem um caractere de controle");
    return QString();
}

// A name as the user can read it in a message: bytes that are not text shown as "?", control
// characters left out.
QString nomeLegivel(const compartilhada::Pasta::Item& item) {
    QString r;
    for (const QChar c : QString::fromUtf8(item.bruto))
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            r += c == QChar::ReplacementCharacter ? QChar(u'?') : c;
    return r;
}

// A span of time in the user's words: whole minutes, or seconds under one.
QString duracaoLegivel(qint64 ms) {
    const qint64 minutos = ms / 60000;
    if (minutos > 1) return QStringLiteral("%1 minutos").arg(minutos);
    if (minutos == 1) return QStringLiteral("1 minuto");
    const qint64 segundos = ms / 1000;
    return segundos == 1 ? QStringLiteral("1 segundo") : QStringLiteral("%1 segundos").arg(segundos);
}

QString tamanhoLegivel(qint64 bytes) {
    constexpr qint64 kMB = 1024 * 1024;
    if (bytes >= 1024 * kMB) return QStringLiteral("%1 GB").arg(QString::number(double(bytes) / (1024 * kMB), 'f', 1).replace(u'.', u','));
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / kMB, 'f', 1).replace(u'.', u','));
}

// By name, the sub-folders last.
void ordenaPorNome(std::vector<compartilhada::Pasta::Item>& itens) {
    std::sort(itens.begin(), itens.end(), [](const auto& a, const auto& b) {
        const bool pa = a.tipo == compartilhada::Achado::Pasta, pb = b.tipo == compartilhada::Achado::Pasta;
        if (pa != pb) return pb;
        const int c = QString::fromUtf8(a.bruto).compare(QString::fromUtf8(b.bruto));
        return c != 0 ? c < 0 : a.bruto < b.bruto;
    });
}

// A document packed with the court's files that is larger than this is told to the user.
constexpr qint64 kDocumentoGrande = 50LL * 1024 * 1024;

}  // namespace

// A second name of another file (someone's private one, maybe) is left out and told.
bool ExecucaoGeracao::segundoNome(const compartilhada::Pasta& pasta, const QString& nome) {
    struct stat st {};
    if (pasta.achado(nome, &st) != compartilhada::Achado::Arquivo || st.st_nlink <= 1) return false;
    deixados_ << QStringLiteral("\"%1\" (%2)").arg(pasta.caminhoDe(nome), compartilhada::motivoLeitura(EMLINK, 0));
    segundosNomes_ << deixados_.last();
    return true;
}

QStringList ExecucaoGeracao::ArquivosAZipar() {
    deixados_.clear();
    segundosNomes_.clear();
    naoVistos_.clear();
    tamanhos_.clear();
    QStringList arquivos;
    QSet<QString> listados;
    const auto nomeNaPasta = [this](const QString& caminho) {
        return caminho.startsWith(kit_.PastaArquivos) ? caminho.mid(kit_.PastaArquivos.size())
                                                      : QFileInfo(caminho).fileName();
    };
    for (const QString& a : kit_.NomesArquivos + kit_.DocumentosAnexos) {
        const QString nome = nomeNaPasta(a);
        if (!listados.contains(nome) &&
            !(kit_.DocumentosAnexos.contains(a) && segundoNome(pastaConjunto_, nome)))
            arquivos << nome;
        listados.insert(nome);
    }
    for (const QString& a : kit_.DocumentosAnexos) {
        struct stat st {};
        if (pastaConjunto_.achado(nomeNaPasta(a), &st) == compartilhada::Achado::Arquivo)
            tamanhos_.insert(nomeNaPasta(a), qint64(st.st_size));
    }
    QStringList codigos;
    for (const auto* escritores : {&EscritoresAnuais(), &EscritoresMensais()})
        for (const Escritor& e : *escritores) codigos << QRegularExpression::escape(e.codigo);
    codigos.removeDuplicates();
    // A set's file of any period (REC0325.TXT, AMP2025.TXT, IDE.TXT).
    const QRegularExpression arquivoTribunal(
        QStringLiteral("^(%1)(\\d{4})?\\.TXT$").arg(codigos.join(u'|')), QRegularExpression::CaseInsensitiveOption);
    // Word's and editors' work files, the system's folder files.
    const QRegularExpression trabalho(QStringLiteral("^~|~$|\\.(tmp|bak|lock)$|^(thumbs\\.db|desktop\\.ini)$"),
                                      QRegularExpression::CaseInsensitiveOption);
    Listagem listagem{arquivos, listados, arquivoTribunal, trabalho};
    listaPasta(pastaConjunto_, QString(), listagem);
    return arquivos;
}

void ExecucaoGeracao::deixaPasta(const QString& caminho, int erro) {
    deixados_ << QStringLiteral("a pasta \"%1\", que não pôde ser lida (%2)")
                     .arg(caminho, compartilhada::motivoLeitura(erro, 0, true));
}

// The folder's files by name, then its sub-folders', each walked the same way through a handle of
// its own. A link is never descended: it is listed as it stands, and the packing names and refuses it.
void ExecucaoGeracao::listaPasta(const compartilhada::Pasta& pasta, const QString& prefixo, Listagem& l) {
    std::vector<compartilhada::Pasta::Item> itens;
    if (const int erro = pasta.lista(itens)) return deixaPasta(pasta.caminho(), erro);
    ordenaPorNome(itens);
    for (const compartilhada::Pasta::Item& item : itens) {
        if (item.bruto.startsWith('.')) continue;
        const QString motivo = nomeImproprio(item);
        if (!motivo.isEmpty()) {
            deixados_ << QStringLiteral("\"%1\" (%2)").arg(pasta.caminhoDe(nomeLegivel(item)), motivo);
            continue;
        }
        const QString nome = prefixo + item.nome;
        if (item.tipo == compartilhada::Achado::Pasta) {
            compartilhada::Pasta sub;
            if (const int e = pasta.subpasta(item.nome, sub); e == 0)
                listaPasta(sub, nome + u'/', l);
            else if (e == ELOOP)
                l.arquivos << nome;  // swapped for a link meanwhile: named by the packing
            else
                deixaPasta(pasta.caminhoDe(item.nome), e);
            continue;
        }
        if (item.nome.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive) ||
            l.arquivoTribunal.match(item.nome).hasMatch() || l.trabalho.match(item.nome).hasMatch() ||
            l.listados.contains(nome))
            continue;
        // What could not be looked at is neither packed nor taken for nothing: told with why.
        if (item.tipo == compartilhada::Achado::Erro) {
            deixados_ << QStringLiteral("\"%1\" (não foi possível ver o que é: %2)")
                             .arg(pasta.caminhoDe(item.nome), compartilhada::motivoLeitura(item.erro));
            naoVistos_ << deixados_.last();
            continue;
        }
        if (segundoNome(pasta, item.nome)) continue;
        l.arquivos << nome;
        struct stat st {};
        if (pasta.achado(item.nome, &st) == compartilhada::Achado::Arquivo) tamanhos_.insert(nome, qint64(st.st_size));
    }
}


bool ExecucaoGeracao::Zipar(const QString& Nome) {
    const QString arquivo = Nome + QStringLiteral(".ZIP");
    erroZip_.clear();
    regerar_ = false;
    documentosCompactados_.clear();
    if (perda_ = reservaPerdida(); !perda_.isEmpty()) {
        erroZip_ = perda_;
        regerar_ = true;
        return false;
    }
    const auto nomeNaPasta = [this](const QString& caminho) {
        return caminho.startsWith(kit_.PastaArquivos) ? caminho.mid(kit_.PastaArquivos.size())
                                                      : QFileInfo(caminho).fileName();
    };
    QHash<QString, zipper::Expected> gravados;
    for (auto it = kit_.ArquivosGravados.cbegin(); it != kit_.ArquivosGravados.cend(); ++it)
        gravados.insert(nomeNaPasta(it.key()), {it.value().tamanho, it.value().crc32});
    const QStringList arquivos = ArquivosAZipar();

    // Packed on the read thread: the window answers, shows how far it got and "Fechar" stops it.
    struct Andamento {
        std::mutex mutex;
        qint64 feitos = 0, total = 0;
        QString entrada;
    } andamento;
    int percentual = 0;
    janela_.arquivoAtual(QStringLiteral("Compactando \"") + arquivo + QStringLiteral("\" "));
    janela_.totalProgressoParcial(100);
    const auto mostra = [&] {
        qint64 feitos, total;
        QString entrada;
        {
            std::lock_guard<std::mutex> l(andamento.mutex);
            feitos = andamento.feitos;
            total = andamento.total;
            entrada = andamento.entrada;
        }
        // Never past the end, whatever the packing tells.
        const int agora = total > 0 ? int(std::clamp<qint64>(feitos * 100 / total, 0, 100)) : 0;
        for (; percentual < agora; ++percentual) janela_.avancaProgressoParcial();
        if (!entrada.isEmpty())
            janela_.registroAtual(QStringLiteral("Compactando %1 (%2%)").arg(entrada).arg(agora));
    };
    // The hold found lost right before the archive would replace the earlier one.
    struct PerdaDaReserva {
        QString texto;
    };
    try {
        kit_.Trabalha(
            [&](const std::atomic<bool>& parar) {
                zipper::zipFiles(
                    pastaConjunto_, arquivos, arquivo, gravados,
                    [&](qint64 feitos, qint64 total, const QString& entrada) {
                        {
                            std::lock_guard<std::mutex> l(andamento.mutex);
                            andamento.feitos = feitos;
                            andamento.total = total;
                            andamento.entrada = entrada;
                        }
                        // A hold a renewal found lost stops the packing there.
                        return !parar.load() && situacaoReservas(false).isEmpty();
                    },
                    [&] {
                        if (QString perda = situacaoReservas(true, &parar); !perda.isEmpty())
                            throw PerdaDaReserva{std::move(perda)};
                    });
            },
            mostra);
        // Packed whole: the bar ends full.
        {
            std::lock_guard<std::mutex> l(andamento.mutex);
            andamento.feitos = andamento.total = 1;
        }
        mostra();
        for (const QString& a : arquivos)
            if (tamanhos_.contains(a)) documentosCompactados_ << a;
        if (AposZipar) AposZipar();
        return true;
    } catch (const PerdaDaReserva& p) {
        perda_ = erroZip_ = p.texto;
        regerar_ = true;
        return false;
    } catch (const zipper::ZipError& e) {
        if (e.cancelled()) {
            if (!kit_.GeracaoCancelada && !(perda_ = situacaoReservas(false)).isEmpty()) {
                erroZip_ = perda_;
                regerar_ = true;
            }
            return false;
        }
        // A folder that refuses the archive says why, as the writers' files do.
        erroZip_ = e.systemError() == 0 ? e.message()
                                        : QStringLiteral("Não foi possível gravar na pasta %1: %2.")
                                              .arg(e.path(), compartilhada::motivoGravacao(e.systemError()));
        // A file of the run that something else changed since is not to be packed by hand.
        for (auto it = kit_.ArquivosGravados.cbegin(); it != kit_.ArquivosGravados.cend() && !regerar_; ++it)
            regerar_ = alterado(pastaConjunto_, nomeNaPasta(it.key()), it.value());
        return false;
    }
}

void ExecucaoGeracao::avisaDocumentos() {
    QStringList partes;
    const auto ficaramFora = [&partes](const QStringList& itens, const QString& conselho) {
        if (!itens.isEmpty())
            partes << QStringLiteral("Ficaram fora do arquivo compactado:") + CR + u"- " + itens.join(CR + u"- ") + CR +
                          conselho;
    };
    // A second name renamed or moved is a second name still: a copy of the document goes in its place.
    QStringList outros;
    for (const QString& d : deixados_)
        if (!segundosNomes_.contains(d) && !naoVistos_.contains(d)) outros << d;
    ficaramFora(outros, QStringLiteral("Renomeie ou mova o que deve ser enviado e gere os arquivos novamente."));
    ficaramFora(naoVistos_, QStringLiteral("Confira a conexão com a pasta e gere os arquivos novamente."));
    ficaramFora(segundosNomes_, QStringLiteral("Para enviar algum deles, ponha uma cópia do documento no lugar dele "
                                               "e gere os arquivos novamente."));
    const bool grande = std::any_of(documentosCompactados_.cbegin(), documentosCompactados_.cend(),
                                    [this](const QString& d) { return tamanhos_.value(d) > kDocumentoGrande; });
    if (grande) {
        QStringList linhas;
        for (const QString& d : documentosCompactados_)
            linhas << QStringLiteral("%1 (%2)").arg(kit_.PastaArquivos + d, tamanhoLegivel(tamanhos_.value(d)));
        partes << QStringLiteral("Foram compactados junto com os arquivos da prestação de contas os documentos:") + CR +
                      u"- " + linhas.join(CR + u"- ") + CR +
                      QStringLiteral("Algum deles é grande demais para um documento: confira se todos devem ser "
                                     "enviados ao Tribunal.");
    }
    if (!partes.isEmpty()) mensagem(partes.join(CR + CR));
}

void ExecucaoGeracao::avisaPastaMovida() {
    const QString nomeConjunto = QFileInfo(QDir::cleanPath(kit_.PastaArquivos)).fileName();
    int erro = 0;
    // A name that could not be looked at tells nothing of where the folder is.
    if (!pastaConjunto_.aberta() || pastaSaida_.nomeDe(nomeConjunto, pastaConjunto_, &erro) || erro != 0) return;
    // Where the folder held is now, as the system names it.
    const QString agora = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(pastaConjunto_.fd())).symLinkTarget();
    const QString onde = agora.isEmpty() || agora.endsWith(QLatin1String(" (deleted)"))
                             ? QStringLiteral("ficaram na pasta aberta no início da geração, que foi apagada")
                             : QStringLiteral("estão na pasta \"%1\"").arg(agora);
    mensagem(QStringLiteral("A pasta \"%1\" foi renomeada ou trocada por outra durante a geração: os arquivos "
                            "gerados %2.")
                 .arg(QDir::cleanPath(kit_.PastaArquivos), onde));
}

void ExecucaoGeracao::abrePastas(const OpcoesGeracao& o) {
    nomeConjunto_.clear();
    const QString nome = o.tipo == 0 ? QStringLiteral("PPA_LDO_LOA") : QStringLiteral("BALANCETE");
    const QString caminho = QDir::cleanPath(pastaConjunto(o));
    // The folder the user chose, as it stands now; from here on it is never looked up again.
    if (const int erro = compartilhada::Pasta::abre(o.pasta, pastaSaida_, true))
        throw pastaNaoAberta(QStringLiteral("a pasta"), o.pasta, erro);
    bool criada = false;
    const int erroCriacao = pastaSaida_.criaSubpasta(nome, &criada);
    if (criada) nomeConjunto_ = nome;
    if (erroCriacao != 0)
        throw ErroArquivoPasta(
            QStringLiteral("Não foi possível criar a pasta \"%1\", onde os arquivos seriam gerados: %2.")
                .arg(caminho, compartilhada::motivoGravacao(erroCriacao)) +
            CR + CR +
            QStringLiteral(
                "Confira a conexão com a pasta \"%1\" e o acesso a ela e gere os arquivos novamente.")
                .arg(QDir::cleanPath(o.pasta)));
    const int erro = pastaSaida_.subpasta(nome, pastaConjunto_);
    if (erro == ELOOP)
        throw ErroArquivoPasta(QStringLiteral("A pasta \"%1\" é um link simbólico (atalho), não uma pasta: "
                                              "nada é gravado através de um link. Apague o link ou escolha "
                                              "outra pasta e gere os arquivos novamente.")
                                   .arg(caminho));
    if (erro == ENOTDIR)
        throw ErroArquivoPasta(
            QStringLiteral("\"%1\" não é uma pasta, e é nela que os arquivos seriam gerados. "
                           "Apague-o ou escolha outra pasta e gere os arquivos novamente.")
                .arg(caminho));
    if (erro != 0) throw pastaNaoAberta(QStringLiteral("a pasta"), caminho, erro);
}

void ExecucaoGeracao::removeSobras() {
    zipper::removeLeftovers(pastaConjunto_);
    // The packing lock of earlier versions: the run that holds the folder owns its packing.
    pastaConjunto_.remove(QStringLiteral(".ordax-zip.lock"));
}

QString ExecucaoGeracao::pastaConjunto(const OpcoesGeracao& o) {
    return ComSeparador(o.pasta) + (o.tipo == 0 ? QStringLiteral("PPA_LDO_LOA/") : QStringLiteral("BALANCETE/"));
}

bool ExecucaoGeracao::tomaPasta(std::unique_ptr<PossePasta>& posse, const compartilhada::Pasta& pasta) {
    posse = std::make_unique<PossePasta>(pasta);
    if (posse->toma()) return true;
    const PossePasta::Dono ocupante = posse->ocupante();
    posse.reset();
    if (!kit_.GeracaoCancelada) aviso(PossePasta::mensagemOcupada(ComSeparador(pasta.caminho()), ocupante));
    janela_.habilitaConfirmar(true);
    janela_.habilitaZipar(true);
    janela_.limpaRotulosProgresso();
    return false;
}

bool ExecucaoGeracao::tomaPastas(const OpcoesGeracao& o) {
    abrePastas(o);
    if (!tomaPasta(posse_, pastaConjunto_)) return false;
    if (o.tipo != 0) return true;
    const QString dados = pastaDados();
    if (dados.isEmpty()) return true;
    // The data folder, where the annual run rewrites AMP_DSP.XML, held as the set's folder is.
    const int erro = compartilhada::Pasta::abre(dados, pastaDados_);
    if (erro == ENOENT) return true;
    if (erro == ELOOP)
        throw ErroArquivoPasta(QStringLiteral("A pasta de dados \"%1\" é um link simbólico (atalho), não uma pasta: "
                                              "nada é gravado através de um link. Ponha a própria pasta no lugar "
                                              "do link e gere os arquivos novamente.")
                                   .arg(QDir::cleanPath(dados)));
    if (erro != 0) throw pastaNaoAberta(QStringLiteral("a pasta de dados"), dados, erro);
    if (pastaDados_.mesma(pastaConjunto_)) return true;
    return tomaPasta(posseDados_, pastaDados_);
}

ExecucaoGeracao::Resultado ExecucaoGeracao::executa(const OpcoesGeracao& o) {
    // A cancel that arrives while the checks still run (they process events too) holds.
    kit_.GeracaoCancelada = false;
    if (!verificacoesIniciais(o)) return Resultado::Parado;

    kit_.CriaLog();
    salvaLog();
    defineEstado(o);

    validadores_ = std::make_unique<ValidadoresTce>(
        kit_,
        ValidadoresTce::Datasets{dm_.CdsPesqFontesRecursos, dm_.CdsPesqRec, dm_.CdsPesqFuncao,
                                 dm_.CdsPesqSubFuncao, dm_.CdsEnt, dm_.CdsAux4},
        pastaTabelas(), pastaDados());
    registros_ = std::make_unique<RegistrosCruzados>(kit_, dm_.CdsGerarLnc, dm_.CdsAux5, dm_.CdsAux6);
    registros_->MarcarTodos = o.marcarTodos;
    registros_->PastaSaida = o.pasta;
    registros_->EdtOrgao = o.orgao;
    registros_->EdtUnidade = o.unidade;
    registros_->PastaPrograma = pastaPrograma();
    registros_->PastaDados = pastaDados();
    registros_->usaPastas(&pastaSaida_, pastaDados_.aberta() ? &pastaDados_ : nullptr);
    ContextoGeracao contexto{kit_, dm_, o, *validadores_, *registros_};
    if (etapas_.Ajusta_Dados_Geracao) {
        RepousoAuxiliares repouso(dm_);
        etapas_.Ajusta_Dados_Geracao(contexto);
    }
    janela_.arquivoAtual(QStringLiteral("Iniciando Processo..."));
    janela_.registroAtual(QStringLiteral("Iniciando Processo..."));
    dm_.CdsCliConfMunic.close();
    dm_.CdsCliConfMunic.open();
    kit_.CodigoMunicipio = dm_.CdsCliConfMunic.fieldByName(QStringLiteral("COD_MUNIC")).asString();
    kit_.ContaTceAtual = dm_.CdsCliConfMunic.fieldByName(QStringLiteral("CONTATCE")).asString();
    if (etapas_.ChecagensConfiguracao) {
        RepousoAuxiliares repouso(dm_);
        etapas_.ChecagensConfiguracao(contexto);
    }

    if (kit_.TotalErros >= 1) {
        erro(QStringLiteral("Existem Configurações Inválidas!"));
        janela_.mostraAba(JanelaGeracao::Aba::Log, true);
        salvaLog();
        janela_.mostraLog();
        return Resultado::Parado;
    }
    kit_.TotalErros = 0;
    if (o.tipo == 1 && !verificacoesMensais(o)) return Resultado::Parado;

    // File phase.
    if (kit_.GeracaoCancelada) return Resultado::Cancelado;
    janela_.habilitaConfirmar(false);
    dm_.RepousaAuxiliares();
    kit_.TipoBalancete = o.textoEntidade;
    kit_.ObsArquivosGerados = QStringLiteral(" Arquivos Gerados: ") + o.textoTipo + u';';
    kit_.ZiparArquivos = o.zipar;
    kit_.NomesArquivos.clear();
    kit_.DocumentosAnexos.clear();
    kit_.ArquivosGravados.clear();
    perda_.clear();
    kit_.usaPasta(&pastaConjunto_);
    compartilhada::remove(arquivoPrograma(QStringLiteral("LOG_ERROS.XML")));
    compartilhada::remove(arquivoPrograma(QStringLiteral("CHAVE_LNC.XML")));
    registros_->Cria_Chave_Lnc();
    if (!dm_.CdsCliente.active()) dm_.CdsCliente.open();
    janela_.limpaListaArquivos();
    janela_.iniciaProgresso(1 + o.itensMarcados);

    bool zipado = false;
    if (o.tipo == 0) {
        kit_.PastaArquivos = pastaConjunto(o);
        kit_.TipoArquivo = QStringLiteral("PPA_LDO_LOA");
        removeSobras();
        executaEscritores(escritoresAnuais, contexto);
        if (kit_.GeracaoCancelada) return encerraCancelada();
        if (o.zipar) zipado = Zipar(kit_.TipoArquivo);
        if (kit_.GeracaoCancelada) return encerraCancelada();
    } else {
        kit_.PastaArquivos = pastaConjunto(o);
        kit_.TipoArquivo = QStringLiteral("BALANCETE_") + kit_.MesReferencia;
        if (etapas_.Analisa_Inconsistencias) {
            RepousoAuxiliares repouso(dm_);
            if (etapas_.Analisa_Inconsistencias(contexto)) {
                janela_.habilitaConfirmar(true);
                return Resultado::Parado;
            }
        }
        // What a packing cut short by the end of the program left behind.
        removeSobras();
        bool rateiosEmOrdem = false;
        {
            RepousoAuxiliares repouso(dm_);
            rateiosEmOrdem = verificaRateios();
        }
        if (!rateiosEmOrdem) {
            janela_.habilitaConfirmar(true);
            return Resultado::Parado;
        }
        if (o.gerarPlanoConta) {
            RepousaDataset(dm_.CdsGerarLnc);
            dm_.CdsGerarLnc.setCommandText(
                QStringLiteral(
                    "SELECT Receit, DesAld, PKEmp, Evento, Chave, OrdPgSeq, Banco, Sequencia, Extra, Conta "
                    "FROM ConDia_TCE where UG = ") +
                TextoSql(kit_.EmpresaGeracao) + QStringLiteral("  and DATAE BETWEEN ") +
                TextoSql(kit_.DataInicialSQL) + QStringLiteral(" AND ") + TextoSql(kit_.DataFinalSQL) + u' ');
            dm_.CdsGerarLnc.open();
        }
        if (kit_.GeracaoCancelada) return encerraCancelada();
        {
            RepousoAuxiliares repouso(dm_);
            registros_->Cria_Fontes_Recursos();
        }
        executaEscritores(escritoresMensais, contexto);
        dm_.CdsGerarLnc.close();
        if (kit_.GeracaoCancelada) return encerraCancelada();
        if (o.zipar) zipado = Zipar(kit_.TipoArquivo);
        if (kit_.GeracaoCancelada) return encerraCancelada();
    }
    finaliza(o, zipado);
    return Resultado::Concluido;
}

ExecucaoGeracao::Resultado ExecucaoGeracao::encerraCancelada() {
    // The files written so far stay as they were closed; a partial set is never packed, so an
    // archive of an earlier complete run stays in place. The window is closing: no outcome is
    // shown and no generation is recorded.
    dm_.CdsGerarLnc.close();
    if (kit_.CdsLog.active() && kit_.CdsLog.recordCount() > 0) salvaLog();
    janela_.habilitaConfirmar(true);
    janela_.habilitaZipar(true);
    janela_.limpaRotulosProgresso();
    return Resultado::Cancelado;
}

QString ExecucaoGeracao::textoReservaPerdida(const QString& pasta, const PossePasta::Situacao& s) {
    QString texto;
    switch (s.estado) {
        case PossePasta::Situacao::Propria:
            return QString();
        case PossePasta::Situacao::Ausente:
        case PossePasta::Situacao::Trocada:
            texto = QStringLiteral(
                        "A reserva da pasta \"%1\" para esta geração (o arquivo oculto \"%2\") foi apagada "
                        "ou trocada por outro programa ou outra estação: os arquivos gravados podem ter sido "
                        "alterados.")
                        .arg(pasta, s.ocupante.arquivo);
            break;
        case PossePasta::Situacao::DeOutra:
            texto = QStringLiteral(
                        "A pasta \"%1\" deixou de estar reservada a esta geração: outra geração de arquivos "
                        "a reservou.")
                        .arg(pasta) +
                    CR + CR + PossePasta::identificacao(s.ocupante) + CR + CR +
                    QStringLiteral("Os arquivos gravados podem ter sido alterados por aquela geração.");
            break;
        case PossePasta::Situacao::Ilegivel:
            texto = QStringLiteral(
                        "Não foi possível confirmar que a pasta \"%1\" continua reservada a esta geração: "
                        "%2. Os arquivos gravados podem ter sido alterados.")
                        .arg(pasta, s.ocupante.invalida);
            break;
        case PossePasta::Situacao::NaoRenovada:
            texto = QStringLiteral(
                        "A reserva da pasta \"%1\" para esta geração (o arquivo oculto \"%2\") não pôde ser "
                        "renovada por %3: %4. Logo outra estação poderia considerá-la abandonada e reservar a "
                        "pasta; por isso esta geração parou antes disso.")
                        .arg(pasta, s.ocupante.arquivo, duracaoLegivel(s.semRenovarMs), s.ocupante.invalida);
            break;
    }
    return texto + CR + CR + QStringLiteral("Gere os arquivos novamente.");
}

QString ExecucaoGeracao::situacaoReservas(bool lendo, const std::atomic<bool>* parar) const {
    const auto olha = [&](const std::unique_ptr<PossePasta>& posse, const QString& pasta) {
        if (!posse) return QString();
        if (!lendo) return posse->perdida() ? textoReservaPerdida(pasta, posse->perda()) : QString();
        return textoReservaPerdida(pasta, posse->situacao(parar));
    };
    const QString conjunto = olha(posse_, kit_.PastaArquivos);
    return !conjunto.isEmpty() ? conjunto : olha(posseDados_, ComSeparador(pastaDados_.caminho()));
}

QString ExecucaoGeracao::reservaPerdida() {
    QString perda;
    kit_.Trabalha([&](const std::atomic<bool>& parar) { perda = situacaoReservas(true, &parar); });
    avisaFalhaRenovacao(posse_, kit_.PastaArquivos);
    if (pastaDados_.aberta()) avisaFalhaRenovacao(posseDados_, ComSeparador(pastaDados_.caminho()));
    return perda;
}

void ExecucaoGeracao::avisaFalhaRenovacao(const std::unique_ptr<PossePasta>& posse, const QString& pasta) {
    if (!posse) return;
    const std::optional<PossePasta::FalhaRenovacao> falha = posse->primeiraFalhaRenovacao();
    if (!falha) return;
    kit_.LogAdvertencia = true;
    kit_.Log(kit_.TipoArquivo, QLatin1String(PossePasta::kArquivo),
             QStringLiteral("A reserva da pasta \"%1\" para esta geração não pôde ser renovada às %2: %3. A geração "
                            "continua enquanto a reserva for renovada; se as renovações falharem por %4 seguidos, "
                            "ela é interrompida.")
                 .arg(pasta, falha->quando.toLocalTime().toString(QStringLiteral("HH:mm:ss")), falha->motivo,
                      duracaoLegivel(PossePasta::prazoRenovacaoMs())),
             QStringLiteral("Verifique a conexão com a pasta compartilhada e com o servidor dela; se o problema "
                            "continuar, gere os arquivos em uma pasta de outro disco."),
             0);
}

ExecucaoGeracao::Conferencia ExecucaoGeracao::confereArquivos(const std::atomic<bool>& parar) const {
    Conferencia c;
    QStringList caminhos = kit_.ArquivosGravados.keys();
    caminhos.sort();
    for (const QString& caminho : caminhos) {
        if (parar) break;
        const QString nome = caminho.startsWith(kit_.PastaArquivos) ? caminho.mid(kit_.PastaArquivos.size())
                                                                     : QFileInfo(caminho).fileName();
        struct stat st {};
        int erro = 0;
        const GeraOrdax::Gravado& g = kit_.ArquivosGravados[caminho];
        const compartilhada::Achado achado = pastaConjunto_.achado(nome, &st, &erro);
        if (achado == compartilhada::Achado::Erro)
            c.naoConferidos << QStringLiteral("%1 (%2)").arg(caminho, compartilhada::motivoLeitura(erro));
        else if (achado != compartilhada::Achado::Arquivo || st.st_dev != g.dispositivo || st.st_ino != g.inode ||
                 st.st_size != g.tamanho)
            c.trocados << caminho;
    }
    return c;
}

void ExecucaoGeracao::removeArquivosCompactados() {
    for (const QString& f : kit_.NomesArquivos) {
        const auto g = kit_.ArquivosGravados.constFind(f);
        // Only what the run closed whole.
        if (g == kit_.ArquivosGravados.constEnd()) continue;
        const int erro = pastaConjunto_.removeSe(QFileInfo(f).fileName(), [&g](int, const struct stat& st) {
            return S_ISREG(st.st_mode) && st.st_dev == g->dispositivo && st.st_ino == g->inode;
        });
        if (erro == 0 || erro == ENOENT) continue;
        const QString motivo =
            erro == ESTALE ? QStringLiteral("o que está com esse nome não é mais o arquivo que esta geração gravou e "
                                            "compactou: outro programa ou outra estação o trocou depois")
                           : compartilhada::motivoGravacao(erro);
        kit_.LogAdvertencia = true;
        kit_.Log(kit_.TipoArquivo, QFileInfo(f).fileName(),
                 QStringLiteral("O arquivo \"%1\" não foi apagado depois de compactado: %2.").arg(f, motivo),
                 QStringLiteral("O arquivo compactado tem o que esta geração gravou. Confira o arquivo que ficou na "
                                "pasta e apague-o se não for necessário."),
                 0);
    }
}

void ExecucaoGeracao::finaliza(const OpcoesGeracao& o, bool zipado) {
    janela_.avancaProgressoTotal();
    // The run's messages are kept whatever happens to its record.
    if (kit_.CdsLog.active() && kit_.CdsLog.recordCount() > 0) salvaLog();
    // Without its folders held from its first file to its last the run has no true set: it is not
    // recorded, nothing is removed (the files may be another run's by now), no archive was put in
    // place and no success is told.
    if (perda_.isEmpty()) perda_ = reservaPerdida();
    if (kit_.GeracaoCancelada) throw LeituraInterrompida{};
    if (!perda_.isEmpty()) throw ErroArquivoPasta(perda_);
    // Unpacked, the set is what stands at the files' names: each must still be the file the run
    // closed, as the packing checks its bytes. Looked at on the run's read thread: a share that
    // does not answer is asked again with the window answering, and "Fechar" ends the run there.
    if (!o.zipar) {
        Conferencia c;
        kit_.Trabalha([&](const std::atomic<bool>& parar) { c = confereArquivos(parar); });
        if (kit_.GeracaoCancelada) throw LeituraInterrompida{};
        QStringList partes;
        if (!c.trocados.isEmpty())
            partes << (c.trocados.size() == 1
                           ? QStringLiteral(
                                 "O arquivo abaixo não é mais o que esta geração gravou: outro programa ou outra "
                                 "estação o apagou, trocou ou gravou nele depois.")
                           : QStringLiteral(
                                 "Os arquivos abaixo não são mais os que esta geração gravou: outro programa "
                                 "ou outra estação os apagou, trocou ou gravou neles depois.")) +
                          CR + u"- " + c.trocados.join(CR + u"- ");
        if (!c.naoConferidos.isEmpty())
            partes << (c.naoConferidos.size() == 1
                           ? QStringLiteral("Não foi possível conferir se o arquivo abaixo ainda é o que esta geração "
                                            "gravou:")
                           : QStringLiteral("Não foi possível conferir se os arquivos abaixo ainda são os que esta "
                                            "geração gravou:")) +
                          CR + u"- " + c.naoConferidos.join(CR + u"- ");
        if (!partes.isEmpty())
            throw ErroArquivoPasta(partes.join(CR + CR) + CR + CR + QStringLiteral("Gere os arquivos novamente."));
    }
    // The run is recorded before its outcome is told: a run whose record could not be written
    // (the server lost, or "Fechar" while it does not answer) is told no success and leaves no
    // archive; its text files stay.
    try {
        LOG_GERACAO_ORDAX(kit_.AnoExercicio, kit_.MesReferencia, kit_.EmpresaGeracao);
    } catch (...) {
        if (zipado) pastaConjunto_.remove(kit_.TipoArquivo + QStringLiteral(".ZIP"));
        throw;
    }
    auto sucesso = [&] {
        if (kit_.CdsLog.recordCount() == 0) {
            ui::Dialogs::current().information(QStringLiteral("OK"),
                                               QStringLiteral("Arquivos Gerados com Sucesso!"));
        } else {
            ui::Dialogs::current().warning(
                QStringLiteral("Advertências"),
                QStringLiteral("Concluido com Sucesso, porem, existem Arquivos Gerados com Advertências!"));
            janela_.mostraAba(JanelaGeracao::Aba::Log, true);
            salvaLog();
            janela_.mostraLog();
        }
    };

    // The text files go only when this run's archive was written, while the run holds the folder;
    // the folder is let go before the outcome is shown: no one is told to wait for a run that ended.
    if (o.zipar && zipado) {
        removeArquivosCompactados();
        if (QFile::exists(arquivoPrograma(QStringLiteral("velbraundebug.crc")))) {
            std::vector<compartilhada::Pasta::Item> itens;
            pastaConjunto_.lista(itens);
            for (const compartilhada::Pasta::Item& item : itens)
                if (item.tipo == compartilhada::Achado::Arquivo && item.nome.endsWith(QLatin1String(".DOC"), Qt::CaseInsensitive))
                    pastaConjunto_.remove(item.nome);
        }
    }
    posse_.reset();
    posseDados_.reset();

    // An archive that could not be written is a failed run: no success message.
    const bool zipFalhou = o.zipar && !zipado;
    if (kit_.TotalErros > 0) {
        erro(QStringLiteral("Existem Arquivos Gerados com Erro!"));
        janela_.mostraAba(JanelaGeracao::Aba::Log, true);
        salvaLog();
        janela_.mostraLog();
    }
    if (o.tipo == 1) {
        // The bank-balance register of the chosen folder; without one there is nothing to report.
        const int divergencias = registros_->Carrega_Erros_Saldos();
        if (divergencias > 0) {
            erro(QStringLiteral("Saldo dos Arquivos Gerados com divergencias!"));
            janela_.mostraAba(JanelaGeracao::Aba::Saldos, true);
            if (kit_.CdsLog.recordCount() > 0) {
                janela_.mostraAba(JanelaGeracao::Aba::Log, false);
                salvaLog();
            }
        } else if (kit_.TotalErros == 0 && !zipFalhou) {
            sucesso();
        }
    } else if (kit_.TotalErros == 0 && !zipFalhou) {
        sucesso();
    }

    if (zipFalhou) {
        if (regerar_)
            mensagem(QStringLiteral("Não foi possível zipar os arquivos!!") + CR + CR + erroZip_ + CR + CR +
                     QStringLiteral("Gere os arquivos novamente."));
        else
            mensagem(QStringLiteral("Não foi possível zipar os arquivos!!") + CR +
                     QStringLiteral("Os mesmos deverão ser zipados manualmente") + CR + CR + erroZip_);
    }
    if (o.zipar && zipado) avisaDocumentos();
    avisaPastaMovida();
    kit_.CdsLog.first();
    janela_.habilitaConfirmar(true);
    janela_.habilitaZipar(true);
    janela_.limpaRotulosProgresso();
    janela_.processaEventos();
}

void ExecucaoGeracao::LOG_GERACAO_ORDAX(const QString& Exercicio, const QString& Mes,
                                        const QString& EMPRESA) {
    ds::ClientDataset& log = dm_.CDSLOGORDAX;
    log.close();
    log.open();
    log.append();
    log.fieldByName(QStringLiteral("ID")).setAsInteger(0);
    log.fieldByName(QStringLiteral("MODULO")).setAsString(QStringLiteral("ORDAX"));
    log.fieldByName(QStringLiteral("EMPRESA")).setAsString(EMPRESA);
    log.fieldByName(QStringLiteral("LOGIN")).setAsString(QString());
    const QDateTime agora = QDateTime::currentDateTime();
    log.fieldByName(QStringLiteral("DATA")).setAsDate(agora.date());
    log.fieldByName(QStringLiteral("HORA"))
        .setAsTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    log.fieldByName(QStringLiteral("EXERCICIO")).setAsString(Exercicio);
    if (!Mes.trimmed().isEmpty()) log.fieldByName(QStringLiteral("MES_REF")).setAsString(Mes);
    log.fieldByName(QStringLiteral("ESTADO")).setAsString(QStringLiteral("MS"));
    // The program's own record of the run: a character the database lacks is kept as "?" and the
    // list of files is cut to the column, never a reason for the run to fail.
    ds::Field& obs = log.fieldByName(QStringLiteral("OBS"));
    QString textoObs = db::withWin1252Substitutes(
        QString(QStringLiteral("TIPOBAL: ") + kit_.TipoBalancete + u';' + kit_.ObsArquivosGerados));
    if (obs.size() > 0) textoObs.truncate(obs.size());
    obs.setAsString(textoObs);
    log.post();
    // Written on the run's read thread: a server that stops answering leaves the window answering.
    // A row the database refused is a run not recorded: raised as the database's error, never
    // taken for a record.
    std::optional<ds::ReconcileInfo> recusa;
    const auto reconcilia = std::exchange(log.onReconcileError, [&recusa](ds::ClientDataset&, const ds::ReconcileInfo& i) {
        if (!recusa) recusa = i;
        return ds::ReconcileAction::Cancel;
    });
    const auto restaura = qScopeGuard([&] { log.onReconcileError = reconcilia; });
    kit_.Le(QString(), [&log] { log.applyUpdates(0); });
    if (recusa) throw db::DbError(recusa->message, std::intptr_t(recusa->iscCode));
}
