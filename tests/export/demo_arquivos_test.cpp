// Every file of both sets, written for the whole demo municipality (the annual set and the monthly
// set of every entity for every closed month), checked line by line against the court's layouts:
// line lengths, line ends, code page, line numbers, trailers, numeric fields and the record types
// that each file can hold; then the months of each clean entity read together, as the court's
// receiver reads them (ConferenciaMeses).

#include "app/startup_checks.h"
#include "conferencia_meses.h"
#include "data/data_module.h"
#include "demo_fixture.h"
#include "export/analisa_inconsistencias.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using Faixa = std::pair<int, int>;  // 1-based inclusive positions
using Faixas = std::vector<Faixa>;

struct Registro {
    const char* tipo;
    int comprimento;   // line length without CR LF
    Faixas numericos;  // positions of the "N" and "CPFSemPontos" fields, line number included
};

struct Leiaute {
    const char* codigo;
    bool anual;
    int trailer;  // length of the trailer line; 0: the file has none
    std::vector<Registro> registros;
};

Faixas operator+(Faixas a, const Faixas& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Positions relative to the end of a shared prefix.
Faixas desloca(int base, const Faixas& f) {
    Faixas r;
    for (const Faixa& x : f) r.push_back({x.first + base, x.second + base});
    return r;
}

// Budget classification prefix of EMP and ANL (positions 3-33).
const Faixas prefixoEmp = {{3, 6},   {7, 8},   {9, 10},  {11, 12}, {13, 15},
                           {16, 16}, {17, 19}, {20, 25}, {26, 27}, {28, 33}};
// Prefix of LQD and ALQ (positions 3-76).
const Faixas prefixoLqd = {{3, 6},   {7, 8},   {9, 10},  {11, 12}, {13, 15}, {16, 16},
                           {17, 19}, {20, 25}, {26, 27}, {28, 48}, {49, 54}, {63, 68}};
// Classification prefix of OPS (positions 3-48).
const Faixas prefixoOps = {{3, 6},   {7, 8},   {9, 10},  {11, 12}, {13, 15},
                           {16, 16}, {17, 19}, {20, 25}, {26, 27}, {28, 48}};
// The fifteen fields that open every AOP record (positions 3-73).
const Faixas prefixoAop = {{3, 6},   {7, 8},   {9, 10},  {11, 12}, {13, 15}, {16, 16}, {17, 19},
                           {20, 25}, {26, 27}, {28, 48}, {49, 54}, {55, 60}, {69, 71}};
// Organ, unit, year and process number that open the bid records (positions 3-22).
const Faixas chaveLicitacao = {{3, 4}, {5, 6}, {7, 10}, {11, 22}};
// Process key of the DSI records (positions 3-15).
const Faixas chaveDsi = {{3, 4}, {5, 6}, {7, 10}, {11, 14}, {15, 15}};

Faixas linha(int comprimento) {
    return {{comprimento - 5, comprimento}};
}

// The court's layouts: every record type each file can hold.
const std::vector<Leiaute>& leiautes() {
    static const std::vector<Leiaute> l = {
        // Annual set.
        {"IDE", true, 0, {{"40", 32, {{3, 6}, {7, 10}, {11, 14}, {15, 18}, {27, 32}}}}},
        {"ORGAO", true, 23, {{"10", 23, {{3, 4}, {5, 15}, {16, 17}, {18, 23}}}}},
        {"ISI", true, 534, {{"10", 534, {{210, 217}, {218, 227}, {308, 318}, {529, 534}}}}},
        {"UOC", true, 64, {{"10", 64, {{3, 4}, {5, 6}, {57, 58}, {59, 64}}}}},
        {"LPP",
         true,
         318,
         {{"10", 318, {{3, 8}, {313, 318}}},
          {"11", 318, {{3, 4}, {313, 318}}},
          {"20", 318, {{3, 8}, {313, 318}}},
          {"21", 318, {{3, 4}, {313, 318}}}}},
        {"PRO", true, 411, {{"10", 411, {{3, 6}, {406, 411}}}}},
        {"AMP",
         true,
         384,
         {{"10",
           384,
           {{3, 6},
            {7, 8},
            {9, 10},
            {11, 12},
            {13, 15},
            {16, 16},
            {17, 19},
            {20, 20},
            {281, 282},
            {379, 384}}}}},
        {"LDO",
         true,
         318,
         {{"10", 318, {{3, 8}, {313, 318}}},
          {"11", 318, {{3, 4}, {313, 318}}},
          {"20", 318, linha(318)},
          {"21", 318, linha(318)}}},
        {"LOC",
         true,
         318,
         {{"10", 318, {{3, 8}, {9, 16}, {313, 318}}}, {"11", 318, {{3, 4}, {305, 312}, {313, 318}}}}},
        {"REC",
         true,
         133,
         {{"10", 133, {{3, 4}, {5, 6}, {7, 15}, {128, 133}}},
          {"11", 133, {{3, 4}, {5, 6}, {7, 15}, {128, 133}}}}},
        {"DSP",
         true,
         46,
         {{"10", 46, {{3, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 15}, {16, 16}, {17, 19}, {20, 25}, {41, 46}}},
          {"11",
           46,
           {{3, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 15}, {16, 16}, {17, 19}, {20, 25}, {26, 28}, {41, 46}}}}},

        // Monthly set.
        {"IDE", false, 0, {{"10", 28, {{3, 6}, {7, 8}, {9, 12}, {13, 14}, {23, 28}}}}},
        {"ORGAO", false, 413, {{"10", 413, {{3, 4}, {5, 15}, {82, 83}, {84, 97}, {290, 297}, {408, 413}}}}},
        {"ISI", false, 638, {{"10", 638, {{210, 217}, {218, 227}, {308, 318}, {633, 638}}}}},
        {"UOC",
         false,
         390,
         {{"10", 390, {{3, 4}, {5, 6}, {385, 390}}},
          {"11", 390, linha(390)},
          {"12", 390, linha(390)},
          {"13", 390, linha(390)},
          {"14", 390, linha(390)}}},
        {"REC",
         false,
         160,
         {{"10", 160, {{3, 4}, {5, 6}, {7, 15}, {155, 160}}},
          {"11", 160, {{3, 4}, {5, 6}, {7, 15}, {16, 18}, {19, 22}, {23, 34}, {36, 37}, {155, 160}}},
          {"12",
           160,
           {{3, 4}, {5, 6}, {7, 15}, {16, 18}, {19, 22}, {23, 34}, {36, 37}, {38, 43}, {155, 160}}}}},
        {"ARE",
         false,
         289,
         {{"10", 289, {{3, 4}, {5, 6}, {284, 289}}},
          {"11", 289, {{3, 4}, {5, 6}, {16, 18}, {19, 22}, {23, 34}, {36, 37}, {284, 289}}},
          {"12", 289, {{38, 43}, {284, 289}}}}},
        {"AOC",
         false,
         86,
         {{"10", 86, {{3, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 15}, {16, 16}, {17, 19}, {81, 86}}},
          {"11", 86, {{20, 25}, {34, 36}, {37, 38}, {81, 86}}},
          {"12", 86, {{39, 41}, {81, 86}}},
          {"90", 86, {{3, 8}, {81, 86}}},
          {"91", 86, {{3, 8}, {81, 86}}},
          {"92", 86, {{3, 8}, {81, 86}}},
          {"93", 86, {{3, 8}, {81, 86}}},
          {"94", 86, {{3, 8}, {81, 86}}}}},
        {"COB",
         false,
         324,
         {{"10",
           324,
           {{3, 4}, {5, 6}, {7, 10}, {11, 14}, {115, 122}, {123, 130}, {133, 137}, {308, 318}, {319, 324}}}}},
        {"EMP",
         false,
         979,
         {{"10", 979,
           prefixoEmp + Faixas{{34, 35},
                               {36, 37},
                               {533, 540},
                               {541, 544},
                               {545, 564},
                               {565, 567},
                               {568, 569},
                               {643, 643},
                               {644, 657},
                               {913, 923},
                               {974, 979}}},
          {"11", 979, prefixoEmp + Faixas{{34, 39}, {974, 979}}},
          {"12", 979, prefixoEmp + Faixas{{34, 35}, {36, 39}, {40, 43}, {974, 979}}}}},
        {"ANL",
         false,
         349,
         {{"10", 349, prefixoEmp + Faixas{{42, 44}, {129, 129}, {130, 143}, {344, 349}}},
          {"11", 349, prefixoEmp + Faixas{{42, 44}, {45, 50}, {344, 349}}},
          {"12", 349, prefixoEmp + Faixas{{42, 44}, {45, 46}, {47, 50}, {51, 54}, {344, 349}}}}},
        {"EOC", false, 77, {}},
        {"LQD",
         false,
         357,
         {{"10", 357, prefixoLqd + Faixas{{77, 77}, {141, 151}, {352, 357}}},
          {"11", 357, prefixoLqd + Faixas{{77, 82}, {352, 357}}},
          {"12", 357,
           prefixoLqd + Faixas{{77, 78},
                               {79, 88},
                               {105, 148},
                               {175, 188},
                               {189, 189},
                               {190, 204},
                               {205, 219},
                               {220, 227},
                               {352, 357}}}}},
        {"ALQ",
         false,
         242,
         {{"10", 242, prefixoLqd + Faixas{{77, 82}, {91, 91}, {237, 242}}},
          {"11", 242, prefixoLqd + Faixas{{77, 82}, {91, 96}, {237, 242}}},
          {"12", 242,
           prefixoLqd + Faixas{{77, 82},
                               {91, 92},
                               {93, 102},
                               {132, 145},
                               {146, 146},
                               {147, 161},
                               {162, 176},
                               {177, 184},
                               {237, 242}}}}},
        {"EXT",
         false,
         90,
         {{"10", 90, {{3, 4}, {5, 6}, {7, 7}, {16, 21}, {85, 90}}},
          {"11", 90, {{22, 23}, {24, 26}, {27, 30}, {31, 42}, {44, 45}, {85, 90}}},
          {"12", 90, {{46, 51}, {85, 90}}}}},
        {"AEX",
         false,
         78,
         {{"10", 78, {{3, 4}, {5, 6}, {7, 7}, {16, 21}, {73, 78}}},
          {"11", 78, {{30, 31}, {32, 34}, {35, 38}, {39, 50}, {52, 53}, {73, 78}}},
          {"12", 78, {{54, 59}, {73, 78}}}}},
        {"OPS",
         false,
         428,
         {{"10", 428,
           prefixoOps +
               Faixas{
                   {49, 54}, {55, 60}, {61, 61}, {141, 141}, {142, 155}, {356, 366}, {417, 422}, {423, 428}}},
          {"11", 428, prefixoOps + Faixas{{49, 54}, {55, 60}, {61, 66}, {423, 428}}},
          {"12", 428,
           prefixoOps + Faixas{{49, 54},
                               {55, 60},
                               {61, 62},
                               {63, 65},
                               {66, 69},
                               {70, 81},
                               {83, 84},
                               {85, 99},
                               {100, 101},
                               {423, 428}}},
          {"13", 428, prefixoOps + Faixas{{85, 99}, {100, 105}, {423, 428}}},
          {"14", 428, prefixoOps + Faixas{{49, 54}, {55, 60}, {61, 62}, {63, 68}, {423, 428}}}}},
        {"AOP",
         false,
         391,
         {{"10", 391, prefixoAop + desloca(71, {{1, 1}, {94, 94}, {95, 108}, {309, 314}, {315, 320}})},
          {"11", 391, prefixoAop + desloca(71, {{1, 6}, {315, 320}})},
          {"12", 391,
           prefixoAop +
               desloca(71, {{1, 2}, {3, 5}, {6, 9}, {10, 22}, {23, 24}, {25, 39}, {40, 41}, {315, 320}})},
          {"13", 391, prefixoAop + desloca(71, {{40, 45}, {315, 320}})},
          {"14", 391, prefixoAop + desloca(71, {{1, 2}, {16, 21}, {315, 320}})}}},
        {"RSP",
         false,
         157,
         {{"10", 157, {{3, 4}, {5, 25}, {26, 48}, {49, 54}, {152, 157}}},
          {"12", 157, {{3, 4}, {5, 25}, {26, 48}, {49, 54}, {115, 116}, {117, 118}, {152, 157}}}}},
        {"CON",
         false,
         939,
         {{"10",
           939,
           {{32, 45},
            {78, 78},
            {397, 397},
            {398, 399},
            {400, 401},
            {897, 904},
            {905, 908},
            {909, 928},
            {929, 931},
            {932, 933},
            {934, 939}}},
          {"11", 939, {{32, 33}, {34, 37}, {38, 41}, {934, 939}}},
          {"21", 939, {{32, 35}, {44, 47}, {934, 939}}},
          {"22", 939, {{32, 35}, {934, 939}}},
          {"23", 939, {{32, 35}, {934, 939}}}}},
        {"CVC", false, 262, {}},
        {"ECL", false, 76, {}},
        {"DFR", false, 213, {}},
        {"DIC", false, 216, {}},
        {"DCL", false, 90, {}},
        {"PAR", false, 53, {}},
        {"PCT",
         false,
         185,
         {{"10", 185, {{3, 4}, {5, 5}, {180, 185}}},
          {"11", 185, {{3, 4}, {5, 6}, {7, 8}, {180, 185}}},
          {"12", 185, {{3, 4}, {5, 34}, {35, 35}, {36, 65}, {66, 67}, {170, 178}, {179, 179}, {180, 185}}}}},
        {"BLC", false, 97, {}},
        {"TRB",
         false,
         77,
         {{"10", 77, {{3, 4}, {5, 6}, {7, 9}, {10, 13}, {14, 25}, {27, 28}, {29, 34}, {72, 77}}},
          {"11",
           77,
           {{3, 4},
            {5, 6},
            {7, 9},
            {10, 13},
            {14, 25},
            {27, 28},
            {29, 34},
            {35, 36},
            {37, 39},
            {40, 43},
            {44, 55},
            {57, 58},
            {72, 77}}}}},
        {"TFR", false, 59, {{"10", 59, {{29, 34}, {54, 59}}}, {"11", 59, {{29, 34}, {35, 40}, {54, 59}}}}},
        {"AAL", false, 287, {{"10", 287, {{3, 4}, {5, 6}, {7, 8}, {9, 10}, {282, 287}}}}},
        {"ABL",
         false,
         1034,
         {{"10", 1034,
           chaveLicitacao + Faixas{{23, 23},
                                   {24, 33},
                                   {34, 34},
                                   {67, 67},
                                   {68, 68},
                                   {569, 569},
                                   {570, 572},
                                   {823, 823},
                                   {824, 827},
                                   {1028, 1028},
                                   {1029, 1034}}},
          {"11", 1034, chaveLicitacao + Faixas{{23, 26}, {27, 30}, {315, 316}, {1029, 1034}}},
          {"12", 1034, chaveLicitacao + Faixas{{23, 26}, {27, 30}, {1029, 1034}}}}},
        // The committee and bidder records are shorter than their trailers, the adhesion records
        // longer: the court's own widths.
        {"RPL",
         false,
         397,
         {{"20", 393,
           chaveLicitacao + Faixas{{23, 23},
                                   {24, 24},
                                   {25, 38},
                                   {39, 39},
                                   {40, 40},
                                   {195, 195},
                                   {288, 295},
                                   {296, 305},
                                   {388, 393}}}}},
        {"HBL",
         false,
         911,
         {{"10", 909,
           chaveLicitacao + Faixas{{23, 23},
                                   {24, 37},
                                   {746, 760},
                                   {769, 783},
                                   {784, 798},
                                   {801, 815},
                                   {832, 846},
                                   {863, 877},
                                   {902, 902},
                                   {903, 903},
                                   {904, 909}}}}},
        {"PRL",
         false,
         338,
         {{"10", 338, chaveLicitacao + Faixas{{31, 31}, {32, 42}, {243, 252}, {333, 338}}}}},
        {"DMR", false, 35, {{"10", 35, {{3, 4}, {5, 5}, {6, 13}, {30, 35}}}}},
        {"JGL",
         false,
         329,
         {{"10", 329,
           chaveLicitacao + Faixas{{23, 23}, {24, 37}, {38, 41}, {42, 45}, {322, 323}, {324, 329}}},
          {"30", 329, chaveLicitacao + Faixas{{324, 329}}}}},
        {"HML",
         false,
         329,
         {{"10", 329,
           chaveLicitacao + Faixas{{23, 23}, {24, 37}, {38, 41}, {42, 45}, {309, 310}, {324, 329}}},
          {"30", 329, chaveLicitacao + Faixas{{23, 23}, {24, 37}, {324, 329}}}}},
        {"ARP",
         false,
         678,
         {{"10",
           680,
           {{3, 4},
            {5, 6},
            {7, 10},
            {119, 122},
            {123, 136},
            {137, 137},
            {138, 147},
            {164, 164},
            {423, 433},
            {584, 593},
            {674, 674},
            {675, 680}}},
          {"11", 680, {{3, 4}, {5, 6}, {7, 10}, {19, 22}, {23, 26}, {311, 312}, {675, 680}}}}},
        {"DSI",
         false,
         1038,
         {{"10", 1038, chaveDsi + Faixas{{24, 24}, {1033, 1038}}},
          {"11", 1038, chaveDsi + Faixas{{16, 16}, {17, 27}, {228, 237}, {1033, 1038}}},
          {"12", 1038, chaveDsi + Faixas{{16, 19}, {20, 23}, {1033, 1038}}},
          {"13", 1038, chaveDsi + Faixas{{16, 17}, {18, 20}, {21, 23}, {24, 24}, {25, 27}, {1033, 1038}}},
          {"14", 1038, chaveDsi + Faixas{{16, 16}, {17, 30}, {1033, 1038}}},
          {"15", 1038, chaveDsi + Faixas{{16, 16}, {17, 30}, {1033, 1038}}}}},
        {"LNC",
         false,
         1042,
         {{"10", 1042, {{3, 4}, {5, 17}, {18, 19}, {28, 28}, {1037, 1042}}},
          {"11", 1042, {{3, 4}, {5, 17}, {18, 47}, {48, 48}, {63, 64}, {1037, 1042}}}}},
        {"CTB",
         false,
         96,
         {{"10", 96, {{3, 4}, {5, 6}, {7, 9}, {10, 13}, {14, 25}, {27, 28}, {91, 96}}},
          {"11", 96, {{3, 4}, {5, 6}, {7, 9}, {10, 13}, {14, 25}, {27, 28}, {29, 34}, {91, 96}}},
          {"90", 96, {{3, 4}, {5, 6}, {91, 96}}},
          {"91", 96, {{3, 4}, {5, 6}, {7, 12}, {91, 96}}}}},
    };
    return l;
}

const Leiaute* leiaute(const QString& codigo, bool anual) {
    for (const Leiaute& l : leiautes())
        if (QLatin1String(l.codigo) == codigo && l.anual == anual) return &l;
    return nullptr;
}

// Bytes that Windows-1252 leaves undefined, and the lead bytes of UTF-8 letters: neither belongs in
// a file of that code page.
bool byteValido(unsigned char c) {
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return false;
    return c >= 0x20 && c != 0x7F;
}

std::string juntas(const std::vector<std::string>& linhas) {
    std::string s;
    for (const std::string& l : linhas) s += l + '\n';
    return s;
}

bool soDigitos(const QByteArray& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class DemoArquivosTest : public DemoRunFixture {
  protected:
    struct Execucao {
        ExecucaoGeracao::Resultado resultado = ExecucaoGeracao::Resultado::Parado;
        std::vector<std::string> erros;
        std::string todos;
        bool sucesso = false;
        std::vector<std::string> divergencias;  // bank-balance rows that do not agree
        bool avisouDivergencia = false;         // "Saldo dos Arquivos Gerados com divergencias!"
    };

    Execucao colhe(ExecucaoGeracao::Resultado resultado) {
        Execucao e;
        e.resultado = resultado;
        for (const courttest::LogRow& r : courttest::logRows(*kit_)) {
            const std::string l = textoLog({r}).front();
            e.todos += l + '\n';
            if (r.status == QLatin1String("ERRO")) e.erros.push_back(l);
        }
        for (const ui::MessageRequest& m : dialogs_.shown()) {
            e.todos += "mensagem: " + m.text.toStdString() + '\n';
            if (m.text.contains(QStringLiteral("com Sucesso"))) e.sucesso = true;
            if (m.text.contains(QStringLiteral("Saldo dos Arquivos Gerados com divergencias!")))
                e.avisouDivergencia = true;
        }
        dialogs_.clear();
        e.divergencias = divergencias();
        for (const std::string& d : e.divergencias) e.todos += "saldo divergente: " + d + '\n';
        return e;
    }

    // The files `codigos` of an entity's month, with the organ and unit the window takes; they are
    // kept in `guarda` by file code and removed from the folder.
    Execucao mensalDe(int empresa, int mes, const QStringList& codigos, ConferenciaMeses::Arquivos& guarda) {
        const QVariantList t =
            umaLinha(QStringLiteral("SELECT NOME, CODAUDESP, COD_UNID FROM TABEMPRESA WHERE EMPRESA = %1")
                         .arg(empresa));
        const QString entidade =
            QStringLiteral("%1 - %2").arg(empresa, 4, 10, QChar(u'0')).arg(t.value(0).toString().trimmed());
        const Execucao e = colhe(
            executaMensal(mes, entidade, codigos, t.value(1).toString().trimmed().rightJustified(2, u'0'),
                          [&](OpcoesGeracao& o) {
                              opcoesCompletas(o);
                              o.unidade = t.value(2).toString().trimmed().rightJustified(2, u'0');
                          }));
        guarda.clear();
        QDir dir(saida_ + QStringLiteral("BALANCETE"));
        for (const QString& nome : dir.entryList({QStringLiteral("*.TXT")}, QDir::Files)) {
            QFile f(dir.filePath(nome));
            if (f.open(QIODevice::ReadOnly))
                guarda[nome.left(nome.size() - 4).remove(QRegularExpression(QStringLiteral("\\d+$")))] =
                    f.readAll();
            f.close();
            QFile::remove(dir.filePath(nome));
        }
        return e;
    }

    Execucao mensal(int empresa, int mes) {
        // "Faz Registro 93 da AOC (Marcar somente p/ Prefeitura)".
        return colhe(mensalCompleto(empresa, mes, [&](OpcoesGeracao& o) { o.fazReg93 = empresa == 1; }));
    }

    // Checks every file the last run left in `pasta`, keeps its bytes in `guarda` by file code and
    // removes it, so that the next run's files are its own. `numericos`: whether the "N" fields
    // must hold digits only.
    void confere(const QString& pasta, bool anual, bool numericos, const std::string& onde,
                 ConferenciaMeses::Arquivos& guarda) {
        QDir dir(saida_ + pasta);
        const QStringList arquivos = dir.entryList({QStringLiteral("*.TXT")}, QDir::Files, QDir::Name);
        EXPECT_FALSE(arquivos.isEmpty()) << onde;
        for (const QString& nome : arquivos) {
            const QString caminho = dir.filePath(nome);
            const QString codigo =
                nome.left(nome.size() - 4).remove(QRegularExpression(QStringLiteral("\\d+$")));
            const std::string ctx = onde + ' ' + nome.toStdString();
            const Leiaute* l = leiaute(codigo, anual);
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ctx;
            const QByteArray dados = f.readAll();
            f.close();
            QFile::remove(caminho);
            guarda[codigo] = dados;
            guardaParaRevisao(pasta, onde, nome, dados);
            if (!l) {
                ADD_FAILURE() << ctx << ": file without a layout";
                continue;
            }
            vistos_[l].insert(QByteArray());
            ASSERT_TRUE(dados.endsWith("\r\n")) << ctx;
            const QList<QByteArray> linhas = dados.left(dados.size() - 2).split('\n');
            int n = 0;
            for (QByteArray ln : linhas) {
                ++n;
                const std::string lc = ctx + QStringLiteral(" line %1").arg(n).toStdString();
                ASSERT_TRUE(ln.endsWith('\r') || n == linhas.size()) << lc << ": line end is not CR LF";
                if (ln.endsWith('\r')) ln.chop(1);
                ASSERT_FALSE(ln.contains('\r')) << lc;
                for (char c : ln)
                    ASSERT_TRUE(byteValido(static_cast<unsigned char>(c)))
                        << lc << ": byte " << int(static_cast<unsigned char>(c))
                        << " is not Windows-1252 text";
                ASSERT_FALSE(ln.contains("\xC3\x83") || ln.contains("\xC3\xA7") || ln.contains("\xC3\x87"))
                    << lc << ": UTF-8 text";
                ASSERT_GE(ln.size(), 8) << lc;
                EXPECT_EQ(ln.right(6), QByteArray::number(n).rightJustified(6, '0')) << lc;
                const QByteArray tipo = ln.left(2);
                if (tipo == "99" && n == linhas.size() && l->trailer > 0) {
                    EXPECT_EQ(ln.size(), l->trailer) << lc;
                    EXPECT_EQ(ln.mid(2, ln.size() - 8).trimmed(), QByteArray()) << lc;
                    continue;
                }
                const Registro* r = nullptr;
                for (const Registro& x : l->registros)
                    if (tipo == x.tipo) r = &x;
                if (!r) {
                    ADD_FAILURE() << lc << ": record type " << tipo.toStdString() << " not in the layout";
                    continue;
                }
                vistos_[l].insert(tipo);
                // The file whose record produced an accounting entry (LNC record 11, positions 63-64).
                if (codigo == u"LNC" && tipo == "11") origensLnc_.insert(ln.mid(62, 2));
                // Revenue ("0") or expense ("1") annulment of an extra-budget movement, with its
                // court type ("02": transfers between entities) and whether it names the movement.
                if (codigo == u"AEX" && tipo == "10")
                    categoriasAex_.insert(ln.mid(6, 3) + (ln.mid(15, 6) == "000000" ? " sem número" : ""));
                // An order gathered from an annulled commitment (AOP's second pass) has the
                // description "." (positions 180-379).
                if (codigo == u"AOP" && tipo == "10" && ln.mid(179, 200).trimmed() == ".")
                    aopDeEmpenhoAnulado_ = true;
                EXPECT_EQ(ln.size(), r->comprimento) << lc << " record " << r->tipo;
                if (!numericos) continue;
                for (const Faixa& p : r->numericos) {
                    const QByteArray campo = ln.mid(p.first - 1, p.second - p.first + 1);
                    EXPECT_TRUE(soDigitos(campo)) << lc << " record " << r->tipo << " positions " << p.first
                                                  << '-' << p.second << ": \"" << campo.toStdString() << '"';
                }
            }
            if (l->trailer > 0) {
                EXPECT_TRUE(linhas.last().startsWith("99")) << ctx << ": no trailer";
            }
        }
    }

    // With ORDAX_DEMO_ARQUIVOS set to a folder, every run's files are also kept there, one
    // sub-folder per run, for a person to read.
    static void guardaParaRevisao(const QString& pasta, const std::string& onde, const QString& nome,
                                  const QByteArray& dados) {
        const QString raiz = qEnvironmentVariable("ORDAX_DEMO_ARQUIVOS");
        if (raiz.isEmpty()) return;
        QDir dir(raiz + u'/' + QString::fromStdString(onde).replace(u' ', u'_') + u'/' + pasta);
        dir.mkpath(QStringLiteral("."));
        QFile f(dir.filePath(nome));
        if (f.open(QIODevice::WriteOnly)) f.write(dados);
    }

    std::map<const Leiaute*, std::set<QByteArray>> vistos_;
    std::set<QByteArray> origensLnc_;
    std::set<QByteArray> categoriasAex_;
    bool aopDeEmpenhoAnulado_ = false;
};

// The lines of a file, CR LF kept at their ends.
QList<QByteArray> linhasDe(const QByteArray& arquivo) {
    QList<QByteArray> l = arquivo.split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// The months of an entity read together, with the file `codigo` of month `mes` first changed by
// `altera` (no file changed when `altera` is empty).
std::vector<std::string> releitura(db::Connection& conexao, int empresa,
                                   const ConferenciaMeses::Arquivos& anual,
                                   std::map<int, ConferenciaMeses::Arquivos> meses, int mes = 0,
                                   const QString& codigo = QString(),
                                   const std::function<void(QList<QByteArray>&)>& altera = {}) {
    if (altera) {
        QList<QByteArray> linhas = linhasDe(meses[mes][codigo]);
        altera(linhas);
        QByteArray& arquivo = meses[mes][codigo];
        arquivo.clear();
        for (const QByteArray& l : linhas) arquivo += l + '\n';
    }
    ConferenciaMeses leitura(conexao, empresa, 2025);
    leitura.anual(anual);
    for (const auto& [m, arquivos] : meses) leitura.mes(m, arquivos);
    return leitura.confere();
}

// Adds a cent to an amount, at the position (1-based) of its last digit.
void somaCentavo(QByteArray& linha, int posicao) {
    char& d = linha[posicao - 1];
    d = d == '9' ? '0' : char(d + 1);
}

bool contem(const std::vector<std::string>& achados, const std::string& trecho) {
    return std::any_of(achados.begin(), achados.end(),
                       [&](const std::string& a) { return a.find(trecho) != std::string::npos; });
}

// The demo's runs, once: the annual set and the monthly set of every entity for every closed
// month. Every file follows its layout; the clean entities end with success, no error and bank
// balances that agree with the other files, and their months agree with each other and with the
// database as the court's receiver reads them; the pension institute logs its planted faults.
TEST_F(DemoArquivosTest, EveryRunOfTheDemoFollowsTheLayoutsAndAgrees) {
    ConferenciaMeses::Arquivos anuais;
    const Execucao anual = colhe(executaAnual(construidos(EscritoresAnuais()), opcoesCompletas));
    ASSERT_EQ(anual.resultado, ExecucaoGeracao::Resultado::Concluido) << anual.todos;
    // The annual set covers every entity: only the pension institute's missing unit code shows.
    EXPECT_EQ(
        juntas(anual.erros),
        "ERRO | UOC2025.TXT | Código da Unidade | 4 | O código da unidade INSTITUTO DE PREVIDÊNCIA DOS "
        "SERVIDORES DE SÃO JOÃO DO PIQUIRI não pode ser vazio\n"
        "ERRO | UOC2025.TXT | Código da Unidade | 4 | O código da unidade não pode ser igual a zero.\n"
        // The same blank unit, on the institute's revenue lines of the budget law.
        "ERRO | REC2025.TXT | Código da Unidade | 26 | O código da unidade  não pode ser vazio\n"
        "ERRO | REC2025.TXT | Código da Unidade | 26 | O código da unidade não pode ser igual a zero.\n");
    confere(QStringLiteral("PPA_LDO_LOA"), true, true, "anual", anuais);

    const int ultimoMes = 11;  // the demo closes January to November
    std::string faltas;
    std::vector<std::string> errosInstituto;
    std::map<int, std::map<int, ConferenciaMeses::Arquivos>> mensais;  // by entity and month
    for (int empresa = 1; empresa <= 4; ++empresa) {
        for (int mes = 1; mes <= ultimoMes; ++mes) {
            const std::string onde = QStringLiteral("entidade %1 mês %2").arg(empresa).arg(mes).toStdString();
            SCOPED_TRACE(onde);
            const Execucao e = mensal(empresa, mes);
            ASSERT_EQ(e.resultado, ExecucaoGeracao::Resultado::Concluido) << e.todos;
            const bool limpa = empresa != demo::DemoGenerator::faultyEntity;
            if (limpa) {
                EXPECT_TRUE(e.erros.empty()) << e.todos;
                EXPECT_TRUE(e.sucesso) << e.todos;
                // The bank balances agree with the movements of the other files.
                EXPECT_TRUE(e.divergencias.empty()) << juntas(e.divergencias);
                EXPECT_FALSE(e.avisouDivergencia);
            } else {
                errosInstituto.insert(errosInstituto.end(), e.erros.begin(), e.erros.end());
            }
            ConferenciaMeses::Arquivos& arquivos = mensais[empresa][mes];
            confere(QStringLiteral("BALANCETE"), false, limpa, onde, arquivos);
            // Every built writer wrote its file.
            QStringList escritos;
            for (const auto& [codigo, dados] : arquivos) escritos << codigo;
            QStringList esperados = construidos(EscritoresMensais());
            esperados.sort();
            escritos.sort();
            EXPECT_EQ(escritos, esperados);
        }
    }

    // Every record type of every file appears somewhere.
    for (const Leiaute& l : leiautes()) {
        for (const Registro& r : l.registros)
            if (!vistos_[&l].count(QByteArray(r.tipo)))
                faltas += std::string(l.anual ? "anual " : "mensal ") + l.codigo + ' ' + r.tipo + '\n';
        if (!vistos_.count(&l))
            faltas += std::string(l.anual ? "anual " : "mensal ") + l.codigo + " (file)\n";
    }
    EXPECT_EQ(faltas, "") << "record types no run wrote";

    // The transfers' entries carry the key of their TRB record (file code 15): the journal names
    // the accounts as the transfer file does.
    EXPECT_TRUE(origensLnc_.count("15")) << "LNC source files seen: " << [&] {
        std::string t;
        for (const QByteArray& o : origensLnc_) t += o.toStdString() + ' ';
        return t;
    }();

    // Extra-budget annulments of revenue and of payments, ordinary and of transfers between
    // entities (the câmara's duodécimo sent back), each naming the annulled movement.
    EXPECT_EQ(categoriasAex_, (std::set<QByteArray>{"001", "002", "101", "102"}));

    // A commitment of the prefeitura annulled in part after its payments: its annulment declares
    // the payment order whose money comes back.
    EXPECT_TRUE(aopDeEmpenhoAnulado_);

    // The clean entities' months, read together as the court's receiver reads them.
    for (int empresa = 1; empresa <= 3; ++empresa)
        EXPECT_EQ(juntas(releitura(conexao(), empresa, anuais, mensais[empresa])), "")
            << "entidade " << empresa;

    // The reading fails on a changed file. The prefeitura's first commitment of January with a
    // cent more: the month no longer totals what the database committed, and its accounting
    // entry no longer moves the record's amount.
    const std::vector<std::string> valorEmp =
        releitura(conexao(), 1, anuais, mensais[1], 1, QStringLiteral("EMP"), [](QList<QByteArray>& l) {
            ASSERT_TRUE(l[0].startsWith("10"));
            somaCentavo(l[0], 592);  // the amount, positions 580-592
        });
    EXPECT_TRUE(contem(valorEmp, "EMP0125 linha 0: ")) << juntas(valorEmp);
    EXPECT_TRUE(contem(valorEmp, "a base tem")) << juntas(valorEmp);

    // January's first liquidation taken out of LQD, with its records 11 and 12: the month has one
    // liquidation less than the database, and the key of its accounting entry points at nothing.
    const std::vector<std::string> semLqd =
        releitura(conexao(), 1, anuais, mensais[1], 1, QStringLiteral("LQD"), [](QList<QByteArray>& l) {
            ASSERT_TRUE(l[0].startsWith("10"));
            do l.removeFirst();
            while (!l.isEmpty() && !l[0].startsWith("10") && !l[0].startsWith("99"));
        });
    EXPECT_TRUE(contem(semLqd, "LQD0125 linha 0: ")) << juntas(semLqd);
    EXPECT_TRUE(contem(semLqd, "não inicia nenhuma linha do LQD")) << juntas(semLqd);

    // February's first bank account opening with a cent more than January closed with.
    const std::vector<std::string> aberturaCtb =
        releitura(conexao(), 1, anuais, mensais[1], 2, QStringLiteral("CTB"), [](QList<QByteArray>& l) {
            ASSERT_TRUE(l[0].startsWith("10"));
            somaCentavo(l[0], 41);  // the opening balance, positions 29-41
        });
    EXPECT_TRUE(contem(aberturaCtb, "CTB0225 linha 1: saldo inicial")) << juntas(aberturaCtb);

    // The pension institute's planted faults.
    auto tem = [&](const std::string& trecho) {
        return std::any_of(errosInstituto.begin(), errosInstituto.end(),
                           [&](const std::string& l) { return l.find(trecho) != std::string::npos; });
    };
    for (const char* trecho :
         {"UOC0325.TXT | Código da Unidade | ", "UOC0325.TXT | CPF | ",
          "CPF do CONTROLE INTERNO esta inválido. Código da Empresa/Responsável: 4/",
          "EMP0325.TXT | CPF do Responsável pelo Empenho | ",
          "LQD0325.TXT | Nome do Responsável pela Liquidação | ",
          // Its non-numeric values in numeric fields: a punctuated procedure number and a signed latitude.
          "EMP0125.TXT | 10 - Detalhamento dos Empenhos do Mês | 1 | O campo numérico das posições 545 a 564 "
          "(tipo N, "
          "20 posições) recebeu o valor \"1/2025\"",
          "COB0325.TXT | 10 – Cadastro de Obras em Andamento | 1 | O campo numérico das posições 115 a 122 "
          "(tipo N, 8 "
          "posições) recebeu o valor \"-2147"})
        EXPECT_TRUE(tem(trecho)) << trecho << '\n' << juntas(errosInstituto);
}

// The commitments of earlier years (RSP) are paid in each month as OPS pays them less what AOP
// annuls, for every entity as the program runs it (its start-up fix-up gives the pension
// institute, which has no unit, its organ code as unit, and the demo registers its past
// liquidations with that unit). Of what the screen registers, a value left blank keeps the one
// computed, a "Valor da Baixa" apart from the month's payments is written, as the file's rule has
// it, and logged with both figures, and a "Dotação Original" in the functional form the screen
// takes is matched.
TEST_F(DemoArquivosTest, CarriedOverCommitmentsArePaidAsTheOrdersPayThem) {
    // The fix-up runs its statements through the program's data module.
    DM = dm_.get();
    app::AjustaTabelas(*dm_);
    DM = nullptr;
    ASSERT_EQ(conexao().scalar("SELECT COD_UNID FROM TABEMPRESA WHERE EMPRESA = 4").toInt(), 9);
    const QStringList codigos = {QStringLiteral("OPS"), QStringLiteral("AOP"), QStringLiteral("RSP")};
    ConferenciaMeses::Arquivos arquivos;
    auto linhasRsp = [&] {
        QList<QByteArray> l;
        for (const QByteArray& x : arquivos[QStringLiteral("RSP")].split('\n'))
            if (x.startsWith("10")) l << x;
        return l;
    };
    auto logRsp = [](const Execucao& e) {
        std::string r;
        std::istringstream in(e.todos);
        for (std::string l; std::getline(in, l);)
            if (l.find("| RSP") != std::string::npos) r += l + '\n';
        return r;
    };

    // The pension institute, every month: its registered rows are found (their committed value is the
    // one registered) and nothing is logged.
    const QVariantList registrados =
        conexao()
            .queryAll("SELECT COUNT(*) FROM KAVRO_LIQRESTOS WHERE EMPRESA = 4 AND VALOR_ORIGINAL IS NOT NULL")
            .front();
    ASSERT_GT(registrados.value(0).toInt(), 0);
    std::set<QByteArray> comValorRegistrado;
    for (int mes = 1; mes <= 11; ++mes) {
        SCOPED_TRACE(mes);
        const Execucao e = mensalDe(4, mes, codigos, arquivos);
        ASSERT_EQ(e.resultado, ExecucaoGeracao::Resultado::Concluido) << e.todos;
        EXPECT_EQ(juntas(ConferenciaMeses::restos(mes, 2025, arquivos)), "");
        EXPECT_EQ(logRsp(e), "");
        for (const QByteArray& l : linhasRsp()) {
            const QVariant original = conexao().scalar(
                "SELECT CAST(VALOR_ORIGINAL * 100 AS BIGINT) FROM KAVRO_LIQRESTOS WHERE EMPRESA = 4 AND "
                "NUMEMP = ?",
                {l.mid(48, 6).toInt()});
            if (original.isNull()) continue;
            EXPECT_EQ(l.mid(112, 13).replace(",", "").toLongLong(), original.toLongLong())
                << l.left(62).toStdString();
            comValorRegistrado.insert(l.mid(48, 6));
        }
    }
    EXPECT_EQ(int(comValorRegistrado.size()), registrados.value(0).toInt());

    // The prefeitura's January: two commitments paid in the month that the screen registered, and a
    // third registered one.
    const Execucao antes = mensalDe(1, 1, codigos, arquivos);
    ASSERT_EQ(antes.resultado, ExecucaoGeracao::Resultado::Concluido) << antes.todos;
    EXPECT_EQ(juntas(ConferenciaMeses::restos(1, 2025, arquivos)), "");
    std::vector<QByteArray> pagos;  // RSP lines
    for (const QByteArray& l : linhasRsp())
        if (l.mid(138, 13) != "0000000000,00" &&
            conexao()
                    .scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS WHERE EMPRESA = 1 AND NUMEMP = ?",
                            {l.mid(48, 6).toInt()})
                    .toInt() > 0)
            pagos.push_back(l);
    ASSERT_GE(pagos.size(), 2u);
    const int semValores = pagos[0].mid(48, 6).toInt(), comBaixa = pagos[1].mid(48, 6).toInt();
    // Another registered commitment (January lists them all, paid or not).
    int funcional = 0;
    QByteArray linhaFuncional;
    for (const QByteArray& l : linhasRsp()) {
        const int n = l.mid(48, 6).toInt();
        if (n == semValores || n == comBaixa ||
            conexao().scalar("SELECT COUNT(*) FROM KAVRO_LIQRESTOS WHERE EMPRESA = 1 AND NUMEMP = ?", {n}).toInt() == 0)
            continue;
        funcional = n;
        linhaFuncional = l;
        break;
    }
    ASSERT_NE(funcional, 0);
    conexao().execute(
        "UPDATE KAVRO_LIQRESTOS SET VALOR_ORIGINAL = NULL, VALOR_BAIXA = NULL WHERE EMPRESA = 1 AND "
        "NUMEMP = ?",
        {semValores});
    conexao().execute("UPDATE KAVRO_LIQRESTOS SET VALOR_BAIXA = 1 WHERE EMPRESA = 1 AND NUMEMP = ?",
                      {comBaixa});
    // "0002.01.04.122.2003.33903600" stored as "04.122.0002.2003 3.3.90.36.00".
    const QString dotacao =
        conexao()
            .scalar("SELECT DOTACAO_ORIGINAL FROM KAVRO_LIQRESTOS WHERE EMPRESA = 1 AND NUMEMP = ?",
                    {funcional})
            .toString();
    ASSERT_EQ(dotacao.size(), 23);
    const QString categoria = dotacao.mid(15);
    conexao().execute("UPDATE KAVRO_LIQRESTOS SET DOTACAO_ORIGINAL = ? WHERE EMPRESA = 1 AND NUMEMP = ?",
                      {dotacao.mid(6, 2) + u'.' + dotacao.mid(8, 3) + u'.' + dotacao.left(4) + u'.' +
                           dotacao.mid(11, 4) + u' ' + categoria.left(1) + u'.' + categoria.mid(1, 1) + u'.' +
                           categoria.mid(2, 2) + u'.' + categoria.mid(4, 2) + u'.' + categoria.mid(6, 2),
                       funcional});

    const Execucao depois = mensalDe(1, 1, codigos, arquivos);
    ASSERT_EQ(depois.resultado, ExecucaoGeracao::Resultado::Concluido) << depois.todos;
    std::map<int, QByteArray> porEmpenho;
    for (const QByteArray& l : linhasRsp()) porEmpenho[l.mid(48, 6).toInt()] = l;
    // Blank: the computed values, the commitment's balance carried and the month's payments.
    const QVariant saldo = conexao().scalar(
        "SELECT CAST(SUM(B.VADEM) * 100 AS BIGINT) FROM DESPES B INNER JOIN DESDIS C ON C.FICHA = B.FICHA "
        "WHERE C.EMPRESA = 1 AND C.BALCO LIKE '3211%' AND B.VADEM > 0 AND B.NEMPG = ? AND B.DATAE < "
        "'2025-01-01'",
        {semValores});
    EXPECT_EQ(porEmpenho[semValores].mid(112, 13).replace(",", "").toLongLong(), saldo.toLongLong());
    EXPECT_EQ(porEmpenho[semValores].mid(138, 13), pagos[0].mid(138, 13));
    // The functional form: the registered value, as before.
    EXPECT_EQ(porEmpenho[funcional], linhaFuncional);
    // The "Valor da Baixa": written, told, and the only disagreement with the orders.
    EXPECT_EQ(porEmpenho[comBaixa].mid(138, 13), "0000000001,00");
    const auto reais = [](QByteArray v) {
        v = v.trimmed();
        while (v.size() > 4 && v.startsWith('0')) v.remove(0, 1);
        QString r = QString::fromLatin1(v);
        for (qsizetype i = r.indexOf(u',') - 3; i > 0; i -= 3) r.insert(i, u'.');
        return r;
    };
    const QString dataEmpenho = QString::fromLatin1(pagos[1].mid(54, 8));
    const int linha = int(linhasDe(arquivos[QStringLiteral("RSP")]).indexOf(porEmpenho[comBaixa])) + 1;
    EXPECT_EQ(logRsp(depois),
              QStringLiteral(
                  "ADVERTENCIA | RSP0125.TXT | Valor da Baixa | %1 | Empenho: %2 de %3/%4/%5: o Valor da "
                  "Baixa registrado (1,00) foi escrito no lugar dos pagamentos do mês (%6).\n")
                  .arg(linha)
                  .arg(comBaixa, 6, 10, QChar(u'0'))
                  .arg(dataEmpenho.left(2), dataEmpenho.mid(2, 2), dataEmpenho.mid(4))
                  .arg(reais(pagos[1].mid(138, 13)))
                  .toStdString());
    const std::vector<std::string> achados = ConferenciaMeses::restos(1, 2025, arquivos);
    ASSERT_EQ(achados.size(), 1u) << juntas(achados);
    EXPECT_NE(
        achados.front().find(QStringLiteral("empenho %1").arg(comBaixa, 6, 10, QChar(u'0')).toStdString()),
        std::string::npos);
}

// An account whose court code is emptied (as the PCASP grid allows) is named by the analysis of
// the months whose entries move it, and no pass of the entries file writes an entry that does not
// balance: the opening entries of January, March's, and July's sum of the first half year.
TEST_F(DemoArquivosTest, AnAccountWithoutCourtCodeIsNamedAndEveryEntryBalances) {
    const QString conta = QStringLiteral("111115101");
    const QString titulo =
        conexao().scalar("SELECT TITCO FROM CONPLA_TCE WHERE BALCO = ?", {conta}).toString();
    ASSERT_FALSE(titulo.isEmpty());
    ConferenciaMeses::Arquivos arquivos;
    for (const char* vazio : {"NULL", "''"}) {
        SCOPED_TRACE(vazio);
        conexao().execute(QStringLiteral("UPDATE CONPLA_TCE SET CODIGO_TCE = %1 WHERE BALCO = '%2'")
                              .arg(QString::fromLatin1(vazio), conta));
        // The account moves only in the opening entries of January, which July's sum carries too.
        for (int mes : {1, 3, 7}) {
            SCOPED_TRACE(mes);
            const bool movida = mes != 3;
            AnaliseInconsistencias analise(*dm_);
            analise.EmpresaGeracao = QStringLiteral("1");
            EXPECT_EQ(analise.Analisa_Inconsistencias(QStringLiteral("%1 - MÊS").arg(mes, 2, 10, QChar(u'0'))),
                      movida);
            const qsizetype bloco = analise.Memo.indexOf(
                QStringLiteral("########## => PLANO DE CONTAS - Verificação das Contas sem Código TCE..."));
            ASSERT_EQ(bloco >= 0, movida) << analise.Memo.join(u'\n').toStdString();
            if (movida) {
                EXPECT_EQ(analise.Memo.mid(bloco + 2, 3),
                          (QStringList{QStringLiteral("Atenção! Existem contas do PCASP sem Código TCE com "
                                                      "lançamentos contábeis no período: o arquivo PCT não as "
                                                      "envia, e os lançamentos do arquivo LNC as citam."),
                                       QStringLiteral("Corrigir em Cadastros > PCASP, coluna Código TCE."),
                                       QStringLiteral("Conta: ") + conta + QStringLiteral(" - ") + titulo}));
            }

            const Execucao e = mensalDe(1, mes, {QStringLiteral("LNC")}, arquivos);
            ASSERT_EQ(e.resultado, ExecucaoGeracao::Resultado::Concluido) << e.todos;
            EXPECT_EQ(arquivos[QStringLiteral("LNC")].contains(conta.toLatin1()), movida);
            EXPECT_EQ(juntas(ConferenciaMeses::lancamentos(mes, 2025, arquivos)), "");
        }
    }
}

// The prefeitura's July debit of 72.705,60 (journal entry 337) moved to an account the chart does
// not hold, as the suite's tables allow: the entries file's join leaves the line out and its July
// entry no longer balances. The analysis of July names the line with its account, entry, date and
// value; August's, whose entries file does not carry it, names nothing.
TEST_F(DemoArquivosTest, AJournalLineOnAnAccountTheChartLacksIsNamedByTheAnalysisOfItsMonth) {
    const QString conta = QStringLiteral("999999999");
    ASSERT_EQ(conexao().scalar("SELECT COUNT(*) FROM CONPLA_TCE WHERE BALCO = ?", {conta}).toInt(), 0);
    const QVariantList linha = umaLinha(QStringLiteral(
        "SELECT UG, DATAE, CAST(DEBIT * 100 AS BIGINT) FROM CONDIA_TCE WHERE SEQUENCIA = 337"));
    ASSERT_EQ(linha.size(), 3);
    ASSERT_EQ(linha[0].toInt(), 1);
    const QDate data = linha[1].toDate();
    ASSERT_EQ(data.month(), 7);
    ASSERT_EQ(linha[2].toLongLong(), 7270560);
    conexao().execute(QStringLiteral("UPDATE CONDIA_TCE SET BALCO = ? WHERE SEQUENCIA = 337"), {conta});

    for (int mes : {7, 8}) {
        SCOPED_TRACE(mes);
        AnaliseInconsistencias analise(*dm_);
        analise.EmpresaGeracao = QStringLiteral("1");
        EXPECT_EQ(analise.Analisa_Inconsistencias(QStringLiteral("%1 - MÊS").arg(mes, 2, 10, QChar(u'0'))),
                  mes == 7);
        // The block's heading, what is wrong, where to correct it, and the line alone.
        const QString nomeada = QStringLiteral("Conta: 999999999 - Lançamento: 337 - Data: ") +
                                data.toString(QStringLiteral("dd/MM/yyyy")) +
                                QStringLiteral(" - Débito: 72.705,60");
        EXPECT_EQ(analise.Memo.size(), mes == 7 ? 7 : 0) << analise.Memo.join(u'\n').toStdString();
        EXPECT_EQ(analise.Memo.contains(nomeada), mes == 7) << analise.Memo.join(u'\n').toStdString();
    }

    // Written all the same, the July file's entry is short of the line's debit.
    ConferenciaMeses::Arquivos arquivos;
    const Execucao e = mensalDe(1, 7, {QStringLiteral("LNC")}, arquivos);
    ASSERT_EQ(e.resultado, ExecucaoGeracao::Resultado::Concluido) << e.todos;
    const std::vector<std::string> achados = ConferenciaMeses::lancamentos(7, 2025, arquivos);
    ASSERT_EQ(achados.size(), 1u) << juntas(achados);
    const QRegularExpressionMatch somas =
        QRegularExpression(QStringLiteral("com débitos de (\\d+),(\\d\\d) e créditos de (\\d+),(\\d\\d)$"))
            .match(QString::fromStdString(achados.front()));
    ASSERT_TRUE(somas.hasMatch()) << achados.front();
    const auto centavos = [&](int reais) {
        return somas.captured(reais).toLongLong() * 100 + somas.captured(reais + 1).toLongLong();
    };
    EXPECT_EQ(centavos(3) - centavos(1), 7270560) << achados.front();
}

}  // namespace
