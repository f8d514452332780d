#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/connection.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace report {
class Report;
}

// A connect step that gave up on purpose after telling the user why (no message follows).
class ConexaoAbortada : public std::runtime_error {
  public:
    ConexaoAbortada() : std::runtime_error("connection aborted") {}
};

// The settings file cannot be read or holds no usable year.
class ErroConfiguracao : public std::runtime_error {
  public:
    explicit ErroConfiguracao(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// The program's one data module: the connection to the fiscal year's database, the scratch
// dataset chains every screen fills with its own SQL, the datasets several screens share and the
// report routines. Created once at start-up into the global DM; nothing connects at creation.
class TDM {
  public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    db::Connection Conexao;
    db::Connection ConexaoAnt;
    // Fiscal year read from the settings file by the connect step.
    QString ExercicioAtual;
    // Client library chosen by the connect step: the DLL key, or "gds32.DLL" when blank.
    QString BibliotecaCliente;

    // Scratch chains: close, set the command text, open or execute, read, close. At rest they are
    // closed, with no filter, index, command text or parameters (RepousaAuxiliares).
    ds::ClientDataset CdsAux{QStringLiteral("CdsAux")};
    ds::ClientDataset CdsAux2{QStringLiteral("CdsAux2")};
    ds::ClientDataset CdsAux3{QStringLiteral("CdsAux3")};
    ds::ClientDataset CdsAux4{QStringLiteral("CdsAux4")};
    ds::ClientDataset CdsAux5{QStringLiteral("CdsAux5")};
    ds::ClientDataset CdsAux6{QStringLiteral("CdsAux6")};
    ds::ClientDataset CdsAux7{QStringLiteral("CdsAux7")};
    ds::ClientDataset CdsGeral{QStringLiteral("CdsGeral")};
    ds::ClientDataset CdsTemp{QStringLiteral("CdsTemp")};

    // Queries for statements and direct reads (the caller sets the command text).
    ds::ClientDataset QrAtualiza{QStringLiteral("QrAtualiza")};
    ds::ClientDataset QryAux{QStringLiteral("QryAux")};
    ds::ClientDataset QryAux1{QStringLiteral("QryAux1")};
    ds::ClientDataset QryAux2{QStringLiteral("QryAux2")};
    ds::ClientDataset QryAux3{QStringLiteral("QryAux3")};

    // Shared datasets.
    ds::ClientDataset CdsCliente{QStringLiteral("CdsCliente")};
    ds::ClientDataset CdsEntidade{QStringLiteral("CdsEntidade")};
    ds::ClientDataset CdsEmpresa{QStringLiteral("CdsEmpresa")};
    ds::ClientDataset CdsCliConfMunic{QStringLiteral("CdsCliConfMunic")};
    ds::ClientDataset CdsEnt{QStringLiteral("CdsEnt")};
    ds::ClientDataset CdsLogo{QStringLiteral("CdsLogo")};
    ds::ClientDataset Cabecalho{QStringLiteral("Cabecalho")};
    ds::ClientDataset CdsAssinatura{QStringLiteral("CdsAssinatura")};

    // Export generator datasets.
    ds::ClientDataset CDSLOGORDAX{QStringLiteral("CDSLOGORDAX")};
    ds::ClientDataset CdsGerarLnc{QStringLiteral("CdsGerarLnc")};
    ds::ClientDataset CdsGerarLnc2{QStringLiteral("CdsGerarLnc2")};
    ds::ClientDataset CdsNomesArquivos{QStringLiteral("CdsNomesArquivos")};
    ds::ClientDataset CdsPesqRec{QStringLiteral("CdsPesqRec")};
    ds::ClientDataset CdsPesqFontesRecursos{QStringLiteral("CdsPesqFontesRecursos")};
    ds::ClientDataset CdsPesqFuncao{QStringLiteral("CdsPesqFuncao")};
    ds::ClientDataset CdsPesqSubFuncao{QStringLiteral("CdsPesqSubFuncao")};

    // Registration screens.
    ds::ClientDataset CdsResponsavel{QStringLiteral("CdsResponsavel")};
    ds::ClientDataset CdsTceEnvio{QStringLiteral("CdsTceEnvio")};
    ds::ClientDataset CdsAltOrg{QStringLiteral("CdsAltOrg")};
    ds::ClientDataset CdsCadDecretoPregao{QStringLiteral("CdsCadDecretoPregao")};
    ds::ClientDataset cdsVinGru{QStringLiteral("cdsVinGru")};
    ds::ClientDataset cdsVinCod{QStringLiteral("cdsVinCod")};
    ds::ClientDataset CdsLocVinculo{QStringLiteral("CdsLocVinculo")};

    // Annex entry screens and annex reports.
    ds::ClientDataset CdsVII{QStringLiteral("CdsVII")};
    ds::ClientDataset CdsVIII{QStringLiteral("CdsVIII")};
    ds::ClientDataset CdsXXIV{QStringLiteral("CdsXXIV")};
    ds::ClientDataset CdsXXV{QStringLiteral("CdsXXV")};
    ds::ClientDataset CdsXXIX{QStringLiteral("CdsXXIX")};
    ds::ClientDataset CdsXXX{QStringLiteral("CdsXXX")};
    ds::ClientDataset CdsXXXI{QStringLiteral("CdsXXXI")};
    ds::ClientDataset CdsXXXII{QStringLiteral("CdsXXXII")};
    ds::ClientDataset CdsXXXIII{QStringLiteral("CdsXXXIII")};
    ds::ClientDataset CdsXXXIV{QStringLiteral("CdsXXXIV")};
    ds::ClientDataset CdsImp{QStringLiteral("CdsImp")};
    ds::ClientDataset CdsImpDes{QStringLiteral("CdsImpDes")};
    ds::ClientDataset CdsRelatorio{QStringLiteral("CdsRelatorio")};
    ds::ClientDataset CdsAnalitico{QStringLiteral("CdsAnalitico")};
    ds::ClientDataset CdsAltdo{QStringLiteral("CdsAltdo")};
    ds::ClientDataset CdsCredEsp{QStringLiteral("CdsCredEsp")};
    ds::ClientDataset CdsRealizada{QStringLiteral("CdsRealizada")};
    ds::ClientDataset CdsRealizadaAnt{QStringLiteral("CdsRealizadaAnt")};
    ds::ClientDataset cdsDesfor{QStringLiteral("cdsDesfor")};
    ds::ClientDataset CdsDiaria{QStringLiteral("CdsDiaria")};

    // Provider of a dataset of this module (one per chain; each runs on Conexao).
    ds::SqlProvider& provider(ds::ClientDataset& dataset);

    // The scratch chains that any screen or writer fills with its own SQL (CdsAux to CdsAux7,
    // CdsGeral, CdsTemp, the ad-hoc queries and CdsGerarLnc2).
    std::vector<ds::ClientDataset*> Auxiliares();
    // Puts every scratch chain back at rest: whatever an interrupted user left on one (an index
    // on a field of its last query, a filter) never meets the next user's query.
    void RepousaAuxiliares();

    // ---- connect steps
    void ConexaoBeforeConnect(db::Connection& conexao);
    void ConexaoAntBeforeConnect(db::Connection& conexao);

    // ---- report routines
    // Common print set-up (continuous preview at 100 %, PDF/A by default, spreadsheets named
    // "VENK 8.0", the supplier as author), then the report prints on its own device through
    // MostraRelatorio. Grids over the report's dataset are held still meanwhile, also when
    // printing raises.
    void RBPrint(report::Report& R);
    // True: go on printing (the entity's signature row, when there is one, is the current row of
    // CdsAssinatura). False: the user wants to define the signatures now.
    bool VerificaAssinatura(const QString& CodEMP);
    // Fills Cabecalho with the report header of the entity.
    void Retorna_Entidade(int Entidade);
    // "NOME", "ENDERECO" or "CNPJ" of the entity; empty for any other Campo.
    QString Retorna_Entidade2(const QString& Campo, int Entidade);

    // ---- handlers
    static void CalculaAnalitico(ds::ClientDataset& dataset);  // CdsAnaliticoCalcFields

    // ---- seams (tests replace them)
    // Whether the client library named by the settings file is there (ClienteFirebirdPresente).
    std::function<bool(const QString& biblioteca)> VerificaBiblioteca;
    // Asks the application to terminate once control returns to the message loop.
    std::function<void()> TerminaAplicacao;
    // Prints a report on its own device (default: the modal preview).
    std::function<void(report::Report&)> MostraRelatorio;

    // The software supplier named in exported reports.
    static const QString Fornecedor;

  private:
    std::vector<std::unique_ptr<ds::SqlProvider>> providers_;
    ds::SqlProvider& liga(ds::ClientDataset& dataset, const QString& sql = {},
                          db::Connection* conexao = nullptr);
    void abreAux(const QString& sql);
};

// The data module of the running program (null before it is created).
extern TDM* DM;

// A dataset at rest: closed (a pending edit dropped), unfiltered, without index, command text or
// parameters.
void RepousaDataset(ds::ClientDataset& d);

// Puts the data module's scratch chains back at rest when it goes, whichever way the work under it
// ends (an exception included).
class RepousoAuxiliares {
  public:
    explicit RepousoAuxiliares(TDM& dm) : dm_(dm) {}
    ~RepousoAuxiliares();
    RepousoAuxiliares(const RepousoAuxiliares&) = delete;
    RepousoAuxiliares& operator=(const RepousoAuxiliares&) = delete;

  private:
    TDM& dm_;
};

// SQL fragments for an entity group of TABEMPREL (both run through DM->CdsAux):
// "(1,3,7) " for IN conditions, and "( (EMPRESA = 1 )  OR (EMPRESA = 3 ) )".
QString Retorna_Empresas_Grupo(const QString& Grupo);
QString Retorna_Filtro_Grupo(const QString& Campo, const QString& Grupo);

// Wires the global error handler to the data module: the shared connection to reconnect and a
// private connection to the same database for the handler's own checks.
void LigaServicosErro(TDM& dm);

// The DLL key of the settings file only names the Firebird client the program is linked with:
// empty, or a file name among the client library's own names (compared without case), alone or
// after a folder (separated by "\" or "/", as settings copied from a Windows workstation have it).
// Any other library is refused; nothing named there is ever loaded, from no folder.
const QStringList& NomesClienteFirebird();
bool NomeClienteFirebird(const QString& dll);
// True when the DLL value is accepted and the linked client is loaded in the process.
bool ClienteFirebirdPresente(const QString& dll);
// What the check looked for, one line for the "missing client library" message.
QString BibliotecaProcurada(const QString& dll);

// Grants the suite's fixed login every right on the tables, views, procedures and sequences of
// a database, through a connection of the database's owner (demo and test databases are made
// by their owner; the suite's installer grants these on real databases).
void ConcedeAcessoLoginSuite(db::Connection& dono);

// Fields of the report-signature file "ASSINATURA_RELATORIO.XML" (TDM::CdsAssinatura): per entity
// code, the three signature blocks (left, centre, right) with name, role, CPF and kind. The file
// holds what a clerk typed: its texts keep the database's rules (ClientDataset::setStrictTexts).
void DefineCamposAssinatura(ds::ClientDataset& d);
// Writes that file with one record per entity of TABEMPRESA and one for the consolidated reports
// (code "0"): left the entity's manager, centre its accountant, right its treasurer, each the
// first active person of that kind in RESPONSAVEIS (a block without one is not signed).
void GravaAssinaturasResponsaveis(db::Connection& conexao, const QString& arquivo);
