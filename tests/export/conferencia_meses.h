#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace db {
class Connection;
}

// The court receiver's reading of one entity's monthly sets together, beside the annual set and
// the database: the files of a month must agree with each other, with the earlier months and with
// the accounts. Each contradiction found is one line of text naming the month, the file and the
// record.
//
// What is read:
// - references: every commitment that ANL, LQD, ALQ or OPS names was committed in EMP of that
//   month or an earlier one, on the same date (commitments of earlier years, liquidation type 2
//   and OP kind 3, only carry an earlier date); every liquidation that ALQ or OPS names was
//   declared in LQD likewise, with the same date and amount; every order that AOP names was paid
//   in OPS; every extra-budget movement that OPS (kind 9) or AEX names is in EXT;
// - accounting-entry keys: every LNC key starts a line of the file it names in that month, and
//   for the commitment files the line is the entry's own (the commitment the journal ties the
//   entry to; for an extra-budget payment, the commitment's key that OPS writes as its
//   extra-budget number) and carries the amount the entry moves;
// - per commitment, month after month: committed minus annulled never goes below zero, the net
//   liquidated never exceeds the net committed, the net paid never exceeds the net liquidated;
// - RSP: every commitment of an earlier year has the month's payments that OPS pays it less what
//   AOP annuls, and every such commitment paid in the month is there;
// - LNC: every entry's debits equal its credits;
// - annulments of payments (AOP): every payment and money movement reversed is dated on or before
//   its annulment, an order's movements never exceed what the order annuls, and the orders a
//   commitment's annulment reverses never exceed what the commitment was annulled that day;
// - per month, the number and total of the EMP, LQD and OPS records 10 are those of the
//   database, read by queries of this reader;
// - CTB: every account's and every account-and-source's opening balance is the previous month's
//   closing balance;
// - the entity's organ type in the monthly IDE and ORGAO is the one the annual ORGAO gives its
//   organ.
class ConferenciaMeses {
  public:
    using Arquivos = std::map<QString, QByteArray>;  // by file code ("EMP", "ORGAO", ...)

    ConferenciaMeses(db::Connection& conexao, int empresa, int ano);

    void anual(const Arquivos& arquivos) { anual_ = arquivos; }
    void mes(int mes, const Arquivos& arquivos) { meses_[mes] = arquivos; }

    std::vector<std::string> confere();

    // The RSP check alone, on one month's OPS, AOP and RSP.
    static std::vector<std::string> restos(int mes, int ano, const Arquivos& arquivos);
    // The LNC check alone: every entry of the month's LNC balances.
    static std::vector<std::string> lancamentos(int mes, int ano, const Arquivos& arquivos);

  private:
    db::Connection& conexao_;
    int empresa_;
    int ano_;
    Arquivos anual_;
    std::map<int, Arquivos> meses_;
};
